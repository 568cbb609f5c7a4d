// The demo levels by name, in the order they land on the planets, and where each lands: eight to a planet,
// the planets in the order of the worlds below. A new demo level is appended to DemoLevelNames by the
// name its description in DemoLevels() carries; nothing else numbers it.
//
// The game reads the same list from "SCRIPTS/demolevels.lua", which WriteLevelList writes: the planets in
// order, each with its world name and its levels' names in order.
#pragma once

#include <string>
#include <vector>

namespace DataBuilder
{

constexpr int LevelsPerPlanet = 8;

// The levels' names, in landing order.
const std::vector<std::string>& DemoLevelNames();
// The worlds whose planets take the levels, in order; a planet exists once a level lands on it.
const std::vector<std::string>& DemoPlanetWorlds();

struct PlanetLevels
{
    std::string world;
    std::vector<std::string> levels; // names, in order
};

// The planets that hold levels, each with its levels; a level beyond the last world's planet is left out
// with an ERROR line.
std::vector<PlanetLevels> DemoPlanets();
// A level's file below "DATA/levels/", without extension: "<world>/<name>".
std::string LevelFileName(const std::string& world, const std::string& name);
// The Lua module the game reads the list from.
std::string LevelListScript(const std::vector<PlanetLevels>& planets);
// Writes "~/SCRIPTS/demolevels.lua"; false (logged) when it could not be written.
bool WriteLevelList();

} // namespace DataBuilder
