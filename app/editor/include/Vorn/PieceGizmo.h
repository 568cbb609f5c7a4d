// The piece gizmo: the fixed panel of editing buttons below the property editor in the level editor's
// property window. Delete, duplicate, reset and reset rotation; slow and fast nudges in four directions;
// the two flips; two turns each way. Every button only forwards to the editor that owns the gizmo.
//
// The editor clears the gizmo and builds it again whenever the selection's editing permissions change.
// Build does not clear first. The buttons belong to the widget manager once made; Clear takes them out
// with deletion.
#pragma once

#include "Math/Vec2.h"
#include "System/TString.h"
#include "System/TVector.h"

namespace Localization
{
class LocaleManager;
}
namespace Msg
{
class Message;
}
namespace UI
{
class Widget;
}

namespace Vorn
{

class LevelEditor;

class PieceGizmo final
{
public:
    // Radians the small turns take: an eighth of half a turn (22.5 degrees).
    static constexpr float RotationStep = 0.3926991f;

    explicit PieceGizmo(LevelEditor* editor);
    ~PieceGizmo();
    PieceGizmo(const PieceGizmo&) = delete;
    PieceGizmo& operator=(const PieceGizmo&) = delete;

    // Makes the buttons inside `parent`, filling the band from `min` to `max` (the parent's 0-to-1
    // coordinates, y down). In game mode only the flips and turns; each of those only when allowed.
    virtual void Build(UI::Widget* parent, const Math::Vec2& min, const Math::Vec2& max, bool gameMode,
                       Localization::LocaleManager* locale, bool flipHorizontal, bool flipVertical,
                       bool rotate);
    // Removes and destroys every button made; clearing an empty gizmo does nothing.
    virtual void Clear();

    // In creation order.
    const System::TVector<UI::Widget*>& GetWidgets() const { return m_Widgets; }
    float GetRotationStep() const { return m_RotationStep; }

private:
    // Null when the template makes no widget.
    UI::Widget* MakeButton(UI::Widget* parent, const System::TString& name,
                           const System::TString& templateName, float x, float y, float width, float height);

    bool OnDelete(UI::Widget* widget, Msg::Message* message, void* user);
    bool OnDuplicate(UI::Widget* widget, Msg::Message* message, void* user);
    bool OnReset(UI::Widget* widget, Msg::Message* message, void* user);
    bool OnResetRotation(UI::Widget* widget, Msg::Message* message, void* user);
    bool OnSlowLeft(UI::Widget* widget, Msg::Message* message, void* user);
    bool OnSlowRight(UI::Widget* widget, Msg::Message* message, void* user);
    bool OnSlowUp(UI::Widget* widget, Msg::Message* message, void* user);
    bool OnSlowDown(UI::Widget* widget, Msg::Message* message, void* user);
    bool OnFastLeft(UI::Widget* widget, Msg::Message* message, void* user);
    bool OnFastRight(UI::Widget* widget, Msg::Message* message, void* user);
    bool OnFastUp(UI::Widget* widget, Msg::Message* message, void* user);
    bool OnFastDown(UI::Widget* widget, Msg::Message* message, void* user);
    bool OnFlipHorizontal(UI::Widget* widget, Msg::Message* message, void* user);
    bool OnFlipVertical(UI::Widget* widget, Msg::Message* message, void* user);
    bool OnTurnLeft(UI::Widget* widget, Msg::Message* message, void* user);
    bool OnTurnRight(UI::Widget* widget, Msg::Message* message, void* user);
    bool OnTurnLeftFast(UI::Widget* widget, Msg::Message* message, void* user);
    bool OnTurnRightFast(UI::Widget* widget, Msg::Message* message, void* user);

    Localization::LocaleManager* m_Locale = nullptr; // kept from Build, not used
    System::TVector<UI::Widget*> m_Widgets;
    float m_RotationStep = RotationStep;
    LevelEditor* m_Editor;
};

} // namespace Vorn
