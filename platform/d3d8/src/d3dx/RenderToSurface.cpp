/*
 * Lets a caller render one scene into a surface of a fixed size and then puts the device back as
 * it was. BeginScene saves the device's target, depth buffer and viewport before it switches them,
 * and EndScene ends the scene and restores them. The m_InScene flag keeps the two calls paired.
 * The object is counted by reference and deletes itself at zero.
 */
#include "DeviceCore.h"

#include "d3d8/d3dx8.h"

namespace D3D8
{

namespace
{

// Switches the device to a surface and a depth buffer of its own for one scene.
class RenderToSurface final : public ID3DXRenderToSurface
{
public:
    RenderToSurface(IDirect3DDevice8* device, UINT width, UINT height, IDirect3DSurface8* depth)
        : m_Device(device), m_Width(width), m_Height(height), m_Depth(depth)
    {
        m_Device->AddRef();
    }

    ULONG AddRef() override { return ++m_Refs; }
    ULONG Release() override
    {
        const ULONG left = --m_Refs;
        if (left == 0)
            delete this;
        return left;
    }

    HRESULT BeginScene(IDirect3DSurface8* surface, const D3DVIEWPORT8* viewport) override
    {
        D3DSURFACE_DESC desc{};
        if (m_InScene || !surface || FAILED(surface->GetDesc(&desc)) || desc.Width != m_Width ||
            desc.Height != m_Height)
            return D3DERR_INVALIDCALL;
        // GetRenderTarget and GetDepthStencilSurface add a reference to what they return, and
        // Restore gives it back. They have to run before SetRenderTarget, or the caller's state is
        // lost.
        m_Device->GetRenderTarget(&m_SavedTarget);
        m_Device->GetDepthStencilSurface(&m_SavedDepth);
        m_Device->GetViewport(&m_SavedViewport);
        HRESULT result = m_Device->SetRenderTarget(surface, m_Depth);
        if (SUCCEEDED(result) && viewport)
            result = m_Device->SetViewport(viewport);
        if (SUCCEEDED(result))
            result = m_Device->BeginScene();
        // The target may already be switched when SetViewport or the device's BeginScene fails, so
        // the saved state goes back here too. m_InScene stays false.
        if (FAILED(result))
        {
            Restore();
            return result;
        }
        m_InScene = true;
        return D3D_OK;
    }

    HRESULT EndScene() override
    {
        if (!m_InScene)
            return D3DERR_INVALIDCALL;
        m_InScene = false;
        const HRESULT result = m_Device->EndScene();
        Restore();
        return result;
    }

private:
    ~RenderToSurface()
    {
        // A last Release inside a scene still ends it and restores the device before m_Depth is
        // given up.
        if (m_InScene)
            EndScene();
        if (m_Depth)
            m_Depth->Release();
        m_Device->Release();
    }

    // The viewport is set after the target because SetRenderTarget resets it to the whole surface.
    // The saved pointers end as null, so no reference is released twice.
    void Restore()
    {
        if (m_SavedTarget)
            m_Device->SetRenderTarget(m_SavedTarget, m_SavedDepth);
        m_Device->SetViewport(&m_SavedViewport);
        if (m_SavedTarget)
            m_SavedTarget->Release();
        if (m_SavedDepth)
            m_SavedDepth->Release();
        m_SavedTarget = m_SavedDepth = nullptr;
    }

    IDirect3DDevice8* m_Device;
    UINT m_Width;
    UINT m_Height;
    // Null without a depth buffer. Otherwise the reference made by CreateDepthStencilSurface is
    // taken over, hence no AddRef in the constructor.
    IDirect3DSurface8* m_Depth;
    IDirect3DSurface8* m_SavedTarget = nullptr;
    IDirect3DSurface8* m_SavedDepth = nullptr;
    D3DVIEWPORT8 m_SavedViewport{};
    bool m_InScene = false;
    ULONG m_Refs = 1;
};

} // namespace

} // namespace D3D8

HRESULT D3DXCreateRenderToSurface(IDirect3DDevice8* device, UINT width, UINT height, D3DFORMAT,
                                  BOOL depthStencil, D3DFORMAT depthStencilFormat,
                                  LPD3DXRENDERTOSURFACE* renderToSurface)
{
    D3D8::DeviceCore* core = D3D8::CoreOf(device);
    if (!core || !renderToSurface || width == 0 || height == 0)
        return D3DERR_INVALIDCALL;
    *renderToSurface = nullptr;
    const HRESULT failure = core->TakeFailure(D3D8::Call::CreateRenderToSurface);
    if (FAILED(failure))
        return failure;
    IDirect3DSurface8* depth = nullptr;
    if (depthStencil)
    {
        const HRESULT made =
            device->CreateDepthStencilSurface(width, height, depthStencilFormat, D3DMULTISAMPLE_NONE, &depth);
        if (FAILED(made))
            return made;
    }
    *renderToSurface = new D3D8::RenderToSurface(device, width, height, depth);
    return D3D_OK;
}
