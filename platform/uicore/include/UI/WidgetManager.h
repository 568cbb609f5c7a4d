// The interface: the tree of widgets under one root covering the screen, the four pointers of the
// players and the routing of pointer, key and character input to the widgets. A manager of the managers
// registry, updated each step.
//
// Ownership: the manager owns the root, so every layout it loads, and its pointers. Widgets added at run
// time (AddWidget) stay their maker's: RemoveWidget with destroy takes them out and destroys them, and
// at the end the manager destroys only those made by code. A widget removed while an event is being
// handled is destroyed once the handling is over.
//
// Pointer events: "OnPointerClick" goes to the topmost visible, enabled widget under a pointer whose main
// button went down (while a modal window is open, only to that window and what is in it), and
// "OnPointerUnClick" to the same widget when the button comes up over it. Key presses of the keyboard
// go to the root as "OnKeyPress" (to no one while a modal window is open).
#pragma once

#include "Input/IKeyboard.h"
#include "Math/Mat4.h"
#include "System/IManager.h"
#include "System/Singleton.h"
#include "System/TString.h"
#include "System/TVector.h"
#include "UI/DrawerUI.h"
#include "UI/Pointer.h"
#include "UI/Widget.h"

#include <functional>

namespace Localization
{
class LocaleManager;
}

