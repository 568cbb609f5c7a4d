// Lua programs as game-state scripts. Each input is the script of two states on a fresh scripting host,
// run as the state machine runs them: the first begins, steps, takes two events and a delegate call and
// ends; the second begins, the first is deleted, and the second steps, takes an event and ends.
//
// The host has no os, io, dofile, loadfile, package.loadlib or debug library, and no module searchers that
// reach the disk or native libraries; a program runs under an instruction limit and a memory cap, so
// every input ends soon and stays small.
#include "FuzzSupport.h"

#include "GameState/ISMState.h"
#include "GameState/ScriptedState.h"
#include "KWZDelegate/Delegate.h"
#include "Scripting/ScriptingManager.h"

#include <lua.hpp>

namespace
{

constexpr long InstructionLimit = 2000000;
// Instructions between two counts.
constexpr int CountInterval = 1000;
constexpr std::size_t MemoryCap = std::size_t(64) << 20;

// The game's lgame module as far as states use it.
const char kLgame[] = R"(
lgame = {}
local parameters = { n = 0 }
function lgame.SetChangeStateParameters(...) parameters = { n = select('#', ...), ... } end
function lgame.GetChangeStateParameters() return unpack(parameters, 1, parameters.n) end
return lgame
)";

// What the program has used of its limits; one host lives at a time.
struct Budget
{
    lua_Alloc Inner = nullptr;
    void* InnerData = nullptr;
    std::size_t Used = 0;
    long Instructions = 0;
};
Budget g_Budget;

// Refuses to grow past the cap, which Lua reports as a "not enough memory" error.
void* CappedAlloc(void* userData, void* block, std::size_t oldSize, std::size_t newSize)
{
    Budget& budget = *static_cast<Budget*>(userData);
    if (newSize > oldSize && budget.Used + (newSize - oldSize) > MemoryCap)
        return nullptr;
    void* result = budget.Inner(budget.InnerData, block, oldSize, newSize);
    if (result || newSize == 0)
        budget.Used = budget.Used - oldSize + newSize;
    return result;
}

void CountInstructions(lua_State* L, lua_Debug*)
{
    g_Budget.Instructions += CountInterval;
    if (g_Budget.Instructions <= InstructionLimit)
        return;
    // From now on every instruction fails, so no pcall loop outlives the limit.
    lua_sethook(L, CountInstructions, LUA_MASKCOUNT, 1);
    luaL_error(L, "instruction limit reached");
}

// Sets the fields of the table on top of the stack to nil.
void ClearFields(lua_State* L, std::initializer_list<const char*> names)
{
    for (const char* name : names)
    {
        lua_pushnil(L);
        lua_setfield(L, -2, name);
    }
}

// Takes away what reaches the process, the disk or native code (the searchers after the game data's read
// package.path and package.cpath), then starts the limits.
void Confine(lua_State* L)
{
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    ClearFields(L, {"os", "io", "debug", "dofile", "loadfile"});
    lua_pop(L, 1);
    lua_getglobal(L, "package");
    ClearFields(L, {"loadlib"});
    lua_getfield(L, -1, "loaded");
    ClearFields(L, {"os", "io", "debug"});
    lua_pop(L, 1);
    // Only package.preload's searcher and the game data's stay.
    lua_getfield(L, -1, "loaders");
    for (int i = int(lua_objlen(L, -1)); i > 2; --i)
    {
        lua_pushnil(L);
        lua_rawseti(L, -2, i);
    }
    lua_pop(L, 2);

    g_Budget = Budget();
    g_Budget.Inner = lua_getallocf(L, &g_Budget.InnerData);
    g_Budget.Used = std::size_t(lua_gc(L, LUA_GCCOUNT, 0)) * 1024 + std::size_t(lua_gc(L, LUA_GCCOUNTB, 0));
    lua_setallocf(L, CappedAlloc, &g_Budget);
    lua_sethook(L, CountInstructions, LUA_MASKCOUNT, CountInterval);
}

GameState::ScriptedState* NewState(const char* name)
{
    auto* state = static_cast<GameState::ScriptedState*>(GameState::ScriptedState::Inst());
    state->Name = name;
    state->SetScriptFileName("Fuzz.lua");
    return state;
}

void RunStates()
{
    GameState::ScriptedState* first = NewState("First");
    GameState::ScriptedState* second = NewState("Second");
    first->BeginState("");
    first->Update(16.0f, false);
    first->ScriptedEvent("OnEvent");
    first->ScriptedEventString("GetText");
    {
        KWZDelegate::KWZDelegate0<void> onClick;
        first->bindLuaDelegateToStateFunction_("OnClick", onClick);
        onClick();
    }
    first->EndState("Second");
    second->BeginState("First");
    first->Destruct(true);
    second->Update(16.0f, false);
    second->ScriptedEvent("OnEvent");
    second->EndState("");
    second->Destruct(true);
}

struct Rig
{
    Rig()
    {
        Fuzz::SilenceLog();
        GameState::ISMState::RegClass();
        GameState::ScriptedState::RegClass();
        folders.WriteGameFile("SCRIPTS/lgame.lua", kLgame);
    }

    Fuzz::Folders folders;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::Once<Rig>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Rig& rig = Fuzz::Once<Rig>();
    rig.folders.WriteGameFile("SCRIPTS/GameStates/Fuzz.lua", Fuzz::Text(data, size));
    Scripting::ScriptingManager* host = Scripting::ScriptingManager::CreateInst();
    tolua_ScriptedState_open(host->GetLuaState());
    Confine(host->GetLuaState());
    RunStates();
    Scripting::ScriptingManager::DestroyInst();
    return 0;
}
