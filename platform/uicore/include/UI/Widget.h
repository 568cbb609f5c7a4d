// The interface's widgets: reflected objects, so layouts, templates and level files hold them.
//
// A widget lies in its parent: its position and size are fractions of the parent's rectangle (y down),
// its screen position an offset in fractions of the screen from the parent's corner (for a widget under
// the root, its place on the screen). A widget owns the children its "Children" property holds (what a
// layout or template made); the widget manager links the tree and adds run-time widgets to it
// (WidgetManager::AddWidget), which the widget does not own. Widgets draw their own look, then their
// children in order, so later siblings lie on top.
//
// Callers that write a widget's members follow each change with its refresh: the text with
// OnTextChanged, the text scale with OnTextScaleChanged, the font with LoadFont, placement and flags with
// ScreenRectDirty. Init does all of them.
#pragma once

#include "CF/ArrayProperty.h"
#include "CF/ReflectedClass.h"
#include "Math/Color.h"
#include "Math/Vec2.h"
#include "System/TString.h"
#include "System/TVector.h"
#include "UI/Rect.h"
#include "UI/WidgetEvents.h"

#include <cstdint>

namespace Font
{
class Font;
}

namespace UI
{

class DrawerUI;
class WidgetManager;

class Widget : public CF::IPropContainer
{
    CF_DECLARE_CLASS(Widget, CF::IPropContainer, 0xCB12A3EA)
public:
    using ChildArray = CF::ArrayPropertyImpl<Widget*, System::Int2Type<CF::PRT_PropContainerPtr>>;

    // Leaves its parent and gives up the run-time widgets added under it (destroying those made by code).
    ~Widget() override;

    // A new `T` cloned from the widget template of that name, owned by the caller. Null, with one ERROR
    // line, when the template factory cannot make it or it makes no `T`: the caller skips that widget.
    template <typename T = Widget> static T* CreateFromTemplate(const System::TString& templateName)
    {
        return static_cast<T*>(CreateFromTemplate(templateName, T::StaticClassId));
    }
    // The same for a widget class given by its id.
    static Widget* CreateFromTemplate(const System::TString& templateName, System::ClassId classId);

    // ---- properties

    const System::TString& GetName() const { return m_Name; }
    void SetName(const System::TString& name) { m_Name = name; }
    // Fractions of the parent's rectangle.
    const Math::Vec2& GetPosition() const { return m_Position; }
    void SetPosition(const Math::Vec2& position);
    const Math::Vec2& GetSize() const { return m_Size; }
    void SetSize(const Math::Vec2& size);
    // Fractions of the screen, from the parent's top-left corner.
    const Math::Vec2& GetScreenPosition() const { return m_ScreenPosition; }
    void SetScreenPosition(const Math::Vec2& position);
    const System::TString& GetText() const { return m_Text; }
    void SetText(const System::TString& text) { m_Text = text; }
    // A text that starts with "#" shows the locale manager's text of that key.
    const bool& GetTranslateText() const { return m_TranslateText; }
    void SetTranslateText(const bool& translate) { m_TranslateText = translate; }
    // Off, the widget draws none of its own look (its children still draw).
    const bool& GetDisplay() const { return m_Display; }
    void SetDisplay(const bool& display) { m_Display = display; }
    // A font of the font manager; empty for its default font.
    const System::TString& GetFont() const { return m_Font; }
    void SetFont(const System::TString& font) { m_Font = font; }
    // 1 draws the font at its pixel size on a screen as high as the drawer's reference height.
    const Math::Vec2& GetTextScale() const { return m_TextScale; }
    void SetTextScale(const Math::Vec2& scale) { m_TextScale = scale; }
    const Math::Color& GetTextColor() const { return m_TextColor; }
    void SetTextColor(const Math::Color& color) { m_TextColor = color; }
    // The text's colour while the widget is highlighted (hovered, pressed, focused).
    const Math::Color& GetTextColor2() const { return m_TextColor2; }
    void SetTextColor2(const Math::Color& color) { m_TextColor2 = color; }
    // The fill of the widgets that have one, and the tint of their images.
    const Math::Color& GetColor() const { return m_Color; }
    void SetColor(const Math::Color& color) { m_Color = color; }
    const bool& GetVisible() const { return m_Visible; }
    void SetVisible(const bool& visible) { m_Visible = visible; }
    // A disabled widget and the widgets in it take no pointer events.
    const bool& GetEnabled() const { return m_Enabled; }
    void SetEnabled(const bool& enabled) { m_Enabled = enabled; }
    // The path of the widget AddWidget puts it in; empty for the root.
    const System::TString& GetParentPath() const { return m_ParentPath; }
    void SetParentPath(const System::TString& path) { m_ParentPath = path; }
    // Played when the widget is clicked; empty plays the manager's default for buttons and nothing else.
    const System::TString& GetClickSound() const { return m_ClickSound; }
    void SetClickSound(const System::TString& sound) { m_ClickSound = sound; }
    // Made by code, not by a layout: when it is still added at the end, the tree destroys it with itself.
    const bool& GetCreatedByCode() const { return m_CreatedByCode; }
    void SetCreatedByCode(const bool& createdByCode) { m_CreatedByCode = createdByCode; }
    // The children the widget owns; setting them replaces (and destroys) the old ones.
    const ChildArray& GetChildArray() const { return m_Children; }
    void SetChildArray(const ChildArray& children);