namespace UI
{

class ComboBox;

class WidgetManager : public System::IManager,
                      public Input::IKeyListener,
                      public System::Singleton<WidgetManager>
{
public:
    static constexpr System::EntityId ManagerId = 0x5C7A1F01;
    static constexpr int NumPointers = 4;

    // Plays a sound of that name; the shell's answers whether it played.
    using SoundCallback = std::function<bool(const System::TString& sound)>;

    static WidgetManager& CreateInst() { return CreateInstance(); }
    // The manager, or null before CreateInst and after it went.
    static WidgetManager* Inst() { return Instance(); }
    static void DestroyInst() { DestroyInstance(); }

    const char* GetName() const override { return "WidgetManager"; }
    System::EntityId GetId() const override { return ManagerId; }
    // One step of `dt` milliseconds: the pointers read, their presses and releases handled.
    void Update(float dt) override;

    // ---- the tree

    // Loads a ".layout" (the XML object format): each widget goes into the widget its parent path names
    // (the root when none does), owned by it; pointers dress the manager's pointer of their cursor index;
    // any other object is destroyed with an ERROR line. `root`, when given, receives the first widget
    // loaded (null when none). False when the file yields no widget or pointer. Scripts load the layouts of
    // their screens through it.
    bool LoadXml(const System::TString& file, Widget** root = nullptr);
    Widget* GetRoot() const { return m_Root; }
    // The widget at the "/"-separated path from the root ("" and "/" are the root), or null; with
    // `logMissing`, a missing widget is logged with a WARNING.
    Widget* FindWidget(const System::TString& path, bool logMissing = false) const;
    // Puts the widget, with what is in it, into the widget its parent path names and lays it out. False,
    // with a WARNING, when no widget has that path (the widget stays the caller's).
    bool AddWidget(Widget* widget);
    // Takes the widget out of the tree; with `destroy` it is destroyed as well, in the tree or not.
    void RemoveWidget(Widget* widget, bool destroy);
    // The widget lies in the tree.
    bool IsInTree(const Widget* widget) const;

    // ---- the screen

    // The interface's size in pixels: the render manager's display.
    void GetDim(unsigned* width, unsigned* height) const;
    // The interface's position of a pixel of the display: the same here, the display being upright.
    Math::Vec2 GetRawPosition(const Math::Vec2& pixel) const;
    bool IsLandscape() const { return m_Width >= m_Height; }
    // The view transform of the 2D pass (or its inverse): the identity, the display being upright.
    Math::Mat4 GetDeviceRotationTransform(bool inverse) const;
    // The display changed size: everything is placed again.
    void Resized();

    // ---- input

    // A typed character for the widget that has the keyboard: printable ones are typed, 8 rubs one out.
    // Nothing happens for a character whose key is not going down.
    void ProcessCharacterInput(unsigned codePoint, bool keyDown);
    void OnKeyPress(unsigned char key) override;
    // Null for an index outside 0 to 3.
    Pointer* GetPointer(int index) const;
    void ShowPointer(int index, bool shown);
    // The topmost visible, enabled widget under the pointer at the last step, or null.
    Widget* GetWidgetUnderPointer(int index) const;
    // True while a modal window is shown.
    bool GetModalsOpen() const;
    // Forgets the presses in progress: no "OnPointerUnClick" follows them.
    void ResetClick();
    // Alt held with the main mouse button counts as the second button unless this is disabled.
    void DisableAltButtonLeftClick(bool disable) { m_AltClickDisabled = disable; }
    // The widget that has the keyboard, or null.
    Widget* GetFocus() const { return m_Focus; }
    // Gives the keyboard to the widget when it takes it (an edit box); null or another widget takes it away.
    void SetFocus(Widget* widget);

    // ---- sound, locale and drawer

    void SetClickDefaultSound(const System::TString& sound) { m_DefaultClickSound = sound; }
    void SetSoundCallback(SoundCallback callback) { m_SoundCallback = std::move(callback); }
    // Not owned; null shows keys untranslated. The texts of the tree are translated again.
    void SetLocaleManager(Localization::LocaleManager* locale);
    Localization::LocaleManager* GetLocaleManager() const { return m_Locale; }
    // Not owned; null draws nothing. The texts of the tree are laid out again for its scale.
    void SetDrawer(DrawerUI* drawer);
    DrawerUI* GetDrawer() const { return m_Drawer; }

    // Queues the visible widgets into the drawer, in tree order, then an open list, then the pointers.
    void Draw();

    // ---- for the widgets

    // The plain white material the widgets fill with; 0 when it cannot be made.
    System::EntityId GetFillMaterial();
    bool IsHovered(const Widget* widget) const;
    bool IsPressed(const Widget* widget) const;
    void OpenList(ComboBox* combo);
    void CloseList(ComboBox* combo);
    void OnShown(Widget* widget, bool modal);
    void OnHidden(Widget* widget);

private:
    friend class System::Singleton<WidgetManager>;
    friend class Widget;

    WidgetManager();
    ~WidgetManager() override;

    // While it lives, widgets taken out are destroyed later, when the outermost handling ends.
    class HandlingScope
    {
    public:
        explicit HandlingScope(WidgetManager* manager);
        ~HandlingScope();
        HandlingScope(const HandlingScope&) = delete;
        HandlingScope& operator=(const HandlingScope&) = delete;

    private:
        WidgetManager* m_Manager;
    };

    void RefreshDim();
    void Detach(Widget* widget);
    void Destroy(Widget* widget);
    // A widget going away: nothing refers to it or to what is in it any more.
    void Forget(const Widget* widget);
    // An added widget whose parent went.
    void Orphaned(Widget* widget);
    void InitTree(Widget* widget);
    void AttachKeyboard();
    void ReadMouse(Pointer& pointer) const;
    Widget* FindWidgetAt(const Math::Vec2& pixel) const;
    Widget* FindWidgetIn(Widget* widget, const Math::Vec2& point) const;
    void Press(int index, Widget* widget);
    void Release(int index);
    void PlayClickSound(const Widget& widget);
    void DrawTree(Widget& widget, DrawerUI& drawer, unsigned level);
    void StepTree(Widget& widget, float dt);
    Widget* TopModal() const;

    Widget* m_Root = nullptr;
    Pointer* m_Pointers[NumPointers] = {};
    Widget* m_Under[NumPointers] = {};
    Widget* m_Pressed[NumPointers] = {};
    bool m_WasDown[NumPointers] = {};
    Widget* m_Focus = nullptr;
    ComboBox* m_OpenList = nullptr;
    System::TVector<Widget*> m_Modals;
    System::TVector<Widget*> m_Added;
    System::TVector<Widget*> m_Doomed;
    int m_HandlingDepth = 0;

    unsigned m_Width = 0;
    unsigned m_Height = 0;
    bool m_AltClickDisabled = false;
    Input::IKeyboard* m_Keyboard = nullptr;
    System::TString m_DefaultClickSound;
    SoundCallback m_SoundCallback;
    Localization::LocaleManager* m_Locale = nullptr;
    DrawerUI* m_Drawer = nullptr;
    System::EntityId m_FillMaterial = 0;
    bool m_FillMaterialTried = false;
};

} // namespace UI
