#include "Vorn/LightController.h"

namespace Vorn
{

CF_IMPLEMENT_CLASS(LightController, "LightController", 1)

void LightController::Describe(CF::ClassBuilder<LightController>& c)
{
    c.Property<CF::PRT_Bool>("Background", &LightController::GetBackground, &LightController::SetBackground,
                             false);
}

} // namespace Vorn
