// Collision model files (".meshcol", read by Vorn::LoadCollisionModel): spheres and boxes that give a
// dynamic body its shape, triangle meshes that a static body slices into its outline. Chunks in the
// engine's layout: "HEAD" with the three counts, the records, then "END.".
#pragma once

#include "DataBuilder/MeshShapes.h"
#include "Math/Vec3.h"
#include "System/FourCC.h"
#include "System/TString.h"

#include <array>
#include <cstdint>
#include <vector>

namespace DataBuilder
{

// The tag of a body's own collision volumes.
constexpr System::FourCC BodyVolumeTag{"BODY"};

struct CollisionSphereDesc
{
    Math::Vec3 centre;
    float size = 0.0f; // the diameter
    System::FourCC tag = BodyVolumeTag;
};

struct CollisionBoxDesc
{
    std::array<Math::Vec3, 8> corners;
    System::FourCC tag = BodyVolumeTag;
};

struct CollisionMeshDesc
{
    std::vector<Math::Vec3> positions;
    std::vector<std::uint16_t> indices; // a triangle list into positions
};

struct CollisionModelDesc
{
    std::vector<CollisionSphereDesc> spheres;
    std::vector<CollisionBoxDesc> boxes;
    std::vector<CollisionMeshDesc> meshes;
};

// The box between the corners.
CollisionBoxDesc CollisionBoxOf(const Math::Vec3& min, const Math::Vec3& max);
// The triangles of the parts, in one mesh.
CollisionMeshDesc CollisionMeshOf(const std::vector<MeshPart>& parts);

std::vector<std::uint8_t> EncodeCollisionModel(const CollisionModelDesc& model);
// Writes "<meshName>.meshcol", the file a piece looks for beside its mesh; false on failure.
bool WriteCollisionModel(const System::TString& meshName, const CollisionModelDesc& model);

} // namespace DataBuilder
