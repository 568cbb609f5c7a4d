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
const float LevelSpots[PlanetLevelCount][2] = {
    {-35.0f, 5.0f}, {0.0f, -12.0f}, {35.0f, 10.0f}, {65.0f, -8.0f}};

} // namespace

MeshWriter::LevelDesc PlanetLevel()
{
    MeshWriter::LevelDesc level = RigidLevel({SpherePart(TextureName::Planet, PlanetRadius, 16, 32)});
    for (int n = 1; n <= PlanetLevelCount; ++n)
    {
        char name[8];
        std::snprintf(name, sizeof(name), "LV%02d", n);
        Math::Mat4 spot;
        spot.SetPosition(SpherePoint(PlanetRadius, LevelSpots[n - 1][0] * PlanetPi / 180.0f,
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
