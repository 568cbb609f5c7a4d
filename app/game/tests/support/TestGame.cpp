/*
 * Runs a small level for pieces: it joins the physics world to the shape grid, tracks pieces and
 * breakable joints, and advances the simulation on request. Pieces enter through AddPiece, which
 * lists them and then starts them against this game. Impulses, area forces and messages are only
 * counted or stored, so a test can check that they were asked for without their effects.
 */
#include "TestGame.h"

#include "Vorn/RigidBody.h"
#include "Vorn/VornObject.h"
#include "World2D/ContactInfo.h"

#include <algorithm>

namespace GameTest
{

TestGame::TestGame(const Math::Vec2& levelSize, const Math::Vec2& gravity)
    : m_Grid(levelSize), m_Wrapper(&m_Grid), m_Gravity(gravity)
{
    m_World.SetShapeWorld(&m_Wrapper);
    Vorn::SetLevelStartParameters(m_World, gravity);
}

TestGame::~TestGame() = default;

dJointFeedback* TestGame::AllocateJointFeedback(dJointID joint)
{
    // The joint keeps this address and the solver writes its forces there, so the record must not
    // move while the joint uses it.
    dJointFeedback& feedback = m_Feedback.emplace_back();
    dJointSetFeedback(joint, &feedback);
    return &feedback;
}

void TestGame::ReleaseJointFeedback(dJointID joint)
{
    dJointSetFeedback(joint, nullptr);
}

void TestGame::AddBreakableJoint(dJointID joint, dJointID second, float limit,
                                 Vorn::JointBrokenCallback callback, void* data)
{
    AllocateJointFeedback(joint);
    m_BreakableJoints.push_back({joint, second, limit, callback, data});
}

bool TestGame::RemoveBreakableJoint(dJointID joint)
{
    // Either joint of a pair finds the record, so breaking one also destroys its partner.
    auto found = std::find_if(m_BreakableJoints.begin(), m_BreakableJoints.end(),
                              [joint](const BreakableJoint& record)
                              { return record.Joint == joint || record.Second == joint; });
    if (found == m_BreakableJoints.end())
        return false;
    // Copied first, because erasing invalidates the iterator and the fields are still needed
    // below. The callback runs last, when the record is off the list and the joint id it receives
    // no longer names a live joint.
    const BreakableJoint record = *found;
    m_BreakableJoints.erase(found);
    dJointDestroy(record.Joint);
    if (record.Second)
        dJointDestroy(record.Second);
    if (record.Callback)
        record.Callback(record.Joint, record.Data);
    return true;
}

void TestGame::SetGravity(const Math::Vec2& gravity)
{
    m_Gravity = gravity;
    m_World.SetGravity(gravity);
}

void TestGame::AddPiece(Vorn::Piece* piece)
{
    m_Pieces.push_back(piece);
    // Both lists are filled before the start call, so a piece can already find itself in them from
    // OnGameStart.
    if (auto* body = dynamic_cast<Vorn::RigidBody*>(piece))
        m_RigidBodies.push_back(body);
    piece->OnGameStart(this);
}

void TestGame::RemovePiece(Vorn::Piece* piece)
{
    m_Pieces.erase(std::remove(m_Pieces.begin(), m_Pieces.end(), piece), m_Pieces.end());
    m_RigidBodies.erase(std::remove(m_RigidBodies.begin(), m_RigidBodies.end(), piece), m_RigidBodies.end());
}

int TestGame::GetMiniLevelZoneAt(const Math::Vec2& /*point*/)
{
    return ZoneAt;
}

void TestGame::PostMessage(System::EntityId /*sender*/, const Msg::Message& message, float /*delay*/)
{
    Messages.push_back(message);
}

bool TestGame::RayCastClosest(const Math::Vec2& from, const Math::Vec2& to, World2D::ContactInfo* hit,
                              Vorn::RigidBody* ignore, float /*unused*/)
{
    // With no piece to ignore, or one without a main object, the excluded shape is null.
    Vorn::VornObject* main = ignore ? ignore->GetMainObject() : nullptr;
    return m_Grid.RayCastClosest(from, to, hit, main ? main->GetShape() : nullptr, &Vorn::StaticRayFilter,
                                 nullptr);
}

void TestGame::ApplyRadialImpulse(int, const Math::Vec2&, const Math::Vec2&, float, float, System::EntityId,
                                  const Math::Vec2&, bool, const Math::Vec2&, const Math::Vec2&,
                                  Vorn::RadialImpulseCallback, void*)
{
    ++RadialImpulses;
}

void TestGame::ApplyAreaForce(int, const Math::Vec2&, const Math::Vec2&, float, float, float,
                              System::EntityId, const Math::Vec2&, bool, const Math::Vec2&, const Math::Vec2&)
{
    ++AreaForces;
}

void TestGame::StepPhysics(float dt)
{
    // Callers pass milliseconds and the world steps in seconds: 20 becomes 0.02.
    Vorn::StepPhysicsWorld(m_World, dt / 1000.0f);
}

} // namespace GameTest
