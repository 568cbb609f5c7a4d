/*
 * Runs the whole data builder into a scratch folder and compares the files it finds there with the
 * files that the catalogues name. CataloguedFiles builds the expected set from the same catalogues
 * the builder offers, so a new catalogue entry is expected without a change here, while a new kind
 * of file has to be added by hand. Both sides pass through lower case, so the spelling of folders
 * such as "DATA" and "data" doesn't matter. The two sets are then subtracted from each other in
 * both directions.
 */
#include "DataBuilder/CreatureAnimations.h"
#include "DataBuilder/CreatureModel.h"
#include "DataBuilder/DemoLevelList.h"
#include "DataBuilder/DemoLevels.h"
#include "DataBuilder/GameData.h"
#include "DataBuilder/GameSounds.h"
#include "DataBuilder/GameTextures.h"
#include "DataBuilder/PieceIcons.h"
#include "DataBuilder/PieceMeshes.h"
#include "DataBuilder/PlanetModel.h"
#include "System/FileAccessor.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/ScratchFolder.h"
#include "support/LevelTemplates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iterator>
#include <set>
#include <vector>

namespace
{

// The lambda takes an unsigned char because std::tolower is undefined for negative values, which a
// plain char above 127 can have.
std::string LowerPath(std::string path)
{
    std::transform(path.begin(), path.end(), path.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return path;
}

// Every file the catalogues name, lower-cased: the whole tree should be exactly these.
std::set<std::string> CataloguedFiles()
{
    // These names belong to no catalogue. They don't pass through the add lambda below, so they
    // must be typed in lower case.
    std::set<std::string> files = {"textures/notexture.png", "textures/shadowtexture.png",
                                   "data/textures/fade.png", "meshes/nomesh.meshdx", "sounds/default.wav"};
    const auto add = [&files](const System::TString& path) { files.insert(LowerPath(path)); };
    for (const DataBuilder::NamedImage& texture : DataBuilder::GameTextures())
        add(texture.name + ".png");
    // Each icon stands for eight files: a picture and a material for each of the four looks.
    for (const DataBuilder::PieceIconSource& icon : DataBuilder::PieceIconSources())
        for (DataBuilder::IconLook look : {DataBuilder::IconLook::Normal, DataBuilder::IconLook::Hover,
                                           DataBuilder::IconLook::Pushed, DataBuilder::IconLook::Disabled})
        {
            add(DataBuilder::PieceIconName(icon.piece.c_str(), look) + ".png");
            add(DataBuilder::PieceIconMaterialName(icon.piece.c_str(), look) + ".mat");
        }
    for (const DataBuilder::PieceMesh& mesh : DataBuilder::PieceMeshes())
    {
        add(mesh.name + ".meshdx");
        // The collision file is expected only for a mesh that describes a collision model; one
        // written for another mesh would be reported as extra.
        if (mesh.collision)
            add(mesh.name + ".meshcol");
    }
    for (const char* creature : {DataBuilder::CreatureMeshName, DataBuilder::FemaleCreatureMeshName})
    {
        add(System::TString(creature) + ".meshdx");
        add(System::TString(creature) + ".meshcol");
    }
    for (const char* mesh :
         {DataBuilder::PlanetMeshName::UnlockedLevel, DataBuilder::PlanetMeshName::LockedLevel,
          DataBuilder::PlanetMeshName::SelectedLevel, DataBuilder::PlanetMeshName::FinishedLevel})
        add(System::TString(mesh) + ".meshdx");
    for (const DataBuilder::PlanetLevels& planet : DataBuilder::DemoPlanets())
        add(DataBuilder::PlanetMeshPath(planet.world.c_str()) + ".meshdx");
    add("DATA/planets/planets.scn");
    add(DataBuilder::AnimationPackName);
    // Sounds are expected as .wav and musics as .ogg, though both catalogues hold the same type of
    // entry.
    for (const DataBuilder::NamedSound& sound : DataBuilder::GameSounds())
        add(System::TString(sound.name) + ".wav");
    for (const DataBuilder::NamedSound& music : DataBuilder::GameMusics())
        add(System::TString(music.name) + ".ogg");
    // The levels by the list's names, each in its planet's world folder, and the list for the game.
    for (const DataBuilder::PlanetLevels& planet : DataBuilder::DemoPlanets())
        for (const std::string& name : planet.levels)
            for (const char* extension : {".xlv", ".blv"})
                add(System::TString("DATA/levels/") + DataBuilder::LevelFileName(planet.world, name) +
                    extension);
    add("SCRIPTS/demolevels.lua");
    return files;
}

TEST(GameDataTest, TheBuilderWritesEveryCataloguedFileAndNothingElse)
{
    TestSupport::ScratchFolder folder;
    // Written before the log capture starts, so the log checks below see only messages from
    // WriteGameData onwards.
    DataBuilderTest::WriteLevelTemplates(folder);
    System::FileAccessor::CreateInst().Mount("~", folder.Path(),
                                             System::FileAccessor::Read | System::FileAccessor::Write);
    TestSupport::LogCapture log;
    EXPECT_TRUE(DataBuilder::WriteGameData());
    System::FileAccessor::DestroyInst();

    std::set<std::string> written;
    // The filter looks at the folder two steps above a file, so "templates/x/file" is skipped but
    // a file directly inside "templates" would be counted. generic_string gives forward slashes on
    // each platform, as in the catalogued names.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.Path()))
    {
        // The templates are the test's own, hand-written ones.
        if (entry.is_regular_file() && entry.path().parent_path().parent_path().filename() != "templates")
            written.insert(LowerPath(entry.path().lexically_relative(folder.Path()).generic_string()));
    }
    const std::set<std::string> catalogued = CataloguedFiles();
    std::vector<std::string> extra;
    std::vector<std::string> missing;
    // std::set_difference needs sorted ranges, which std::set provides. If the builder wrote {a,
    // b} and the catalogues named {b, c}, extra would be {a} and missing {c}.
    std::set_difference(written.begin(), written.end(), catalogued.begin(), catalogued.end(),
                        std::back_inserter(extra));
    std::set_difference(catalogued.begin(), catalogued.end(), written.begin(), written.end(),
                        std::back_inserter(missing));
    // Comparing with an empty list, and not just testing for emptiness, makes a failure print the
    // names of the files.
    EXPECT_EQ(extra, std::vector<std::string>()) << "written, named by no catalogue";
    EXPECT_EQ(missing, std::vector<std::string>()) << "catalogued, not written";
    EXPECT_FALSE(log.Contains("ERROR>")) << log.Text();
    EXPECT_FALSE(log.Contains("WARNING>")) << log.Text();
}

} // namespace
