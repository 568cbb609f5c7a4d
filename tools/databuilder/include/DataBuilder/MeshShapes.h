// Rigid meshes the data builder makes from simple shapes: parts of textured triangles, each with its
// material, turned into the mesh writer's description of one level of detail. The game looks down at the
// x-y plane from positive z, x to the right and y up; front faces wind counter-clockwise as seen from
// outside (their edges turn about the outward normal by the right-hand rule), the winding the
// materials' default culling keeps.
#pragma once

#include "Math/Vec3.h"
#include "MeshWriter/MeshWriter.h"
#include "System/FourCC.h"
#include "System/TString.h"

#include <cstdint>
#include <vector>

namespace DataBuilder
{

struct MeshVertex
{
    Math::Vec3 position;
    Math::Vec3 normal;
    float u = 0.0f;
    float v = 0.0f;
};

// Triangles of one material.
struct MeshPart
{
    System::TString material; // a texture or ".mat" name without extension
    // The sub-mesh's material tag, which pieces swap materials by; none: "SM" and the part's number.
    System::FourCC tag{};
    std::vector<MeshVertex> vertices;
    std::vector<std::uint16_t> indices; // a triangle list

    // A flat quad around `center` spanning +-right and +-up, facing `normal` (wound to face it), its
    // texture stretched from (0, 0) at the top left to (uScale, vScale). It is cut into `columns` strips
    // along `right`, so that a mesh bent along a curve bends smoothly.
    void AddQuad(const Math::Vec3& center, const Math::Vec3& right, const Math::Vec3& up,
                 const Math::Vec3& normal, float uScale = 1.0f, float vScale = 1.0f, unsigned columns = 1);
    // One triangle of a flat face, counter-clockwise from the front.
    void AddTriangle(const MeshVertex& a, const MeshVertex& b, const MeshVertex& c);
};

// A box between the corners, each face showing the whole texture.
MeshPart BoxPart(const System::TString& material, const Math::Vec3& min, const Math::Vec3& max);
// A disc of `radius` around the z axis from z = -halfDepth to halfDepth, its faces showing the whole
// texture and its rim in `segments` flat strips.
MeshPart WheelPart(const System::TString& material, float radius, float halfDepth, unsigned segments);
// A sphere of `radius` around the origin in `rings` bands of `segments` quads, the texture wrapped once
// round it.
MeshPart SpherePart(const System::TString& material, float radius, unsigned rings, unsigned segments);
// The point of the sphere of `radius` at the longitude and latitude (radians); longitude 0 latitude 0
// faces negative z (the side the planet's camera sees at rest) and the longitude grows eastwards, as on
// a globe: towards -x there, the right of a viewer on that side.
Math::Vec3 SpherePoint(float radius, float longitude, float latitude);
// A tile of ground that the spline ground bends along its curve: x from 0 to `length` (cut into
// `columns`), y across the band from -halfThickness to halfThickness, z through the depth from -halfDepth
// to halfDepth. Its front (at +z, towards the camera), top and bottom show the texture once every
// `textureLength` along x.
MeshPart GroundTilePart(const System::TString& material, float length, float halfThickness, float halfDepth,
                        unsigned columns, float textureLength);

// Bounds that enclose every vertex of the parts.
New3D::BoundingInfo BoundsOf(const std::vector<MeshPart>& parts);

// One level of detail holding the parts, one sub-mesh each, with bounds that enclose them.
MeshWriter::LevelDesc RigidLevel(const std::vector<MeshPart>& parts);

// One level of detail holding the parts as one skinned sub-mesh named `tag` in `material`, each part's
// vertices weighted wholly to its joint (`partJoints`, one per part); `skeleton` and `constraints` are the
// images the level carries (constraints may be empty).
MeshWriter::LevelDesc SkinnedLevel(const std::vector<MeshPart>& parts,
                                   const std::vector<std::uint8_t>& partJoints, std::uint32_t jointCount,
                                   const System::TVector<std::uint8_t>& skeleton,
                                   const System::TVector<std::uint8_t>& constraints,
                                   const System::TString& material, System::FourCC tag);

// Writes the level as the mesh `name` (no extension); false on failure.
bool WriteRigidMesh(const System::TString& name, const std::vector<MeshPart>& parts);

} // namespace DataBuilder
