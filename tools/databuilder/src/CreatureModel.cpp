#include "DataBuilder/CreatureModel.h"

#include "DataBuilder/GameTextures.h"

#include <cstring>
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

// Position, weights, blend indices, normal, texture coordinates.
constexpr std::uint16_t SkinnedStride = 52;

void AppendCreatureFloats(std::vector<std::uint8_t>& out, std::initializer_list<float> values)
{
    for (float value : values)
    {
        std::uint8_t bytes[4];
        std::memcpy(bytes, &value, 4);
        out.insert(out.end(), bytes, bytes + 4);
    }
}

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
        joint.BindLocal.SetPosition(CreaturePivots[j] - parentPivot);
        skeleton.Joints.push_back(joint);
    }
    return skeleton;
}

Anim::ConstraintsDesc CreatureConstraints()
{
    Anim::ConstraintsDesc constraints;
    const float quarter = 1.5707963f;
    for (unsigned j = 0; j < CJ_Count; ++j)
        constraints.Joints.push_back(
            Anim::AnimConstraints::JointLimits{{-0.2f, -0.2f, -quarter}, {0.2f, 0.2f, quarter}});
    // The limb chains: legs first, then the right arm and the left arm, as the aiming blender numbers them.
    constraints.Chains[0] = {CJ_LeftLeg};
    constraints.Chains[1] = {CJ_RightLeg};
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
    const std::vector<MeshPart> parts = CreatureParts(texture);
    MeshWriter::LevelDesc level;
    level.displayDistance = 1000.0f;
    New3D::MeshMaterialRecord material{};
    material.Source.SetName(texture);
    material.LocalName = System::FourCC("SKIN");
    level.materials.push_back(material);
    const System::TVector<std::uint8_t> skeleton = Anim::WriteSkeletonImage(CreatureSkeleton(), false);
    level.skeleton.assign(skeleton.begin(), skeleton.end());
    const System::TVector<std::uint8_t> constraints =
        Anim::WriteConstraintsImage(CreatureConstraints(), false);
    level.constraints.assign(constraints.begin(), constraints.end());
    level.bounds = BoundsOf(parts);

    MeshWriter::SubMeshDesc body;
    body.bounds = level.bounds;
    body.name = System::FourCC("SKIN");
    body.materialNumber = 0;
    body.vertices.elements = {New3D::VertexElement{0, 0, 0, 0, New3D::VertexUsagePosition, 0},
                              New3D::VertexElement{0, 12, 0, 0, New3D::VertexUsageBlendWeights, 0},
                              New3D::VertexElement{0, 28, 0, 0, New3D::VertexUsageBlendIndices, 0},
                              New3D::VertexElement{0, 32, 0, 0, New3D::VertexUsageNormal, 0},
                              New3D::VertexElement{0, 44, 0, 0, New3D::VertexUsageTexCoord, 0}};
    body.vertices.stride = SkinnedStride;
    MeshWriter::BatchDesc batch;
    for (std::size_t p = 0; p < parts.size(); ++p)
    {
        // Blend slot j carries joint j's matrix.
        const std::uint8_t slot = static_cast<std::uint8_t>(CreatureBoxes[p].joint);
        const std::uint16_t first = static_cast<std::uint16_t>(body.vertices.vertexCount);
        for (const MeshVertex& v : parts[p].vertices)
        {
            AppendCreatureFloats(body.vertices.data,
                                 {v.position.x, v.position.y, v.position.z, 1.0f, 0.0f, 0.0f, 0.0f});
            body.vertices.data.insert(body.vertices.data.end(), {slot, 0, 0, 0});
            AppendCreatureFloats(body.vertices.data, {v.normal.x, v.normal.y, v.normal.z, v.u, v.v});
            ++body.vertices.vertexCount;
        }
        for (std::uint16_t index : parts[p].indices)
        {
            const std::uint16_t shifted = static_cast<std::uint16_t>(first + index);
            batch.indices.insert(batch.indices.end(),
                                 {std::uint8_t(shifted & 0xFF), std::uint8_t(shifted >> 8)});
            ++batch.indexCount;
        }
    }
    batch.primitiveCount = batch.indexCount / 3;
    body.batches.push_back(batch);
    MeshWriter::PaletteDesc palette;
    palette.batchCount = 1;
    palette.bonesPerVertex = 1;
    for (std::uint32_t j = 0; j < CJ_Count; ++j)
        palette.entries.push_back(New3D::SkinPalette::Entry{j, j});
    body.palettes.push_back(palette);
    level.subMeshes.push_back(body);
    return level;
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
        written = MeshWriter::WriteLodSet(path, {CreatureLevel(texture)}) && written;
        written = WriteCollisionModel(path, CreatureCollision()) && written;
    }
    return written;
}

} // namespace DataBuilder
