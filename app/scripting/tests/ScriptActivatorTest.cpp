// Activators as guards: the plain activator, the inverter and the toggle, chains and loops of guards, and
// the box that shows a guard's check in play.
#include "TestSupport/LogCapture.h"
#include "Utilities/GizmoDrawer.h"
#include "Vorn/SAAInverter.h"
#include "Vorn/SAAToggle.h"
#include "Vorn/SAActivator.h"
#include "support/ScriptKit.h"

#include <gtest/gtest.h>

namespace ScriptActivatorTests
{

using ScriptTest::RecordingAction;
using ScriptTest::ScriptScene;
using Vorn::SAActivator;
using Vorn::SAAInverter;
using Vorn::SAAToggle;

// Asks guards whether they let the piece they are linked to go ahead, and triggers guarded actions
// to see whether they run. IsActive tells a toggle's own state, while Check also takes in the
// guards of that guard, so a toggle that is on can still fail its check. A toggle is an action
// too: triggering it flips it, and it can be guarded itself. Tests on the error text compare the
// whole log, so they clear it before each evaluation.
constexpr System::EntityId Action = 0x5C200001;
constexpr System::EntityId FirstGuard = 0x5C200010;
constexpr System::EntityId SecondGuard = 0x5C200011;
constexpr System::EntityId ThirdGuard = 0x5C200012;
const char* const LoopError =
    "ERROR> ScriptActivator check counter has reach its maximum value. Please ensure "
    "you do not have a loop between activators.\n";

class ScriptActivatorTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_Scene.Ok()); }

    // startOn is the state before any trigger, and once limits the toggle to a single flip. Both
    // are set in the callback given to Add, so a test gets a configured toggle from one call.
    SAAToggle& Toggle(System::EntityId id, bool startOn, bool once = false)
    {
        return m_Scene.Add<SAAToggle>(id, Math::Vec2(0.0f, 0.0f),
                                      [&](SAAToggle& toggle)
                                      {
                                          toggle.SetStartOn(startOn);
                                          toggle.SetToggleOnce(once);
                                      });
    }

    ScriptScene m_Scene;
    TestSupport::LogCapture m_Log;
};

TEST_F(ScriptActivatorTest, APlainActivatorNeverLetsItsActionRun)
{
    auto& action = m_Scene.Add<RecordingAction>(Action);
    auto& guard = m_Scene.Add<SAActivator>(FirstGuard);
    guard.Link(&action);
    // The check fails with no setup at all, so the mere link is enough to block the action.
    EXPECT_FALSE(guard.Check());
    action.Trigger(nullptr);
    EXPECT_TRUE(action.Runs.empty());
}

TEST_F(ScriptActivatorTest, AnInverterPassesWhileOneOfItsGuardsFails)
{
    // The inverter is active unless all its guards pass: on and off gives true, on and on gives
    // false. Without guards there is none that fails, so it stays inactive.
    const struct
    {
        const char* Name;
        int Guards;
        bool FirstOn;
        bool SecondOn;
        bool Active;
    } cases[] = {
        {"no guard", 0, false, false, false},     {"one toggle off", 1, false, false, true},
        {"one toggle on", 1, true, false, false}, {"one on, one off", 2, true, false, true},
        {"both on", 2, true, true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.Name);
        auto& inverter = m_Scene.Add<SAAInverter>(Action);
        // Both toggles exist in every case, but only the first c.Guards of them are linked; an
        // unlinked toggle has no say.
        SAAToggle* toggles[] = {&Toggle(FirstGuard, c.FirstOn), &Toggle(SecondGuard, c.SecondOn)};
        for (int k = 0; k < c.Guards; ++k)
            toggles[k]->Link(&inverter);
        EXPECT_EQ(inverter.IsActive(), c.Active);
        EXPECT_EQ(inverter.Check(), c.Active) << "an inverter evaluates alone";
        // The next case adds pieces under the same ids, so the level is emptied first.
        m_Scene.Rig().ClearLevel();
    }
}

