#include "DataBuilder/PlanetModel.h"

#include "DataBuilder/DemoLevelList.h"
#include "DataBuilder/GameTextures.h"
#include "MeshWriter/ChunkBytes.h"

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

// The first planet's orbit radius and how much farther each next one lies: far enough apart that the
// active planet's camera sees the others only small and far off.
constexpr float FirstOrbit = 300.0f;
constexpr float OrbitStep = 300.0f;
// The distance of the camera that the active planet drives.
constexpr float PlanetCameraDistance = 100.0f;

std::string PlanetClass(const std::string& world, float orbit, float angle)
{
    char placement[160];
    std::snprintf(placement, sizeof(placement),
                  "<Transform>(1,0,0,0,1,0,0,0,1,%g,0,0)</Transform><InitialAngle>%g</InitialAngle>", orbit,
                  angle);
    char distance[48];
    std::snprintf(distance, sizeof(distance), "<CameraDist>%g</CameraDist>", PlanetCameraDistance);
    const std::string path = "<UnlockedPathMaterial>data/textures/planet_path</UnlockedPathMaterial>"
                             "<LockedPathMaterial>data/textures/planet_path</LockedPathMaterial>";
    return "<Class classname=\"Planet\"><Name>" + world + "</Name>" + placement + "<Model>" +
           PlanetMeshPath(world.c_str()).c_str() + "</Model>" + distance + path + "<UnlockedLevelMesh>" +
           PlanetMeshName::UnlockedLevel + "</UnlockedLevelMesh><LockedLevelMesh>" +
           PlanetMeshName::LockedLevel + "</LockedLevelMesh><SelectedLevelMesh>" +
           PlanetMeshName::SelectedLevel + "</SelectedLevelMesh><FirstLevelMesh>" +
           PlanetMeshName::FinishedLevel + "</FirstLevelMesh><LastLevelMesh>" +
           PlanetMeshName::FinishedLevel + "</LastLevelMesh></Class>\n";
}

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

std::string PlanetSceneText(const std::vector<PlanetLevels>& planets)
{
    std::string text = "<Scene>\n<Class classname=\"FixedCameraMode\"><Name>PlanetCamera</Name>"
                       "<Position>(0,0,100)</Position><Lookat>(0,0,0)</Lookat><Zmin>1</Zmin><Zmax>5000</Zmax>"
                       "</Class>\n";
    for (std::size_t i = 0; i < planets.size(); ++i)
        text += PlanetClass(planets[i].world, FirstOrbit + OrbitStep * float(i),
                            2.0f * PlanetPi * float(i) / float(planets.size()));
    return text + "</Scene>\n";
}

bool WritePlanetMeshes()
{
    const std::string scene = PlanetSceneText(DemoPlanets());
    bool written = MeshWriter::WriteFileAtomically("~/DATA/planets/planets.scn",
                                                   std::vector<std::uint8_t>(scene.begin(), scene.end()));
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
