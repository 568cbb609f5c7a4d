// The editor's pointer input while a level is edited: the button edges of the editing pointer by mode, the
// press that becomes a drag or a box, the selection following the pointer, scrolling the view while the
// pointer is held near the screen border, and the layer buttons.
#include "EditorPointer.h"

#include "CF/ClassFactory.h"
#include "Entities/Camera.h"
#include "Entities/EntitiesManager.h"
#include "Input/InputManager.h"
#include "New3D/DX8RenderManager.h"
#include "UI/Button.h"
#include "Vorn/LevelEditor.h"
#include "Vorn/Piece.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Vorn
{

namespace
{

// A press becomes a drag or a box once the pointer moved this far (pixels) or this long (ms) passed.
constexpr float PressMoveLimit = 10.0f;
constexpr float PressTimeLimit = 1000.0f;
// The border band, as a fraction of the screen, in which a held pointer scrolls the view.
constexpr float ScrollBand = 0.1f;
// A camera this close to the level scrolls as fast as one at this height.
constexpr float ScrollMinHeight = 5.0f;
// A camera looking nearly straight along y has no sideways direction to scroll in.
constexpr float ScrollMinSideways = 0.01f;
constexpr int PointerButtons = 2;
constexpr int MainButton = 0;
constexpr int SecondButton = 1;

// The editing pointer's button states at the last look, shared by every page, so that a button held
// across a page change is no new press.
bool s_ButtonWasDown[PointerButtons] = {false, false};

// -1 to 1 across the border bands of one screen axis, 0 between them.
float BorderScrollSpeed(float pixel, float size)
{
    const float band = ScrollBand * size;
    if (pixel > size - band)
        return (pixel - (size - band)) / band;
    if (pixel < band)
        return pixel / band - 1.0f;
    return 0.0f;
}

// Moves the first camera and its look-at point sideways in the level plane, by `speed` (x right, y up, in
// fractions of full speed) for dt ms; its height sets the speed.
void ScrollFirstCamera(Math::Vec2 speed, float dt)
{
    Entities::Camera* camera = Entities::EntitiesManager::Inst().GetFirstCamera();
    if (!camera)
        return;
    const Math::Vec3 position = camera->GetPosition();
    speed *= dt / 1000.0f * std::max(std::fabs(position.z), ScrollMinHeight);
    const Math::Vec3 look = (camera->GetLookat() - position).Normalized();
    if (look.LengthXZ() <= ScrollMinSideways)
        return;
    const Math::Vec3 right = look.Cross(Math::Vec3::Up);
    const Math::Vec3 up = right.Cross(look);
    const Math::Vec3 move =
        Math::Vec3(right.x > 0.0f ? speed.x : -speed.x, up.y > 0.0f ? speed.y : -speed.y, 0.0f);
    camera->SetLookat(camera->GetLookat() + move);
    camera->SetPosition(position + move);
}

} // namespace

void LevelEditor::ProcessPointerButtons()
{
    const UI::Pointer* pointer = GetEditingPointer();
    if (!pointer)
        return;
    bool pressed[PointerButtons] = {false, false};
    bool released[PointerButtons] = {false, false};
    for (int button = 0; button < PointerButtons; ++button)
    {
        const bool down = pointer->IsButtonDown(button);
        if (down == s_ButtonWasDown[button])
            continue;
        pressed[button] = down;
        released[button] = !down;
        s_ButtonWasDown[button] = down;
    }

    switch (m_EditMode)
    {
    case ModeIdle:
        if (pressed[SecondButton])
        {
            if (ScriptPiece* hovered = AsScriptPiece(m_HoveredPiece))
                StartLink(hovered);
            else if (ScriptPiece* selected =
                         m_Selection.size() == 1 ? AsScriptPiece(m_Selection[0]) : nullptr)
                RemoveLinkAt(selected, Math::Vec2(m_PointerPosition.x, m_PointerPosition.y));
            else
                ClearSelection();
        }
        if (released[SecondButton] && m_LinkSource)
            FinishLink();
        if (pressed[MainButton])
        {
            m_LinkSource = nullptr;
            BeginPress();
        }
        if (released[MainButton])
            EndPress();
        break;
    case ModeDragging:
        if (pressed[SecondButton])
            CancelDrag();
        else if (released[MainButton])
            EndDrag();
        break;
    case ModeSplineEditing:
    case ModeDecorationPainting:
        for (int button = 0; button < PointerButtons; ++button)
        {
            if (pressed[button])
                ProcessSplineButton(button, true);
            if (released[button])
                ProcessSplineButton(button, false);
        }
        break;
    default:
        break;
    }
}

void LevelEditor::UpdatePress(float dt)
{
    if (!m_PressActive)
        return;
    m_PressTime += dt;
    if (m_BoxSelectionActive)
        return;
    const float moved = (GetEditingPointerPixels() - m_PressScreen).Length();
    if (moved <= PressMoveLimit && m_PressTime <= PressTimeLimit)
        return;
    if (m_BoxSelectionPending)
    {
        m_BoxSelectionActive = true;
        m_BoxSelectionPending = false;
        return;
    }
    if (!m_Selection.empty())
        StartSelectionDrag(false);
    // Ends the press; with nothing to drag it ends as a release would.
    EndPress();
}

void LevelEditor::UpdateEditMode(float dt)
{
    switch (m_EditMode)
    {
    case ModeIdle:
        UpdatePress(dt);
        break;
    case ModeDragging:
        if (!m_Selection.empty())
        {
            const Math::Vec2 anchor = m_Selection.front()->GetPosition().ToVec2();
            const bool free = Input::InputManager::Inst().GetKeyboard().IsHeld(Input::Key::Space);
            MoveSelection(m_PointerPosition.ToVec2() - m_GrabOffset - anchor, !free);
        }
        break;
    case ModeSplineEditing:
    case ModeDecorationPainting:
        UpdateSplineEditMode(dt);
        break;
    default:
        break;
    }

    // A box being drawn or a drag scrolls the view at the screen border.
    const UI::Pointer* pointer = GetEditingPointer();
    const bool boxing = m_EditMode == ModeIdle && m_PressActive && m_BoxSelectionActive;
    if (!pointer || !pointer->IsButtonDown(MainButton) || !(boxing || m_EditMode == ModeDragging))
        return;
    m_BoxSecond = m_PointerPosition.ToVec2();
    const New3D::DX8RenderManager* renderer = New3D::DX8RenderManager::Inst();
    if (!renderer)
        return;
    unsigned width = 0;
    unsigned height = 0;
    renderer->GetDisplayDim(&width, &height);
    if (width == 0 || height == 0)
        return;
    const Math::Vec2 pixel = pointer->GetPixelPosition();
    // Screen y grows downwards, the level's upwards.
    const Math::Vec2 speed(BorderScrollSpeed(pixel.x, static_cast<float>(width)),
                           -BorderScrollSpeed(pixel.y, static_cast<float>(height)));
    if (speed.x != 0.0f || speed.y != 0.0f)
        ScrollFirstCamera(speed, dt);
}

bool LevelEditor::OnLayerButtonClick(UI::Widget* widget, Msg::Message* /*message*/, void* user)
{
    if (!widget || !CF::ClassFactory::Inst().InheritsFrom(widget->GetClassId(), UI::Button::StaticClassId))
        return false;
    const int layer = static_cast<int>(reinterpret_cast<std::intptr_t>(user));
    SetLayerVisible(layer, static_cast<UI::Button*>(widget)->GetToggleState() == 1);
    return false;
}

} // namespace Vorn
