// The level-select planets: for each planet of the list of demo levels a textured sphere whose tags
// "LV01" on mark where its levels lie on its surface (facing negative z at rest), and the four level
// markers the planets draw there.
#pragma once

#include "DataBuilder/DemoLevelList.h"
#include "DataBuilder/MeshShapes.h"
#include "MeshWriter/MeshWriter.h"

#include <string>
#include <vector>

namespace DataBuilder
{

namespace PlanetMeshName
{
constexpr const char* Planet = "DATA/objects/planet/mountains"; // the first planet's
constexpr const char* UnlockedLevel = "DATA/objects/planet/level_unlocked";
constexpr const char* LockedLevel = "DATA/objects/planet/level_locked";
constexpr const char* SelectedLevel = "DATA/objects/planet/level_selected";
constexpr const char* FinishedLevel = "DATA/objects/planet/level_finished";
} // namespace PlanetMeshName

constexpr float PlanetRadius = 30.0f;

// The level-select scene's cameras: the one the active planet drives, and the one that sees all planets.
namespace PlanetCameraName
{
constexpr const char* CloseUp = "PlanetCamera";
constexpr const char* System = "PlanetSystemCamera";
} // namespace PlanetCameraName

// The planet mesh of a world: "DATA/objects/planet/<world>".
System::TString PlanetMeshPath(const System::TString& world);
// A planet of `levelCount` levels: the sphere and one tag a level, "LV01" on, spread across the side that
// faces the camera.
MeshWriter::LevelDesc PlanetLevel(int levelCount);
// The radius (world units) of the orbit of planet `index` (from 0) of the list.
float PlanetOrbit(std::size_t index);
// Where the camera of the view of all `planetCount` planets stands (world units): above the orbits' plane
// on the +z side; and the point it looks at, between the centre and the orbits' near side.
Math::Vec3 PlanetSystemCameraPosition(std::size_t planetCount);
Math::Vec3 PlanetSystemCameraLookat(std::size_t planetCount);
// The level-select scene: the camera the active planet drives, the camera that sees every orbit, and one
// planet per listed planet, named by its world, with its mesh and the markers, each on an orbit of its own
// round the origin (the first nearest), spread round it. Positions are written in the scene's hundredths.
std::string PlanetSceneText(const std::vector<PlanetLevels>& planets);
// Writes each listed planet, the markers and the scene "~/DATA/planets/planets.scn" below "~"; false when a
// file could not be written.
bool WritePlanetMeshes();

} // namespace DataBuilder
