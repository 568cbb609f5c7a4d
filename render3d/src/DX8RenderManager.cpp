/*
 * Opens and closes the Direct3D 8 display and answers questions about its size. InitDisplay sets
 * the frame pacing, fills m_PresentParameters, lets ChooseResolution settle on a display mode and
 * has CreateDevice try device types in order of preference. ResetDeviceStates then marks the
 * display as open, which is what makes the destructor or a second InitDisplay call CloseDisplay.
 * The present parameters are shared state: the back buffer format must be set before a resolution
 * is chosen, and the size queries read them afterwards.
 */
#include "New3D/DX8RenderManager.h"

#include "New3D/ILoosable.h"
#include "System/Log.h"

#include <cmath>
#include <iterator>

namespace New3D
{

namespace
{

struct Resolution
{
    unsigned width;
    unsigned height;
};

// What InitDisplay falls back on when the requested size is no display mode.
const Resolution kSupportedResolutions[] = {{640, 480},  {800, 600},   {1024, 576}, {1024, 768}, {1280, 720},
                                            {1280, 960}, {1280, 1024}, {1600, 900}, {1600, 1200}};

// Limits the fallback choice only; a requested size that matches a display mode exactly need not
// be in the table.
bool IsSupportedResolution(unsigned width, unsigned height)
{
    for (const Resolution& resolution : kSupportedResolutions)
    {
        if (resolution.width == width && resolution.height == height)
            return true;
    }
    return false;
}

// A lockable buffer overrides the requested depths. Combinations without a branch of their own end
// at D24S8, for example 16 depth bits with 8 stencil bits.
D3DFORMAT DepthStencilFormat(const DisplayInfo& info)
{
    if (info.ZLockable)
        return D3DFMT_D16_LOCKABLE;
    const std::uint32_t z = info.ZDepth, stencil = info.StencilDepth;
    if (z == 32 && stencil == 0)
        return D3DFMT_D32;
    if (z == 15 && stencil == 1)
        return D3DFMT_D15S1;
    if (z == 16 && stencil == 0)
        return D3DFMT_D16;
    if (z == 24 && stencil == 0)
        return D3DFMT_D24X8;
    if (z == 24 && stencil == 4)
        return D3DFMT_D24X4S4;
    return D3DFMT_D24S8;
}

// One way to create the device. skippedByDebug takes the row out when DisplayInfo::Debug is set.
struct DeviceAttempt
{
    D3DDEVTYPE type;
    DWORD behaviour;
    bool needsPureDevice; // made only with UsePureDevice
    bool skippedByDebug;
};

// Tried from top to bottom until one succeeds. With Debug set, the rows at index 2, 5 and 6
// remain; with neither Debug nor UsePureDevice, rows 1, 2, 4, 5 and 6 do.
const DeviceAttempt kDeviceAttempts[] = {
    {D3DDEVTYPE_HAL, D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE, true, true},
    {D3DDEVTYPE_HAL, D3DCREATE_HARDWARE_VERTEXPROCESSING, false, true},
    {D3DDEVTYPE_HAL, D3DCREATE_MIXED_VERTEXPROCESSING, false, false},
    {D3DDEVTYPE_HAL, D3DCREATE_MIXED_VERTEXPROCESSING | D3DCREATE_PUREDEVICE, true, true},
    {D3DDEVTYPE_HAL, D3DCREATE_MIXED_VERTEXPROCESSING, false, true},
    {D3DDEVTYPE_HAL, D3DCREATE_SOFTWARE_VERTEXPROCESSING, false, false},
    {D3DDEVTYPE_REF, D3DCREATE_SOFTWARE_VERTEXPROCESSING, false, false},
};
// Index of the D3DDEVTYPE_REF row, to be kept in step when rows are added or moved.
constexpr std::size_t kReferenceAttempt = 6;

} // namespace

// The trailing parentheses zero the D3DLIGHT8 array, a plain struct whose contents would otherwise
// be undefined.
DX8RenderManager::DX8RenderManager()
    : m_LightSlots(new LightData[NumLightSlots]), m_DeviceLights(new D3DLIGHT8[NumLightSlots]())
{
}

DX8RenderManager::~DX8RenderManager()
{
    delete[] m_LightSlots;
    delete[] m_DeviceLights;
    if (m_DisplayOpen)
        CloseDisplay();
}

// Finds the smallest divisor, from 2 up, that brings 59 / divisor down to the limit; a limit of 59
// or more keeps divisor 1. For 20, 59 / 2 = 29 is too high and 59 / 3 = 19 fits, so the divisor is
// 3. For 0 the search ends at 60, where the integer quotient first becomes 0.
void DX8RenderManager::SetUpFramePacing(int maxFps)
{
    m_RefreshRate = 60;
    m_FrameDivisor = 1;
    int bound = maxFps;
    if (bound < 0)
    {
        // The divisor search never ends below 0.
        Tprintf("WARNING> Max FPS %d is below 0, using 0\n", maxFps);
        bound = 0;
    }
    if (bound < 59)
    {
        m_FrameDivisor = 2;
        while (59 / m_FrameDivisor > bound)
            ++m_FrameDivisor;
    }
    Tprintf("Screen refresh rate : %d\n", m_RefreshRate);
    Tprintf("Max FPS : %d\n", maxFps);
    Tprintf("Target FPS : %d\n", GetTargetFPS());
}

// Must run before ChooseResolution, which compares display modes with the BackBufferFormat set
// here. A window takes the desktop's format, as Direct3D 8 requires, and ignores fullScreenSwap,
// ColorDepth and WaitVSync.
void DX8RenderManager::FillPresentMode(const DisplayInfo& info, D3DSWAPEFFECT fullScreenSwap)
{
    D3DPRESENT_PARAMETERS& p = m_PresentParameters;
    p.FullScreen_RefreshRateInHz = D3DPRESENT_RATE_DEFAULT;
    if (!info.FullScreen)
    {
        D3DDISPLAYMODE desktop{};
        m_Direct3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &desktop);
        p.Windowed = TRUE;
        p.BackBufferFormat = desktop.Format;
        p.SwapEffect = D3DSWAPEFFECT_DISCARD;
        p.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;
        return;
    }
    p.Windowed = FALSE;
    p.SwapEffect = fullScreenSwap;
    // A ColorDepth other than 16 gets the 32-bit format.
    p.BackBufferFormat = info.ColorDepth == 16 ? D3DFMT_R5G6B5 : D3DFMT_X8R8G8B8;
    p.FullScreen_PresentationInterval =
        info.WaitVSync ? D3DPRESENT_INTERVAL_ONE : D3DPRESENT_INTERVAL_DEFAULT;
}

