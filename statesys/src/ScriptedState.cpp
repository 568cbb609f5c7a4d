#include "GameState/ScriptedState.h"

#include "KWZDelegate/LuaDelegateBase.h"
#include "Scripting/ScriptingManager.h"
#include "System/Log.h"

#include <tolua++.h>

namespace GameState
{

namespace
{
const char kToluaType[] = "GameState::ScriptedState";
const char kScriptFolder[] = "SCRIPTS/GameStates/";

Scripting::ScriptingManager* Host(const System::TString& stateName)
{
    Scripting::ScriptingManager* host = Scripting::ScriptingManager::Inst();
    if (!host)
        Tprintf("ERROR> GameState: no scripting host for state \"%s\"\n", stateName.c_str());
    return host;
}

// True when tolua++ has a metatable for the type.
bool IsBoundType(lua_State* L, const char* toluaType)
{
    luaL_getmetatable(L, toluaType);
    const bool bound = lua_istable(L, -1);
    lua_pop(L, 1);
    return bound;
}

// tolua++ boxes an address once, in the "tolua_ubox" table of the type's metatable (shared by the types
// bound below it) or else of the registry. The box that Lua may still hold for a state that goes is
// emptied, so a later call through it is refused as "invalid 'self'", and dropped from the table, so an
// object made later at the same address gets a box of its own.
void ForgetBoxedSelf(lua_State* L, void* self)
{
    luaL_getmetatable(L, kToluaType);
    if (lua_istable(L, -1))
    {
        lua_pushstring(L, "tolua_ubox");
        lua_rawget(L, -2);
    }
    else
        lua_pushnil(L);
    lua_remove(L, -2);
    if (!lua_istable(L, -1))
    {
        lua_pop(L, 1);
        lua_pushstring(L, "tolua_ubox");
        lua_rawget(L, LUA_REGISTRYINDEX);
    }
    if (lua_istable(L, -1))
    {
        lua_pushlightuserdata(L, self);
        lua_rawget(L, -2);
        if (auto* box = static_cast<void**>(lua_touserdata(L, -1)))
            *box = nullptr;
        lua_pop(L, 1);
        lua_pushlightuserdata(L, self);
        lua_pushnil(L);
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);
}

// The state machine owns its states: a script that took ownership of its "cself" (tolua.takeownership)
// would have the collector delete the state under the machine. tolua++ keeps the objects it is to delete
// in the registry's "tolua_gc" table; the state takes itself out of it.
void KeepOwnership(lua_State* L, void* self)
{
    lua_pushstring(L, "tolua_gc");
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1))
    {
        lua_pushlightuserdata(L, self);
        lua_pushnil(L);
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);
}
} // namespace

CF_IMPLEMENT_CLASS(ScriptedState, "ScriptedState", 1)

void ScriptedState::Describe(CF::ClassBuilder<ScriptedState>& /*c*/) {}

ScriptedState::~ScriptedState()
{
    // A state deleted while current still has its table in the host.
    if (Scripting::ScriptingManager* host = Scripting::ScriptingManager::Inst())
    {
        host->ReleaseRegistryTable(this);
        KeepOwnership(host->GetLuaState(), this);
        ForgetBoxedSelf(host->GetLuaState(), this);
    }
}

void ScriptedState::SetScriptFileName(const System::TString& fileName)
{
    if (&fileName != &m_ScriptFileName)
        m_ScriptFileName = fileName;
}

