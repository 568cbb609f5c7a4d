/*
 * Owns the root widget and the pointers, and runs the interface frame by frame. Update steps the
 * tree, reads the mouse, finds the widget below each pointer and turns button changes into press,
 * hold and release calls; Draw paints the tree, then an open list, then the pointers. Hover,
 * press, focus, open list and modals are plain pointers into the tree, so Detach and Forget must
 * clear them when widgets leave. Destruction asked for during event handling waits in m_Doomed
 * until the outermost HandlingScope ends.
 */
#include "UI/WidgetManager.h"

#include "CF/XMLLoader.h"
#include "Font/PixelMaterial.h"
#include "Input/InputManager.h"
#include "Msg/Message.h"
#include "New3D/DX8RenderManager.h"
#include "New3D/MaterialManager.h"
#include "System/FileAccessor.h"
#include "System/IDataStream.h"
#include "System/Log.h"
#include "UI/Button.h"
#include "UI/ComboBox.h"
#include "UI/LoadStatics.h"

#include <algorithm>
#include <memory>

namespace UI
{

namespace
{

// Only compares addresses, so it can be given a widget that is already in its destructor.
template <typename T> void Erase(System::TVector<T*>& list, const Widget* widget)
{
    list.erase(std::remove(list.begin(), list.end(), widget), list.end());
}

} // namespace

// Scopes nest by counting, and a null manager makes the scope do nothing, so widgets can raise
// events without an interface.
WidgetManager::HandlingScope::HandlingScope(WidgetManager* manager) : m_Manager(manager)
{
    if (m_Manager)
        ++m_Manager->m_HandlingDepth;
}

WidgetManager::HandlingScope::~HandlingScope()
{
    // Only the end of the outermost scope destroys the waiting widgets; an inner one would delete
    // a widget whose handler is still running further up the stack.
    if (!m_Manager || --m_Manager->m_HandlingDepth > 0)
        return;
    while (!m_Manager->m_Doomed.empty())
    {
        System::TVector<Widget*> doomed;
        // The list is swapped out before it is walked, because each widget's destructor calls
        // Forget, which erases from m_Doomed.
        doomed.swap(m_Manager->m_Doomed);
        for (Widget* widget : doomed)
            widget->Destruct(true);
    }
}

WidgetManager::WidgetManager()
{
    // The classes have to be registered before the root and the pointers are made from them.
    LoadStatics();
    m_Root = static_cast<Widget*>(Widget::Inst());
    for (int i = 0; i < NumPointers; ++i)
    {
        m_Pointers[i] = static_cast<Pointer*>(Pointer::Inst());
        m_Pointers[i]->SetCursorIndex(i);
        m_Pointers[i]->SetTracksMouse(i == 0);
    }
    // This needs the root, whose rectangles it marks dirty when the size changes.
    RefreshDim();
    AttachKeyboard();
}

WidgetManager::~WidgetManager()
{
    // The stored keyboard may have been replaced and be gone, so it is only touched if the input
    // manager still holds that same one.
    if (m_Keyboard && Input::InputManager::IsAlive() &&
        &Input::InputManager::Inst().GetKeyboard() == m_Keyboard)
        m_Keyboard->RemoveListener(this);
    // Added widgets are their makers'; only those made by code go with the tree.
    const System::TVector<Widget*> added = m_Added;
    // All added widgets are detached before any is destroyed, so destroying one cannot take along
    // another that was added below it. The walk uses a copy because Detach erases from m_Added.
    for (Widget* widget : added)
        Detach(widget);
    for (Widget* widget : added)
    {
        if (widget->GetCreatedByCode())
            widget->Destruct(true);
    }
    System::TVector<Widget*> doomed;
    doomed.swap(m_Doomed);
    for (Widget* widget : doomed)
        widget->Destruct(true);
    m_Root->Destruct(true);
    for (Pointer* pointer : m_Pointers)
        pointer->Destruct(true);
    if (m_FillMaterial)
    {
        if (New3D::MaterialManager* materials = New3D::MaterialManager::Inst())
            materials->RemoveInstance(m_FillMaterial);
    }
}

// ---- the tree

bool WidgetManager::LoadXml(const System::TString& file, Widget** root)
{
    // The caller's root becomes the first widget of the layout; it stays null if the layout is
    // missing or holds only pointers.
    if (root)
        *root = nullptr;
    System::FileAccessor* files = System::FileAccessor::Inst();
    std::unique_ptr<System::IDataStream> stream(files ? files->Open(file, System::FileAccessor::Read)
                                                      : nullptr);
    if (!stream)
    {
        Tprintf("ERROR> Layout '%s' not found\n", file.c_str());
        return false;
    }
    CF::XMLLoader loader(*stream);
    System::TVector<CF::IPropContainer*> objects;
    loader.Load(&objects, 0, CF::LoadingSessionHolder(), true, nullptr);
    bool loaded = false;
    for (CF::IPropContainer* object : objects)
    {
        // Pointers are widgets too, so this test has to come before the one for Widget.
        if (auto* pointer = dynamic_cast<Pointer*>(object))
        {
            const int index = pointer->GetCursorIndex();
            if (index >= 0 && index < NumPointers)
            {
                // The loaded pointer only carries settings: they are copied into the manager's own
                // pointer of the same cursor index, and the loaded object is destroyed.
                m_Pointers[index]->CopyFrom(*pointer);
                m_Pointers[index]->Init();
                loaded = true;
            }
            else
                Tprintf("WARNING> Layout '%s': a pointer of cursor %d is left out\n", file.c_str(), index);
            pointer->Destruct(true);
        }
        else if (auto* widget = dynamic_cast<Widget*>(object))
        {
            Widget* parent = FindWidget(widget->GetParentPath());
            if (!parent)
            {
                Tprintf("WARNING> Layout '%s': widget '%s' goes under the root, as no widget is at '%s'\n",
                        file.c_str(), widget->GetName().c_str(), widget->GetParentPath().c_str());
                parent = m_Root;
            }
            // Loaded widgets go into the parent's m_Children, unlike those of AddWidget, so the
            // parent's destructor does not report them as orphans. Linking comes before InitTree,
            // which walks m_Tree and would miss children that are not linked yet.
            parent->m_Children.Append(widget);
            parent->LinkChildren(true);
            InitTree(widget);
            if (root && !*root)
                *root = widget;
            loaded = true;
        }
        else
        {
            Tprintf("ERROR> Layout '%s': an object of class '%s' is no widget and is left out\n",
                    file.c_str(), CF::ClassFactory::Inst().GetClassNameFromId(object->GetClassId()));
            object->Destruct(true);
        }
    }
    if (!loaded)
        Tprintf("ERROR> Layout '%s' holds no widget\n", file.c_str());
    return loaded;
}

// Walks down from the root one name at a time. Empty parts are skipped, so "/Menu/Ok" and
// "Menu/Ok" find the same widget, and an empty path gives the root.
Widget* WidgetManager::FindWidget(const System::TString& path, bool logMissing) const
{
    Widget* widget = m_Root;
    size_t at = 0;
    while (widget && at < path.size())
    {
        const size_t stop = std::min(path.find('/', at), path.size());
        if (stop > at)
            widget = widget->FindChild(path.substr(at, stop - at));
        // For "/Menu/Ok" the first stop is at 0 and is skipped, then 1 to 5 gives "Menu" and 6 to
        // 8 gives "Ok".
        at = stop + 1;
    }
    if (!widget && logMissing)
        Tprintf("WARNING> No widget at '%s'\n", path.c_str());
    return widget;
}

bool WidgetManager::AddWidget(Widget* widget)
{
    // A widget already in the tree stays where it is, even if its parent path has changed, and
    // counts as added; null gives false.
    if (!widget || IsInTree(widget))
        return widget != nullptr;
    Widget* parent = FindWidget(widget->GetParentPath());
    if (!parent)
    {
        Tprintf("WARNING> Widget '%s' is not added: no widget is at '%s'\n", widget->GetName().c_str(),
                widget->GetParentPath().c_str());
        return false;
    }
    // The widget may still hang below a parent outside the tree. This also has to come before the
    // entry in m_Added, which Detach would erase.
    Detach(widget);
    // Only m_Tree gets the widget, not m_Children, so it stays its maker's unless it is marked as
    // created by code.
    parent->m_Tree.push_back(widget);
    widget->m_Parent = parent;
    m_Added.push_back(widget);
    widget->LinkChildren(true);
    InitTree(widget);
    return true;
}

void WidgetManager::RemoveWidget(Widget* widget, bool destroy)
{
    if (!widget)
        return;
    if (widget == m_Root)
    {
        Tprintf("WARNING> The interface's root cannot be removed\n");
        return;
    }
    // Without destroy the widget is merely taken out, and the caller is responsible for it from
    // then on.
    Detach(widget);
    if (destroy)
        Destroy(widget);
}

bool WidgetManager::IsInTree(const Widget* widget) const
{
    return widget && m_Root->Contains(widget);
}

// Takes a widget with its whole subtree out of the tree without destroying anything. References to
// any widget in that subtree are dropped, so that input no longer reaches it and a removed dialog
// stops being modal.
void WidgetManager::Detach(Widget* widget)
{
    auto refersInto = [widget](const Widget* other) { return other && widget->Contains(other); };
    for (int i = 0; i < NumPointers; ++i)
    {
        if (refersInto(m_Under[i]))
            m_Under[i] = nullptr;
        if (refersInto(m_Pressed[i]))
            m_Pressed[i] = nullptr;
    }
    if (refersInto(m_Focus))
        m_Focus = nullptr;
    if (refersInto(m_OpenList))
        m_OpenList = nullptr;
    m_Modals.erase(std::remove_if(m_Modals.begin(), m_Modals.end(), refersInto), m_Modals.end());
    // Only the widget itself leaves this list; added widgets further down stay listed, as they
    // still hang below it.
    Erase(m_Added, widget);
    Widget* parent = widget->m_Parent;
    if (!parent)
        return;
    Erase(parent->m_Tree, widget);
    const System::TVector<Widget*>& owned = parent->m_Children.GetElements();
    auto found = std::find(owned.begin(), owned.end(), widget);
    // A loaded widget is also held by the parent's array and has to leave it, or the parent would
    // still count it as its own.
    if (found != owned.end())
        parent->m_Children.Release(static_cast<unsigned>(found - owned.begin()));
    widget->m_Parent = nullptr;
}

void WidgetManager::Destroy(Widget* widget)
{
    // A handler of this widget may be running, so destruction waits for the scope to end. The
    // search keeps a widget from being listed, and so destroyed, twice.
    if (m_HandlingDepth > 0)
    {
        if (std::find(m_Doomed.begin(), m_Doomed.end(), widget) == m_Doomed.end())
            m_Doomed.push_back(widget);
    }
    else
        widget->Destruct(true);
}

// Called from the widget's destructor. It compares addresses alone, since the children have been
// unlinked by then.
void WidgetManager::Forget(const Widget* widget)
{
    for (int i = 0; i < NumPointers; ++i)
    {
        if (m_Under[i] == widget)
            m_Under[i] = nullptr;
        if (m_Pressed[i] == widget)
            m_Pressed[i] = nullptr;
    }
    if (m_Focus == widget)
        m_Focus = nullptr;
    if (m_OpenList == widget)
        m_OpenList = nullptr;
    Erase(m_Modals, widget);
    Erase(m_Added, widget);
    Erase(m_Doomed, widget);
}

void WidgetManager::Orphaned(Widget* widget)
{
    Erase(m_Added, widget);
    // Widgets not made by code stay alive without a parent, for their maker to add again or
    // destroy.
    if (widget->GetCreatedByCode())
        Destroy(widget);
}

// Parents are initialised before their children.
void WidgetManager::InitTree(Widget* widget)
{
    widget->Init();
    for (Widget* child : widget->m_Tree)
        InitTree(child);
}

// ---- the screen

void WidgetManager::RefreshDim()
{
    // Without a renderer or display the size becomes 0 by 0, and FindWidgetAt then finds nothing.
    const New3D::DX8RenderManager* renderer = New3D::DX8RenderManager::Inst();
    unsigned width = 0, height = 0;
    if (renderer && renderer->GetDisplayInfo())
        renderer->GetDisplayDim(&width, &height);
    // Update and Draw call this each time; returning early keeps the cached rectangles while the
    // size is unchanged.
    if (width == m_Width && height == m_Height)
        return;
    m_Width = width;
    m_Height = height;
    m_Root->ScreenRectDirty();
}

void WidgetManager::GetDim(unsigned* width, unsigned* height) const
{
    if (width)
        *width = m_Width;
    if (height)
        *height = m_Height;
}

Math::Vec2 WidgetManager::GetRawPosition(const Math::Vec2& pixel) const
{
    return pixel;
}

Math::Mat4 WidgetManager::GetDeviceRotationTransform(bool) const
{
    return Math::Mat4::Identity;
}

void WidgetManager::Resized()
{
    RefreshDim();
    // The rectangles are marked even if the size turns out the same. The pointers keep their
    // pixel, and their position as a fraction is worked out for the new size.
    m_Root->ScreenRectDirty();
    for (Pointer* pointer : m_Pointers)
        pointer->SetPixelPosition(pointer->GetPixelPosition());
}

// ---- input

void WidgetManager::AttachKeyboard()
{
    // Update repeats this each step, so a replaced keyboard is picked up, while the comparison
    // below avoids listening twice to the same one.
    if (!Input::InputManager::IsAlive())
        return;
    Input::IKeyboard& keyboard = Input::InputManager::Inst().GetKeyboard();
    if (&keyboard == m_Keyboard)
        return;
    // A keyboard the input manager replaced went with its listeners.
    m_Keyboard = &keyboard;
    m_Keyboard->AddListener(this);
}

void WidgetManager::OnKeyPress(unsigned char key)
{
    Msg::Message message;
    message.SetIntData(key);
    // An open modal window has the keys alone (a dialog's Return and Escape).
    if (Widget* modal = TopModal())
    {
        HandlingScope scope(this);
        modal->RaiseEvent(KeyPressEvent, message);
        return;
    }
    // The root has no parent, so a key that nobody handles there ends here.
    m_Root->RaiseEvent(KeyPressEvent, message);
}

void WidgetManager::SetFocus(Widget* widget)
{
    // Null, or a widget that does not take the focus, clears it.
    m_Focus = widget && widget->TakesFocus() ? widget : nullptr;
}

void WidgetManager::ProcessCharacterInput(unsigned codePoint, bool keyDown)
{
    if (keyDown && m_Focus)
    {
        // The widget may be removed while it handles the character; the scope keeps it alive until
        // the call is over.
        HandlingScope scope(this);
        m_Focus->OnCharacter(codePoint);
    }
}

void WidgetManager::ReadMouse(Pointer& pointer) const
{
    Input::MouseState state;
    const bool read =
        Input::InputManager::IsAlive() && Input::InputManager::Inst().GetMouse().GetPointerState(state);
    // Without a readable mouse the pointer turns inactive, and Update then drops its hover and
    // press.
    pointer.SetActive(read);
    if (!read)
        return;
    pointer.SetPixelPosition(Math::Vec2(state.Position.x, state.Position.y));
    // Alt with the left button counts as the right one: button 0 then reads as up and button 1 as
    // down, unless this is disabled.
    const bool alt = !m_AltClickDisabled && Input::InputManager::Inst().GetKeyboard().IsAltHeld();
    const bool left = state.Buttons[0] != 0, right = state.Buttons[1] != 0;
    pointer.SetButtonDown(0, left && !alt);
    pointer.SetButtonDown(1, right || (left && alt));
}

void WidgetManager::Update(float dt)
{
    // The scope spans the whole step, so a widget destroyed by a handler stays valid for the code
    // below until Update returns.
    HandlingScope scope(this);
    RefreshDim();
    if (m_Root)
        StepTree(*m_Root, dt);
    AttachKeyboard();
    for (int i = 0; i < NumPointers; ++i)
    {
        Pointer& pointer = *m_Pointers[i];
        if (i == 0 && pointer.GetTracksMouse())
            ReadMouse(pointer);
        if (!pointer.IsActive())
        {
            // A pointer that turns inactive while pressed gives no release event. If it returns
            // with the button down, that counts as a new press.
            m_Under[i] = m_Pressed[i] = nullptr;
            m_WasDown[i] = false;
            continue;
        }
        const Math::Vec2 pixel = pointer.GetPixelPosition();
        m_Under[i] = FindWidgetAt(pixel);
        const bool down = pointer.IsButtonDown(0);
        // Comparing with the last step splits the button into press, hold and release. After
        // ResetClick the held button does nothing more until it is pressed again.
        if (down && !m_WasDown[i])
            Press(i, m_Under[i]);
        else if (down && m_Pressed[i])
            m_Pressed[i]->OnPointerHeld(pixel);
        else if (!down && m_WasDown[i])
            Release(i);
        m_WasDown[i] = down;
    }
}

// Searches from the top: the choices of an open list, then the top modal window alone, then the
// root's children. The root itself is never the answer, so empty screen gives null.
Widget* WidgetManager::FindWidgetAt(const Math::Vec2& pixel) const
{
    if (m_Width == 0 || m_Height == 0)
        return nullptr;
    const Math::Vec2 point(pixel.x / static_cast<float>(m_Width), pixel.y / static_cast<float>(m_Height));
    if (m_OpenList)
    {
        if (Button* choice = m_OpenList->FindChoiceAt(point))
            return choice;
    }
    if (Widget* modal = TopModal())
        return FindWidgetIn(modal, point);
    Widget* found = nullptr;
    for (Widget* child : m_Root->m_Tree)
    {
        // The last hit wins, because later children are drawn over earlier ones.
        if (Widget* hit = FindWidgetIn(child, point))
            found = hit;
    }
    return found;
}

Widget* WidgetManager::FindWidgetIn(Widget* widget, const Math::Vec2& point) const
{
    // A hidden or disabled widget shields its whole subtree from the pointer.
    if (!widget->GetVisible() || !widget->GetEnabled())
        return nullptr;
    // Children of a widget that does not clip may reach beyond it, so they are tested even when
    // the point lies outside the parent.
    if (widget->ClipsChildren() && !widget->HitTest(point))
        return nullptr;
    // Later children lie on top.
    for (auto child = widget->m_Tree.rbegin(); child != widget->m_Tree.rend(); ++child)
    {
        if (Widget* hit = FindWidgetIn(*child, point))
            return hit;
    }
    return widget->HitTest(point) ? widget : nullptr;
}

// The window shown last comes first. Entries whose visibility was switched off without Hide stay
// listed but are passed over.
Widget* WidgetManager::TopModal() const
{
    for (auto modal = m_Modals.rbegin(); modal != m_Modals.rend(); ++modal)
    {
        if ((*modal)->GetVisible() && IsInTree(*modal))
            return *modal;
    }
    return nullptr;
}

void WidgetManager::Press(int index, Widget* widget)
{
    // An open list gets the press first. Picking a choice uses it up: neither focus nor the
    // pressed widget changes. A press elsewhere closes the list and then goes on as normal, except
    // that the combo box itself is left to deal with its own list.
    if (m_OpenList)
    {
        const System::TVector<Button*> choices = m_OpenList->GetChoices();
        if (widget && std::find(choices.begin(), choices.end(), widget) != choices.end())
        {
            PlayClickSound(*widget);
            m_OpenList->Select(static_cast<Button*>(widget));
            return;
        }
        if (widget != m_OpenList)
            m_OpenList->CloseList();
    }
    m_Focus = widget && widget->TakesFocus() ? widget : nullptr;
    if (!widget)
        return;
    // This is set before the calls below, so that they see the widget as pressed and a handler
    // that removes it clears the entry through Detach.
    m_Pressed[index] = widget;
    const Math::Vec2 pixel = m_Pointers[index]->GetPixelPosition();
    widget->OnPointerPressed(pixel);
    PlayClickSound(*widget);
    Msg::Message message;
    message.SetIntData(index);
    message.SetVectorData(Math::Vec3(pixel.x, pixel.y, 0.0f));
    widget->RaiseEvent(PointerClickEvent, message);
}

void WidgetManager::Release(int index)
{
    Widget* pressed = m_Pressed[index];
    // This is cleared before the event, so handlers no longer see the widget as pressed.
    m_Pressed[index] = nullptr;
    if (!pressed || !IsInTree(pressed) || !pressed->GetVisible() || !pressed->GetEnabled() || m_Width == 0 ||
        m_Height == 0)
        return;
    const Math::Vec2 pixel = m_Pointers[index]->GetPixelPosition();
    // Letting go outside the pressed widget raises nothing, so dragging off it cancels the click.
    if (!pressed->HitTest(
            Math::Vec2(pixel.x / static_cast<float>(m_Width), pixel.y / static_cast<float>(m_Height))))
        return;
    Msg::Message message;
    message.SetIntData(index);
    message.SetVectorData(Math::Vec3(pixel.x, pixel.y, 0.0f));
    pressed->RaiseEvent(PointerUnClickEvent, message);
}

void WidgetManager::PlayClickSound(const Widget& widget)
{
    const System::TString& own = widget.GetClickSound();
    // The widget's own sound comes first; the default applies to buttons only, and other widgets
    // without a sound stay silent.
    const System::TString& sound = !own.empty()                           ? own
                                   : dynamic_cast<const Button*>(&widget) ? m_DefaultClickSound
                                                                          : own;
    if (!sound.empty() && m_SoundCallback)
        m_SoundCallback(sound);
}

Pointer* WidgetManager::GetPointer(int index) const
{
    return index >= 0 && index < NumPointers ? m_Pointers[index] : nullptr;
}

void WidgetManager::ShowPointer(int index, bool shown)
{
    if (Pointer* pointer = GetPointer(index))
        pointer->SetVisible(shown);
}

Widget* WidgetManager::GetWidgetUnderPointer(int index) const
{
    return index >= 0 && index < NumPointers ? m_Under[index] : nullptr;
}

bool WidgetManager::GetModalsOpen() const
{
    return TopModal() != nullptr;
}

void WidgetManager::ResetClick()
{
    for (int i = 0; i < NumPointers; ++i)
        m_Pressed[i] = nullptr;
}

bool WidgetManager::IsHovered(const Widget* widget) const
{
    return std::find(std::begin(m_Under), std::end(m_Under), widget) != std::end(m_Under);
}

bool WidgetManager::IsPressed(const Widget* widget) const
{
    return std::find(std::begin(m_Pressed), std::end(m_Pressed), widget) != std::end(m_Pressed);
}

void WidgetManager::OpenList(ComboBox* combo)
{
    // The other list is closed before the new one is stored, so that closing it cannot clear the
    // new entry.
    if (m_OpenList && m_OpenList != combo)
        m_OpenList->CloseList();
    m_OpenList = combo;
}

void WidgetManager::CloseList(ComboBox* combo)
{
    if (m_OpenList == combo)
        m_OpenList = nullptr;
}

void WidgetManager::OnShown(Widget* widget, bool modal)
{
    // Removing the old entry first keeps the list free of duplicates and moves a window shown
    // again to the top.
    Erase(m_Modals, widget);
    if (modal)
        m_Modals.push_back(widget);
}

void WidgetManager::OnHidden(Widget* widget)
{
    Erase(m_Modals, widget);
}

// ---- drawing

void WidgetManager::SetDrawer(DrawerUI* drawer)
{
    m_Drawer = drawer;
    // Text scale depends on the drawer, so the whole tree is initialised again and its text laid
    // out anew.
    InitTree(m_Root);
}

void WidgetManager::SetLocaleManager(Localization::LocaleManager* locale)
{
    m_Locale = locale;
    // Shown texts are cached in translated form and have to be looked up again in the new locale.
    InitTree(m_Root);
}

System::EntityId WidgetManager::GetFillMaterial()
{
    // The material is made on first use, and the flag keeps a failed attempt from being repeated
    // at each draw. It is a single white pixel, so the quad's colour alone decides what is seen.
    if (!m_FillMaterialTried)
    {
        m_FillMaterialTried = true;
        const std::uint32_t white = 0xFFFFFFFF;
        m_FillMaterial = Font::CreatePixelMaterial("ui/fill", 1, 1, &white);
    }
    return m_FillMaterial;
}

void WidgetManager::Draw()
{
    if (!m_Drawer)
        return;
    RefreshDim();
    DrawTree(*m_Root, *m_Drawer, 0);
    // The choices are drawn after the whole tree, so widgets that come later than the combo box do
    // not cover them. The pointers follow last.
    if (m_OpenList)
    {
        m_Drawer->SetLevel(1);
        for (Button* choice : m_OpenList->GetChoices())
            static_cast<Widget*>(choice)->DrawSelf(*m_Drawer);
    }
    m_Drawer->SetLevel(0);
    for (Pointer* pointer : m_Pointers)
    {
        if (pointer->GetVisible() && pointer->IsActive())
            static_cast<Widget*>(pointer)->DrawSelf(*m_Drawer);
    }
}

void WidgetManager::StepTree(Widget& widget, float dt)
{
    widget.Step(dt);
    for (Widget* child : widget.m_Tree)
        StepTree(*child, dt);
}

// Invisible hides the whole subtree, while Display off leaves out only the widget's own drawing.
// The level is set for each widget because its siblings' children have changed it.
void WidgetManager::DrawTree(Widget& widget, DrawerUI& drawer, unsigned level)
{
    if (!widget.GetVisible())
        return;
    drawer.SetLevel(level);
    if (widget.GetDisplay())
        widget.DrawSelf(drawer);
    const bool clips = widget.ClipsChildren();
    // The clip starts after the widget has drawn itself and bounds its children only. Each push
    // needs its pop, or later siblings would be cut off as well.
    if (clips)
        drawer.PushClip(widget.GetPixelRect());
    for (Widget* child : widget.m_Tree)
        DrawTree(*child, drawer, level + 1);
    if (clips)
        drawer.PopClip();
}

} // namespace UI