// Returns true with the sizes unchanged on an exact match, or replaced by the listed resolution
// whose aspect ratio is closest. On false they are untouched. For windows too, the size has to
// pass this search.
bool DX8RenderManager::ChooseResolution(unsigned& width, unsigned& height)
{
    float bestDifference = 999.0f;
    bool haveCandidate = false;
    Resolution candidate{0, 0};
    const float requestedRatio = static_cast<float>(width) / static_cast<float>(height);
    // Walks from the last mode to the first; testing before the decrement lets the unsigned index
    // reach 0 and stop there.
    for (UINT index = m_Direct3D->GetAdapterModeCount(D3DADAPTER_DEFAULT); index-- > 0;)
    {
        D3DDISPLAYMODE mode{};
        m_Direct3D->EnumAdapterModes(D3DADAPTER_DEFAULT, index, &mode);
        Tprintf("Mode : %d %d\n", mode.Width, mode.Height);
        if (mode.Format != m_PresentParameters.BackBufferFormat)
            continue;
        if (mode.Width == width && mode.Height == height)
        {
            Tprintf("Res found\n");
            return true;
        }
        if (!IsSupportedResolution(mode.Width, mode.Height))
            continue;
        const float difference =
            std::fabs(requestedRatio - static_cast<float>(mode.Width) / static_cast<float>(mode.Height));
        // The strict comparison lets the mode met first win a tie. For 1366 x 768 (1.7786), both
        // 1600 x 900 and 1280 x 720 (1.7778) differ by about 0.0009, so the one with the higher
        // mode index is kept.
        if (difference < bestDifference)
        {
            bestDifference = difference;
            candidate = Resolution{mode.Width, mode.Height};
            haveCandidate = true;
            Tprintf("%d x %d has better ratio and work\n", mode.Width, mode.Height);
        }
    }
    if (!haveCandidate)
    {
        Tprintf("Can't found resolution\n");
        return false;
    }
    Tprintf("Can't found resolution, use %d x %d\n", candidate.width, candidate.height);
    width = candidate.width;
    height = candidate.height;
    return true;
}

