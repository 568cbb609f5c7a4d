/*
 * Drives a CameraManager through mode switches and blends and checks the camera pose, the current
 * and pending modes, the done callbacks and the log. ManagerRig owns the manager and three probe
 * modes spaced 100 units apart on x, so the camera's x shows how far a blend has come. The probes
 * record what the manager asks of them, and Counter records callbacks. A table runs SetMode from
 * each starting state, and further tests step blends through time, re-enter SetMode from a
 * callback, drop the camera, clone the manager and bind a Lua function.
 */
#include "Cam/CameraData.h"
#include "Cam/CameraManager.h"
#include "Cam/FixedCameraMode.h"
#include "support/CameraRig.h"
#include "support/ScriptHostTest.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cmath>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace CameraTest
{

// A fixed mode that notes what the manager asks of it.
class ProbeMode : public Cam::FixedCameraMode
{
    CF_DECLARE_CLASS(ProbeMode, Cam::FixedCameraMode, 0x7E57CA01)
public:
    void Update(float dtMs) override { Updates.push_back(dtMs); }
    void GetCameraData(Cam::CameraData* out, float aspect, float fov) override
    {
        Framings.emplace_back(aspect, fov);
        FixedCameraMode::GetCameraData(out, aspect, fov);
    }

    std::vector<float> Updates;
    // (aspect, fov) of each query.
    std::vector<std::pair<float, float>> Framings;
};

CF_IMPLEMENT_CLASS(ProbeMode, "ProbeMode", 1)

void ProbeMode::Describe(CF::ClassBuilder<ProbeMode>&) {}

} // namespace CameraTest

namespace
{

using Cam::CameraManager;
using CameraTest::ProbeMode;
using DoneDelegate = Cam::CameraManager::DoneDelegate;
using Math::Vec3;

struct Counter
{
    int Calls = 0;
    void Done() { ++Calls; }
    // The delegate is bound to this counter's address, so the counter has to outlive any blend
    // that may still call it.
    DoneDelegate Delegate() { return DoneDelegate(this, &Counter::Done); }
};

// Stands for a null mode in the tables; Index also gives it for a pointer that is none of the
// three.
constexpr int kNone = -1;
constexpr int kA = 0;
constexpr int kB = 1;
constexpr int kC = 2;

// A camera driven by a manager, and three probe modes A, B and C, mode i at x = 100 i looking down -z.
class ManagerRig
{
public:
    ManagerRig(bool withCamera = true)
    {
        ProbeMode::RegClass();
        if (withCamera)
        {
            Camera = m_Rig.AddCamera(1);
            // Differs from the 1.3333334 that modes are given without a camera, so a test can tell
            // the two apart.
            Camera->SetAspect(2.0f);
        }
        Manager = static_cast<CameraManager*>(CameraManager::Inst());
        Manager->SetCamera(Camera);
        for (int i = 0; i < 3; ++i)
        {
            Modes[i] = static_cast<ProbeMode*>(ProbeMode::Inst());
            Modes[i]->SetPosition(Vec3(100.0f * i, 0, 100));
            Modes[i]->SetLookat(Vec3(100.0f * i, 0, 0));
        }
    }
    ~ManagerRig()
    {
        // The manager goes before the modes it may still point to, and both go before m_Rig, which
        // as a member is destroyed after this body.
        Manager->Destruct(true);
        for (ProbeMode* mode : Modes)
            mode->Destruct(true);
    }

    ProbeMode* Mode(int index) const { return index == kNone ? nullptr : Modes[index]; }
    int Index(const Cam::ICameraMode* mode) const
    {
        for (int i = 0; i < 3; ++i)
            if (mode == Modes[i])
                return i;
        return kNone;
    }
    void ForgetCalls()
    {
        for (ProbeMode* mode : Modes)
        {
            mode->Updates.clear();
            mode->Framings.clear();
        }
    }
    bool AnyModeAsked() const
    {
        for (const ProbeMode* mode : Modes)
            if (!mode->Updates.empty() || !mode->Framings.empty())
                return true;
        return false;
    }

