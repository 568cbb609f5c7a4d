// The frame cycle, frame pacing and the device-loss protocol of the render manager.
#include "New3D/DX8RenderManager.h"
#include "New3D/ILoosable.h"
#include "System/Chronometer.h"
#include "System/Log.h"

#include <chrono>
#include <thread>

namespace New3D
{

namespace
{

// Opens, closes, presents and paces frames, and brings the device back after it was lost or must
// change size. StartFrame checks the device and forces a ResizeDisplay when a reset is due;
// EndFrame closes the scene, and ShowAndClearBackBuffer presents, clears and then waits for the
// next frame's time. Objects registered as ILoosable are told to let go before a device reset and
// to restore themselves after it. The pacing sleep is a replaceable function pointer.
unsigned g_MissedFrames = 0;

void RealSleep(std::uint32_t milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void (*g_PacingSleep)(std::uint32_t) = RealSleep;

} // namespace

unsigned GetMissedFrames()
{
    return g_MissedFrames;
}

void SetMissedFrames(unsigned count)
{
    g_MissedFrames = count;
}

// Null puts the real sleep back, so WaitRetrace can call the pointer without a test.
void SetPacingSleep(void (*sleep)(std::uint32_t milliseconds))
{
    g_PacingSleep = sleep ? sleep : RealSleep;
}

// The set holds an object once however often it is registered, so a single Unregister removes it.
void DX8RenderManager::Register(ILoosable* object)
{
    m_Loosables.insert(object);
}

void DX8RenderManager::Unregister(ILoosable* object)
{
    m_Loosables.erase(object);
}

bool DX8RenderManager::StartFrame()
{
    if (!m_Device)
        return false;
    const HRESULT level = m_Device->TestCooperativeLevel();
    // A lost device cannot be reset yet, so the frame is given up and the next StartFrame asks
    // again.
    if (level == D3DERR_DEVICELOST)
    {
        Tprintf("Device lost\n");
        return false;
    }
    if (level == D3DERR_DEVICENOTRESET)
    {
        Tprintf("Device not reset\n");
        // The size is unchanged here, so without force ResizeDisplay would return early and never
        // reset the device.
        ResizeDisplay(m_DisplayInfo->Width, m_DisplayInfo->Height, true);
    }
    m_InFrame = true;
    return SUCCEEDED(m_Device->BeginScene());
}

bool DX8RenderManager::EndFrame()
{
    m_InFrame = false;
    // Forgetting the material makes the first SetCurrentMaterial of the next frame run in full, so
    // a material used in both frames is queued for its update again.
    m_CurrentMaterial = nullptr;
    if (m_Device)
        m_Device->EndScene();
    return false;
}

bool DX8RenderManager::DXSimulateStartFrame()
{
    m_InFrame = true;
    return true;
}

bool DX8RenderManager::DXSimulateEndFrame()
{
    m_InFrame = false;
    return true;
}

bool DX8RenderManager::ClearBackBuffer(unsigned char flags)
{
    return m_Device &&
           SUCCEEDED(m_Device->Clear(0, nullptr, flags, m_ClearColor, m_ClearDepth, m_ClearStencil));
}

bool DX8RenderManager::ShowAndClearBackBuffer(unsigned char flags)
{
    // A failed Present returns before the clear and the wait.
    if (!m_Device || FAILED(m_Device->Present(nullptr, nullptr, nullptr, nullptr)))
        return false;
    ClearBackBuffer(flags);
    WaitRetrace();
    return true;
}

void DX8RenderManager::SetClearColor(const Math::Color& color)
{
    m_ClearColor = color.ToARGB();
}

Math::Color DX8RenderManager::GetClearColor() const
{
    return Math::Color::FromARGB(m_ClearColor);
}

void DX8RenderManager::WaitRetrace()
{
    if (!m_FrameMarkSet)
    {
        m_FrameMark = TChronometer();
        m_FrameMarkSet = true;
    }
    // The interval is cut to whole milliseconds: divisor 1 at 60 Hz gives 16.
    const std::uint32_t target =
        m_FrameMark + static_cast<std::uint32_t>(m_FrameDivisor * 1000 / m_RefreshRate);
    std::uint32_t now = TChronometer();
    // Differences, not values, so that the wrap of the 32-bit clock does not matter.
    for (std::int32_t left = static_cast<std::int32_t>(target - now); left > 0;
         left = static_cast<std::int32_t>(target - now))
    {
        // Within the last 2 ms only the clock is read.
        if (left > 2)
            g_PacingSleep(static_cast<std::uint32_t>(left));
        now = TChronometer();
    }
    // The next interval counts from the actual time, not from the target, so a late frame is not
    // made up for by shorter ones.
    m_FrameMark = now;
}

bool DX8RenderManager::ResizeDisplay(unsigned width, unsigned height, bool force)
{
    if (!m_Device || !m_DisplayInfo)
        return false;
    D3DPRESENT_PARAMETERS& p = m_PresentParameters;
    if (width == p.BackBufferWidth && height == p.BackBufferHeight && !force)
    {
        Tprintf("Resize engine canceled because requested size is the same as old size\n");
        return true;
    }
    // Tested before any object is told to let go, so a device that is still lost leaves them
    // untouched.
    if (m_Device->TestCooperativeLevel() == D3DERR_DEVICELOST)
        return false;

    // A copy: an object may register or unregister others while it is told.
    const std::set<ILoosable*> objects = m_Loosables;
    // Direct3D refuses a reset while resources in its default pool are alive, so the objects must
    // release theirs first.
    for (ILoosable* object : objects)
        object->Remove();

    Tprintf("FS : %d\n", m_DisplayInfo->FullScreen ? 1 : 0);
    FillPresentMode(*m_DisplayInfo, D3DSWAPEFFECT_FLIP);
    // Sample counts 0 and 1 both mean no multisampling; 4 becomes the 4-sample type.
    p.MultiSampleType = m_DisplayInfo->FullScreenAA > 1
                            ? static_cast<D3DMULTISAMPLE_TYPE>(m_DisplayInfo->FullScreenAA)
                            : D3DMULTISAMPLE_NONE;
    p.BackBufferWidth = width;
    p.BackBufferHeight = height;
    m_DisplayInfo->Width = width;
    m_DisplayInfo->Height = height;
    UpdateDeviceViewport();

    if (m_HasVertexShader)
        ReleaseSkinningShaders();
    // On failure the objects stay removed and the shaders released, until a later call gets
    // through the reset.
    if (FAILED(m_Device->Reset(&p)))
        return false;
    if (m_HasVertexShader)
        CreateSkinningShaders();

    // A reset loses the device's states, so they are set up again before the objects restore
    // themselves.
    ResetDeviceStates();
    ApplyStates(0, 0, false, false);
    for (ILoosable* object : std::set<ILoosable*>(m_Loosables))
        object->Restore();
    return true;
}

} // namespace New3D