    // A word of the caller's own, not saved or copied.
    void* GetUserData() const { return m_UserData; }
    void SetUserData(void* data) { m_UserData = data; }

    // ---- showing

    // Shows the widget; `modal` makes it take the pointer alone until it is hidden.
    void Show(bool modal);
    void Hide();

    // ---- layout

    // Loads its font, lays its text out and places it again; called once the properties are set.
    virtual void Init();
    // The text is laid out again: translated, broken into lines.
    void OnTextChanged();
    void OnTextScaleChanged();
    // Looks the font up again by its name.
    void LoadFont();
    // The rectangle of the widget and of everything in it is worked out again when next asked for.
    void ScreenRectDirty();
    // In fractions of the screen.
    const Rect& GetScreenRect() const;
    // In pixels of the interface.
    Rect GetPixelRect() const;
    // The point, in fractions of the screen, lies on the widget.
    virtual bool HitTest(const Math::Vec2& point) const;
    // The text as shown: translated when it is a key and the widget translates.
    const System::TString& GetShownText() const;
    // The shown text broken into lines that fit the widget's width.
    const System::TVector<System::TString>& GetTextLines() const;
    // Null when no font of its name (nor a default font) is loaded.
    const Font::Font* GetLoadedFont() const { return m_LoadedFont; }

    // ---- events

    // The delegate is called when the widget raises the event, after the handlers registered before it.
    EventHandle RegisterEvent(const System::TString& name, const WidgetDelegate& delegate, void* user);
    // A handle that names no registration of this widget changes nothing.
    void UnregisterEvent(EventHandle handle);
    // Calls every handler of the event in registration order; when none handled it, the parent raises it.
    // True when a handler of this widget or of one above it answered true.
    bool RaiseEvent(const System::TString& name, Msg::Message& message);

    // ---- tree

    // Null for the root and for a widget outside the tree.
    Widget* GetParent() const { return m_Parent; }
    // The widgets in this one, in drawing order: the owned children, then those added at run time.
    const System::TVector<Widget*>& GetChildren() const { return m_Tree; }
    // "/" and the names from the root down ("/Menu/Play"); empty for the root.
    System::TString GetPath() const;
    // The first widget of that name in this one, or null.
    Widget* FindChild(const System::TString& name) const;
    // The widget is this one or lies inside it.
    bool Contains(const Widget* widget) const;

    // ---- Lua

    // Sets the text and lays it out.
    void luahelper_SetText(const System::TString& text);
    // Registers the Lua function at that stack index of the calling Lua state; null, with an ERROR line,
    // when the value there is no function.
    EventHandle luahelper_RegisterEvent(const System::TString& name, int functionIndex);

protected:
    friend class WidgetManager;

    // ---- what the manager asks of each kind of widget

