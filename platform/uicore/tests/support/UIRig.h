// What the interface's tests and benchmark share: the font rig (renderer, resource managers, a game-data
// folder with DejaVu Sans) with the display open at 1024 x 768, the font "arial" baked from DejaVu Sans
// at 32 pixels, the input manager over live devices, the widget manager with its drawer (8192, 0.1, 768,
// 0) and the frames the application would give them.
#pragma once

#include "Input/InputEvent.h"
#include "UI/DrawerUI.h"
#include "UI/Widget.h"
#include "UI/WidgetManager.h"
#include "support/FontRig.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace UITest
{

class UIRig
{
public:
    explicit UIRig(D3D8::Backend backend = D3D8::Backend::Recording);
    ~UIRig();
    UIRig(const UIRig&) = delete;
    UIRig& operator=(const UIRig&) = delete;

    // False when the display did not open (the tests then stop).
    bool IsReady() const { return m_Ready; }
    UI::WidgetManager& UI() const { return *UI::WidgetManager::Inst(); }
    UI::DrawerUI& Drawer() const { return *m_Drawer; }
    FontSupport::FontRig& Fonts() { return m_Fonts; }
    TestSupport::LogCapture& Log() { return m_Fonts.Log(); }

    void Write(const std::string& path, const std::string& contents) const { m_Fonts.Write(path, contents); }
    // Writes the layout file and loads it; the first widget loaded, or null.
    UI::Widget* LoadLayout(const std::string& path, const std::string& contents);

    // One step as the application runs it: the frame's input applied (its characters handed to the
    // widget manager as the pump does), the keyboard read, then the widget manager's update.
    void Step(std::initializer_list<Input::InputEvent> events = {}, float ms = 20.0f);
    // The pointer pressed and released at that pixel, a step each.
    void Click(int x, int y);
    // The centre of a widget in pixels.
    static Input::InputEvent MoveTo(const UI::Widget& widget);

    // One interface frame as the application draws it: the widgets queued, the back buffer cleared, the 2D
    // pass (top-left origin, pixels), the drawer's queue drawn, the frame ended (not presented); the drawer
    // is reset afterwards.
    void DrawFrame();

private:
    FontSupport::FontRig m_Fonts;
    std::unique_ptr<UI::DrawerUI> m_Drawer;
    bool m_Ready = false;
};

} // namespace UITest
