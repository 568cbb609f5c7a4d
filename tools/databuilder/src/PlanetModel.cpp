#include "DataBuilder/PlanetModel.h"

#include "DataBuilder/GameTextures.h"

#include <cmath>
#include <cstdio>

namespace DataBuilder
{

namespace
{

constexpr float PlanetPi = 3.14159265f;

// Longitude and latitude (degrees) of each level; longitude 0 faces the camera.
const float LevelSpots[PlanetLevelCount][2] = {{-35.0f, 5.0f}, {0.0f, -12.0f}, {35.0f, 10.0f}};

Math::Vec3 OnSphere(float radius, float longitude, float latitude)
{
    return Math::Vec3(radius * std::cos(latitude) * std::sin(longitude), radius * std::sin(latitude),
                      -radius * std::cos(latitude) * std::cos(longitude));
}

MeshVertex SphereVertex(float radius, unsigned ring, unsigned rings, unsigned segment, unsigned segments)
{
    const float u = float(segment) / float(segments);
    const float v = float(ring) / float(rings);
    const float longitude = 2.0f * PlanetPi * u;
    const float latitude = PlanetPi * (0.5f - v);
    const Math::Vec3 position = OnSphere(radius, longitude, latitude);
    return MeshVertex{position, position / radius, u, v};
}

// The triangle, turned to wind clockwise seen from outside the sphere.
void AddOutwardTriangle(MeshPart& part, const MeshVertex& a, const MeshVertex& b, const MeshVertex& c)
{
    const Math::Vec3 outward = (a.position + b.position + c.position);
    if ((b.position - a.position).Cross(c.position - a.position).Dot(outward) >= 0.0f)
        part.AddTriangle(a, b, c);
    else
        part.AddTriangle(a, c, b);
}

} // namespace

MeshPart SpherePart(const System::TString& material, float radius, unsigned rings, unsigned segments)
{
    MeshPart part;
    part.material = material;
    for (unsigned ring = 0; ring < rings; ++ring)
    {
        for (unsigned segment = 0; segment < segments; ++segment)
        {
            const MeshVertex topLeft = SphereVertex(radius, ring, rings, segment, segments);
            const MeshVertex topRight = SphereVertex(radius, ring, rings, segment + 1, segments);
            const MeshVertex bottomLeft = SphereVertex(radius, ring + 1, rings, segment, segments);
            const MeshVertex bottomRight = SphereVertex(radius, ring + 1, rings, segment + 1, segments);
            // The poles' bands hold one real triangle a quad.
            if (ring > 0)
                AddOutwardTriangle(part, topLeft, topRight, bottomRight);
            if (ring + 1 < rings)
                AddOutwardTriangle(part, topLeft, bottomRight, bottomLeft);
        }
    }
    return part;
}

MeshWriter::LevelDesc PlanetLevel()
{
    MeshWriter::LevelDesc level = RigidLevel({SpherePart(TextureName::Planet, PlanetRadius, 16, 32)});
    for (int n = 1; n <= PlanetLevelCount; ++n)
    {
        char name[8];
        std::snprintf(name, sizeof(name), "LV%02d", n);
        Math::Mat4 spot;
        spot.SetPosition(OnSphere(PlanetRadius, LevelSpots[n - 1][0] * PlanetPi / 180.0f,
                                  LevelSpots[n - 1][1] * PlanetPi / 180.0f));
        level.tags.push_back(New3D::MeshTagRecord{spot, System::FourCC(name), 0});
    }
    return level;
}

bool WritePlanetMeshes()
{
    bool written = MeshWriter::WriteLodSet(System::TString("~/") + PlanetMeshName::Planet, {PlanetLevel()});
    const struct
    {
        const char* name;
        const char* texture;
    } markers[] = {
        {PlanetMeshName::UnlockedLevel, TextureName::Drag},
        {PlanetMeshName::LockedLevel, TextureName::Invalid},
        {PlanetMeshName::SelectedLevel, TextureName::Selection},
        {PlanetMeshName::FinishedLevel, TextureName::Finished},
    };
    const Math::Vec3 half(1.5f, 1.5f, 1.5f);
    for (const auto& marker : markers)
        written = WriteRigidMesh(System::TString("~/") + marker.name,
                                 {BoxPart(marker.texture, half * -1.0f, half)}) &&
                  written;
    return written;
}

} // namespace DataBuilder
