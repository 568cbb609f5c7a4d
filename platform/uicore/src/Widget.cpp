/*
 * Implements the base of the interface's widgets: placement relative to a parent, text, drawing,
 * named events and the widget tree. Screen rectangles and broken text lines are cached; setters
 * only mark them dirty, and the next getter or draw works them out again. m_Tree lists the widgets
 * shown below this one, while m_Children is the array of children set as a property or loaded from
 * a layout, so a widget added at run time is in the first but not the second. Events that no
 * handler accepts climb to the parent.
 */
#include "UI/Widget.h"

#include "CF/ClassFactory.h"
#include "CF/TemplateFactory.h"
#include "Font/Font.h"
#include "Font/FontManager.h"
#include "Localization/LocaleManager.h"
#include "Msg/Message.h"
#include "Scripting/ScriptingManager.h"
#include "Scripting/ToluaLastState.h"
#include "System/Log.h"
#include "UI/DrawerUI.h"
#include "UI/WidgetManager.h"

#include <lua.hpp>

#include <algorithm>

namespace UI
{

CF_IMPLEMENT_CLASS(Widget, "Widget", 1)

void Widget::Describe(CF::ClassBuilder<Widget>& c)
{
    const Math::Color white(1.0f, 1.0f, 1.0f, 1.0f);
    c.Property<CF::PRT_String>("Name", &Widget::GetName, &Widget::SetName);
    c.Property<CF::PRT_Vec2>("Position", &Widget::GetPosition, &Widget::SetPosition);
    c.Property<CF::PRT_Vec2>("Size", &Widget::GetSize, &Widget::SetSize, Math::Vec2(1.0f, 1.0f));
    c.Property<CF::PRT_Vec2>("ScreenPosition", &Widget::GetScreenPosition, &Widget::SetScreenPosition);
    c.Property<CF::PRT_String>("Text", &Widget::GetText, &Widget::SetText);
    c.Property<CF::PRT_Bool>("TranslateText", &Widget::GetTranslateText, &Widget::SetTranslateText, true);
    c.Property<CF::PRT_Bool>("Display", &Widget::GetDisplay, &Widget::SetDisplay, true);
    c.Property<CF::PRT_String>("Font", &Widget::GetFont, &Widget::SetFont);
    c.Property<CF::PRT_Vec2>("TextScale", &Widget::GetTextScale, &Widget::SetTextScale,
                             Math::Vec2(1.0f, 1.0f));
    c.Property<CF::PRT_Color>("TextColor", &Widget::GetTextColor, &Widget::SetTextColor, white);
    c.Property<CF::PRT_Color>("TextColor2", &Widget::GetTextColor2, &Widget::SetTextColor2, white);
    c.Property<CF::PRT_Color>("Color", &Widget::GetColor, &Widget::SetColor, white);
    c.Property<CF::PRT_Bool>("Visible", &Widget::GetVisible, &Widget::SetVisible, true);
    c.Property<CF::PRT_Bool>("Enabled", &Widget::GetEnabled, &Widget::SetEnabled, true);
    c.Property<CF::PRT_String>("ParentPath", &Widget::GetParentPath, &Widget::SetParentPath);
    c.Property<CF::PRT_String>("ClickSound", &Widget::GetClickSound, &Widget::SetClickSound);
    c.Property<CF::PRT_Bool>("CreatedByCode", &Widget::GetCreatedByCode, &Widget::SetCreatedByCode);
    c.Property<CF::PRT_PropContainer>("Children", &Widget::GetChildArray, &Widget::SetChildArray);
}

// Unlinks this widget from both sides of the tree. Each child's parent pointer is cleared first,
// so that the child's own destructor does not reach back into this m_Tree. Children missing from
// m_Children were added at run time, and the manager decides through Orphaned whether they go too.
Widget::~Widget()
{
    WidgetManager* manager = WidgetManager::Inst();
    const System::TVector<Widget*>& owned = m_Children.GetElements();
    for (Widget* child : System::TVector<Widget*>(m_Tree))
    {
        child->m_Parent = nullptr;
        if (manager && std::find(owned.begin(), owned.end(), child) == owned.end())
            manager->Orphaned(child);
    }
    m_Tree.clear();
    if (m_Parent)
    {
        System::TVector<Widget*>& siblings = m_Parent->m_Tree;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    // The manager keeps plain pointers for hover, press, focus and modals; this clears those that
    // name this widget.
    if (manager)
        manager->Forget(this);
}

// Returns a widget that is not in the tree yet, or null after logging why. An object of the wrong
// class is destroyed here, so the caller has nothing to clean up on failure.
Widget* Widget::CreateFromTemplate(const System::TString& templateName, System::ClassId classId)
{
    CF::IPropContainer* object = CF::TemplateFactory::Inst().Create(templateName);
    if (!object)
    {
        Tprintf("ERROR> Widget template '%s' cannot be made: the widget is skipped\n", templateName.c_str());
        return nullptr;
    }
    const CF::ClassFactory& classes = CF::ClassFactory::Inst();
    auto* widget = dynamic_cast<Widget*>(object);
    if (!widget || !classes.InheritsFrom(object->GetClassId(), classId))
    {
        Tprintf("ERROR> Widget template '%s' makes a '%s', not a '%s': the widget is skipped\n",
                templateName.c_str(), classes.GetClassNameFromId(object->GetClassId()),
                classes.GetClassNameFromId(classId));
        object->Destruct(true);
        return nullptr;
    }
    return widget;
}

// ---- placement

void Widget::SetPosition(const Math::Vec2& position)
{
    m_Position = position;
    ScreenRectDirty();
}

void Widget::SetSize(const Math::Vec2& size)
{
    m_Size = size;
    ScreenRectDirty();
}

void Widget::SetScreenPosition(const Math::Vec2& position)
{
    m_ScreenPosition = position;
    ScreenRectDirty();
}

void Widget::SetChildArray(const ChildArray& children)
{
    m_Children = children;
    // Paths are left alone, because this widget may not hang in the tree yet and its own path
    // would be incomplete. AddWidget and LoadXml link again with paths.
    LinkChildren(false);
}

// A descendant's rectangle is derived from its ancestors' rectangles, so the mark has to reach the
// whole subtree.
void Widget::ScreenRectDirty()
{
    m_ScreenRectDirty = true;
    for (Widget* child : m_Tree)
        child->ScreenRectDirty();
}

const Rect& Widget::GetScreenRect() const
{
    if (m_ScreenRectDirty)
    {
        const Math::Vec2 origin = m_Parent ? m_Parent->GetContentOrigin() : Math::Vec2(0.0f, 0.0f);
        const Math::Vec2 extent = m_Parent ? m_Parent->GetScreenRect().Size : Math::Vec2(1.0f, 1.0f);
        // Position and size are fractions of the parent, while m_ScreenPosition is added unscaled,
        // as a fraction of the screen. With a parent at 0.25 of size 0.5, a child at 0.5 of size
        // 0.5 starts at 0.25 + 0.5 * 0.5 = 0.5 and is 0.25 long. A widget without a parent is
        // measured against the whole screen.
        m_ScreenRect = {origin + m_ScreenPosition + m_Position * extent, m_Size * extent};
        m_ScreenRectDirty = false;
    }
    return m_ScreenRect;
}

Math::Vec2 Widget::GetScreenPixels()
{
    // Without a manager the size stays 0 by 0, and pixel rectangles collapse to nothing.
    unsigned width = 0, height = 0;
    if (const WidgetManager* manager = WidgetManager::Inst())
        manager->GetDim(&width, &height);
    return Math::Vec2(static_cast<float>(width), static_cast<float>(height));
}

Rect Widget::GetPixelRect() const
{
    return GetScreenRect().Scaled(GetScreenPixels());
}

bool Widget::HitTest(const Math::Vec2& point) const
{
    return GetScreenRect().Contains(point);
}

// ---- showing

void Widget::Show(bool modal)
{
    // OnShown also takes the widget off the modal list when it is shown again without modal, so
    // the latest call decides.
    m_Visible = true;
    if (WidgetManager* manager = WidgetManager::Inst())
        manager->OnShown(this, modal);
}

void Widget::Hide()
{
    m_Visible = false;
    if (WidgetManager* manager = WidgetManager::Inst())
        manager->OnHidden(this);
}

// ---- text

void Widget::Init()
{
    // The manager runs Init when a widget is loaded or added, and again for the whole tree when
    // the drawer or the locale changes, so it has to stay repeatable.
    LoadFont();
    OnTextChanged();
    ScreenRectDirty();
}

void Widget::LoadFont()
{
    const Font::FontManager* fonts = Font::FontManager::Inst();
    // An empty font name means the default font. Without a font manager the font is null, and such
    // a widget lays out and draws no text.
    m_LoadedFont = !fonts ? nullptr : m_Font.empty() ? fonts->GetDefaultFont() : fonts->GetFont(m_Font);
    m_TextDirty = true;
}

void Widget::OnTextChanged()
{
    const WidgetManager* manager = WidgetManager::Inst();
    Localization::LocaleManager* locale = manager ? manager->GetLocaleManager() : nullptr;
    // Only text starting with '#' is looked up as a translation key. Without a locale manager the
    // key itself is shown until SetLocaleManager runs Init again.
    if (TranslatesText() && locale && !m_Text.empty() && m_Text[0] == '#')
        m_ShownText = locale->Translate(m_Text);
    else
        m_ShownText = m_Text;
    m_TextDirty = true;
}

void Widget::OnTextScaleChanged()
{
    m_TextDirty = true;
}

const System::TString& Widget::GetShownText() const
{
    return m_ShownText;
}

Math::Vec2 Widget::GetTextPixelScale() const
{
    const WidgetManager* manager = WidgetManager::Inst();
    const DrawerUI* drawer = manager ? manager->GetDrawer() : nullptr;
    // The drawer's factor for the current screen height is multiplied in, so that text scales with
    // the screen; without a drawer it counts as 1.
    return m_TextScale * (drawer ? drawer->GetScreenScale(static_cast<unsigned>(GetScreenPixels().y)) : 1.0f);
}

// Fills the cached lines and their widths when the text, the width or the scale has changed. It is
// const because getters and drawing call it on demand.
void Widget::LayOutText() const
{
    // A new width, or a screen of another height, wraps the text anew.
    const float width = GetTextRect().Size.x;
    const float scale = GetTextPixelScale().x;
    if (!m_TextDirty && width == m_LaidOutWidth && scale == m_LaidOutScale)
        return;
    m_TextDirty = false;
    m_LaidOutWidth = width;
    m_LaidOutScale = scale;
    m_Lines.clear();
    m_LineWidths.clear();
    if (!m_LoadedFont || m_ShownText.empty())
        return;
    // Lines are broken in unscaled font units: 300 pixels at scale 1.5 allow 200 units. The widths
    // measured below are unscaled too, and DrawText multiplies them by the scale.
    m_LoadedFont->BreakLines(m_ShownText, scale > 0.0f ? width / scale : 0.0f, m_Lines);
    for (const System::TString& line : m_Lines)
        m_LineWidths.push_back(m_LoadedFont->MeasureLine(line));
}

const System::TVector<System::TString>& Widget::GetTextLines() const
{
    LayOutText();
    return m_Lines;
}

// ---- drawing

void Widget::DrawSelf(DrawerUI& drawer)
{
    DrawText(drawer, GetTextRect(), true);
}

void Widget::DrawFill(DrawerUI& drawer, const Rect& pixels, const Math::Color& color) const
{
    WidgetManager* manager = WidgetManager::Inst();
    const System::EntityId material = manager ? manager->GetFillMaterial() : 0;
    // Without a manager or a fill material nothing is drawn.
    if (material)
        DrawImage(drawer, pixels, material, color);
}

// Draws one quad that covers the rectangle with the whole texture. Returns false, with nothing
// drawn, for material 0, which stands for no image.
bool Widget::DrawImage(DrawerUI& drawer, const Rect& pixels, System::EntityId material,
                       const Math::Color& color) const
{
    if (material == 0)
        return false;
    const Math::Vec2 max = pixels.Max();
    drawer.AddQuad(material, {pixels.Min.x, pixels.Min.y, max.x, max.y, 0.0f, 0.0f, 1.0f, 1.0f},
                   Font::ToVertexColor(color));
    return true;
}

void Widget::DrawText(DrawerUI& drawer, const Rect& pixels, bool centred) const
{
    LayOutText();
    if (!m_LoadedFont || m_Lines.empty())
        return;
    const Math::Vec2 scale = GetTextPixelScale();
    const float lineHeight = m_LoadedFont->GetLineHeight() * scale.y;
    const float blockHeight = lineHeight * static_cast<float>(m_Lines.size());
    // Two lines of 20 pixels in a rectangle 100 high start 30 below its top. A block taller than
    // the rectangle sticks out equally above and below.
    float top = centred ? pixels.Min.y + (pixels.Size.y - blockHeight) / 2 : pixels.Min.y;
    const std::uint32_t color = Font::ToVertexColor(IsHighlighted() ? m_TextColor2 : m_TextColor);
    for (size_t i = 0; i < m_Lines.size(); ++i, top += lineHeight)
    {
        // A word wider than the widget has a line of its own (lines never split words): it is drawn
        // shrunk to the widget's width, on the middle of its line.
        const float width = m_LineWidths[i] * scale.x;
        const float fit = width > pixels.Size.x && width > 0.0f ? pixels.Size.x / width : 1.0f;
        const Math::Vec2 lineScale = scale * fit;
        const float shownWidth = width * fit;
        const float left = centred ? pixels.Min.x + (pixels.Size.x - shownWidth) / 2 : pixels.Min.x;
        const float lineTop = top + lineHeight * (1.0f - fit) / 2;
        m_LoadedFont->Draw2D(drawer, m_Lines[i], Math::Vec2(left, lineTop), lineScale, color);
    }
}

// ---- events

EventHandle Widget::RegisterEvent(const System::TString& name, const WidgetDelegate& delegate, void* user)
{
    // The handle is this number in the form of a pointer. It must not be dereferenced, only given
    // back to UnregisterEvent, where an id no longer registered removes nothing.
    const unsigned id = m_NextEventId++;
    m_Events.push_back({id, name, delegate, user});
    return reinterpret_cast<EventHandle>(static_cast<uintptr_t>(id));
}

void Widget::UnregisterEvent(EventHandle handle)
{
    const auto id = static_cast<unsigned>(reinterpret_cast<uintptr_t>(handle));
    m_Events.erase(std::remove_if(m_Events.begin(), m_Events.end(),
                                  [id](const Registration& registration) { return registration.Id == id; }),
                   m_Events.end());
}

// Calls the handlers of that name in the order they were registered, and passes the event to the
// parent if none of them returned true. A handler receives the widget it is registered on, which
// after climbing is not the one where the event began.
bool Widget::RaiseEvent(const System::TString& name, Msg::Message& message)
{
    // Handlers may remove this widget, or register and unregister handlers: the widget lives until the
    // handling is over, and each handler is looked up again before it is called.
    WidgetManager::HandlingScope scope(WidgetManager::Inst());
    // Because the ids are collected beforehand, a handler registered during the event is not
    // called for it, and one unregistered meanwhile is skipped.
    System::TVector<unsigned> ids;
    for (const Registration& registration : m_Events)
    {
        if (registration.Name == name)
            ids.push_back(registration.Id);
    }
    bool handled = false;
    for (unsigned id : ids)
    {
        auto found = std::find_if(m_Events.begin(), m_Events.end(),
                                  [id](const Registration& registration) { return registration.Id == id; });
        if (found == m_Events.end())
            continue;
        // The delegate is copied because the handler may change m_Events, which would leave the
        // found entry invalid during the call.
        const WidgetDelegate delegate = found->Delegate;
        // The call stands before the "or", so the remaining handlers still run after one has
        // handled the event.
        handled = delegate(this, &message, found->User) || handled;
    }
    // The parent is read after the handlers ran: a widget that one of them took out of the tree
    // passes the event no further.
    if (!handled && m_Parent)
        return m_Parent->RaiseEvent(name, message);
    return handled;
}

// ---- tree

System::TString Widget::GetPath() const
{
    // The root's path is empty, so a child A of the root has the path "/A" and its child B has
    // "/A/B".
    if (!m_Parent)
        return System::TString();
    return m_Parent->GetPath() + "/" + m_Name;
}

// Looks at direct children only; of several with the same name the first one is returned.
Widget* Widget::FindChild(const System::TString& name) const
{
    for (Widget* child : m_Tree)
    {
        if (child->m_Name == name)
            return child;
    }
    return nullptr;
}

// Walks up from the given widget, so a widget contains itself, and null is contained nowhere.
bool Widget::Contains(const Widget* widget) const
{
    for (; widget; widget = widget->m_Parent)
    {
        if (widget == this)
            return true;
    }
    return false;
}

// Brings m_Tree in line with m_Children for the whole subtree. A child that already has this
// parent is not listed twice, so calling it again is harmless. The parent pointer is set before
// the recursion, as GetPath of the child climbs through it.
void Widget::LinkChildren(bool setPaths)
{
    const System::TString path = setPaths ? GetPath() : System::TString();
    for (Widget* child : m_Children.GetElements())
    {
        if (!child)
            continue;
        if (child->m_Parent != this)
        {
            child->m_Parent = this;
            m_Tree.push_back(child);
        }
        if (setPaths)
            child->m_ParentPath = path;
        child->LinkChildren(setPaths);
    }
}

// ---- Lua

void Widget::luahelper_SetText(const System::TString& text)
{
    m_Text = text;
    OnTextChanged();
}

EventHandle Widget::luahelper_RegisterEvent(const System::TString& name, int functionIndex)
{
    lua_State* state = tolua_getLastLuaState();
    // Stack index 0 is never valid in Lua, so it is refused before Lua is asked about it.
    if (!state || functionIndex == 0 || !lua_isfunction(state, functionIndex))
    {
        Tprintf("ERROR> Widget '%s': the handler of '%s' is no Lua function\n", m_Name.c_str(), name.c_str());
        return nullptr;
    }
    const Scripting::ScriptingManager* host = Scripting::ScriptingManager::Inst();
    WidgetDelegate delegate;
    delegate.bindLua_(state, functionIndex, host ? host->GetLuaState() : nullptr);
    return RegisterEvent(name, delegate, nullptr);
}

} // namespace UI
