// Device resources held in memory: textures with their level surfaces,
// standalone surfaces (back buffer, depth buffers), vertex and index buffers.
//
// Two kinds of reference keep a resource alive: the application's (AddRef,
// Release), which also keep the device alive, and bindings (device state and
// state blocks), which keep only the resource. The device knows every live
// resource, for the pool rules of Reset.
#pragma once

#include "d3d8/d3d8.h"

#include <memory>
#include <vector>

namespace D3D8
{

class DeviceCore;

// What a back-end keeps beside a resource (GL objects); destroyed with it.
class BackendData
{
public:
    virtual ~BackendData() = default;
};

class ResourceCore
{
public:
    ResourceCore(DeviceCore& device, D3DPOOL pool, DWORD usage);
    virtual ~ResourceCore();
    ResourceCore(const ResourceCore&) = delete;
    ResourceCore& operator=(const ResourceCore&) = delete;

    ULONG AddRefExternal();
    ULONG ReleaseExternal();
    void Bind();
    void Unbind();

    bool IsReferenced() const { return m_External > 0; }
    D3DPOOL Pool() const { return m_Pool; }
    DWORD Usage() const { return m_Usage; }
    DeviceCore& Device() const { return m_Device; }
    // Owned by the device (back buffer, automatic depth buffer): only the device deletes it.
    void SetOwnedByDevice() { m_OwnedByDevice = true; }

    std::unique_ptr<BackendData> m_Backend;

private:
    void DeleteIfUnused();

    DeviceCore& m_Device;
    D3DPOOL m_Pool;
    DWORD m_Usage;
    ULONG m_External = 1; // the creator's reference
    ULONG m_Bindings = 0;
    bool m_OwnedByDevice = false;
};

class Texture;

// A 2D image: a texture level or a standalone surface (owner is then a SurfaceResource).
class Surface final : public IDirect3DSurface8
{
public:
    Surface(ResourceCore& owner, Texture* container, UINT level, UINT width, UINT height, D3DFORMAT format,
            D3DMULTISAMPLE_TYPE multiSample);

    ULONG AddRef() override { return m_Owner.AddRefExternal(); }
    ULONG Release() override { return m_Owner.ReleaseExternal(); }
    HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
    HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect() override;

    ResourceCore& Owner() const { return m_Owner; }
    Texture* Container() const { return m_Container; }
    UINT Level() const { return m_Level; }
    UINT Width() const { return m_Width; }
    UINT Height() const { return m_Height; }
    D3DFORMAT Format() const { return m_Format; }
    UINT Pitch() const;
    BYTE* Bits() { return m_Bits.data(); }
    const BYTE* Bits() const { return m_Bits.data(); }
    // Rises whenever the texels change through a lock, so back-ends know to upload.
    unsigned ContentVersion() const { return m_ContentVersion; }

private:
    ResourceCore& m_Owner;
    Texture* m_Container;
    UINT m_Level;
    UINT m_Width;
    UINT m_Height;
    D3DFORMAT m_Format;
    D3DMULTISAMPLE_TYPE m_MultiSample;
    std::vector<BYTE> m_Bits;
    bool m_Locked = false;
    bool m_ReadOnlyLock = false;
    unsigned m_ContentVersion = 0;
};

class SurfaceResource final : public ResourceCore
{
public:
    SurfaceResource(DeviceCore& device, DWORD usage, UINT width, UINT height, D3DFORMAT format,
                    D3DMULTISAMPLE_TYPE multiSample);
    Surface& Image() { return m_Surface; }

private:
    Surface m_Surface;
};

class Texture final : public IDirect3DTexture8, public ResourceCore
{
public:
    Texture(DeviceCore& device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
            D3DPOOL pool);

    ULONG AddRef() override { return AddRefExternal(); }
    ULONG Release() override { return ReleaseExternal(); }
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
    DWORD GetLevelCount() override { return static_cast<DWORD>(m_Levels.size()); }
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface8** surface) override;
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect(UINT level) override;

    Surface& Level(UINT level) { return *m_Levels[level]; }
    D3DFORMAT Format() const { return m_Format; }

    // The number of levels of a full chain down to 1 x 1.
    static UINT FullChainLength(UINT width, UINT height);

private:
    D3DFORMAT m_Format;
    std::vector<std::unique_ptr<Surface>> m_Levels;
};

// Vertex and index buffers share their storage and locking.
class BufferStore
{
public:
    explicit BufferStore(UINT length) : m_Bytes(length) {}
    HRESULT Lock(DeviceCore& device, UINT offset, UINT size, BYTE** data);
    HRESULT Unlock();
    UINT Length() const { return static_cast<UINT>(m_Bytes.size()); }
    const BYTE* Bytes() const { return m_Bytes.data(); }

private:
    std::vector<BYTE> m_Bytes;
    unsigned m_Locks = 0;
};

class VertexBuffer final : public IDirect3DVertexBuffer8, public ResourceCore
{
public:
    VertexBuffer(DeviceCore& device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool);

    ULONG AddRef() override { return AddRefExternal(); }
    ULONG Release() override { return ReleaseExternal(); }
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
    HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags) override;
    HRESULT Unlock() override { return m_Store.Unlock(); }
    HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) override;

    const BufferStore& Store() const { return m_Store; }

private:
    BufferStore m_Store;
    DWORD m_Fvf;
};

class IndexBuffer final : public IDirect3DIndexBuffer8, public ResourceCore
{
public:
    IndexBuffer(DeviceCore& device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool);

    ULONG AddRef() override { return AddRefExternal(); }
    ULONG Release() override { return ReleaseExternal(); }
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_INDEXBUFFER; }
    HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags) override;
    HRESULT Unlock() override { return m_Store.Unlock(); }
    HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) override;

    const BufferStore& Store() const { return m_Store; }
    D3DFORMAT Format() const { return m_Format; }

private:
    BufferStore m_Store;
    D3DFORMAT m_Format;
};

// The resource behind a texture interface of ours.
ResourceCore& ResourceOf(IDirect3DBaseTexture8* texture);
ResourceCore& ResourceOf(IDirect3DSurface8* surface);

} // namespace D3D8
