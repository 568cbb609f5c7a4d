/*
 * Checks how the application turns frame times into updates of a fixed step, 20 ms unless a test
 * changes it. StepFrame adds the frame's time to an accumulator; with fixed steps on, a positive
 * total runs as many whole steps as fit, at least one and, before any multiplier, at most five.
 * What is left, even below zero, carries to the next frame. The rig, Lua and the camera mode write
 * to one shared call log, which tests clear before a frame and search afterwards. Tests that need
 * the time scale or the close result call UpdateFrame instead.
 */
#include "Cam/CameraManager.h"
#include "Cam/ICameraMode.h"
#include "Entities/Camera.h"
#include "Entities/EntitiesManager.h"
#include "GameState/SM.h"
#include "Input/InputEvent.h"
#include "Input/InputManager.h"
#include "System/Deterministic.h"
#include "TestSupport/LogCapture.h"
#include "Utilities/GizmoDrawer.h"
#include "Vorn/GameManager.h"
#include "Vorn/MyApp.h"
#include "support/ShellRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

// A camera mode that records its updates ("camera(step)") and stays where its properties put it.
class RecordingCameraMode : public Cam::ICameraMode
{
    CF_DECLARE_CLASS(RecordingCameraMode, Cam::ICameraMode, 0x5E11A002)

public:
    // %g drops trailing zeros, so a 20 ms step reads camera(20), the text the order test expects.
    // A float takes at most 12 characters this way, so the buffer has room.
    void Update(float dtMs) override
    {
        char text[32];
        std::snprintf(text, sizeof text, "camera(%g)", dtMs);
        ShellTest::Record(text);
    }
    void GetCameraData(Cam::CameraData* out, float, float) override { CopyPose(out); }
};

CF_IMPLEMENT_CLASS(RecordingCameraMode, "RecordingCameraMode", 1)
void RecordingCameraMode::Describe(CF::ClassBuilder<RecordingCameraMode>&) {}

namespace
{

using ShellTest::Calls;

int Count(const std::string& text, const std::string& word)
{
    int count = 0;
    // Moves on by the word's length after each hit, so hits do not overlap and the word must not
    // be empty. "state(" counts steps whatever their time, "state(10," just those of 10 ms.
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + word.size()))
        ++count;
    return count;
}

class FrameLoopTest : public testing::Test
{
protected:
    // Steps the frame and says how many steps reached the state machine.
    int Frame(float ms)
    {
        Calls().clear();
        m_Rig.App().StepFrame(ms);
        return Count(Calls(), "state(");
    }
    std::vector<int> Frames(float ms, int count)
    {
        std::vector<int> steps;
        for (int i = 0; i < count; ++i)
            steps.push_back(Frame(ms));
        return steps;
    }
    int Presents()
    {
        // This is a running total, so tests take it before their frames and compare the
        // difference.
        const auto calls = m_Rig.Render().Calls();
        return static_cast<int>(std::count(calls.begin(), calls.end(), D3D8::LoggedCall::Present));
    }

    ShellTest::ShellRig m_Rig;
};

TEST_F(FrameLoopTest, AtSixtyFramesASecondFiveFramesStepAndTheSixthWaits)
{
    const int presents = Presents();
    // The total at each frame shrinks by 3.33 ms: 16.67, 13.33, 10, 6.67, 3.33, then 0, and a
    // total of 0 runs nothing. Six frames last 100 ms and run five steps.
    EXPECT_EQ(Frames(1000.0f / 60.0f, 12), (std::vector<int>{1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 0}));
    int steps = 0;
    for (int frame = 0; frame < 48; ++frame)
        steps += Frame(1000.0f / 60.0f);
    EXPECT_EQ(steps + 10, 50) << "50 steps in the second";
    EXPECT_EQ(Presents(), presents + 50) << "one drawn frame a stepped frame";
}

TEST_F(FrameLoopTest, AtThirtyFramesASecondFramesRunOneOrTwoSteps)
{
    // In float arithmetic the third frame's total is 39.99999, not 40.
    EXPECT_EQ(Frames(1000.0f / 30.0f, 6), (std::vector<int>{1, 2, 1, 2, 2, 1}));
    // The six frames above ran 9 steps in 200 ms and left almost 20 ms over; 30 more frames add
    // 1000 ms and leave about the same rest, so 50 steps run.
    int steps = 0;
    for (int frame = 0; frame < 30; ++frame)
        steps += Frame(1000.0f / 30.0f);
    EXPECT_EQ(steps, 50);
}

