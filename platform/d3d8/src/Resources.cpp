/*
 * Implements reference counting, locking and descriptions for textures, surfaces and buffers whose
 * data sits in ordinary memory. Each resource derives from ResourceCore, which registers with the
 * device while it exists and deletes itself once neither the application nor a binding holds it. A
 * surface has no count of its own: it passes AddRef and Release to its owner, so holding one
 * texture level keeps the whole texture. Locks hand out pointers straight into the stored bytes,
 * and unlocking a writable surface raises its content version. Lock and GetSurfaceLevel ask the
 * device for a failure to report before they change any state.
 */
#include "Resources.h"

#include "DeviceCore.h"
#include "Formats.h"

#include "System/Log.h"

#include <algorithm>

namespace D3D8
{

// ---------------------------------------------------------------- ResourceCore

ResourceCore::ResourceCore(DeviceCore& device, D3DPOOL pool, DWORD usage)
    : m_Device(device), m_Pool(pool), m_Usage(usage)
{
    // Pairs with m_External starting at 1. ReleaseExternal gives this device reference back when
    // the application's count reaches zero.
    m_Device.AddRef();
    m_Device.Track(this);
}

// The derived part is already destroyed when this body runs, so Forget can rely on nothing but the
// ResourceCore behind the pointer.
ResourceCore::~ResourceCore()
{
    m_Device.Forget(this);
}

ULONG ResourceCore::AddRefExternal()
{
    // The whole external count is worth one device reference, taken on the step from 0 to 1. That
    // step happens again when a resource kept only by bindings is handed back to the application.
    if (m_External++ == 0)
        m_Device.AddRef();
    return m_External;
}

ULONG ResourceCore::ReleaseExternal()
{
    // A surplus release is ignored; decrementing would wrap the unsigned count and keep the
    // resource forever.
    if (m_External == 0)
        return 0;
    const ULONG left = --m_External;
    if (left == 0)
    {
        DeviceCore& device = m_Device; // this may be gone below
        DeleteIfUnused();
        // Must come after the delete: the destructor still calls Forget on the device, and this
        // release may drop the device's last reference.
        device.Release();
    }
    return left;
}

void ResourceCore::Bind()
{
    ++m_Bindings;
}

void ResourceCore::Unbind()
{
    // Deletes the resource when the last binding goes and the application has already let go, so
    // callers must not touch it after Unbind.
    if (m_Bindings > 0 && --m_Bindings == 0)
        DeleteIfUnused();
}

void ResourceCore::DeleteIfUnused()
{
    // Runs after either count reaches zero, and both must be zero to delete. With m_OwnedByDevice
    // set, the object stays even when nothing refers to it.
    if (m_External == 0 && m_Bindings == 0 && !m_OwnedByDevice)
        delete this;
}

// The downcast is unchecked, so the pointer must be non-null and point to a Texture of this
// library.
ResourceCore& ResourceOf(IDirect3DBaseTexture8* texture)
{
    return *static_cast<Texture*>(texture);
}

ResourceCore& ResourceOf(IDirect3DSurface8* surface)
{
    // For a texture level this gives the texture itself, so binding a level binds all of its
    // levels.
    return static_cast<Surface*>(surface)->Owner();
}

// ---------------------------------------------------------------- Surface

Surface::Surface(ResourceCore& owner, Texture* container, UINT level, UINT width, UINT height,
                 D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample)
    : m_Owner(owner), m_Container(container), m_Level(level), m_Width(width), m_Height(height),
      m_Format(format), m_MultiSample(multiSample), m_Bits(size_t(width) * height * BytesPerPixel(format))
{
}

UINT Surface::Pitch() const
{
    return m_Width * BytesPerPixel(m_Format);
}

HRESULT Surface::GetDesc(D3DSURFACE_DESC* desc)
{
    if (!desc)
        return D3DERR_INVALIDCALL;
    desc->Format = m_Format;
    desc->Type = D3DRTYPE_SURFACE;
    desc->Usage = m_Owner.Usage();
    desc->Pool = m_Owner.Pool();
    desc->Size = static_cast<UINT>(m_Bits.size());
    desc->MultiSampleType = m_MultiSample;
    desc->Width = m_Width;
    desc->Height = m_Height;
    return D3D_OK;
}

HRESULT Surface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags)
{
    // A surface takes one lock at a time; a second one fails until UnlockRect.
    if (!locked || m_Locked)
        return D3DERR_INVALIDCALL;
    // Render targets and depth buffers live on the device; only the lockable depth format can be read.
    const DWORD deviceUsage = m_Owner.Usage() & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL);
    if (deviceUsage != 0 && m_Format != D3DFMT_D16_LOCKABLE)
        return D3DERR_INVALIDCALL;
    RECT whole{0, 0, LONG(m_Width), LONG(m_Height)};
    const RECT& r = rect ? *rect : whole;
    // Empty and inverted rectangles are refused too. The sign and order tests come first, so right
    // and bottom are positive by the time they are cast to UINT.
    if (r.left < 0 || r.top < 0 || r.left >= r.right || r.top >= r.bottom || UINT(r.right) > m_Width ||
        UINT(r.bottom) > m_Height)
        return D3DERR_INVALIDCALL;
    const HRESULT failure = m_Owner.Device().TakeFailure(Call::Lock);
    if (FAILED(failure))
        return failure;
    locked->Pitch = INT(Pitch());
    // The pitch covers the full surface width even for a partial lock. With 64 pixels of 4 bytes
    // the pitch is 256, so a rectangle at left 8, top 2 starts at byte 2 * 256 + 8 * 4 = 544.
    locked->pBits = m_Bits.data() + size_t(r.top) * Pitch() + size_t(r.left) * BytesPerPixel(m_Format);
    m_Locked = true;
    m_ReadOnlyLock = (flags & D3DLOCK_READONLY) != 0;
    return D3D_OK;
}

