/*
 * Supplies creatures with their states, sounds and animations, and a level in which they walk
 * under real physics. The rig registers the classes and fills the animation group first, because
 * the creatures it builds refer to both by name. The scene registers each creature, adds it to the
 * game and keeps it in the list that Step and the destructor go through. In each step the driver
 * sets velocities, the physics moves the bodies, and the creatures then update from the result.
 */
#include "support/CreatureScene.h"

#include "Anim/AnimGroup.h"
#include "Anim/AnimationManager.h"
#include "Anim/KeyframedAnimation.h"
#include "CF/ArrayProperty.h"
#include "CF/ClassFactory.h"
#include "Entities/FSM.h"
#include "Msg/Message.h"
#include "Vorn/Animated.h"
#include "Vorn/MoveAttached.h"
#include "Vorn/MoveAttachedTrolley.h"
#include "Vorn/MoveEmpty.h"
#include "Vorn/MoveFalling.h"
#include "Vorn/MoveFlying.h"
#include "Vorn/MoveIdle.h"
#include "Vorn/MoveNormal.h"
#include "Vorn/MoveState.h"
#include "Vorn/MoveTrail.h"
#include "Vorn/PointOfInterestManager.h"
#include "Vorn/VornObject.h"

namespace CharacterTest
{

CF_IMPLEMENT_CLASS(JournalCreature, "JournalCreature", 1)

void JournalCreature::Describe(CF::ClassBuilder<JournalCreature>& /*c*/) {}

void JournalCreature::ProcessMessage(System::EntityId sender, const Msg::Message& message)
{
    // Only move announcements are journalled, but every message still goes on to the base class,
    // so the creature behaves as a plain character does.
    if (message.GetType() == Vorn::MoveState::MsgMoveChanged)
        Moves.push_back(message.GetStringData());
    Character::ProcessMessage(sender, message);
}

const std::vector<std::pair<std::string, std::string>> CreatureStates = {
    {"idle", "MoveIdle"},      {"normal", "MoveNormal"},     {"falling", "MoveFalling"},
    {"flying", "MoveFlying"},  {"attached", "MoveAttached"}, {"attached_trolley", "MoveAttachedTrolley"},
    {"parented", "MoveEmpty"},
};

namespace
{

const char* const LoopingAnimations[] = {"idle",   "walk", "walk_left",        "walk_right", "fall",
                                         "flying", "rope", "attachedadditive", "trolley",    "trolley_add"};
const char* const OneShotAnimations[] = {
    "jump_land",      "death",         "death_blow",    "death_eaten",    "hit_top",
    "hit_head_right", "hit_head_back", "hit_head_left", "hit_head_front", "win_laugh",
    "win_jump",       "win_laugh2",    "win_dance",     "win_skate",      "saved",
};

// Ground and creatures share a category and stand in groups of their own: creatures collide with the
// ground, not with each other.
constexpr std::int32_t GroundCollisionMask = 0x00010001;
// The upper half, 1, is the same as the ground's, while the lower half is 2 against the ground's
// 1.
constexpr std::int32_t CreatureCollisionMask = 0x00010002;

// A cycle of `frames` frames at 30 per second without tracks: it plays and ends, and writes no pose.
Anim::KeyframedAnimation* Cycle(System::EntityId id, const char* name, unsigned frames, bool loop)
{
    // The length follows from the frame count: 30 frames last one second and 3 frames last 100 ms.
    const std::uint32_t flags = Anim::FileFormat::AnimBlending | (loop ? Anim::FileFormat::AnimLoop : 0u);
    return new Anim::KeyframedAnimation(id, name, frames, 30.0f, flags, {}, {});
}

} // namespace

// Flattens each pair into two neighbouring entries, so "idle" is followed by "MoveIdle", then
// "normal" by "MoveNormal".
CF::ArrayOfStrings CreatureStateList()
{
    CF::ArrayOfStrings states;
    for (const auto& [name, className] : CreatureStates)
    {
        states.Append(name.c_str());
        states.Append(className.c_str());
    }
    return states;
}

void RegisterCreatureClasses()
{
    Entities::FSM::RegClass();
    Vorn::Character::RegClass();
    JournalCreature::RegClass();
    Vorn::StaticBody::RegClass();
    Vorn::MoveState::RegClass();
    Vorn::MoveIdle::RegClass();
    Vorn::MoveNormal::RegClass();
    Vorn::MoveFalling::RegClass();
    Vorn::MoveTrail::RegClass();
    Vorn::MoveFlying::RegClass();
    Vorn::MoveAttached::RegClass();
    Vorn::MoveAttachedTrolley::RegClass();
    Vorn::MoveEmpty::RegClass();
    // The table is built last, so that it covers every class registered above. Code that registers
    // more classes later has to build it again.
    CF::ClassFactory::Inst().BuildInheritanceTable();
}

Anim::AnimGroup& FillCreatureGroup()
{
    Anim::AnimGroup* group = Anim::AnimationManager::Inst().QueryGroup("creature", true);
    System::TVector<Anim::KeyframedAnimation*> animations;
    System::EntityId id = 1;
    for (const char* name : LoopingAnimations)
        animations.push_back(Cycle(id++, name, 30, true));
    // The ids run on from the loops so that none repeats: the ten loops take 1 to 10, these
    // fifteen take 11 to 25, and the two meals get 26 and 27.
    for (const char* name : OneShotAnimations)
        animations.push_back(Cycle(id++, name, 3, false));
    // The bad guy's meal: its markers in the order the eating steps run.
    for (const char* name : {"eat", "eat2"})
        animations.push_back(new Anim::KeyframedAnimation(id++, name, 12, 30.0f,
                                                          Anim::FileFormat::AnimBlending,
                                                          {{3.0f, System::TString("fart")},
                                                           {6.0f, System::TString("burp")},
                                                           {9.0f, System::TString("kill")}},
                                                          {}));
    group->Refill(animations);
    return *group;
}

CreatureRig::CreatureRig()
{
    RegisterCreatureClasses();
    // The context only points to the player. Both are members of the rig, so creatures using this
    // context must end before the rig does.
    m_Context.Sounds = &m_Player;
    // Creatures keep camera points of interest.
    Vorn::PointOfInterestManager::CreateInst();

    m_Group = &FillCreatureGroup();
}

CreatureRig::~CreatureRig()
{
    Vorn::PointOfInterestManager::DestroyInst();
}

// Returns a raw pointer that nothing owns yet. The caller has to register the piece, after which
// it is ended by releasing its id through the manager.
JournalCreature* CreatureRig::NewCreature(const Math::Vec2& position, bool withModel)
{
    auto* creature = static_cast<JournalCreature*>(JournalCreature::Inst());
    creature->SetAnimGroup("creature");
    creature->SetStates(CreatureStateList());
    CF::ArrayOfStrings sounds;
    for (const char* cue : {"land", "detached", "attached", "flies"})
    {
        // Sounds are pairs of cue and path, so "land" is followed by "SOUNDS/land".
        sounds.Append(cue);
        sounds.Append((std::string("SOUNDS/") + cue).c_str());
    }
    creature->SetSounds(sounds);
    creature->SetShapeType(Vorn::ST_Circle);
    creature->SetSize(Math::Vec2(2.0f, 2.0f));
    creature->SetDensity(1.0f);
    creature->SetPosition(Math::Vec3(position.x, position.y, 0.0f));
    creature->SetInView(true);
    creature->SetCollisionMask(CreatureCollisionMask);
    creature->SetContext(&m_Context);
    if (withModel)
        creature->SetModel(System::TString("hero"));
    return creature;
}

void CreatureRig::RegisterPiece(Vorn::Piece* piece, System::EntityId id)
{
    // The id is set before registration, since the piece is later released by that id.
    piece->SetId(id);
    Manager().Register(piece, true, CF::LoadingSessionHolder(), true, 0);
    Manager().Flush();
}

// The scene keeps a reference to the rig and uses its manager on destruction, so the rig must
// outlive the scene.
WalkingScene::WalkingScene(CreatureRig& rig, const Math::Vec2& levelSize) : m_Rig(rig), m_Game(levelSize) {}

WalkingScene::~WalkingScene()
{
    for (JournalCreature* creature : m_Creatures)
    {
        // Each creature leaves the game before its release, and one flush after the loop serves
        // them all. The ground boxes end after this body, when their owning pointers are
        // destroyed, still ahead of the game because they are declared after it.
        m_Game.RemovePiece(creature);
        m_Rig.Manager().Release(creature->GetId(), true);
    }
    m_Rig.Manager().Flush();
}

Vorn::StaticBody& WalkingScene::AddGround(const Math::Vec2& min, const Math::Vec2& max)
{
    // The scene owns the box, and the game receives only a pointer to it.
    m_Ground.emplace_back(static_cast<Vorn::StaticBody*>(Vorn::StaticBody::Inst()));
    Vorn::StaticBody& ground = *m_Ground.back();
    CF::ArrayOfVec2s points(Math::Vec2(0.0f, 0.0f));
    // Clockwise: each line faces out of the box.
    for (const Math::Vec2& corner : {min, Math::Vec2(min.x, max.y), max, Math::Vec2(max.x, min.y)})
        points.Append(corner);
    CF::ArrayOfInts lines(-1);
    for (int index : {0, 1, 1, 2, 2, 3, 3, 0})
        lines.Append(index);
    ground.SetCollisionMask(GroundCollisionMask);
    ground.SetPoints(points);
    ground.SetLines(lines);
    m_Game.AddPiece(&ground);
    return ground;
}

JournalCreature& WalkingScene::AddCreature(const Math::Vec2& position, System::EntityId id, bool withModel)
{
    JournalCreature* creature = m_Rig.Register(m_Rig.NewCreature(position, withModel), id);
    m_Game.AddPiece(creature);
    creature->OnLevelLoaded();
    // From here on the creature is driven and updated by Step and released by the destructor.
    m_Creatures.push_back(creature);
    return *creature;
}

void WalkingScene::Step(float dt)
{
    // The driver runs before the physics, so the velocity it sets counts in this same step. The
    // side contacts it reads are those left by the previous step. Without a driver the creatures
    // move by physics alone.
    if (m_Driver)
        for (JournalCreature* creature : m_Creatures)
            m_Driver(*creature);
    m_Game.StepPhysics(dt);
    for (JournalCreature* creature : m_Creatures)
    {
        creature->Update(dt);
        creature->FeedTransform();
    }
}

// Direction and turn count belong to the driver, not to the creature, so creatures sharing one
// driver turn together and add to the same count.
void WalkDriver::operator()(Vorn::Character& creature)
{
    // An airborne creature keeps the velocity it had, so one that walks off an edge carries on in
    // an arc. A dead one is no longer pushed.
    if (creature.GetGroundState() == Vorn::Character::Airborne || !creature.IsAlive())
        return;
    // Only the side ahead is tested. After a turn at a wall on the right, the direction is -1 and
    // the left side is asked, so the contact still remembered on the right can't turn the creature
    // back.
    const bool blocked = m_Direction > 0.0f ? !creature.IsRightFree() : !creature.IsLeftFree();
    if (blocked)
    {
        m_Direction = -m_Direction;
        ++m_Turns;
    }
    // The vertical part is kept, so that walking doesn't cancel what gravity and contacts have
    // done. After a turn the new direction applies at once: at speed 5 the horizontal velocity
    // goes from 5 to -5 in this call.
    const Math::Vec2 velocity = creature.GetLinearVelocity();
    creature.GetMainObject()->SetLinearVelocity(
        Math::Vec2(m_Direction * creature.GetMoveSpeed(), velocity.y));
}

} // namespace CharacterTest
