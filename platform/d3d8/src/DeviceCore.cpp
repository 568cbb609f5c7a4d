#include "DeviceCore.h"

#include "Direct3DCore.h"
#include "Formats.h"
#include "VertexFormat.h"

#include "System/Log.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace D3D8
{

namespace
{

D3DMATRIX Identity()
{
    D3DMATRIX m{};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

bool ValidPool(D3DPOOL pool)
{
    return pool == D3DPOOL_DEFAULT || pool == D3DPOOL_MANAGED || pool == D3DPOOL_SYSTEMMEM;
}

UINT IndexSize(D3DFORMAT format)
{
    return format == D3DFMT_INDEX16 ? 2 : format == D3DFMT_INDEX32 ? 4 : 0;
}

} // namespace

UINT VerticesForPrimitives(D3DPRIMITIVETYPE type, UINT primitiveCount)
{
    switch (type)
    {
    case D3DPT_POINTLIST:
        return primitiveCount;
    case D3DPT_LINELIST:
        return primitiveCount * 2;
    case D3DPT_LINESTRIP:
        return primitiveCount + 1;
    case D3DPT_TRIANGLELIST:
        return primitiveCount * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
        return primitiveCount + 2;
    default:
        return 0;
    }
}

DeviceCore* CoreOf(IDirect3DDevice8* device)
{
    return dynamic_cast<DeviceCore*>(device);
}

// ---------------------------------------------------------------- life

DeviceCore::DeviceCore(Direct3DCore& direct3D, D3DDEVTYPE type, DWORD behaviorFlags,
                       const D3DPRESENT_PARAMETERS& parameters, const D3DCAPS8& caps)
    : direct3D_(direct3D), type_(type), behaviorFlags_(behaviorFlags), parameters_(parameters), caps_(caps)
{
    direct3D_.AddRef();
    if (parameters_.BackBufferCount == 0)
        parameters_.BackBufferCount = 1;
}

DeviceCore::~DeviceCore()
{
    direct3D_.Release();
}

HRESULT DeviceCore::Initialize()
{
    const HRESULT valid = ValidateParameters(parameters_);
    if (FAILED(valid))
        return valid;
    const HRESULT made = BackendReset(parameters_);
    if (FAILED(made))
        return made;
    CreateImplicitSurfaces();
    ResetStates();
    return D3D_OK;
}

ULONG DeviceCore::AddRef()
{
    return ++refs_;
}

ULONG DeviceCore::Release()
{
    if (refs_ == 0)
        return 0;
    const ULONG left = --refs_;
    if (left == 0 && !shuttingDown_)
    {
        shuttingDown_ = true;
        recording_.reset();
        blocks_.Clear();
        ReleaseBindings();
        delete backBuffer_;
        delete autoDepth_;
        backBuffer_ = autoDepth_ = nullptr;
        BackendShutdown();
        delete this;
    }
    return left;
}

HRESULT DeviceCore::TakeFailure(Call call)
{
    return direct3D_.TakeFailure(call);
}

bool DeviceCore::SaveScreenshot(const char* path)
{
    Tprintf("ERROR> Can't save the screenshot '%s': this device draws no pixels\n", path ? path : "");
    return false;
}

unsigned DeviceCore::CountResources(D3DPOOL pool) const
{
    unsigned count = 0;
    for (const ResourceCore* resource : resources_)
        if (resource->Pool() == pool && resource != backBuffer_ && resource != autoDepth_)
            ++count;
    return count;
}

HRESULT DeviceCore::ValidateParameters(const D3DPRESENT_PARAMETERS& p) const
{
    if (p.BackBufferWidth == 0 || p.BackBufferHeight == 0 || !IsRenderTargetFormat(p.BackBufferFormat) ||
        p.BackBufferCount > 3 || p.SwapEffect < D3DSWAPEFFECT_DISCARD || p.SwapEffect > D3DSWAPEFFECT_COPY ||
        (p.EnableAutoDepthStencil && !IsDepthFormat(p.AutoDepthStencilFormat)))
        return D3DERR_INVALIDCALL;
    if (FAILED(direct3D_.CheckDeviceMultiSampleType(D3DADAPTER_DEFAULT, type_, p.BackBufferFormat, p.Windowed,
                                                    p.MultiSampleType)))
        return D3DERR_INVALIDCALL;
    if (!p.Windowed)
    {
        const UINT count = direct3D_.GetAdapterModeCount(D3DADAPTER_DEFAULT);
        bool listed = false;
        for (UINT i = 0; i < count && !listed; ++i)
        {
            D3DDISPLAYMODE mode{};
            direct3D_.EnumAdapterModes(D3DADAPTER_DEFAULT, i, &mode);
            listed = mode.Width == p.BackBufferWidth && mode.Height == p.BackBufferHeight &&
                     mode.Format == p.BackBufferFormat;
        }
        if (!listed)
            return D3DERR_INVALIDCALL;
    }
    return D3D_OK;
}

void DeviceCore::CreateImplicitSurfaces()
{
    backBuffer_ = new SurfaceResource(*this, D3DUSAGE_RENDERTARGET, parameters_.BackBufferWidth,
                                      parameters_.BackBufferHeight, parameters_.BackBufferFormat,
                                      parameters_.MultiSampleType);
    backBuffer_->SetOwnedByDevice();
    backBuffer_->ReleaseExternal();
    if (parameters_.EnableAutoDepthStencil)
    {
        autoDepth_ = new SurfaceResource(*this, D3DUSAGE_DEPTHSTENCIL, parameters_.BackBufferWidth,
                                         parameters_.BackBufferHeight, parameters_.AutoDepthStencilFormat,
                                         parameters_.MultiSampleType);
        autoDepth_->SetOwnedByDevice();
        autoDepth_->ReleaseExternal();
    }
}

void DeviceCore::ReleaseBindings()
{
    for (IDirect3DBaseTexture8*& texture : state_.textures)
    {
        if (texture)
            ResourceOf(texture).Unbind();
        texture = nullptr;
    }
    if (state_.streamSource)
        static_cast<VertexBuffer*>(state_.streamSource)->Unbind();
    if (state_.indices)
        static_cast<IndexBuffer*>(state_.indices)->Unbind();
    if (state_.renderTarget)
        ResourceOf(state_.renderTarget).Unbind();
    if (state_.depthStencil)
        ResourceOf(state_.depthStencil).Unbind();
    state_.streamSource = nullptr;
    state_.indices = nullptr;
    state_.renderTarget = state_.depthStencil = nullptr;
}

void DeviceCore::Rebind(ResourceCore* oldResource, ResourceCore* newResource)
{
    if (newResource)
        newResource->Bind();
    if (oldResource)
        oldResource->Unbind();
}

void DeviceCore::ResetStates()
{
    ReleaseBindings();
    DeviceState& s = state_;
    s.renderStates.fill(0);
    auto rs = [&s](D3DRENDERSTATETYPE state, DWORD value) { s.renderStates[state] = value; };
    rs(D3DRS_ZENABLE, parameters_.EnableAutoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE);
    rs(D3DRS_FILLMODE, D3DFILL_SOLID);
    rs(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
    rs(D3DRS_ZWRITEENABLE, TRUE);
    rs(D3DRS_SRCBLEND, D3DBLEND_ONE);
    rs(D3DRS_DESTBLEND, D3DBLEND_ZERO);
    rs(D3DRS_CULLMODE, D3DCULL_CCW);
    rs(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    rs(D3DRS_ALPHAFUNC, D3DCMP_ALWAYS);
    rs(D3DRS_TEXTUREFACTOR, 0xFFFFFFFFu);
    rs(D3DRS_LIGHTING, TRUE);
    rs(D3DRS_COLORVERTEX, TRUE);
    rs(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
    rs(D3DRS_SPECULARMATERIALSOURCE, D3DMCS_COLOR2);
    rs(D3DRS_SOFTWAREVERTEXPROCESSING, (behaviorFlags_ & D3DCREATE_SOFTWARE_VERTEXPROCESSING) ? TRUE : FALSE);
    rs(D3DRS_MULTISAMPLEANTIALIAS, TRUE);
    rs(D3DRS_COLORWRITEENABLE, 0xF);
    for (DWORD stage = 0; stage < D3D8_TEXTURE_STAGE_COUNT; ++stage)
    {
        auto& t = s.stageStates[stage];
        t.fill(0);
        t[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        t[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        t[D3DTSS_COLORARG2] = D3DTA_CURRENT;
        t[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        t[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        t[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        t[D3DTSS_TEXCOORDINDEX] = stage;
        t[D3DTSS_ADDRESSU] = t[D3DTSS_ADDRESSV] = D3DTADDRESS_WRAP;
        t[D3DTSS_MAGFILTER] = t[D3DTSS_MINFILTER] = D3DTEXF_POINT;
        t[D3DTSS_MIPFILTER] = D3DTEXF_NONE;
        t[D3DTSS_COLORARG0] = t[D3DTSS_ALPHAARG0] = t[D3DTSS_RESULTARG] = D3DTA_CURRENT;
    }
    s.view = s.projection = Identity();
    s.textureTransforms.fill(Identity());
    s.world.fill(Identity());
    s.material = D3DMATERIAL8{};
    s.lights.clear();
    s.vertexShader = 0;
    for (auto& constant : s.shaderConstants)
        constant.fill(0.0f);
    s.streamStride = 0;
    s.baseVertexIndex = 0;
    s.renderTarget = &backBuffer_->Image();
    backBuffer_->Bind();
    if (autoDepth_)
    {
        s.depthStencil = &autoDepth_->Image();
        autoDepth_->Bind();
    }
    s.viewport = D3DVIEWPORT8{0, 0, parameters_.BackBufferWidth, parameters_.BackBufferHeight, 0.0f, 1.0f};
}

// ---------------------------------------------------------------- device level

HRESULT DeviceCore::TestCooperativeLevel()
{
    switch (level_)
    {
    case CooperativeLevel::Lost:
        return D3DERR_DEVICELOST;
    case CooperativeLevel::NotReset:
        return D3DERR_DEVICENOTRESET;
    default:
        return D3D_OK;
    }
}

HRESULT DeviceCore::GetDeviceCaps(D3DCAPS8* caps)
{
    if (!caps)
        return D3DERR_INVALIDCALL;
    const HRESULT failure = TakeFailure(Call::GetDeviceCaps);
    if (FAILED(failure))
        return failure;
    *caps = caps_;
    return D3D_OK;
}

HRESULT DeviceCore::Reset(D3DPRESENT_PARAMETERS* parameters)
{
    if (!parameters || Recording())
        return D3DERR_INVALIDCALL;
    if (level_ == CooperativeLevel::Lost)
        return D3DERR_DEVICELOST;
    D3DPRESENT_PARAMETERS wanted = *parameters;
    if (wanted.BackBufferCount == 0)
        wanted.BackBufferCount = 1;
    HRESULT result = TakeFailure(Call::Reset);
    if (SUCCEEDED(result))
        result = ValidateParameters(wanted);
    if (SUCCEEDED(result))
    {
        unsigned held = 0;
        for (const ResourceCore* resource : resources_)
            if (resource->Pool() == D3DPOOL_DEFAULT && resource->IsReferenced())
                ++held;
        if (held > 0)
        {
            Tprintf("ERROR> Device reset refused: %u default-pool resources are still held\n", held);
            result = D3DERR_INVALIDCALL;
        }
    }
    if (FAILED(result))
    {
        level_ = CooperativeLevel::NotReset;
        return result;
    }
    ReleaseBindings();
    delete backBuffer_;
    delete autoDepth_;
    backBuffer_ = autoDepth_ = nullptr;
    result = BackendReset(wanted);
    if (SUCCEEDED(result))
        parameters_ = wanted;
    CreateImplicitSurfaces();
    ResetStates();
    inScene_ = false;
    level_ = SUCCEEDED(result) ? CooperativeLevel::Ready : CooperativeLevel::NotReset;
    return result;
}

HRESULT DeviceCore::Present(const RECT*, const RECT*, HWND, const RGNDATA*)
{
    const HRESULT failure = TakeFailure(Call::Present);
    if (FAILED(failure))
        return failure;
    if (level_ != CooperativeLevel::Ready)
        return D3DERR_DEVICELOST;
    return BackendPresent();
}

// ---------------------------------------------------------------- resources

HRESULT DeviceCore::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                  D3DPOOL pool, IDirect3DTexture8** texture)
{
    if (!texture)
        return D3DERR_INVALIDCALL;
    *texture = nullptr;
    const bool deviceTarget = (usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) != 0;
    const UINT chain = width > 0 && height > 0 ? Texture::FullChainLength(width, height) : 0;
    if (width == 0 || height == 0 || width > caps_.MaxTextureWidth || height > caps_.MaxTextureHeight ||
        !ValidPool(pool) || levels > chain || (deviceTarget && pool != D3DPOOL_DEFAULT) ||
        (IsDepthFormat(format) != ((usage & D3DUSAGE_DEPTHSTENCIL) != 0)) || BytesPerPixel(format) == 0 ||
        FAILED(direct3D_.CheckDeviceFormat(D3DADAPTER_DEFAULT, type_, parameters_.BackBufferFormat, usage,
                                           D3DRTYPE_TEXTURE, format)))
        return D3DERR_INVALIDCALL;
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
        FAILED(direct3D_.CheckDeviceFormat(D3DADAPTER_DEFAULT, type_, parameters_.BackBufferFormat,
                                           D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, format)) ||
        FAILED(direct3D_.CheckDeviceMultiSampleType(D3DADAPTER_DEFAULT, type_, format, parameters_.Windowed,
                                                    multiSample)))
        return D3DERR_INVALIDCALL;
    const HRESULT failure = TakeFailure(Call::CreateDepthStencilSurface);
    if (FAILED(failure))
        return failure;
    auto* resource = new SurfaceResource(*this, D3DUSAGE_DEPTHSTENCIL, width, height, format, multiSample);
    *surface = &resource->Image();
    return D3D_OK;
}

// ---------------------------------------------------------------- targets and scenes

HRESULT DeviceCore::SetRenderTarget(IDirect3DSurface8* renderTarget, IDirect3DSurface8* depthStencil)
{
    const HRESULT failure = TakeFailure(Call::SetRenderTarget);
    if (FAILED(failure))
        return failure;
    IDirect3DSurface8* target = renderTarget ? renderTarget : state_.renderTarget;
    auto* color = static_cast<Surface*>(target);
    auto* depth = static_cast<Surface*>(depthStencil);
    if (!color || (color->Owner().Usage() & D3DUSAGE_RENDERTARGET) == 0 || color->Level() != 0)
        return D3DERR_INVALIDCALL;
    if (depth && ((depth->Owner().Usage() & D3DUSAGE_DEPTHSTENCIL) == 0 || depth->Width() < color->Width() ||
                  depth->Height() < color->Height()))
        return D3DERR_INVALIDCALL;
    Rebind(state_.renderTarget ? &ResourceOf(state_.renderTarget) : nullptr, &color->Owner());
    Rebind(state_.depthStencil ? &ResourceOf(state_.depthStencil) : nullptr,
           depth ? &depth->Owner() : nullptr);
    state_.renderTarget = color;
    state_.depthStencil = depth;
    state_.viewport = D3DVIEWPORT8{0, 0, color->Width(), color->Height(), 0.0f, 1.0f};
    return D3D_OK;
}

HRESULT DeviceCore::GetRenderTarget(IDirect3DSurface8** renderTarget)
{
    if (!renderTarget)
        return D3DERR_INVALIDCALL;
    *renderTarget = state_.renderTarget;
    if (!*renderTarget)
        return D3DERR_INVALIDCALL;
    (*renderTarget)->AddRef();
    return D3D_OK;
}

HRESULT DeviceCore::GetDepthStencilSurface(IDirect3DSurface8** depthStencil)
{
    if (!depthStencil)
        return D3DERR_INVALIDCALL;
    *depthStencil = state_.depthStencil;
    if (!*depthStencil)
        return D3DERR_INVALIDCALL;
    (*depthStencil)->AddRef();
    return D3D_OK;
}

HRESULT DeviceCore::BeginScene()
{
    const HRESULT failure = TakeFailure(Call::BeginScene);
    if (FAILED(failure))
        return failure;
    if (inScene_)
        return D3DERR_INVALIDCALL;
    inScene_ = true;
    return D3D_OK;
}

HRESULT DeviceCore::EndScene()
{
    const HRESULT failure = TakeFailure(Call::EndScene);
    if (FAILED(failure))
        return failure;
    if (!inScene_)
        return D3DERR_INVALIDCALL;
    inScene_ = false;
    return D3D_OK;
}

HRESULT DeviceCore::Clear(DWORD rectCount, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                          DWORD stencil)
{
    const auto* depth = static_cast<const Surface*>(state_.depthStencil);
    if (flags == 0 || (flags & ~(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) != 0 ||
        (rectCount > 0 && !rects) || ((flags & D3DCLEAR_ZBUFFER) && !depth) ||
        ((flags & D3DCLEAR_STENCIL) && (!depth || !HasStencil(depth->Format()))))
        return D3DERR_INVALIDCALL;
    const HRESULT failure = TakeFailure(Call::Clear);
    if (FAILED(failure))
        return failure;
    if (level_ == CooperativeLevel::Ready)
        BackendClear(rects ? rectCount : 0, rects, flags, color, z, stencil);
    return D3D_OK;
}

// ---------------------------------------------------------------- fixed-function state

HRESULT DeviceCore::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix)
{
    if (!matrix)
        return D3DERR_INVALIDCALL;
    D3DMATRIX* target = nullptr;
    if (state == D3DTS_VIEW)
    {
        target = &state_.view;
    }
    else if (state == D3DTS_PROJECTION)
    {
        target = &state_.projection;
    }
    else if (state >= D3DTS_TEXTURE0 && state <= D3DTS_TEXTURE7)
    {
        target = &state_.textureTransforms[state - D3DTS_TEXTURE0];
    }
    else if (state >= D3DTS_WORLD && state < D3DTS_WORLD + D3D8_WORLD_MATRIX_COUNT)
    {
        target = &state_.world[state - D3DTS_WORLD];
    }
    else
    {
        if (state >= D3DTS_WORLD)
            Tprintf("ERROR> World matrix %u is out of range (0 to %u)\n", state - D3DTS_WORLD,
                    D3D8_WORLD_MATRIX_COUNT - 1);
        return D3DERR_INVALIDCALL;
    }
    if (Recording())
    {
        recording_->Transform(state, *matrix);
        return D3D_OK;
    }
    *target = *matrix;
    return D3D_OK;
}

HRESULT DeviceCore::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix)
{
    if (!matrix)
        return D3DERR_INVALIDCALL;
    if (state == D3DTS_VIEW)
    {
        *matrix = state_.view;
    }
    else if (state == D3DTS_PROJECTION)
    {
        *matrix = state_.projection;
    }
    else if (state >= D3DTS_TEXTURE0 && state <= D3DTS_TEXTURE7)
    {
        *matrix = state_.textureTransforms[state - D3DTS_TEXTURE0];
    }
    else if (state >= D3DTS_WORLD && state < D3DTS_WORLD + D3D8_WORLD_MATRIX_COUNT)
    {
        *matrix = state_.world[state - D3DTS_WORLD];
    }
    else
    {
        return D3DERR_INVALIDCALL;
    }
    return D3D_OK;
}

HRESULT DeviceCore::SetViewport(const D3DVIEWPORT8* viewport)
{
    const auto* target = static_cast<const Surface*>(state_.renderTarget);
    if (!viewport || !target || viewport->Width == 0 || viewport->Height == 0 ||
        viewport->X + viewport->Width > target->Width() ||
        viewport->Y + viewport->Height > target->Height() || viewport->MinZ < 0.0f || viewport->MaxZ > 1.0f)
        return D3DERR_INVALIDCALL;
    if (Recording())
    {
        recording_->Viewport(*viewport);
        return D3D_OK;
    }
    state_.viewport = *viewport;
    return D3D_OK;
}

HRESULT DeviceCore::GetViewport(D3DVIEWPORT8* viewport)
{
    if (!viewport)
        return D3DERR_INVALIDCALL;
    *viewport = state_.viewport;
    return D3D_OK;
}

HRESULT DeviceCore::SetMaterial(const D3DMATERIAL8* material)
{
    if (!material)
        return D3DERR_INVALIDCALL;
    if (Recording())
    {
        recording_->Material(*material);
        return D3D_OK;
    }
    state_.material = *material;
    return D3D_OK;
}

HRESULT DeviceCore::GetMaterial(D3DMATERIAL8* material)
{
    if (!material)
        return D3DERR_INVALIDCALL;
    *material = state_.material;
    return D3D_OK;
}

HRESULT DeviceCore::SetLight(DWORD index, const D3DLIGHT8* light)
{
    if (!light || light->Type < D3DLIGHT_POINT || light->Type > D3DLIGHT_DIRECTIONAL)
        return D3DERR_INVALIDCALL;
    if (Recording())
    {
        recording_->Light(index, *light);
        return D3D_OK;
    }
    state_.lights[index].light = *light;
    return D3D_OK;
}

HRESULT DeviceCore::GetLight(DWORD index, D3DLIGHT8* light)
{
    auto it = state_.lights.find(index);
    if (!light || it == state_.lights.end())
        return D3DERR_INVALIDCALL;
    *light = it->second.light;
    return D3D_OK;
}

HRESULT DeviceCore::LightEnable(DWORD index, BOOL enable)
{
    if (Recording())
    {
        recording_->LightEnable(index, enable);
        return D3D_OK;
    }
    auto it = state_.lights.find(index);
    if (it == state_.lights.end())
    {
        // Enabling a light never set gives Direct3D's default: white, pointing along +z.
        LightSlot slot;
        slot.light.Type = D3DLIGHT_DIRECTIONAL;
        slot.light.Diffuse = D3DCOLORVALUE{1.0f, 1.0f, 1.0f, 0.0f};
        slot.light.Direction = D3DVECTOR{0.0f, 0.0f, 1.0f};
        it = state_.lights.emplace(index, slot).first;
    }
    it->second.enabled = enable != FALSE;
    return D3D_OK;
}

HRESULT DeviceCore::GetLightEnable(DWORD index, BOOL* enable)
{
    auto it = state_.lights.find(index);
    if (!enable || it == state_.lights.end())
        return D3DERR_INVALIDCALL;
    *enable = it->second.enabled ? TRUE : FALSE;
    return D3D_OK;
}

HRESULT DeviceCore::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    if (state >= D3D8_RENDERSTATE_COUNT)
        return D3DERR_INVALIDCALL;
    if (Recording())
    {
        recording_->RenderState(state, value);
        return D3D_OK;
    }
    state_.renderStates[state] = value;
    return D3D_OK;
}

HRESULT DeviceCore::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value)
{
    if (!value || state >= D3D8_RENDERSTATE_COUNT)
        return D3DERR_INVALIDCALL;
    *value = state_.renderStates[state];
    return D3D_OK;
}

// ---------------------------------------------------------------- state blocks

HRESULT DeviceCore::BeginStateBlock()
{
    if (Recording())
        return D3DERR_INVALIDCALL;
    recording_ = std::make_unique<StateBlock>();
    return D3D_OK;
}

HRESULT DeviceCore::EndStateBlock(DWORD* token)
{
    if (!token || !Recording())
        return D3DERR_INVALIDCALL;
    std::unique_ptr<StateBlock> block = std::move(recording_);
    *token = 0;
    const HRESULT failure = TakeFailure(Call::EndStateBlock);
    if (FAILED(failure))
        return failure;
    *token = blocks_.Add(std::move(block));
    return D3D_OK;
}

HRESULT DeviceCore::ApplyStateBlock(DWORD token)
{
    const StateBlock* block = blocks_.Find(token);
    if (!block || Recording())
        return D3DERR_INVALIDCALL;
    block->Apply(*this);
    return D3D_OK;
}

HRESULT DeviceCore::DeleteStateBlock(DWORD token)
{
    if (Recording())
        return D3DERR_INVALIDCALL;
    return blocks_.Remove(token) ? D3D_OK : D3DERR_INVALIDCALL;
}

// ---------------------------------------------------------------- textures

HRESULT DeviceCore::SetTexture(DWORD stage, IDirect3DBaseTexture8* texture)
{
    if (stage >= D3D8_TEXTURE_STAGE_COUNT)
        return D3DERR_INVALIDCALL;
    if (Recording())
    {
        recording_->Texture(stage, texture);
        return D3D_OK;
    }
    IDirect3DBaseTexture8*& bound = state_.textures[stage];
    Rebind(bound ? &ResourceOf(bound) : nullptr, texture ? &ResourceOf(texture) : nullptr);
    bound = texture;
    return D3D_OK;
}

HRESULT DeviceCore::GetTexture(DWORD stage, IDirect3DBaseTexture8** texture)
{
    if (!texture || stage >= D3D8_TEXTURE_STAGE_COUNT)
        return D3DERR_INVALIDCALL;
    *texture = state_.textures[stage];
    if (*texture)
        (*texture)->AddRef();
    return D3D_OK;
}

HRESULT DeviceCore::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
    if (stage >= D3D8_TEXTURE_STAGE_COUNT || type >= D3D8_TEXTURESTAGESTATE_COUNT)
        return D3DERR_INVALIDCALL;
    if (Recording())
    {
        recording_->StageState(stage, type, value);
        return D3D_OK;
    }
    state_.stageStates[stage][type] = value;
    return D3D_OK;
}

HRESULT DeviceCore::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value)
{
    if (!value || stage >= D3D8_TEXTURE_STAGE_COUNT || type >= D3D8_TEXTURESTAGESTATE_COUNT)
        return D3DERR_INVALIDCALL;
    *value = state_.stageStates[stage][type];
    return D3D_OK;
}

// ---------------------------------------------------------------- drawing

HRESULT DeviceCore::CheckDraw(D3DPRIMITIVETYPE type)
{
    if (VerticesForPrimitives(type, 1) == 0 || state_.vertexShader == 0)
        return D3DERR_INVALIDCALL;
    if (VertexShaders::IsShaderHandle(state_.vertexShader) && !shaders_.Find(state_.vertexShader))
        return D3DERR_INVALIDCALL;
    return TakeFailure(Call::Draw);
}

HRESULT DeviceCore::CheckIndices(const BYTE* indices, D3DFORMAT format, UINT count, UINT lowest,
                                 UINT end) const
{
    for (UINT i = 0; i < count; ++i)
    {
        UINT index = 0;
        if (format == D3DFMT_INDEX16)
        {
            WORD value;
            std::memcpy(&value, indices + 2 * i, 2);
            index = value;
        }
        else
        {
            std::memcpy(&index, indices + 4 * i, 4);
        }
        if (index < lowest || index >= end)
        {
            Tprintf("ERROR> Draw index %u lies outside the vertex range %u to %u\n", index, lowest, end);
            return D3DERR_INVALIDCALL;
        }
    }
    return D3D_OK;
}

HRESULT DeviceCore::RunDraw(const DrawCall& draw)
{
    if (draw.primitiveCount > 0 && level_ == CooperativeLevel::Ready)
        BackendDraw(draw);
    return D3D_OK;
}

namespace
{

// The smallest stride a draw with this vertex shader or format must have.
UINT MinimumStride(const VertexShaders& shaders, DWORD vertexShader)
{
    if (VertexShaders::IsShaderHandle(vertexShader))
    {
        const VertexShader* shader = shaders.Find(vertexShader);
        return shader ? shader->stride : 0;
    }
    return LayoutOf(vertexShader).size;
}

} // namespace

HRESULT DeviceCore::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount)
{
    const HRESULT valid = CheckDraw(type);
    if (FAILED(valid))
        return valid;
    auto* buffer = static_cast<VertexBuffer*>(state_.streamSource);
    const UINT stride = state_.streamStride;
    if (!buffer || stride == 0 || stride < MinimumStride(shaders_, state_.vertexShader))
        return D3DERR_INVALIDCALL;
    const UINT count = VerticesForPrimitives(type, primitiveCount);
    const UINT available = buffer->Store().Length() / stride;
    if (startVertex > available || count > available - startVertex)
    {
        Tprintf("ERROR> Draw reads vertices %u to %u of a %u-vertex buffer\n", startVertex,
                startVertex + count - 1, available);
        return D3DERR_INVALIDCALL;
    }
    DrawCall draw;
    draw.kind = LoggedCall::DrawPrimitive;
    draw.type = type;
    draw.primitiveCount = primitiveCount;
    draw.vertices = buffer->Store().Bytes();
    draw.stride = stride;
    draw.firstVertex = startVertex;
    draw.vertexCount = count;
    return RunDraw(draw);
}

HRESULT DeviceCore::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount,
                                         UINT startIndex, UINT primitiveCount)
{
    const HRESULT valid = CheckDraw(type);
    if (FAILED(valid))
        return valid;
    auto* buffer = static_cast<VertexBuffer*>(state_.streamSource);
    auto* indexBuffer = static_cast<IndexBuffer*>(state_.indices);
    const UINT stride = state_.streamStride;
    if (!buffer || !indexBuffer || stride == 0 || stride < MinimumStride(shaders_, state_.vertexShader))
        return D3DERR_INVALIDCALL;
    const UINT indexSize = IndexSize(indexBuffer->Format());
    const UINT indexCount = VerticesForPrimitives(type, primitiveCount);
    const UINT indicesAvailable = indexBuffer->Store().Length() / indexSize;
    const UINT verticesAvailable = buffer->Store().Length() / stride;
    const UINT base = state_.baseVertexIndex;
    if (startIndex > indicesAvailable || indexCount > indicesAvailable - startIndex ||
        UINT64_C(0) + base + minIndex + vertexCount > verticesAvailable)
    {
        Tprintf("ERROR> Indexed draw passes the end of its buffers\n");
        return D3DERR_INVALIDCALL;
    }
    const BYTE* indices = indexBuffer->Store().Bytes() + size_t(startIndex) * indexSize;
    const HRESULT inRange =
        CheckIndices(indices, indexBuffer->Format(), indexCount, minIndex, minIndex + vertexCount);
    if (FAILED(inRange))
        return inRange;
    DrawCall draw;
    draw.kind = LoggedCall::DrawIndexedPrimitive;
    draw.type = type;
    draw.primitiveCount = primitiveCount;
    draw.vertices = buffer->Store().Bytes() + size_t(base) * stride;
    draw.stride = stride;
    draw.firstVertex = minIndex;
    draw.vertexCount = vertexCount;
    draw.indices = indices;
    draw.indexFormat = indexBuffer->Format();
    draw.indexCount = indexCount;
    draw.startIndex = startIndex;
    return RunDraw(draw);
}

HRESULT DeviceCore::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices,
                                    UINT stride)
{
    const HRESULT valid = CheckDraw(type);
    if (FAILED(valid))
        return valid;
    if (!vertices || stride == 0 || stride < MinimumStride(shaders_, state_.vertexShader))
        return D3DERR_INVALIDCALL;
    DrawCall draw;
    draw.kind = LoggedCall::DrawPrimitiveUP;
    draw.type = type;
    draw.primitiveCount = primitiveCount;
    draw.vertices = static_cast<const BYTE*>(vertices);
    draw.stride = stride;
    draw.vertexCount = VerticesForPrimitives(type, primitiveCount);
    const HRESULT result = RunDraw(draw);
    SetStreamSource(0, nullptr, 0); // as Direct3D does after drawing from memory
    return result;
}

