// The seven Lua packages: each alone on a fresh state, and all seven opened in the application's order,
// called as scripts call them: defaults, the any-value arguments, nil results, inherited functions, and
// tolua++'s own errors.
#include "Anim/AnimationFileWriter.h"
#include "Anim/AnimationManager.h"
#include "Anim/IAnimLeaf.h"
#include "Cam/AttachedCameraMode.h"
#include "Entities/AnimatedActor.h"
#include "Entities/EffectActor.h"
#include "Scenes/LuaPackages.h"
#include "Scenes/Scene.h"
#include "Scripting/ScriptingManager.h"
#include "support/LuaCalls.h"
#include "support/ScenesRig.h"

#include <gtest/gtest.h>
#include <lua.hpp>
#include <tolua++.h>

#include <string>
#include <vector>

namespace
{

using ScriptingTest::LuaArgumentError;
using ScriptingTest::LuaSelfError;
using ScriptingTest::RunLuaChunk;

using OpenFunction = int (*)(lua_State*);

// One row per package: what to open, and which class tables a script must find afterwards. Name
// only labels failures.
struct Package
{
    const char* Name;
    // The tolua_ function and its luaopen_ twin are both run, each on its own state, and must give
    // the same classes.
    OpenFunction Open;
    OpenFunction Twin;
    // The classes it makes, as scripts reach them.
    std::vector<std::string> Classes;
};

// In the order the application opens them.
const Package Packages[] = {
    {"SceneEntity", tolua_SceneEntity_open, luaopen_SceneEntity, {"Entities.SceneEntity"}},
    {"AnimatedActor",
     tolua_AnimatedActor_open,
     luaopen_AnimatedActor,
     {"Anim.IAnimLeaf", "Entities.AnimatedActor"}},
    {"EffectActor", tolua_EffectActor_open, luaopen_EffectActor, {"Entities.EffectActor"}},
    {"ICameraMode", tolua_ICameraMode_open, luaopen_ICameraMode, {"Cam.ICameraMode"}},
    {"AttachedCameraMode",
     tolua_AttachedCameraMode_open,
     luaopen_AttachedCameraMode,
     {"Cam.AttachedCameraMode"}},
    {"Scene", tolua_Scene_open, luaopen_Scene, {"Scenes.Scene"}},
    {"ScenesManager", tolua_ScenesManager_open, luaopen_ScenesManager, {"Scenes.ScenesManager"}},
};

// Asked for afresh on each call, because a test replaces the scripting manager and a state kept
// from before would dangle. The manager must exist.
lua_State* LuaState()
{
    return Scripting::ScriptingManager::Inst()->GetLuaState();
}

// Sets the global to the object as a user datum of the type, which an open package must have registered.
void SetGlobal(const char* name, void* object, const char* type)
{
    // The pointer travels as void*, so `type` must name the very class it pointed to before the
    // conversion. Types are written with "::" here, while scripts reach the class tables with a
    // dot.
    tolua_pushusertype(LuaState(), object, type);
    lua_setglobal(LuaState(), name);
}

// The classes that scripts reach, of all the packages' classes.
std::vector<std::string> ReachableClasses()
{
    // Paths are collected in the order of Packages, so the result can be compared directly with a
    // package's own list.
    std::vector<std::string> reachable;
    for (const Package& package : Packages)
        for (const std::string& path : package.Classes)
        {
            // The part before the dot: "Entities" for "Entities.SceneEntity".
            const std::string module = path.substr(0, path.find('.'));
            // The module is tested first because indexing a missing one would raise an error;
            // "and" stops before that happens.
            if (RunLuaChunk("return type(" + module + ") == 'table' and type(" + path + ") == 'table'") ==
                "true")
                reachable.push_back(path);
        }
    return reachable;
}

// A looping animation of `frames` frames at 30 per second with the marker "step" at frame 3.
Anim::AnimationDesc Loop(const char* name, unsigned frames)
{
    Anim::AnimationDesc animation;
    animation.Name = name;
    animation.NumFrames = frames;
    animation.Flags = Anim::FileFormat::AnimLoop | Anim::FileFormat::AnimBlending;
    // A marker's place is counted in frames: frame 3 at 30 per second is 100 ms into the loop,
    // which the event callback test steps across.
    animation.Markers.push_back(Anim::MarkerDesc{3.0f, "step"});
    return animation;
}

// Gives each test a scene "level" with an animated actor, a plain entity and two camera modes, all
// made natively. Tests then open the packages they need and act through Lua chunks, reading the
// outcome back through the native pointers.
class LuaPackagesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The animation group is written to a file and loaded first, so that "hero" exists by the
        // time the actor is given its group.
        Anim::GroupDesc group;
        group.Name = "hero";
        group.Animations.push_back(Loop("walk", 30));
        const System::TVector<std::uint8_t> bytes = Anim::WriteAnimationFile({group});
        m_Rig.WriteFile("hero.anm", std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on the
        // animation and the actor.
        ASSERT_TRUE(Anim::AnimationManager::Inst().LoadBinaryFile("hero.anm", "hero.anm", false, nullptr,
                                                                  false, false));
        // Made through the scenes manager, not by hand, so that scripts can find it with
        // GetScene('level').
        m_Scene = m_Rig.Scenes().CreateEmptyScene("level");
        // CreateEntity returns the base type; the cast relies on the type name "AnimatedActor"
        // making that class.
        m_Actor = static_cast<Entities::AnimatedActor*>(m_Scene->CreateEntity("AnimatedActor", "hero"));
        ASSERT_NE(m_Actor, nullptr);
        m_Actor->SetAnimGroup("hero");
        m_Other = m_Scene->CreateEntity("SceneEntity", "prop");
        // Two modes, so that a blend has one to leave and one to reach.
        m_Wide = m_Scene->CreateCamera("FixedCameraMode", "wide");
        m_Close = m_Scene->CreateCamera("FixedCameraMode", "close");
    }

