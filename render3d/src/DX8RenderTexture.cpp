/*
 * Finds by trial a set of formats the device accepts and brackets the drawing into the resulting
 * texture. Create walks the candidate tables with three member indices; the combination that works
 * stays in them, and Restore reads it again to rebuild the surface renderer. The texture and its
 * surface are written into this object by the loosable holder through the addresses it is given,
 * so only the surface renderer is released directly here.
 */
#include "DX8RenderTexture.h"

#include "New3D/DX8RenderManager.h"
#include "System/Log.h"
#include "d3d8/d3dx8.h"

#include <iterator>

namespace New3D
{

namespace
{

// Pairs a Direct3D constant with its spelling, so that the log can name each attempt.
template <typename T> struct Candidate
{
    T value;
    const char* name;
};

// Tried usage outermost, then colour format, then depth format.
const Candidate<DWORD> kUsages[] = {{D3DUSAGE_RENDERTARGET, "D3DUSAGE_RENDERTARGET"}, {0, "0"}};
// Order is preference: a device that accepts the first entry gets a texture with an alpha channel.
const Candidate<D3DFORMAT> kColorFormats[] = {{D3DFMT_A8R8G8B8, "D3DFMT_A8R8G8B8"},
                                              {D3DFMT_X8R8G8B8, "D3DFMT_X8R8G8B8"},
                                              {D3DFMT_R8G8B8, "D3DFMT_R8G8B8"}};
const Candidate<D3DFORMAT> kDepthFormats[] = {{D3DFMT_D24S8, "D3DFMT_D24S8"},
                                              {D3DFMT_D32, "D3DFMT_D32"},
                                              {D3DFMT_D24X8, "D3DFMT_D24X8"},
                                              {D3DFMT_D16, "D3DFMT_D16"},
                                              {D3DFMT_D15S1, "D3DFMT_D15S1"},
                                              {D3DFMT_D24X4S4, "D3DFMT_D24X4S4"},
                                              {D3DFMT_D16_LOCKABLE, "D3DFMT_D16_LOCKABLE"}};

} // namespace

DX8RenderTexture::~DX8RenderTexture()
{
    if (DX8RenderManager* renderManager = DX8RenderManager::Inst())
        renderManager->Unregister(this);
    // Done by hand because the holder nulls m_Texture and m_Surface through their addresses, and
    // those members, declared after it, would otherwise end their lifetime first.
    m_TextureHolder.reset();
    Remove();
}

// Makes at most 2 x 3 x 7 = 42 attempts and stops at the first success. When all fail, the indices
// stand one past the ends of their tables; Restore then returns on the empty holder before using
// them.
bool DX8RenderTexture::Create(unsigned width, unsigned height)
{
    DX8RenderManager* renderManager = DX8RenderManager::Inst();
    if (!renderManager)
        return false;
    renderManager->Register(this);
    m_RequestedWidth = width;
    m_RequestedHeight = height;
    TakeSize(*renderManager);
    for (m_UsageChoice = 0; m_UsageChoice < std::size(kUsages); ++m_UsageChoice)
        for (m_ColorChoice = 0; m_ColorChoice < std::size(kColorFormats); ++m_ColorChoice)
            for (m_DepthChoice = 0; m_DepthChoice < std::size(kDepthFormats); ++m_DepthChoice)
            {
                const char* usage = kUsages[m_UsageChoice].name;
                const char* color = kColorFormats[m_ColorChoice].name;
                const char* depth = kDepthFormats[m_DepthChoice].name;
                Tprintf("DEBUG> Try to create texture and randertotarget with %s %s %s of size %d x %d\n",
                        usage, color, depth, static_cast<int>(m_Width), static_cast<int>(m_Height));
                if (TryChoices())
                {
                    Tprintf("DEBUG > Using %s %s %s\n", usage, color, depth);
                    return true;
                }
            }
    return false;
}

// The depth format matters only to the surface renderer, so going on to the next one still builds
// the texture again. Each failing path empties the holder, which is how Restore recognises a
// failed Create.
bool DX8RenderTexture::TryChoices()
{
    // The old holder goes first: it clears the texture and surface pointers the new one fills.
    m_TextureHolder.reset();
    // At the back buffer's size, whatever size was asked for.
    m_TextureHolder =
        std::make_unique<DX8TextureLoosable>(0, 0, 1, kUsages[m_UsageChoice].value,
                                             kColorFormats[m_ColorChoice].value, D3DPOOL_DEFAULT, &m_Texture);
    if (!m_Texture)
    {
        Tprintf("DEBUG> Texture cannot be allocated\n");
        m_TextureHolder.reset();
        return false;
    }
    m_TextureHolder->AddSurfaceLevel(0, &m_Surface);
    if (!m_Surface)
    {
        m_TextureHolder.reset();
        Tprintf("DEBUG> Surface cannot be allocated\n");
        return false;
    }
    // Restore overwrites the surface renderer pointer without releasing it, so one left from an
    // earlier Create has to go first.
    Remove();
    Restore();
    if (!m_SurfaceRenderer)
    {
        m_TextureHolder.reset();
        return false;
    }
    return true;
}

// Each dimension falls back separately: a request of 512 x 0 with an 800 x 600 viewport gives 512
// x 600.
void DX8RenderTexture::TakeSize(const DX8RenderManager& renderManager)
{
    unsigned x = 0, y = 0, width = 0, height = 0;
    renderManager.GetDisplayViewport(&x, &y, &width, &height);
    m_Width = m_RequestedWidth ? m_RequestedWidth : width;
    m_Height = m_RequestedHeight ? m_RequestedHeight : height;
}

// Between Remove and a successful Restore the surface renderer is null, so this returns false and
// the caller must not draw.
bool DX8RenderTexture::BeginRender()
{
    DX8RenderManager* renderManager = DX8RenderManager::Inst();
    if (!renderManager || !m_SurfaceRenderer || FAILED(m_SurfaceRenderer->BeginScene(m_Surface, nullptr)))
        return false;
    renderManager->DXSimulateStartFrame();
    return true;
}

bool DX8RenderTexture::EndRender()
{
    if (DX8RenderManager* renderManager = DX8RenderManager::Inst())
        renderManager->DXSimulateEndFrame();
    return m_SurfaceRenderer && SUCCEEDED(m_SurfaceRenderer->EndScene());
}

// Does nothing when no renderer is held, so the destructor and TryChoices can call it
// unconditionally. The texture is left to its holder, which registers with the render manager
// itself.
void DX8RenderTexture::Remove()
{
    if (m_SurfaceRenderer)
        m_SurfaceRenderer->Release();
    m_SurfaceRenderer = nullptr;
}

void DX8RenderTexture::Restore()
{
    // After a failed Create there is no texture to draw into.
    if (!m_TextureHolder)
        return;
    const DX8RenderManager* renderManager = DX8RenderManager::Inst();
    IDirect3DDevice8* device = renderManager ? renderManager->GetDirect3DDevice() : nullptr;
    // Taken again because the viewport may have changed since Create.
    if (device)
        TakeSize(*renderManager);
    if (!device ||
        FAILED(D3DXCreateRenderToSurface(device, m_Width, m_Height, kColorFormats[m_ColorChoice].value, TRUE,
                                         kDepthFormats[m_DepthChoice].value, &m_SurfaceRenderer)))
    {
        // Null is the failure signal that TryChoices, BeginRender and EndRender test.
        m_SurfaceRenderer = nullptr;
        Tprintf("DEBUG > DX8RenderTexture failed to create render to surface.\n");
    }
}

} // namespace New3D
