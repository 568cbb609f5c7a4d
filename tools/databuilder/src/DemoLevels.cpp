#include "DataBuilder/DemoLevels.h"

#include "Anim/AnimationManager.h"
#include "CF/ClassFactory.h"
#include "CF/TemplateFactory.h"
#include "DataBuilder/CreatureAnimations.h"
#include "DataBuilder/DemoLevelList.h"
#include "Font/FontManager.h"
#include "New3D/DX8RenderManager.h"
#include "New3D/DisplayInfo.h"
#include "New3D/MaterialManager.h"
#include "New3D/MeshManager.h"
#include "System/Log.h"
#include "System/ManagersManager.h"
#include "System/MemoryStream.h"
#include "UI/WidgetManager.h"
#include "Vorn/Character.h"
#include "Vorn/DynamicBody.h"
#include "Vorn/LevelFiles.h"
#include "Vorn/LevelProperties.h"
#include "Vorn/MiniLevelCheckPoint.h"
#include "Vorn/MiniLevelTrigger.h"
#include "Vorn/MiniLevelZone.h"
#include "Vorn/MyApp.h"
#include "Vorn/RegisterClasses.h"
#include "Vorn/SACounter.h"
#include "Vorn/SAPlayAnim.h"
#include "Vorn/SAPlayerControl.h"
#include "Vorn/SAShowTuto.h"
#include "Vorn/SAStop.h"
#include "Vorn/SATalk.h"
#include "Vorn/SATalkGlobal.h"
#include "Vorn/SATimer.h"
#include "Vorn/SAWalk.h"
#include "Vorn/SEDeath.h"
#include "Vorn/SELevel.h"
#include "Vorn/SELineTrigger.h"
#include "Vorn/ScriptPiece.h"
#include "Vorn/ScriptRelGroup.h"
#include "Vorn/ScriptedCameras.h"
#include "Vorn/Spline.h"
#include "Vorn/SplinePiece.h"
#include "Vorn/SplinePieceTemplate.h"
#include "Vorn/SplineRecord.h"
#include "Vorn/StartLevelPOI.h"
#include "Vorn/StaticBody.h"
#include "Vorn/Vehicle.h"
#include "Vorn/VelocityActions.h"
#include "d3d8/Backend.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace DataBuilder
{

namespace
{

// Each level's pieces are numbered from its own block of ids.
constexpr System::EntityId LevelIdBlock = 0x1000;

// The class a piece falls back to when its template is missing.
struct TemplateClass
{
    const char* templateName;
    CF::IPropContainer* (*make)();
};

const TemplateClass TemplateClasses[] = {
    {PieceTemplateName::LevelProps, [] { return Vorn::LevelProperties::Inst(); }},
    {PieceTemplateName::Crate, [] { return Vorn::DynamicBody::Inst(); }},
    {PieceTemplateName::Plank, [] { return Vorn::DynamicBody::Inst(); }},
    {PieceTemplateName::Wheel, [] { return Vorn::DynamicBody::Inst(); }},
    {PieceTemplateName::Block, [] { return Vorn::StaticBody::Inst(); }},
    {PieceTemplateName::Creature, [] { return Vorn::Character::Inst(); }},
    {PieceTemplateName::FemaleCreature, [] { return Vorn::Character::Inst(); }},
    {PieceTemplateName::CheckPoint, [] { return Vorn::MiniLevelCheckPoint::Inst(); }},
    {PieceTemplateName::Goal, [] { return Vorn::MiniLevelTrigger::Inst(); }},
    {PieceTemplateName::Car, [] { return Vorn::Vehicle::Inst(); }},
    {PieceTemplateName::Ground, [] { return Vorn::SplinePiece::Inst(); }},
    {PieceTemplateName::LevelEvent, [] { return Vorn::SELevel::Inst(); }},
    {PieceTemplateName::DeathEvent, [] { return Vorn::SEDeath::Inst(); }},
    {PieceTemplateName::Group, [] { return Vorn::ScriptRelGroup::Inst(); }},
    {PieceTemplateName::PlayerControl, [] { return Vorn::SAPlayerControl::Inst(); }},
    {PieceTemplateName::StopCreatures, [] { return Vorn::SAStop::Inst(); }},
    {PieceTemplateName::Timer, [] { return Vorn::SATimer::Inst(); }},
    {PieceTemplateName::PlayAnimation, [] { return Vorn::SAPlayAnim::Inst(); }},
    {PieceTemplateName::WalkCreatures, [] { return Vorn::SAWalk::Inst(); }},
    {PieceTemplateName::ShowTutorials, [] { return Vorn::SAShowTuto::Inst(); }},
    {PieceTemplateName::Counter, [] { return Vorn::SACounter::Inst(); }},
    {PieceTemplateName::LineTrigger, [] { return Vorn::SELineTrigger::Inst(); }},
    {PieceTemplateName::TimeScale, [] { return Vorn::SATimeScale::Inst(); }},
    {PieceTemplateName::LookAtCamera, [] { return Vorn::SACLookat::Inst(); }},
    {PieceTemplateName::CameraOff, [] { return Vorn::SADisableCamera::Inst(); }},
    {PieceTemplateName::Throw, [] { return Vorn::SASetVelocity::Inst(); }},
    {PieceTemplateName::TalkBubble, [] { return Vorn::SATalk::Inst(); }},
    {PieceTemplateName::GlobalTalk, [] { return Vorn::SATalkGlobal::Inst(); }},
};

Vorn::Piece* FromTemplate(const char* templateName, const char* levelName)
{
    if (CF::IPropContainer* made = CF::TemplateFactory::Inst().Create(templateName))
    {
        auto* piece = static_cast<Vorn::Piece*>(made);
        piece->SetTemplate(templateName);
        return piece;
    }
    Tprintf("WARNING> No template '%s' for the level '%s': the piece is made from its class\n", templateName,
            levelName);
    for (const TemplateClass& entry : TemplateClasses)
    {
        if (std::strcmp(entry.templateName, templateName) == 0)
            return static_cast<Vorn::Piece*>(entry.make());
    }
    return nullptr;
}

// The spline through the points given to the piece as its level record, as a loaded level gives it.
void GiveGroundItsSpline(Vorn::SplinePiece& ground, const GroundDesc& desc, System::EntityId id)
{
    Vorn::Spline spline;
    spline.Closed = false;
    for (const Math::Vec3& point : desc.points)
    {
        Vorn::SplineNode* node = spline.AppendNode();
        node->Position = point;
        node->TangentMode = Vorn::STM_Auto;
    }
    for (int i = 0; i < spline.GetNodeCount(); ++i)
        spline.ComputeNodeTangents(i);
    spline.RebuildCurve();
    std::vector<unsigned char> bytes(16384);
    System::MemoryStream out(bytes.data(), bytes.size(), false);
    Vorn::WriteSplineRecord(out, spline, static_cast<std::uint32_t>(id));
    System::MemoryStream in(bytes.data(), out.Tell(), false);
    ground.FinalizeDeserialization(in, static_cast<int>(out.Tell()));
}

} // namespace

LevelClasses::LevelClasses()
{
    // The engine's managers on the recording device, as the program makes them: templates are initialised
    // as they are made, and their pieces load their meshes, animations and sounds.
    D3D8::SelectBackend(D3D8::Backend::Recording);
    MyApp::CreateManagers();
    New3D::DisplayInfo display;
    if (!New3D::DX8RenderManager::Inst()->InitDisplay(D3D8::MainWindowToken(), &display))
        Tprintf("ERROR> The data builder couldn't open the recording display\n");
    New3D::MaterialManager::Inst()->LoadDefaultMaterial("TEXTURES/notexture");
    New3D::MeshManager::Inst()->LoadDefaultMesh("MESHES/nomesh");
    Anim::AnimationManager::Inst().LoadBinaryFile(AnimationPackName, AnimationPackName, false, nullptr, true,
                                                  false);
    Vorn::RegisterClasses();
    CF::ClassFactory::Inst().BuildInheritanceTable();
    CF::TemplateFactory::Inst().LoadTemplates("templates/", true, false);
    Vorn::SplinePieceTemplate::LoadAll();
}

LevelClasses::~LevelClasses()
{
    CF::TemplateFactory::Inst().ClearTemplates();
    // What holds materials goes first: released materials wait for a frame's clean-up, and no frame
    // follows, so they are destroyed before the material manager ends.
    Vorn::SplinePiece::ClearStoredSubMeshes();
    Font::FontManager::DestroyInst();
    UI::WidgetManager::DestroyInst();
    New3D::MeshManager::DestroyInst();
    New3D::MaterialManager::Inst()->DestroyPendingResources();
    System::ManagersManager::Inst().Finalize();
}

namespace
{

std::vector<DemoLevel> PlainDemoLevels()
{
    // The ground's curve runs 2 units below its walking surface. The creatures wait in the checkpoint on
    // the left; Go lets them walk right, down to the gap, and over the plank when the player has laid it
    // there, up to the goal. The static blocks stand under the ground, their tops inside it.
    return {
        // A gap of 40: the plank (50 long) lies on the flat far side, short of the goal.
        {"first_gap",
         {0.0f, 20.0f},
         {{{{-125, 8, 0}, {-80, 6, 0}, {-40, 1, 0}, {-20, 0, 0}}},
          {{{20, 0, 0}, {75, 0, 0}, {125, 5, 0}}},
          {{{-22, -50, 0}, {0, -54, 0}, {22, -50, 0}}, Vorn::PS_Spikes}},
         {{PieceTemplateName::Plank, {48.0f, 3.0f}},
          {PieceTemplateName::Crate, {-122.0f, 16.0f}},
          {PieceTemplateName::Block, {35.0f, -9.0f}}},
         {{PieceTemplateName::Creature, {-108.0f, 14.0f}},
          {PieceTemplateName::FemaleCreature, {-102.0f, 14.0f}}},
         {-113.0f, 7.0f},
         {92.0f, 0.0f},
         {-130.0f, -70.0f},
         {260.0f, 150.0f},
         {}},
        // A gap of 44 after a steeper slope; a wheel stands past the goal.
        {"steep_gap",
         {0.0f, 20.0f},
         {{{{-125, 14, 0}, {-80, 11, 0}, {-45, 2, 0}, {-22, 0, 0}}},
          {{{22, 0, 0}, {125, 0, 0}}},
          {{{-24, -50, 0}, {0, -55, 0}, {24, -50, 0}}, Vorn::PS_Spikes}},
         {{PieceTemplateName::Plank, {50.0f, 3.0f}},
          {PieceTemplateName::Wheel, {118.0f, 9.0f}},
          {PieceTemplateName::Crate, {-122.0f, 22.0f}},
          {PieceTemplateName::Block, {30.0f, -9.0f}}},
         {{PieceTemplateName::Creature, {-110.0f, 20.0f}},
          {PieceTemplateName::FemaleCreature, {-104.0f, 20.0f}},
          {PieceTemplateName::Creature, {-100.0f, 20.0f}}},
         {-114.0f, 12.0f},
         {94.0f, 0.0f},
         {-130.0f, -70.0f},
         {260.0f, 150.0f},
         {}},
        // On ice, a gap of 42: crates lie on the far side with the plank.
        {"ice_gap",
         {0.0f, 20.0f},
         {{{{-125, 4, 0}, {-70, 2, 0}, {-21, 0, 0}}, Vorn::PS_Ice},
          {{{21, 0, 0}, {125, 0, 0}}, Vorn::PS_Ice},
          {{{-23, -50, 0}, {0, -54, 0}, {23, -50, 0}}, Vorn::PS_Spikes}},
         {{PieceTemplateName::Plank, {52.0f, 3.0f}},
          {PieceTemplateName::Crate, {-122.0f, 12.0f}},
          {PieceTemplateName::Crate, {84.0f, 8.0f}},
          {PieceTemplateName::Block, {-60.0f, -8.0f}}},
         {{PieceTemplateName::Creature, {-110.0f, 10.0f}},
          {PieceTemplateName::FemaleCreature, {-104.0f, 10.0f}}},
         {-114.0f, 3.0f},
         {96.0f, 0.0f},
         {-130.0f, -70.0f},
         {260.0f, 150.0f},
         {}},
        // Coins on the way down to the goal, which stands before a gap that a spring bridge spans;
        // beyond it a magnet holds a pinball.
        {"coins_and_doors",
         {0.0f, 20.0f},
         {{{{-125, 4, 0}, {-80, 3, 0}, {-40, 1, 0}, {-20, 0, 0}}},
          {{{20, 0, 0}, {125, 0, 0}}},
          {{{-22, -50, 0}, {0, -54, 0}, {22, -50, 0}}, Vorn::PS_Spikes}},
         {{PieceTemplateName::Coin, {-85.0f, 6.8f}},
          {PieceTemplateName::Coin, {-68.0f, 6.2f}},
          {PieceTemplateName::SpringBridge, {0.0f, 2.4f}},
          {PieceTemplateName::Magnet, {60.0f, 22.0f}, {{"ActionRadius", "18"}}},
          {PieceTemplateName::RedPinball, {60.0f, 6.0f}},
          {PieceTemplateName::Crate, {-122.0f, 12.0f}}},
         {{PieceTemplateName::Creature, {-110.0f, 10.0f}},
          {PieceTemplateName::FemaleCreature, {-104.0f, 10.0f}}},
         {-114.0f, 3.0f},
         {-44.0f, 1.0f},
         {-130.0f, -70.0f},
         {260.0f, 150.0f},
         {}},
        // A shallow pit of killing ground 70 wide: the car by the checkpoint's exit takes the creatures
        // in and is driven through it to the goal.
        {"vehicle_ride",
         {0.0f, 20.0f},
         {{{{-125, 0, 0}, {-60, 0, 0}, {-10, 0, 0}}},
          {{{-14, -1, 0}, {25, -1.5f, 0}, {64, -1, 0}}, Vorn::PS_Spikes},
          {{{60, 0, 0}, {110, 0, 0}, {160, 0, 0}}}},
         {{PieceTemplateName::Car, {-80.0f, 7.0f}}},
         {{PieceTemplateName::Creature, {-108.0f, 6.0f}},
          {PieceTemplateName::FemaleCreature, {-102.0f, 6.0f}}},
         {-113.0f, 0.0f},
         {100.0f, 0.0f},
         {-130.0f, -70.0f},
         {300.0f, 150.0f},
         {}},
        // A red door stands between the creatures and the goal; the red button above the way from the
        // checkpoint opens it while it is on.
        {"button_door",
         {0.0f, 20.0f},
         {{{{-125, 0, 0}, {0, 0, 0}, {125, 0, 0}}}},
         {{PieceTemplateName::RedButton, {-75.0f, 14.0f}}, {PieceTemplateName::RedDoor, {-10.0f, 7.0f}}},
         {{PieceTemplateName::Creature, {-108.0f, 6.0f}},
          {PieceTemplateName::FemaleCreature, {-102.0f, 6.0f}}},
         {-113.0f, 0.0f},
         {40.0f, 0.0f},
         {-130.0f, -70.0f},
         {260.0f, 150.0f},
         {}},
        // Two creatures start, three more come from the red spawner over the path once the red button on
        // its stone post beyond the goal is clicked: all five must reach the goal.
        {"button_spawner",
         {0.0f, 20.0f},
         {{{{-125, 0, 0}, {0, 0, 0}, {125, 0, 0}}}},
         {{PieceTemplateName::Block, {85.0f, 0.0f}},
          {PieceTemplateName::RedButton, {85.0f, 11.0f}},
          {PieceTemplateName::RedSpawner, {-40.0f, 12.0f}, {{"SpawnsScore", "true"}, {"SpawnCount", "3"}}}},
         {{PieceTemplateName::Creature, {-108.0f, 6.0f}},
          {PieceTemplateName::FemaleCreature, {-102.0f, 6.0f}}},
         {-113.0f, 0.0f},
         {40.0f, 0.0f},
         {-130.0f, -70.0f},
         {260.0f, 150.0f},
         {},
         5},
        // Two trenches cut the way, each 16 deep between stone walls: on the floor of the first (10 wide) a
        // crusher shoots up at what falls onto it; along the floor of the second (16 wide) a flame thrower
        // burns it. The two shield planks, one between the trenches and one before the goal, laid over them
        // carry the creatures across above the hazards' reach and out of their sight.
        {"crushers_and_flames",
         {0.0f, 20.0f},
         {{{{-125, 0, 0}, {-65, 0, 0}, {-5, 0, 0}}},
          {{{5, 0, 0}, {25, 0, 0}, {45, 0, 0}}},
          {{{61, 0, 0}, {93, 0, 0}, {125, 0, 0}}},
          {{{-10, -18, 0}, {0, -18, 0}, {10, -18, 0}}},
          {{{40, -18, 0}, {53, -18, 0}, {66, -18, 0}}}},
         {{PieceTemplateName::Block, {-15.0f, -9.0f}},
          {PieceTemplateName::Block, {15.0f, -9.0f}},
          {PieceTemplateName::Block, {35.0f, -9.0f}},
          {PieceTemplateName::Block, {71.0f, -9.0f}},
          {PieceTemplateName::Crusher, {0.0f, -14.5f}, {{"Direction", "(0,1)"}, {"Attacked", "Character"}}},
          {PieceTemplateName::FlameThrower,
           {57.0f, -14.5f},
           {{"Attacked", "Character"}, {"CollisionReachPenalty", "0"}, {"ActionThickness", "3"}}},
          {PieceTemplateName::ShieldPlank, {25.0f, 2.4f}},
          {PieceTemplateName::ShieldPlank, {85.0f, 2.4f}}},
         {{PieceTemplateName::Creature, {-108.0f, 6.0f}},
          {PieceTemplateName::FemaleCreature, {-102.0f, 6.0f}}},
         {-113.0f, 0.0f},
         {105.0f, 0.0f},
         {-130.0f, -70.0f},
         {260.0f, 150.0f},
         {}},
        // The creatures drop off a ledge onto a round bouncer, which throws them into an aimed canon. Turned
        // half a turn about y it fires to the right, 22.5 degrees low, into the pit; held and tilted two
        // steps up it shoots them over the pit to the goal.
        {"bouncer_canon",
         {0.0f, 20.0f},
         {{{{-125, 18, 0}, {-90, 18, 0}, {-62, 18, 0}}},
          {{{-70, -2, 0}, {-45, -2, 0}, {-22, -2, 0}}},
          {{{-24, -50, 0}, {8, -54, 0}, {42, -50, 0}}, Vorn::PS_Spikes},
          {{{40, -2, 0}, {90, -2, 0}, {135, -2, 0}}}},
         {{PieceTemplateName::RoundBouncer, {-57.5f, 2.5f}, {{"BounceForce", "45"}}},
          {PieceTemplateName::AimedCanon,
           {-26.0f, 16.0f},
           {{"CanonAngle", "-0.3926991"}, {"CanonForce", "60"}},
           {0.0f, 3.14159265f, 0.0f}}},
         {{PieceTemplateName::Creature, {-108.0f, 26.0f}},
          {PieceTemplateName::FemaleCreature, {-102.0f, 26.0f}}},
         {-113.0f, 20.0f},
         {85.0f, 0.0f},
         {-130.0f, -70.0f},
         {270.0f, 150.0f},
         {}},
        // The first gap again, with the plank to lay over it; past the gap a wall too high to climb
        // stands before the goal, and a red teleporter in front of it swallows the creatures and sends them
        // to its exit beyond the wall, above the goal.
        {"sling_and_swallower",
         {0.0f, 20.0f},
         {{{{-125, 8, 0}, {-80, 6, 0}, {-40, 1, 0}, {-20, 0, 0}}},
          {{{20, 0, 0}, {75, 0, 0}, {128, 0, 0}}},
          {{{-22, -50, 0}, {0, -54, 0}, {22, -50, 0}}, Vorn::PS_Spikes}},
         {{PieceTemplateName::Plank, {48.0f, 3.0f}},
          {PieceTemplateName::RedTeleporter, {80.0f, 5.0f}},
          {PieceTemplateName::Block, {96.0f, 8.0f}},
          {PieceTemplateName::RedTeleportExit, {114.0f, 12.0f}}},
         {{PieceTemplateName::Creature, {-108.0f, 14.0f}},
          {PieceTemplateName::FemaleCreature, {-102.0f, 14.0f}}},
         {-113.0f, 7.0f},
         {108.0f, 0.0f},
         {-130.0f, -70.0f},
         {260.0f, 150.0f},
         {}},
        // A timed bomb by a crate wall on the way throws it off three seconds after Go; beyond it a pit of
        // killing ground too wide to walk, where the Wind fan low on its near side, once clicked, blows the
        // creatures that fall in up and across to the goal.
        {"bomb_and_fan",
         {0.0f, 20.0f},
         {{{{-125, 0, 0}, {-60, 0, 0}, {-10, 0, 0}}},
          {{{-14, -24, 0}, {-3, -28, 0}, {9, -24, 0}}, Vorn::PS_Spikes},
          {{{5, 0, 0}, {65, 0, 0}, {125, 0, 0}}}},
         {{PieceTemplateName::Bomb,
           {-40.0f, 2.0f},
           {{"BlowDelay", "3"}, {"BlowRadius", "20"}, {"BlowForce", "600"}, {"VelAdd", "(60,40)"}}},
          {PieceTemplateName::Crate, {-32.0f, 5.0f}},
          {PieceTemplateName::Crate, {-32.0f, 15.0f}},
          {PieceTemplateName::WindFan,
           {-14.0f, -20.0f},
           {{"Transform", "(0.866,-0.5,0,0.5,0.866,0,0,0,1,-14,-20,0)"},
            {"BlowForce", "220"},
            {"BlowOutRange", "36"},
            {"BlowInRange", "0"},
            {"BlowHeight", "10"},
            {"MaxRadiusThatCanGoThrough", "10"}}}},
         {{PieceTemplateName::Creature, {-108.0f, 6.0f}},
          {PieceTemplateName::FemaleCreature, {-102.0f, 6.0f}}},
         {-113.0f, 0.0f},
         {45.0f, 0.0f},
         {-130.0f, -70.0f},
         {260.0f, 150.0f},
         {}},
    };
}

// The first level with a scripted start: Go takes the player's control away, the creatures stop and wait
// 3 s, jump for joy and walk on, and control comes back with the drag hint, which shows again at the first
// death.
DemoLevel ScriptedIntro(const DemoLevel& firstGap)
{
    DemoLevel level = firstGap;
    level.name = "scripted_intro";
    namespace T = PieceTemplateName;
    namespace L = ScriptLinkName;
    level.script = {
        {"begin",
         T::LevelEvent,
         {-90.0f, 60.0f},
         {{"TriggerOnBegin", "false"}, {"TriggerOnPlay", "true"}},
         {L::Zone, "remove"}},
        {"creatures", T::Group, {-105.0f, 40.0f}, {}, {L::Creatures}},
        {"remove",
         T::PlayerControl,
         {-75.0f, 60.0f},
         {{"Action", std::to_string(Vorn::PCA_Remove)}},
         {"stop"}},
        {"stop", T::StopCreatures, {-60.0f, 60.0f}, {}, {"creatures", "wait"}},
        {"wait", T::Timer, {-45.0f, 60.0f}, {{"Time", "3"}}, {"jump"}},
        {"jump", T::PlayAnimation, {-30.0f, 60.0f}, {{"AnimName", "win_jump"}}, {"creatures", "walk"}},
        {"walk", T::WalkCreatures, {-15.0f, 60.0f}, {}, {"creatures", "restore"}},
        {"restore",
         T::PlayerControl,
         {0.0f, 60.0f},
         {{"Action", std::to_string(Vorn::PCA_Restore)}},
         {"tutorial"}},
        {"tutorial", T::ShowTutorials, {-75.0f, 75.0f}, {}, {}},
        {"death", T::DeathEvent, {-90.0f, 90.0f}, {}, {"creatures", "first"}},
        {"first", T::Counter, {-75.0f, 90.0f}, {{"TriggerFrom", "1"}, {"NumTriggers", "1"}}, {"tutorial"}},
    };
    return level;
}

// The first gap with a script: a line before the gap slows time, shows the plank from close by and throws the
// crate behind the creatures up out of their way; a line before the goal brings time back, after which the
// slow motion's end gives the game camera back.
DemoLevel ScriptedCameras(const DemoLevel& firstGap)
{
    DemoLevel level = firstGap;
    level.name = "scripted_cameras";
    namespace T = PieceTemplateName;
    namespace L = ScriptLinkName;
    level.script = {
        {"slow_line",
         T::LineTrigger,
         {-45.0f, 6.0f},
         {{"Height", "30"}},
         {"slow", "look", "throw", L::Creatures}},
        {"slow", T::TimeScale, {-45.0f, 30.0f}, {{"TimeScale", "0.5"}}, {"camera_off"}},
        {"look", T::LookAtCamera, {-30.0f, 30.0f}, {{"BlendTime", "1"}, {"Distance", "60"}}, {T::Plank}},
        {"throw", T::Throw, {-122.0f, 30.0f}, {{"VelAngle", "80"}, {"Velocity", "40"}}, {T::Crate}},
        {"back_line", T::LineTrigger, {85.0f, 6.0f}, {{"Height", "30"}}, {"back", L::Creatures}},
        {"back", T::TimeScale, {85.0f, 30.0f}, {{"TimeScale", "1"}}, {}},
        {"camera_off", T::CameraOff, {-15.0f, 40.0f}, {}, {}},
    };
    return level;
}

// The first level with talk: a second after Go, out of their pen, the first creature says hello in a
// bubble while the game waits for a press on it; two seconds after it closes, the speaker in the corner
// asks for help for four seconds.
DemoLevel TalkingCreatures(const DemoLevel& firstGap)
{
    DemoLevel level = firstGap;
    level.name = "talking_creatures";
    namespace T = PieceTemplateName;
    namespace L = ScriptLinkName;
    level.script = {
        {"begin",
         T::LevelEvent,
         {-90.0f, 60.0f},
         {{"TriggerOnBegin", "false"}, {"TriggerOnPlay", "true"}},
         {L::Zone, "out"}},
        {"out", T::Timer, {-90.0f, 75.0f}, {{"Time", "1"}}, {"hello"}},
        {"hello",
         T::TalkBubble,
         {-75.0f, 60.0f},
         {{"TextId", "hello"}, {"MaxTalkTime", "0"}, {"PauseGame", "true"}},
         {L::FirstCreature, "wait"}},
        {"wait", T::Timer, {-60.0f, 60.0f}, {{"Time", "2"}}, {"speaker"}},
        {"speaker", T::GlobalTalk, {-45.0f, 60.0f}, {{"TextId", "help"}, {"MaxTalkTime", "4"}}, {}},
    };
    return level;
}

// Two gaps over spikes, the way down from the checkpoint in steps. The rope bridge spans the first, hinged at
// both ends half a unit below the ground's edges, so that the creatures step down onto it and off it (a lip
// at either end would turn them back). Over the second a see-saw turns about a pivot left of its middle: at
// level start its right end drops to its low stop and its left end rises out of the creatures' way, and they
// walk off the edge into the pit, unless the player holds it and tilts it up; its high stop is level, so a
// drag past level still leaves it level. Its deck lies a step and a half below the near ledge and two steps
// above the far ground, so that a deck held a few degrees short of level shows no lip at either end. It
// takes no pull towards its middle: a deck pressed against its stop shakes, and the pull would turn the
// creatures back.
DemoLevel RopeAndRocker()
{
    namespace T = PieceTemplateName;
    return {
        "rope_and_rocker",
        {0.0f, 20.0f},
        {{{{-125, 10, 0}, {-90, 10, 0}, {-60, 10, 0}}},
         {{{-20, -3, 0}, {0, -1.5f, 0}, {15, 0, 0}}},
         {{{55, -3.5f, 0}, {90, -3.5f, 0}, {125, -3.5f, 0}}},
         {{{-62, -50, 0}, {-40, -54, 0}, {-18, -50, 0}}, Vorn::PS_Spikes},
         {{{13, -50, 0}, {35, -54, 0}, {57, -50, 0}}, Vorn::PS_Spikes}},
        {{T::RopeBridge,
          {-40.0f, 4.0f},
          {{"Vector", "(40,-12)"}, {"SegmentDensity", "0.2"}, {"CollisionWithCharacterIfBroken", "false"}}},
         {T::SeeSaw,
          {35.0f, -2.0f},
          {{"DirectControl", "true"},
           {"MaxAngle", "0.26"},
           {"AngleLimitOffset", "1"},
           {"CentrifugalAbsorptionCoeff", "0"},
           {"PivotOffset", "(-5,0)"},
           {"Density", "2"}}}},
        {{T::Creature, {-108.0f, 16.0f}}, {T::FemaleCreature, {-102.0f, 16.0f}}},
        {-113.0f, 10.0f},
        {80.0f, -3.5f},
        {-130.0f, -70.0f},
        {260.0f, 150.0f},
        {}};
}

} // namespace

std::vector<DemoLevel> DemoLevels()
{
    std::vector<DemoLevel> levels = PlainDemoLevels();
    levels.push_back(ScriptedIntro(levels.front()));
    levels.push_back(ScriptedCameras(levels.front()));
    levels.push_back(TalkingCreatures(levels.front()));
    levels.push_back(RopeAndRocker());
    return levels;
}

System::TVector<Vorn::Piece*> BuildLevelPieces(const DemoLevel& level)
{
    System::TVector<Vorn::Piece*> pieces;
    System::EntityId next = LevelIdBlock;
    const auto add = [&](Vorn::Piece* piece, const Math::Vec2& position)
    {
        if (!piece)
            return piece;
        piece->SetId(next++);
        piece->SetPosition(Math::Vec3(position.x, position.y, 0.0f));
        pieces.push_back(piece);
        return piece;
    };
    add(FromTemplate(PieceTemplateName::LevelProps, level.name), Math::Vec2(0.0f, 0.0f));
    add(static_cast<Vorn::Piece*>(Vorn::StartLevelPOI::Inst()), level.start);
    for (const GroundDesc& desc : level.grounds)
    {
        auto* ground = static_cast<Vorn::SplinePiece*>(FromTemplate(PieceTemplateName::Ground, level.name));
        ground->SetSkin(desc.skin);
        GiveGroundItsSpline(*ground, desc, next);
        add(ground, Math::Vec2(0.0f, 0.0f));
    }
    std::vector<Vorn::Piece*> placedPieces;
    for (const PlacedPiece& placed : level.pieces)
    {
        Vorn::Piece* piece = add(FromTemplate(placed.templateName, level.name), placed.position);
        placedPieces.push_back(piece);
        if (piece && !(placed.rotation == Math::Vec3(0.0f, 0.0f, 0.0f)))
        {
            Math::Mat4 turned = Math::Mat4::MakeRotation(placed.rotation);
            turned.SetPosition(piece->GetPosition());
            piece->SetTransform(turned);
        }
        if (piece)
            for (const auto& [property, text] : placed.properties)
                if (!piece->SetProperty(property, text))
                    Tprintf("ERROR> The demo level '%s' sets the unknown property '%s' of a '%s'\n",
                            level.name, property, placed.templateName);
    }
    add(FromTemplate(PieceTemplateName::CheckPoint, level.name), level.checkPoint);
    std::vector<Vorn::Piece*> creatures;
    for (const PlacedPiece& creature : level.creatures)
        if (Vorn::Piece* made = add(FromTemplate(creature.templateName, level.name), creature.position))
            creatures.push_back(made);
    add(FromTemplate(PieceTemplateName::Goal, level.name), level.goal);
    auto* zone = static_cast<Vorn::MiniLevelZone*>(Vorn::MiniLevelZone::Inst());
    zone->SetWidth(level.zoneSize.x);
    zone->SetHeight(level.zoneSize.y);
    zone->SetNumToSave(level.numToSave > 0 ? level.numToSave
                                           : static_cast<std::int32_t>(level.creatures.size()));
    add(zone, level.zoneMin);

    std::vector<Vorn::ScriptPiece*> script;
    for (const ScriptPieceDesc& desc : level.script)
    {
        Vorn::Piece* piece = add(FromTemplate(desc.templateName, level.name), desc.position);
        if (!piece ||
            !CF::ClassFactory::Inst().InheritsFrom(piece->GetClassId(), Vorn::ScriptPiece::StaticClassId))
        {
            Tprintf("ERROR> The script piece '%s' of the level '%s' could not be made\n", desc.name,
                    level.name);
            script.push_back(nullptr);
            continue;
        }
        for (const auto& [property, value] : desc.properties)
            if (!piece->SetProperty(System::TString(property), System::TString(value.c_str())))
                Tprintf("ERROR> The script piece '%s' of the level '%s' has no property '%s'\n", desc.name,
                        level.name, property);
        script.push_back(static_cast<Vorn::ScriptPiece*>(piece));
    }
    for (std::size_t i = 0; i < script.size(); ++i)
    {
        if (!script[i])
            continue;
        for (const char* link : level.script[i].links)
        {
            if (std::strcmp(link, ScriptLinkName::Zone) == 0)
            {
                script[i]->Link(zone);
                continue;
            }
            if (std::strcmp(link, ScriptLinkName::Creatures) == 0)
            {
                for (Vorn::Piece* creature : creatures)
                    script[i]->Link(creature);
                continue;
            }
            if (std::strcmp(link, ScriptLinkName::FirstCreature) == 0)
            {
                if (!creatures.empty())
                    script[i]->Link(creatures.front());
                continue;
            }
            const auto target = std::find_if(level.script.begin(), level.script.end(),
                                             [link](const ScriptPieceDesc& other)
                                             { return std::strcmp(other.name, link) == 0; });
            const auto placed = std::find_if(level.pieces.begin(), level.pieces.end(),
                                             [link](const PlacedPiece& piece)
                                             { return std::strcmp(piece.templateName, link) == 0; });
            Vorn::Piece* other = target != level.script.end()   ? script[target - level.script.begin()]
                                 : placed != level.pieces.end() ? placedPieces[placed - level.pieces.begin()]
                                                                : nullptr;
            if (other)
                script[i]->Link(other);
            else
                Tprintf("ERROR> The script piece '%s' of the level '%s' links to '%s', which is not there\n",
                        level.script[i].name, level.name, link);
        }
    }
    return pieces;
}

void DestroyPieces(System::TVector<Vorn::Piece*>& pieces)
{
    for (Vorn::Piece* piece : pieces)
        piece->Destruct(true);
    pieces.clear();
}

bool WriteDemoLevels()
{
    const std::vector<DemoLevel> levels = DemoLevels();
    bool written = true;
    for (const PlanetLevels& planet : DemoPlanets())
        for (const std::string& name : planet.levels)
        {
            const auto level =
                std::find_if(levels.begin(), levels.end(),
                             [&name](const DemoLevel& described) { return name == described.name; });
            if (level == levels.end())
            {
                Tprintf("ERROR> The demo level '%s' is listed but not described\n", name.c_str());
                written = false;
                continue;
            }
            System::TVector<Vorn::Piece*> pieces = BuildLevelPieces(*level);
            const System::TString file =
                System::TString("~/DATA/levels/") + LevelFileName(planet.world, name);
            for (const char* extension : {".xlv", ".blv"})
                written = Vorn::LevelFiles::WriteLevelFile(file + extension, pieces) && written;
            DestroyPieces(pieces);
        }
    return WriteLevelList() && written;
}

} // namespace DataBuilder
