// The physics services of a playing level that pieces reach: joint feedback records, joints that break
// under strain, the level gravity, the piece lists, the physics world and the 2D shape grid. The playing
// game implements it; a piece keeps the pointer it is handed at level start for the rest of the level.
#pragma once

#include "Math/Vec2.h"
#include "System/TVector.h"

#include <ode/ode.h>

namespace Flatland
{
class World;
}
namespace World2D
{
class World2DGrid;
}

namespace Vorn
{

class Piece;
class RigidBody;

using RigidBodyList = System::TVector<RigidBody*>;
// Told when a breakable joint breaks, with the data it was registered with.
using JointBrokenCallback = void (*)(dJointID joint, void* data);

class IPhysicsWorld
{
public:
    // A pooled feedback record set as the joint's feedback; null (and no feedback) when the pool is full.
    virtual dJointFeedback* AllocateJointFeedback(dJointID joint) = 0;
    virtual void ReleaseJointFeedback(dJointID joint) = 0;
    // The second joint (or null) breaks together with the first, once the first's strain exceeds limit.
    virtual void AddBreakableJoint(dJointID joint, dJointID second, float limit, JointBrokenCallback callback,
                                   void* data) = 0;
    // Breaks the record naming the joint (as first or second); false when there is none.
    virtual bool RemoveBreakableJoint(dJointID joint) = 0;
    virtual const Math::Vec2& GetGravity() const = 0;
    virtual void SetGravity(const Math::Vec2& gravity) = 0;
    // Takes the piece into play (lists, level start) and out of it; the game never owns pieces.
    virtual void AddPiece(Piece* piece) = 0;
    virtual void RemovePiece(Piece* piece) = 0;
    virtual const Flatland::World& GetPhysicsWorld() const = 0;
    virtual Flatland::World& GetPhysicsWorld() = 0;
    virtual const World2D::World2DGrid& GetWorld2D() const = 0;
    virtual World2D::World2DGrid& GetWorld2D() = 0;
    // The rigid bodies in play, in the order they were added.
    virtual const RigidBodyList& GetRigidBodies() const = 0;
    virtual RigidBodyList& GetRigidBodies() = 0;

protected:
    IPhysicsWorld() = default;
    // Games are deleted through IGame.
    ~IPhysicsWorld() = default;
    IPhysicsWorld(const IPhysicsWorld&) = delete;
    IPhysicsWorld& operator=(const IPhysicsWorld&) = delete;
};

} // namespace Vorn
