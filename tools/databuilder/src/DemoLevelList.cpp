/*
 * Holds the demo levels' order and derives each level's world from it. DemoPlanets cuts the flat
 * name list into consecutive runs, one per world; LevelListScript turns them into Lua text, which
 * WriteLevelList saves.
 */
#include "DataBuilder/DemoLevelList.h"

#include "MeshWriter/ChunkBytes.h"
#include "System/Log.h"

namespace DataBuilder
{

// Position decides the planet, so inserting or moving a name can shift other levels to another
// world.
const std::vector<std::string>& DemoLevelNames()
{
    static const std::vector<std::string> names = {
        "first_gap",           "steep_gap",           "ice_gap",
        "scripted_intro",      "coins_and_doors",     "vehicle_ride",
        "scripted_cameras",    "talking_creatures",   "button_door",
        "button_spawner",      "crushers_and_flames", "bouncer_canon",
        "sling_and_swallower", "bomb_and_fan",        "rope_and_rocker",
    };
    return names;
}

const std::vector<std::string>& DemoPlanetWorlds()
{
    static const std::vector<std::string> worlds = {"mountains", "ice", "space"};
    return worlds;
}

std::vector<PlanetLevels> DemoPlanets()
{
    std::vector<PlanetLevels> planets;
    const std::vector<std::string>& names = DemoLevelNames();
    for (std::size_t i = 0; i < names.size(); ++i)
    {
        // Integer division: were LevelsPerPlanet 5, indices 0 to 4 would give planet 0 and index 5
        // planet 1.
        const std::size_t planet = i / LevelsPerPlanet;
        if (planet >= DemoPlanetWorlds().size())
        {
            Tprintf("ERROR> No planet for the demo level '%s': every planet holds %d levels\n",
                    names[i].c_str(), LevelsPerPlanet);
            continue;
        }
        // The quotient grows by at most one per step, so a new planet is the next to append and
        // back() is the level's own.
        if (planet == planets.size())
            planets.push_back({DemoPlanetWorlds()[planet], {}});
        planets.back().levels.push_back(names[i]);
    }
    return planets;
}

std::string LevelFileName(const std::string& world, const std::string& name)
{
    return world + "/" + name;
}

std::string LevelListScript(const std::vector<PlanetLevels>& planets)
{
    std::string text =
        "-- Written by the data builder: the demo planets in order, each with its world and its\n"
        "-- levels by name, in landing order.\nreturn {\n";
    for (const PlanetLevels& planet : planets)
    {
        text += "  { world = '" + planet.world + "', levels = {";
        // The separator precedes each name but the first: a and b give 'a', 'b'. Names go in
        // unescaped, so they must hold no quote or backslash.
        for (std::size_t i = 0; i < planet.levels.size(); ++i)
            text += (i ? ", '" : " '") + planet.levels[i] + "'";
        text += " } },\n";
    }
    return text + "}\n";
}

bool WriteLevelList()
{
    const std::string script = LevelListScript(DemoPlanets());
    return MeshWriter::WriteFileAtomically("~/SCRIPTS/demolevels.lua",
                                           std::vector<std::uint8_t>(script.begin(), script.end()));
}

} // namespace DataBuilder
