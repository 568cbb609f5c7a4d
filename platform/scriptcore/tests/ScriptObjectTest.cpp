/*
 * Checks how long a handle keeps its Lua value alive: through garbage collection, copies, moves
 * and the end of the host it was made on. Typically a chunk returns a value, the test wraps it in
 * a handle and pops it, so the handle's registry reference is what keeps the value from then on.
 * Stack counts and memory readings show what was left behind.
 */
#include "Scripting/ScriptObject.h"
#include "support/ScriptHostTest.h"

#include <lua.hpp>

#include <utility>

namespace
{

using ScriptingTest::ScriptHostTest;

class ScriptObjectTest : public ScriptHostTest
{
protected:
    // The field "Name" of the object's table, read after pushing it.
    std::string NameOf(const Scripting::ScriptObject& object)
    {
        object.Push(L());
        lua_getfield(L(), -1, "Name");
        const std::string name = lua_isstring(L(), -1) ? lua_tostring(L(), -1) : "<none>";
        lua_pop(L(), 2);
        return name;
    }
};

TEST_F(ScriptObjectTest, HoldsItsValueAfterLuaDropsIt)
{
    ASSERT_TRUE(Host().RunString("return { Name = 'held' }", 0, 1));
    Scripting::ScriptObject object(L(), -1);
    lua_pop(L(), 1);
    // With the stack slot gone, this collection would free the table were it not for the handle.
    Host().CollectGarbage();

    EXPECT_FALSE(object.IsNil());
    EXPECT_EQ(object.GetLuaState(), L());
    EXPECT_EQ(NameOf(object), "held");
    EXPECT_EQ(lua_gettop(L()), 0);
}

TEST_F(ScriptObjectTest, CopiesAndMovesHoldTheSameValue)
{
    ASSERT_TRUE(Host().RunString("return { Name = 'shared' }", 0, 1));
    Scripting::ScriptObject original(L(), -1);
    lua_pop(L(), 1);

    Scripting::ScriptObject copy = original;
    Scripting::ScriptObject moved = std::move(original);
    EXPECT_TRUE(original.IsNil());
    {
        // The inner copy gives back its own reference only; copy and moved must survive that and
        // the collection below.
        Scripting::ScriptObject dropped = copy;
    }
    Host().CollectGarbage();
    EXPECT_EQ(NameOf(copy), "shared");
    EXPECT_EQ(NameOf(moved), "shared");

    copy.Push(L());
    moved.Push(L());
    EXPECT_TRUE(lua_rawequal(L(), -1, -2));
    lua_pop(L(), 2);
}

TEST_F(ScriptObjectTest, ReleasingTheLastHandleFreesTheValue)
{
    Host().CollectGarbage();
    const auto before = Host().GetMemoryUsed();
    {
        ASSERT_TRUE(Host().RunString("local t = {} for i = 1, 10000 do t[i] = i end return t", 0, 1));
        Scripting::ScriptObject object(L(), -1);
        lua_pop(L(), 1);
        Scripting::ScriptObject second = object;
        Host().CollectGarbage();
        // 10000 numbers of 8 bytes make a floor of 80000 bytes; Lua's slots also hold a type tag,
        // so the table takes more.
        EXPECT_GT(Host().GetMemoryUsed(), before + 10000 * sizeof(double));
    }
    Host().CollectGarbage();
    // Both handles are gone here; the 1024 bytes allow for small leftovers in the state.
    EXPECT_LT(Host().GetMemoryUsed(), before + 1024);
}

TEST_F(ScriptObjectTest, EmptyAndNilHandlesPushNil)
{
    lua_pushnil(L());
    const Scripting::ScriptObject fromNil(L(), -1);
    lua_pop(L(), 1);
    // One handle has a state and a nil reference, the other no state at all; both must look alike.
    const Scripting::ScriptObject empty;

    for (const Scripting::ScriptObject* object : {&fromNil, &empty})
    {
        EXPECT_TRUE(object->IsNil());
        object->Push(L());
        EXPECT_TRUE(lua_isnil(L(), -1));
        lua_pop(L(), 1);
    }
}

TEST_F(ScriptObjectTest, MayOutliveTheHost)
{
    ASSERT_TRUE(Host().RunString("return {}", 0, 1));
    // On the heap, so that its end can be placed after the new host has been made.
    auto* object = new Scripting::ScriptObject(L(), -1);
    lua_pop(L(), 1);
    // A new host usually reuses the old state's memory; the stale handle must leave it alone.
    Scripting::ScriptingManager::DestroyInst();
    Scripting::ScriptingManager::CreateInst();
    ASSERT_TRUE(Host().RunString("return {}", 0, 1));
    const Scripting::ScriptObject fresh(L(), -1);
    lua_pop(L(), 1);

    delete object;
    fresh.Push(L());
    EXPECT_TRUE(lua_istable(L(), -1));
    lua_pop(L(), 1);
}

} // namespace
