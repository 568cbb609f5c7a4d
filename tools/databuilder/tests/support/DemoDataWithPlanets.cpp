/*
 * Makes a private copy of the demo data and rewrites in it what depends on the list of planets:
 * the level script, the planets' scene, one mesh for each planet, and level files a planet borrows
 * from another. Errors travel as text, where an empty string means success. Each writing step runs
 * only while that text is empty, so the first failure stops the later ones and is what the caller
 * gets.
 */
#include "support/DemoDataWithPlanets.h"

#include "DataBuilder/PlanetModel.h"
#include "MeshWriter/MeshWriter.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

namespace DataBuilderTest
{

namespace
{

namespace fs = std::filesystem;

std::string Copy(const fs::path& from, const fs::path& to)
{
    std::error_code error;
    fs::create_directories(to.parent_path(), error);
    // The copy sets the error code anew, so a parent folder that could not be made shows up here
    // as a failed copy. Files already in the target and absent from the source stay.
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing, error);
    return error ? "cannot copy " + from.string() + " to " + to.string() + ": " + error.message() : "";
}

std::string Lower(std::string text)
{
    // tolower is undefined for negative values, which a plain char can hold, hence the cast.
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The game's path `relative` below `root` as the disk spells it: the file accessor matches names whatever
// their case.
fs::path OnDisk(const fs::path& root, const std::string& relative)
{
    fs::path at = root;
    for (const fs::path& part : fs::path(relative))
    {
        // Without a match the given spelling stands, so the path may name a file that does not
        // exist yet.
        fs::path next = at / part;
        std::error_code error;
        // With an error code, a folder that cannot be opened gives an empty range instead of an
        // exception.
        for (const fs::directory_entry& entry : fs::directory_iterator(at, error))
        {
            if (Lower(entry.path().filename().string()) == Lower(part.string()))
                next = entry.path();
        }
        at = next;
    }
    return at;
}

std::string Write(const fs::path& path, const std::string& text)
{
    // Binary, because mesh bytes pass through here too and line-end translation would change them.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    return file.good() ? "" : "cannot write " + path.string();
}

} // namespace

std::vector<DataBuilder::PlanetLevels> TwoPlanets()
{
    // Needs at least one demo level and two demo worlds.
    const std::string& first = DataBuilder::DemoLevelNames().front();
    return {{DataBuilder::DemoPlanetWorlds()[0], {first}}, {DataBuilder::DemoPlanetWorlds()[1], {first}}};
}

std::string WriteDemoDataWithPlanets(const std::string& demoFolder, const std::string& folder,
                                     const std::vector<DataBuilder::PlanetLevels>& planets)
{
    const fs::path to(folder);
    // The copy comes first, since OnDisk looks up the spelling of names in the copied tree.
    std::string failure = Copy(demoFolder, to);
    if (failure.empty())
        failure = Write(OnDisk(to, "SCRIPTS/demolevels.lua"), DataBuilder::LevelListScript(planets));
    if (failure.empty())
        failure = Write(OnDisk(to, "DATA/planets/planets.scn"), DataBuilder::PlanetSceneText(planets));
    const fs::path levels = OnDisk(to, "DATA/levels");
    for (const DataBuilder::PlanetLevels& planet : planets)
    {
        const std::vector<std::uint8_t> mesh =
            MeshWriter::WriteLevel(DataBuilder::PlanetLevel(int(planet.levels.size())));
        if (failure.empty())
            failure =
                Write(OnDisk(to, std::string(DataBuilder::PlanetMeshPath(planet.world.c_str()).c_str())) +=
                      ".meshdx",
                      std::string(mesh.begin(), mesh.end()));
        for (const std::string& name : planet.levels)
        {
            for (const DataBuilder::PlanetLevels& demo : DataBuilder::DemoPlanets())
            {
                // The planet's own world already has its files from the full copy. If mountains
                // keeps level a and ice asks for it, a.blv and a.xlv go from levels/mountains to
                // levels/ice. A name that no demo planet holds copies nothing and reports no
                // failure.
                if (demo.world == planet.world ||
                    std::find(demo.levels.begin(), demo.levels.end(), name) == demo.levels.end())
                    continue;
                for (const char* extension : {".blv", ".xlv"})
                {
                    if (failure.empty())
                        failure = Copy(levels / demo.world / (name + extension),
                                       levels / planet.world / (name + extension));
                }
            }
        }
    }
    return failure;
}

} // namespace DataBuilderTest
