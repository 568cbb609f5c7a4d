#include "Anim/AnimAimBlender.h"

#include "PoseMath.h"

#include "Anim/AnimConstraints.h"
#include "Anim/Skeleton.h"
#include "System/Failure.h"
#include "System/Log.h"

#include <algorithm>
#include <cmath>

namespace Anim
{

AnimAimBlender::AnimAimBlender(unsigned chain, AimCallback callback, void* userData)
    : AnimBlender(FillWithBindPose, false, "", false), m_Chain(chain), m_Callback(callback),
      m_UserData(userData)
{
    VORN_ASSERT(chain < AnimConstraints::NumChains && "an arm chain is 0 to 3");
}

void AnimAimBlender::SetTarget(const Math::Vec3& point)
{
    m_Target = point;
    m_HasTarget = true;
}

void AnimAimBlender::UpdateActive(float ms)
{
    AnimBlender::UpdateActive(ms);
    m_Setup = AimSetup();
    if (m_Callback)
        m_Callback(m_UserData, m_Setup);
}

bool AnimAimBlender::ChainIsUsable() const
{
    const AnimConstraints& constraints = *m_Setup.Constraints;
    const Skeleton& skeleton = *m_Setup.Bones;
    if (m_Chain >= AnimConstraints::NumChains)
        return false;
    const unsigned length = constraints.GetChainLength(m_Chain);
    bool usable = length > 0;
    for (unsigned i = 0; i < length && usable; ++i)
    {
        const std::uint32_t joint = constraints.GetChainJoint(m_Chain, i);
        usable = joint > 0 && joint < skeleton.GetNumJoints() && joint < constraints.GetNumJoints() &&
                 skeleton.GetChannel(joint) != Skeleton::NotAnimated;
    }
    return usable;
}

void AnimAimBlender::Evaluate(AnimationBuffer* out, const AnimationBuffer* base, const ChannelMask& mask,
                              unsigned flags)
{
    AnimBlender::Evaluate(out, base, mask, flags);
    if (!m_HasTarget || !m_Setup.Constraints || !m_Setup.Bones)
        return;
    if (!ChainIsUsable())
    {
        if (!m_ChainReported)
            Tprintf("ERROR> Aim chain %u does not fit the skeleton: no aiming\n", m_Chain);
        m_ChainReported = true;
        return;
    }
    const AnimConstraints& constraints = *m_Setup.Constraints;
    const unsigned length = constraints.GetChainLength(m_Chain);
    const unsigned end = constraints.GetChainJoint(m_Chain, length - 1);
    // One pass from the last joint up.
    for (unsigned i = length; i-- > 0;)
    {
        const unsigned joint = constraints.GetChainJoint(m_Chain, i);
        if (mask.IsSet(m_Setup.Bones->GetChannel(joint)))
            TurnJoint(*out, joint, end);
    }
}

void AnimAimBlender::TurnJoint(AnimationBuffer& pose, unsigned joint, unsigned end) const
{
    const Skeleton& skeleton = *m_Setup.Bones;
    const Math::Mat4 endWorld = JointModelMatrix(skeleton, end, &pose) * m_Setup.World;
    const Math::Vec3 aim = endWorld.TransformVector(m_ReferenceFrame.GetVector(0)).Normalized();
    const Math::Mat4 parentWorld =
        JointModelMatrix(skeleton, static_cast<unsigned>(skeleton.GetParent(joint)), &pose) * m_Setup.World;
    Math::Mat4 frame = skeleton.GetBindPoseLocal(joint) * parentWorld;
    // Every joint turns the aim towards the target as seen from the chain's end; what a joint cannot give
    // (its limits) the joints above it make up.
    const Math::Vec3 toTarget = (m_Target - endWorld.GetPosition()).Normalized();
    const float cosine = std::clamp(aim.Dot(toTarget), -1.0f, 1.0f);
    if (aim.LengthSq() == 0.0f || toTarget.LengthSq() == 0.0f || cosine >= 1.0f)
        return;

    // The turn in world space, taken into the space of the joint's own pose: the pose's rotation P becomes
    // P x F x turn x inverse(F), F being the joint's frame before its pose (bind pose x parents x world).
    const Math::Quat turn = Math::Quat::FromAxisAngle(toTarget.Cross(aim), std::acos(cosine));
    frame.SetPosition(Math::Vec3::Zero);
    const std::uint32_t channel = skeleton.GetChannel(joint);
    const bool posed = pose.GetQuatsBitField().IsSet(channel);
    const Math::Mat4 own(Math::Mat3::FromQuat(posed ? pose.GetQuats()[channel] : Math::Quat::Identity),
                         Math::Vec3::Zero);
    const Math::Mat4 turned =
        own * frame * Math::Mat4(Math::Mat3::FromQuat(turn), Math::Vec3::Zero) * frame.Inversed();

    // Within the joint's limits, angle by angle.
    Math::Vec3 angles;
    Math::Mat3::ToEuler(angles, turned.GetRotationMat().Orthonormalized(), 0);
    const AnimConstraints::JointLimits& limits = m_Setup.Constraints->GetLimits(joint);
    for (int axis = 0; axis < 3; ++axis)
        angles[axis] = std::clamp(angles[axis], limits.Min[axis], limits.Max[axis]);
    pose.GetQuats()[channel] = Math::Quat::FromMat3(Math::Mat4::FromEuler(angles, 0).GetRotationMat());
    pose.GetQuatsBitField().Set(channel);
}

} // namespace Anim
