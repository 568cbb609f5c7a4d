/*
 * Puts a planet through level selection, pointer picking, activation and the press and release
 * events of two widgets, and checks which level ends up selected and what Lua receivers are told.
 * The receivers append words such as "sel2 " or "clicked " to one shared record, read through
 * Calls(), so tests clear it just before the step they measure. Most tests unlock levels in the
 * profile, make an active planet through the fixture, then select or click. Levels are numbered
 * from 1 here, with 0 for no selection, while the profile and the level array count from 0.
 */
#include "Vorn/Planet.h"
#include "Vorn/SoundPlayer.h"
#include "support/LuaCalls.h"
#include "support/PlanetRig.h"
#include "support/RecordingSoundManager.h"
#include "support/SoundTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{

using ScriptingTest::RunLuaChunk;
using ShellTest::Calls;
using ShellTest::PlanetRig;

// Every receiver of both events records what reached it.
constexpr const char* RecordEvents =
    "planet:RegisterEvent('OnLevelSelected', function(n) ShellRecord('sel' .. n) end)\n"
    "planet:RegisterEvent('OnPlanetClicked', function() ShellRecord('clicked') end)";

class PlanetSelectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Lua has to be open before ActivePlanet hands it the planet and runs the chunk that
        // registers the receivers.
        m_Rig.OpenLua();
        // Three levels facing the camera at (0, 0, -140); 100 the planet's camera distance.
        m_Rig.AddPlanetMesh("facing",
                            {{"LV01", Math::Vec3(0, 0, -100)},
                             {"LV02", Math::Vec3(6, 0, -99.8f)},
                             {"LV03", Math::Vec3(0, 20, -98)}},
                            100.0f);
        m_Rig.PlaceCamera(Math::Vec3(0, 0, -140), Math::Vec3(0, 0, 0));
    }

    // An active planet of the facing levels at the origin, with its receivers recorded.
    Vorn::Planet* ActivePlanet()
    {
        Vorn::Planet* planet = m_Rig.AddPlanet("mountains", Math::Vec3(0, 0, 0), "facing");
        // Activation comes before the receivers exist, so nothing it reports can reach them. The
        // record and the log are still cleared below, which lets a test look only at what it
        // causes itself.
        planet->SetActive(true, false);
        m_Rig.ToLua(planet, "planet");
        EXPECT_EQ(RunLuaChunk(RecordEvents), "");
        Calls().clear();
        m_Rig.Log().Clear();
        return planet;
    }

    // The screen position of a level's marker, for a level counted from 1 (0 would index before
    // the array). The stored position is in the planet's space, so it goes through the transform
    // before the projection. The result holds only for the camera in place at the call: move the
    // camera first, then ask.
    Math::Vec2 Spot(Vorn::Planet* planet, int level)
    {
        return m_Rig.ScreenOf(planet->GetTransform().TransformPoint(planet->GetLevels()[level - 1].Position));
    }

    PlanetRig m_Rig;
};

// A selection starts the transition time at 1, and deselecting with 0 puts it back to -1, the
// value of a new planet. Selecting the level that is already selected is still reported, hence
// "sel2" twice.
TEST_F(PlanetSelectionTest, SelectingStartsTheTurnAndReportsTheLevel)
{
    m_Rig.Unlock(0, 3);
    Vorn::Planet* planet = ActivePlanet();
    planet->selectLevel_(2);
    EXPECT_EQ(planet->GetSelectedLevel(), 2);
    EXPECT_FLOAT_EQ(planet->GetTransitionTime(), 1.0f);
    planet->selectLevel_(2);
    planet->selectLevel_(0);
    EXPECT_FLOAT_EQ(planet->GetTransitionTime(), -1.0f);
    EXPECT_EQ(Calls(), "sel2 sel2 sel0 ");
}