    CameraTest::CameraRig m_Rig;
    Entities::Camera* Camera = nullptr;
    CameraManager* Manager = nullptr;
    ProbeMode* Modes[3] = {};
};

// ---- SetMode from each state

enum class Start
{
    NoMode,
    SteadyA,
    BlendingAToB
};

// One call of SetMode: the starting state, the arguments, and what must hold as soon as the call
// returns. Current and Pending are mode indices or kNone.
struct SetModeCase
{
    const char* Name;
    Start From;
    int Mode;
    float BlendMs;
    bool FromCamera;
    // Then:
    int Current;
    int Pending;
    int OnDoneCalls;
    int RunningBlendDoneCalls;
    bool Interrupted;
    // A mode was asked for its pose.
    bool Updated;
};

void PrintTo(const SetModeCase& c, std::ostream* os)
{
    *os << c.Name;
}

// The limit for a blend lies between 0.0001 and 0.0002 ms: the first switches at once, the second
// leaves B pending. Asking for the mode already current or pending just calls back, without asking
// any mode for a pose, except from the camera, where A can be current and pending together.
// Interrupting the blend to B with one to C makes B current and calls the delegate of the blend to
// B.
const SetModeCase kSetModeCases[] = {
    {"SameModeOnlyCallsBack", Start::SteadyA, kA, 100, false, kA, kNone, 1, 0, false, false},
    {"PendingModeOnlyCallsBack", Start::BlendingAToB, kB, 100, false, kA, kB, 1, 0, false, false},
    {"TenthOfAMicrosecondSwitches", Start::SteadyA, kB, 0.0001f, false, kB, kNone, 1, 0, false, true},
    {"TwoTenthsBlend", Start::SteadyA, kB, 0.0002f, false, kA, kB, 0, 0, false, true},
    {"NoModeSwitchesWhateverTheTime", Start::NoMode, kB, 100, false, kB, kNone, 1, 0, false, true},
    {"FromTheCameraBackToTheSameMode", Start::SteadyA, kA, 1000, true, kA, kA, 0, 0, false, true},
    {"InterruptStartsFromThePendingMode", Start::BlendingAToB, kC, 100, false, kB, kC, 0, 1, true, true},
    {"InterruptThenSwitch", Start::BlendingAToB, kC, 0, false, kC, kNone, 1, 1, true, true},
    {"NullModeLeavesNoMode", Start::SteadyA, kNone, 100, false, kNone, kNone, 1, 0, false, false},
};

class SetModeTable : public ::testing::TestWithParam<SetModeCase>
{
};

TEST_P(SetModeTable, EndsInItsState)
{
    const SetModeCase& c = GetParam();
    ManagerRig rig;
    Counter running;
    if (c.From != Start::NoMode)
        rig.Manager->SetMode(rig.Mode(kA), 0, false, 1, DoneDelegate());
    if (c.From == Start::BlendingAToB)
    {
        // Stops 20 ms into a 100 ms blend, so A is current, B is pending and the running delegate
        // has not been called yet.
        rig.Manager->SetMode(rig.Mode(kB), 100, false, 1, running.Delegate());
        rig.Manager->Update(20);
    }
    rig.ForgetCalls();
    TestSupport::LogCapture log;

    Counter onDone;
    rig.Manager->SetMode(rig.Mode(c.Mode), c.BlendMs, c.FromCamera, 1, onDone.Delegate());
    EXPECT_EQ(rig.Index(rig.Manager->GetCurrentMode()), c.Current);
    EXPECT_EQ(rig.Index(rig.Manager->GetPendingMode()), c.Pending);
    EXPECT_EQ(onDone.Calls, c.OnDoneCalls);
    EXPECT_EQ(running.Calls, c.RunningBlendDoneCalls);
    EXPECT_EQ(log.Count("WARNING> Camera blend interrupted\n"), c.Interrupted ? 1 : 0);
    EXPECT_EQ(rig.AnyModeAsked(), c.Updated);

    // Whatever blend runs now ends with its own delegate, once.
    for (int i = 0; i < 60; ++i)
        rig.Manager->Update(20);
    // Sixty steps of 20 ms make 1200 ms, enough for the longest blend in the table, 1000 ms. A
    // call that switched at once has had its callback already and must not get a second.
    EXPECT_EQ(rig.Manager->GetPendingMode(), nullptr);
    EXPECT_EQ(onDone.Calls, 1);
    EXPECT_EQ(running.Calls, c.From == Start::BlendingAToB ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, SetModeTable, ::testing::ValuesIn(kSetModeCases),
                         [](const ::testing::TestParamInfo<SetModeCase>& info) { return info.param.Name; });

// ---- blends

class CameraManagerTest : public ::testing::Test
{
protected:
    ManagerRig m_Rig;
    TestSupport::LogCapture m_Log;
};

TEST_F(CameraManagerTest, AHundredMillisecondBlendInTwentyMillisecondSteps)
{
    // This is 0.05 away from A's default of 1.4, close enough for Blend to interpolate the angles
    // directly, so the expected value below is linear in t.
    m_Rig.Modes[kB]->SetFOV(1.45f);
    m_Rig.Manager->SetMode(m_Rig.Mode(kA), 0, false, 1, DoneDelegate());
    Counter done;
    m_Rig.ForgetCalls();
    m_Rig.Manager->SetMode(m_Rig.Mode(kB), 100, false, 1, done.Delegate());
    const float expected[] = {0.0f, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f};
    // Step 0 checks the state left by SetMode itself, which already asks both modes with a time of
    // 0 and writes the pose; steps 1 to 5 each add 20 ms.
    for (int step = 0; step < 6; ++step)
    {
        SCOPED_TRACE(step);
        // Read before the update, because the modes are handed the value the camera had before the
        // new pose is written: at step 3 that is 1.42, not 1.43.
        const float fovBefore = m_Rig.Camera->GetFOV();
        if (step > 0)
            m_Rig.Manager->Update(20);
        const float t = expected[step];
        EXPECT_EQ(m_Rig.Camera->GetPosition().x, 100.0f * t);
        EXPECT_EQ(m_Rig.Camera->GetLookat().x, 100.0f * t);
        EXPECT_FLOAT_EQ(m_Rig.Camera->GetFOV(), 1.4f + 0.05f * t);
        EXPECT_EQ(done.Calls, step == 5 ? 1 : 0);
        EXPECT_EQ(m_Rig.Manager->GetCurrentMode(), m_Rig.Mode(step == 5 ? kB : kA));
        EXPECT_EQ(m_Rig.Manager->GetPendingMode(), step == 5 ? nullptr : m_Rig.Mode(kB));
        // Both modes are asked each update, with the camera's aspect and field of view as they were.
        for (int mode : {kA, kB})
        {
            ASSERT_EQ(m_Rig.Modes[mode]->Updates.size(), static_cast<std::size_t>(step + 1));
            EXPECT_EQ(m_Rig.Modes[mode]->Updates.back(), step == 0 ? 0.0f : 20.0f);
            EXPECT_EQ(m_Rig.Modes[mode]->Framings.back(), std::make_pair(2.0f, fovBefore));
        }
    }
    EXPECT_EQ(m_Rig.Camera->GetAspect(), 2.0f);
    m_Rig.Manager->Update(20);
    EXPECT_EQ(done.Calls, 1);
    EXPECT_EQ(m_Rig.Modes[kA]->Updates.size(), 6u) << "a mode neither current nor pending is not asked";
    EXPECT_EQ(m_Rig.Modes[kB]->Updates.size(), 7u);
}

// The halfway values fit a speed that changes evenly over the blend. With ratio 3 it falls from
// 1.5 to 0.5 of the mean, so the first half averages 1.25 and covers 0.625 of the way. Ratios of
// zero, below zero or NaN give a warning and the same result as ratio 1.
TEST_F(CameraManagerTest, TheEaseRatioIsTheStartSpeedOverTheEndSpeed)
{
    struct Ease
    {
        float Ratio;
        float HalfWay;
        bool Warned;
    };
    for (const Ease& e :
         {Ease{1.0f, 0.5f, false}, Ease{3.0f, 0.625f, false}, Ease{1.0f / 3.0f, 0.375f, false},
          Ease{0.0f, 0.5f, true}, Ease{-2.0f, 0.5f, true}, Ease{std::nanf(""), 0.5f, true}})
    {
        SCOPED_TRACE(e.Ratio);
        m_Rig.Manager->SetMode(m_Rig.Mode(kA), 0, false, 1, DoneDelegate());
        // Cleared after the switch back to A, so that a warning can only come from the blend.
        m_Log.Clear();
        m_Rig.Manager->SetMode(m_Rig.Mode(kB), 100, false, e.Ratio, DoneDelegate());
        EXPECT_EQ(m_Log.Contains("WARNING> "), e.Warned);
        m_Rig.Manager->Update(50);
        EXPECT_FLOAT_EQ(m_Rig.Camera->GetPosition().x, 100.0f * e.HalfWay);
        m_Rig.Manager->Update(50);
        EXPECT_EQ(m_Rig.Camera->GetPosition().x, 100.0f);
    }
}

TEST_F(CameraManagerTest, AHandlerThatBlendsFromTheCameraStartsFromTheLastWrittenPose)
{
    m_Rig.Manager->SetMode(m_Rig.Mode(kA), 0, false, 1, DoneDelegate());
    struct Handler
    {
        ManagerRig* Rig;
        Counter* NextDone;
        Vec3 SeenAtCall;
        void Done()
        {
            // Still 80, as the handler runs before the completing update writes its pose; the
            // blend started here therefore sets out from 80.
            SeenAtCall = Rig->Camera->GetPosition();
            Rig->Manager->SetMode(Rig->Mode(kC), 100, true, 1, NextDone->Delegate());
        }
    };
    Counter nextDone;
    Handler handler{&m_Rig, &nextDone, {}};
    m_Rig.Manager->SetMode(m_Rig.Mode(kB), 100, false, 1, DoneDelegate(&handler, &Handler::Done));
    for (int i = 0; i < 5; ++i)
        m_Rig.Manager->Update(20);
    EXPECT_EQ(handler.SeenAtCall.x, 80.0f);
    // The pose of the completing update is written after the handler.
    EXPECT_EQ(m_Rig.Camera->GetPosition().x, 100.0f);
    EXPECT_EQ(m_Rig.Manager->GetCurrentMode(), m_Rig.Mode(kB));
    EXPECT_EQ(m_Rig.Manager->GetPendingMode(), m_Rig.Mode(kC));
    const std::size_t bAsked = m_Rig.Modes[kB]->Updates.size();
    m_Rig.Manager->Update(20);
    // The new blend runs from the captured x = 80 to C at 200, not from the 100 written after the
    // handler: 20 of 100 ms gives 104.
    EXPECT_FLOAT_EQ(m_Rig.Camera->GetPosition().x, 80.0f + (200.0f - 80.0f) * 0.2f);
    EXPECT_EQ(m_Rig.Modes[kB]->Updates.size(), bAsked)
        << "a blend from the camera does not ask the current mode";
    // The handler's own delegate was stored after the one that called it was cleared.
    for (int i = 0; i < 4; ++i)
        m_Rig.Manager->Update(20);
    EXPECT_EQ(nextDone.Calls, 1);
    EXPECT_EQ(m_Rig.Manager->GetCurrentMode(), m_Rig.Mode(kC));
}

TEST_F(CameraManagerTest, ABlendFromTheCameraStartsFromWhereTheCameraIsNow)
{
    m_Rig.Manager->SetMode(m_Rig.Mode(kA), 0, false, 1, DoneDelegate());
    m_Rig.Camera->SetPosition(Vec3(50, 0, 100));
    m_Rig.Camera->SetLookat(Vec3(50, 0, 0));
    // A is already current, yet a blend from the camera is still run: from x = 50 to A's 0,
    // reaching 25 after half of the 1000 ms.
    m_Rig.Manager->SetMode(m_Rig.Mode(kA), 1000, true, 1, DoneDelegate());
    EXPECT_EQ(m_Rig.Camera->GetPosition().x, 50.0f);
    m_Rig.Manager->Update(500);
    EXPECT_EQ(m_Rig.Camera->GetPosition().x, 25.0f);
    EXPECT_EQ(m_Rig.Camera->GetLookat().x, 25.0f);
}

TEST_F(CameraManagerTest, DroppingTheCameraDropsTheModesButNotTheDelegate)
{
    m_Rig.Manager->SetMode(m_Rig.Mode(kA), 0, false, 1, DoneDelegate());
    Counter blend;
    m_Rig.Manager->SetMode(m_Rig.Mode(kB), 100, false, 1, blend.Delegate());
    // Both modes are gone after this, so the next SetMode finds no current mode and switches at
    // once in spite of its 100 ms.
    m_Rig.Manager->SetCamera(nullptr);
    EXPECT_EQ(m_Rig.Manager->GetCurrentMode(), nullptr);
    EXPECT_EQ(m_Rig.Manager->GetPendingMode(), nullptr);
    m_Rig.ForgetCalls();
    m_Rig.Manager->Update(20);
    EXPECT_FALSE(m_Rig.AnyModeAsked());

    m_Rig.Manager->SetCamera(m_Rig.Camera);
    Counter next;
    m_Rig.Manager->SetMode(m_Rig.Mode(kC), 100, false, 1, next.Delegate());
    EXPECT_EQ(next.Calls, 1) << "no current mode: an immediate switch";
    EXPECT_EQ(m_Rig.Manager->GetCurrentMode(), m_Rig.Mode(kC));
    EXPECT_EQ(m_Rig.Camera->GetPosition().x, 200.0f);
    // The abandoned blend is neither finished nor reported as interrupted, so its delegate is not
    // called.
    EXPECT_EQ(blend.Calls, 0);
    EXPECT_FALSE(m_Log.Contains("interrupted"));
}

TEST_F(CameraManagerTest, ACopyStartsWithNothing)
{
    m_Rig.Manager->SetMode(m_Rig.Mode(kA), 0, false, 1, DoneDelegate());
    Counter blend;
    m_Rig.Manager->SetMode(m_Rig.Mode(kB), 100, false, 1, blend.Delegate());
    auto* copy = static_cast<CameraManager*>(CF::CloneObject(*m_Rig.Manager));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetCamera(), nullptr);
    EXPECT_EQ(copy->GetCurrentMode(), nullptr);
    EXPECT_EQ(copy->GetPendingMode(), nullptr);
    m_Rig.ForgetCalls();
    copy->Update(200);
    EXPECT_FALSE(m_Rig.AnyModeAsked());
    copy->SetMode(m_Rig.Mode(kC), 100, false, 1, DoneDelegate());
    EXPECT_EQ(copy->GetPendingMode(), nullptr) << "no current mode: an immediate switch";
    EXPECT_EQ(blend.Calls, 0);
    copy->Destruct(true);
}

TEST(CameraManagerWithoutCamera, ModesGetTheCameraDefaultsAndNothingIsWritten)
{
    ManagerRig rig(false);
    rig.Manager->SetMode(rig.Mode(kA), 0, false, 1, DoneDelegate());
    EXPECT_EQ(rig.Modes[kA]->Framings, (std::vector<std::pair<float, float>>{{1.3333334f, 1.4f}}));
    // From the camera: there is none, so the blend starts from the current mode.
    rig.Manager->SetMode(rig.Mode(kB), 100, true, 1, DoneDelegate());
    EXPECT_EQ(rig.Modes[kA]->Framings.size(), 2u);
    rig.Manager->Update(100);
    EXPECT_EQ(rig.Manager->GetCurrentMode(), rig.Mode(kB));
    EXPECT_EQ(rig.Modes[kA]->Framings.size(), 3u);
}

// ---- a delegate bound to Lua

class CameraManagerLuaTest : public ScriptingTest::ScriptHostTest
{
protected:
    ManagerRig m_Rig;
};

TEST_F(CameraManagerLuaTest, ALuaFunctionRunsOnceWhenTheBlendEnds)
{
    // Each call adds one plus the number of arguments, so a single call with an unwanted argument
    // would give 2 rather than 1.
    ASSERT_TRUE(
        Host().RunString("Done = 0 function OnDone(...) Done = Done + 1 + select('#', ...) end", 0, 0));
    DoneDelegate onDone;
    lua_getglobal(L(), "OnDone");
    // Bound by stack index and then popped, so the later call cannot depend on the function still
    // being on the stack.
    onDone.bindLua_(L(), lua_gettop(L()), nullptr);
    lua_pop(L(), 1);

    m_Rig.Manager->SetMode(m_Rig.Mode(kA), 0, false, 1, DoneDelegate());
    m_Rig.Manager->SetMode(m_Rig.Mode(kB), 40, false, 1, onDone);
    const auto done = [this]
    {
        lua_getglobal(L(), "Done");
        const double value = lua_tonumber(L(), -1);
        lua_pop(L(), 1);
        return value;
    };
    m_Rig.Manager->Update(20);
    EXPECT_EQ(done(), 0.0);
    m_Rig.Manager->Update(20);
    EXPECT_EQ(done(), 1.0) << "called once, with no argument";
    m_Rig.Manager->Update(20);
    m_Rig.Manager->SetMode(m_Rig.Mode(kC), 40, false, 1, DoneDelegate());
    // Interrupts the blend to C. Neither blend has a Lua delegate, so the count stays at 1, which
    // shows that the finished one is not called again.
    m_Rig.Manager->SetMode(m_Rig.Mode(kA), 40, false, 1, DoneDelegate());
    EXPECT_EQ(done(), 1.0);
    EXPECT_EQ(lua_gettop(L()), 0);
}

} // namespace