// Leaves m_Device set on true and null on false. A row that fails a check or the creation itself
// simply hands over to the next one.
bool DX8RenderManager::CreateDevice(const DisplayInfo& info)
{
    D3DPRESENT_PARAMETERS& p = m_PresentParameters;
    for (std::size_t attemptIndex = 0; attemptIndex < std::size(kDeviceAttempts); ++attemptIndex)
    {
        const DeviceAttempt& attempt = kDeviceAttempts[attemptIndex];
        // ForceRefDevice restricts the loop to the reference row, whatever UsePureDevice and Debug
        // say.
        const bool made = info.ForceRefDevice ? attemptIndex == kReferenceAttempt
                                              : (!attempt.needsPureDevice || info.UsePureDevice) &&
                                                    (!attempt.skippedByDebug || !info.Debug);
        if (!made)
            continue;

        D3DCAPS8 caps{};
        if (FAILED(m_Direct3D->GetDeviceCaps(D3DADAPTER_DEFAULT, attempt.type, &caps)))
            continue;

        // Takes the highest sample count that both the colour and the depth format support,
        // replacing the value derived from FullScreenAA. If none of the three passes, the earlier
        // value stays.
        for (D3DMULTISAMPLE_TYPE samples :
             {D3DMULTISAMPLE_8_SAMPLES, D3DMULTISAMPLE_4_SAMPLES, D3DMULTISAMPLE_2_SAMPLES})
        {
            if (SUCCEEDED(m_Direct3D->CheckDeviceMultiSampleType(D3DADAPTER_DEFAULT, attempt.type,
                                                                 p.BackBufferFormat, p.Windowed, samples)) &&
                SUCCEEDED(m_Direct3D->CheckDeviceMultiSampleType(D3DADAPTER_DEFAULT, attempt.type,
                                                                 D3DFMT_D24S8, p.Windowed, samples)))
            {
                p.MultiSampleType = samples;
                Tprintf("Using sampling x%d\n", static_cast<int>(samples));
                break;
            }
        }

        if (FAILED(m_Direct3D->CheckDeviceFormat(D3DADAPTER_DEFAULT, attempt.type, p.BackBufferFormat,
                                                 D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D24S8)) ||
            FAILED(m_Direct3D->CheckDepthStencilMatch(D3DADAPTER_DEFAULT, attempt.type, p.BackBufferFormat,
                                                      p.BackBufferFormat, D3DFMT_D24S8)))
            continue;

        const bool softwareProcessing = (attempt.behaviour & D3DCREATE_SOFTWARE_VERTEXPROCESSING) != 0;
        // The device can skin by itself if it blends four matrices and indexes up to 12, or if
        // vertices are processed in software, where the hardware limits do not apply.
        if ((caps.MaxVertexBlendMatrices >= 4 && caps.MaxVertexBlendMatrixIndex >= 12) || softwareProcessing)
        {
            m_SoftwareSkinning = false;
        }
        else
        {
            m_SoftwareSkinning = true;
            // The low 16 bits hold major and minor version, so 0x0101 is shader version 1.1, the
            // lowest that passes.
            if ((caps.VertexShaderVersion & 0xFFFF) > 0x0100)
                m_HasVertexShader = true;
        }

        const DWORD behaviour = attempt.behaviour | (info.ThreadSafe ? D3DCREATE_MULTITHREADED : 0);
        if (SUCCEEDED(m_Direct3D->CreateDevice(D3DADAPTER_DEFAULT, attempt.type, m_Window, behaviour, &p,
                                               &m_Device)))
            return true;
        m_Device = nullptr;
    }
    return false;
}

// Returns false for a null info or window and when no resolution or device is found. Frame pacing
// is set before the window is tested, so it applies even if opening fails. Width and Height in
// info are rewritten with the size chosen.
bool DX8RenderManager::InitDisplay(HWND window, DisplayInfo* info)
{
    if (!info)
        return false;
    SetUpFramePacing(info->MaxFPS);
    m_Window = window;
    if (!window)
        return false;
    if (m_DisplayOpen)
        CloseDisplay();
    m_Direct3D = Direct3DCreate8(D3D_SDK_VERSION);
    if (!m_Direct3D)
        return false;

    D3DPRESENT_PARAMETERS& p = m_PresentParameters;
    p = D3DPRESENT_PARAMETERS{};
    p.hDeviceWindow = window;
    p.BackBufferWidth = info->Width;
    p.BackBufferHeight = info->Height;
    p.BackBufferCount = 1;
    // The enum values equal their sample counts, so a FullScreenAA of 4 can be cast directly to
    // D3DMULTISAMPLE_4_SAMPLES.
    p.MultiSampleType =
        info->FullScreenAA > 1 ? static_cast<D3DMULTISAMPLE_TYPE>(info->FullScreenAA) : D3DMULTISAMPLE_NONE;
    p.EnableAutoDepthStencil = TRUE;
    p.AutoDepthStencilFormat = DepthStencilFormat(*info);
    p.Flags = 0;
    // Direct3D 8 allows multisampling only with the DISCARD swap effect, so full screen uses it as
    // well.
    FillPresentMode(*info, D3DSWAPEFFECT_DISCARD);

    unsigned width = info->Width, height = info->Height;
    bool opened = ChooseResolution(width, height);
    if (opened)
    {
        // The chosen size is the caller's from here on, whether a device can be made or not.
        p.BackBufferWidth = width;
        p.BackBufferHeight = height;
        m_DeviceViewport = D3DVIEWPORT8{0, 0, width, height, 0.0f, 1.0f};
        info->Width = width;
        info->Height = height;
        opened = CreateDevice(*info);
    }
    if (!opened)
    {
        m_Direct3D->Release();
        m_Direct3D = nullptr;
        return false;
    }

    // Three vertices per triangle: room for 1000 triangles means 3000 vertices.
    m_ParticleBatch = new DrawBatch<DXDefaultVertices::Colored>(info->MaxNumParticlesTris * 3,
                                                                info->MaxNumParticlesStates, 0);
    m_MaterialQueue.reserve(info->MaxAnimatedMaterials);
    if (m_HasVertexShader)
        CreateSkinningShaders();
    // Copied after the size was settled, so the stored settings hold the real resolution and the
    // caller keeps its own object.
    m_DisplayInfo = new DisplayInfo(*info);
    ResetDeviceStates();
    m_Device->SetRenderState(D3DRS_MULTISAMPLEANTIALIAS, TRUE);
    // Presenting a cleared frame at once shows black instead of undefined back buffer contents.
    m_Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000, 1.0f, 0);
    m_Device->Present(nullptr, nullptr, nullptr, nullptr);
    return true;
}