TEST_F(PlanetSelectionTest, WithoutRotationTheSelectedLevelStays)
{
    m_Rig.Unlock(0, 3);
    Vorn::Planet* planet = ActivePlanet();
    planet->selectLevel_(2);
    // Level 2 is selected before rotation is switched off, because afterwards a change from 0 to 2
    // would be refused too.
    planet->SetCanRotate(false);
    struct Case
    {
        int n;
        bool logged;
        const char* reported;
    };
    // Only the level already selected gets through, and it is reported again. Both another level
    // and deselection by 0 are refused with a log line and no event, so the selection stays at 2
    // in all three cases.
    const Case cases[] = {{3, true, ""}, {2, false, "sel2 "}, {0, true, ""}};
    for (const Case& c : cases)
    {
        Calls().clear();
        m_Rig.Log().Clear();
        planet->selectLevel_(c.n);
        EXPECT_EQ(planet->GetSelectedLevel(), 2) << c.n;
        EXPECT_EQ(m_Rig.Log().Contains("Can't select another level if rotation is not allowed\n"), c.logged)
            << c.n;
        EXPECT_EQ(Calls(), c.reported) << c.n;
    }
}

// The mesh has three levels, so 4 is the first number out of range. The refusal must leave the old
// selection of 1 in place, log a warning and tell the receivers nothing.
TEST_F(PlanetSelectionTest, ALevelPastTheLastIsRefused)
{
    m_Rig.Unlock(0, 3);
    Vorn::Planet* planet = ActivePlanet();
    planet->selectLevel_(1);
    Calls().clear();
    planet->selectLevel_(4);
    EXPECT_EQ(planet->GetSelectedLevel(), 1);
    EXPECT_TRUE(m_Rig.Log().Contains("WARNING"));
    EXPECT_EQ(Calls(), "");
}

TEST_F(PlanetSelectionTest, AnInterruptedTurnCarriesOnAsSpin)
{
    m_Rig.Unlock(0, 3);
    Vorn::Planet* planet = ActivePlanet();
    planet->SetControlledCamera(&m_Rig.CameraMode());
    planet->selectLevel_(2);
    // Two short steps put the turn under way. The assertion after them shows that the turn itself
    // leaves the angular velocity at zero, so the speed found after the second selection comes
    // from the interruption.
    m_Rig.Step();
    m_Rig.Step();
    ASSERT_EQ(planet->GetAngularVelocity().Length(), 0.0f);
    planet->selectLevel_(3);
    EXPECT_GT(planet->GetAngularVelocity().Length(), 0.0f);
}

TEST_F(PlanetSelectionTest, ALevelThatIsNoLongerUnlockedIsDeselected)
{
    m_Rig.Unlock(0, 3);
    Vorn::Planet* planet = ActivePlanet();
    planet->selectLevel_(3);
    // Index 2 in the profile is level 3, the selected one. The change reaches the planet in its
    // next step, which deselects the level and reports 0.
    m_Rig.Profile().SetLevelUnlocked(0, 2, false);
    Calls().clear();
    m_Rig.Step();
    EXPECT_EQ(planet->GetSelectedLevel(), 0);
    EXPECT_EQ(Calls(), "sel0 ");
}

TEST_F(PlanetSelectionTest, ActivationSelectsTheLastUnlockedLevel)
{
    m_Rig.AddPlanetMesh("ten", ShellTest::CircleTags(10, 100.0f, 0.1f), 100.0f);
    struct Case
    {
        int unlocked;
        int selected;
    };
    // With four of ten levels unlocked the fourth is selected. With none unlocked the selection
    // stays 0, yet "sel0" is still reported.
    for (const Case c : {Case{4, 4}, Case{0, 0}})
    {
        // Without clearing, the four levels unlocked by the first case would still be open in the
        // second, which expects none.
        m_Rig.Profile().Clear();
        m_Rig.Unlock(0, c.unlocked);
        Vorn::Planet* planet = m_Rig.AddPlanet("mountains", Math::Vec3(600, 0, 0), "ten");
        m_Rig.ToLua(planet, "planet");
        // Unlike in ActivePlanet, the receivers are registered before activation, because its
        // report is what is measured here.
        ASSERT_EQ(RunLuaChunk(RecordEvents), "");
        Calls().clear();
        planet->SetActive(true, true);
        EXPECT_EQ(planet->GetSelectedLevel(), c.selected);
        EXPECT_EQ(Calls(), "sel" + std::to_string(c.selected) + " ");
        // The active orbit speed is a static value shared by all planets. It takes the active
        // planet's speed and must fall back to 0 on deactivation; the planet stands 600 from the
        // origin so that its own speed isn't 0 already.
        EXPECT_FLOAT_EQ(Vorn::Planet::GetActiveOrbitSpeed(), planet->GetOrbitSpeed());
        planet->SetActive(false, true);
        EXPECT_FLOAT_EQ(Vorn::Planet::GetActiveOrbitSpeed(), 0.0f);
        EXPECT_EQ(planet->GetSelectedLevel(), 0);
        m_Rig.Release(planet);
    }
}

