/*
 * Turns an animation or the bind pose into the matrices that skin a mesh instance, and places
 * named tags on its joints. SetAnimation or SetBind writes parent-relative matrices into
 * m_Transforms from slot 1 on and marks them dirty. Prepare then chains them onto slot 0, the
 * instance's placement, as child * parent and applies the inverse bind pose. A tag can be read
 * before that step from a buffer and a world matrix, or after it from the finished slots, so the
 * caller picks the variant by whether Prepare has run.
 */
#include "Anim/AnimationBuffer.h"
#include "Anim/Skeleton.h"
#include "New3D/LodContainer.h"
#include "New3D/Mesh.h"
#include "New3D/MeshInstance.h"

namespace New3D
{

namespace
{

// The tag of the name, or (without a container) the identity on the root.
const LodContainer::Tag& FindTag(const LodContainer* container, System::FourCC name)
{
    // Joint -1 ends up at the root in TagJoint. The object is static because a reference to it is
    // returned.
    static const LodContainer::Tag s_NoContainer{Math::Mat4::Identity, -1};
    return container ? container->GetTag(name) : s_NoContainer;
}

// The axis rows made unit length: the rotation without its scale.
Math::Mat3 WithoutScale(const Math::Mat3& matrix)
{
    // The length of a row is its scale: (0, 2, 0) becomes (0, 1, 0).
    Math::Mat3 out;
    for (int row = 0; row < 3; ++row)
        out.SetVector(row, matrix.GetVector(row).Normalized());
    return out;
}

} // namespace

// Null means the instance moves as one piece: it has a single transform, no current level, or a
// level without a skeleton.
const Anim::Skeleton* MeshInstance::CurrentSkeleton() const
{
    if (m_Flags & SingleTransform)
        return nullptr;
    const Mesh* mesh = GetCurrentLod();
    return mesh ? mesh->GetSkeleton() : nullptr;
}

unsigned MeshInstance::JointCount(const Anim::Skeleton& skeleton) const
{
    // A level with more joints than level 0 gave transforms for is refused by the reader; a set built
    // by hand may still have one, whose surplus joints are left alone.
    const unsigned joints = skeleton.GetNumJoints();
    // With 40 joints and 32 transforms this gives 32, which keeps the joint loops inside
    // m_Transforms.
    return joints < m_TransformCount ? joints : m_TransformCount;
}

// A negative number and a negative lookup result both fall back to joint 0.
unsigned MeshInstance::TagJoint(const Anim::Skeleton& skeleton, std::int32_t number)
{
    const int index = number < 0 ? -1 : skeleton.GetJointIndex(static_cast<std::uint32_t>(number));
    return index < 0 ? 0 : static_cast<unsigned>(index);
}

bool MeshInstance::TagExists(System::FourCC name) const
{
    return m_Container && m_Container->TagExists(name);
}

const Math::Mat4& MeshInstance::GetStaticTagMatrix(System::FourCC name) const
{
    return FindTag(m_Container, name).Matrix;
}

Math::Mat4 MeshInstance::GetBindPoseTagMatrix(System::FourCC name) const
{
    const LodContainer::Tag& tag = FindTag(m_Container, name);
    Math::Mat4 matrix = tag.Matrix;
    if (const Anim::Skeleton* skeleton = CurrentSkeleton())
    {
        // The walk ends at joint 0 without applying its matrix, so a tag on the root keeps its own
        // matrix.
        for (unsigned j = TagJoint(*skeleton, tag.Joint); j != 0;
             j = static_cast<unsigned>(skeleton->GetParent(j)))
            matrix = skeleton->GetBindPoseLocal(j) * matrix;
    }
    return matrix;
}

// Leaves m_Transforms unread, so it does not matter that the slots may still hold parent-relative
// matrices.
void MeshInstance::EvaluateTagBeforePrepare(System::FourCC name, const Anim::AnimationBuffer* buffer,
                                            const Math::Mat4& world, Math::Mat4* out) const
{
    const LodContainer::Tag& tag = FindTag(m_Container, name);
    if (const Anim::Skeleton* skeleton = CurrentSkeleton())
    {
        // A negative number lies outside the table as the largest one does: the root.
        skeleton->EvaluateJoint(static_cast<std::uint32_t>(tag.Joint), buffer, world, out, nullptr);
        *out = tag.Matrix * *out;
    }
    else
    {
        *out = tag.Matrix * world;
    }
}

void MeshInstance::EvaluateTagAfterPrepare(System::FourCC name, Math::Mat4* out) const
{
    const LodContainer::Tag& tag = FindTag(m_Container, name);
    const Math::Mat4& placement = m_TransformCount > 0 ? m_Transforms[0] : Math::Mat4::Identity;
    const Anim::Skeleton* skeleton = CurrentSkeleton();
    if (!skeleton)
    {
        *out = tag.Matrix * placement;
        return;
    }
    unsigned joint = TagJoint(*skeleton, tag.Joint);
    // A surplus joint has no slot, so its tag follows slot 0 instead.
    if (joint >= m_TransformCount)
        joint = 0;
    const Math::Mat4& transform = m_TransformCount > 0 ? m_Transforms[joint] : Math::Mat4::Identity;
    // Prepare left inverse bind * world in the slot. The joint's bind pose model matrix cancels
    // the inverse, which leaves the joint's world matrix to carry the tag.
    const Math::Mat4* model = skeleton->GetBindPoseModel();
    *out = model ? tag.Matrix * (model[joint] * transform) : tag.Matrix * transform;
}

void MeshInstance::SetAnimation(const Anim::AnimationBuffer* buffer)
{
    const Anim::Skeleton* skeleton = CurrentSkeleton();
    if (!skeleton || !buffer)
        return;
    m_Flags |= TransformsDirty;
    // Scale in the buffer sends Prepare through its slower branch.
    if (buffer->GetScalesBitField().Any())
        m_Flags |= AnimationHasScale;
    const unsigned joints = JointCount(*skeleton);
    // Slot 0 is skipped because it holds the placement that the joints are chained onto.
    for (unsigned j = 1; j < joints; ++j)
    {
        const std::uint32_t channel = skeleton->GetChannel(j);
        if (channel == Anim::Skeleton::NotAnimated)
            m_Transforms[j] = skeleton->GetBindPoseLocal(j);
        else
            m_Transforms[j] = buffer->GetMatrixFor(channel) * skeleton->GetBindPoseLocal(j);
    }
}

void MeshInstance::SetBind()
{
    const Anim::Skeleton* skeleton = CurrentSkeleton();
    if (!skeleton)
        return;
    m_Flags |= TransformsDirty;
    const unsigned joints = JointCount(*skeleton);
    for (unsigned j = 1; j < joints; ++j)
        m_Transforms[j] = skeleton->GetBindPoseLocal(j);
}

void MeshInstance::Prepare()
{
    // Chaining the same slots twice would apply each parent again, so transforms that are not
    // dirty are left as they are.
    if (!(m_Flags & TransformsDirty) || !(m_Flags & SkeletonInUse) || (m_Flags & SingleTransform))
    {
        m_Flags &= ~TransformsDirty;
        return;
    }
    const Anim::Skeleton* skeleton = CurrentSkeleton();
    if (!skeleton)
        return;
    const unsigned joints = JointCount(*skeleton);
    if (m_Flags & AnimationHasScale)
    {
        // Each parent needs a lower index than its child, because its slot must already be chained
        // when the child reads it.
        for (unsigned j = 1; j < joints; ++j)
        {
            const Math::Mat4& parent = m_Transforms[skeleton->GetParent(j)];
            Math::Mat4& transform = m_Transforms[j];
            // The child takes the parent's rotation without its scale, but its position goes
            // through the full parent matrix. A parent scaled by 2 moves a child from distance 3
            // to 6 without enlarging it.
            transform.SetRotationMat(transform.GetRotationMat() * WithoutScale(parent.GetRotationMat()));
            transform.SetPosition(parent.TransformPoint(transform.GetPosition()));
        }
        m_Flags &= ~AnimationHasScale;
    }
    else
    {
        for (unsigned j = 1; j < joints; ++j)
            m_Transforms[j] = m_Transforms[j] * m_Transforms[skeleton->GetParent(j)];
    }
    // This waits until the whole chain is done, since children need their parent's matrix without
    // the inverse factor. Slot 0 is multiplied too.
    if (const Math::Mat4* inverse = skeleton->GetInverseBindPose())
    {
        for (unsigned j = 0; j < joints; ++j)
            m_Transforms[j] = inverse[j] * m_Transforms[j];
    }
    m_Flags &= ~TransformsDirty;
}

} // namespace New3D
