// A playing level for the pieces' tests: an IGame over a real physics world with the level-start
// parameters, a shape grid over the level area and the wrapper between them, with the lists of the pieces
// taken into play. Rules that need level play (mini-levels, score, speed, forces) keep plain values the
// tests set. The game never owns pieces: destroy them before the game, as a page clears its level before
// it deletes the game. Start the engine first (EngineSession).
#pragma once

#include "Flatland/World.h"
#include "Msg/Message.h"
#include "Vorn/IGame.h"
#include "Vorn/World2DWrapper.h"
#include "Vorn/WorldParameters.h"
#include "World2D/World2DGrid.h"

#include <deque>
#include <vector>

namespace GameTest
{

class TestGame : public Vorn::IGame
{
public:
    explicit TestGame(const Math::Vec2& levelSize = Math::Vec2(512.0f, 512.0f),
                      const Math::Vec2& gravity = Vorn::DefaultGravity);
    ~TestGame() override;

    dJointFeedback* AllocateJointFeedback(dJointID joint) override;
    void ReleaseJointFeedback(dJointID joint) override;
    void AddBreakableJoint(dJointID joint, dJointID second, float limit, Vorn::JointBrokenCallback callback,
                           void* data) override;
    // Destroys both joints of the record and tells its callback.
    bool RemoveBreakableJoint(dJointID joint) override;
    const Math::Vec2& GetGravity() const override { return m_Gravity; }
    void SetGravity(const Math::Vec2& gravity) override;
    // Appends the piece (and a rigid body to the rigid bodies), then starts it in this game.
    void AddPiece(Vorn::Piece* piece) override;
    void RemovePiece(Vorn::Piece* piece) override;
    const Flatland::World& GetPhysicsWorld() const override { return m_World; }
    Flatland::World& GetPhysicsWorld() override { return m_World; }
    const World2D::World2DGrid& GetWorld2D() const override { return m_Grid; }
    World2D::World2DGrid& GetWorld2D() override { return m_Grid; }
    const Vorn::RigidBodyList& GetRigidBodies() const override { return m_RigidBodies; }
    Vorn::RigidBodyList& GetRigidBodies() override { return m_RigidBodies; }

    int GetCurrentMiniLevelId() override { return CurrentMiniLevelId; }
    // ZoneAt for every point.
    int GetMiniLevelZoneAt(const Math::Vec2& point) override;
    Vorn::IMiniLevelZone* GetMiniLevelZone(unsigned /*id*/) override { return nullptr; }
    // Keeps a copy of every message.
    void PostMessage(System::EntityId sender, const Msg::Message& message, float delay) override;
    void SetSpeedFactor(float factor) override { SpeedFactor = factor; }
    // The grid's closest hit, as the game's, over every shape but the ignored piece's main shape.
    bool RayCastClosest(const Math::Vec2& from, const Math::Vec2& to, World2D::ContactInfo* hit,
                        Vorn::RigidBody* ignore, float unused) override;
    // Both count their calls only.
    void ApplyRadialImpulse(int notification, const Math::Vec2& centre, const Math::Vec2& rayOrigin,
                            float radius, float strength, System::EntityId source,
                            const Math::Vec2& direction, bool occlusion, const Math::Vec2& offset,
                            const Math::Vec2& scale, Vorn::RadialImpulseCallback callback,
                            void* data) override;
    void ApplyAreaForce(int unused, const Math::Vec2& origin, const Math::Vec2& rayOrigin, float length,
                        float width, float strength, System::EntityId source, const Math::Vec2& direction,
                        bool occlusion, const Math::Vec2& offset, const Math::Vec2& scale) override;
    int GetNumPending(int /*kind*/) override { return 0; }
    int AdjustScore(int score) override { return score; }
    int GetNumAlive() override { return NumAlive; }
    void ChangeMiniLevel(int id) override { CurrentMiniLevelId = id; }
    void SetPlayerControl(bool control) override { PlayerControl = control; }
    bool HasPlayerControl() override { return PlayerControl; }
    void SetGamePause(bool pause) override { Paused = pause; }
    Vorn::ColoredDrawBatch* GetOverlayBatch() override { return OverlayBatch; }

    // One fixed step of the physics as the game runs it (milliseconds): pre-step, quick step, post-step.
    void StepPhysics(float dt);
    // The end delay of the rules: the level ends with that state once `delay` milliseconds have passed.
    void EndAfter(std::int32_t state, float delay) { SetPendingEnd(state, delay); }

    const std::vector<Vorn::Piece*>& GetPieces() const { return m_Pieces; }
    Vorn::World2DWrapper& GetWrapper() { return m_Wrapper; }

    int CurrentMiniLevelId = 0;
    int ZoneAt = -1;
    int NumAlive = 0;
    float SpeedFactor = 1.0f;
    bool PlayerControl = true;
    bool Paused = false;
    int RadialImpulses = 0;
    int AreaForces = 0;
    std::vector<Msg::Message> Messages;
    // Not owned; null: no overlay.
    Vorn::ColoredDrawBatch* OverlayBatch = nullptr;

private:
    struct BreakableJoint
    {
        dJointID Joint;
        dJointID Second;
        float Limit;
        Vorn::JointBrokenCallback Callback;
        void* Data;
    };

    Flatland::World m_World;
    World2D::World2DGrid m_Grid;
    Vorn::World2DWrapper m_Wrapper;
    Math::Vec2 m_Gravity;
    std::vector<Vorn::Piece*> m_Pieces;
    Vorn::RigidBodyList m_RigidBodies;
    std::vector<BreakableJoint> m_BreakableJoints;
    // A deque keeps the records in place while it grows.
    std::deque<dJointFeedback> m_Feedback;
};

} // namespace GameTest