HRESULT DeviceCore::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount,
                                           UINT primitiveCount, const void* indices, D3DFORMAT indexFormat,
                                           const void* vertices, UINT stride)
{
    const HRESULT valid = CheckDraw(type);
    if (FAILED(valid))
        return valid;
    if (!vertices || !indices || stride == 0 || IndexSize(indexFormat) == 0 ||
        stride < MinimumStride(shaders_, state_.vertexShader))
        return D3DERR_INVALIDCALL;
    const UINT indexCount = VerticesForPrimitives(type, primitiveCount);
    const HRESULT inRange = CheckIndices(static_cast<const BYTE*>(indices), indexFormat, indexCount, minIndex,
                                         minIndex + vertexCount);
    if (FAILED(inRange))
        return inRange;
    DrawCall draw;
    draw.kind = LoggedCall::DrawIndexedPrimitiveUP;
    draw.type = type;
    draw.primitiveCount = primitiveCount;
    draw.vertices = static_cast<const BYTE*>(vertices);
    draw.stride = stride;
    draw.firstVertex = minIndex;
    draw.vertexCount = vertexCount;
    draw.indices = static_cast<const BYTE*>(indices);
    draw.indexFormat = indexFormat;
    draw.indexCount = indexCount;
    const HRESULT result = RunDraw(draw);
    SetStreamSource(0, nullptr, 0); // as Direct3D does after drawing from memory
    SetIndices(nullptr, 0);
    return result;
}

