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
        : device_(device), width_(width), height_(height), depth_(depth)
    {
        device_->AddRef();
    }

    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override
    {
        const ULONG left = --refs_;
        if (left == 0)
            delete this;
        return left;
    }

    HRESULT BeginScene(IDirect3DSurface8* surface, const D3DVIEWPORT8* viewport) override
    {
        D3DSURFACE_DESC desc{};
        if (inScene_ || !surface || FAILED(surface->GetDesc(&desc)) || desc.Width != width_ ||
            desc.Height != height_)
            return D3DERR_INVALIDCALL;
        device_->GetRenderTarget(&savedTarget_);
        device_->GetDepthStencilSurface(&savedDepth_);
        device_->GetViewport(&savedViewport_);
        HRESULT result = device_->SetRenderTarget(surface, depth_);
        if (SUCCEEDED(result) && viewport)
            result = device_->SetViewport(viewport);
        if (SUCCEEDED(result))
            result = device_->BeginScene();
        if (FAILED(result))
        {
            Restore();
            return result;
        }
        inScene_ = true;
        return D3D_OK;
    }

    HRESULT EndScene() override
    {
        if (!inScene_)
            return D3DERR_INVALIDCALL;
        inScene_ = false;
        const HRESULT result = device_->EndScene();
        Restore();
        return result;
    }

private:
    ~RenderToSurface()
    {
        if (inScene_)
            EndScene();
        if (depth_)
            depth_->Release();
        device_->Release();
    }

    void Restore()
    {
        if (savedTarget_)
            device_->SetRenderTarget(savedTarget_, savedDepth_);
        device_->SetViewport(&savedViewport_);
        if (savedTarget_)
            savedTarget_->Release();
        if (savedDepth_)
            savedDepth_->Release();
        savedTarget_ = savedDepth_ = nullptr;
    }

    IDirect3DDevice8* device_;
    UINT width_;
    UINT height_;
    IDirect3DSurface8* depth_;
    IDirect3DSurface8* savedTarget_ = nullptr;
    IDirect3DSurface8* savedDepth_ = nullptr;
    D3DVIEWPORT8 savedViewport_{};
    bool inScene_ = false;
    ULONG refs_ = 1;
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
