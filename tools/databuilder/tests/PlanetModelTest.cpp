/*
 * Builds the planet and level marker meshes, loads them back through the rig's mesh manager and
 * checks what arrives; the planets' scene is checked as text, without a load. The fixture's setup
 * has to finish first, since it mounts the rig's data folder and writes the files that Load then
 * asks for by name. The two mesh tests also read the captured log at their end, so a load that
 * returns an object but reports an error still fails.
 */
#include "DataBuilder/DemoLevelList.h"
#include "DataBuilder/GameTextures.h"
#include "DataBuilder/PlanetModel.h"
#include "New3D/MeshInstance.h"
#include "System/FileAccessor.h"
#include "TestSupport/LogCapture.h"
#include "support/MeshRig.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{

class PlanetModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on
        // half-written data.
        ASSERT_TRUE(rig.Ok());
        // Mounted for writing as well as reading: the two writers below are given no folder, and
        // the later loads pass only a name.
        ASSERT_TRUE(System::FileAccessor::Inst()->Mount(
            "~", rig.Data().Path(), System::FileAccessor::Read | System::FileAccessor::Write));
        ASSERT_TRUE(DataBuilder::WriteGameTextures());
        ASSERT_TRUE(DataBuilder::WritePlanetMeshes());
    }

    New3D::MeshInstance* Load(const char* name)
    {
        // The load yields an id, which Query turns into the object. The static_cast checks
        // nothing, so the name must be that of a mesh; a null result stays null for the caller to
        // test.
        const System::EntityId id = rig.Meshes().LoadAndInstanciateBlocking(name, 0, 0);
        return static_cast<New3D::MeshInstance*>(rig.Meshes().Query(id));
    }

    RenderTest::MeshRig rig;
    TestSupport::LogCapture log;
};

TEST_F(PlanetModelTest, LevelTagsLieOnTheSurfaceFacingTheCameraAndStopAfterTheLast)
{
    // Every planet of the list, the first one's mesh under its known name.
    ASSERT_FALSE(DataBuilder::DemoPlanets().empty());
    EXPECT_EQ(DataBuilder::PlanetMeshPath(DataBuilder::DemoPlanets().front().world.c_str()),
              DataBuilder::PlanetMeshName::Planet);
    for (const DataBuilder::PlanetLevels& listed : DataBuilder::DemoPlanets())
    {
        SCOPED_TRACE(listed.world);
        New3D::MeshInstance* planet = Load(DataBuilder::PlanetMeshPath(listed.world.c_str()).c_str());
        ASSERT_NE(planet, nullptr);
        const int count = int(listed.levels.size());
        // Runs one past the last level: with 3 levels, LV01 to LV03 must exist and LV04 must not.
        for (int n = 1; n <= count + 1; ++n)
        {
            char tag[16];
            // Two digits keep the tag at the four characters of a FourCC: 1 gives LV01 and 10
            // gives LV10.
            std::snprintf(tag, sizeof tag, "LV%02d", n);
            SCOPED_TRACE(tag);
            // The planet counts its levels up to the first missing tag.
            ASSERT_EQ(planet->TagExists(System::FourCC(tag)), n <= count);
            // The tag after the last has no matrix to read, so its absence is all that is checked.
            if (n > count)
                break;
            const Math::Vec3 spot = planet->GetStaticTagMatrix(System::FourCC(tag)).GetPosition();
            EXPECT_NEAR(spot.Length(), DataBuilder::PlanetRadius, 1e-3f);
            EXPECT_LT(spot.z, 0.0f) << "on the side the camera sees at rest";
        }
        // Seen from that side (-z, its right towards -x), the levels read from left to right.
        for (int n = 1; n < count; ++n)
        {
            // Compares neighbours only, which is enough to order the whole row; a planet with one
            // level has no pair and passes.
            char here[16], next[16];
            std::snprintf(here, sizeof here, "LV%02d", n);
            std::snprintf(next, sizeof next, "LV%02d", n + 1);
            EXPECT_GT(planet->GetStaticTagMatrix(System::FourCC(here)).GetPosition().x,
                      planet->GetStaticTagMatrix(System::FourCC(next)).GetPosition().x)
                << here << " before " << next;
        }
    }
    // A full planet's eight levels all face the camera too.
    const MeshWriter::LevelDesc full = DataBuilder::PlanetLevel(DataBuilder::LevelsPerPlanet);
    // Taken from the builder's description, so it covers a full planet even if the list has none.
    // The count is asserted first because the loop would pass on an empty list.
    ASSERT_EQ(full.tags.size(), std::size_t(DataBuilder::LevelsPerPlanet));
    for (const New3D::MeshTagRecord& tag : full.tags)
        EXPECT_LT(tag.Matrix.GetPosition().z, 0.0f);
    EXPECT_FALSE(log.Contains("ERROR>")) << log.Text();
}

TEST_F(PlanetModelTest, EveryLevelMarkerLoads)
{
    for (const char* name :
         {DataBuilder::PlanetMeshName::UnlockedLevel, DataBuilder::PlanetMeshName::LockedLevel,
          DataBuilder::PlanetMeshName::SelectedLevel, DataBuilder::PlanetMeshName::FinishedLevel})
    {
        SCOPED_TRACE(name);
        // A non-fatal check, so one marker that fails to load does not hide the others.
        EXPECT_NE(Load(name), nullptr);
    }
    EXPECT_FALSE(log.Contains("ERROR>")) << log.Text();
}

TEST_F(PlanetModelTest, TheSceneHoldsOnePlanetForEachListedPlanetEachOnItsOwnOrbit)
{
    const std::vector<DataBuilder::PlanetLevels> one = {{"mountains", {"a"}}};
    const std::vector<DataBuilder::PlanetLevels> two = {{"mountains", {"a", "b"}}, {"ice", {"c"}}};
    for (const auto& planets : {one, two})
    {
        SCOPED_TRACE(planets.size());
        const std::string scene = DataBuilder::PlanetSceneText(planets);
        std::vector<std::string> names;
        std::vector<std::string> orbits;
        const std::string mark = "<Class classname=\"Planet\"><Name>";
        // Each hit of the mark starts one planet; searching on from at + 1 finds the next.
        for (std::size_t at = scene.find(mark); at != std::string::npos; at = scene.find(mark, at + 1))
        {
            const std::size_t name = at + mark.size();
            names.push_back(scene.substr(name, scene.find('<', name) - name));
            const std::size_t orbit = scene.find("<Transform>", name);
            // Keeps the text from the Transform tag up to the next tag. If the first planet had
            // none, the search would run on to the second's and the two texts would be equal,
            // failing the comparison below.
            orbits.push_back(scene.substr(orbit, scene.find('<', orbit + 1) - orbit));
            EXPECT_NE(scene.find("<Model>DATA/objects/planet/" + names.back() + "</Model>", name),
                      std::string::npos);
        }
        // Fatal, because the loop below indexes names by the planets' count.
        ASSERT_EQ(names.size(), planets.size());
        for (std::size_t i = 0; i < planets.size(); ++i)
            EXPECT_EQ(names[i], planets[i].world);
        if (orbits.size() == 2)
        {
            EXPECT_NE(orbits[0], orbits[1]);
        }
        EXPECT_NE(scene.find("<Name>PlanetCamera</Name>"), std::string::npos);
    }
}

} // namespace
