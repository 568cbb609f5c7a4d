// The editor camera pass: the background lighting follows the camera's height, the level box and the
// placement grid are drawn while a level is edited, the camera's matrices are kept for pointer picking,
// and while a game runs it learns the ground point under the screen centre and draws its per-frame
// extras; while editing, the pieces' helpers and the selection feedback are drawn instead.
#include "Entities/Camera.h"
#include "New3D/DX8RenderManager.h"
#include "New3D/DisplayInfo.h"
#include "New3D/InputParam.h"
#include "Utilities/GizmoDrawer.h"
#include "Vorn/Game.h"
#include "Vorn/LevelContext.h"
#include "Vorn/LevelEditor.h"
#include "Vorn/LevelProperties.h"
#include "Vorn/Piece.h"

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

// The placement grid drawn over the level box: a line every step, every tenth a major one.
constexpr float GridLineStep = 2.5f;
constexpr int GridMajorPeriod = 10;
const Math::Color GridColour(0.5f, 0.5f, 0.5f, 1.0f);
const Math::Color GridMajorColour(0.0f, 0.0f, 0.0f, 1.0f);

// Lines across the box at a step along one axis, from its minimum while strictly below its maximum, so no
// line lies on the far edge (the box draws that).
void DrawGridLines(Utilities::GizmoDrawer& drawer, const Math::AABB& box, int axis)
{
    const int across = 1 - axis;
    int count = 0;
    for (float along = box.min[axis]; along < box.max[axis]; along += GridLineStep, ++count)
    {
        Math::Vec3 from(0.0f, 0.0f, 0.0f);
        from[axis] = along;
        from[across] = box.min[across];
        Math::Vec3 to = from;
        to[across] = box.max[across];
        const Math::Color& colour = count % GridMajorPeriod == 0 ? GridMajorColour : GridColour;
        drawer.DrawLine(from, to, colour, colour, 0.0f);
    }
}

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

void LevelEditor::CameraUpdate(Entities::Camera& camera, unsigned pass)
{
    SetBackgroundLight(camera.GetPosition().z);

    if (!m_GameMode && !m_Game)
    {
        Utilities::GizmoDrawer& drawer = Utilities::GizmoDrawer::Inst();
        const Math::AABB& box = GetDefaultLevelBounds();
        drawer.DrawBox(box, GridColour, 0.0f);
        if (m_GridShown)
        {
            DrawGridLines(drawer, box, 0);
            DrawGridLines(drawer, box, 1);
        }
    }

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
    {
        // The play page shows every piece's helpers; the editor only those of a piece selected alone.
        const Piece* levelProperties = m_Context ? m_Context->CurrentLevel : nullptr;
        const Piece* alone = m_Selection.size() == 1 ? m_Selection.front() : nullptr;
        for (Piece* piece : m_Pieces)
        {
            if (!piece->GetVisibleForRendering() || piece == levelProperties)
                continue;
            if (m_GameMode || piece == alone)
                piece->DrawHelpers(camera, pass, true);
        }
        DrawSelection(camera, pass);
        UpdateSplineToolCursor();
        return;
    }
    Game* game = m_Game->GetGame();
    if (game && centreFound)
        game->SetViewCentre(centre);
    if (game)
        game->Draw();
    m_HoveredPiece = nullptr;
}

} // namespace Vorn
