// The physics world's parameters of a playing level, and its fixed step. The world's constructor sets the
// auto-disable thresholds, steps and time; the game sets the rest at level start, once the world has its
// shape world.
#pragma once

#include "Math/Vec2.h"

namespace Flatland
{
class World;
}

namespace Vorn
{

// The process-wide default gravity of a level.
constexpr Math::Vec2 DefaultGravity{0.0f, -40.0f};

// In this order: CFM 0, auto-disable on for the bodies made afterwards, auto-disable linear threshold
// 0.25, ERP 0.2, contact maximum correcting velocity 100, contact surface layer 0.01, the gravity, 10
// quick-step iterations. Everything else keeps the constructor's or the engine's value.
void SetLevelStartParameters(Flatland::World& world, const Math::Vec2& gravity);
// One fixed step of `seconds`: the pair pass under the entities manager's collision-pass mark (a piece
// released from a contact callback must outlive the walk over the shapes), the engine's step, the sweep.
void StepPhysicsWorld(Flatland::World& world, float seconds);

} // namespace Vorn