// ---------------------------------------------------------------- vertex shaders and streams

HRESULT DeviceCore::CreateVertexShader(const DWORD* declaration, const DWORD* function, DWORD* handle, DWORD)
{
    const HRESULT failure = TakeFailure(Call::CreateVertexShader);
    if (FAILED(failure))
        return failure;
    return shaders_.Create(declaration, function, handle);
}

HRESULT DeviceCore::SetVertexShader(DWORD handle)
{
    const VertexShader* shader = nullptr;
    if (VertexShaders::IsShaderHandle(handle))
    {
        shader = shaders_.Find(handle);
        if (!shader)
            return D3DERR_INVALIDCALL;
    }
    if (Recording())
    {
        recording_->VertexShader(handle);
        return D3D_OK;
    }
    state_.vertexShader = handle;
    if (shader)
        for (const VertexShader::Constants& constants : shader->constants)
            std::memcpy(state_.shaderConstants[constants.reg].data(), constants.values.data(),
                        constants.values.size() * sizeof(float));
    return D3D_OK;
}

HRESULT DeviceCore::GetVertexShader(DWORD* handle)
{
    if (!handle)
        return D3DERR_INVALIDCALL;
    *handle = state_.vertexShader;
    return D3D_OK;
}

HRESULT DeviceCore::DeleteVertexShader(DWORD handle)
{
    if (!VertexShaders::IsShaderHandle(handle) || !shaders_.Remove(handle))
        return D3DERR_INVALIDCALL;
    if (state_.vertexShader == handle)
        state_.vertexShader = 0;
    return D3D_OK;
}

