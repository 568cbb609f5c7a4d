/*
 * Places the camera straight out along z from the middle of a world box, at the distance from
 * which the box fills the screen inside its safe frame. Without a renderer the camera stays as it
 * was.
 */
#include "Vorn/GameCameraMode.h"

#include "New3D/DX8RenderManager.h"

#include <cmath>

namespace Vorn
{

CF_IMPLEMENT_CLASS(GameCameraMode, "GameCameraMode", 1)

void GameCameraMode::Describe(CF::ClassBuilder<GameCameraMode>&) {}

void GameCameraMode::FrameBox(const Math::AABB& box)
{
    const New3D::DX8RenderManager* renderer = New3D::DX8RenderManager::Inst();
    if (!renderer)
        return;
    unsigned width = 0;
    unsigned height = 0;
    unsigned safeX = 0;
    unsigned safeY = 0;
    renderer->GetDisplayDim(&width, &height);
    renderer->GetSafeFrame(&safeX, &safeY);
    const Math::Vec3 size = box.max - box.min;
    // The margins in world units that make the box cover the screen inside the safe frame.
    const float marginX = static_cast<float>(safeX) * size.x / (static_cast<float>(width) - 2.0f * safeX);
    // On a screen 1000 high with a safe border of 50, a box 90 high gets 50 * 90 / 900 = 5 units
    // each side.
    const float marginY = static_cast<float>(safeY) * size.y / (static_cast<float>(height) - 2.0f * safeY);
    const Math::Vec3 low = box.min - Math::Vec3(marginX, marginY, 0.0f);
    const Math::Vec3 high = box.max + Math::Vec3(marginX, marginY, 0.0f);

    const Math::Vec3 centre((low.x + high.x) / 2.0f, (low.y + high.y) / 2.0f, 0.0f);
    float halfWidth = (high.x - low.x) / 2.0f;
    const float halfHeight = (high.y - low.y) / 2.0f;
    const float aspect = renderer->GetAspectRatio();
    // The distance comes from the half width alone, so a wider screen needs it enlarged until the
    // height fits: 10 by 10 at aspect 1.5 gives 15.
    if (aspect > halfWidth / halfHeight)
        halfWidth = halfHeight * aspect;
    SetLookat(centre);
    SetPosition(centre + Math::Vec3(0.0f, 0.0f, halfWidth / std::tan(GetFOV() / 2.0f)));
    SetZoom(0.0f);
}

} // namespace Vorn
