/*
 * Writes the generated assets and the demo levels into a scratch folder, then checks the level
 * files against the pieces that the builder makes in memory. A rig sets up the folder, the file
 * accessor and the level classes for one test; the accessor is a process-wide instance, so rigs
 * must not overlap. The reload test takes each listed level through both of its file forms and
 * compares the entities read with the built pieces, index by index. The other two tests cover the
 * fallback for a missing template and the split of the level names over the planets.
 */
#include "DataBuilder/DemoLevelList.h"
#include "DataBuilder/DemoLevels.h"
#include "DataBuilder/GameData.h"
#include "Entities/LoadSave.h"
#include "System/FileAccessor.h"
#include "System/IDataStream.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/ScratchFolder.h"
#include "Vorn/LevelFiles.h"
#include "Vorn/Piece.h"
#include "Vorn/SplinePiece.h"
#include "support/FormatSupport.h"
#include "support/LevelTemplates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{

// A game-data folder holding the generated assets and the level templates but those left out, with the
// engine's managers, the program's classes and the templates loaded.
class DemoLevelsRig
{
public:
    // The templates and the assets must be in the folder before the level classes are made, since
    // those load from it. A constructor can't use the ASSERT macros, which return from the
    // function, so a failed asset write is recorded and the set-up goes on.
    explicit DemoLevelsRig(std::initializer_list<std::string> leftOut = {})
    {
        DataBuilderTest::WriteLevelTemplates(folder, leftOut);
        System::FileAccessor::CreateInst().Mount("~", folder.Path(),
                                                 System::FileAccessor::Read | System::FileAccessor::Write);
        EXPECT_TRUE(DataBuilder::WriteGameAssets());
        classes = std::make_unique<DataBuilder::LevelClasses>();
    }

    // Members are destroyed only after this body has run, so the classes are reset by hand here;
    // otherwise they would outlive the file accessor.
    ~DemoLevelsRig()
    {
        classes.reset();
        System::FileAccessor::DestroyInst();
    }

    // The destructor takes down the one shared file accessor, so a second owner of the same set-up
    // would take it down twice.
    DemoLevelsRig(const DemoLevelsRig&) = delete;
    DemoLevelsRig& operator=(const DemoLevelsRig&) = delete;

    // Every entity of the level file, made and not registered.
    Entities::LoadSave::EntityList Read(const System::TString& path) const
    {
        // A failed open gives a null stream; the && below then stops before the stream is
        // dereferenced, the expectation fails and the caller gets an empty list.
        std::unique_ptr<System::IDataStream> stream(
            System::FileAccessor::Inst()->Open(path, System::FileAccessor::Read));
        Entities::LoadSave::EntityList read;
        EXPECT_TRUE(stream &&
                    Vorn::LevelFiles::ReadLevel(*stream, Vorn::LevelFiles::IsBinaryLevelFile(path), read));
        return read;
    }

    // Declared first and so destroyed last: the folder outlasts the log and the classes. The log
    // exists before the constructor's body runs, so it also holds the messages of writing the
    // assets and loading the templates.
    TestSupport::ScratchFolder folder;
    TestSupport::LogCapture log;
    std::unique_ptr<DataBuilder::LevelClasses> classes;
};

// The list holds plain pointers to entities that were never registered, so whoever called Read
// must destruct them. Clearing the list keeps later code from reaching a destructed entity.
void DestroyRead(Entities::LoadSave::EntityList& entities)
{
    for (Entities::SceneEntity* entity : entities)
        entity->Destruct(true);
    entities.clear();
}

