// The planet's Lua package, called from real Lua after the bindings set-up: every row of the class, its
// argument tests and errors, the inline rows, and a planet that is gone while a script holds it.
#include "Scripting/ScriptingManager.h"
#include "UI/WidgetManager.h"
#include "Vorn/Planet.h"
#include "support/LuaCalls.h"
#include "support/PlanetRig.h"

#include <gtest/gtest.h>
#include <lua.hpp>
#include <tolua++.h>

#include <string>

namespace
{

using ScriptingTest::LuaArgumentError;
using ScriptingTest::LuaSelfError;
using ScriptingTest::RunLuaChunk;

// Gives each test a Lua state with two globals: "planet", the first planet with three levels
// unlocked, and "mode", the rig's camera mode. Chunks run against them, and the tests compare the
// returned text or the error message, or read the C++ planet afterwards.
class PlanetLuaTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Lua has to be open before anything is handed to it; the pushes below need its state and
        // the registered class names.
        m_Rig.OpenLua();
        m_Rig.Unlock(0, 3);
        m_Planet = m_Rig.AddPlanet("mountains", Math::Vec3(600, 0, 0));
        m_Rig.ToLua(m_Planet, "planet");
        lua_State* state = Scripting::ScriptingManager::Inst()->GetLuaState();
        // Pushed under its interface name, so that argument tests see a Cam::ICameraMode. The rig
        // keeps the object and Lua only refers to it.
        tolua_pushusertype(state, &m_Rig.CameraMode(), "Cam::ICameraMode");
        lua_setglobal(state, "mode");
    }

    ShellTest::PlanetRig m_Rig;
    // Released through the rig. A test that releases it early must not use this pointer
    // afterwards.
    Vorn::Planet* m_Planet = nullptr;
};

TEST_F(PlanetLuaTest, TheClassHoldsTheSeventeenRowsOnTheSceneEntity)
{
    // Walking a table with pairs has no fixed order, so the names are sorted before they are
    // joined; capitals come first, which puts selectLevel_ last. Names starting with two
    // underscores are the metatable's own entries and are left out, as is whatever is not a
    // function.
    EXPECT_EQ(RunLuaChunk("local names = {}\n"
                          "for name, value in pairs(Vorn.Planet) do\n"
                          "  if type(name) == 'string' and type(value) == 'function' and\n"
                          "     name:sub(1, 2) ~= '__' then names[#names + 1] = name end\n"
                          "end\n"
                          "table.sort(names)\n"
                          "return table.concat(names, ' ')"),
              "GetAllowStartLevel GetCameraDist GetNumLevels GetNumLevelsFinished GetNumLevelsUnlocked "
              "GetThisPlanetId IsCursorOver IsLocked RegisterEvent ScaleOff ScaleOver SetActive "
              "SetAllowStartLevel SetCanRotate SetControlledCamera SetHighlightEnabled selectLevel_");
    EXPECT_EQ(RunLuaChunk("return tolua.type(planet)"), "Vorn::Planet");
    // Scene entities handed out by the scene bindings become planets by a cast.
    EXPECT_EQ(RunLuaChunk("local entity = tolua.cast(planet, 'Entities::SceneEntity')\n"
                          "return tolua.cast(entity, 'Vorn::Planet'):GetNumLevels()"),
              "7");
}

