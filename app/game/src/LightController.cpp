/*
 * Applies the level's lights on each camera update, before the base controller does its own camera
 * work; without level services or a lights manager that step is skipped and the base still runs.
 */
#include "Vorn/LightController.h"

#include "Vorn/LevelContext.h"
#include "Vorn/LightsManager.h"

namespace Vorn
{

CF_IMPLEMENT_CLASS(LightController, "LightController", 1)

void LightController::Describe(CF::ClassBuilder<LightController>& c)
{
    c.Property<CF::PRT_Bool>("Background", &LightController::GetBackground, &LightController::SetBackground,
                             false);
}

void LightController::CameraUpdate(Entities::Camera& camera, unsigned flags)
{
    const LevelContext* services = GetServices();
    if (services && services->Lights)
        services->Lights->ApplyLights();
    GameController::CameraUpdate(camera, flags);
}

} // namespace Vorn