    // All seven, in the application's order, with the globals scripts would hold.
    void OpenAll()
    {
        // An ASSERT here leaves only this helper, not the test that called it.
        for (const Package& package : Packages)
            ASSERT_EQ(package.Open(LuaState()), 1) << package.Name;
        // Globals, because each later chunk runs on its own and would not see locals.
        // GetSceneEntity hands out the base type, so the actor is cast before its own class's
        // functions answer. An empty result means that the chunk raised no error.
        ASSERT_EQ(RunLuaChunk("manager = Scenes.ScenesManager:Inst()\n"
                              "scene = manager:GetScene('level')\n"
                              "actor = tolua.cast(scene:GetSceneEntity('hero'), 'Entities::AnimatedActor')\n"
                              "other = scene:GetSceneEntity('prop')\n"
                              "wide = scene:GetCamera('wide')\n"
                              "close = scene:GetCamera('close')\n"),
                  "");
    }

    // Holds the managers and, through them, the scene. The pointers below are not owned and stay
    // good while "level" is loaded.
    ScenesTest::ScenesRig m_Rig;
    Scenes::Scene* m_Scene = nullptr;
    Entities::AnimatedActor* m_Actor = nullptr;
    Entities::SceneEntity* m_Other = nullptr;
    Cam::ICameraMode* m_Wide = nullptr;
    Cam::ICameraMode* m_Close = nullptr;
};

