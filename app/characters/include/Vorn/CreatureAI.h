// "CreatureAI": the AI state that makes a creature act on its own. It walks the creature along x at its
// walking speed by forces, turns it round when it is blocked or cannot get going, grabs the first holdable
// piece within reach while it is in the air or walking on unsettled ground, lets go when the holder
// breaks or the player flings it, and holds the creature still while a scripted animation plays.
// Subclasses add to each think on settled ground through Think.
//
// The state touches only creatures: on a piece that is not a Vorn::Character it does nothing.
#pragma once

#include "Math/Vec2.h"
#include "System/EntityId.h"
#include "Vorn/AIState.h"

namespace Vorn
{

class Character;
class Piece;
class VornObject;

class CreatureAI : public AIState
{
    CF_DECLARE_CLASS(CreatureAI, AIState, 0x00BBCDCC)
public:
    static constexpr unsigned DamageMessage = 0x3444792A;
    static constexpr unsigned DetachMessage = 0x4216848A;
    // The speed of a flung holder's grab object above which the creature lets go.
    static constexpr float FlingSpeed = 20.0f;

    void OnInitialized() override;
    // Walks the creature's default direction, away from a side that is blocked.
    void OnEnter(const System::TString& previous) override;
    // One think with the milliseconds gathered since the last.
    void Update(float dtMs) override;
    // Each think in which the creature walks on settled ground with no scripted action; nothing here.
    virtual void Think(float /*dtMs*/, Character* /*creature*/) {}

    // +1 toward +x, -1 toward -x, 0 standing.
    float GetWalkDirection() const { return m_WalkDirection; }
    // Milliseconds.
    float GetAlternateTimer() const { return m_AlternateTimer; }
    float GetRegrabTimer() const { return m_RegrabTimer; }
    // The piece grabbed last, 0 before any.
    System::EntityId GetHeldPiece() const { return m_HeldPiece; }
    bool IsHolderGrabbed() const { return m_HolderGrabbed; }

protected:
    // The controlled piece when it is a creature, else null.
    Character* GetCreature() const;
    // Delivered before the call returns; the message stays the caller's.
    static void PostAtOnce(System::EntityId sender, System::EntityId receiver, const Msg::Message& message);
    // -1, 0 or +1.
    static float SignOf(float value) { return value > 0.0f ? 1.0f : (value < 0.0f ? -1.0f : 0.0f); }

private:
    void OnDamage(System::EntityId sender, const Msg::Message& message);

    void UpdateTimers(Character& creature, float dtMs);
    // Negates the direction when it walks into a blocked side with the other side free.
    void TurnFromBlockedSide(Character& creature);
    void StartWalking(Character& creature);
    void KeepWalking(Character& creature);
    // A force that takes the body a share of the way to the walking velocity within one fixed step.
    void ApplyWalk(Character& creature);
    void TryGrab(Character& creature);
    void Grab(Character& creature, Piece& piece, const Math::Vec2& grabPoint, VornObject* attachPoint);
    void CheckLetGo(Character& creature);
    void LetGo(Character& creature);

    float m_AlternateTimer = 0.0f;
    float m_WalkDirection = 0.0f;
    System::EntityId m_HeldPiece = 0;
    float m_RegrabTimer = 0.0f;
    bool m_HolderGrabbed = false;
};

} // namespace Vorn
