// The editor camera pass: the background lighting follows the camera's height, the camera's matrices are
// kept for pointer picking, and while a game runs it learns the ground point under the screen centre and
// draws its per-frame extras.
#include "Entities/Camera.h"
#include "New3D/DX8RenderManager.h"
#include "New3D/DisplayInfo.h"
#include "New3D/InputParam.h"
#include "Vorn/Game.h"
#include "Vorn/LevelEditor.h"

#include <algorithm>

namespace Vorn
{

namespace
{

// The background light effect runs from 0 at camera height 25 to its full 0.4 at height 75.
constexpr float LightLowHeight = 25.0f;
constexpr float LightHeightRange = 50.0f;
constexpr float LightEffectScale = 0.4f;

New3D::InputParam::Float s_BackgroundLightEffect;

void SetBackgroundLight(float cameraHeight)
{
    New3D::DX8RenderManager* renderer = New3D::DX8RenderManager::Inst();
    if (!renderer)
        return;
    const float t = std::clamp((cameraHeight - LightLowHeight) / LightHeightRange, 0.0f, 1.0f);
    const int id = renderer->GetInputParamId("BGLightEffect");
    if (!renderer->GetInputParamValue(id))
        renderer->SetInputParamValue(id, &s_BackgroundLightEffect);
    New3D::InputParam::Base* value = renderer->GetInputParamValue(id);
    if (value && value->GetTypeCode() == New3D::InputParam::Float::TypeCode)
        static_cast<New3D::InputParam::Float*>(value)->setValue(t * LightEffectScale);
}

} // namespace

void LevelEditor::CameraUpdate(Entities::Camera& camera, unsigned /*pass*/)
{
    SetBackgroundLight(camera.GetPosition().z);

    m_ViewMatrix = camera.GetViewMatrix();
    m_ProjectionMatrix = camera.GetProjectionMatrix();
    m_CameraPosition = camera.GetPosition();

    // The ground point under the screen centre, through the matrices just copied.
    Math::Vec3 centre;
    bool centreFound = false;
    New3D::DX8RenderManager* renderer = New3D::DX8RenderManager::Inst();
    if (const New3D::DisplayInfo* display = renderer ? renderer->GetDisplayInfo() : nullptr)
    {
        Math::Vec3 unprojected;
        const Math::Vec2 screen(static_cast<float>(display->Width) * 0.5f,
                                static_cast<float>(display->Height) * 0.5f);
        centreFound = PointerToPlayPlane(screen, unprojected, centre);
    }

    if (!m_Game)
        return;
    Game* game = m_Game->GetGame();
    if (game && centreFound)
        game->SetViewCentre(centre);
    if (game)
        game->Draw();
    m_HoveredPiece = nullptr;
}

} // namespace Vorn
