// The game manager's Lua binding: a script loop of one million "GetLevelScore" calls, in nanoseconds per
// call, beside the same operation called from C++; the difference is the binding's own cost per call.
#include "Scripting/ScriptingManager.h"
#include "System/Log.h"
#include "Vorn/GameManager.h"
#include "Vorn/LuaBindings.h"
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

constexpr int kCallsPerLoop = 1000000;

void ReportPerCall(benchmark::State& state)
{
    const double calls = static_cast<double>(state.iterations()) * kCallsPerLoop;
    state.SetItemsProcessed(static_cast<int64_t>(calls));
    // Seconds per call, shown with its prefix ("197ns").
    state.counters["per_call"] =
        benchmark::Counter(calls, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_LuaGetLevelScore(benchmark::State& state)
{
    DroppedLog log;
    ShellTest::ShellRig rig;
    OpenLuaBindings();
    lua_State* lua = Scripting::ScriptingManager::Inst()->GetLuaState();
    if (luaL_loadstring(lua, "local gm = Vorn.GameManager:Inst()\n"
                             "local score = 0\n"
                             "for i = 1, 1000000 do score = gm:GetLevelScore('mountains', 3) end\n"
                             "return score") != 0)
    {
        state.SkipWithError(lua_tostring(lua, -1));
        return;
    }
    const int loop = luaL_ref(lua, LUA_REGISTRYINDEX);
    for (auto _ : state)
    {
        lua_rawgeti(lua, LUA_REGISTRYINDEX, loop);
        if (lua_pcall(lua, 0, 1, 0) != 0)
        {
            state.SkipWithError(lua_tostring(lua, -1));
            break;
        }
        lua_pop(lua, 1);
    }
    luaL_unref(lua, LUA_REGISTRYINDEX, loop);
    ReportPerCall(state);
}
BENCHMARK(BM_LuaGetLevelScore)->Unit(benchmark::kMillisecond);

void BM_DirectGetLevelScore(benchmark::State& state)
{
    DroppedLog log;
    ShellTest::ShellRig rig;
    const Vorn::GameManager& manager = Vorn::GameManager::Inst();
    for (auto _ : state)
        for (int i = 0; i < kCallsPerLoop; ++i)
            benchmark::DoNotOptimize(manager.GetLevelScore("mountains", 3));
    ReportPerCall(state);
}
BENCHMARK(BM_DirectGetLevelScore)->Unit(benchmark::kMillisecond);

} // namespace
