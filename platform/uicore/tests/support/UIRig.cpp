/*
 * Stands up the font renderer, input devices, drawer and widget manager once, then plays
 * application frames by hand. The constructor goes in that order, and a display that fails to open
 * leaves the rest unbuilt and the ready flag false. After that a test loads a layout, feeds input
 * through steps and draws. Input and widget managers are reached through their singletons, so the
 * steps and the widgets act on the same state.
 */
#include "support/UIRig.h"

#include "Font/FontManager.h"
#include "Input/DXInit.h"
#include "Input/DXJoystick.h"
#include "Input/DXKeyboard.h"
#include "Input/DXMouse.h"
#include "Input/InputManager.h"
#include "Math/Mat4.h"
#include "New3D/DX8RenderManager.h"

namespace UITest
{

UIRig::UIRig(D3D8::Backend backend) : m_Fonts(backend)
{
    if (!m_Fonts.Open(1024, 768))
        return;
    m_Fonts.WriteDejaVuFont("arial", 32, "32-126 160-255");
    Font::FontManager::CreateInst().LoadFont("fonts/arial.fnt", "fonts/", false, "arial");
    if (Input::DXInit::Init(true, false, true))
    {
        Input::DirectInput* input = Input::DXInit::GetDInput();
        Input::InputManager::CreateInst().Init(nullptr,
                                               new Input::DXMouse(input, nullptr, false, true, false, true),
                                               new Input::DXKeyboard(input, nullptr, false, true, false),
                                               new Input::DXJoystick(input, nullptr, true, true));
    }
    m_Drawer = std::make_unique<UI::DrawerUI>(8192, 0.1f, 768.0f, 0);
    UI::WidgetManager::CreateInst().SetDrawer(m_Drawer.get());
    m_Ready = true;
}

UIRig::~UIRig()
{
    // The widgets go before the drawer they were given.
    UI::WidgetManager::DestroyInst();
}

UI::Widget* UIRig::LoadLayout(const std::string& path, const std::string& contents)
{
    Write(path, contents);
    // Starts as null, so a load that sets no root is reported as null.
    UI::Widget* root = nullptr;
    UI().LoadXml(path, &root);
    return root;
}

void UIRig::Step(std::initializer_list<Input::InputEvent> events, float ms)
{
    Input::InputFrame frame;
    frame.ElapsedMs = ms;
    frame.Events = events;
    // The step that read the last input has ended (as the frame loop's step ends): what it held back acts.
    Input::InputManager::Inst().EndStep();
    Input::InputManager::Inst().ApplyFrame(frame);
    // The game reads the keyboard's tables once a step.
    Input::InputManager::Inst().GetKeyboard().Read();
    for (const Input::InputEvent& event : frame.Events)
    {
        // Character events go straight to the widget manager, after the devices have taken the
        // frame and before the update.
        if (event.Kind == Input::InputEvent::Type::Character)
            UI().ProcessCharacterInput(static_cast<unsigned>(event.Code), true);
    }
    UI().Update(ms);
}

void UIRig::Click(int x, int y)
{
    // The move precedes the press within one frame. The release gets its own step, so an update
    // runs while the button is down.
    Step({Input::InputEvent::Move(x, y), Input::InputEvent::Button(0, true)});
    Step({Input::InputEvent::Button(0, false)});
}

Input::InputEvent UIRig::MoveTo(const UI::Widget& widget)
{
    const UI::Rect pixels = widget.GetPixelRect();
    const Math::Vec2 centre = pixels.Min + pixels.Size * 0.5f;
    // The cast drops fractions: a centre at 12.5 gives pixel 12.
    return Input::InputEvent::Move(static_cast<int>(centre.x), static_cast<int>(centre.y));
}

void UIRig::DrawFrame()
{
    New3D::DX8RenderManager& renderer = m_Fonts.Renderer();
    UI().Draw();
    renderer.StartFrame();
    renderer.ClearBackBuffer(1 | 2 | 4);
    unsigned width = 0, height = 0;
    renderer.GetDisplayDim(&width, &height);
    renderer.ForceZBufferDisable(false);
    renderer.SetViewTransform(UI().GetDeviceRotationTransform(false));
    // At 1024 x 768 the right and bottom edges are 1023 and 767.
    renderer.SetProjectionTransform(Math::Mat4::MakeOrtho(
        0.0f, static_cast<float>(width) - 1.0f, static_cast<float>(height) - 1.0f, 0.0f, -1.1f, 1.1f));
    renderer.SetDisableCulling(true);
    m_Drawer->Draw();
    renderer.EndFrame();
    m_Drawer->Reset();
}

} // namespace UITest
