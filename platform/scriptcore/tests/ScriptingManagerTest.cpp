/*
 * Exercises the host against a live Lua state: running text and files, calling functions, finding
 * modules, refusing precompiled chunks, reaching fields, keeping tables per object and measuring
 * memory. The usual pattern is to put values on the Lua stack, make the call, then check its
 * results, the stack height and the captured log. The height matters as much as the results, since
 * a call that leaves or takes one value too many would shift what later code finds.
 */
#include "Scripting/ScriptingManager.h"
#include "support/ScriptHostTest.h"

#include <lua.hpp>

#include <string>

namespace
{

using ScriptingTest::ScriptHostTest;

class ScriptingManagerTest : public ScriptHostTest
{
protected:
    // An unset global gives the marker text, which the tests on precompiled chunks use to show
    // that nothing ran.
    std::string GlobalString(const char* name)
    {
        lua_getglobal(L(), name);
        const std::string value = lua_isstring(L(), -1) ? lua_tostring(L(), -1) : "<not a string>";
        lua_pop(L(), 1);
        return value;
    }
};

// Arguments 2 and 5 reach the chunk as ..., giving 2 + 5 = 7 and 2 * 5 = 10. LUA_MULTRET keeps all
// three results; a fixed count cuts the list or fills it up with nil, as the two later calls show.
TEST_F(ScriptingManagerTest, RunStringPassesArgumentsAndKeepsTheAskedResults)
{
    lua_pushnumber(L(), 2);
    lua_pushnumber(L(), 5);
    ASSERT_TRUE(Host().RunString("local a, b = ... return a + b, a * b, 'x'", 2, LUA_MULTRET));
    ASSERT_EQ(lua_gettop(L()), 3);
    EXPECT_EQ(lua_tonumber(L(), 1), 7);
    EXPECT_EQ(lua_tonumber(L(), 2), 10);
    EXPECT_STREQ(lua_tostring(L(), 3), "x");
    lua_settop(L(), 0);

    ASSERT_TRUE(Host().RunString("return 1, 2, 3", 0, 1));
    EXPECT_EQ(lua_gettop(L()), 1);
    lua_settop(L(), 0);

    ASSERT_TRUE(Host().RunString("return", 0, 2));
    EXPECT_EQ(lua_gettop(L()), 2);
    EXPECT_TRUE(lua_isnil(L(), 1) && lua_isnil(L(), 2));
    lua_settop(L(), 0);
    EXPECT_EQ(m_Log.Text(), "");
}

// Whatever fails, the call consumes its arguments, leaves no result and logs the Lua message.
TEST_F(ScriptingManagerTest, FailuresAreLoggedAndLeaveTheStackBalanced)
{
    struct Case
    {
        const char* text;
        const char* logged;
    };
    // The first case fails while loading and the others while running, so both ways of dropping
    // the arguments are tried. The raised table has no text, so its type is logged instead.
    const Case cases[] = {
        {"return +", "ERROR> Lua: [string \"return +\"]:1: unexpected symbol near '+'\n"},
        {"error('broken')", "ERROR> Lua: [string \"error('broken')\"]:1: broken\n"},
        {"error({})", "ERROR> Lua: error object is a table value\n"},
        {"local t = nil; return t.x", "attempt to index local 't' (a nil value)\n"},
    };
    for (const Case& c : cases)
    {
        TestSupport::LogCapture log;
        // This value belongs to the caller: after the failure it alone must remain, so the height
        // falls from 3 to 1.
        lua_pushstring(L(), "below");
        lua_pushnumber(L(), 1);
        lua_pushnumber(L(), 2);
        EXPECT_FALSE(Host().RunString(c.text, 2, LUA_MULTRET)) << c.text;
        EXPECT_EQ(lua_gettop(L()), 1) << c.text;
        EXPECT_TRUE(log.Contains(c.logged)) << c.text << " logged " << log.Text();
        lua_settop(L(), 0);
    }
}

TEST_F(ScriptingManagerTest, AnErrorRaisedWhileCollectingIsLoggedAndCollectingGoesOn)
{
    // In Lua 5.1 tables have no finalizer, so newproxy supplies a userdata with its own metatable.
    // It is garbage as soon as the chunk ends.
    ASSERT_TRUE(Host().RunString(
        "local p = newproxy(true) getmetatable(p).__gc = function() error('in gc') end", 0, 0));
    TestSupport::LogCapture log;
    Host().CollectGarbage();
    EXPECT_TRUE(log.Contains("ERROR> Lua: [string")) << log.Text();
    EXPECT_TRUE(log.Contains("in gc")) << log.Text();
    // The host still runs scripts.
    EXPECT_TRUE(Host().RunString("return 1", 0, 0));
}

TEST_F(ScriptingManagerTest, ProtectedCallCallsTheFunctionBelowItsArguments)
{
    ASSERT_TRUE(Host().RunString("function Pair(a, b) return b, a end", 0, 0));
    lua_getglobal(L(), "Pair");
    lua_pushstring(L(), "a");
    lua_pushstring(L(), "b");
    ASSERT_TRUE(Host().ProtectedCall(2, 2));
    ASSERT_EQ(lua_gettop(L()), 2);
    EXPECT_STREQ(lua_tostring(L(), 1), "b");
    EXPECT_STREQ(lua_tostring(L(), 2), "a");
    lua_settop(L(), 0);

    // An unset global pushes nil, which fails in the call itself, before a line of Lua has run;
    // the nil is consumed as a function would be.
    lua_getglobal(L(), "Missing");
    EXPECT_FALSE(Host().ProtectedCall(0, 1));
    EXPECT_EQ(lua_gettop(L()), 0);
    EXPECT_TRUE(m_Log.Contains("ERROR> Lua: attempt to call a nil value\n"));
}

TEST_F(ScriptingManagerTest, RunScriptReadsTheGameDataFolderAndPackages)
{
    // One script lies in the folder and one in a package, and RunScript must reach both by the
    // same kind of path. The packaged one gets no arguments, so ... or 'package' yields 'package'.
    WriteGameFile("SCRIPTS/folder.lua", "FromFolder = 'folder' return 'done'");
    ASSERT_NO_FATAL_FAILURE(
        MountPackage({{"SCRIPTS/GameStates/packaged.lua", "FromPackage = ... or 'package'"}}));

    ASSERT_TRUE(Host().RunScript("SCRIPTS/folder.lua", 1));
    EXPECT_STREQ(lua_tostring(L(), -1), "done");
    lua_settop(L(), 0);
    ASSERT_TRUE(Host().RunScript("SCRIPTS/GameStates/packaged.lua", 0));
    EXPECT_EQ(lua_gettop(L()), 0);

    EXPECT_EQ(GlobalString("FromFolder"), "folder");
    EXPECT_EQ(GlobalString("FromPackage"), "package");
    EXPECT_EQ(m_Log.Text(), "");
}

TEST_F(ScriptingManagerTest, RunScriptNamesTheFileInItsErrors)
{
    WriteGameFile("SCRIPTS/broken.lua", "local x = \n\n = 3");
    WriteGameFile("SCRIPTS/raises.lua", "\nerror('raised here')");

    EXPECT_FALSE(Host().RunScript("SCRIPTS/missing.lua", 1));
    EXPECT_FALSE(Host().RunScript("SCRIPTS/broken.lua", 1));
    EXPECT_FALSE(Host().RunScript("SCRIPTS/raises.lua", 1));
    EXPECT_EQ(lua_gettop(L()), 0);
    EXPECT_TRUE(m_Log.Contains("ERROR> Lua: cannot read script 'SCRIPTS/missing.lua'\n"));
    EXPECT_TRUE(m_Log.Contains("ERROR> Lua: SCRIPTS/broken.lua:3: unexpected symbol near '='\n"));
    EXPECT_TRUE(m_Log.Contains("ERROR> Lua: SCRIPTS/raises.lua:2: raised here\n"));
}

// The dot in ui.menu becomes a slash, so it is read from SCRIPTS/ui/menu.lua. The absent module
// and the one that does not compile fail differently: for the first the searcher returns a line
// that require puts into its own error, for the second it raises the error itself.
TEST_F(ScriptingManagerTest, RequireFindsModulesInTheGameData)
{
    ASSERT_NO_FATAL_FAILURE(MountPackage({
        {"SCRIPTS/lgame.lua", "lgame = { Name = 'lgame' } return lgame"},
        {"SCRIPTS/ui/menu.lua", "return { Name = 'ui.menu' }"},
        {"SCRIPTS/bad.lua", "return {"},
    }));

    ASSERT_TRUE(Host().RunString("Loaded = require('lgame').Name .. ' ' .. require('ui.menu').Name", 0, 0));
    EXPECT_EQ(GlobalString("Loaded"), "lgame ui.menu");
    // Loaded once: a second require returns the same table.
    ASSERT_TRUE(Host().RunString("Same = tostring(require('lgame') == lgame)", 0, 0));
    EXPECT_EQ(GlobalString("Same"), "true");

    EXPECT_FALSE(Host().RunString("require('nomodule')", 0, 0));
    EXPECT_TRUE(m_Log.Contains("no file 'SCRIPTS/nomodule.lua' in the game data"));
    EXPECT_FALSE(Host().RunString("require('bad')", 0, 0));
    EXPECT_TRUE(m_Log.Contains("error loading module 'bad' from file 'SCRIPTS/bad.lua':"));
    EXPECT_EQ(lua_gettop(L()), 0);
}

// The chunk "Ran=1" as Lua 5.1 on this machine precompiles it (string.dump).
const char kPrecompiled[] = "\x1BLuaQ\0\x01\x04\x08\x04\x08\0"             // header
                            "\x02\0\0\0\0\0\0\0=\0"                        // source "="
                            "\0\0\0\0\0\0\0\0"                             // first and last line
                            "\0\0\x02\x02"                                 // no upvalues, vararg
                            "\x03\0\0\0\x01\x40\0\0\x07\0\0\0\x1E\0\x80\0" // LOADK, SETGLOBAL, RETURN
                            "\x02\0\0\0\x04\x04\0\0\0\0\0\0\0Ran\0\x03\0\0\0\0\0\0\xF0\x3F" // "Ran" and 1
                            "\0\0\0\0"                                                      // no functions
                            "\x03\0\0\0\x01\0\0\0\x01\0\0\0\x01\0\0\0\0\0\0\0\0\0\0\0";     // line info

TEST_F(ScriptingManagerTest, PrecompiledChunksAreRefused)
{
    // The length is passed because the bytes contain zeros; the - 1 leaves out the terminator the
    // literal adds.
    WriteGameFile("SCRIPTS/compiled.lua", std::string(kPrecompiled, sizeof(kPrecompiled) - 1));

    EXPECT_FALSE(Host().RunScript("SCRIPTS/compiled.lua", 0));
    EXPECT_EQ(m_Log.Text(),
              "ERROR> Lua: script 'SCRIPTS/compiled.lua' is precompiled; only source text is run\n");
    EXPECT_FALSE(Host().RunString("require('compiled')", 0, 0));
    EXPECT_TRUE(
        m_Log.Contains("ERROR> Lua: error loading module 'compiled' from file 'SCRIPTS/compiled.lua':\n\t"
                       "script 'SCRIPTS/compiled.lua' is precompiled; only source text is run\n"))
        << m_Log.Text();
    EXPECT_EQ(GlobalString("Ran"), "<not a string>");
    EXPECT_EQ(lua_gettop(L()), 0);
}

// Every loader a script can reach takes source text only, and says why it refused.
TEST_F(ScriptingManagerTest, ScriptsLoadSourceTextOnly)
{
    WriteGameFile("SCRIPTS/compiled.lua", std::string(kPrecompiled, sizeof(kPrecompiled) - 1));
    WriteGameFile("SCRIPTS/plain.lua", "return 'plain'");
    ASSERT_TRUE(Host().RunString("Compiled = string.dump(function() Ran = 1 end)", 0, 0));
    struct Case
    {
        const char* chunk;
        const char* result;
        const char* logged;
    };
    // Picking the second value with select gives the message that follows nil. The reader case
    // cuts the dump after its third byte, inside the four-byte signature, so the signature is
    // whole only once the pieces are joined. dofile raises its message instead of answering nil,
    // so pcall catches it and the log stays empty; ordinary load failures are not logged either.
    // The last case counts the two searchers left, package.preload's and the one for the game
    // data.
    const Case cases[] = {
        {"return select(2, loadstring(Compiled))",
         "script '(string)' is precompiled; only source text is run",
         "ERROR> Lua: script '(string)' is precompiled; only source text is run\n"},
        {"return select(2, loadstring(Compiled, '=level'))",
         "script 'level' is precompiled; only source text is run",
         "ERROR> Lua: script 'level' is precompiled; only source text is run\n"},
        {"local parts = { Compiled:sub(1, 3), Compiled:sub(4) } local i = 0 "
         "return select(2, load(function() i = i + 1 return parts[i] end))",
         "script '(load)' is precompiled; only source text is run",
         "ERROR> Lua: script '(load)' is precompiled; only source text is run\n"},
        {"return select(2, loadfile('SCRIPTS/compiled.lua'))",
         "script 'SCRIPTS/compiled.lua' is precompiled; only source text is run",
         "ERROR> Lua: script 'SCRIPTS/compiled.lua' is precompiled; only source text is run\n"},
        {"return select(2, pcall(dofile, 'SCRIPTS/compiled.lua'))",
         "script 'SCRIPTS/compiled.lua' is precompiled; only source text is run", ""},
        // Source text still loads, from strings, readers and the game data.
        {"return loadstring('return 1 + 1')()", "2", ""},
        {"local done = false return load(function() if not done then done = true return 'return 3' end "
         "end)()",
         "3", ""},
        {"return loadfile('SCRIPTS/plain.lua')()", "plain", ""},
        {"return dofile('SCRIPTS/plain.lua')", "plain", ""},
        {"return select(2, loadstring('return +'))", "[string \"return +\"]:1: unexpected symbol near '+'",
         ""},
        {"return select(2, loadfile('SCRIPTS/none.lua'))", "cannot read script 'SCRIPTS/none.lua'", ""},
        // Nothing reaches the disk or native libraries past the game data.
        {"return tostring(package.loadlib) .. ' ' .. #package.loaders", "nil 2", ""},
    };
    for (const Case& c : cases)
    {
        TestSupport::LogCapture log;
        EXPECT_EQ(RunForText(c.chunk), c.result) << c.chunk;
        EXPECT_EQ(log.Text(), c.logged) << c.chunk;
    }
    EXPECT_EQ(GlobalString("Ran"), "<not a string>");

    TestSupport::LogCapture log;
    // As a C string the dump ends at its first zero byte, but the refusal depends on the first
    // byte only, so what is left is still refused.
    EXPECT_FALSE(Host().RunString(GlobalString("Compiled").c_str(), 0, 0));
    EXPECT_TRUE(log.Contains("is precompiled; only source text is run")) << log.Text();
}

// Fields of a script's table are read and written as Lua does, its metamethods inside a protected call.
TEST_F(ScriptingManagerTest, FieldsAreReachedThroughMetamethodsInProtectedCalls)
{
    // Derived finds Inherited through its __index table; Strict raises on reads and writes of
    // absent fields.
    ASSERT_TRUE(Host().RunString("local base = { Inherited = 'base' } "
                                 "Derived = setmetatable({}, { __index = base }) "
                                 "Strict = setmetatable({}, { __index = function() error('no field') end, "
                                 "__newindex = function() error('read only') end })",
                                 0, 0));
    lua_getglobal(L(), "Derived");
    ASSERT_TRUE(Host().GetField(-1, "Inherited"));
    EXPECT_STREQ(lua_tostring(L(), -1), "base");
    lua_pop(L(), 1);
    // With the new value on top the table has moved to -2; SetField pops the value, so the table
    // is at -1 again for the read.
    lua_pushstring(L(), "set");
    ASSERT_TRUE(Host().SetField(-2, "Own"));
    ASSERT_TRUE(Host().GetField(-1, "Own"));
    EXPECT_STREQ(lua_tostring(L(), -1), "set");
    lua_settop(L(), 0);
    EXPECT_EQ(m_Log.Text(), "");

    // A raising metamethod is logged; the value to set is consumed either way.
    lua_getglobal(L(), "Strict");
    // Nothing is pushed on failure, so Strict is still on top when the next value goes above it.
    EXPECT_FALSE(Host().GetField(-1, "Missing"));
    lua_pushstring(L(), "value");
    EXPECT_FALSE(Host().SetField(-2, "Missing"));
    EXPECT_EQ(lua_gettop(L()), 1);
    lua_settop(L(), 0);
    EXPECT_TRUE(m_Log.Contains(": no field\n"));
    EXPECT_TRUE(m_Log.Contains(": read only\n"));
}

TEST_F(ScriptingManagerTest, RegistryTablesArePerObjectUntilReleased)
{
    // The two integers lend their addresses as keys; their values are not read.
    int first = 0;
    int second = 0;

    Host().PushRegistryTable(&first);
    lua_pushstring(L(), "kept");
    lua_setfield(L(), -2, "state");
    lua_pop(L(), 1);

    Host().PushRegistryTable(&second);
    lua_getfield(L(), -1, "state");
    EXPECT_TRUE(lua_isnil(L(), -1));
    lua_pop(L(), 2);

    Host().PushRegistryTable(&first);
    lua_getfield(L(), -1, "state");
    EXPECT_STREQ(lua_tostring(L(), -1), "kept");
    lua_pop(L(), 2);

    Host().ReleaseRegistryTable(&first);
    // After the release the same address gets a new empty table, so the old field must not return.
    Host().PushRegistryTable(&first);
    lua_getfield(L(), -1, "state");
    EXPECT_TRUE(lua_isnil(L(), -1));
    lua_pop(L(), 2);
    EXPECT_EQ(lua_gettop(L()), 0);
}

TEST_F(ScriptingManagerTest, MemoryUsedFollowsWhatTheStateHolds)
{
    Host().CollectGarbage();
    const auto before = Host().GetMemoryUsed();
    int owner = 0;
    Host().PushRegistryTable(&owner);
    ASSERT_TRUE(Host().RunString("local t = {} for i = 1, 10000 do t[i] = i end return t", 0, 1));
    lua_setfield(L(), -2, "big");
    // The stack must hold neither table, or the collection after the release could not free them.
    lua_pop(L(), 1);
    Host().CollectGarbage();
    const auto held = Host().GetMemoryUsed();
    // 10000 numbers of 8 bytes give the lower bound of 80000 bytes; after the release the reading
    // must be back within 1024 bytes of the start.
    EXPECT_GT(held, before + 10000 * sizeof(double));

    Host().ReleaseRegistryTable(&owner);
    Host().CollectGarbage();
    EXPECT_LT(Host().GetMemoryUsed(), before + 1024);
}

} // namespace
