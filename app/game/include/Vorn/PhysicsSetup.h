// Process-wide set-up of the physics engine.
#pragma once

namespace Vorn
{

// Routes the engine's memory through the system allocator (16-byte aligned) and ties the engine's random
// generator to the deterministic one, so that every reseed of the simulation reseeds the engine with the
// same value and a replayed level takes the same solver path. Call once at start-up, after
// System::Deterministic::Init and before any engine object exists.
void InitPhysics();

// Starts the engine for the process, after InitPhysics and before the first world: a world steps only
// on a started engine. Once, with StopPhysicsEngine at the end, after the last world is gone.
void StartPhysicsEngine();
void StopPhysicsEngine();

} // namespace Vorn
