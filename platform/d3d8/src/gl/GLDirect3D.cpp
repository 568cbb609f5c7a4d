#include "gl/GLDirect3D.h"

#include "Formats.h"

#include "System/Log.h"
#include "d3d8/AdapterModes.h"
#include "gl/GL.h"
#include "gl/GLDevice.h"

#include <SDL.h>

namespace D3D8
{

namespace
{

constexpr UINT kRefreshRate = 60;

} // namespace

GLDirect3D* GLDirect3D::Create()
{
    // Video started here stays up until the application quits SDL: closing the display
    // would unload the GL driver and connect again for every device.
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) < 0)
    {
        Tprintf("ERROR> Can't start SDL video for the OpenGL device: %s\n", SDL_GetError());
        return nullptr;
    }
    auto* direct3D = new GLDirect3D();
    const SDL_VideoInfo* info = SDL_GetVideoInfo();
    direct3D->m_Desktop = D3DDISPLAYMODE{info ? UINT(info->current_w) : 640,
                                         info ? UINT(info->current_h) : 480, kRefreshRate, D3DFMT_X8R8G8B8};
    return direct3D;
}

std::vector<D3DDISPLAYMODE> GLDirect3D::Modes()
{
    // SDL's full-screen list is often the desktop mode alone (Xvfb, XWayland, one-mode monitors): the
    // adapter lists what a monitor of the desktop's size shows, and a full-screen size SDL then refuses
    // becomes a window of that size.
    return AdapterModes(m_Desktop);
}

bool GLDirect3D::FormatSupported(DWORD usage, D3DFORMAT format)
{
    if (usage & D3DUSAGE_DEPTHSTENCIL)
        return format == D3DFMT_D16 || format == D3DFMT_D24S8 || format == D3DFMT_D24X8 ||
               format == D3DFMT_D32;
    if (usage & D3DUSAGE_RENDERTARGET)
        return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8 || format == D3DFMT_R5G6B5;
    return IsColorFormat(format);
}

bool GLDirect3D::DepthStencilMatches(D3DFORMAT renderTarget, D3DFORMAT depthStencil)
{
    // Framebuffer objects take any colour target with any depth buffer.
    return FormatSupported(D3DUSAGE_RENDERTARGET, renderTarget) &&
           FormatSupported(D3DUSAGE_DEPTHSTENCIL, depthStencil);
}

int GLDirect3D::MaxSamples()
{
    if (m_MaxSamples < 0)
    {
        // The limit needs a context; before the device exists, open the window to ask.
        if (!m_DeviceAlive && !SDL_SetVideoMode(64, 64, 0, SDL_OPENGL))
        {
            Tprintf("ERROR> Can't open an OpenGL window to ask for multisampling: %s\n", SDL_GetError());
            return 0;
        }
        GLint samples = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &samples);
        m_MaxSamples = samples;
    }
    return m_MaxSamples;
}

bool GLDirect3D::MultiSampleSupported(D3DFORMAT format, D3DMULTISAMPLE_TYPE type)
{
    const bool target =
        FormatSupported(D3DUSAGE_RENDERTARGET, format) || FormatSupported(D3DUSAGE_DEPTHSTENCIL, format);
    return target && int(type) <= MaxSamples();
}

D3DCAPS8 GLDirect3D::Caps(D3DDEVTYPE type)
{
    D3DCAPS8 caps{};
    caps.DeviceType = type;
    caps.PrimitiveMiscCaps = D3DPMISCCAPS_TSSARGTEMP;
    caps.TextureOpCaps = D3DTEXOPCAPS_MULTIPLYADD;
    caps.MaxTextureWidth = caps.MaxTextureHeight = 4096;
    caps.MaxTextureBlendStages = caps.MaxSimultaneousTextures = D3D8_TEXTURE_STAGE_COUNT;
    caps.MaxActiveLights = 8;
    caps.MaxVertexBlendMatrices = 4;
    caps.MaxVertexBlendMatrixIndex = kPaletteSize - 1;
    caps.VertexShaderVersion = D3DVS_VERSION(0, 0); // vertex shaders are kept, not run
    caps.MaxVertexShaderConst = 0;
    return caps;
}

HRESULT GLDirect3D::MakeDevice(D3DDEVTYPE type, DWORD behaviorFlags, const D3DPRESENT_PARAMETERS& parameters,
                               IDirect3DDevice8** device)
{
    if (m_DeviceAlive)
    {
        Tprintf("ERROR> The OpenGL device has one window: release the device before making another\n");
        return D3DERR_NOTAVAILABLE;
    }
    auto* made = new GLDevice(*this, type, behaviorFlags, parameters, Caps(type));
    m_DeviceAlive = true;
    const HRESULT result = made->Initialize();
    if (FAILED(result))
    {
        made->Release();
        return result;
    }
    *device = made;
    return D3D_OK;
}

} // namespace D3D8
