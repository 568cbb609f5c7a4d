// A blender (equation 2) that then turns an arm chain of the model's constraints towards a target point:
// one cyclic-coordinate-descent pass from the chain's last joint up, each joint kept within its limits,
// so that the last joint's aim axis (row 0 of the reference frame, in that joint's space) points at the
// target. The callback, asked at UpdateActive, names the constraints, the model's world matrix and the
// skeleton; without them, or without a target, the blender only blends.
#pragma once

#include "Anim/AnimBlender.h"
#include "Math/Mat3.h"
#include "Math/Mat4.h"
#include "Math/Vec3.h"

namespace Anim
{

class AnimConstraints;
class Skeleton;

struct AimSetup
{
    const AnimConstraints* Constraints = nullptr;
    Math::Mat4 World;
    const Skeleton* Bones = nullptr; // the skeleton the constraints go with
};

// Fills `setup` for the blender's next evaluation; `userData` is the one given to the blender.
using AimCallback = void (*)(void* userData, AimSetup& setup);

class AnimAimBlender : public AnimBlender
{
public:
    static constexpr unsigned RightArm = 2;
    static constexpr unsigned LeftArm = 3;

    // `chain` is a chain of the constraints (0 to 3).
    AnimAimBlender(unsigned chain, AimCallback callback, void* userData);

    // The point to aim at, in world space.
    void SetTarget(const Math::Vec3& point);
    // Row 0 is the aim axis in the last joint's space.
    void SetReferenceFrame(const Math::Mat3& frame) { m_ReferenceFrame = frame; }
    const Math::Mat3& GetReferenceFrame() const { return m_ReferenceFrame; }

    void UpdateActive(float ms) override;
    void Evaluate(AnimationBuffer* out, const AnimationBuffer* base, const ChannelMask& mask,
                  unsigned flags) override;

private:
    // True when every joint of the chain is an animated joint (not the root) of both.
    bool ChainIsUsable() const;
    void TurnJoint(AnimationBuffer& pose, unsigned joint, unsigned end) const;

    unsigned m_Chain;
    AimCallback m_Callback;
    void* m_UserData;
    AimSetup m_Setup;
    Math::Mat3 m_ReferenceFrame;
    Math::Vec3 m_Target;
    bool m_HasTarget = false;
    bool m_ChainReported = false;
};

} // namespace Anim