void ScriptedState::BeginState(const System::TString& previousName)
{
    Scripting::ScriptingManager* host = Host(Name);
    if (!host)
        return;
    lua_State* L = host->GetLuaState();

    host->CollectGarbage();
    m_MemoryBefore = host->GetMemoryUsed();

    host->PushRegistryTable(this);
    pushScriptResult_(*host);
    m_HasUpdate = false;
    if (host->GetField(-1, "Update"))
    {
        m_HasUpdate = lua_type(L, -1) == LUA_TFUNCTION;
        lua_pop(L, 1);
    }

    pushSelfUserData_(*host);
    host->SetField(-2, "cself");
    // The registry table is the host's own: a script's metamethods cannot reach it.
    lua_pushstring(L, "state");
    lua_insert(L, -2);
    lua_rawset(L, -3);
    lua_pop(L, 1);

    lua_pushstring(L, previousName.c_str());
    const int height = lua_gettop(L);
    host->RunString("require(\"lgame\") return lgame.GetChangeStateParameters()", 0, LUA_MULTRET);
    const int parameterCount = lua_gettop(L) - height;
    callStateFunction_("BeginState", 1 + parameterCount, 0, true);
}

void ScriptedState::EndState(const System::TString& nextName)
{
    Scripting::ScriptingManager* host = Host(Name);
    if (!host)
        return;
    lua_pushstring(host->GetLuaState(), nextName.c_str());
    callStateFunction_("EndState", 1, 0, true);
    host->ReleaseRegistryTable(this);
    KeepOwnership(host->GetLuaState(), this);

    host->CollectGarbage();
    const std::uint32_t after = host->GetMemoryUsed();
    Tprintf("Lua memory usage for state \"%s\" : %d before, %d after (diff = %d)\n", Name.c_str(),
            static_cast<int>(m_MemoryBefore), static_cast<int>(after),
            static_cast<int>(after) - static_cast<int>(m_MemoryBefore));
}

void ScriptedState::Update(float step, bool /*flag*/)
{
    if (!m_HasUpdate)
        return;
    Scripting::ScriptingManager* host = Host(Name);
    if (!host)
        return;
    lua_pushnumber(host->GetLuaState(), step);
    callStateFunction_("Update", 1, 0, true);
}

const char* ScriptedState::GetToluaType() const
{
    return nullptr;
}

void ScriptedState::ScriptedEvent(const System::TString& functionName)
{
    callStateFunction_(functionName.c_str(), 0, 0, true);
}

System::TString ScriptedState::ScriptedEventString(const System::TString& functionName)
{
    if (!callStateFunction_(functionName.c_str(), 0, 1, true))
        return System::TString();
    lua_State* L = Scripting::ScriptingManager::Inst()->GetLuaState();
    // Only strings and numbers have a text form; anything else reads as the empty text.
    System::TString result = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
    lua_pop(L, 1);
    return result;
}

Scripting::ScriptObject ScriptedState::getSelf_()
{
    Scripting::ScriptingManager* host = Host(Name);
    if (!host)
        return Scripting::ScriptObject();
    lua_State* L = host->GetLuaState();
    pushLuaObject_(*host);
    Scripting::ScriptObject self(L, -1);
    lua_pop(L, 1);
    return self;
}

void ScriptedState::bindLuaDelegateToStateFunction_(const System::TString& functionName,
                                                    KWZDelegate::detail::LuaDelegateBase& delegate)
{
    Scripting::ScriptingManager* host = Host(Name);
    if (!host)
        return;
    lua_State* L = host->GetLuaState();
    if (!pushLuaObject_(*host) || !host->GetField(-1, functionName.c_str()))
        lua_pushnil(L);
    delegate.bindLua_(L, -1, nullptr);
    lua_pop(L, 2);
}

