#include "PoseMath.h"

#include "Anim/AnimationBuffer.h"
#include "Anim/Skeleton.h"

#include <cmath>

namespace Anim
{

Math::Mat4 PoseMatrix(const Math::Quat* rotation, const Math::Vec3* translation, const Math::Vec3* scale)
{
    Math::Mat4 matrix;
    if (rotation)
        matrix.SetRotationMat(Math::Mat3::FromQuat(*rotation));
    if (scale)
        matrix.Scale(*scale);
    if (translation)
        matrix.SetPosition(*translation);
    return matrix;
}

Math::Quat QuatProduct(const Math::Quat& a, const Math::Quat& b)
{
    // Hamilton's product a b: FromQuat gives the column-vector matrix of its quaternion, so the row-vector
    // product of the two matrices is the matrix of a b.
    return Math::Quat(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, //
                      a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x, //
                      a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, //
                      a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
}

Math::Quat NormalizedQuat(const Math::Quat& q)
{
    const float length = std::sqrt(q.Dot(q));
    if (!(length > 0.0f))
        return Math::Quat::Identity;
    return Math::Quat(q.x / length, q.y / length, q.z / length, q.w / length);
}

Math::Vec3 Lerp(const Math::Vec3& a, const Math::Vec3& b, float t)
{
    return a + (b - a) * t;
}

Math::Mat4 JointModelMatrix(const Skeleton& skeleton, unsigned index, const AnimationBuffer* buffer)
{
    Math::Mat4 product;
    // Parents have lower indices (Initialize checked it), so the walk ends at joint 0.
    for (unsigned joint = index; joint != 0; joint = static_cast<unsigned>(skeleton.GetParent(joint)))
    {
        const std::uint32_t channel = skeleton.GetChannel(joint);
        Math::Mat4 local = skeleton.GetBindPoseLocal(joint);
        if (buffer && channel != Skeleton::NotAnimated)
            local = buffer->GetMatrixFor(channel) * local;
        product = product * local;
    }
    return product;
}

} // namespace Anim