TEST_F(ScriptActivatorTest, AToggleStartingOnThatTogglesOnceIsOffForGoodAfterItsFirstFiring)
{
    SAAToggle& toggle = Toggle(FirstGuard, true, true);
    EXPECT_TRUE(toggle.IsActive());
    // This first trigger uses up the single flip, from on to off; the two below change nothing.
    toggle.Trigger(nullptr);
    EXPECT_FALSE(toggle.IsActive());
    toggle.Trigger(nullptr);
    toggle.Trigger(nullptr);
    EXPECT_FALSE(toggle.IsActive());
    // Running says that the trigger was accepted, not that the toggle is on.
    EXPECT_TRUE(toggle.GetRunning()) << "it runs as any action";

    SAAToggle& flipping = Toggle(SecondGuard, false);
    for (const bool expected : {true, false, true})
    {
        flipping.Trigger(nullptr);
        EXPECT_EQ(flipping.IsActive(), expected);
    }
}

TEST_F(ScriptActivatorTest, AToggleGuardedByAnInactiveToggleDoesNotFlip)
{
    SAAToggle& guarded = Toggle(FirstGuard, false);
    SAAToggle& guard = Toggle(SecondGuard, false);
    guard.Link(&guarded);
    // The refused trigger is not kept for later. If it were, the toggle would flip twice once its
    // guard is on and end up off again.
    guarded.Trigger(nullptr);
    EXPECT_FALSE(guarded.IsActive());
    guard.Trigger(nullptr);
    guarded.Trigger(nullptr);
    EXPECT_TRUE(guarded.IsActive());
}

TEST_F(ScriptActivatorTest, AChainOfGuardsIsCheckedInTurnAndALoopFailsAfterTwentyLevels)
{
    SAAToggle& first = Toggle(FirstGuard, true);
    SAAToggle& second = Toggle(SecondGuard, true);
    SAAToggle& third = Toggle(ThirdGuard, false);
    // third guards second, and second guards first. The first two are on, so the check of first
    // can only fail at the far end of the chain.
    second.Link(&first);
    third.Link(&second);
    EXPECT_FALSE(first.Check()) << "the end of the chain is off";
    third.Trigger(nullptr);
    EXPECT_TRUE(first.Check());
    EXPECT_EQ(m_Log.Count("ERROR>"), 0);

    // Now first also guards third, which closes the ring. All three toggles are on, so the failure
    // comes from the loop alone. The second evaluation logs the same single line, so the level
    // count starts afresh each time.
    first.Link(&third);
    for (int evaluation = 1; evaluation <= 2; ++evaluation)
    {
        m_Log.Clear();
        EXPECT_FALSE(first.Check());
        EXPECT_EQ(m_Log.Text(), LoopError);
    }
}

TEST_F(ScriptActivatorTest, InPlayTheBoxTurnsGreenInTheStepItsCheckPasses)
{
    SAAToggle& toggle = Toggle(FirstGuard, false);
    Utilities::GizmoDrawer& drawer = Utilities::GizmoDrawer::Inst();
    // The drawer is shared, so it is cleared before the toggle draws. The returned pointer leads
    // into the drawer's shapes and must be read before the next call clears them.
    const auto boxColour = [&]() -> const Math::Color*
    {
        drawer.Clear();
        toggle.CameraUpdate(m_Scene.Rig().Camera(), 0);
        for (const auto& shape : drawer.GetShapes())
            if (shape.Kind == Utilities::GizmoDrawer::ShapeKind::Box)
                return &shape.Colors[0];
        return nullptr;
    };
    EXPECT_EQ(boxColour(), nullptr) << "not in the editor";
    m_Scene.Start(toggle);
    const Math::Color* colour = boxColour();
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(*colour, Math::Color(1.0f, 0.0f, 0.0f, 1.0f));
    // No Update comes between the trigger and the next draw: the colour follows the check at once,
    // from red to green.
    toggle.Trigger(nullptr);
    colour = boxColour();
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(*colour, Math::Color(0.0f, 1.0f, 0.0f, 1.0f));
    // Leaves no shapes behind in the shared drawer.
    drawer.Clear();
}

} // namespace ScriptActivatorTests
