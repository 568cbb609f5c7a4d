// A model's joint constraints as their "CSTR" image, used in place like the skeleton's: a header of counts,
// offsets and fixed tables, then per joint the lowest and highest rotation about each axis (radians).
// The header holds four chains of up to 8 joint indices (the aim blender's arms are chains 2 and 3) and two
// root-offset values, the range a leaf's root offset extraction keeps the root within.
//
// Rule of use: the image starts at a multiple of 4 (as chunk payloads do). Initialize checks it before
// anything else reads it; only an image it accepted may go through ReverseEndianness. Chain joints are
// checked by their user, who knows the skeleton.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Anim
{

class AnimConstraints
{
public:
    static constexpr unsigned MaxJoints = 256;
    static constexpr unsigned NumChains = 4;
    static constexpr unsigned MaxChainLength = 8;

    struct JointLimits
    {
        float Min[3];
        float Max[3];
    };

    struct Header
    {
        std::uint32_t State; // written as 0; Initialize keeps its verdict here
        std::uint32_t NumJoints;
        std::uint32_t LimitsOffset; // NumJoints JointLimits, from the image's first byte
        std::uint32_t ChainLengths[NumChains];
        std::uint32_t Chains[NumChains][MaxChainLength];
        float RootOffsetMin;
        float RootOffsetMax;
    };

    AnimConstraints() = delete;
    AnimConstraints(const AnimConstraints&) = delete;
    AnimConstraints& operator=(const AnimConstraints&) = delete;

    // Checks the `size` bytes of the image (read in the other byte order when `swap`). False, with an ERROR
    // line, for limits past the image or misaligned, more than 256 joints, a chain longer than 8, or a
    // range (limits, root offset) that is not finite or whose minimum lies above its maximum.
    bool Initialize(bool swap, std::size_t size);
    // Turns an image that Initialize accepted to the other byte order; nothing for one it refused that holds
    // its header.
    void ReverseEndianness();
    bool IsReady() const;

    unsigned GetNumJoints() const { return m_Header.NumJoints; }
    const JointLimits& GetLimits(unsigned joint) const;
    unsigned GetChainLength(unsigned chain) const;
    // Joint `index` of the chain (unchecked against any skeleton).
    std::uint32_t GetChainJoint(unsigned chain, unsigned index) const;
    float GetRootOffsetMin() const { return m_Header.RootOffsetMin; }
    float GetRootOffsetMax() const { return m_Header.RootOffsetMax; }

private:
    Header m_Header;
};

static_assert(sizeof(AnimConstraints::Header) == 164, "the constraints header is 41 words");
static_assert(sizeof(AnimConstraints::JointLimits) == 24, "joint limits are six floats");

} // namespace Anim
