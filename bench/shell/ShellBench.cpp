// The shell's own cost on the recording device with an empty scene: one fixed step without drawing,
// one DrawFrame, and the game manager's update with 50 input events and a Lua lgame.Update.
//
// The recording device logs every frame's calls; the log is emptied outside the timing now and then.
#include "Input/InputManager.h"
#include "Scripting/ScriptingManager.h"
#include "System/Log.h"
#include "Vorn/GameManager.h"
#include "Vorn/MyApp.h"
#include "support/ShellRig.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

namespace
{

// The log lines of the engine say nothing about its speed.
class DroppedLog : public System::ILogSink
{
public:
    DroppedLog() : m_Previous(System::SetLogSink(this)) {}
    ~DroppedLog() override { System::SetLogSink(m_Previous); }
    void Write(const char*) override {}

private:
    System::ILogSink* m_Previous;
};

constexpr int kClearEvery = 1024;

void EmptyTheLog(benchmark::State& state, ShellTest::ShellRig& rig, int iteration)
{
    if (iteration % kClearEvery != 0)
        return;
    state.PauseTiming();
    rig.Render().Recorder().ClearLog();
    state.ResumeTiming();
}

void BM_StepWithoutDrawing(benchmark::State& state)
{
    DroppedLog log;
    ShellTest::ShellRig rig;
    MyApp::SetFixedStepMode(false);
    rig.App().StepFrame(20.0f); // the one frame drawn after the change
    int iteration = 0;
    for (auto _ : state)
    {
        rig.App().StepFrame(20.0f);
        EmptyTheLog(state, rig, ++iteration);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("steps");
}
BENCHMARK(BM_StepWithoutDrawing);

void BM_DrawFrame(benchmark::State& state)
{
    DroppedLog log;
    ShellTest::ShellRig rig;
    rig.Data().Write("data/textures/fade.tga", RenderTest::Tga(2, 2, 0xFFFFFFFF, true));
    // The fade drawn, as in a page transition.
    MyApp::FadeOut(Math::Color(0.0f, 0.0f, 0.0f), 1000.0f, nullptr, nullptr, true);
    MyApp::UpdateFade(500000.0f);
    int iteration = 0;
    for (auto _ : state)
    {
        MyApp::DrawFrame(20.0f, false);
        EmptyTheLog(state, rig, ++iteration);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("frames");
}
BENCHMARK(BM_DrawFrame);

void BM_GameManagerUpdate(benchmark::State& state)
{
    DroppedLog log;
    ShellTest::ShellRig rig;
    rig.RunLua(
        "lgame = { frames = 0, Update = function(seconds, realTime) lgame.frames = lgame.frames + 1 end }");
    lua_State* lua = Scripting::ScriptingManager::Inst()->GetLuaState();
    Vorn::GameManager& manager = Vorn::GameManager::Inst();
    for (int event = 0; event < 50; ++event)
    {
        luaL_dostring(lua, "return function() end");
        manager.luahelper_AddKeyboardEvent(event + 2, lua_gettop(lua));
        lua_pop(lua, 1);
    }
    for (auto _ : state)
        manager.Update(20.0f);
    manager.ClearEvents();
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("updates of 50 events");
}
BENCHMARK(BM_GameManagerUpdate);

} // namespace