// The XML and the binary file of a level must both give back the pieces in the order they were
// built, with equal class ids, ids and values.
TEST(DemoLevelsTest, BothFilesOfEveryLevelReloadToTheSamePieces)
{
    DemoLevelsRig rig;
    ASSERT_TRUE(DataBuilder::WriteDemoLevels());
    const std::vector<DataBuilder::DemoLevel> described = DataBuilder::DemoLevels();
    std::vector<std::pair<std::string, std::string>> listed; // world and name of each listed level
    for (const DataBuilder::PlanetLevels& planet : DataBuilder::DemoPlanets())
        for (const std::string& name : planet.levels)
            listed.emplace_back(planet.world, name);
    // Equal counts show that the split over the planets neither dropped nor repeated a name, so
    // the loop below covers the whole list.
    ASSERT_EQ(listed.size(), DataBuilder::DemoLevelNames().size()) << "every listed level lands on a planet";
    for (const auto& [world, name] : listed)
    {
        // The planets give only names, so the description is looked up by name; the iterator must
        // be checked against end() before it is dereferenced.
        const auto level =
            std::find_if(described.begin(), described.end(),
                         [&](const DataBuilder::DemoLevel& entry) { return name == entry.name; });
        ASSERT_NE(level, described.end()) << name << " is described";
        // Built once for each level and compared with both of its files, so these pieces are
        // destroyed only after the loop over the extensions.
        System::TVector<Vorn::Piece*> built = DataBuilder::BuildLevelPieces(*level);
        for (const char* extension : {".xlv", ".blv"})
        {
            const System::TString path = System::TString("~/DATA/levels/") +
                                         DataBuilder::LevelFileName(world, name).c_str() + extension;
            SCOPED_TRACE(path);
            Entities::LoadSave::EntityList read = rig.Read(path);
            ASSERT_EQ(read.size(), built.size());
            // The size check above is fatal because built[i] is indexed by the count of entities
            // read.
            for (std::size_t i = 0; i < read.size(); ++i)
            {
                SCOPED_TRACE(i);
                EXPECT_EQ(read[i]->GetClassId(), built[i]->GetClassId());
                EXPECT_EQ(read[i]->GetId(), built[i]->GetId());
                // The transform's dirty flag is its cache's state, which reading the transform settles.
                read[i]->GetConcatTransform();
                // Both sides need this call: if only one had its transform settled, the value
                // texts would differ although the pieces are the same.
                built[i]->GetConcatTransform();
                EXPECT_EQ(PropTest::ValueTexts(*read[i]), PropTest::ValueTexts(*built[i]));
                // Only the binary form holds the objects' own data: there the ground keeps its curve.
                if (built[i]->GetClassId() == Vorn::SplinePiece::StaticClassId &&
                    Vorn::LevelFiles::IsBinaryLevelFile(path))
                {
                    EXPECT_NE(static_cast<Vorn::SplinePiece*>(read[i])->GetSpline(), nullptr);
                }
            }
            DestroyRead(read);
        }
        DataBuilder::DestroyPieces(built);
    }
    // Checked once at the end, so it covers the rig's set-up, the writing of the levels and each
    // reload.
    EXPECT_FALSE(rig.log.Contains("ERROR>")) << rig.log.Text();
    EXPECT_FALSE(rig.log.Contains("WARNING>")) << rig.log.Text();
}

TEST(DemoLevelsTest, PiecesAreWrittenAsTheirTemplateAndByTheirClassWhenItIsMissing)
{
    // Only the creature's template is left out, so the same level file shows both ways of writing
    // a piece.
    DemoLevelsRig rig({DataBuilder::PieceTemplateName::Creature});
    ASSERT_TRUE(DataBuilder::WriteDemoLevels());
    // The writer put "DATA/" into the "data" folder the textures made before it.
    const std::vector<DataBuilder::PlanetLevels> planets = DataBuilder::DemoPlanets();
    ASSERT_FALSE(planets.empty());
    const DataBuilder::PlanetLevels& planet = planets.front();
    const std::string first = planet.levels.front();
    // Read straight from the disk and not through the file accessor, so the path needs the
    // folder's real spelling.
    const std::string xml =
        rig.folder.ReadFile("data/levels/" + DataBuilder::LevelFileName(planet.world, first) + ".xlv");
    ASSERT_FALSE(xml.empty());
    // The crate by its template; the creature's template is missing, so it is written by its class.
    EXPECT_NE(xml.find("classname=\"Crate\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("classname=\"Character\""), std::string::npos);
    // The warning gives the template's name, 'VornCharacter', while the file holds the class name,
    // "Character".
    EXPECT_TRUE(rig.log.Contains("WARNING> No template 'VornCharacter' for the level '" + first + "'"))
        << rig.log.Text();
    EXPECT_FALSE(rig.log.Contains("No template 'Crate'"));
}

TEST(DemoLevelsTest, TheGameReadsTheListOfLevelsByNameInLandingOrder)
{
    // Eight levels to a planet: the ninth opens the second planet.
    std::vector<DataBuilder::PlanetLevels> planets = {{"mountains", {"a", "b"}}, {"ice", {"c"}}};
    // The whole text is compared, so a change of spacing, quotes or trailing commas in the script
    // fails here too.
    EXPECT_EQ(DataBuilder::LevelListScript(planets),
              "-- Written by the data builder: the demo planets in order, each with its world and its\n"
              "-- levels by name, in landing order.\nreturn {\n"
              "  { world = 'mountains', levels = { 'a', 'b' } },\n"
              "  { world = 'ice', levels = { 'c' } },\n}\n");
    const std::vector<DataBuilder::PlanetLevels> demo = DataBuilder::DemoPlanets();
    ASSERT_FALSE(demo.empty());
    std::vector<std::string> landed;
    for (std::size_t i = 0; i < demo.size(); ++i)
    {
        EXPECT_EQ(demo[i].world, DataBuilder::DemoPlanetWorlds()[i]);
        EXPECT_LE(demo[i].levels.size(), std::size_t(DataBuilder::LevelsPerPlanet));
        // Only the last planet may be part full. Ten names at eight to a planet would have to
        // split into 8 and 2; a split into 5 and 5 keeps within the limit but fails here.
        if (i + 1 < demo.size())
        {
            EXPECT_EQ(demo[i].levels.size(), std::size_t(DataBuilder::LevelsPerPlanet))
                << "full before the next";
        }
        landed.insert(landed.end(), demo[i].levels.begin(), demo[i].levels.end());
    }
    // Joining the planets' lists in order must give the original list, which shows that no name
    // was lost, doubled or moved.
    EXPECT_EQ(landed, DataBuilder::DemoLevelNames());
}

} // namespace