// One step brings the active time to 0.02. Activating a planet that is already active is not
// ignored: it sets the time back to 0.
TEST_F(PlanetSelectionTest, ActivatingAgainRestartsTheActiveTime)
{
    Vorn::Planet* planet = ActivePlanet();
    m_Rig.Step();
    ASSERT_NEAR(planet->GetActiveTime(), 0.02f, 1e-6f);
    planet->SetActive(true, false);
    EXPECT_FLOAT_EQ(planet->GetActiveTime(), 0.0f);
}

TEST_F(PlanetSelectionTest, PicksTheNearestUnlockedFacingMarkerWithin75Pixels)
{
    Vorn::Planet* planet = ActivePlanet();
    const Math::Vec2 first = Spot(planet, 1);
    const Math::Vec2 second = Spot(planet, 2);
    const Math::Vec2 between = second - first;
    const float apart = between.Length();
    // The circles of radius 30 and 20 used below meet only if the markers are 10 to 50 pixels
    // apart. Further apart, the square root would get a negative number and the click would be no
    // valid point.
    ASSERT_GT(apart, 20.0f);
    ASSERT_LT(apart, 50.0f);
    const Math::Vec2 along = between / apart;
    const Math::Vec2 across(-along.y, along.x);
    // The point 30 pixels from the first marker and 20 from the second, off the line between them.
    const float a = (30.0f * 30.0f - 20.0f * 20.0f + apart * apart) / (2.0f * apart);
    // The part along the line is a, and the part across it completes the 30 pixels. With markers
    // 40 apart, a is (900 - 400 + 1600) / 80 = 26.25 and the part across about 14.5, which leaves
    // 13.75 along the line and so 20 pixels to the second marker.
    const Math::Vec2 nearerSecond = first + along * a + across * std::sqrt(30.0f * 30.0f - a * a);
    // Equally far from both markers: the tie goes to the lower level.
    const Math::Vec2 halfway = first + between * 0.5f + across * 25.0f;
    struct Case
    {
        const char* name;
        int unlocked;
        Math::Vec2 click;
        int selected;
    };
    const Case cases[] = {
        {"74 pixels", 1, first - across * 74.0f, 1},
        {"75 pixels", 1, first - across * 75.0f, 0},
        {"20 against 30", 2, nearerSecond, 2},
        {"a tie", 2, halfway, 1},
        {"locked under the pointer", 2, Spot(planet, 3), 0},
    };
    for (const Case& c : cases)
    {
        m_Rig.Profile().Clear();
        m_Rig.Unlock(0, c.unlocked);
        // Level 1 is selected before every click, so a result of 0 shows that a miss deselects and
        // doesn't merely leave things as they were.
        planet->selectLevel_(1);
        // The return value is false even when a marker is picked, so it can't be used to tell a
        // hit from a miss.
        EXPECT_FALSE(planet->PickLevel(c.click)) << c.name;
        EXPECT_EQ(planet->GetSelectedLevel(), c.selected) << c.name;
    }
}

TEST_F(PlanetSelectionTest, AMarkerTurnedAwayIsNotPicked)
{
    m_Rig.Unlock(0, 3);
    Vorn::Planet* planet = ActivePlanet();
    // Seen from the side, the first marker's spot faces away from the camera.
    m_Rig.PlaceCamera(Math::Vec3(140, 0, 0), Math::Vec3(0, 0, 0));
    // The spot points along -z, while the way from it to the camera is (140, 0, 100), more than a
    // right angle off. A click exactly on the spot therefore still misses.
    planet->PickLevel(m_Rig.ScreenOf(planet->GetTransform().TransformPoint(planet->GetLevels()[0].Position)));
    EXPECT_EQ(planet->GetSelectedLevel(), 0);
}