bool ScriptedState::callStateFunction_(const char* functionName, int argCount, int resultCount,
                                       bool passObject)
{
    Scripting::ScriptingManager* host = Host(Name);
    if (!host)
        return false;
    lua_State* L = host->GetLuaState();
    // Room for the object and the function above arguments that may fill the stack (change parameters).
    if (!lua_checkstack(L, 3))
    {
        Tprintf("ERROR> GameState: no Lua stack left to call \"%s\" of state \"%s\"\n", functionName,
                Name.c_str());
        lua_pop(L, argCount);
        return false;
    }
    if (!pushLuaObject_(*host))
    {
        Tprintf("ERROR> GameState: state \"%s\" is not current; \"%s\" is not called\n", Name.c_str(),
                functionName);
        lua_pop(L, argCount + 1);
        return false;
    }
    if (!host->GetField(-1, functionName))
    {
        lua_pop(L, argCount + 1);
        return false;
    }
    // Only a missing field is reported here; any other value goes to the protected call, which calls
    // callable tables and reports the rest.
    if (lua_isnil(L, -1))
    {
        Tprintf("ERROR> GameState: the script of state \"%s\" has no function \"%s\"\n", Name.c_str(),
                functionName);
        lua_pop(L, argCount + 2);
        return false;
    }
    lua_insert(L, -(argCount + 2));
    if (passObject)
    {
        lua_insert(L, -(argCount + 1));
        ++argCount;
    }
    else
    {
        lua_pop(L, 1);
    }
    return host->ProtectedCall(argCount, resultCount);
}

bool ScriptedState::pushLuaObject_(Scripting::ScriptingManager& host)
{
    lua_State* L = host.GetLuaState();
    host.PushRegistryTable(this);
    lua_pushstring(L, "state");
    lua_rawget(L, -2);
    lua_remove(L, -2);
    return lua_istable(L, -1);
}

// Runs the state's script and leaves its result, the state's Lua object, on the stack. A script that does
// not run or returns no table gets an empty object, so the state's calls never index a non-table.
void ScriptedState::pushScriptResult_(Scripting::ScriptingManager& host)
{
    lua_State* L = host.GetLuaState();
    const System::TString path = kScriptFolder + m_ScriptFileName;
    if (!host.RunScript(path.c_str(), 1))
    {
        Tprintf(
            "ERROR> GameState: the script \"%s\" of state \"%s\" failed; the state has an empty Lua object\n",
            path.c_str(), Name.c_str());
        lua_newtable(L);
    }
    else if (!lua_istable(L, -1))
    {
        Tprintf("ERROR> GameState: the script \"%s\" of state \"%s\" returned a %s, not a table; the state "
                "has an "
                "empty Lua object\n",
                path.c_str(), Name.c_str(), luaL_typename(L, -1));
        lua_pop(L, 1);
        lua_newtable(L);
    }
}

// Pushes the state as a tolua++ user datum, cast to GetToluaType when a derived state names its own type.
// tolua++ 1.0.93 is asked only about types it knows: for others it indexes a missing metatable and crashes.
void ScriptedState::pushSelfUserData_(Scripting::ScriptingManager& host)
{
    lua_State* L = host.GetLuaState();
    if (!IsBoundType(L, kToluaType))
    {
        Tprintf(
            "ERROR> GameState: the Lua module \"GameState\" is not open; \"cself\" of state \"%s\" is nil\n",
            Name.c_str());
        lua_pushnil(L);
        return;
    }
    tolua_pushusertype(L, this, kToluaType);
    const char* toluaType = GetToluaType();
    if (!toluaType)
        return;
    if (!IsBoundType(L, toluaType))
    {
        Tprintf(
            "ERROR> GameState: tolua++ does not know the type \"%s\" of state \"%s\"; \"cself\" keeps the "
            "type \"%s\"\n",
            toluaType, Name.c_str(), kToluaType);
        return;
    }
    // Scripts can change the globals and the tolua table, metamethods included.
    if (!host.GetField(LUA_GLOBALSINDEX, "tolua"))
        lua_pushnil(L);
    if (!lua_istable(L, -1) || !host.GetField(-1, "cast"))
        lua_pushnil(L);
    lua_remove(L, -2);
    lua_pushvalue(L, -2);
    lua_pushstring(L, toluaType);
    // Stack: datum, cast, datum, type name. A failed cast keeps the plain datum.
    if (host.ProtectedCall(2, 1))
        lua_remove(L, -2);
}

} // namespace GameState
