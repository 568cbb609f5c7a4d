// The drawing of a frame, the 2D pass and the frame rates.
#include "Entities/EntitiesManager.h"
#include "GameState/SM.h"
#include "New3D/DX8DisplayManager.h"
#include "New3D/DX8RenderManager.h"
#include "New3D/MaterialManager.h"
#include "System/Chronometer.h"
#include "System/UpdateCallbacks.h"
#include "UI/DrawerUI.h"
#include "UI/WidgetManager.h"
#include "Utilities/GizmoDrawer.h"
#include "Vorn/MyApp.h"
#include "d3d8/Backend.h"

namespace
{

// Every buffer is cleared when the frame is presented: colour, depth and stencil.
constexpr unsigned char ClearAllBuffers = 7;
// The rates are measured over windows of this many frames, plus one.
constexpr unsigned RateWindowFrames = 20;

// The four draw batches that exist, in their drawing order: first lit, first coloured, second lit,
// second coloured.
template <typename Action> void ForEachDrawBatch(const MyApp::Globals& globals, Action action)
{
    if (globals.LitBatch)
        action(*globals.LitBatch);
    if (globals.ColoredBatch)
        action(*globals.ColoredBatch);
    if (globals.SecondLitBatch)
        action(*globals.SecondLitBatch);
    if (globals.SecondColoredBatch)
        action(*globals.SecondColoredBatch);
}

} // namespace

void MyApp::DrawFrame(float elapsedMs, bool uiOnly)
{
    MyApp* app = Inst();
    New3D::DX8RenderManager* renderer = New3D::DX8RenderManager::Inst();
    if (!app || !renderer)
        return;
    // The time-based update draws too: it must not run inside a frame.
    SYS_DisableUpdate(true);
    // Its answer does not matter: the frame is drawn in any case.
    renderer->StartFrame();
    if (New3D::MaterialManager* materials = New3D::MaterialManager::Inst())
        materials->DestroyPendingResources();
    app->m_DrawRequest = false;
    Entities::EntitiesManager& entities = Entities::EntitiesManager::Inst();
    const Globals& globals = app->m_Globals;
    if (!uiOnly)
        entities.PostExecute();
    Utilities::GizmoDrawer& gizmos = Utilities::GizmoDrawer::Inst();
    gizmos.CreateDisplayLists();
    gizmos.CreateDisplayTextLists();
    if (UI::WidgetManager* widgets = UI::WidgetManager::Inst())
        widgets->Draw();
    if (!uiOnly && globals.StateMachine)
    {
        if (Entities::Camera* camera = entities.GetFirstCamera())
            globals.StateMachine->CameraUpdate(*camera, entities.GetDrawingFlags());
    }
    New3D::DX8DisplayManager* display = New3D::DX8DisplayManager::Inst();
    // One pass: the renderer's EndFrame never asks for another.
    bool again = true;
    while (again)
    {
        if (!uiOnly)
        {
            if (display)
                display->Draw();
            ForEachDrawBatch(globals, [](auto& batch) { batch.Render(); });
        }
        gizmos.DrawFront();
        gizmos.DrawRegular();
        Math::Mat4 projection;
        Math::Mat4 view;
        Begin2D(projection, view);
        gizmos.Draw2d();
        if (globals.UIDrawer)
            globals.UIDrawer->Draw();
        DrawFadeOverlay(projection, view);
        again = renderer->EndFrame();
    }
    if (!uiOnly)
    {
        ForEachDrawBatch(globals, [](auto& batch) { batch.Reset(); });
        if (display)
            display->Clear();
    }
    if (globals.UIDrawer)
        globals.UIDrawer->Reset();
    gizmos.Clear();
    renderer->MaterialsUpdate(elapsedMs);
    if (!uiOnly)
        app->MeasureFrameRates();
    const bool shotFrame =
        app->m_ScreenshotFrame ? app->GetFrameNumber() == app->m_ScreenshotFrame : app->IsLastFrame();
    if (!app->m_ScreenshotPath.empty() && shotFrame)
        D3D8::SaveScreenshot(renderer->GetDirect3DDevice(), app->m_ScreenshotPath.c_str());
    renderer->ShowAndClearBackBuffer(ClearAllBuffers);
    SYS_DisableUpdate(false);
    app->m_FrameStart = TChronometer();
}

void MyApp::MeasureFrameRates()
{
    if (!m_Rates.Started)
    {
        m_Rates.Started = true;
        m_Rates.WindowStart = TChronometer();
    }
    const std::uint32_t now = TChronometer();
    m_Rates.BusyTime += now - m_FrameStart;
    ++m_Rates.Frames;
    if (m_Rates.Frames <= RateWindowFrames)
        return;
    // A time of 0 ms counts as 1 ms, so that a fast window gives a rate, not a division by zero.
    const std::uint32_t busy = std::max<std::uint32_t>(m_Rates.BusyTime, 1);
    const std::uint32_t wall = std::max<std::uint32_t>(now - m_Rates.WindowStart, 1);
    m_Globals.BusyFrameRate = static_cast<float>(m_Rates.Frames) * 1000.0f / static_cast<float>(busy);
    m_Globals.RealFrameRate = static_cast<float>(m_Rates.Frames) * 1000.0f / static_cast<float>(wall);
    m_Rates.Frames = 0;
    m_Rates.BusyTime = 0;
    m_Rates.WindowStart = now;
}

void MyApp::Begin2D(Math::Mat4& projection, Math::Mat4& view)
{
    New3D::DX8RenderManager* renderer = New3D::DX8RenderManager::Inst();
    if (!renderer)
        return;
    renderer->ForceZBufferDisable(false);
    projection = renderer->GetProjectionTransform();
    view = renderer->GetViewTransform();
    if (const UI::WidgetManager* widgets = UI::WidgetManager::Inst())
        renderer->SetViewTransform(widgets->GetDeviceRotationTransform(false));
    unsigned width = 0;
    unsigned height = 0;
    renderer->GetDisplayDim(&width, &height);
    renderer->SetProjectionTransform(Math::Mat4::MakeOrtho(
        0.0f, static_cast<float>(width) - 1.0f, static_cast<float>(height) - 1.0f, 0.0f, -1.1f, 1.1f));
    renderer->SetDisableCulling(true);
}

void MyApp::SetScreenshotPath(const System::TString& path, unsigned frame)
{
    if (MyApp* app = Inst())
    {
        app->m_ScreenshotPath = path;
        app->m_ScreenshotFrame = frame;
    }
}