// Opens each package on a new state with none of the others, checks which classes appear, then
// makes a call that uses the types the package names. A package that leaned on another's
// registrations would fail here.
TEST_F(LuaPackagesTest, EachPackageWorksOpenedAloneOnAFreshState)
{
    // Made natively and up front, since the packages under test cannot all make the objects they
    // work on.
    auto* effect = static_cast<Entities::EffectActor*>(m_Scene->CreateEntity("EffectActor", "spark"));
    auto* eye = static_cast<Cam::AttachedCameraMode*>(m_Scene->CreateCamera("AttachedCameraMode", "eye"));
    ASSERT_NE(effect, nullptr);
    ASSERT_NE(eye, nullptr);

    // An object to hand to the chunk under a global name, with the type the package must have
    // registered for it.
    struct Global
    {
        const char* Name;
        void* Object;
        const char* Type;
    };
    // The globals to set, the chunk to run and the text of what it returns.
    struct Case
    {
        std::vector<Global> Globals;
        const char* Chunk;
        std::string Expected;
    };
    // In the order of Packages.
    const Case cases[] = {
        {{{"entity", m_Other, "Entities::SceneEntity"}},
         "entity:SetCullingEnabled(false) return tolua.type(entity)",
         "Entities::SceneEntity"},
        {{{"actor", m_Actor, "Entities::AnimatedActor"}},
         "return tolua.type(actor:PlayAnimation('walk'))",
         "Anim::IAnimLeaf"},
        {{{"effect", effect, "Entities::EffectActor"}},
         "effect:SetDestroyWhenFinished(false) effect:Stop() return tolua.type(effect)",
         "Entities::EffectActor"},
        {{{"mode", m_Wide, "Cam::ICameraMode"}}, "mode:SetFOV(0.5) return mode:GetFOV()", "0.5"},
        {{{"mode", eye, "Cam::AttachedCameraMode"}, {"actor", m_Actor, "Entities::AnimatedActor"}},
         "mode:AttachTo(actor, 'HEAD') return tolua.type(mode)",
         "Cam::AttachedCameraMode"},
        {{{"scene", m_Scene, "Scenes::Scene"}},
         "return tolua.type(scene:CreateEntity('SceneEntity', 'made')) .. ' ' .. "
         "tolua.type(scene:CreateCamera('FixedCameraMode', 'made')) .. ' ' .. "
         "tolua.type(scene:GetFirstCameraEntity())",
         "Entities::SceneEntity Cam::ICameraMode Entities::SceneEntity"},
        {{}, "return tolua.type(Scenes.ScenesManager:Inst():CreateEmptyScene('fresh'))", "Scenes::Scene"},
    };
    // Cases and packages are matched by index, so a package added without a case stops the build.
    static_assert(std::size(cases) == std::size(Packages));

    for (std::size_t i = 0; i < std::size(Packages); ++i)
    {
        const Package& package = Packages[i];
        // The twin goes first, so the state left after this loop is the one that package.Open
        // filled; the globals and the chunk below use that state.
        for (OpenFunction open : {package.Twin, package.Open})
        {
            // A new manager brings a new state, so nothing registered by an earlier package or by
            // the twin can help this one.
            Scripting::ScriptingManager::DestroyInst();
            Scripting::ScriptingManager::CreateInst();
            EXPECT_EQ(open(LuaState()), 1) << package.Name;
            // An exact match, so an extra class fails as surely as a missing one. AnimatedActor
            // names the base SceneEntity, yet "Entities.SceneEntity" must not be reachable from it
            // alone.
            EXPECT_EQ(ReachableClasses(), package.Classes) << package.Name;
        }
        // Only now, because the types must be registered before an object can be pushed under
        // them.
        for (const Global& global : cases[i].Globals)
            SetGlobal(global.Name, global.Object, global.Type);
        EXPECT_EQ(RunLuaChunk(cases[i].Chunk), cases[i].Expected) << package.Name;
    }
    // The chunks' effects are read from the native objects, which outlive the states that changed
    // them: by now every state but the last has been destroyed.
    EXPECT_FALSE(m_Other->GetCullingEnabled());
    EXPECT_FALSE(effect->GetDestroyWhenFinished());
    EXPECT_FLOAT_EQ(m_Wide->GetFOV(), 0.5f);
    EXPECT_EQ(eye->GetAttachedActor(), m_Actor->GetId());
    // The chunk used "made" for an entity and for a camera mode; the scene files the two kinds
    // apart, so neither blocks the other.
    EXPECT_NE(m_Scene->GetSceneEntity("made"), nullptr);
    EXPECT_NE(m_Rig.Scenes().GetScene("fresh"), nullptr);
}

