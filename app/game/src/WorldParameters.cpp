#include "Vorn/WorldParameters.h"

#include "Flatland/World.h"

namespace Vorn
{

void SetLevelStartParameters(Flatland::World& world, const Math::Vec2& gravity)
{
    world.SetCFM(0.0f);
    world.SetAutoDisable(true);
    world.SetAutoDisableLinearThreshold(0.25f);
    world.SetERP(0.2f);
    world.SetContactMaxCorrectingVel(100.0f);
    world.SetContactSurfaceLayer(0.01f);
    world.SetGravity(gravity);
    world.SetQuickStepIterations(10);
}

} // namespace Vorn
