#include "Resources.h"

#include "DeviceCore.h"
#include "Formats.h"

#include "System/Log.h"

#include <algorithm>

namespace D3D8
{

// ---------------------------------------------------------------- ResourceCore

ResourceCore::ResourceCore(DeviceCore& device, D3DPOOL pool, DWORD usage)
    : device_(device), pool_(pool), usage_(usage)
{
    device_.AddRef();
    device_.Track(this);
}

ResourceCore::~ResourceCore()
{
    device_.Forget(this);
}

ULONG ResourceCore::AddRefExternal()
{
    if (external_++ == 0)
        device_.AddRef();
    return external_;
}

ULONG ResourceCore::ReleaseExternal()
{
    if (external_ == 0)
        return 0;
    const ULONG left = --external_;
    if (left == 0)
    {
        DeviceCore& device = device_; // this may be gone below
        DeleteIfUnused();
        device.Release();
    }
    return left;
}

void ResourceCore::Bind()
{
    ++bindings_;
}

void ResourceCore::Unbind()
{
    if (bindings_ > 0 && --bindings_ == 0)
        DeleteIfUnused();
}

void ResourceCore::DeleteIfUnused()
{
    if (external_ == 0 && bindings_ == 0 && !ownedByDevice_)
        delete this;
}

ResourceCore& ResourceOf(IDirect3DBaseTexture8* texture)
{
    return *static_cast<Texture*>(texture);
}

ResourceCore& ResourceOf(IDirect3DSurface8* surface)
{
    return static_cast<Surface*>(surface)->Owner();
}

// ---------------------------------------------------------------- Surface

Surface::Surface(ResourceCore& owner, Texture* container, UINT level, UINT width, UINT height,
                 D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample)
    : owner_(owner), container_(container), level_(level), width_(width), height_(height), format_(format),
      multiSample_(multiSample), bits_(size_t(width) * height * BytesPerPixel(format))
{
}

UINT Surface::Pitch() const
{
    return width_ * BytesPerPixel(format_);
}

HRESULT Surface::GetDesc(D3DSURFACE_DESC* desc)
{
    if (!desc)
        return D3DERR_INVALIDCALL;
    desc->Format = format_;
    desc->Type = D3DRTYPE_SURFACE;
    desc->Usage = owner_.Usage();
    desc->Pool = owner_.Pool();
    desc->Size = static_cast<UINT>(bits_.size());
    desc->MultiSampleType = multiSample_;
    desc->Width = width_;
    desc->Height = height_;
    return D3D_OK;
}

HRESULT Surface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags)
{
    if (!locked || locked_)
        return D3DERR_INVALIDCALL;
    // Render targets and depth buffers live on the device; only the lockable depth format can be read.
    const DWORD deviceUsage = owner_.Usage() & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL);
    if (deviceUsage != 0 && format_ != D3DFMT_D16_LOCKABLE)
        return D3DERR_INVALIDCALL;
    RECT whole{0, 0, LONG(width_), LONG(height_)};
    const RECT& r = rect ? *rect : whole;
    if (r.left < 0 || r.top < 0 || r.left >= r.right || r.top >= r.bottom || UINT(r.right) > width_ ||
        UINT(r.bottom) > height_)
        return D3DERR_INVALIDCALL;
    const HRESULT failure = owner_.Device().TakeFailure(Call::Lock);
    if (FAILED(failure))
        return failure;
    locked->Pitch = INT(Pitch());
    locked->pBits = bits_.data() + size_t(r.top) * Pitch() + size_t(r.left) * BytesPerPixel(format_);
    locked_ = true;
    readOnlyLock_ = (flags & D3DLOCK_READONLY) != 0;
    return D3D_OK;
}

HRESULT Surface::UnlockRect()
{
    if (!locked_)
        return D3DERR_INVALIDCALL;
    locked_ = false;
    if (!readOnlyLock_)
        ++contentVersion_;
    return D3D_OK;
}

SurfaceResource::SurfaceResource(DeviceCore& device, DWORD usage, UINT width, UINT height, D3DFORMAT format,
                                 D3DMULTISAMPLE_TYPE multiSample)
    : ResourceCore(device, D3DPOOL_DEFAULT, usage),
      surface_(*this, nullptr, 0, width, height, format, multiSample)
{
}

