/*
 * Checks what a planet is before anyone plays with it: its class registration and defaults, the
 * levels read from its mesh tags, its orbit, its row in the planet table and what a clone takes
 * over. Profile entries and meshes are set up first and the planet is added afterwards, since its
 * levels and orbit are read once it has been registered. Profile calls take a planet row and a
 * level, both counted from 0. Loops release each planet before the next case adds its own.
 */
#include "CF/ClassFactory.h"
#include "Entities/EntitiesManager.h"
#include "UI/WidgetManager.h"
#include "Vorn/Planet.h"
#include "support/PlanetRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

using ShellTest::LevelTags;
using ShellTest::PlanetRig;

class PlanetTest : public ::testing::Test
{
protected:
    PlanetRig m_Rig;
};

TEST_F(PlanetTest, RegistersAsAnActorWithElevenPropertiesInOrder)
{
    const CF::ClassDescriptor* descriptor = Vorn::Planet::GetClassDescriptorStatic();
    ASSERT_NE(descriptor, nullptr);
    EXPECT_EQ(CF::ClassFactory::Inst().Exists(0x51E0C60F), true);
    EXPECT_EQ(Vorn::Planet::Base::StaticClassId, 0x4621B441u);
    const CF::EventTable* events = descriptor->GetEventTable();
    ASSERT_NE(events, nullptr);
    ASSERT_EQ(events->count(173103643u), 1u);
    EXPECT_EQ(events->at(173103643u), "OnContainerChanged");

    const std::vector<std::string> expected = {
        "CameraDist",        "CanRotate",       "UnlockedPathMaterial", "LockedPathMaterial",
        "UnlockedLevelMesh", "LockedLevelMesh", "SelectedLevelMesh",    "FirstLevelMesh",
        "LastLevelMesh",     "InitialAngle",    "HiddenIfLocked"};
    // The list must hold the class's own properties alone, without those of its base. Whole
    // vectors are compared, so an added, missing or moved property fails the test.
    CF::PropertyList own = Vorn::Planet::GetPropertyDescriptor()->GetOrderedProperties(nullptr, descriptor);
    std::vector<std::string> names;
    for (CF::IPropertyDesc* property : own->Properties)
        names.push_back(property->GetName());
    EXPECT_EQ(names, expected);
}

TEST_F(PlanetTest, StartsWithItsDefaults)
{
    // Created but not registered, so the values are those of construction alone. For the same
    // reason it is destroyed directly and not through the rig.
    auto* planet = static_cast<Vorn::Planet*>(Vorn::Planet::Inst());
    EXPECT_FLOAT_EQ(planet->GetCameraDistProperty(), 100.0f);
    EXPECT_TRUE(planet->GetCanRotate());
    EXPECT_FLOAT_EQ(planet->GetInitialAngle(), 0.0f);
    EXPECT_FALSE(planet->GetHiddenIfLocked());
    EXPECT_FALSE(planet->GetAllowStartLevel());
    EXPECT_EQ(planet->GetSelectedLevel(), 0);
    EXPECT_FLOAT_EQ(planet->GetTransitionTime(), -1.0f);
    EXPECT_EQ(planet->GetPathBatch().GetMaxVertices(), 2048u);
    EXPECT_EQ(planet->GetPathBatch().GetMaxStateChanges(), 1u);
    EXPECT_EQ(planet->GetPathBatch().GetMaxIndices(), 0u);
    planet->Destruct(true);
}

TEST_F(PlanetTest, CountsLevelsUpToTheFirstMissingTagAndAtMostFifty)
{
    struct Case
    {
        const char* name;
        LevelTags tags;
        int levels;
    };
    LevelTags gap = ShellTest::CircleTags(9, 100.0f, 0.1f);
    // LV09 stays in the mesh but is not counted: counting ends at the gap, which gives 7 and not
    // 8.
    gap.erase(gap.begin() + 7); // no LV08
    const Case cases[] = {
        {"seven of nine", gap, 7},
        {"sixty", ShellTest::CircleTags(60, 100.0f, 0.05f), 50},
        {"none", {}, 0},
        {"no first", {{"LV02", Math::Vec3(0, 100, 0)}}, 0},
    };
    for (const Case& c : cases)
    {
        // The mesh has to exist under its name before a planet that refers to it is added.
        m_Rig.AddPlanetMesh(c.name, c.tags, 100.0f);
        Vorn::Planet* planet = m_Rig.AddPlanet("mountains", Math::Vec3(600, 0, 0), c.name);
        EXPECT_EQ(planet->GetNumLevels(), c.levels) << c.name;
        m_Rig.Release(planet);
    }
}

TEST_F(PlanetTest, LevelsHoldTheirTagsPositionNormalAndOwnMarkers)
{
    Vorn::Planet* planet = m_Rig.AddPlanet("mountains", Math::Vec3(600, 0, 0));
    ASSERT_EQ(planet->GetNumLevels(), 7);
    const Vorn::Planet::LevelData& second = planet->GetLevels()[1];
    // The second tag sits 0.2 radians round a circle of radius 100, at about (19.9, 98.0). The
    // planet itself stands at x = 600, so the position is kept in the planet's own space.
    EXPECT_NEAR(second.Position.x, 100.0f * std::sin(0.2f), 1e-3f);
    EXPECT_NEAR(second.Position.y, 100.0f * std::cos(0.2f), 1e-3f);
    EXPECT_NEAR(second.Normal.Length(), 1.0f, 1e-5f);
    EXPECT_NEAR(second.Normal.x, std::sin(0.2f), 1e-5f);
    // Each level draws its own instances, not the property's.
    EXPECT_NE(second.UnlockedMesh.GetId(), 0u);
    EXPECT_NE(second.UnlockedMesh.GetId(), planet->GetUnlockedLevelMesh().GetId());
    EXPECT_NE(second.UnlockedMesh.GetId(), planet->GetLevels()[0].UnlockedMesh.GetId());
    EXPECT_FALSE(planet->GetBackground());
}