TEST_F(FrameLoopTest, AStepRunsItsCallsInOrder)
{
    m_Rig.RunLua("lgame = { Update = function(seconds, realTime) "
                 "  ShellRecord(string.format('lgame(%g,%s)', seconds, tostring(realTime))) end }");
    // 45 ms holds two whole steps and leaves 5 ms, so each later 20 ms frame has 25 ms and runs
    // one step.
    EXPECT_EQ(Frame(45.0f), 2);
    EXPECT_EQ(Calls(),
              "managers lgame(0.02,false) state(20,first) managers lgame(0.02,false) state(20,next) ");
    const unsigned before = System::Deterministic::GetStep();
    Frame(20.0f);
    EXPECT_EQ(System::Deterministic::GetStep(), before + 1);
    Vorn::GameManager::Inst().SetPause(true);
    Frame(20.0f);
    EXPECT_EQ(System::Deterministic::GetStep(), before + 1)
        << "the master pause holds the deterministic clock";
    Vorn::GameManager::Inst().SetPause(false);
}

TEST_F(FrameLoopTest, TheCameraManagerOfTheGlobalsMovesTheCameraAfterTheStatesStep)
{
    Cam::CameraManager::RegClass();
    RecordingCameraMode::RegClass();
    auto* camera = static_cast<Entities::Camera*>(Entities::Camera::Inst());
    camera->SetId(900);
    Entities::EntitiesManager::Inst().Register(camera, true, CF::LoadingSessionHolder(), true, 0);
    Entities::EntitiesManager::Inst().Flush();
    auto* mode = static_cast<RecordingCameraMode*>(RecordingCameraMode::Inst());
    mode->SetPosition(Math::Vec3(1.0f, 2.0f, 3.0f));
    // The globals own the manager from here on: releasing them destroys it.
    auto* cameras = static_cast<Cam::CameraManager*>(Cam::CameraManager::Inst());
    m_Rig.App().GetGlobals().CameraManager = cameras;
    cameras->SetCamera(camera);
    cameras->SetMode(mode, 0.0f, false, 1.0f, Cam::CameraManager::DoneDelegate());
    // Moves the camera back to the origin, so the z of 3 checked below has to come from the camera
    // manager's work during the frame.
    camera->SetPosition(Math::Vec3());

    EXPECT_EQ(Frame(40.0f), 2);
    EXPECT_EQ(Calls(), "managers state(20,first) camera(20) managers state(20,next) camera(20) draw ");
    EXPECT_EQ(camera->GetPosition().z, 3.0f);
    // Detaches the camera before the mode that drove it is destroyed; the test created the mode
    // and destroys it itself.
    cameras->SetCamera(nullptr);
    mode->Destruct(true);
}

TEST_F(FrameLoopTest, ALongFrameIsCappedAtFiveSteps)
{
    // Only 100 of the 1000 ms are used, five steps of 20 ms, and the rest is dropped; otherwise
    // the frame of 0 ms below would still run steps.
    EXPECT_EQ(Frame(1000.0f), 5);
    EXPECT_EQ(Frame(0.0f), 0) << "the accumulator holds 0";
    EXPECT_EQ(Frame(20.0f), 1);
}

TEST_F(FrameLoopTest, TheMultiplierRunsTwiceTheStepsAndWarnsAboveEight)
{
    TestSupport::LogCapture log;
    MyApp::SetStepMultiplier(2.0f);
    // One step's time runs as two steps and the accumulator returns to 0. The next frame then
    // reaches the cap, where five steps doubled give 10, which passes the limit of eight.
    EXPECT_EQ(Frame(20.0f), 2);
    EXPECT_FALSE(log.Contains("WARNING >"));
    EXPECT_EQ(Frame(1000.0f), 10);
    EXPECT_EQ(log.Text(), "WARNING > number of update step is over the limit") << "no line end of its own";
}

