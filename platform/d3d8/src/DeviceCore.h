// The device behind both back-ends: validation, states, resources, state
// blocks, vertex shaders, scenes, device loss and the pool rules of Reset.
// A back-end adds what reaches pixels through the Backend* hooks.
//
// Its members are defined by concern: life, reset and present (DeviceCore.cpp),
// resources, targets and scenes, states and state blocks, drawing, and vertex
// shaders and streams (DeviceResources, DeviceTargets, DeviceStates, DeviceDraw,
// DeviceShaders).
#pragma once

#include "Resources.h"
#include "StateBlock.h"
#include "VertexShaders.h"

#include "d3d8/CallLog.h"
#include "d3d8/DeviceState.h"
#include "d3d8/RecordingControls.h"
#include "d3d8/d3d8.h"

#include <memory>
#include <set>

namespace D3D8
{

class Direct3DCore;

// One draw as the back-end sees it, after validation.
struct DrawCall
{
    LoggedCall kind = LoggedCall::DrawPrimitive;
    D3DPRIMITIVETYPE type = D3DPT_TRIANGLELIST;
    UINT primitiveCount = 0;
    // Vertex i of the draw (an index value, or startVertex + k) lies at vertices + i * stride.
    const BYTE* vertices = nullptr;
    UINT stride = 0;
    UINT firstVertex = 0;          // first vertex read
    UINT vertexCount = 0;          // vertices read from firstVertex
    const BYTE* indices = nullptr; // null for non-indexed draws; first index drawn
    D3DFORMAT indexFormat = D3DFMT_UNKNOWN;
    UINT indexCount = 0;
    UINT startIndex = 0; // as given to DrawIndexedPrimitive
};

UINT VerticesForPrimitives(D3DPRIMITIVETYPE type, UINT primitiveCount);

class DeviceCore : public IDirect3DDevice8
{
public:
    DeviceCore(Direct3DCore& direct3D, D3DDEVTYPE type, DWORD behaviorFlags,
               const D3DPRESENT_PARAMETERS& parameters, const D3DCAPS8& caps);

    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT TestCooperativeLevel() override;
    HRESULT GetDeviceCaps(D3DCAPS8* caps) override;
    HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) override;
    HRESULT Present(const RECT* source, const RECT* dest, HWND window, const RGNDATA* dirty) override;

    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture8** texture) override;
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                               IDirect3DVertexBuffer8** buffer) override;
    HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DIndexBuffer8** buffer) override;
    HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
                                      D3DMULTISAMPLE_TYPE multiSample, IDirect3DSurface8** surface) override;

    HRESULT SetRenderTarget(IDirect3DSurface8* renderTarget, IDirect3DSurface8* depthStencil) override;
    HRESULT GetRenderTarget(IDirect3DSurface8** renderTarget) override;
    HRESULT GetDepthStencilSurface(IDirect3DSurface8** depthStencil) override;

    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(DWORD rectCount, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                  DWORD stencil) override;

    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
    HRESULT SetViewport(const D3DVIEWPORT8* viewport) override;
    HRESULT GetViewport(D3DVIEWPORT8* viewport) override;
    HRESULT SetMaterial(const D3DMATERIAL8* material) override;
    HRESULT GetMaterial(D3DMATERIAL8* material) override;
    HRESULT SetLight(DWORD index, const D3DLIGHT8* light) override;
    HRESULT GetLight(DWORD index, D3DLIGHT8* light) override;
    HRESULT LightEnable(DWORD index, BOOL enable) override;
    HRESULT GetLightEnable(DWORD index, BOOL* enable) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;

    HRESULT BeginStateBlock() override;
    HRESULT EndStateBlock(DWORD* token) override;
    HRESULT ApplyStateBlock(DWORD token) override;
    HRESULT DeleteStateBlock(DWORD token) override;

    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) override;
    HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture8** texture) override;
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
    HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override;

    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount, UINT startIndex,
                                 UINT primitiveCount) override;
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices,
                            UINT stride) override;
    HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount,
                                   UINT primitiveCount, const void* indices, D3DFORMAT indexFormat,
                                   const void* vertices, UINT stride) override;

    HRESULT CreateVertexShader(const DWORD* declaration, const DWORD* function, DWORD* handle,
                               DWORD usage) override;
    HRESULT SetVertexShader(DWORD handle) override;
    HRESULT GetVertexShader(DWORD* handle) override;
    HRESULT DeleteVertexShader(DWORD handle) override;
    HRESULT SetVertexShaderConstant(DWORD reg, const void* data, DWORD count) override;
    HRESULT GetVertexShaderConstant(DWORD reg, void* data, DWORD count) override;

    HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) override;
    HRESULT SetIndices(IDirect3DIndexBuffer8* indices, UINT baseVertexIndex) override;

    // Resource bookkeeping (Resources.cpp).
    void Track(ResourceCore* resource) { m_Resources.insert(resource); }
    void Forget(ResourceCore* resource) { m_Resources.erase(resource); }
    // D3D_OK, or the failure a back-end injects into this call.
    virtual HRESULT TakeFailure(Call call);

    const DeviceState& State() const { return m_State; }
    const D3DPRESENT_PARAMETERS& Parameters() const { return m_Parameters; }
    D3DDEVTYPE Type() const { return m_Type; }
    DWORD Behavior() const { return m_BehaviorFlags; }
    bool InScene() const { return m_InScene; }
    unsigned CountResources(D3DPOOL pool) const;
    const VertexShaders& Shaders() const { return m_Shaders; }
    Surface& BackBuffer() { return m_BackBuffer->Image(); }

    // Writes the back buffer to a PNG file; false with a log line when impossible.
    virtual bool SaveScreenshot(const char* path);