HRESULT Surface::UnlockRect()
{
    if (!m_Locked)
        return D3DERR_INVALIDCALL;
    m_Locked = false;
    // A read-only lock leaves the version alone, so texels written through one would go unnoticed
    // by code that compares versions.
    if (!m_ReadOnlyLock)
        ++m_ContentVersion;
    return D3D_OK;
}

SurfaceResource::SurfaceResource(DeviceCore& device, DWORD usage, UINT width, UINT height, D3DFORMAT format,
                                 D3DMULTISAMPLE_TYPE multiSample)
    : ResourceCore(device, D3DPOOL_DEFAULT, usage),
      m_Surface(*this, nullptr, 0, width, height, format, multiSample)
{
}

// ---------------------------------------------------------------- Texture

UINT Texture::FullChainLength(UINT width, UINT height)
{
    // Both sides are halved, rounding down but not below 1, until both are 1. An 8 x 2 image gives
    // 8 x 2, 4 x 1, 2 x 1 and 1 x 1, so 4 levels.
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
    : ResourceCore(device, pool, usage), m_Format(format)
{
    // The level count is used as given: 0 creates no surfaces, and a count beyond the full chain
    // adds more 1 x 1 levels.
    for (UINT level = 0; level < levels; ++level)
    {
        m_Levels.push_back(
            std::make_unique<Surface>(*this, this, level, width, height, format, D3DMULTISAMPLE_NONE));
        width = std::max(1u, width / 2);
        height = std::max(1u, height / 2);
    }
}

HRESULT Texture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc)
{
    if (level >= m_Levels.size())
        return D3DERR_INVALIDCALL;
    return m_Levels[level]->GetDesc(desc);
}

HRESULT Texture::GetSurfaceLevel(UINT level, IDirect3DSurface8** surface)
{
    if (!surface || level >= m_Levels.size())
        return D3DERR_INVALIDCALL;
    const HRESULT failure = Device().TakeFailure(Call::GetSurfaceLevel);
    if (FAILED(failure))
    {
        *surface = nullptr;
        return failure;
    }
    // The reference goes to the texture, since the surface's Release ends in the texture's count.
    // The texture keeps ownership of the Surface object.
    AddRefExternal();
    *surface = m_Levels[level].get();
    return D3D_OK;
}

HRESULT Texture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags)
{
    if (level >= m_Levels.size())
        return D3DERR_INVALIDCALL;
    return m_Levels[level]->LockRect(locked, rect, flags);
}

HRESULT Texture::UnlockRect(UINT level)
{
    if (level >= m_Levels.size())
        return D3DERR_INVALIDCALL;
    return m_Levels[level]->UnlockRect();
}

// ---------------------------------------------------------------- buffers

HRESULT BufferStore::Lock(DeviceCore& device, UINT offset, UINT size, BYTE** data)
{
    if (!data)
        return D3DERR_INVALIDCALL;
    // Size 0 means the rest of the buffer: at offset 40 of 100 bytes it becomes 60. An offset past
    // the end leaves size 0 here and is refused by the next test.
    if (size == 0)
        size = offset <= Length() ? Length() - offset : 0;
    // Comparing with Length() - offset avoids the sum offset + size, which could wrap for a huge
    // size and pass.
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
    *data = m_Bytes.data() + offset;
    // Unlike surfaces, buffers allow overlapping locks; each one needs its own Unlock.
    ++m_Locks;
    return D3D_OK;
}

HRESULT BufferStore::Unlock()
{
    if (m_Locks == 0)
        return D3DERR_INVALIDCALL;
    --m_Locks;
    return D3D_OK;
}

VertexBuffer::VertexBuffer(DeviceCore& device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool)
    : ResourceCore(device, pool, usage), m_Store(length), m_Fvf(fvf)
{
}

// The lock flags are ignored, so every lock exposes the current contents.
HRESULT VertexBuffer::Lock(UINT offset, UINT size, BYTE** data, DWORD)
{
    return m_Store.Lock(Device(), offset, size, data);
}

HRESULT VertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* desc)
{
    if (!desc)
        return D3DERR_INVALIDCALL;
    desc->Format = D3DFMT_UNKNOWN;
    desc->Type = D3DRTYPE_VERTEXBUFFER;
    desc->Usage = Usage();
    desc->Pool = Pool();
    desc->Size = m_Store.Length();
    desc->FVF = m_Fvf;
    return D3D_OK;
}

IndexBuffer::IndexBuffer(DeviceCore& device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool)
    : ResourceCore(device, pool, usage), m_Store(length), m_Format(format)
{
}

HRESULT IndexBuffer::Lock(UINT offset, UINT size, BYTE** data, DWORD)
{
    return m_Store.Lock(Device(), offset, size, data);
}

HRESULT IndexBuffer::GetDesc(D3DINDEXBUFFER_DESC* desc)
{
    if (!desc)
        return D3DERR_INVALIDCALL;
    desc->Format = m_Format;
    desc->Type = D3DRTYPE_INDEXBUFFER;
    desc->Usage = Usage();
    desc->Pool = Pool();
    desc->Size = m_Store.Length();
    return D3D_OK;
}

} // namespace D3D8