TEST_F(FrameLoopTest, SlowMotionHalvesTimeAndStepAlike)
{
    // The scale turns 16.67 ms into 8.33 ms against a step of 10 ms, the same ratio as 16.67 to
    // 20, so the pattern of the 60 fps test returns. The cap shrinks too, to five steps of 10 ms.
    Entities::EntitiesManager::Inst().SetTimeScale(0.5f);
    MyApp::SetStep(10.0f);
    std::vector<int> steps;
    for (int frame = 0; frame < 6; ++frame)
    {
        Calls().clear();
        m_Rig.App().UpdateFrame(1000.0f / 60.0f);
        steps.push_back(Count(Calls(), "state(10,"));
    }
    EXPECT_EQ(steps, (std::vector<int>{1, 1, 1, 1, 1, 0}));
    Calls().clear();
    m_Rig.App().UpdateFrame(1000.0f);
    EXPECT_EQ(Count(Calls(), "state(10,"), 5) << "the cap is 50 ms";
}

TEST_F(FrameLoopTest, ATimeScaleOfZeroRunsNoStep)
{
    const int presents = Presents();
    Entities::EntitiesManager::Inst().SetTimeScale(0.0f);
    MyApp::SetStep(0.0f);
    for (int frame = 0; frame < 3; ++frame)
    {
        Calls().clear();
        m_Rig.App().UpdateFrame(16.0f);
        EXPECT_EQ(Count(Calls(), "state("), 0);
    }
    EXPECT_EQ(Presents(), presents) << "every frame waits in the renderer instead";
}

TEST_F(FrameLoopTest, WithoutFixedStepsEachFrameRunsOneUndrawnStep)
{
    EXPECT_EQ(Frame(10.0f), 1); // the accumulator is now -10
    MyApp::SetFixedStepMode(false);
    const int presents = Presents();
    EXPECT_EQ(Frame(200.0f), 1);
    EXPECT_EQ(Presents(), presents + 1) << "one frame is drawn after the change";
    ASSERT_TRUE(m_Rig.LoadFont());
    for (float ms : {0.0f, 5.0f, 500.0f})
    {
        Utilities::GizmoDrawer::Inst().DrawLine(Math::Vec3(), Math::Vec3(1.0f, 0.0f, 0.0f), Math::Color(),
                                                Math::Color(), 1.0f);
        Utilities::GizmoDrawer::Inst().DrawTextA(Math::Vec2(10.0f, 10.0f), "%s", "Step");
        EXPECT_EQ(Frame(ms), 1);
        EXPECT_TRUE(Utilities::GizmoDrawer::Inst().GetShapes().empty())
            << "the gizmos are dropped every step";
    }
    EXPECT_NE(Utilities::GizmoDrawer::Inst().GetTextBatch(), nullptr) << "the texts were laid out first";
    EXPECT_EQ(Presents(), presents + 1);
    MyApp::SetStepMultiplier(2.0f);
    EXPECT_EQ(Frame(1.0f), 2);
    MyApp::SetStepMultiplier(1.0f);
    MyApp::SetFixedStepMode(true);
    EXPECT_EQ(Frame(30.0f), 1) << "the accumulator was left at -10";
    EXPECT_EQ(Presents(), presents + 2);
    Utilities::GizmoDrawer::Inst().DrawLine(Math::Vec3(), Math::Vec3(1.0f, 0.0f, 0.0f), Math::Color(),
                                            Math::Color(), 1.0f);
    // Tells an accumulator of -10 from one of 0: -10 + 30 ran one step and left 0, while 0 + 30
    // would have left 10 and run a step here.
    EXPECT_EQ(Frame(0.0f), 0);
    EXPECT_FALSE(Utilities::GizmoDrawer::Inst().GetShapes().empty());
}

// Requests the close from an input callback, as a script's event would.
struct Closer
{
    void Close() { Vorn::GameManager::Inst().RequestClose(); }
};

TEST_F(FrameLoopTest, AFrameThatRequestsTheCloseIsCompletedFirst)
{
    // The delegate keeps the address of this local, so the event is removed before the function
    // ends.
    Closer closer;
    const std::int32_t id = Vorn::GameManager::Inst().AddKeyboardEvent(
        0x39, KWZDelegate::KWZDelegate0<void>(&closer, &Closer::Close));
    Calls().clear();
    EXPECT_TRUE(m_Rig.App().UpdateFrame(20.0f)) << "the key is not seen released yet";
    m_Rig.Input({Input::InputEvent::Key(0x39, true)});
    const int presents = Presents();
    Calls().clear();
    EXPECT_FALSE(m_Rig.App().UpdateFrame(40.0f));
    EXPECT_EQ(Count(Calls(), "state("), 2) << "both steps of the frame run";
    EXPECT_EQ(Presents(), presents + 1) << "and it is drawn";
    Vorn::GameManager::Inst().RemoveEvent(id);
}

