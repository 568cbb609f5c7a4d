/*
 * Returns the display manager's additional alpha blend, or 1 while there is no manager.
 */
#include "New3D/AdditionalAlphaBlend.h"

#include "New3D/DX8DisplayManager.h"

namespace New3D
{

float GetAdditionalAlphaBlend()
{
    const DX8DisplayManager* manager = DX8DisplayManager::Inst();
    return manager ? manager->GetAdditionalAlphaBlend() : 1.0f;
}

} // namespace New3D
