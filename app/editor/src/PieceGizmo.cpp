/*
 * Lays out a panel of buttons for the selected piece and turns their events into calls on the
 * level editor. Build works out a list of places from the given rectangle and flags, then makes a
 * widget for each and binds it to a handler through tables indexed by the button's number.
 * Accepted widgets are recorded in m_Widgets, which Clear uses to take them out of the widget
 * manager again. The handlers hold no state of their own beyond the shared rotation step; the
 * editor does the actual work.
 */
#include "Vorn/PieceGizmo.h"

#include "CF/TemplateFactory.h"
#include "Math/Constants.h"
#include "Math/Vec3.h"
#include "UI/Widget.h"
#include "UI/WidgetManager.h"
#include "Vorn/InterfaceNames.h"
#include "Vorn/LevelEditor.h"

namespace Vorn
{

namespace
{

// The buttons, in the order of the gizmo's names (GizmoButtonNames) and of their creation.
enum GizmoButton
{
    // The numbers index both GizmoButtonNames and the handler table in Build, so a button inserted
    // here needs an entry at the same place in both.
    GizmoDelete,
    GizmoDuplicate,
    GizmoReset,
    // The last of the buttons that act on release: GizmoEvent compares against it, so a new button
    // placed before it acts on release too.
    GizmoResetRotation,
    GizmoSlowLeft,
    GizmoSlowRight,
    GizmoSlowUp,
    GizmoSlowDown,
    GizmoFastLeft,
    GizmoFastRight,
    GizmoFastUp,
    GizmoFastDown,
    GizmoFlipHorizontal,
    GizmoFlipVertical,
    GizmoTurnLeft,
    GizmoTurnRight,
    GizmoTurnLeftFast,
    GizmoTurnRightFast,
};

using GizmoHandler = bool (PieceGizmo::*)(UI::Widget*, Msg::Message*, void*);

// Where one button goes, in the parent's coordinates.
struct GizmoPlace
{
    GizmoButton Button;
    float X;
    float Y;
    float Width;
    float Height;
};

// The edit buttons act when the pointer is released on them, the others when it is pressed.
const char* GizmoEvent(GizmoButton button)
{
    return button <= GizmoResetRotation ? UI::PointerUnClickEvent : UI::PointerClickEvent;
}

} // namespace

// The handlers use the editor without a test, so it must not be null and must outlive the buttons.
PieceGizmo::PieceGizmo(LevelEditor* editor) : m_Editor(editor) {}

PieceGizmo::~PieceGizmo()
{
    Clear();
}

// Fills the area from the top down, with c as the y of the current row and w and h as quarters of
// the area. For a rectangle from (0, 0) to (0.4, 0.8), w is 0.1, h is 0.2 and m is 0.1. The edit
// row then sits at 0, the arrows start at 0.2 and the flips at 0.5. In game mode the edit and
// arrow buttons are left out and the flips start at the top. Building adds to the widgets already
// there; Clear is what removes an earlier set.
void PieceGizmo::Build(UI::Widget* parent, const Math::Vec2& min, const Math::Vec2& max, bool gameMode,
                       Localization::LocaleManager* locale, bool flipHorizontal, bool flipVertical,
                       bool rotate)
{
    m_Locale = locale;

    const float w = (max.x - min.x) / 4.0f;
    const float h = (max.y - min.y) / 4.0f;
    // The left margin is half a quarter of the band's height, not of its width.
    const float m = min.x + h / 2.0f;
    float c = min.y;

    System::TVector<GizmoPlace> places;
    if (!gameMode)
    {
        places.push_back({GizmoDelete, m, c, w, h / 2.0f});
        places.push_back({GizmoDuplicate, m + w + 0.01f, c, w, h / 2.0f});
        places.push_back({GizmoReset, m + 2.0f * w + 0.02f, c, w, h / 2.0f});
        places.push_back({GizmoResetRotation, m + 3.0f * w + 0.03f, c, w, h / 2.0f});
        c += h;
        // Two crosses of arrows: up above, left and right in the middle, down below.
        places.push_back({GizmoSlowLeft, m, c + 0.5f * h, w, h / 2.0f});
        places.push_back({GizmoSlowRight, m + w + 0.01f, c + 0.5f * h, w, h / 2.0f});
        places.push_back({GizmoSlowUp, m + w / 2.0f + 0.01f, c, w, h / 2.0f});
        places.push_back({GizmoSlowDown, m + w / 2.0f + 0.01f, c + h, w, h / 2.0f});
        places.push_back({GizmoFastLeft, m + 2.0f * w + 0.02f, c + 0.5f * h, w, h / 2.0f});
        places.push_back({GizmoFastRight, m + 3.0f * w + 0.03f, c + 0.5f * h, w, h / 2.0f});
        places.push_back({GizmoFastUp, m + 2.5f * w + 0.025f, c, w, h / 2.0f});
        places.push_back({GizmoFastDown, m + 2.5f * w + 0.025f, c + h, w, h / 2.0f});
        // The height of a cross: the down arrow starts at h and is h / 2 high.
        c += 1.5f * h;
    }
    if (flipHorizontal)
        places.push_back({GizmoFlipHorizontal, m, c, 2.0f * w, h});
    if (flipVertical)
        places.push_back({GizmoFlipVertical, m + 2.0f * w + 0.01f, c, 2.0f * w, h});
    // The row is skipped even when neither flip is shown, so the turn buttons keep their place
    // whatever the flip flags are.
    c += h;
    if (rotate)
    {
        // The positive turns sit on the left.
        places.push_back({GizmoTurnLeft, m + 2.0f * w, c, 1.5f * w, 0.75f * h});
        places.push_back({GizmoTurnRight, m + w / 2.0f, c, 1.5f * w, 0.75f * h});
        places.push_back({GizmoTurnLeftFast, m + 2.0f * w, c + 0.75f * h, 1.5f * w, 0.75f * h});
        places.push_back({GizmoTurnRightFast, m + w / 2.0f, c + 0.75f * h, 1.5f * w, 0.75f * h});
    }

    // Must stay in the order of the GizmoButton enumeration. All handlers share one signature, so
    // the compiler would accept two swapped entries and the buttons would simply do each other's
    // work.
    static const GizmoHandler handlers[GizmoButtonCount] = {
        &PieceGizmo::OnDelete,         &PieceGizmo::OnDuplicate,    &PieceGizmo::OnReset,
        &PieceGizmo::OnResetRotation,  &PieceGizmo::OnSlowLeft,     &PieceGizmo::OnSlowRight,
        &PieceGizmo::OnSlowUp,         &PieceGizmo::OnSlowDown,     &PieceGizmo::OnFastLeft,
        &PieceGizmo::OnFastRight,      &PieceGizmo::OnFastUp,       &PieceGizmo::OnFastDown,
        &PieceGizmo::OnFlipHorizontal, &PieceGizmo::OnFlipVertical, &PieceGizmo::OnTurnLeft,
        &PieceGizmo::OnTurnRight,      &PieceGizmo::OnTurnLeftFast, &PieceGizmo::OnTurnRightFast,
    };
    for (const GizmoPlace& place : places)
    {
        const GizmoButtonName& names = GizmoButtonNames[place.Button];
        UI::Widget* button =
            MakeButton(parent, names.Widget, names.Template, place.X, place.Y, place.Width, place.Height);
        // A button that cannot be made is left out, and the others are still built.
        if (!button)
            continue;
        // The event is bound to this object, so the gizmo must stay alive and in place while its
        // buttons exist; the destructor removes them through Clear.
        button->RegisterEvent(GizmoEvent(place.Button), UI::WidgetDelegate(this, handlers[place.Button]),
                              nullptr);
        button->Init();
    }
}

// Can be called repeatedly, since the list is empty afterwards. Without a widget manager the
// pointers are just forgotten.
void PieceGizmo::Clear()
{
    UI::WidgetManager* widgets = UI::WidgetManager::Inst();
    for (UI::Widget* widget : m_Widgets)
        if (widgets)
            widgets->RemoveWidget(widget, true);
    m_Widgets.clear();
    m_Locale = nullptr;
}

// Returns the button once the manager has accepted it, otherwise null. A null parent gives an
// empty parent path. The caller registers the event and calls Init, so neither has happened yet on
// return.
UI::Widget* PieceGizmo::MakeButton(UI::Widget* parent, const System::TString& name,
                                   const System::TString& templateName, float x, float y, float width,
                                   float height)
{
    UI::Widget* button = UI::Widget::CreateFromTemplate(templateName);
    if (!button)
        return nullptr;
    button->SetName(name);
    button->SetCreatedByCode(true);
    button->SetParentPath(parent ? parent->GetPath() : System::TString());
    button->SetPosition(Math::Vec2(x, y));
    button->SetSize(Math::Vec2(width, height));
    button->SetUserData(nullptr);
    UI::WidgetManager* widgets = UI::WidgetManager::Inst();
    if (!widgets || !widgets->AddWidget(button))
    {
        // The manager did not take the button, so it is destroyed here and never enters m_Widgets;
        // Clear would otherwise try to remove it.
        button->Destruct(true);
        return nullptr;
    }
    m_Widgets.push_back(button);
    return button;
}

// Returns false, as OnDuplicate does, while the other handlers here return true.
bool PieceGizmo::OnDelete(UI::Widget*, Msg::Message*, void*)
{
    m_Editor->DeleteSelection();
    return false;
}

bool PieceGizmo::OnDuplicate(UI::Widget*, Msg::Message*, void*)
{
    // Only asks for the copy; when it is made is up to the editor.
    m_Editor->RequestDuplicate();
    return false;
}

bool PieceGizmo::OnReset(UI::Widget*, Msg::Message*, void*)
{
    m_Editor->ResetSelectionToTemplate();
    return true;
}

bool PieceGizmo::OnResetRotation(UI::Widget*, Msg::Message*, void*)
{
    m_Editor->ResetSelectionRotation();
    return true;
}

bool PieceGizmo::OnSlowLeft(UI::Widget*, Msg::Message*, void*)
{
    // The nudge handlers pass a unit direction, with y pointing up, and a flag that is true for
    // the fast buttons. The length of the step is the editor's choice.
    m_Editor->NudgeSelection(Math::Vec2(-1.0f, 0.0f), false);
    return true;
}

bool PieceGizmo::OnSlowRight(UI::Widget*, Msg::Message*, void*)
{
    m_Editor->NudgeSelection(Math::Vec2(1.0f, 0.0f), false);
    return true;
}

bool PieceGizmo::OnSlowUp(UI::Widget*, Msg::Message*, void*)
{
    m_Editor->NudgeSelection(Math::Vec2(0.0f, 1.0f), false);
    return true;
}

bool PieceGizmo::OnSlowDown(UI::Widget*, Msg::Message*, void*)
{
    m_Editor->NudgeSelection(Math::Vec2(0.0f, -1.0f), false);
    return true;
}

bool PieceGizmo::OnFastLeft(UI::Widget*, Msg::Message*, void*)
{
    m_Editor->NudgeSelection(Math::Vec2(-1.0f, 0.0f), true);
    return true;
}

bool PieceGizmo::OnFastRight(UI::Widget*, Msg::Message*, void*)
{
    m_Editor->NudgeSelection(Math::Vec2(1.0f, 0.0f), true);
    return true;
}

bool PieceGizmo::OnFastUp(UI::Widget*, Msg::Message*, void*)
{
    m_Editor->NudgeSelection(Math::Vec2(0.0f, 1.0f), true);
    return true;
}

bool PieceGizmo::OnFastDown(UI::Widget*, Msg::Message*, void*)
{
    m_Editor->NudgeSelection(Math::Vec2(0.0f, -1.0f), true);
    return true;
}

bool PieceGizmo::OnFlipHorizontal(UI::Widget*, Msg::Message*, void*)
{
    // Half a turn about the vertical axis: x becomes -x, which seen from the front swaps left and
    // right. It is a rotation and not a negative scale, so z is reversed as well.
    m_Editor->RotateSelection(Math::Vec3(0.0f, Math::Pi, 0.0f), true);
    return true;
}

bool PieceGizmo::OnFlipVertical(UI::Widget*, Msg::Message*, void*)
{
    // The same half turn about the x axis, which swaps top and bottom.
    m_Editor->RotateSelection(Math::Vec3(Math::Pi, 0.0f, 0.0f), true);
    return true;
}

bool PieceGizmo::OnTurnLeft(UI::Widget*, Msg::Message*, void*)
{
    // A left turn is a negative angle about z and a right turn a positive one. The fast buttons
    // double the step: with a step of 0.1 they turn by 0.2.
    m_Editor->RotateSelection(Math::Vec3(0.0f, 0.0f, -m_RotationStep), true);
    return true;
}

bool PieceGizmo::OnTurnRight(UI::Widget*, Msg::Message*, void*)
{
    m_Editor->RotateSelection(Math::Vec3(0.0f, 0.0f, m_RotationStep), true);
    return true;
}

bool PieceGizmo::OnTurnLeftFast(UI::Widget*, Msg::Message*, void*)
{
    m_Editor->RotateSelection(Math::Vec3(0.0f, 0.0f, -2.0f * m_RotationStep), true);
    return true;
}

bool PieceGizmo::OnTurnRightFast(UI::Widget*, Msg::Message*, void*)
{
    m_Editor->RotateSelection(Math::Vec3(0.0f, 0.0f, 2.0f * m_RotationStep), true);
    return true;
}

} // namespace Vorn