TEST_F(PlanetSelectionTest, AFarCameraOrAnInactivePlanetPicksNothing)
{
    m_Rig.Unlock(0, 3);
    Vorn::Planet* planet = ActivePlanet();
    planet->selectLevel_(2);
    // At 150 the camera is too far for picking, while 140 is near enough in the tests above. A
    // refused pick keeps level 2, whereas a miss would have deselected it.
    m_Rig.PlaceCamera(Math::Vec3(0, 0, -150), Math::Vec3(0, 0, 0));
    EXPECT_FALSE(planet->PickLevel(Spot(planet, 1)));
    EXPECT_EQ(planet->GetSelectedLevel(), 2);
    // The camera returns to a distance that allows picking, so that only the planet being inactive
    // can refuse the next pick.
    m_Rig.PlaceCamera(Math::Vec3(0, 0, -140), Math::Vec3(0, 0, 0));
    // Deactivation keeps a selection that may not change.
    planet->SetCanRotate(false);
    planet->SetActive(false, false);
    EXPECT_FALSE(planet->PickLevel(Spot(planet, 1)));
    EXPECT_EQ(planet->GetSelectedLevel(), 2);
}

TEST_F(PlanetSelectionTest, AStartingPickPlaysTheClickAndIsNoDrag)
{
    const std::vector<std::uint8_t> tone = MakeToneWav(2205);
    m_Rig.Shell().Data().Write("SOUNDS/UI/click.wav", std::string(tone.begin(), tone.end()));
    SoundTest::RecordingSoundManager& sounds = SoundTest::RecordingSoundManager::Install();
    m_Rig.Shell().App().GetGlobals().SoundPlayer = new Vorn::SoundPlayer;
    m_Rig.Unlock(0, 3);
    Vorn::Planet* planet = ActivePlanet();
    struct Case
    {
        bool allowStart;
        bool dragging;
        std::size_t plays;
    };
    // Both presses select level 3. Where starting isn't allowed the press also begins a drag and
    // is silent; where it is allowed there is no drag and the click sound plays once.
    for (const Case c : {Case{false, true, 0}, Case{true, false, 1}})
    {
        sounds.Calls.clear();
        planet->SetAllowStartLevel(c.allowStart);
        planet->selectLevel_(0);
        m_Rig.SetPointer(Spot(planet, 3), true);
        m_Rig.Raise("/PlanetUI/BG", UI::PointerClickEvent);
        EXPECT_EQ(planet->GetSelectedLevel(), 3) << c.allowStart;
        EXPECT_EQ(planet->GetDragging(), c.dragging) << c.allowStart;
        std::size_t plays = 0;
        // Only entries that begin with "play(" are counted, so other recorded sound calls don't
        // disturb the number.
        for (const std::string& call : sounds.Calls)
            plays += call.rfind("play(", 0) == 0 ? 1 : 0;
        EXPECT_EQ(plays, c.plays) << c.allowStart;
    }
}

TEST_F(PlanetSelectionTest, OnlyAnInactivePlanetPressedAndReleasedOverReportsAClick)
{
    m_Rig.Unlock(0, 3);
    m_Rig.PlaceCamera(Math::Vec3(0, 0, -400), Math::Vec3(0, 0, 0));
    Vorn::Planet* planet = ActivePlanet();
    const Math::Vec2 centre = m_Rig.ScreenOf(planet->GetPosition());
    const Math::Vec2 away(5, 5);
    struct Case
    {
        const char* name;
        bool active;
        Math::Vec2 press;
        Math::Vec2 release;
        const char* reported;
    };
    const Case cases[] = {
        {"inactive, over", false, centre, centre, "clicked "},
        {"active, over", true, centre, centre, ""},
        {"released away", false, centre, away, ""},
        {"pressed away", false, away, centre, ""},
    };
    for (const Case& c : cases)
    {
        planet->SetActive(c.active, false);
        // Cleared after SetActive, so that nothing the change of state reports is taken for a
        // click.
        Calls().clear();
        m_Rig.SetPointer(c.press, true);
        m_Rig.Raise("/PlanetSystemUI", UI::PointerClickEvent);
        m_Rig.SetPointer(c.release, false);
        // The planet gets a step with the pointer already at the release position before the
        // release event is raised.
        m_Rig.Step();
        m_Rig.Raise("/PlanetSystemUI", UI::PointerUnClickEvent);
        EXPECT_EQ(Calls(), c.reported) << c.name;
        EXPECT_FALSE(planet->GetDragging()) << c.name;
    }
}

