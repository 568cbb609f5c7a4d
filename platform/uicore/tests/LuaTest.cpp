// A script reaches the interface through its packages.
#include "Scripting/ScriptingManager.h"
#include "UI/LuaHelpers.h"
#include "support/UIRig.h"

#include <gtest/gtest.h>
#include <lua.hpp>

namespace
{

// Runs small Lua scripts against a live widget tree and checks what they did from the C++ side.
// Setup opens the interface's packages in the scripting manager's Lua state and loads a window
// with a toggle button. A test then runs a script, sends clicks through the rig, and reads the
// script's results back from Lua globals as text. Each test has a Lua state of its own, so no
// globals carry over.
class LuaTest : public testing::Test
{
protected:
    // The packages must be open before any script runs, since the scripts reach widgets only
    // through the names these add.
    void SetUp() override
    {
        ASSERT_TRUE(m_Rig.IsReady());
        lua_State* state = Scripting::ScriptingManager::CreateInst()->GetLuaState();
        tolua_WidgetManager_open(state);
        tolua_Widget_open(state);
        tolua_Button_open(state);
        tolua_Slider_open(state);
        tolua_Window_open(state);
        tolua_Window3D_open(state);
        UI::LuaHelpers::tolua_Widget_open(state);
        m_Rig.LoadLayout("menu.layout",
                         "<Layout><Class classname=\"Window\"><Name> Menu </Name><Children>"
                         "<_0 classname=\"Button\"><Name> Play </Name><Position> (0.4,0.4) </Position>"
                         "<Size> (0.2,0.1) </Size><ToggleSwitch> 1 </ToggleSwitch></_0>"
                         "</Children></Class></Layout>");
    }
    // Runs before the fixture's members are destroyed, so the Lua state goes while the rig still
    // stands.
    void TearDown() override { Scripting::ScriptingManager::DestroyInst(); }

    // Gives false when the script raises an error, such as a call with a missing argument.
    bool Run(const char* code) { return Scripting::ScriptingManager::Inst()->RunString(code, 0, 0); }
    // Reads a global as text. Only strings and numbers convert, so scripts pass booleans and
    // objects through tostring first. An unset global gives "(nil)", which differs from the "nil"
    // a script gets from tostring(nil).
    std::string Global(const char* name)
    {
        lua_State* state = Scripting::ScriptingManager::Inst()->GetLuaState();
        lua_getglobal(state, name);
        const char* text = lua_tostring(state, -1);
        // Copied before the pop: Lua promises the characters only while the value is on the stack.
        const std::string value = text ? text : "(nil)";
        lua_pop(state, 1);
        return value;
    }

    UITest::UIRig m_Rig;
};

// The handler and its handle are Lua globals because each Run is a separate chunk, whose locals
// are gone when it ends. The handler casts the widget to a Button to reach its toggle state.
TEST_F(LuaTest, AScriptFindsAWidgetSetsItsTextAndGetsAClick)
{
    ASSERT_TRUE(
        Run("local play = UI.WidgetManager:Inst():FindWidget('/Menu/Play')\n"
            "play:SetText('Go')\n"
            "handle = play:RegisterEvent('OnPointerClick', function(widget, message, user)\n"
            "  clicked = widget:GetName() .. ' ' .. tolua.cast(widget, 'UI::Button'):GetToggleState()\n"
            "  return true\n"
            "end)\n"
            "missing = tostring(UI.WidgetManager:Inst():FindWidget('/Menu/None'))"));
    UI::Widget* play = m_Rig.UI().FindWidget("/Menu/Play");
    EXPECT_EQ(play->GetText(), "Go");
    EXPECT_EQ(play->GetShownText(), "Go");
    EXPECT_EQ(Global("missing"), "nil");
    // The middle of Play: 512 of 1024 is 0.5 across, and 346 of 768 is about 0.45 down.
    m_Rig.Click(512, 346);
    // The toggle went from 0 to 1 before the handler read it.
    EXPECT_EQ(Global("clicked"), "Play 1");

    ASSERT_TRUE(Run("local play = UI.WidgetManager:Inst():FindWidget('/Menu/Play')\n"
                    "play:UnregisterEvent(handle)\n"
                    "clicked = 'no'\n"
                    "play:Hide()\n"
                    "shown = tostring(play:GetVisible())\n"
                    "play:Show()\n"
                    "local p = play:GetPosition()\n"
                    "play:SetPosition(Math.Vec2(p.x + 0.1, p.y))\n"
                    "moved = tostring(play:GetPosition().x)"));
    m_Rig.Click(512, 346);
    EXPECT_EQ(Global("clicked"), "no");
    EXPECT_EQ(Global("shown"), "false");
    // 0.4 + 0.1, compared with a tolerance as the value has passed through float, Lua number and
    // text.
    EXPECT_NEAR(std::stof(Global("moved")), 0.5f, 1e-5f);
    EXPECT_TRUE(play->GetVisible());
}

// Two kinds of wrong call. A handler that is no function is logged and gives nil while the script
// goes on; a missing argument is a Lua error that ends the script.
TEST_F(LuaTest, AHandlerMustBeAFunction)
{
    EXPECT_TRUE(Run("result = tostring(UI.WidgetManager:Inst():GetRoot():RegisterEvent('OnKeyPress', 5))"));
    EXPECT_EQ(Global("result"), "nil");
    EXPECT_TRUE(m_Rig.Log().Contains("ERROR> Widget '': the handler of 'OnKeyPress' is no Lua function\n"));
    EXPECT_FALSE(Run("UI.WidgetManager:Inst():FindWidget('/Menu/Play'):SetText()"));
    EXPECT_TRUE(m_Rig.Log().Contains("error in function 'SetText'"));
}

// A missing layout is no script error: LoadXml returns false, and the script itself still
// succeeds.
TEST_F(LuaTest, AScriptLoadsTheLayoutOfItsScreen)
{
    m_Rig.Write("data/uimenu/Score.layout", "<Layout><Class classname=\"Window\"><Name> Score </Name>"
                                            "<ParentPath> /Menu </ParentPath></Class></Layout>");
    ASSERT_TRUE(Run("loaded = tostring(UI.WidgetManager:Inst():LoadXml('data/uimenu/Score.layout'))\n"
                    "missing = tostring(UI.WidgetManager:Inst():LoadXml('data/uimenu/None.layout'))"));
    EXPECT_EQ(Global("loaded"), "true");
    EXPECT_NE(m_Rig.UI().FindWidget("/Menu/Score"), nullptr);
    EXPECT_EQ(Global("missing"), "false");
    EXPECT_TRUE(m_Rig.Log().Contains("ERROR> Layout 'data/uimenu/None.layout' not found"));
}

} // namespace