protected:
    virtual ~DeviceCore();
    // Finishes construction: implicit surfaces and default states. False when the back-end
    // cannot make the display.
    HRESULT Initialize();
    void SetLevel(CooperativeLevel level) { m_Level = level; }

    virtual HRESULT BackendReset(const D3DPRESENT_PARAMETERS& parameters) = 0;
    virtual HRESULT BackendPresent() = 0;
    virtual void BackendClear(DWORD rectCount, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                              DWORD stencil) = 0;
    virtual void BackendDraw(const DrawCall& draw) = 0;
    // Called before the device's own objects go, while the back-end can still free its data.
    virtual void BackendShutdown() {}

private:
    HRESULT ValidateParameters(const D3DPRESENT_PARAMETERS& parameters) const;
    void CreateImplicitSurfaces();
    void ResetStates();
    void ReleaseBindings();
    void Rebind(ResourceCore* oldResource, ResourceCore* newResource);
    HRESULT CheckDraw(D3DPRIMITIVETYPE type);
    HRESULT CheckIndices(const BYTE* indices, D3DFORMAT format, UINT count, UINT lowest, UINT end) const;
    HRESULT RunDraw(const DrawCall& draw);
    bool Recording() const { return m_Recording != nullptr; }

    Direct3DCore& m_Direct3D;
    D3DDEVTYPE m_Type;
    DWORD m_BehaviorFlags;
    D3DPRESENT_PARAMETERS m_Parameters;
    D3DCAPS8 m_Caps;
    ULONG m_Refs = 1;
    CooperativeLevel m_Level = CooperativeLevel::Ready;
    bool m_InScene = false;
    bool m_ShuttingDown = false;

    DeviceState m_State;
    std::set<ResourceCore*> m_Resources;
    SurfaceResource* m_BackBuffer = nullptr;
    SurfaceResource* m_AutoDepth = nullptr;
    StateBlocks m_Blocks;
    std::unique_ptr<StateBlock> m_Recording;
    VertexShaders m_Shaders;
};

// Our device behind an interface pointer; null for a foreign one.
DeviceCore* CoreOf(IDirect3DDevice8* device);

} // namespace D3D8