TEST_F(PlanetSelectionTest, EveryPlanetHandlesTheWidgetsEvents)
{
    m_Rig.Unlock(0, 3);
    m_Rig.Unlock(1, 3);
    m_Rig.PlaceCamera(Math::Vec3(0, 0, -400), Math::Vec3(0, 0, 0));
    Vorn::Planet* first = m_Rig.AddPlanet("mountains", Math::Vec3(0, 0, 0), "facing");
    // Both planets stand at the origin, so one pointer position is over both, and the press must
    // reach the second as well as the first.
    Vorn::Planet* second = m_Rig.AddPlanet("ice", Math::Vec3(0, 0, 0), "facing");
    for (Vorn::Planet* planet : {first, second})
    {
        m_Rig.ToLua(planet, "planet");
        ASSERT_EQ(RunLuaChunk(RecordEvents), "");
    }
    Calls().clear();
    const Math::Vec2 centre = m_Rig.ScreenOf(first->GetPosition());
    m_Rig.SetPointer(centre, true);
    m_Rig.Raise("/PlanetUI/BG", UI::PointerClickEvent);
    EXPECT_TRUE(first->GetDragging());
    EXPECT_TRUE(second->GetDragging());
    m_Rig.Raise("/PlanetUI/BG", UI::PointerUnClickEvent);
    EXPECT_EQ(Calls(), "clicked clicked ");
}

TEST_F(PlanetSelectionTest, AGonePlanetNoLongerHandlesTheWidgetsEvents)
{
    Vorn::Planet* planet = m_Rig.AddPlanet("mountains", Math::Vec3(600, 0, 0));
    // Raise tells whether anything handled the event. It is checked to be true for all four pairs
    // while the planet lives, so that false after the release can only mean its handlers are gone.
    for (const char* widget : {"/PlanetSystemUI", "/PlanetUI/BG"})
    {
        for (const char* event : {UI::PointerClickEvent, UI::PointerUnClickEvent})
            EXPECT_TRUE(m_Rig.Raise(widget, event)) << widget << " " << event;
    }
    m_Rig.Release(planet);
    for (const char* widget : {"/PlanetSystemUI", "/PlanetUI/BG"})
    {
        for (const char* event : {UI::PointerClickEvent, UI::PointerUnClickEvent})
            EXPECT_FALSE(m_Rig.Raise(widget, event)) << widget << " " << event;
    }
}

TEST_F(PlanetSelectionTest, ReceiversAddedWhileReceiversRunWaitForTheNextEvent)
{
    m_Rig.Unlock(0, 3);
    Vorn::Planet* planet = ActivePlanet();
    ASSERT_EQ(
        RunLuaChunk("planet:RegisterEvent('OnLevelSelected', function(n)\n"
                    "  ShellRecord('adding')\n"
                    "  planet:RegisterEvent('OnLevelSelected', function(n) ShellRecord('late' .. n) end)\n"
                    "end)"),
        "");
    planet->selectLevel_(1);
    EXPECT_EQ(Calls(), "sel1 adding ");
    Calls().clear();
    // The receiver added during the first event now runs, after the older ones. The adding
    // receiver also registers another one here, which again has to wait, so "late2" appears once.
    planet->selectLevel_(2);
    EXPECT_EQ(Calls(), "sel2 adding late2 ");
}

TEST_F(PlanetSelectionTest, RegisterEventBindsOnlyFunctionsOfTheTwoEvents)
{
    m_Rig.Unlock(0, 3);
    Vorn::Planet* planet = ActivePlanet();
    struct Case
    {
        const char* chunk;
        bool error;
    };
    // A missing or non-function argument logs an error but raises none in Lua, so the chunk still
    // returns an empty string. Event names are case sensitive, and an unknown one is dropped
    // without a log entry.
    const Case cases[] = {
        {"planet:RegisterEvent('OnLevelSelected', 5)", true},
        {"planet:RegisterEvent('OnLevelSelected')", true},
        {"planet:RegisterEvent('onlevelselected', function(n) ShellRecord('lower') end)", false},
        {"planet:RegisterEvent('OnSomething', function(n) ShellRecord('other') end)", false},
    };
    for (const Case& c : cases)
    {
        m_Rig.Log().Clear();
        EXPECT_EQ(RunLuaChunk(c.chunk), "") << c.chunk;
        EXPECT_EQ(m_Rig.Log().Contains("ERROR"), c.error) << c.chunk;
    }
    Calls().clear();
    planet->selectLevel_(1);
    // Only the fixture's receiver answers, so none of the four calls above left a binding behind.
    EXPECT_EQ(Calls(), "sel1 ");
}

} // namespace
