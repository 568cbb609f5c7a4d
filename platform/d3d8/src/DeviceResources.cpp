/*
 * Creates the device's textures, vertex and index buffers and depth-stencil surfaces. Each
 * function clears the caller's pointer, checks the arguments, asks TakeFailure whether the call
 * has to fail, and only then constructs the object, so a refused call builds nothing and leaves
 * null in a valid output pointer. Texture and depth-stencil formats are put to m_Direct3D, so
 * creation follows the same answers as the adapter queries.
 */
#include "DeviceCore.h"
#include "Direct3DCore.h"
#include "Formats.h"

namespace D3D8
{

namespace
{

// Refuses pool values outside these three, so the constructors below only receive one of them.
bool ValidPool(D3DPOOL pool)
{
    return pool == D3DPOOL_DEFAULT || pool == D3DPOOL_MANAGED || pool == D3DPOOL_SYSTEMMEM;
}

} // namespace

HRESULT DeviceCore::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                  D3DPOOL pool, IDirect3DTexture8** texture)
{
    if (!texture)
        return D3DERR_INVALIDCALL;
    *texture = nullptr;
    const bool deviceTarget = (usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) != 0;
    // A zero dimension skips FullChainLength and gives 0; the size test below then refuses the
    // call.
    const UINT chain = width > 0 && height > 0 ? Texture::FullChainLength(width, height) : 0;
    // levels may be 0 or up to the full chain: with a chain of 9, 9 passes and 10 fails. Render
    // targets and depth textures must be in the default pool, and depth formats and depth-stencil
    // usage must come together. A format the query reports as D3DERR_NOTAVAILABLE still comes back
    // as D3DERR_INVALIDCALL.
    if (width == 0 || height == 0 || width > m_Caps.MaxTextureWidth || height > m_Caps.MaxTextureHeight ||
        !ValidPool(pool) || levels > chain || (deviceTarget && pool != D3DPOOL_DEFAULT) ||
        (IsDepthFormat(format) != ((usage & D3DUSAGE_DEPTHSTENCIL) != 0)) || BytesPerPixel(format) == 0 ||
        FAILED(m_Direct3D.CheckDeviceFormat(D3DADAPTER_DEFAULT, m_Type, m_Parameters.BackBufferFormat, usage,
                                            D3DRTYPE_TEXTURE, format)))
        return D3DERR_INVALIDCALL;
    // Asked after the argument checks, so an invalid call never reaches it. Once it passes, a
    // levels value of 0 is replaced by the full chain.
    const HRESULT failure = TakeFailure(Call::CreateTexture);
    if (FAILED(failure))
        return failure;
    *texture = new Texture(*this, width, height, levels == 0 ? chain : levels, usage, format, pool);
    return D3D_OK;
}

HRESULT DeviceCore::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                       IDirect3DVertexBuffer8** buffer)
{
    if (!buffer)
        return D3DERR_INVALIDCALL;
    *buffer = nullptr;
    if (length == 0 || !ValidPool(pool))
        return D3DERR_INVALIDCALL;
    const HRESULT failure = TakeFailure(Call::CreateVertexBuffer);
    if (FAILED(failure))
        return failure;
    *buffer = new VertexBuffer(*this, length, usage, fvf, pool);
    return D3D_OK;
}

HRESULT DeviceCore::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                      IDirect3DIndexBuffer8** buffer)
{
    if (!buffer)
        return D3DERR_INVALIDCALL;
    *buffer = nullptr;
    // IndexSize is 0 for anything but the two index formats, so it doubles as the format test.
    if (length == 0 || !ValidPool(pool) || IndexSize(format) == 0)
        return D3DERR_INVALIDCALL;
    const HRESULT failure = TakeFailure(Call::CreateIndexBuffer);
    if (FAILED(failure))
        return failure;
    *buffer = new IndexBuffer(*this, length, usage, format, pool);
    return D3D_OK;
}

HRESULT DeviceCore::CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
                                              D3DMULTISAMPLE_TYPE multiSample, IDirect3DSurface8** surface)
{
    if (!surface)
        return D3DERR_INVALIDCALL;
    *surface = nullptr;
    if (width == 0 || height == 0 || !IsDepthFormat(format) ||
        FAILED(m_Direct3D.CheckDeviceFormat(D3DADAPTER_DEFAULT, m_Type, m_Parameters.BackBufferFormat,
                                            D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, format)) ||
        FAILED(m_Direct3D.CheckDeviceMultiSampleType(D3DADAPTER_DEFAULT, m_Type, format,
                                                     m_Parameters.Windowed, multiSample)))
        return D3DERR_INVALIDCALL;
    const HRESULT failure = TakeFailure(Call::CreateDepthStencilSurface);
    if (FAILED(failure))
        return failure;
    // The caller gets the resource's inner surface, not the resource, and this function keeps no
    // pointer of its own to either.
    auto* resource = new SurfaceResource(*this, D3DUSAGE_DEPTHSTENCIL, width, height, format, multiSample);
    *surface = &resource->Image();
    return D3D_OK;
}

} // namespace D3D8
