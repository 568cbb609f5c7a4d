// The arithmetic of poses shared by animations, blenders, skeletons and the aim blender.
#pragma once

#include "Math/Mat4.h"
#include "Math/Quat.h"
#include "Math/Vec3.h"

namespace Anim
{

class AnimationBuffer;
class Skeleton;

// A channel's matrix from its parts (null: absent): the rotation, the axis rows scaled, the translation.
Math::Mat4 PoseMatrix(const Math::Quat* rotation, const Math::Vec3* translation, const Math::Vec3* scale);
// The rotation whose matrix is FromQuat(a) x FromQuat(b): b's turn applied after a's.
Math::Quat QuatProduct(const Math::Quat& a, const Math::Quat& b);
// Unit length; a zero quaternion gives the identity.
Math::Quat NormalizedQuat(const Math::Quat& q);
Math::Vec3 Lerp(const Math::Vec3& a, const Math::Vec3& b, float t);
// Joint `index` in model space for the pose (the bind pose when null): L(index) x L(parent) x ... down to
// but not including joint 0.
Math::Mat4 JointModelMatrix(const Skeleton& skeleton, unsigned index, const AnimationBuffer* buffer);

} // namespace Anim
