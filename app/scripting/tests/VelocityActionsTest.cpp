// The velocity action's velocity and editor preview, and the time-scale action on a real game: its scale,
// the slow-motion widgets, the step, and when its targets fire.
#include "Cam/FixedCameraMode.h"
#include "Entities/EntitiesManager.h"
#include "Math/Constants.h"
#include "Math/Mat4.h"
#include "System/Chronometer.h"
#include "UI/Widget.h"
#include "UI/WidgetManager.h"
#include "Vorn/DrawHelpers.h"
#include "Vorn/Game.h"
#include "Vorn/LevelProperties.h"
#include "Vorn/MyApp.h"
#include "Vorn/SELineTrigger.h"
#include "Vorn/ScriptedCameras.h"
#include "Vorn/VelocityActions.h"
#include "support/LevelPlay.h"
#include "support/ScriptKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace VelocityActionTests
{

using ScriptTest::RecordingAction;
using ScriptTest::ScriptScene;
using Vorn::SACamera;
using Vorn::SASetVelocity;
using Vorn::SATimeScale;

// The tests here check scripted velocity and time-scale actions at two levels. In the first
// fixture, single pieces are placed in a ScriptScene and called directly; the preview is checked
// by reading back the vertices it writes into a batch and comparing them with a flight worked out
// in the test. The second fixture adds an application object and the slow-motion widgets, and most
// of its tests have a LevelPlay build, play and step a level. The builder functions and test
// bodies share the entity ids below, so a test finds its pieces by id once play has begun.
constexpr System::EntityId Action = 0x5C420001;
constexpr System::EntityId Slow = 0x5C420002;
constexpr System::EntityId Normal = 0x5C420003;
constexpr System::EntityId Recorder = 0x5C420004;
constexpr float ReferenceStep = 20.0f;
constexpr std::uint32_t FixedClock = 1234567;
constexpr unsigned PreviewPoints = 90;

// Returns the same time on every call, so the scroll offset of the preview can be predicted
// exactly.
std::uint32_t ReadFixedClock()
{
    return FixedClock;
}

using Colored = New3D::DXDefaultVertices::Colored;

// The vertices a call wrote into the batch, read by probing its cursor before and after.
class BatchProbe
{
public:
    // Construct the probe before the draw call and finish it afterwards; the two cursor positions
    // bracket what was written in between.
    explicit BatchProbe(Vorn::ColoredDrawBatch& batch) : m_Batch(batch) { m_First = Probe(); }
    // The two pointers select vector's range constructor, so the vertices are copied and stay
    // valid when the batch is reset. Equal pointers, meaning nothing was drawn, give an empty
    // vector.
    std::vector<Colored> Finish() { return {m_First, Probe()}; }

private:
    Colored* Probe()
    {
        // Asking for no primitives gives back the address where the next vertices would go without
        // adding any.
        return m_Batch.AddPrimitives(0x7E57, 0, &Math::Mat4::Identity, New3D::PrimitiveType::PointList, 0,
                                     nullptr, false);
    }

    Vorn::ColoredDrawBatch& m_Batch;
    Colored* m_First = nullptr;
};

// The strip has two edge vertices for every flight point, so pair 30 is vertices 60 and 61, and
// their midpoint is the flight position. The pair must be below half the vertex count; it is not
// checked.
Math::Vec3 PairMiddle(const std::vector<Colored>& vertices, std::size_t pair)
{
    const Colored& a = vertices[2 * pair];
    const Colored& b = vertices[2 * pair + 1];
    return Math::Vec3((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f);
}

float PairHalfWidth(const std::vector<Colored>& vertices, std::size_t pair)
{
    const Colored& a = vertices[2 * pair];
    const Colored& b = vertices[2 * pair + 1];
    return Math::Vec3(a.x - b.x, a.y - b.y, a.z - b.z).Length() * 0.5f;
}

class VelocityActionTest : public testing::Test
{
protected:
    // A failed assertion leaves m_Level null, and TearDown still runs then, which is why it tests
    // the pointer.
    void SetUp() override
    {
        ASSERT_TRUE(m_Scene.Ok());
        Vorn::LevelProperties::RegClass();
        m_Level = static_cast<Vorn::LevelProperties*>(Vorn::LevelProperties::Inst());
    }
    void TearDown() override
    {
        if (m_Level)
            m_Level->Destruct(true);
        // A clock installed by one test must not carry over into the next; tests that installed
        // none make this call too.
        System::SetChronometerClock(nullptr);
        Vorn::LevelContext& context = m_Scene.Rig().Page().GetContext();
        context.CurrentLevel = m_SavedLevel;
        context.ColoredBatch = m_SavedBatch;
    }

    // Angle and speed go in through the setup callback, before the piece is initialised. The id is
    // fixed, so a caller that wants a second action has to release the first.
    SASetVelocity& AddAction(float angle, float speed, bool facingBack)
    {
        SASetVelocity& action = m_Scene.Add<SASetVelocity>(Action, Math::Vec2(2.0f, 3.0f),
                                                           [&](SASetVelocity& a)
                                                           {
                                                               a.SetVelAngle(angle);
                                                               a.SetVelocity(speed);
                                                           });
        if (facingBack)
        {
            // Half a turn about y: the piece's z axis points to -z.
            Math::Mat4 transform = Math::Mat4::Identity;
            // Negating x and z but not y gives determinant +1, a true rotation and not a
            // reflection.
            transform.m[0][0] = -1.0f;
            transform.m[2][2] = -1.0f;
            // The matrix started as identity and has lost the piece's place, so the position given
            // to Add is put back.
            transform.SetPosition(Math::Vec3(2.0f, 3.0f, 0.0f));
            action.SetTransform(transform);
        }
        return action;
    }

    // The preview drawn into a batch of the page's context over a level of that gravity.
    std::vector<Colored> DrawPreview(SASetVelocity& action, const Math::Vec2& gravity)
    {
        Vorn::LevelContext& context = m_Scene.Rig().Page().GetContext();
        m_SavedLevel = context.CurrentLevel;
        m_SavedBatch = context.ColoredBatch;
        // The level stores gravity as an angle in radians and a force: (0, -9.81) becomes -pi/2
        // and 9.81. A zero vector gives angle 0 and force 0. The action's own angle is in degrees.
        m_Level->SetGravityAngle(std::atan2(gravity.y, gravity.x));
        m_Level->SetGravityForce(gravity.Length());
        context.CurrentLevel = m_Level;
        context.ColoredBatch = &m_Batch;
        // The reset has to come before the probe, because the probe remembers the cursor as it is
        // when constructed.
        m_Batch.Reset();
        BatchProbe probe(m_Batch);
        action.DrawHelpers(m_Scene.Rig().Camera(), 0, true);
        return probe.Finish();
    }

    ScriptScene m_Scene;
    Vorn::LevelProperties* m_Level = nullptr;
    Vorn::ColoredDrawBatch m_Batch{512, 8, 0};
    Vorn::LevelProperties* m_SavedLevel = nullptr;
    Vorn::ColoredDrawBatch* m_SavedBatch = nullptr;
};

// Angles are degrees from the piece's x axis: -30 at speed 2 gives (2 cos 30, -2 sin 30) = (1.732,
// -1). Turning the piece back negates x alone, so a throw straight up comes out the same both
// ways.
TEST_F(VelocityActionTest, TheVelocityFollowsTheAngleAndTheFacing)
{
    const struct Case
    {
        const char* Name;
        float Angle;
        float Speed;
        bool FacingBack;
        Math::Vec2 Velocity;
    } cases[] = {
        {"along +x", 0.0f, 30.0f, false, {30.0f, 0.0f}},
        {"mirrored", 0.0f, 30.0f, true, {-30.0f, 0.0f}},
        {"straight up", 90.0f, 10.0f, false, {0.0f, 10.0f}},
        {"straight up, mirrored", 90.0f, 10.0f, true, {0.0f, 10.0f}},
        {"down to the right", -30.0f, 2.0f, false, {std::sqrt(3.0f), -1.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        SASetVelocity& action = AddAction(c.Angle, c.Speed, c.FacingBack);
        const Math::Vec2 v = action.ComputeVelocity();
        EXPECT_NEAR(v.x, c.Velocity.x, 1e-5f);
        EXPECT_NEAR(v.y, c.Velocity.y, 1e-5f);
        // Frees the id for the next case, which adds its action under the same one.
        m_Scene.Release(Action);
    }
}

TEST_F(VelocityActionTest, ThePreviewFollowsTheFlightFromThePiece)
{
    System::SetChronometerClock(&ReadFixedClock);
    const Math::Vec2 gravity(0.0f, -9.81f);
    SASetVelocity& action = AddAction(45.0f, 20.0f, false);
    const std::vector<Colored> vertices = DrawPreview(action, gravity);
    ASSERT_EQ(vertices.size(), 2 * PreviewPoints - 2) << "a pair on every point but the last";

    // The same flight, position first, at 1/60 s.
    const Math::Vec2 v = action.ComputeVelocity();
    Math::Vec3 p(2.0f, 3.0f, 0.0f);
    Math::Vec3 w(v.x, v.y, 0.0f);
    std::vector<Math::Vec3> points{p};
    float length = 0.0f;
    for (unsigned i = 1; i < PreviewPoints; ++i)
    {
        // Moving before accelerating matters: the first step uses the launch velocity alone,
        // (14.14, 14.14) / 60, so point 1 is near (2.236, 3.236) and gravity first shows at point
        // 2.
        p = p + w * (1.0f / 60.0f);
        w = w + Math::Vec3(gravity.x, gravity.y, 0.0f) * (1.0f / 60.0f);
        // The measured length stops at point 88, the last one with a pair; the segment to point 89
        // is left out.
        if (i < PreviewPoints - 1)
            length += (p - points.back()).Length();
        points.push_back(p);
    }
    // First, middle and last pair: 178 vertices make pairs 0 to 88.
    for (std::size_t pair : {std::size_t(0), std::size_t(30), std::size_t(88)})
        EXPECT_NEAR((PairMiddle(vertices, pair) - points[pair]).Length(), 0.0f, 1e-3f) << pair;
    // The expected half width is 0.05 of the launch speed, so 1.0 at speed 20; the fade checks
    // below compare against that 1.0.
    EXPECT_NEAR(PairHalfWidth(vertices, 0), 20.0f * 0.05f, 1e-4f);
    // The mask clears the lowest bit, so 1234567 becomes 1234566 and the expected start is
    // -1234.566.
    const float uStart = -static_cast<float>(FixedClock & 0xFFFFFE) * 0.001f;
    EXPECT_FLOAT_EQ(vertices[0].v, uStart) << "the scroll starts from the clock";
    // The width falls off from the fade start 1 - 2/L of the way along.
    const float fade = 1.0f - 2.0f / length;
    // The flight is about 23.8 long, which puts the fade start near 0.916. Counted in points, pair
    // 80 is at 80/89 = 0.899, before any start above 0.9, and pair 88 at 0.989 is well inside the
    // fade.
    ASSERT_GT(fade, 0.9f);
    EXPECT_NEAR(PairHalfWidth(vertices, 80), 1.0f, 1e-4f) << "before the fade";
    EXPECT_LT(PairHalfWidth(vertices, 88), 1.0f) << "fading out";
}

TEST_F(VelocityActionTest, AZeroSpeedStillFallsAndNothingMovingDrawsNothing)
{
    SASetVelocity& action = AddAction(0.0f, 0.0f, false);
    const std::vector<Colored> fall = DrawPreview(action, Math::Vec2(0.0f, -9.81f));
    ASSERT_EQ(fall.size(), 2 * PreviewPoints - 2);
    EXPECT_NEAR(PairMiddle(fall, 88).x, 2.0f, 1e-5f) << "straight down";
    // With position moved first, 88 steps from rest add up to 9.81 / 3600 * (0 + 1 + ... + 87) =
    // 10.43, so the last pair is near y = -7.43.
    EXPECT_LT(PairMiddle(fall, 88).y, 3.0f - 10.0f);
    EXPECT_TRUE(DrawPreview(action, Math::Vec2(0.0f, 0.0f)).empty()) << "no gravity, no speed: length 0";

    Vorn::LevelContext& context = m_Scene.Rig().Page().GetContext();
    // A speed of 30 would give the path a length even without gravity, so an empty result can be
    // put down to the missing level.
    action.SetVelocity(30.0f);
    context.CurrentLevel = nullptr;
    // The context still points at m_Batch from the DrawPreview calls above, so this probe watches
    // the batch the action would draw into.
    BatchProbe probe(m_Batch);
    action.DrawHelpers(m_Scene.Rig().Camera(), 0, true);
    EXPECT_TRUE(probe.Finish().empty()) << "no level, no preview";
}

// A ball thrown by a velocity action, and two time-scale actions in a chain with a recording action.
void BuildThrowAndScales(GameTest::LevelBuilder& builder)
{
    auto* throwAction = static_cast<SASetVelocity*>(SASetVelocity::Inst());
    throwAction->SetVelocity(30.0f);
    builder.AddPiece(throwAction, Action, {0.0f, 30.0f});
    auto* slow = static_cast<SATimeScale*>(SATimeScale::Inst());
    slow->SetTimeScale(0.5f);
    builder.AddPiece(slow, Slow, {5.0f, 30.0f});
    // Its scale is left at the default, which the test expects to be 1.
    auto* normal = static_cast<SATimeScale*>(SATimeScale::Inst());
    builder.AddPiece(normal, Normal, {10.0f, 30.0f});
    auto& recorder =
        builder.AddPiece(static_cast<Vorn::Piece*>(RecordingAction::Inst()), Recorder, {15.0f, 30.0f});
    builder.AddBall(0x5C420010, {0.0f, 10.0f}, 0.5f);
    // The flush must precede the links: the ball is fetched by id and the result is dereferenced
    // unchecked.
    builder.Flush();
    throwAction->Link(&static_cast<Vorn::Piece&>(*Entities::EntitiesManager::Inst().QueryEntity(0x5C420010)));
    slow->Link(&recorder);
    normal->Link(&recorder);
}

class TimeScaleTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Scene.Ok());
        m_App = std::make_unique<MyApp>("TimeScale", 640, 480, 0, nullptr, nullptr);
        // Step and reference step start out equal, so a scale of 0.5 should bring the step from 20
        // to 10.
        MyApp::SetReferenceStep(ReferenceStep);
        MyApp::SetStep(ReferenceStep);
        UI::WidgetManager& widgets = *UI::WidgetManager::Inst();
        // GameUI goes in first because the other two name it as their parent, giving paths such as
        // /GameUI/SlowMotionHigh.
        for (const char* name : {"GameUI", "SlowMotionHigh", "SlowMotionLow"})
        {
            auto* widget = static_cast<UI::Widget*>(UI::Widget::Inst());
            widget->SetName(name);
            widget->SetParentPath(std::string(name) == "GameUI" ? "" : "/GameUI");
            widget->SetCreatedByCode(true);
            ASSERT_TRUE(widgets.AddWidget(widget));
        }
    }
    void TearDown() override { m_App.reset(); }

    // Both widgets must agree; a mismatch is recorded as a failure, but the test goes on with the
    // high one's state. The lookups are not checked, so SetUp must have added the widgets.
    static bool SlowMotionShown()
    {
        UI::WidgetManager& widgets = *UI::WidgetManager::Inst();
        const bool high = widgets.FindWidget("/GameUI/SlowMotionHigh")->GetVisible();
        EXPECT_EQ(widgets.FindWidget("/GameUI/SlowMotionLow")->GetVisible(), high);
        return high;
    }

    // Neither the lookup nor the cast is checked: the id must be registered and T must fit the
    // class it was built with.
    template <class T> static T& Find(System::EntityId id)
    {
        return *static_cast<T*>(Entities::EntitiesManager::Inst().QueryEntity(id));
    }

    ScriptScene m_Scene;
    std::unique_ptr<MyApp> m_App;
};

TEST_F(TimeScaleTest, SlowMotionShowsItsWidgetsAndTheNextScaleHidesThemAndFiresTheFirst)
{
    GameTest::LevelPlay play(m_Scene.Rig(), &BuildThrowAndScales);
    play.Play();
    auto& slow = Find<SATimeScale>(Slow);
    auto& normal = Find<SATimeScale>(Normal);
    auto& recorder = Find<RecordingAction>(Recorder);

    slow.Trigger(nullptr);
    EXPECT_EQ(SATimeScale::GetCurrent(), &slow);
    EXPECT_FLOAT_EQ(play.Game().GetTimeScale(), 0.5f);
    EXPECT_FLOAT_EQ(MyApp::GetStep(), 10.0f) << "slow motion halves the step";
    EXPECT_TRUE(SlowMotionShown());
    // Several updates pass to show that the action does not finish by itself while it is the
    // current one.
    play.Steps(3);
    EXPECT_TRUE(recorder.Runs.empty()) << "running while current";

    // Replacing the current action does not fire its targets on the spot; that waits for the
    // replaced action's own update in the following step.
    normal.Trigger(nullptr);
    EXPECT_EQ(SATimeScale::GetCurrent(), &normal);
    EXPECT_FLOAT_EQ(play.Game().GetTimeScale(), 1.0f);
    EXPECT_FALSE(SlowMotionShown());
    play.Step();
    ASSERT_EQ(recorder.Runs.size(), 1u) << "the replaced one fires at its next update";
    // Both scale actions link to the recorder, so the source is what tells which of them fired.
    EXPECT_EQ(recorder.Runs[0].Source, &slow);

    play.Stop();
    EXPECT_EQ(SATimeScale::GetCurrent(), nullptr) << "a destroyed current action is forgotten";
}

TEST_F(TimeScaleTest, WithoutAGameOnThePageNothingIsSet)
{
    auto& action = m_Scene.Add<SATimeScale>(Slow, {0.0f, 0.0f}, [](SATimeScale& a) { a.SetTimeScale(0.5f); });
    m_Scene.Start(action);
    // The action still becomes the current one here, although the time scale stays at 1.
    action.Execute(nullptr);
    EXPECT_EQ(SATimeScale::GetCurrent(), &action);
    EXPECT_FLOAT_EQ(Entities::EntitiesManager::Inst().GetTimeScale(), 1.0f);
    m_Scene.Release(Slow);
    EXPECT_EQ(SATimeScale::GetCurrent(), nullptr);
}

TEST_F(TimeScaleTest, AThrowSetsTheVelocityOnItsBodies)
{
    GameTest::LevelPlay play(m_Scene.Rig(), &BuildThrowAndScales);
    play.Play();
    play.Step();
    Find<SASetVelocity>(Action).Trigger(nullptr);
    // Read right after the trigger, before another step can change the velocity.
    const Math::Vec2 v = Find<Vorn::RigidBody>(0x5C420010).GetLinearVelocity();
    EXPECT_NEAR(v.x, 30.0f, 1e-4f);
    EXPECT_NEAR(v.y, 0.0f, 1e-4f);
    play.Step();
    EXPECT_GT(Find<Vorn::RigidBody>(0x5C420010).GetBodyOrigin().x, 0.3f) << "thrown to +x";
    play.Stop();
}

// A ball thrown across a line that slows time, flags what crossed it and starts a camera on the ball.
constexpr System::EntityId Line = 0x5C420020;
constexpr System::EntityId Special = 0x5C420021;
constexpr System::EntityId Shot = 0x5C420022;
constexpr System::EntityId Thrown = 0x5C420023;

// The ball starts ten units left of the line at the same height, y = 20, and is thrown along +x at
// 30. The line then fires the slow motion, the special-camera flag and the camera shot.
void BuildThrowAcrossALine(GameTest::LevelBuilder& builder)
{
    auto* throwAction = static_cast<SASetVelocity*>(SASetVelocity::Inst());
    throwAction->SetVelocity(30.0f);
    builder.AddPiece(throwAction, Action, {-10.0f, 40.0f});
    auto* line = static_cast<Vorn::SELineTrigger*>(Vorn::SELineTrigger::Inst());
    line->SetHeight(30.0f);
    builder.AddPiece(line, Line, {0.0f, 20.0f});
    auto* slow = static_cast<SATimeScale*>(SATimeScale::Inst());
    slow->SetTimeScale(0.5f);
    builder.AddPiece(slow, Slow, {5.0f, 40.0f});
    auto* special = static_cast<Vorn::SAEnableSpecialCamera*>(Vorn::SAEnableSpecialCamera::Inst());
    // This action has no links of its own, so the ball can reach it only as the originator of the
    // line's firing.
    special->SetRunOnOriginators(true);
    builder.AddPiece(special, Special, {10.0f, 40.0f});
    builder.AddPiece(static_cast<Vorn::Piece*>(Vorn::SACLookat::Inst()), Shot, {15.0f, 40.0f});
    Vorn::Piece& ball = builder.AddBall(Thrown, {-10.0f, 20.0f}, 0.5f);
    builder.Flush();
    throwAction->Link(&ball);
    line->Link(&ball);
    line->Link(slow);
    line->Link(special);
    line->Link(&static_cast<Vorn::Piece&>(*Entities::EntitiesManager::Inst().QueryEntity(Shot)));
    // The camera's own link gives it the ball to look at; the line's link to the camera is what
    // starts it.
    static_cast<Vorn::SACLookat&>(*Entities::EntitiesManager::Inst().QueryEntity(Shot)).Link(&ball);
}

TEST_F(TimeScaleTest, AThrownBallCrossingALineSlowsTimeIsFlaggedAndFollowedByTheCamera)
{
    GameTest::LevelPlay play(m_Scene.Rig(), &BuildThrowAcrossALine);
    play.Play();
    auto& ball = Find<Vorn::RigidBody>(Thrown);
    play.Step();
    Find<SASetVelocity>(Action).Trigger(nullptr);
    int steps = 0;
    // The slow action is fired by the line alone, so a current time scale means the ball has
    // crossed. The limit turns a missed crossing into a failed assertion instead of an endless
    // loop; a crossing on the 100th step fails as well.
    while (SATimeScale::GetCurrent() == nullptr && steps < 100)
    {
        play.Step();
        ++steps;
    }
    ASSERT_LT(steps, 100) << "the ball crossed the line";
    // Crossings are noticed at a step, when the ball may already be past x = 0, hence the wide
    // tolerance.
    EXPECT_NEAR(ball.GetBodyOrigin().x, 0.0f, 1.0f) << "at the line";
    EXPECT_FLOAT_EQ(play.Game().GetTimeScale(), 0.5f);
    EXPECT_TRUE(SlowMotionShown());
    EXPECT_TRUE(ball.GetCanTriggerSpecialCamera()) << "the crossing ball, as the firing's originator";
    EXPECT_EQ(SACamera::GetCurrent(), &Find<Vorn::SACLookat>(Shot));
    for (int i = 0; i < 10; ++i)
    {
        play.Step();
        // The view is read again after each step, so the camera has to keep up with the ball and
        // not just start on it.
        const Math::Vec3 lookat = SACamera::GetView().GetLookat();
        EXPECT_NEAR(lookat.x, ball.GetBodyOrigin().x, 1.5f) << "the camera follows the ball";
        EXPECT_NEAR(lookat.y, ball.GetBodyOrigin().y, 1.5f);
    }
    EXPECT_GT(ball.GetBodyOrigin().x, 2.0f) << "still flying on";
    play.Stop();
}

} // namespace VelocityActionTests