TEST_F(PlanetTest, OrbitSpeedFallsWithTheSquareOfTheRadius)
{
    struct Case
    {
        Math::Vec3 position;
        float initialAngle;
        float speed;
        float angle;
    };
    // A radius of 600 takes 60 seconds for a full turn; twice the radius gives a quarter of the
    // speed, so 240 seconds. A radius of almost nothing gives speed 0 instead of a huge one, and
    // the initial angle of 3 is then not taken over.
    const Case cases[] = {
        {Math::Vec3(600, 0, 0), 1.0f, 6.2831855f / 60.0f, 1.0f},
        {Math::Vec3(0, 0, 1200), 2.0f, 6.2831855f / 240.0f, 2.0f},
        {Math::Vec3(0.00005f, 0, 0), 3.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        auto* planet = static_cast<Vorn::Planet*>(Vorn::Planet::Inst());
        planet->SetId(Entities::EntitiesManager::Inst().GenerateUniqueEntityId(1));
        planet->SetPosition(c.position);
        // The planet is put together by hand here because its initial angle must be set before it
        // is registered. The orbit values are read only after the flush.
        planet->SetInitialAngle(c.initialAngle);
        Entities::EntitiesManager::Inst().Register(planet, true, CF::LoadingSessionHolder(), true, 0);
        Entities::EntitiesManager::Inst().Flush();
        EXPECT_NEAR(planet->GetOrbitSpeed(), c.speed, 1e-7f) << c.position.Length();
        EXPECT_FLOAT_EQ(planet->GetOrbitAngle(), c.angle);
        EXPECT_NEAR(planet->GetOrbitRadius(), c.position.Length(), 1e-3f);
        m_Rig.Release(planet);
    }
}

TEST_F(PlanetTest, PlanetIdComesFromTheNameInThePlanetTable)
{
    struct Case
    {
        const char* name;
        int id;
    };
    // A name that isn't in the table gives -1. The tests below rely on this and on "DSmountains"
    // being row 3.
    const Case cases[] = {{"mountains", 0}, {"DSmountains", 3}, {"", 10}, {"nowhere", -1}};
    for (const Case& c : cases)
    {
        Vorn::Planet* planet = m_Rig.AddPlanet(c.name, Math::Vec3(600, 0, 0));
        EXPECT_EQ(planet->GetThisPlanetId(), c.id) << c.name;
        m_Rig.Release(planet);
    }
}

TEST_F(PlanetTest, AnUnknownPlanetHasEveryLevelLockedAndNoLabel)
{
    // A level is unlocked in row 0 on purpose: a planet that fell back to the first row would show
    // up as unlocked.
    m_Rig.Profile().SetLevelUnlocked(0, 0, true);
    Vorn::Planet* planet = m_Rig.AddPlanet("nowhere", Math::Vec3(600, 0, 0));
    EXPECT_TRUE(planet->IsLocked());
    EXPECT_EQ(planet->GetNumLevelsUnlocked(), 0);
    EXPECT_FALSE(m_Rig.Log().Contains("Creating label"));
}

TEST_F(PlanetTest, CountsUnlockedAndFinishedLevelsOfItsRow)
{
    m_Rig.Unlock(3, 5);
    m_Rig.Profile().SetLevelUnlocked(3, 10, true); // past its seven levels
    // Any score above zero marks a level as finished, even 1. With the score in row 0 left out,
    // two levels count.
    m_Rig.Profile().SetLevelScore(3, 0, 120);
    m_Rig.Profile().SetLevelScore(3, 2, 1);
    m_Rig.Profile().SetLevelScore(0, 1, 50); // another row
    Vorn::Planet* planet = m_Rig.AddPlanet("DSmountains", Math::Vec3(600, 0, 0));
    EXPECT_FALSE(planet->IsLocked());
    EXPECT_EQ(planet->GetNumLevelsUnlocked(), 5);
    EXPECT_EQ(planet->GetNumLevelsFinished(), 2);
}

TEST_F(PlanetTest, CloneCopiesThePropertiesAndNothingOfTheState)
{
    m_Rig.Unlock(0, 3);
    Vorn::Planet* planet = m_Rig.AddPlanet("mountains", Math::Vec3(600, 0, 0));
    planet->SetCameraDistProperty(250.0f);
    planet->SetHiddenIfLocked(true);
    planet->SetAllowStartLevel(true);
    // Activation selects level 3, the last one unlocked, so the source has a state that differs
    // from the defaults expected of the copy.
    planet->SetActive(true, true);
    auto* copy = static_cast<Vorn::Planet*>(planet->Clone());
    EXPECT_FLOAT_EQ(copy->GetCameraDistProperty(), 250.0f);
    EXPECT_TRUE(copy->GetHiddenIfLocked());
    EXPECT_NE(copy->GetUnlockedLevelMesh().GetId(), 0u);
    // The copy gets a mesh instance of its own; sharing the source's would give equal ids.
    EXPECT_NE(copy->GetUnlockedLevelMesh().GetId(), planet->GetUnlockedLevelMesh().GetId());
    EXPECT_FALSE(copy->GetAllowStartLevel());
    EXPECT_FALSE(copy->IsActivePlanet());
    EXPECT_EQ(copy->GetSelectedLevel(), 0);
    // The copy was never registered, so it has read no levels from its mesh yet, and it is
    // destroyed directly.
    EXPECT_EQ(copy->GetNumLevels(), 0);
    copy->Destruct(true);
}

} // namespace
