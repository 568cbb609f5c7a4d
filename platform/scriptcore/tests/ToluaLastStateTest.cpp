/*
 * Checks which Lua state tolua_getLastLuaState reports after bound calls. Scripts call Probe:Touch
 * on the main state or in a coroutine, and the tests compare the state seen with the expected one.
 * The last test reads the wrapper's argument error from the captured log.
 */
#include "Probe.h"

#include "Scripting/ToluaLastState.h"
#include "support/ScriptHostTest.h"

#include <lua.hpp>

namespace
{

using ScriptingTest::Probe;

class ToluaLastStateTest : public ScriptingTest::ScriptHostTest
{
protected:
    void SetUp() override
    {
        ScriptHostTest::SetUp();
        tolua_Probe_open(L());
        // The field is static and outlives a test, so a pointer left earlier could pass for a new
        // one.
        Probe::s_SeenState = nullptr;
    }
};

TEST_F(ToluaLastStateTest, IsTheStateOfTheLastBindingCall)
{
    ASSERT_TRUE(Host().RunString("ScriptingTest.Probe:Touch()", 0, 0));
    EXPECT_EQ(Probe::s_SeenState, L());

    // From a coroutine the wrapper runs on the coroutine's own state.
    ASSERT_TRUE(Host().RunString("Thread = coroutine.create(function() ScriptingTest.Probe:Touch() end)"
                                 " coroutine.resume(Thread)",
                                 0, 0));
    lua_getglobal(L(), "Thread");
    lua_State* thread = lua_tothread(L(), -1);
    // The global still refers to the coroutine, so the pointer stays valid after the pop.
    lua_pop(L(), 1);
    EXPECT_NE(thread, L());
    EXPECT_EQ(Probe::s_SeenState, thread);
    EXPECT_EQ(tolua_getLastLuaState(), thread);
}

TEST_F(ToluaLastStateTest, IsClearedWhenTheHostClosesItsState)
{
    ASSERT_TRUE(Host().RunString("ScriptingTest.Probe:Touch()", 0, 0));
    ASSERT_EQ(tolua_getLastLuaState(), L());
    Scripting::ScriptingManager::DestroyInst();
    EXPECT_EQ(tolua_getLastLuaState(), nullptr);
    Scripting::ScriptingManager::CreateInst();
}

TEST_F(ToluaLastStateTest, GeneratedWrappersKeepTheirArgumentChecks)
{
    // The object is argument 1, so the extra number is argument #2.
    EXPECT_FALSE(Host().RunString("ScriptingTest.Probe:Touch(1)", 0, 0));
    // tolua++ turns the wrapper's "#ferror in function 'Touch'." into this text with the argument record.
    EXPECT_TRUE(
        m_Log.Contains("error in function 'Touch'.\n     argument #2 is 'number'; '[no object]' expected."))
        << m_Log.Text();
}

} // namespace
