// A piece without a body that pulls the nearest target within its reach toward itself: each step it
// applies the force that would bring the target's velocity, in one step, to a pull velocity aimed at the
// magnet, cancelling gravity, bounded by MaxForce times the target's mass, and slowed near the magnet so
// that the target settles on it. Targets are pieces made from templates named "Pinball..."; one pulled by
// a magnet in a step is not pulled by another in that step.
#pragma once

#include "Vorn/Enumerations.h"
#include "Vorn/Piece.h"

namespace Vorn
{

class IPhysicsWorld;
class RigidBody;

class Magnet : public Piece
{
    CF_DECLARE_CLASS(Magnet, Piece, 0x4E02F06A)
public:
    // Not pulled yet this step, and of the target class.
    bool IsTarget(RigidBody* piece) const;

    // dt in milliseconds; nothing before the game is known.
    void Update(float dt) override;
    int GetRenderingLayer() const override;
    void OnGameStart(IPhysicsWorld* world) override;
    // The reach as a red circle.
    void DrawHelpers(Entities::Camera& camera, unsigned cameraUpdateFlags, bool fromEditor) override;

    IPhysicsWorld* GetPhysicsWorld() const { return m_World; }

    // ---- properties

    const MagnetTargetClass& GetTargetClass() const { return m_TargetClass; }
    void SetTargetClass(const MagnetTargetClass& target) { m_TargetClass = target; }
    const float& GetActionRadius() const { return m_ActionRadius; }
    void SetActionRadius(const float& radius) { m_ActionRadius = radius; }
    const float& GetMaxForce() const { return m_MaxForce; }
    void SetMaxForce(const float& force) { m_MaxForce = force; }
    const float& GetMaxVelocity() const { return m_MaxVelocity; }
    void SetMaxVelocity(const float& velocity) { m_MaxVelocity = velocity; }

private:
    // The nearest target within reach, of equally near ones the last the query gives; null for none.
    RigidBody* FindTarget() const;
    Math::Vec2 GetGravity() const;

    MagnetTargetClass m_TargetClass = MTC_Pinball;
    float m_ActionRadius = 2.0f;
    float m_MaxForce = 10.0f;
    float m_MaxVelocity = 2.0f;
    IPhysicsWorld* m_World = nullptr;
};

} // namespace Vorn