    // Draws the widget's own look at the drawer's current level.
    virtual void DrawSelf(DrawerUI& drawer);
    // Highlighted widgets draw their text in the second text colour.
    virtual bool IsHighlighted() const { return false; }
    virtual bool TranslatesText() const { return m_TranslateText; }
    // Where the children's rectangles start: the widget's own corner, or further when it scrolls.
    virtual Math::Vec2 GetContentOrigin() const { return GetScreenRect().Min; }
    // Children outside the widget are not drawn and take no pointer.
    virtual bool ClipsChildren() const { return false; }
    // A pointer went down on the widget; before "OnPointerClick" is raised.
    virtual void OnPointerPressed(const Math::Vec2& /*pixel*/) {}
    // The pointer that went down on the widget is held at that pixel, once a step.
    virtual void OnPointerHeld(const Math::Vec2& /*pixel*/) {}
    // Takes the keyboard when clicked.
    virtual bool TakesFocus() const { return false; }
    // Once each interface step while the widget is in the tree.
    virtual void Step(float /*dt*/) {}
    // A typed character while the widget has the keyboard.
    virtual void OnCharacter(unsigned /*codePoint*/) {}

    // Places `widget` in this one without making it one of its children: this widget alone draws and
    // clicks it.
    void PlaceOutsideTree(Widget& widget) { widget.m_Parent = this; }
    // Fills the pixel rectangle with the colour.
    void DrawFill(DrawerUI& drawer, const Rect& pixels, const Math::Color& color) const;
    // The image over the pixel rectangle, tinted by the colour; false when the image is empty.
    bool DrawImage(DrawerUI& drawer, const Rect& pixels, System::EntityId material,
                   const Math::Color& color) const;
    // The text lines, centred in the pixel rectangle or from its top-left corner.
    void DrawText(DrawerUI& drawer, const Rect& pixels, bool centred) const;
    // The rectangle the text lies in, in pixels: the widget's own.
    virtual Rect GetTextRect() const { return GetPixelRect(); }
    // The interface's size in pixels, as a vector (zero without a manager).
    static Math::Vec2 GetScreenPixels();
    // The text's scale in pixels on the screen, from the text scale and the screen's height.
    Math::Vec2 GetTextPixelScale() const;

private:
    struct Registration
    {
        unsigned Id;
        System::TString Name;
        WidgetDelegate Delegate;
        void* User;
    };

    // Links the owned children (and theirs) to their parents; with `setPaths`, their parent paths too.
    void LinkChildren(bool setPaths);
    void LayOutText() const;

    System::TString m_Name;
    Math::Vec2 m_Position{0.0f, 0.0f};
    Math::Vec2 m_Size{1.0f, 1.0f};
    Math::Vec2 m_ScreenPosition{0.0f, 0.0f};
    System::TString m_Text;
    bool m_TranslateText = true;
    bool m_Display = true;
    System::TString m_Font;
    Math::Vec2 m_TextScale{1.0f, 1.0f};
    Math::Color m_TextColor{1.0f, 1.0f, 1.0f, 1.0f};
    Math::Color m_TextColor2{1.0f, 1.0f, 1.0f, 1.0f};
    Math::Color m_Color{1.0f, 1.0f, 1.0f, 1.0f};
    bool m_Visible = true;
    bool m_Enabled = true;
    System::TString m_ParentPath;
    System::TString m_ClickSound;
    bool m_CreatedByCode = false;
    ChildArray m_Children;

    void* m_UserData = nullptr;
    Widget* m_Parent = nullptr;
    System::TVector<Widget*> m_Tree;
    System::TVector<Registration> m_Events;
    unsigned m_NextEventId = 1;
    const Font::Font* m_LoadedFont = nullptr;
    System::TString m_ShownText;

    // Worked out when asked for.
    mutable Rect m_ScreenRect;
    mutable bool m_ScreenRectDirty = true;
    mutable bool m_TextDirty = true;
    mutable float m_LaidOutWidth = -1.0f;
    mutable float m_LaidOutScale = -1.0f;
    mutable System::TVector<System::TString> m_Lines;
    mutable System::TVector<float> m_LineWidths;
};

} // namespace UI
