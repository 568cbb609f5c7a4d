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

    bool IsReferenced() const { return external_ > 0; }
    D3DPOOL Pool() const { return pool_; }
    DWORD Usage() const { return usage_; }
    DeviceCore& Device() const { return device_; }
    // Owned by the device (back buffer, automatic depth buffer): only the device deletes it.
    void SetOwnedByDevice() { ownedByDevice_ = true; }

    std::unique_ptr<BackendData> backend;

private:
    void DeleteIfUnused();

    DeviceCore& device_;
    D3DPOOL pool_;
    DWORD usage_;
    ULONG external_ = 1; // the creator's reference
    ULONG bindings_ = 0;
    bool ownedByDevice_ = false;
};

class Texture;

// A 2D image: a texture level or a standalone surface (owner is then a SurfaceResource).
class Surface final : public IDirect3DSurface8
{
public:
    Surface(ResourceCore& owner, Texture* container, UINT level, UINT width, UINT height, D3DFORMAT format,
            D3DMULTISAMPLE_TYPE multiSample);

    ULONG AddRef() override { return owner_.AddRefExternal(); }
    ULONG Release() override { return owner_.ReleaseExternal(); }
    HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
    HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect() override;

    ResourceCore& Owner() const { return owner_; }
    Texture* Container() const { return container_; }
    UINT Level() const { return level_; }
    UINT Width() const { return width_; }
    UINT Height() const { return height_; }
    D3DFORMAT Format() const { return format_; }
    UINT Pitch() const;
    BYTE* Bits() { return bits_.data(); }
    const BYTE* Bits() const { return bits_.data(); }
    // Rises whenever the texels change through a lock, so back-ends know to upload.
    unsigned ContentVersion() const { return contentVersion_; }

private:
    ResourceCore& owner_;
    Texture* container_;
    UINT level_;
    UINT width_;
    UINT height_;
    D3DFORMAT format_;
    D3DMULTISAMPLE_TYPE multiSample_;
    std::vector<BYTE> bits_;
    bool locked_ = false;
    bool readOnlyLock_ = false;
    unsigned contentVersion_ = 0;
};

class SurfaceResource final : public ResourceCore
{
public:
    SurfaceResource(DeviceCore& device, DWORD usage, UINT width, UINT height, D3DFORMAT format,
                    D3DMULTISAMPLE_TYPE multiSample);
    Surface& Image() { return surface_; }

private:
    Surface surface_;
};

class Texture final : public IDirect3DTexture8, public ResourceCore
{
public:
    Texture(DeviceCore& device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
            D3DPOOL pool);

    ULONG AddRef() override { return AddRefExternal(); }
    ULONG Release() override { return ReleaseExternal(); }
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
    DWORD GetLevelCount() override { return static_cast<DWORD>(levels_.size()); }
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface8** surface) override;
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect(UINT level) override;

    Surface& Level(UINT level) { return *levels_[level]; }
    D3DFORMAT Format() const { return format_; }

    // The number of levels of a full chain down to 1 x 1.
    static UINT FullChainLength(UINT width, UINT height);

private:
    D3DFORMAT format_;
    std::vector<std::unique_ptr<Surface>> levels_;
};

// Vertex and index buffers share their storage and locking.
class BufferStore
{
public:
    explicit BufferStore(UINT length) : bytes_(length) {}
    HRESULT Lock(DeviceCore& device, UINT offset, UINT size, BYTE** data);
    HRESULT Unlock();
    UINT Length() const { return static_cast<UINT>(bytes_.size()); }
    const BYTE* Bytes() const { return bytes_.data(); }

private:
    std::vector<BYTE> bytes_;
    unsigned locks_ = 0;
};

class VertexBuffer final : public IDirect3DVertexBuffer8, public ResourceCore
{
public:
    VertexBuffer(DeviceCore& device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool);

    ULONG AddRef() override { return AddRefExternal(); }
    ULONG Release() override { return ReleaseExternal(); }
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
    HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags) override;
    HRESULT Unlock() override { return store_.Unlock(); }
    HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) override;

    const BufferStore& Store() const { return store_; }

private:
    BufferStore store_;
    DWORD fvf_;
};

class IndexBuffer final : public IDirect3DIndexBuffer8, public ResourceCore
{
public:
    IndexBuffer(DeviceCore& device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool);

    ULONG AddRef() override { return AddRefExternal(); }
    ULONG Release() override { return ReleaseExternal(); }
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_INDEXBUFFER; }
    HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags) override;
    HRESULT Unlock() override { return store_.Unlock(); }
    HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) override;

    const BufferStore& Store() const { return store_; }
    D3DFORMAT Format() const { return format_; }

private:
    BufferStore store_;
    D3DFORMAT format_;
};

// The resource behind a texture interface of ours.
ResourceCore& ResourceOf(IDirect3DBaseTexture8* texture);
ResourceCore& ResourceOf(IDirect3DSurface8* surface);

} // namespace D3D8