struct FeedCase
{
    float frameMs;
    int frames;
    float level; // of a 0.5 s fade
};

TEST(FrameLoop, TheFaderTakesTheFramesWholeTimeInEveryStep)
{
    // 60 fps: 16.7 + 13.3 + 10 + 6.7 + 3.3 ms in six frames; 30 fps: 33.3 + 2 x 46.7 + 40 in three.
    const FeedCase cases[] = {{1000.0f / 60.0f, 6, 0.1f}, {1000.0f / 30.0f, 3, 166.6667f / 500.0f}};
    for (const FeedCase& entry : cases)
    {
        SCOPED_TRACE(entry.frameMs);
        // Both expected levels count from an empty accumulator, hence a new rig for each case.
        ShellTest::ShellRig rig;
        MyApp::FadeOut(Math::Color(0.0f, 0.0f, 0.0f), 0.5f, nullptr, nullptr, true);
        for (int frame = 0; frame < entry.frames; ++frame)
            rig.App().StepFrame(entry.frameMs);
        // 50 of 500 ms give 0.1, and 166.67 of 500 ms give 0.33; each 46.7 ms total counts twice
        // because its frame runs two steps.
        EXPECT_NEAR(MyApp::GetFadeColor().a, entry.level, 1e-4f);
    }
}

struct ShortcutCase
{
    const char* state;
    std::vector<std::vector<int>> framesDown; // the keys held in each frame
    std::vector<bool> toggles;
};

TEST_F(FrameLoopTest, TheEditorShortcutFiresOnceWhenTheThirdKeyGoesDown)
{
    const ShortcutCase cases[] = {
        {"Editor",
         {{0x2A}, {0x2A, 0x4E}, {0x2A, 0x4E, 0x1D}, {0x2A, 0x4E, 0x1D}},
         {false, false, true, false}},
        {"PlayPage", {{0x1D, 0x4E, 0x2A}, {0x1D, 0x4E}, {0x1D, 0x4E, 0x2A}}, {true, false, true}},
        {"Game", {{0x2A, 0x4E, 0x1D}}, {false}},
        {"Editor", {{0x2A, 0x1D}, {0x2A, 0x1D, 0x36}}, {false, false}},
    };
    for (const ShortcutCase& entry : cases)
    {
        SCOPED_TRACE(entry.state);
        m_Rig.Machine().ChangeCurrentState(System::TString(entry.state), true, true);
        std::vector<int> held;
        std::vector<bool> toggles;
        for (const std::vector<int>& keys : entry.framesDown)
        {
            std::vector<Input::InputEvent> events;
            // Only differences from the last frame become events, releases first, so a key held
            // over two frames sends one press and the shortcut must not fire again.
            for (int key : held)
                if (std::find(keys.begin(), keys.end(), key) == keys.end())
                    events.push_back(Input::InputEvent::Key(key, false));
            for (int key : keys)
                if (std::find(held.begin(), held.end(), key) == held.end())
                    events.push_back(Input::InputEvent::Key(key, true));
            held = keys;
            Input::InputFrame frame;
            frame.Events.assign(events.begin(), events.end());
            Input::InputManager::Inst().ApplyFrame(frame);
            toggles.push_back(m_Rig.App().FindEditorShortcutTarget() != nullptr);
            Input::InputManager::Inst().EndStep();
        }
        EXPECT_EQ(toggles, entry.toggles);
        // Releases the keys still held and lets the application look once more, so the next case
        // starts with nothing down. The answer itself is not needed.
        Input::InputFrame release;
        for (int key : held)
            release.Events.push_back(Input::InputEvent::Key(key, false));
        Input::InputManager::Inst().ApplyFrame(release);
        m_Rig.App().FindEditorShortcutTarget();
        Input::InputManager::Inst().EndStep();
    }
}

} // namespace