// Each chunk runs on its own; what it returns, or the exact error it raises.
TEST_F(LuaPackagesTest, CallsReturnTheirResultsAndRaiseTolua)
{
    // All seven are open on one state here, so inherited functions and casts between the packages'
    // types can be tried.
    OpenAll();
    struct Case
    {
        const char* Chunk;
        // The returned value as text, empty for nil or no result, or the whole error message.
        std::string Expected;
    };
    // The rows share one state and run in order, so some build on others. The AttachTo row that
    // must fail has already created the mode 'eye' when its error is raised, and the next row
    // fetches that same mode by name.
    const Case cases[] = {
        // "Inst" is static: it wants the class table, and only it.
        {"return manager == Scenes.ScenesManager.Inst(Scenes.ScenesManager)", "true"},
        {"return Scenes.ScenesManager.Inst()",
         LuaArgumentError("Inst", 1, "[no object]", "Scenes::ScenesManager")},
        {"return Scenes.ScenesManager.Inst(manager)",
         LuaArgumentError("Inst", 1, "Scenes::ScenesManager", "Scenes::ScenesManager")},
        {"return Scenes.ScenesManager:Inst(1)", LuaArgumentError("Inst", 2, "number", "[no object]")},
        // Null results are nil.
        {"return manager:GetScene('LEVEL')", ""},
        {"return scene:GetSceneEntity('nobody')", ""},
        {"return scene:GetCamera('nobody')", ""},
        {"return scene:CreateEntity('nothing', 'x')", ""},
        {"return manager:GetScene('level') == scene and scene:GetSceneEntity('prop') == other", "true"},
        {"return tolua.type(scene:GetFirstCameraEntity())", "Entities::SceneEntity"},
        // The camera modes' numbers.
        {"wide:SetFOV(0.25) wide:SetZmin(2) wide:SetZmax(300) return wide:GetFOV()", "0.25"},
        {"return wide:SetFOV('wide')", LuaArgumentError("SetFOV", 2, "string", "number")},
        {"return wide:GetFOV(1)", LuaArgumentError("GetFOV", 2, "number", "[no object]")},
        {"return Cam.ICameraMode.SetZmin(nil, 1)", LuaSelfError("SetZmin")},
        // A class answers to its base's functions; a class that is not its base's refuses them.
        {"actor:SetVisible(false) return Entities.AnimatedActor.SetVisible == nil", "true"},
        {"return Entities.EffectActor.Play(actor)",
         LuaArgumentError("Play", 1, "Entities::AnimatedActor", "Entities::EffectActor")},
        // The renamed natives: the Lua name in the argument errors, the native one for a nil object.
        {"return Entities.SceneEntity.SnapToEntity(nil, other, 1, 2, 3)",
         LuaSelfError("luahelper_SnapToEntity")},
        {"return actor:SnapToEntity(other)", LuaArgumentError("SnapToEntity", 3, "[no object]", "number")},
        {"return actor:AddEventCallback(actor, 'end')",
         LuaArgumentError("AddEventCallback", 2, "Entities::AnimatedActor", "Anim::IAnimLeaf")},
        {"return actor:AddEventCallback(nil, 'end', print, 1)",
         LuaArgumentError("AddEventCallback", 5, "number", "[no object]")},
        {"return Entities.AnimatedActor.AddAttachEntity(nil, other, 'GUN')",
         LuaSelfError("luahelper_AddAttachEntity")},
        {"return actor:SetMaterialOverride('skin', 3)",
         LuaArgumentError("SetMaterialOverride", 3, "number", "userdata")},
        {"return scene:SetActiveCamera('wide', 0, 0, 1)",
         LuaArgumentError("SetActiveCamera", 4, "number", "boolean")},
        {"return scene:SetActiveCamera('wide', 0, false, 1, print, 2)",
         LuaArgumentError("SetActiveCamera", 7, "number", "[no object]")},
        {"return Scenes.Scene.SetActiveCamera(nil, 'wide', 0, false, 1)",
         LuaSelfError("luahelper_SetActiveCamera")},
        {"return Scenes.Scene.Dump(nil)", LuaSelfError("Dump")},
        // The attached mode takes an animated actor; nil attaches nothing.
        {"return tolua.cast(scene:CreateCamera('AttachedCameraMode', 'eye'), 'Cam::AttachedCameraMode')"
         ":AttachTo(other, 'HEAD')",
         LuaArgumentError("AttachTo", 2, "Entities::SceneEntity", "const Entities::AnimatedActor")},
        {"return tolua.cast(scene:GetCamera('eye'), 'Cam::AttachedCameraMode'):AttachTo(nil, 'HEAD')", ""},
        {"return manager:Unload('nothing')", ""},
        // The natives the rows reach.
        {"actor:SetShadowCast(true) actor:SetShadowReceive(true) actor:SetCullingEnabled(false)", ""},
        {"actor:SnapToEntity(other, 1, 2, 3) actor:SnapToEntity(nil, 7, 7, 7)", ""},
    };
    // Set directly, after the entity has joined, so it is not divided by 100. SnapToEntity with
    // the offset (1, 2, 3) then puts the actor at (6, 2, 3).
    m_Other->SetPosition(Math::Vec3(5.0f, 0.0f, 0.0f));
    for (const Case& test : cases)
        EXPECT_EQ(RunLuaChunk(test.Chunk), test.Expected) << test.Chunk;
    // Rows that expect an empty result would pass even if the native did nothing, so the values
    // they set are checked here.
    EXPECT_TRUE(m_Actor->GetShadowCast());
    EXPECT_TRUE(m_Actor->GetShadowReceive());
    EXPECT_FALSE(m_Actor->GetCullingEnabled());
    // The second call in that row passes nil with the offset (7, 7, 7); the position would differ
    // had it moved the actor.
    EXPECT_EQ(m_Actor->GetPosition(), Math::Vec3(6.0f, 2.0f, 3.0f)) << "the other's frame, then nothing";
    EXPECT_FALSE(m_Actor->GetVisible());
    EXPECT_FLOAT_EQ(m_Wide->GetZmin(), 2.0f);
    EXPECT_FLOAT_EQ(m_Wide->GetZmax(), 300.0f);
    // Zero means no actor: neither the refused call with a plain entity nor the call with nil
    // attached one.
    EXPECT_EQ(static_cast<Cam::AttachedCameraMode*>(m_Scene->GetCamera("eye"))->GetAttachedActor(), 0u);
}

