// A skeleton as its "SKEL" image, used in place: a header of counts and 32-bit offsets from the image's
// first byte (no pointers), then the arrays. Every field is a 32-bit word, so the image turns to the other
// byte order word by word.
//
// Joints: 1 to 256, each with a number, a parent (-1 for joint 0, else a lower index) and a channel of the
// pose buffer (0-255, or NotAnimated), and a bind-pose matrix relative to its parent. Optional bind-pose
// model matrices and their inverses. A joint table turns joint numbers (as tags name joints) into indices.
//
// Rule of use: the image starts at a multiple of 4 (as chunk payloads do). Initialize checks it before
// anything else reads it; only an image it accepted may go through ReverseEndianness (a refused one may be
// too short to hold even its header).
#pragma once

#include "Anim/AnimationBuffer.h"
#include "Math/Mat4.h"

#include <cstddef>
#include <cstdint>

namespace Anim
{

class Skeleton
{
public:
    static constexpr unsigned MaxJoints = 256;
    static constexpr std::uint32_t NotAnimated = 0xFFFFFFFF;

    struct Joint
    {
        std::uint32_t Number;
        std::int32_t Parent;
        std::uint32_t Channel;
    };

    // The image's first bytes. Offsets count from the image's first byte; 0 marks an absent array.
    struct Header
    {
        std::uint32_t State; // written as 0; Initialize keeps its verdict here
        std::uint32_t NumJoints;
        std::uint32_t JointsOffset;      // NumJoints Joint records
        std::uint32_t BindLocalOffset;   // NumJoints Math::Mat4
        std::uint32_t BindModelOffset;   // NumJoints Math::Mat4, or 0
        std::uint32_t InverseBindOffset; // NumJoints Math::Mat4, or 0
        std::uint32_t JointTableCount;
        std::uint32_t JointTableOffset; // JointTableCount joint indices, by joint number
        ChannelMask BoneBits;           // the channels the joints use
    };

    Skeleton() = delete;
    Skeleton(const Skeleton&) = delete;
    Skeleton& operator=(const Skeleton&) = delete;

    // Checks the `size` bytes of the image (read in the other byte order when `swap`). False, with an ERROR
    // line, for counts or offsets past the image, misaligned arrays, arrays overlapping each other or the
    // header, 0 or more than 256
    // joints, a parent that is not -1 for joint 0 or a lower index for the others, a channel of 256 or more
    // other than NotAnimated, or a joint-table entry at or past the joint count.
    bool Initialize(bool swap, std::size_t size);
    // Turns an image that Initialize accepted to the other byte order; nothing for one it refused that holds
    // its header.
    void ReverseEndianness();
    // Accepted and in this machine's byte order: the accessors below may be used.
    bool IsReady() const;

    unsigned GetNumJoints() const { return m_Header.NumJoints; }
    const Joint& GetJoint(unsigned index) const;
    std::int32_t GetParent(unsigned index) const { return GetJoint(index).Parent; }
    std::uint32_t GetChannel(unsigned index) const { return GetJoint(index).Channel; }
    const Math::Mat4& GetBindPoseLocal(unsigned index) const;
    // Each joint's bind pose in model space, or null.
    const Math::Mat4* GetBindPoseModel() const;
    // Their inverses, or null.
    const Math::Mat4* GetInverseBindPose() const;
    // The joint index of a joint number, or -1 for a number past the table.
    int GetJointIndex(std::uint32_t number) const;
    std::uint32_t GetJointTableCount() const { return m_Header.JointTableCount; }
    const ChannelMask& GetBoneBitField() const { return m_Header.BoneBits; }

    // The joint's matrix for the pose (the bind pose when `buffer` is null): L(j) x L(parent) x ... x
    // `world`, down to but not including joint 0, with L(k) = the buffer's matrix of k's channel x the bind
    // pose of k (the bind pose alone when k is not animated). An unknown number gives `world`. `cache`, when
    // not null, receives the product before `world` (the joint in model space).
    void EvaluateJoint(std::uint32_t number, const AnimationBuffer* buffer, const Math::Mat4& world,
                       Math::Mat4* out, Math::Mat4* cache) const;

private:
    template <typename T> const T* At(std::uint32_t offset) const
    {
        return reinterpret_cast<const T*>(reinterpret_cast<const unsigned char*>(this) + offset);
    }

    Header m_Header;
};

static_assert(sizeof(Skeleton::Header) == 64, "the skeleton header is sixteen words");
static_assert(sizeof(Skeleton::Joint) == 12, "a joint record is three words");

} // namespace Anim
