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
// The scene loader reads positions in hundredths of the world unit.
constexpr float SceneUnitsPerWorldUnit = 100.0f;
// The camera of the view of all planets looks down at the orbits' plane from this high (radians), from this
// many times the outermost orbit's reach away, at a point that share of the reach nearer than the centre:
// the near side of the orbits, seen closer, would otherwise leave the screen.
constexpr float SystemCameraElevation = 1.0f;
constexpr float SystemCameraReach = 1.2f;
constexpr float SystemCameraLookNearer = 0.4f;

std::string PlanetClass(const std::string& world, float orbit, float angle)
{
    char placement[160];
    std::snprintf(placement, sizeof(placement),
                  "<Transform>(1,0,0,0,1,0,0,0,1,%g,0,0)</Transform><InitialAngle>%g</InitialAngle>",
                  orbit * SceneUnitsPerWorldUnit, angle);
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

// A fixed camera at `position` looking at `lookat` (world units).
std::string CameraClass(const char* name, const Math::Vec3& position, const Math::Vec3& lookat)
{
    const Math::Vec3 at = position * SceneUnitsPerWorldUnit;
    const Math::Vec3 to = lookat * SceneUnitsPerWorldUnit;
    char text[320];
    std::snprintf(text, sizeof(text),
                  "<Class classname=\"FixedCameraMode\"><Name>%s</Name><Position>(%g,%g,%g)</Position>"
                  "<Lookat>(%g,%g,%g)</Lookat><Zmin>1</Zmin><Zmax>5000</Zmax></Class>\n",
                  name, at.x, at.y, at.z, to.x, to.y, to.z);
    return text;
}

float SystemReach(std::size_t planetCount)
{
    return PlanetOrbit(planetCount > 0 ? planetCount - 1 : 0) + PlanetRadius;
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

float PlanetOrbit(std::size_t index)
{
    return FirstOrbit + OrbitStep * float(index);
}

Math::Vec3 PlanetSystemCameraLookat(std::size_t planetCount)
{
    return Math::Vec3(0.0f, 0.0f, SystemReach(planetCount) * SystemCameraLookNearer);
}

Math::Vec3 PlanetSystemCameraPosition(std::size_t planetCount)
{
    const Math::Vec3 direction(0.0f, std::sin(SystemCameraElevation), std::cos(SystemCameraElevation));
    return PlanetSystemCameraLookat(planetCount) + direction * SystemReach(planetCount) * SystemCameraReach;
}

std::string PlanetSceneText(const std::vector<PlanetLevels>& planets)
{
    // The active planet places its camera itself.
    std::string text = "<Scene>\n" +
                       CameraClass(PlanetCameraName::CloseUp, Math::Vec3(0.0f, 0.0f, 1.0f), Math::Vec3()) +
                       CameraClass(PlanetCameraName::System, PlanetSystemCameraPosition(planets.size()),
                                   PlanetSystemCameraLookat(planets.size()));
    for (std::size_t i = 0; i < planets.size(); ++i)
        text +=
            PlanetClass(planets[i].world, PlanetOrbit(i), 2.0f * PlanetPi * float(i) / float(planets.size()));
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