// Scripts give the blend time in seconds, while Update counts milliseconds. The fade of the new
// leaf after a known step shows which blend time reached the native.
TEST_F(LuaPackagesTest, PlayAnimationBlendsOverTheGivenTimeOrAThirdOfASecond)
{
    OpenAll();
    struct Case
    {
        const char* Chunk;
        // The new leaf's fade 150 ms on.
        float Fade;
    };
    // The fade grows evenly: 150 ms of 600 ms gives 0.25, and 0.5 without an argument means a
    // blend of 300 ms. A time of 0 gives the full 1 at once.
    const Case cases[] = {
        {"return tolua.type(actor:PlayAnimation('walk'))", 0.5f},
        {"return tolua.type(actor:PlayAnimation('walk', 0.6))", 0.25f},
        {"return tolua.type(actor:PlayAnimation('walk', 0))", 1.0f},
    };
    for (const Case& test : cases)
    {
        EXPECT_EQ(RunLuaChunk(test.Chunk), "Anim::IAnimLeaf") << test.Chunk;
        // Fetched anew for each row, as every call starts another leaf.
        Anim::IAnimLeaf* leaf = m_Actor->GetCurrentLeaf();
        ASSERT_NE(leaf, nullptr);
        // Only the leaf is advanced, not the actor, so its fade alone is measured.
        leaf->Update(150.0f);
        EXPECT_FLOAT_EQ(leaf->GetFade(), test.Fade) << test.Chunk;
    }
}

// Leaves out the last two arguments, gives them, then passes empty tags, and reads what the actor
// stored for the attached entity.
TEST_F(LuaPackagesTest, AddAttachEntityDefaultsToTheRootTagAndNoBlendSpeed)
{
    OpenAll();
    struct Case
    {
        const char* Chunk;
        System::FourCC Tag;
        System::FourCC AttachedTag;
        float BlendSpeed;
    };
    // The last row shows that an empty attached tag ends as the root tag, just like one left out,
    // while the first tag stays empty.
    const Case cases[] = {
        {"actor:AddAttachEntity(other, 'GUN')", System::FourCC("GUN"), Entities::Actor::RootTag, 0.0f},
        {"actor:AddAttachEntity(other, 'GUN', 'HAND', 2)", System::FourCC("GUN"), System::FourCC("HAND"),
         2.0f},
        {"actor:AddAttachEntity(other, '', '')", System::FourCC(), Entities::Actor::RootTag, 0.0f},
    };
    for (const Case& test : cases)
    {
        EXPECT_EQ(RunLuaChunk(test.Chunk), "") << test.Chunk;
        // Every row attaches the same entity again, and the record found by its id must carry the
        // newest values.
        const Entities::AttachedEntityData* data = m_Actor->GetAttachEntityData(m_Other->GetId());
        ASSERT_NE(data, nullptr) << test.Chunk;
        EXPECT_EQ(data->m_Tag, test.Tag) << test.Chunk;
        EXPECT_EQ(data->m_AttachedTag, test.AttachedTag) << test.Chunk;
        EXPECT_EQ(data->m_BlendSpeed, test.BlendSpeed) << test.Chunk;
    }
}

