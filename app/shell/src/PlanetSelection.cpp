// The planet's selection: levels chosen by scripts and by clicks on their markers, activation, and the
// clicks on a whole planet.
#include "Entities/Camera.h"
#include "Entities/EntitiesManager.h"
#include "New3D/DX8RenderManager.h"
#include "System/Log.h"
#include "UI/Pointer.h"
#include "UI/WidgetManager.h"
#include "Vorn/GameManager.h"
#include "Vorn/Planet.h"

namespace Vorn
{

// Levels count from 1, and 0 means none. With rotation locked, a choice is possible only from
// none, or the same level again.
void Planet::selectLevel_(int n)
{
    if (!m_CanRotate && m_SelectedLevel != 0 && n != m_SelectedLevel)
    {
        Tprintf("Can't select another level if rotation is not allowed\n");
        return;
    }
    if (n > GetNumLevels())
    {
        Tprintf("WARNING> Planet '%s': no level %d, it has %d\n", GetName().c_str(), n, GetNumLevels());
        return;
    }
    // An interrupted turn carries on as free spin.
    if (m_SelectedLevel != 0)
        m_AngularVelocity += m_TransitionStep;
    m_SelectedLevel = n;
    // A level gets one second to turn to the front; deselecting sets a negative time, which stops
    // any turn.
    m_TransitionTime = n >= 1 ? 1.0f : -1.0f;
    // Fired last, so receivers see the new level and time.
    FireLevelSelected();
}

void Planet::SetActive(bool active, bool selectLast)
{
    // Tests the state before the change: a planet that was not active must not clear the speed
    // shared by all planets, which may belong to another one.
    if (m_Active)
    {
        s_ActiveOrbitSpeed = 0.0f;
        m_ActiveTime = 0.0f;
    }
    m_Active = active;
    if (!active)
    {
        selectLevel_(0);
        return;
    }
    EnsureLevelLabels();
    s_ActiveOrbitSpeed = m_OrbitSpeed;
    if (!selectLast)
        return;
    int last = 0;
    for (int n = 1; n <= GetNumLevels(); ++n)
    {
        if (IsLevelUnlocked(n))
            last = n;
    }
    // The highest unlocked level is chosen; with none unlocked, last is still 0 and this
    // deselects.
    selectLevel_(last);
}

// Selects the marker nearest the click and returns true only when that click may also start the
// level.
bool Planet::PickLevel(const Math::Vec2& screenPosition)
{
    if (!m_Active)
        return false;
    const Entities::Camera* camera = Entities::EntitiesManager::Inst().GetFirstCamera();
    if (!camera)
        return false;
    const Math::Vec3 toCamera = camera->GetWorldPosition() - GetPosition();
    // Clicks count only once the camera is within 1.5 times its viewing distance.
    if (!(toCamera.Length() < 1.5f * m_CameraDist))
        return false;
    const Math::Vec3 facing = toCamera.Normalized();
    unsigned width = 0;
    unsigned height = 0;
    if (const New3D::DX8RenderManager* renderer = New3D::DX8RenderManager::Inst())
        renderer->GetDisplayDim(&width, &height);
    float best = 1000000.0f;
    int chosen = 0;
    for (int i = 1; i <= GetNumLevels(); ++i)
    {
        // Leaves out markers whose normal is more than about 72 degrees away from the camera, so
        // the planet's far side cannot be clicked through.
        if (!(LevelWorldNormal(i).Dot(facing) > 0.3f))
            continue;
        Math::Vec3 projected;
        camera->ProjectPoint(LevelWorldPosition(i), &projected);
        const Math::Vec2 onScreen(projected.x, static_cast<float>(height) - projected.y);
        const float distance = (screenPosition - onScreen).Length();
        // Of two unlocked markers 40 and 60 pixels away the first wins; at equal distance the
        // lower number stays.
        if (IsLevelUnlocked(i) && distance < 75.0f && distance < best)
        {
            best = distance;
            chosen = i;
        }
    }
    // A click away from every marker deselects.
    selectLevel_(chosen);
    // Without m_AllowStartLevel the level is still selected, but the click stays a possible drag.
    if (chosen > 0 && m_AllowStartLevel)
    {
        GameManager::Inst().PlaySound("SOUNDS/UI/click", false);
        return true;
    }
    return false;
}

bool Planet::OnPointerClick(UI::Widget* /*widget*/, Msg::Message* /*message*/, void* /*userData*/)
{
    if (IsCursorOver() >= 0.0f)
        m_PressedOver = true;
    m_Dragging = true;
    const UI::WidgetManager* widgets = UI::WidgetManager::Inst();
    const UI::Pointer* pointer = widgets ? widgets->GetPointer(0) : nullptr;
    // A level start is not a drag.
    if (pointer && PickLevel(pointer->GetPixelPosition()))
        m_Dragging = false;
    return true;
}

bool Planet::OnPointerUnClick(UI::Widget* /*widget*/, Msg::Message* /*message*/, void* /*userData*/)
{
    m_Dragging = false;
    // A click on a whole planet needs press and release over it, while it is not active.
    if (m_Active || !m_PressedOver || IsCursorOver() < 0.0f)
        return true;
    // Receivers added by a receiver wait for the next click.
    const std::size_t count = m_PlanetClickedDelegates.size();
    for (std::size_t i = 0; i < count; ++i)
    {
        // Called through a copy, because a receiver that adds another may make the vector move its
        // elements during the call.
        const KWZDelegate::KWZDelegate0<void> receiver = m_PlanetClickedDelegates[i];
        receiver();
    }
    return true;
}

} // namespace Vorn