// Goes against the order of creation: shaders before the device that made them, the device before
// the Direct3D object. Pointers are cleared so that a later InitDisplay starts afresh.
void DX8RenderManager::CloseDisplay()
{
    if (m_HasVertexShader)
        ReleaseSkinningShaders();
    if (m_Device)
        m_Device->Release();
    m_Device = nullptr;
    if (m_Direct3D)
        m_Direct3D->Release();
    m_Direct3D = nullptr;
    delete m_DisplayInfo;
    m_DisplayInfo = nullptr;
    delete m_ParticleBatch;
    m_ParticleBatch = nullptr;
    m_DisplayOpen = false;
}

// Brings the cached shader, pass and material back to nothing bound, to match a new device. Needs
// a valid m_Device.
void DX8RenderManager::ResetDeviceStates()
{
    m_DisplayOpen = true;
    m_DirtyStates = DirtyAll;
    m_CurrentVertexShader = 0;
    m_CurrentPass = 0;
    m_CurrentMaterial = nullptr;
    m_Device->SetRenderState(D3DRS_NORMALIZENORMALS, TRUE);
    // Diffuse comes from the vertex colour, while specular, ambient and emissive come from the
    // material that DX8Material records in its state blocks.
    m_Device->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
    m_Device->SetRenderState(D3DRS_SPECULARMATERIALSOURCE, D3DMCS_MATERIAL);
    m_Device->SetRenderState(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL);
    m_Device->SetRenderState(D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_MATERIAL);
}

// Changes the stored settings and leaves the running device as it is; without an open display the
// call has no effect.
void DX8RenderManager::SetFullScreen(bool fullScreen)
{
    if (m_DisplayInfo)
        m_DisplayInfo->FullScreen = fullScreen;
}

// On means four samples. Like SetFullScreen, this edits the stored settings only.
void DX8RenderManager::SetAntiAliasing(bool on)
{
    if (m_DisplayInfo)
        m_DisplayInfo->FullScreenAA = on ? 4 : 0;
}

void DX8RenderManager::GetDisplayDim(unsigned* width, unsigned* height) const
{
    *width = m_PresentParameters.BackBufferWidth;
    *height = m_PresentParameters.BackBufferHeight;
}

// Converted to float before dividing, as 1280 / 720 in integers would give 1 instead of 1.78. The
// height must already be set by InitDisplay.
float DX8RenderManager::GetAspectRatio() const
{
    return static_cast<float>(m_PresentParameters.BackBufferWidth) /
           static_cast<float>(m_PresentParameters.BackBufferHeight);
}

// Margins scaled from 29 and 38 pixels at 640 x 480. Multiplying first keeps precision: at 1280 x
// 720 the result is 58 and 57, while 720 / 480 taken first would truncate to 1 and give 38.
void DX8RenderManager::GetSafeFrame(unsigned* x, unsigned* y) const
{
    *x = m_PresentParameters.BackBufferWidth * 29 / 640;
    *y = m_PresentParameters.BackBufferHeight * 38 / 480;
}

// Reports the viewport InitDisplay set up, which starts at (0, 0) and covers the whole chosen
// resolution.
void DX8RenderManager::GetDisplayViewport(unsigned* x, unsigned* y, unsigned* width, unsigned* height) const
{
    *x = m_DeviceViewport.X;
    *y = m_DeviceViewport.Y;
    *width = m_DeviceViewport.Width;
    *height = m_DeviceViewport.Height;
}

} // namespace New3D