// ---------------------------------------------------------------- Texture

UINT Texture::FullChainLength(UINT width, UINT height)
{
    UINT levels = 1;
    while (width > 1 || height > 1)
    {
        width = std::max(1u, width / 2);
        height = std::max(1u, height / 2);
        ++levels;
    }
    return levels;
}

Texture::Texture(DeviceCore& device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                 D3DPOOL pool)
    : ResourceCore(device, pool, usage), format_(format)
{
    for (UINT level = 0; level < levels; ++level)
    {
        levels_.push_back(
            std::make_unique<Surface>(*this, this, level, width, height, format, D3DMULTISAMPLE_NONE));
        width = std::max(1u, width / 2);
        height = std::max(1u, height / 2);
    }
}

HRESULT Texture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc)
{
    if (level >= levels_.size())
        return D3DERR_INVALIDCALL;
    return levels_[level]->GetDesc(desc);
}

HRESULT Texture::GetSurfaceLevel(UINT level, IDirect3DSurface8** surface)
{
    if (!surface || level >= levels_.size())
        return D3DERR_INVALIDCALL;
    const HRESULT failure = Device().TakeFailure(Call::GetSurfaceLevel);
    if (FAILED(failure))
    {
        *surface = nullptr;
        return failure;
    }
    AddRefExternal();
    *surface = levels_[level].get();
    return D3D_OK;
}

HRESULT Texture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags)
{
    if (level >= levels_.size())
        return D3DERR_INVALIDCALL;
    return levels_[level]->LockRect(locked, rect, flags);
}

HRESULT Texture::UnlockRect(UINT level)
{
    if (level >= levels_.size())
        return D3DERR_INVALIDCALL;
    return levels_[level]->UnlockRect();
}

// ---------------------------------------------------------------- buffers

HRESULT BufferStore::Lock(DeviceCore& device, UINT offset, UINT size, BYTE** data)
{
    if (!data)
        return D3DERR_INVALIDCALL;
    if (size == 0)
        size = offset <= Length() ? Length() - offset : 0;
    if (offset > Length() || size > Length() - offset)
    {
        Tprintf("ERROR> Buffer lock of %u bytes at %u passes the end of a %u-byte buffer\n", size, offset,
                Length());
        return D3DERR_INVALIDCALL;
    }
    const HRESULT failure = device.TakeFailure(Call::Lock);
    if (FAILED(failure))
    {
        *data = nullptr;
        return failure;
    }
    *data = bytes_.data() + offset;
    ++locks_;
    return D3D_OK;
}

HRESULT BufferStore::Unlock()
{
    if (locks_ == 0)
        return D3DERR_INVALIDCALL;
    --locks_;
    return D3D_OK;
}

VertexBuffer::VertexBuffer(DeviceCore& device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool)
    : ResourceCore(device, pool, usage), store_(length), fvf_(fvf)
{
}

HRESULT VertexBuffer::Lock(UINT offset, UINT size, BYTE** data, DWORD)
{
    return store_.Lock(Device(), offset, size, data);
}

HRESULT VertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* desc)
{
    if (!desc)
        return D3DERR_INVALIDCALL;
    desc->Format = D3DFMT_UNKNOWN;
    desc->Type = D3DRTYPE_VERTEXBUFFER;
    desc->Usage = Usage();
    desc->Pool = Pool();
    desc->Size = store_.Length();
    desc->FVF = fvf_;
    return D3D_OK;
}

IndexBuffer::IndexBuffer(DeviceCore& device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool)
    : ResourceCore(device, pool, usage), store_(length), format_(format)
{
}

HRESULT IndexBuffer::Lock(UINT offset, UINT size, BYTE** data, DWORD)
{
    return store_.Lock(Device(), offset, size, data);
}

HRESULT IndexBuffer::GetDesc(D3DINDEXBUFFER_DESC* desc)
{
    if (!desc)
        return D3DERR_INVALIDCALL;
    desc->Format = format_;
    desc->Type = D3DRTYPE_INDEXBUFFER;
    desc->Usage = Usage();
    desc->Pool = Pool();
    desc->Size = store_.Length();
    return D3D_OK;
}

} // namespace D3D8
