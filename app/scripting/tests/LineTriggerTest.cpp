// Line triggers on real physics: a ball teleported step by step across and along the line, the firings
// and their originators counted by a recording action.
#include "Entities/EntitiesManager.h"
#include "Math/Mat4.h"
#include "Vorn/DynamicBody.h"
#include "Vorn/SELineTrigger.h"
#include "support/LevelPlay.h"
#include "support/ScriptKit.h"

#include <gtest/gtest.h>

#include <vector>

namespace LineTriggerTests
{

using ScriptTest::RecordingAction;
using ScriptTest::ScriptScene;
using Vorn::SELineTrigger;

// Drives a single line trigger in a running level: balls jump to chosen offsets from LineCentre,
// one physics step per position, and the runs recorded by the linked action are compared with the
// expected totals. BuildLine is handed over as a plain function pointer, so a case's options reach
// it through the file-level s_Setup, which has to be filled in before the level is built. TearDown
// puts the defaults back. The last test works without a level and updates the trigger by hand in a
// scene that was not started.
constexpr System::EntityId Trigger = 0x5C410001;
constexpr System::EntityId Recorder = 0x5C410002;
constexpr System::EntityId Ball = 0x5C410010;
constexpr System::EntityId SecondBall = 0x5C410011;
// The line stands here, 5 high (in range within 2.5 of this point).
const Math::Vec2 LineCentre(0.0f, 20.0f);

// What the level is built with.
struct LevelSetup
{
    // The cases fill these fields by position, so their order matters: {true, false, true, 2.0f}
    // means enter only, once, at scale 2, and {} takes the defaults.
    bool OnEnter = true;
    bool OnExit = false;
    bool Once = true;
    float Scale = 1.0f;
    bool TwoBalls = false;
};
LevelSetup s_Setup;

// The caller must name a registered entity that really is a T: neither the lookup's result nor its
// type is checked here.
template <class T> T& Find(System::EntityId id)
{
    return *static_cast<T*>(Entities::EntitiesManager::Inst().QueryEntity(id));
}

void BuildLine(GameTest::LevelBuilder& builder)
{
    auto* trigger = static_cast<SELineTrigger*>(SELineTrigger::Inst());
    trigger->SetTriggerOnEnter(s_Setup.OnEnter);
    trigger->SetTriggerOnExit(s_Setup.OnExit);
    trigger->SetTriggerOnce(s_Setup.Once);
    builder.AddPiece(trigger, Trigger, LineCentre);
    builder.AddPiece(static_cast<Vorn::Piece*>(RecordingAction::Inst()), Recorder,
                     LineCentre + Math::Vec2(0, 8));
    // At x = -10 the ball is far outside the range of 2.5, and outside 5 at scale 2. The jump to
    // the first path position is therefore a first sighting, not a crossing, even when it lands on
    // the right.
    builder.AddBall(Ball, LineCentre - Math::Vec2(10.0f, 0.0f), 0.5f);
    if (s_Setup.TwoBalls)
        builder.AddBall(SecondBall, LineCentre - Math::Vec2(10.0f, 3.0f), 0.5f);
    builder.Flush();
    // SetTransform replaces the whole matrix, so the position has to be put back after the scale;
    // without it the line would leave LineCentre.
    Math::Mat4 transform = Math::Mat4::GetScaleMat(Math::Vec3(s_Setup.Scale, s_Setup.Scale, s_Setup.Scale));
    transform.SetPosition(Math::Vec3(LineCentre.x, LineCentre.y, 0.0f));
    trigger->SetTransform(transform);
    trigger->Link(&Find<Vorn::Piece>(Recorder));
    // Ball is linked before SecondBall, and the two-ball test expects the firings in that order.
    trigger->Link(&Find<Vorn::Piece>(Ball));
    if (s_Setup.TwoBalls)
        trigger->Link(&Find<Vorn::Piece>(SecondBall));
}

class LineTriggerTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_Scene.Ok()); }
    // s_Setup outlives the fixture, so options left by one test would shape the next one's level.
    void TearDown() override { s_Setup = LevelSetup(); }

    // The ball's origin put at the offset from the line's centre, then one step.
    void StepAt(GameTest::LevelPlay& play, System::EntityId ball, const Math::Vec2& offset)
    {
        // The offset is in world units: (-1, 0.5) puts the ball at (-1, 20.5).
        Find<Vorn::DynamicBody>(ball).TeleportTo(LineCentre + offset, nullptr);
        play.Step();
    }

    ScriptScene m_Scene;
};

