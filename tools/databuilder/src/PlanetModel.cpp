#include "DataBuilder/PlanetModel.h"

#include "DataBuilder/DemoLevelList.h"
#include "DataBuilder/GameTextures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace DataBuilder
{

namespace
{

constexpr float PlanetPi = 3.14159265f;

// Levels lie this far apart in longitude (degrees), closer when many must fit the side facing the camera
// (longitude 0), and up and down by turns in latitude.
constexpr float LevelSpacing = 35.0f;
constexpr float FacingSide = 170.0f;
constexpr float LevelLatitudes[] = {5.0f, -12.0f, 10.0f, -6.0f};

} // namespace

System::TString PlanetMeshPath(const System::TString& world)
{
    return System::TString("DATA/objects/planet/") + world;
}

MeshWriter::LevelDesc PlanetLevel(int levelCount)
{
    MeshWriter::LevelDesc level = RigidLevel({SpherePart(TextureName::Planet, PlanetRadius, 16, 32)});
    const float spacing = levelCount > 1 ? std::min(LevelSpacing, FacingSide / float(levelCount - 1)) : 0.0f;
    for (int n = 1; n <= levelCount; ++n)
    {
        char name[16];
        std::snprintf(name, sizeof(name), "LV%02d", n);
        const float longitude = (float(n - 1) - float(levelCount - 1) / 2.0f) * spacing;
        const float latitude = LevelLatitudes[(n - 1) % 4];
        Math::Mat4 spot;
        spot.SetPosition(
            SpherePoint(PlanetRadius, longitude * PlanetPi / 180.0f, latitude * PlanetPi / 180.0f));
        level.tags.push_back(New3D::MeshTagRecord{spot, System::FourCC(name), 0});
    }
    return level;
}

bool WritePlanetMeshes()
{
    bool written = true;
    for (const PlanetLevels& planet : DemoPlanets())
        written = MeshWriter::WriteLodSet(System::TString("~/") + PlanetMeshPath(planet.world.c_str()),
                                          {PlanetLevel(int(planet.levels.size()))}) &&
                  written;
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
