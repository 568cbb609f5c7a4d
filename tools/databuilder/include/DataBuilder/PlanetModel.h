// The level-select planet of the world "mountains": a textured sphere whose tags "LV01" to "LV03" mark
// where the three levels lie on its surface (facing negative z at rest), and the four level markers it
// draws there.
#pragma once

#include "DataBuilder/MeshShapes.h"
#include "MeshWriter/MeshWriter.h"

#include <vector>

namespace DataBuilder
{

namespace PlanetMeshName
{
constexpr const char* Planet = "DATA/objects/planet/mountains";
constexpr const char* UnlockedLevel = "DATA/objects/planet/level_unlocked";
constexpr const char* LockedLevel = "DATA/objects/planet/level_locked";
constexpr const char* SelectedLevel = "DATA/objects/planet/level_selected";
constexpr const char* FinishedLevel = "DATA/objects/planet/level_finished";
} // namespace PlanetMeshName

constexpr float PlanetRadius = 30.0f;
constexpr int PlanetLevelCount = 4;

// The planet's level: the sphere and one tag a level, "LV01" on.
MeshWriter::LevelDesc PlanetLevel();
// Writes the planet and its markers below "~"; false when a file could not be written.
bool WritePlanetMeshes();

} // namespace DataBuilder
