/*
 * Describes the creature as a skeleton with one box for each joint but the root, and writes it out
 * under two names with a texture each. The pivot, parent and box tables feed the skeleton, the
 * mesh parts and the skinning, so a change of proportions is made there. The collision model does
 * not follow them: it is a single sphere with numbers of its own.
 */
#include "DataBuilder/CreatureModel.h"

#include "DataBuilder/GameTextures.h"

#include <utility>

namespace DataBuilder
{

namespace
{

// Each joint's pivot in model space; the root stays at the origin.
const Math::Vec3 CreaturePivots[CJ_Count] = {
    {0.0f, 0.0f, 0.0f},   {0.0f, -0.5f, 0.0f}, {0.0f, 2.0f, 0.0f},   {0.0f, -0.5f, 0.7f},
    {0.0f, -0.5f, -0.7f}, {0.0f, 1.6f, 1.55f}, {0.0f, 1.6f, -1.55f},
};
// Indexed by CreatureJoint like the pivots, so both tables have to follow the enum's order. The
// root's -1 means no parent.
const int CreatureParents[CJ_Count] = {-1, CJ_Root, CJ_Body, CJ_Root, CJ_Root, CJ_Body, CJ_Body};

struct CreatureBox
{
    CreatureJoint joint;
    Math::Vec3 min;
    Math::Vec3 max;
};

const CreatureBox CreatureBoxes[] = {
    {CJ_Body, {-1.5f, -0.8f, -1.2f}, {1.5f, 2.0f, 1.2f}},
    {CJ_Head, {-1.3f, 2.0f, -1.1f}, {1.5f, 4.0f, 1.1f}},
    {CJ_LeftLeg, {-0.5f, -4.0f, 0.3f}, {0.5f, -0.8f, 1.1f}},
    {CJ_RightLeg, {-0.5f, -4.0f, -1.1f}, {0.5f, -0.8f, -0.3f}},
    {CJ_LeftArm, {-0.35f, -0.6f, 1.2f}, {0.35f, 1.6f, 1.9f}},
    {CJ_RightArm, {-0.35f, -0.6f, -1.9f}, {0.35f, 1.6f, -1.2f}},
};

} // namespace

Anim::SkeletonDesc CreatureSkeleton()
{
    Anim::SkeletonDesc skeleton;
    for (unsigned j = 0; j < CJ_Count; ++j)
    {
        Anim::JointDesc joint;
        joint.Number = j;
        joint.Parent = CreatureParents[j];
        const Math::Vec3 parentPivot = joint.Parent < 0 ? Math::Vec3(0, 0, 0) : CreaturePivots[joint.Parent];
        // Bind positions are relative to the parent's pivot: the head's is 2.0 - (-0.5) = 2.5
        // above the body's.
        joint.BindLocal.SetPosition(CreaturePivots[j] - parentPivot);
        skeleton.Joints.push_back(joint);
    }
    return skeleton;
}

Anim::ConstraintsDesc CreatureConstraints()
{
    Anim::ConstraintsDesc constraints;
    // In radians: 90 degrees either way about z, against 0.2, about 11 degrees, about x and y.
    const float quarter = 1.5707963f;
    for (unsigned j = 0; j < CJ_Count; ++j)
        constraints.Joints.push_back(
            Anim::AnimConstraints::JointLimits{{-0.2f, -0.2f, -quarter}, {0.2f, 0.2f, quarter}});
    // The limb chains: legs first, then the right arm and the left arm, as the aiming blender numbers them.
    constraints.Chains[0] = {CJ_LeftLeg};
    constraints.Chains[1] = {CJ_RightLeg};
    // Both arm chains begin at the body, which therefore belongs to two chains.
    constraints.Chains[2] = {CJ_Body, CJ_RightArm};
    constraints.Chains[3] = {CJ_Body, CJ_LeftArm};
    constraints.RootOffsetMin = -1.0f;
    constraints.RootOffsetMax = 1.0f;
    return constraints;
}

std::vector<MeshPart> CreatureParts(const char* texture)
{
    std::vector<MeshPart> parts;
    for (const CreatureBox& box : CreatureBoxes)
        parts.push_back(BoxPart(texture, box.min, box.max));
    return parts;
}

MeshWriter::LevelDesc CreatureLevel(const char* texture)
{
    // Entry i names the joint that moves part i. CreatureParts walks the same table in the same
    // order, which keeps the two lists matched.
    std::vector<std::uint8_t> joints;
    for (const CreatureBox& box : CreatureBoxes)
        joints.push_back(static_cast<std::uint8_t>(box.joint));
    return SkinnedLevel(
        CreatureParts(texture), joints, CJ_Count, Anim::WriteSkeletonImage(CreatureSkeleton(), false),
        Anim::WriteConstraintsImage(CreatureConstraints(), false), texture, System::FourCC("SKIN"));
}

CollisionModelDesc CreatureCollision()
{
    CollisionModelDesc collision;
    // A round foot under the body: it rolls over small steps, where a box the creature's height would stop.
    collision.spheres.push_back(CollisionSphereDesc{Math::Vec3(0.0f, -2.0f, 0.0f), 4.0f});
    return collision;
}

bool WriteCreatureMesh()
{
    bool written = true;
    for (const auto& [name, texture] : {std::pair{CreatureMeshName, TextureName::Creature},
                                        std::pair{FemaleCreatureMeshName, TextureName::CreatureFemale}})
    {
        const System::TString path = System::TString("~/") + name;
        // The write stands before `&& written` so that one failure does not keep the later files
        // from being tried, yet still makes the result false.
        written = MeshWriter::WriteLodSet(path, {CreatureLevel(texture)}) && written;
        written = WriteCollisionModel(path, CreatureCollision()) && written;
    }
    return written;
}

} // namespace DataBuilder