// A script can view an object only as a class it is: a base, or a derived class the object's class
// inherits (asked of the class factory); any other cast gives nil rather than a mistyped object.
TEST_F(PlanetLuaTest, ACastGivesTheObjectOnlyAsAClassItIs)
{
    lua_State* state = Scripting::ScriptingManager::Inst()->GetLuaState();
    // A light userdata is a bare address with no class attached, so a cast has nothing to check it
    // against and must give nil even though the address is a real planet's.
    lua_pushlightuserdata(state, m_Planet);
    lua_setglobal(state, "bare");
    struct Case
    {
        const char* chunk;
        // The chunk's returned value as text. Refused casts are compared with nil inside Lua, so
        // they show up here as "true".
        const char* result;
    };
    // First the casts that hold: to the same class, up to the base, and down again through the
    // base. Then the refused ones: classes the planet is not, objects that are not planets, a bare
    // pointer, an unknown class name, no class name at all, and a plain number.
    const Case cases[] = {
        {"return tolua.type(tolua.cast(planet, 'Vorn::Planet'))", "Vorn::Planet"},
        {"return tolua.cast(planet, 'Entities::SceneEntity') == planet", "true"},
        {"return tolua.cast(tolua.cast(planet, 'Entities::SceneEntity'), 'Vorn::Planet'):GetNumLevels()",
         "7"},
        {"return tolua.type(tolua.cast(mode, 'Cam::ICameraMode'))", "Cam::ICameraMode"},
        {"return tolua.cast(planet, 'Entities::AnimatedActor') == nil", "true"},
        {"return tolua.cast(planet, 'UI::Button') == nil", "true"},
        {"return tolua.cast(planet, 'Vorn::GameManager') == nil", "true"},
        {"return tolua.cast(mode, 'Vorn::Planet') == nil", "true"},
        {"return tolua.cast(Vorn.GameManager:Inst(), 'Vorn::Planet') == nil", "true"},
        {"return tolua.cast(bare, 'Vorn::Planet') == nil", "true"},
        {"return tolua.cast(planet, 'No::Such') == nil", "true"},
        {"return tolua.cast(planet) == nil", "true"},
        {"return tolua.cast(42, 'Vorn::Planet') == nil", "true"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RunLuaChunk(c.chunk), c.result) << c.chunk;
}

TEST_F(PlanetLuaTest, RowsCallThePlanetsOperations)
{
    struct Case
    {
        const char* chunk;
        std::string expected;
    };
    // The rows run in this order on one planet, so the first GetAllowStartLevel reads the starting
    // value and has to stay ahead of the two setters. The 3 is the number of levels unlocked in
    // SetUp. For the hover only the type is tested, because its value depends on the pointer.
    const Case cases[] = {
        {"return planet:GetThisPlanetId()", "0"},
        {"return planet:GetNumLevels()", "7"},
        {"return planet:GetNumLevelsUnlocked()", "3"},
        {"return planet:GetNumLevelsFinished()", "0"},
        {"return planet:IsLocked()", "false"},
        {"return type(planet:IsCursorOver())", "number"},
        {"return planet:GetCameraDist() > 0", "true"},
        {"return planet:GetAllowStartLevel()", "false"},
        {"planet:SetAllowStartLevel(true) return planet:GetAllowStartLevel()", "true"},
        {"planet:SetAllowStartLevel(false) return planet:GetAllowStartLevel()", "false"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RunLuaChunk(c.chunk), c.expected) << c.chunk;
}

TEST_F(PlanetLuaTest, InlineRowsAndConversionsActOnThePlanet)
{
    // One argument: the last unlocked level is selected.
    EXPECT_EQ(RunLuaChunk("planet:SetActive(true)"), "");
    // The chunk returns nothing, so its effect is read from the C++ object; the selected level is
    // 3 because SetUp unlocked three.
    EXPECT_TRUE(m_Planet->IsActivePlanet());
    EXPECT_EQ(m_Planet->GetSelectedLevel(), 3);
    // Lua hands over a floating-point number and the wrapper cuts it to a whole level: 2.9 selects
    // level 2, not 3. The false keeps SetActive from choosing a level itself.
    EXPECT_EQ(RunLuaChunk("planet:SetActive(true, false) planet:selectLevel_(2.9)"), "");
    EXPECT_EQ(m_Planet->GetSelectedLevel(), 2);
    EXPECT_EQ(RunLuaChunk("planet:SetControlledCamera(mode)"), "");
    EXPECT_EQ(m_Planet->GetControlledCamera(), &m_Rig.CameraMode());
    // Nil is accepted for an object argument and arrives as a null pointer, which is how a script
    // takes the camera away again.
    EXPECT_EQ(RunLuaChunk("planet:SetControlledCamera(nil)"), "");
    EXPECT_EQ(m_Planet->GetControlledCamera(), nullptr);
    EXPECT_EQ(RunLuaChunk("planet:SetCanRotate(false)"), "");
    // The flag is read back through the property system, which gives it as text.
    System::TString canRotate;
    ASSERT_TRUE(m_Planet->GetProperty("CanRotate", &canRotate));
    EXPECT_EQ(canRotate, "false");
    EXPECT_EQ(RunLuaChunk("planet:ScaleOver() planet:ScaleOver()"), "");
    // Two calls multiply the scale by 1.2 each, so every axis is 1.44 long.
    EXPECT_NEAR(m_Planet->GetTransform().GetVector(0).Length(), 1.44f, 1e-5f);
    EXPECT_EQ(RunLuaChunk("planet:SetHighlightEnabled(true)"), "");
    EXPECT_NE(m_Planet->GetGlow(), 0u);
}

TEST_F(PlanetLuaTest, WrappersRaiseTheirErrors)
{
    struct Case
    {
        const char* chunk;
        std::string expected;
    };
    // Argument numbers count the object before the colon as 1, so the first written argument is 2.
    // SetActive takes at most two, hence a third is refused as number 4, where "[no object]" means
    // that nothing was expected; for selectLevel_() the same words say that nothing was given. The
    // last two rows call with a dot and nil as the object, which fails the test of self before any
    // argument is looked at.
    const Case cases[] = {
        {"planet:SetActive('yes')", LuaArgumentError("SetActive", 2, "string", "boolean")},
        {"planet:SetActive(true, false, 1)", LuaArgumentError("SetActive", 4, "number", "[no object]")},
        {"planet:selectLevel_()", LuaArgumentError("selectLevel_", 2, "[no object]", "number")},
        {"planet:SetControlledCamera(Vorn.GameManager:Inst())",
         LuaArgumentError("SetControlledCamera", 2, "Vorn::GameManager", "Cam::ICameraMode")},
        {"planet:RegisterEvent({}, function() end)", LuaArgumentError("RegisterEvent", 2, "table", "string")},
        {"Vorn.Planet.SetActive(nil, true)", LuaSelfError("SetActive")},
        {"Vorn.Planet.RegisterEvent(nil, 'OnLevelSelected', function() end)",
         LuaSelfError("luahelper_RegisterEvent")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RunLuaChunk(c.chunk), c.expected) << c.chunk;
}

TEST_F(PlanetLuaTest, AGonePlanetIsInvalidToScriptsAndToTheWidgets)
{
    // A second planet listens to the same widgets, to show that events still arrive after the
    // first has gone.
    Vorn::Planet* other = m_Rig.AddPlanet("ice", Math::Vec3(900, 0, 0));
    m_Rig.ToLua(other, "other");
    // Two further references are kept: "kept" is the same Lua value, and "entity" views the planet
    // as its base class. Both outlive the C++ object.
    ASSERT_EQ(RunLuaChunk("kept = planet entity = tolua.cast(planet, 'Entities::SceneEntity')"), "");
    m_Rig.Release(m_Planet);
    // The wrapper must raise its self error here instead of calling into a destroyed planet.
    EXPECT_EQ(RunLuaChunk("return kept:GetNumLevels()"), LuaSelfError("GetNumLevels"));
    // The downcast asks the object for its class, so it too has to notice that the object is gone.
    EXPECT_EQ(RunLuaChunk("return tolua.cast(entity, 'Vorn::Planet') == nil"), "true");
    EXPECT_EQ(RunLuaChunk("return planet:IsLocked()"), LuaSelfError("IsLocked"));
    // The widgets' events reach only the planet that is left.
    m_Rig.SetPointer(Math::Vec2(10, 10), true);
    m_Rig.Raise("/PlanetUI/BG", UI::PointerClickEvent);
    m_Rig.Raise("/PlanetSystemUI", UI::PointerUnClickEvent);
    // Click followed by unclick leaves no drag; the click alone below starts one. Both handlers
    // therefore run for the remaining planet, and neither reaches the released one.
    EXPECT_FALSE(other->GetDragging());
    m_Rig.Raise("/PlanetSystemUI", UI::PointerClickEvent);
    EXPECT_TRUE(other->GetDragging());
    EXPECT_EQ(RunLuaChunk("return other:GetNumLevels()"), "7");
}

} // namespace