// Follows one function through its blend: not called while the blend runs, called once when it
// ends, and not again later. The counter `hits` lives in Lua as a global, so each chunk can read
// it.
TEST_F(LuaPackagesTest, SetActiveCameraPassesTheModeAndAFunctionThatRunsOnceTheBlendIsOver)
{
    OpenAll();
    Cam::CameraManager& cameras = m_Rig.CameraManager();
    // With a blend time of 0 the mode is current at once, without an Update.
    ASSERT_EQ(RunLuaChunk("scene:SetActiveCamera('wide', 0, false, 1)"), "");
    EXPECT_EQ(cameras.GetCurrentMode(), m_Wide);
    // The empty name hands a null mode to the camera manager, which drops 'wide'.
    ASSERT_EQ(RunLuaChunk("scene:SetActiveCamera('', 0, false, 1)"), "");
    EXPECT_EQ(cameras.GetCurrentMode(), nullptr) << "no mode";

    // 'wide' is set without a blend first, so that the 100 ms blend to 'close' has a mode to start
    // from.
    ASSERT_EQ(RunLuaChunk("hits = 0\n"
                          "scene:SetActiveCamera('wide', 0, false, 1)\n"
                          "scene:SetActiveCamera('close', 100, false, 1, function() hits = hits + 1 end)"),
              "");
    // Until the blend is over the new mode is only pending.
    EXPECT_EQ(cameras.GetPendingMode(), m_Close);
    // 60 of 100 ms: too early for the function.
    cameras.Update(60.0f);
    EXPECT_EQ(RunLuaChunk("return hits"), "0");
    // 120 ms in all, past the end, so the function runs and 'close' becomes current.
    cameras.Update(60.0f);
    EXPECT_EQ(RunLuaChunk("return hits"), "1");
    EXPECT_EQ(cameras.GetCurrentMode(), m_Close);
    // One more step after the end must not run the function again.
    cameras.Update(60.0f);
    EXPECT_EQ(RunLuaChunk("scene:SetActiveCamera('wide', 100, false, 1) return hits"), "1");

    // Without a function the blend ends calling nothing; an interrupted blend calls its own.
    ASSERT_EQ(RunLuaChunk("scene:SetActiveCamera('close', 100, false, 1, function() hits = hits + 10 end)"),
              "");
    // The new call cuts the blend to 'wide' short, and that blend had no function to run. The
    // function adding 10 belongs to the new blend and must still wait, so the count stays at 1.
    EXPECT_EQ(RunLuaChunk("return hits"), "1") << "the blend without a function was cut short";
    // One step past the 100 ms ends the blend: 1 + 10 = 11.
    cameras.Update(120.0f);
    EXPECT_EQ(RunLuaChunk("return hits"), "11");
}

TEST_F(LuaPackagesTest, AnEventCallbackRunsItsFunctionWhenTheMarkerPasses)
{
    OpenAll();
    // The second AddEventCallback leaves out the function, which must raise no error. The blend
    // time of 0 puts the new leaf fully in from the start.
    ASSERT_EQ(RunLuaChunk("steps = 0\n"
                          "actor:SetModel('hero')\n"
                          "local leaf = actor:PlayAnimation('walk', 0)\n"
                          "actor:AddEventCallback(leaf, 'step', function() steps = steps + 1 end)\n"
                          "actor:AddEventCallback(leaf, 'step')"),
              "");
    // The callback without a function is registered and counted too.
    EXPECT_EQ(m_Actor->GetEventCallbackCount(), 2u);
    // Eight steps of 20 ms make 160 ms. They cross the marker at 100 ms once and stay far from the
    // loop's end at 1000 ms, so it cannot come round again.
    for (int i = 0; i < 8; ++i)
        m_Actor->Update(20.0f);
    // One call, from the callback that has a function.
    EXPECT_EQ(RunLuaChunk("return steps"), "1");
}

} // namespace
