/*
 * Sets a world up for a level and advances it by one step. The parameters should be in place
 * before bodies are created, since ODE copies the auto-disable values into each new body. Within a
 * step the entities' collision pass is switched on for PreStep() alone.
 */
#include "Vorn/WorldParameters.h"

#include "Entities/EntitiesManager.h"
#include "Flatland/World.h"

namespace Vorn
{

void SetLevelStartParameters(Flatland::World& world, const Math::Vec2& gravity)
{
    world.SetCFM(0.0f);
    world.SetAutoDisable(true);
    // Replaces the 50 from the World constructor; the angular threshold is left alone here.
    world.SetAutoDisableLinearThreshold(0.25f);
    world.SetERP(0.2f);
    world.SetContactMaxCorrectingVel(100.0f);
    world.SetContactSurfaceLayer(0.01f);
    world.SetGravity(gravity);
    world.SetQuickStepIterations(10);
}

void StepPhysicsWorld(Flatland::World& world, float seconds)
{
    // A world stepped without the entities manager (the physics' own tests) has nothing to keep.
    Entities::EntitiesManager* entities =
        Entities::EntitiesManager::IsAlive() ? &Entities::EntitiesManager::Inst() : nullptr;
    if (entities)
        entities->SetCollisionPass(true);
    world.PreStep();
    if (entities)
        entities->SetCollisionPass(false);
    world.Step(seconds);
    world.PostStep();
}

} // namespace Vorn
