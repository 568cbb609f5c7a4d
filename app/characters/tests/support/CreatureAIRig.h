// A creature in play under an AI controller whose state "walk" is an AI state of the given class (by
// default a creature AI that counts its hook's calls), thinking at every Control, in a game without
// gravity over the real physics world; holders it may grab; and the steps the tests take between
// thinks: putting the creature on settled ground or in the air in a move state, setting its velocity and
// mean velocity, blocking its sides, and one fixed step of physics.
#pragma once

#include "Math/Vec2.h"
#include "Vorn/CreatureAI.h"
#include "Vorn/DynamicBody.h"
#include "support/CreatureScene.h"
#include "support/TestGame.h"

namespace Vorn
{
class AIController;
}

namespace CharacterTest
{

// A creature AI that counts the calls of its hook.
class CountingCreatureAI : public Vorn::CreatureAI
{
    CF_DECLARE_CLASS(CountingCreatureAI, Vorn::CreatureAI, 0x7E57C884)
public:
    void Think(float dtMs, Vorn::Character* creature) override;
    int Thinks = 0;
};

// A holder: grabbable unless told otherwise, its grab point its position plus an offset, on its body.
class GrabbablePiece : public Vorn::DynamicBody
{
    CF_DECLARE_CLASS(GrabbablePiece, Vorn::DynamicBody, 0x7E57C885)
public:
    bool CanBeGrabbed() override { return Grabbable; }
    bool FindGrabPoint(const Math::Vec2& point, Math::Vec2& grabPoint,
                       Vorn::VornObject*& grabbedObject) override;
    bool IsBroken() override { return Broken; }

    bool Grabbable = true;
    bool Broken = false;
    Math::Vec2 GrabOffset{0.0f, 0.0f};
};

// An AI controller whose states are "walk" (of the class) and "wait" ("AIWait"), thinking every
// thinkFrequency milliseconds, attached to the entity, which owns it. The AI classes must be registered.
Vorn::AIController* AttachAI(Entities::SceneEntity& entity, const char* aiClass, float thinkFrequency);
// AIController, AIWait, CreatureAI and BadGuyAI.
void RegisterAIClasses();

class CreatureAIRig
{
public:
    static constexpr System::EntityId CreatureId = 4400;

    // The creature at the origin, its controller's states "walk" (the class) and "wait" ("AIWait").
    explicit CreatureAIRig(const char* aiClass = "CountingCreatureAI");
    ~CreatureAIRig();
    CreatureAIRig(const CreatureAIRig&) = delete;
    CreatureAIRig& operator=(const CreatureAIRig&) = delete;

    JournalCreature& Creature() { return *m_Creature; }
    Vorn::AIController& Controller() { return *m_Controller; }
    Vorn::CreatureAI& AI() const;
    // The hook calls of the default state.
    int& HookThinks() const;
    CreatureRig& Rig() { return m_Rig; }
    GameTest::TestGame& Game() { return m_Game; }

    // One think of dt milliseconds.
    void Think(float dtMs);
    // Two ground reports, the creature's updates with its controller off: reported ground state 2; then
    // the move state.
    void Ground(const char* moveState);
    // The same for any creature, without the move state.
    void Settle(Vorn::Character& creature);
    // The ground contact runs out: reported ground state 0; then the move state.
    void Airborne(const char* moveState);
    // The same for any creature, without the move state.
    void Lift(Vorn::Character& creature);
    // The body's velocity, and the mean velocity that alone; no force is pending.
    void Move(const Math::Vec2& velocity);
    void Block(bool left, bool right);
    // One fixed step of the application's length, then the creature's velocity.
    Math::Vec2 VelocityAfterStep();

    // A holder of size 0.5 in play at the position.
    GrabbablePiece& AddHolder(const Math::Vec2& position);
    // A plain body of size 2 in play.
    Vorn::DynamicBody& AddPlainBody(const Math::Vec2& position);
    // Another creature of the rig's group in play, without a controller.
    JournalCreature& AddCreature(const Math::Vec2& position);
    // Takes a piece added here out of play and ends it.
    void Remove(Vorn::RigidBody& piece);
    // AttachAI with the rig's class.
    Vorn::AIController* AttachTo(Entities::SceneEntity& entity, float thinkFrequency);

private:
    template <class T> T* Play(T* piece, System::EntityId id);
    // A creature's own update, the rig's controller off.
    void UpdateCreature(Vorn::Character& creature, float dtMs);

    CreatureRig m_Rig;
    GameTest::TestGame m_Game;
    const char* m_AIClass;
    JournalCreature* m_Creature = nullptr;
    Vorn::AIController* m_Controller = nullptr;
    System::EntityId m_NextId = CreatureId + 1;
};

} // namespace CharacterTest
