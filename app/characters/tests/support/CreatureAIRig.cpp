/*
 * Sets up a creature with an AI controller in a game without gravity and lets a test drive each
 * part separately. Think runs the controller alone, UpdateCreature runs the creature with that
 * controller off, and VelocityAfterStep runs the physics alone. Ground, Airborne, Move and Block
 * prepare what the next think will find. Pieces enter through Play and leave the game before the
 * entities manager releases them.
 */
#include "support/CreatureAIRig.h"

#include "CF/ArrayProperty.h"
#include "CF/ClassFactory.h"
#include "Entities/EntitiesManager.h"
#include "Entities/FSM.h"
#include "Vorn/AIController.h"
#include "Vorn/AIWait.h"
#include "Vorn/BadGuyAI.h"
#include "Vorn/MyApp.h"
#include "Vorn/VornObject.h"

#include <vector>

namespace CharacterTest
{

CF_IMPLEMENT_CLASS(CountingCreatureAI, "CountingCreatureAI", 1)

void CountingCreatureAI::Describe(CF::ClassBuilder<CountingCreatureAI>& /*c*/) {}

void CountingCreatureAI::Think(float /*dtMs*/, Vorn::Character* /*creature*/)
{
    ++Thinks;
}

CF_IMPLEMENT_CLASS(GrabbablePiece, "GrabbablePiece", 1)

void GrabbablePiece::Describe(CF::ClassBuilder<GrabbablePiece>& /*c*/) {}

bool GrabbablePiece::FindGrabPoint(const Math::Vec2& /*point*/, Math::Vec2& grabPoint,
                                   Vorn::VornObject*& grabbedObject)
{
    grabPoint = GetBodyOrigin2D() + GrabOffset;
    grabbedObject = GetMainObject();
    return true;
}

CreatureAIRig::CreatureAIRig(const char* aiClass)
    : m_Game(Math::Vec2(512.0f, 512.0f), Math::Vec2(0.0f, 0.0f)), m_AIClass(aiClass)
{
    RegisterAIClasses();
    CountingCreatureAI::RegClass();
    GrabbablePiece::RegClass();
    // The creature rig built the table before the AI classes and the grabbable piece were
    // registered, so it is built again to include them.
    CF::ClassFactory::Inst().BuildInheritanceTable();
    m_Creature = Play(m_Rig.NewCreature(Math::Vec2(0.0f, 0.0f)), CreatureId);
    m_Controller = AttachTo(*m_Creature, 0.0f);
}

CreatureAIRig::~CreatureAIRig()
{
    // The loop runs over a copy, because RemovePiece works on the game's own list.
    for (Vorn::Piece* piece : std::vector<Vorn::Piece*>(m_Game.GetPieces()))
    {
        m_Game.RemovePiece(piece);
        m_Rig.Manager().Release(piece->GetId(), true);
    }
    m_Rig.Manager().Flush();
}

template <class T> T* CreatureAIRig::Play(T* piece, System::EntityId id)
{
    // The context comes before registration, because registering initialises the piece. Holders
    // and plain bodies get their context only here.
    piece->SetContext(&m_Rig.Context());
    m_Rig.Register(piece, id);
    m_Game.AddPiece(piece);
    piece->OnLevelLoaded();
    return piece;
}

Vorn::AIController* AttachAI(Entities::SceneEntity& entity, const char* aiClass, float thinkFrequency)
{
    auto* controller = static_cast<Vorn::AIController*>(Vorn::AIController::Inst());
    CF::ArrayOfStrings states;
    // Entries go in as name and class pairs: the state is called "walk" whatever the AI class is,
    // which lets AI() find it by that name.
    for (const char* entry : {"walk", aiClass, "wait", "AIWait"})
        states.Append(entry);
    controller->SetStates(states);
    controller->SetThinkFrequency(thinkFrequency);
    entity.AddController(controller, true);
    return controller;
}

void RegisterAIClasses()
{
    Vorn::AIController::RegClass();
    Vorn::AIWait::RegClass();
    Vorn::CreatureAI::RegClass();
    Vorn::BadGuyAI::RegClass();
}

Vorn::AIController* CreatureAIRig::AttachTo(Entities::SceneEntity& entity, float thinkFrequency)
{
    return AttachAI(entity, m_AIClass, thinkFrequency);
}

Vorn::CreatureAI& CreatureAIRig::AI() const
{
    return *static_cast<Vorn::CreatureAI*>(m_Controller->GetMachine()->GetState("walk"));
}

int& CreatureAIRig::HookThinks() const
{
    // The cast holds only for a rig made with the default class, since Thinks is a member of
    // CountingCreatureAI.
    return static_cast<CountingCreatureAI&>(AI()).Thinks;
}

void CreatureAIRig::Think(float dtMs)
{
    m_Controller->Control(dtMs);
}

void CreatureAIRig::UpdateCreature(Vorn::Character& creature, float dtMs)
{
    // With the controller off, the creature's update can't add a think of its own to those the
    // test asks for. Afterwards the controller is on, even if it was off before the call.
    m_Controller->SetActive(false);
    creature.Update(dtMs);
    m_Controller->SetActive(true);
}

void CreatureAIRig::Settle(Vorn::Character& creature)
{
    // Each round makes the report first and then updates the creature, so both reports are taken
    // up by an update of their own.
    for (int i = 0; i < 2; ++i)
    {
        creature.TryGrab(true, Math::Vec2(0.0f, 1.0f));
        UpdateCreature(creature, 20.0f);
    }
}

void CreatureAIRig::Ground(const char* moveState)
{
    Settle(*m_Creature);
    // The move state is forced after the updates, so that it replaces whatever state they left.
    m_Creature->ChangeMoveState(moveState, true);
}

void CreatureAIRig::Lift(Vorn::Character& creature)
{
    // One update longer than the fall time uses up the ground contact: a fall time of 200 ms would
    // give a single update of 250 ms.
    UpdateCreature(creature, creature.GetFallTime() + 50.0f);
}

void CreatureAIRig::Airborne(const char* moveState)
{
    Lift(*m_Creature);
    m_Creature->ChangeMoveState(moveState, true);
}

void CreatureAIRig::Move(const Math::Vec2& velocity)
{
    Vorn::VornObject* body = m_Creature->GetMainObject();
    body->ClearForce();
    body->SetLinearVelocity(velocity);
    // The update comes after the new velocity is set and takes no time, so the body takes up that
    // velocity without advancing.
    body->Update(0.0f);
}

void CreatureAIRig::Block(bool left, bool right)
{
    // Both timers are written on each call, so Block(true, false) also clears an earlier contact
    // on the right.
    m_Creature->SetLeftContactTimer(left ? Vorn::Animated::SideContactTime : 0.0f);
    m_Creature->SetRightContactTimer(right ? Vorn::Animated::SideContactTime : 0.0f);
}

Math::Vec2 CreatureAIRig::VelocityAfterStep()
{
    // The creature isn't updated here, so the result shows what the pending forces and velocity do
    // in one physics step.
    m_Game.StepPhysics(MyApp::GetStep());
    return m_Creature->GetLinearVelocity();
}

GrabbablePiece& CreatureAIRig::AddHolder(const Math::Vec2& position)
{
    auto* holder = static_cast<GrabbablePiece*>(GrabbablePiece::Inst());
    holder->SetShapeType(Vorn::ST_Circle);
    holder->SetSize(Math::Vec2(0.5f, 0.5f));
    holder->SetDensity(1.0f);
    holder->SetPosition(Math::Vec3(position.x, position.y, 0.0f));
    // Added pieces share one counter: the rig's creature has 4400, so the first piece added gets
    // 4401 and the next 4402, whatever their kinds.
    return *Play(holder, m_NextId++);
}

void CreatureAIRig::Remove(Vorn::RigidBody& piece)
{
    m_Game.RemovePiece(&piece);
    m_Rig.Manager().Release(piece.GetId(), true);
    m_Rig.Manager().Flush();
}

JournalCreature& CreatureAIRig::AddCreature(const Math::Vec2& position)
{
    return *Play(m_Rig.NewCreature(position), m_NextId++);
}

Vorn::DynamicBody& CreatureAIRig::AddPlainBody(const Math::Vec2& position)
{
    auto* body = static_cast<Vorn::DynamicBody*>(Vorn::DynamicBody::Inst());
    body->SetShapeType(Vorn::ST_Circle);
    body->SetSize(Math::Vec2(2.0f, 2.0f));
    body->SetDensity(1.0f);
    body->SetPosition(Math::Vec3(position.x, position.y, 0.0f));
    return *Play(body, m_NextId++);
}

} // namespace CharacterTest