// Firings holds the running total after a step, not the runs of that step: {0, 1, 2, 3} means one
// new run in each of the last three steps.
TEST_F(LineTriggerTest, CrossingsWithinRangeFireAsTheDirectionsAndOnceSay)
{
    // left and right lie about 1.12 from the centre (the root of 1 + 0.25), well inside 2.5.
    const Math::Vec2 left(-1.0f, 0.5f);
    const Math::Vec2 right(1.0f, -0.5f);
    // With x exactly 0 the ball is still on the left side, so right, onLine, right is an exit,
    // silent by default, followed by an enter that fires.
    const Math::Vec2 onLine(0.0f, 0.0f);
    // Along the line's extension, beyond half the height.
    const Math::Vec2 farLeft(-1.0f, 4.0f);
    // Crossing up here does not count, and coming down to right adds nothing. The move to left is
    // then a silent exit, and the last right fires: {0, 0, 0, 0, 1}.
    const Math::Vec2 farRight(1.0f, 4.0f);
    // 4.1 from the centre: in range only when the event is scaled by 2 (local 2.05 of 5 at scale 1 x 2).
    const Math::Vec2 scaledLeft(-1.0f, 4.0f);
    const Math::Vec2 scaledRight(1.0f, 4.0f);
    const struct Case
    {
        const char* Name;
        LevelSetup Level;
        std::vector<Math::Vec2> Path;
        std::vector<int> Firings; // after each step
    } cases[] = {
        {"a first sighting in range never fires", {}, {right, right}, {0, 0}},
        {"enter", {}, {left, right, left, right}, {0, 1, 1, 1}},
        {"exit only", {false, true, true}, {right, left, right}, {0, 1, 1}},
        {"defaults: out to the line, fired on the way back", {}, {right, onLine, right}, {0, 0, 1}},
        {"once with both directions", {true, true, true}, {left, right, left, right}, {0, 1, 1, 1}},
        {"every crossing without once", {true, true, false}, {left, right, left, right}, {0, 1, 2, 3}},
        {"out of range, then back across within it",
         {},
         {farLeft, farRight, right, left, right},
         {0, 0, 0, 0, 1}},
        {"x = 0 counts as the negative side", {}, {onLine, left, right}, {0, 0, 1}},
        {"unscaled the far crossing is out of range", {}, {scaledLeft, scaledRight}, {0, 0}},
        {"scaled by 2 the range grows with the line",
         {true, false, true, 2.0f},
         {scaledLeft, scaledRight},
         {0, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        s_Setup = c.Level;
        GameTest::LevelPlay play(m_Scene.Rig(), &BuildLine);
        play.Play();
        // Looked up again for every case, since BuildLine creates a new recorder for each level
        // and the totals start from 0.
        auto& recorder = Find<RecordingAction>(Recorder);
        for (std::size_t i = 0; i < c.Path.size(); ++i)
        {
            StepAt(play, Ball, c.Path[i]);
            // Later totals build on earlier ones, so the first wrong total ends the test.
            ASSERT_EQ(static_cast<int>(recorder.Runs.size()), c.Firings[i]) << "step " << i;
        }
        for (const RecordingAction::Run& run : recorder.Runs)
        {
            EXPECT_EQ(run.Source, &Find<SELineTrigger>(Trigger));
            EXPECT_EQ(run.Originators, std::vector<System::EntityId>({Ball})) << "the crossing ball";
        }
        play.Stop();
    }
}

TEST_F(LineTriggerTest, TwoBallsCrossingInOneStepFireTwiceEachItsOwnOriginator)
{
    // Once is true by default and holds the total at 1 in the test above; here both balls have to
    // be able to fire.
    s_Setup.Once = false;
    s_Setup.TwoBalls = true;
    GameTest::LevelPlay play(m_Scene.Rig(), &BuildLine);
    play.Play();
    // SecondBall moves without a step of its own. StepAt then moves Ball and makes the one step,
    // so both change sides together, each about 1.41 from the centre and 2 apart in height.
    Find<Vorn::DynamicBody>(SecondBall).TeleportTo(LineCentre + Math::Vec2(-1.0f, -1.0f), nullptr);
    StepAt(play, Ball, Math::Vec2(-1.0f, 1.0f));
    Find<Vorn::DynamicBody>(SecondBall).TeleportTo(LineCentre + Math::Vec2(1.0f, -1.0f), nullptr);
    StepAt(play, Ball, Math::Vec2(1.0f, 1.0f));
    auto& recorder = Find<RecordingAction>(Recorder);
    ASSERT_EQ(recorder.Runs.size(), 2u);
    EXPECT_EQ(recorder.Runs[0].Originators, std::vector<System::EntityId>({Ball})) << "relationship order";
    EXPECT_EQ(recorder.Runs[1].Originators, std::vector<System::EntityId>({SecondBall}));
    play.Stop();
}

TEST_F(LineTriggerTest, InTheEditorTheBoxFollowsTheHeightAndNothingFires)
{
    auto& trigger = m_Scene.Add<SELineTrigger>(Trigger, LineCentre);
    auto& recorder = m_Scene.Add<RecordingAction>(Recorder);
    auto& ball = m_Scene.AddCrate(Ball, LineCentre + Math::Vec2(-1.0f, 0.0f));
    trigger.Link(&recorder);
    trigger.Link(&ball);
    trigger.SetHeight(12.0f);
    trigger.Update(20.0f);
    const Math::AABB& box = trigger.GetStaticBBox();
    // Height follows SetHeight after the Update, while the width stays 1.
    EXPECT_FLOAT_EQ(box.max.y - box.min.y, 12.0f);
    EXPECT_FLOAT_EQ(box.max.x - box.min.x, 1.0f);
    EXPECT_TRUE(recorder.Runs.empty());
}

} // namespace LineTriggerTests
