#include "DeviceCore.h"

#include "Direct3DCore.h"
#include "Formats.h"

#include "System/Log.h"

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

} // namespace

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

} // namespace D3D8
