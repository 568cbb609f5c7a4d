/*
 * Tests the joystick from recorded events to its readers, in C++ and in Lua. A Joystick event
 * carries the stick and a button mask; the device turns it into a state record and answers queries
 * from it. The Lua tests run short chunks against the same shared manager and compare their
 * results as text.
 */
#include "InputTestSupport.h"

#include "Input/DXInit.h"
#include "support/ScriptHostTest.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cstring>

namespace
{

using Input::InputEvent;

class JoystickTest : public InputTest::InputFixture
{
};

// The Lua package over a manager whose devices the test sets up.
class JoystickLuaTest : public ScriptingTest::ScriptHostTest
{
protected:
    void SetUp() override
    {
        // The base comes first, since the package is registered in the Lua state it provides.
        ScriptHostTest::SetUp();
        tolua_IJoystick_open(L());
    }
    void TearDown() override
    {
        // The manager goes before the Lua state, the reverse of the order in which they were made.
        Input::InputManager::DestroyInst();
        ScriptHostTest::TearDown();
    }
    // The result of a chunk returning one value, as text.
    std::string Run(const char* chunk)
    {
        // A chunk that fails to load or to run leaves its message on the stack, which comes back
        // with "error: " in front, so tests can search for that word.
        if (luaL_loadstring(L(), chunk) != 0 || lua_pcall(L(), 0, 1, 0) != 0)
        {
            std::string error = lua_tostring(L(), -1);
            lua_pop(L(), 1);
            return "error: " + error;
        }
        lua_getglobal(L(), "tostring");
        // Moves tostring below the chunk's value, where lua_call expects the function; numbers and
        // booleans then become text alike.
        lua_insert(L(), -2);
        lua_call(L(), 1, 1);
        std::string value = lua_tostring(L(), -1);
        lua_pop(L(), 1);
        return value;
    }
};

} // namespace

TEST_F(JoystickTest, ARecordedStickMakesItPresentAndFillsTheRecord)
{
    // Mask 0x3 holds buttons 0 and 1. Button 2 is up, and 16 and -1 are outside the record and
    // must read as up.
    Frame({InputEvent::Joystick(0.5f, -0.25f, 0x3)});
    ASSERT_TRUE(m_Joystick->IsAvailable());
    Input::JoystickState state;
    ASSERT_TRUE(m_Joystick->GetState(0, state));
    // Read as its readers do: by offset.
    const auto* bytes = reinterpret_cast<const unsigned char*>(&state);
    float x = 0.0f;
    float y = 0.0f;
    std::memcpy(&x, bytes + 0, sizeof x);
    std::memcpy(&y, bytes + 4, sizeof y);
    EXPECT_EQ(x, 0.5f);
    EXPECT_EQ(y, -0.25f);
    EXPECT_NE(bytes[76], 0) << "the reset button";
    EXPECT_TRUE(m_Joystick->IsButtonDown(1));
    EXPECT_FALSE(m_Joystick->IsButtonDown(2));
    EXPECT_FALSE(m_Joystick->IsButtonDown(16));
    EXPECT_FALSE(m_Joystick->IsButtonDown(-1));

    Frame({InputEvent::Joystick(0.0f, 0.0f, 0x2)});
    ASSERT_TRUE(m_Joystick->GetState(0, state));
    EXPECT_EQ(bytes[76], 0);
    // Button 1 was still set by the read before, so the zero below proves that the failed call
    // cleared the record.
    EXPECT_FALSE(m_Joystick->GetState(1, state)) << "only joystick 0";
    EXPECT_EQ(state.Buttons[1], 0) << "a failed read leaves a zero record";
}

// An event cannot bring a joystick into being: without a device the queries give false or zero.
TEST(AbsentJoystick, StaysAbsentWhateverComes)
{
    Input::InputManager& manager = Input::InputManager::CreateInst();
    manager.Init(nullptr, nullptr, nullptr, nullptr);
    Input::InputFrame frame;
    frame.Events.push_back(InputEvent::Joystick(1.0f, 1.0f, 1));
    manager.ApplyFrame(frame);
    Input::JoystickState state;
    EXPECT_FALSE(manager.GetJoystick().IsAvailable());
    EXPECT_FALSE(manager.GetJoystick().GetState(0, state));
    EXPECT_EQ(manager.GetJoystick().GetX(), 0.0f);
    EXPECT_FALSE(manager.GetJoystick().IsButtonDown(0));
    Input::InputManager::DestroyInst();
}

TEST_F(JoystickLuaTest, ScriptsReadJoystickZero)
{
    Input::InputManager::CreateInst().Init(nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(Run("return Input.GetJoystick():IsAvailable()"), "false");
    EXPECT_EQ(Run("return Input.GetJoystick():GetX()"), "0");

    ASSERT_TRUE(Input::DXInit::Init(true, false, true));
    // A second Init on the same manager replaces the absent joystick, and scripts see the new one
    // the next time they call GetJoystick.
    Input::InputManager::Inst().Init(nullptr, nullptr, nullptr,
                                     new Input::DXJoystick(Input::DXInit::GetDInput(), nullptr, true, true));
    Input::InputFrame frame;
    frame.Events.push_back(InputEvent::Joystick(0.75f, -0.5f, 0x1));
    Input::InputManager::Inst().ApplyFrame(frame);
    EXPECT_EQ(Run("return Input.GetJoystick():IsAvailable()"), "true");
    EXPECT_EQ(Run("local j = Input.GetJoystick() return j:GetX() .. ' ' .. j:GetY()"), "0.75 -0.5");
    EXPECT_EQ(Run("local j = Input.GetJoystick() return tostring(j:IsButtonDown(0)) .. "
                  "tostring(j:IsButtonDown(1))"),
              "truefalse");
    // Wrong argument types must raise a Lua error, not reach the C++ object.
    EXPECT_NE(Run("return Input.GetJoystick():IsButtonDown('x')").find("error"), std::string::npos);
    EXPECT_NE(Run("return Input.GetJoystick().GetX(nil)").find("error"), std::string::npos);
}
