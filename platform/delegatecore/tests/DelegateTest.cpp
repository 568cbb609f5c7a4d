/*
 * Checks delegates bound to C++ member functions and to Lua functions: calls, copies, rebinding,
 * errors and lifetimes. A typical Lua test defines a global function through the host, binds it,
 * calls the delegate from C++ and reads the effect back from the result or from a Lua global.
 * Several tests also expect an empty Lua stack at the end, so a binding or call that leaves a
 * value behind fails them.
 */
#include "KWZDelegate/Delegate.h"
#include "support/ScriptHostTest.h"

#include <lua.hpp>

namespace
{

using KWZDelegate::KWZDelegate0;
using KWZDelegate::KWZDelegate1;
using KWZDelegate::KWZDelegate3;

// Target of the member bindings, with one method that changes it and one const method.
struct Counter
{
    int total = 0;
    void Add(int amount) { total += amount; }
    int Get() const { return total; }
};

class DelegateTest : public ScriptingTest::ScriptHostTest
{
protected:
    // Pushes the global function `name` and binds delegate to it the way the bindings do.
    void BindGlobal(KWZDelegate::detail::LuaDelegateBase& delegate, const char* name)
    {
        lua_getglobal(L(), name);
        // The absolute index still names the function if more values are pushed above it. The pop
        // afterwards leaves the stack as it was found.
        delegate.bindLua_(L(), lua_gettop(L()), nullptr);
        lua_pop(L(), 1);
    }
    std::string Global(const char* name)
    {
        lua_getglobal(L(), name);
        const std::string value = lua_isstring(L(), -1) ? lua_tostring(L(), -1) : "<none>";
        lua_pop(L(), 1);
        return value;
    }
};

TEST_F(DelegateTest, EmptyDelegatesDoNothingAndGiveTheDefault)
{
    KWZDelegate0<void> nothing;
    KWZDelegate1<int, int> number;
    EXPECT_TRUE(nothing.IsEmpty());
    nothing();
    EXPECT_EQ(number(4), 0);
}

TEST_F(DelegateTest, MemberBindingsCallTheObject)
{
    Counter counter;
    KWZDelegate1<int, void> add(&counter, &Counter::Add);
    // The const pointer binds a const object, and a const delegate must still be callable.
    const KWZDelegate0<int> get(static_cast<const Counter*>(&counter), &Counter::Get);
    KWZDelegate1<int, void> copy = add;

    add(3);
    copy(4);
    EXPECT_FALSE(add.IsEmpty());
    // The original and its copy hold the same object, so 3 and 4 add up in one counter.
    EXPECT_EQ(counter.total, 7);
    EXPECT_EQ(get(), 7);
}

TEST_F(DelegateTest, LuaBindingsPassArgumentsAndConvertTheResult)
{
    ASSERT_TRUE(
        Host().RunString("function Join(a, b, c) Seen = a .. ' ' .. tostring(b) .. ' ' .. c return 9.75 end"
                         " function Name() return 'lua' end",
                         0, 0));
    KWZDelegate3<int, bool, System::TString, int> join;
    BindGlobal(join, "Join");
    KWZDelegate0<System::TString> name;
    BindGlobal(name, "Name");

    // The 9.75 that Lua returns loses its fraction on the way to int.
    EXPECT_EQ(join(5, true, System::TString("x")), 9);
    EXPECT_EQ(Global("Seen"), "5 true x");
    EXPECT_EQ(name(), "lua");
    EXPECT_EQ(lua_gettop(L()), 0);
}

TEST_F(DelegateTest, CopiesKeepTheFunctionAfterLuaDropsIt)
{
    ASSERT_TRUE(Host().RunString("function Mark() Marks = (Marks or 0) + 1 end", 0, 0));
    KWZDelegate0<void> original;
    BindGlobal(original, "Mark");
    KWZDelegate0<void> copy = original;
    // With the original cleared and the global set to nil, only the copy can keep the function
    // alive through the collection.
    original.Clear();
    ASSERT_TRUE(Host().RunString("Mark = nil", 0, 0));
    Host().CollectGarbage();

    EXPECT_TRUE(original.IsEmpty());
    copy();
    copy();
    EXPECT_EQ(Global("Marks"), "2");
}

TEST_F(DelegateTest, ABindingReplacesTheOther)
{
    Counter counter;
    ASSERT_TRUE(Host().RunString("function Take(n) Taken = n end", 0, 0));
    KWZDelegate1<int, void> delegate(&counter, &Counter::Add);
    BindGlobal(delegate, "Take");
    delegate(2);
    EXPECT_EQ(Global("Taken"), "2");
    EXPECT_EQ(counter.total, 0);

    delegate.Bind(&counter, &Counter::Add);
    delegate(3);
    EXPECT_EQ(counter.total, 3);
    EXPECT_EQ(Global("Taken"), "2");
}

TEST_F(DelegateTest, NilOrIndexZeroLeavesTheDelegateUnbound)
{
    KWZDelegate0<void> delegate;
    lua_pushnil(L());
    delegate.bindLua_(L(), -1, nullptr);
    lua_pop(L(), 1);
    EXPECT_TRUE(delegate.IsEmpty());
    // Index 0 is never a stack slot in Lua, so it stands for no function at all.
    delegate.bindLua_(L(), 0, nullptr);
    EXPECT_TRUE(delegate.IsEmpty());
    EXPECT_EQ(lua_gettop(L()), 0);
}

TEST_F(DelegateTest, ALuaErrorIsLoggedAndGivesTheDefault)
{
    ASSERT_TRUE(Host().RunString("function Fail(n) error('failed with ' .. n) end", 0, 0));
    KWZDelegate1<int, int> fail;
    BindGlobal(fail, "Fail");
    EXPECT_EQ(fail(3), 0);
    // The chunk name between these two pieces of the message is left unchecked.
    EXPECT_TRUE(m_Log.Contains("ERROR> Lua: [string "));
    EXPECT_TRUE(m_Log.Contains("]:1: failed with 3\n"));
    EXPECT_EQ(lua_gettop(L()), 0);
}

// A function found on a coroutine is anchored on the call state and still runs once the coroutine is gone.
TEST_F(DelegateTest, FunctionsFromACoroutineRunOnTheCallState)
{
    ASSERT_TRUE(Host().RunString(
        "Thread = coroutine.create(function() coroutine.yield(function() Ran = 'yes' end) end)", 0, 0));
    lua_getglobal(L(), "Thread");
    lua_State* thread = lua_tothread(L(), -1);
    // The global still holds the thread, so it survives this pop.
    lua_pop(L(), 1);
    ASSERT_EQ(lua_resume(thread, 0), LUA_YIELD);

    KWZDelegate0<void> delegate;
    // The function the coroutine yielded is on top of the thread's own stack.
    delegate.bindLua_(thread, -1, L());
    lua_pop(thread, 1);
    ASSERT_TRUE(Host().RunString("Thread = nil", 0, 0));
    Host().CollectGarbage();

    delegate();
    EXPECT_EQ(Global("Ran"), "yes");
}

TEST_F(DelegateTest, MayOutliveTheHost)
{
    ASSERT_TRUE(Host().RunString("function Noop() end", 0, 0));
    auto* delegate = new KWZDelegate0<void>();
    BindGlobal(*delegate, "Noop");
    Scripting::ScriptingManager::DestroyInst();
    Scripting::ScriptingManager::CreateInst();
    // The delete comes after the host it was bound in has gone and a new one has taken its place;
    // the run below checks that the new host still works.
    delete delegate;
    EXPECT_TRUE(Host().RunString("return 1", 0, 1));
    lua_pop(L(), 1);
}

} // namespace