HRESULT DeviceCore::SetVertexShaderConstant(DWORD reg, const void* data, DWORD count)
{
    if (!data)
        return D3DERR_INVALIDCALL;
    if (reg >= D3D8_VERTEX_SHADER_CONSTANT_COUNT || count > D3D8_VERTEX_SHADER_CONSTANT_COUNT - reg)
    {
        Tprintf("ERROR> Vertex shader constants %u to %u are out of range (0 to %u)\n", reg, reg + count - 1,
                D3D8_VERTEX_SHADER_CONSTANT_COUNT - 1);
        return D3DERR_INVALIDCALL;
    }
    if (Recording())
    {
        recording_->ShaderConstants(reg, static_cast<const float*>(data), count);
        return D3D_OK;
    }
    std::memcpy(state_.shaderConstants[reg].data(), data, size_t(count) * 4 * sizeof(float));
    return D3D_OK;
}

HRESULT DeviceCore::GetVertexShaderConstant(DWORD reg, void* data, DWORD count)
{
    if (!data || reg >= D3D8_VERTEX_SHADER_CONSTANT_COUNT || count > D3D8_VERTEX_SHADER_CONSTANT_COUNT - reg)
        return D3DERR_INVALIDCALL;
    std::memcpy(data, state_.shaderConstants[reg].data(), size_t(count) * 4 * sizeof(float));
    return D3D_OK;
}

HRESULT DeviceCore::SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride)
{
    if (stream != 0)
        return D3DERR_INVALIDCALL;
    if (Recording())
    {
        recording_->StreamSource(buffer, stride);
        return D3D_OK;
    }
    Rebind(static_cast<VertexBuffer*>(state_.streamSource), static_cast<VertexBuffer*>(buffer));
    state_.streamSource = buffer;
    state_.streamStride = stride;
    return D3D_OK;
}

HRESULT DeviceCore::SetIndices(IDirect3DIndexBuffer8* indices, UINT baseVertexIndex)
{
    if (Recording())
    {
        recording_->Indices(indices, baseVertexIndex);
        return D3D_OK;
    }
    Rebind(static_cast<IndexBuffer*>(state_.indices), static_cast<IndexBuffer*>(indices));
    state_.indices = indices;
    state_.baseVertexIndex = baseVertexIndex;
    return D3D_OK;
}

} // namespace D3D8
