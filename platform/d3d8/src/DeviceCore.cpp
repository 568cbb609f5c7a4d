/*
 * Runs the device's life from creation to teardown, including its default states, reset and
 * present. Initialize validates the presentation parameters, lets the back-end set up the display,
 * creates the back buffer and optional depth surface, then loads the states; Reset repeats this
 * after dropping the old bindings and surfaces. Each resource bound in m_State is paired with Bind
 * and Unbind, so bindings must go before the surfaces they may point to are deleted. m_Level
 * decides whether Present reaches the back-end, and a successful Reset sets it to Ready.
 */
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

// The cast is checked at run time, so a null pointer also comes back as null.
DeviceCore* CoreOf(IDirect3DDevice8* device)
{
    return dynamic_cast<DeviceCore*>(device);
}

// ---------------------------------------------------------------- life

DeviceCore::DeviceCore(Direct3DCore& direct3D, D3DDEVTYPE type, DWORD behaviorFlags,
                       const D3DPRESENT_PARAMETERS& parameters, const D3DCAPS8& caps)
    : m_Direct3D(direct3D), m_Type(type), m_BehaviorFlags(behaviorFlags), m_Parameters(parameters),
      m_Caps(caps)
{
    // The device holds a reference on its Direct3D object until the destructor, since it calls
    // into it throughout its life.
    m_Direct3D.AddRef();
    if (m_Parameters.BackBufferCount == 0)
        m_Parameters.BackBufferCount = 1;
}

DeviceCore::~DeviceCore()
{
    m_Direct3D.Release();
}

// Kept apart from the constructor because BackendReset is pure virtual and can reach the
// back-end's override only once the derived object exists.
HRESULT DeviceCore::Initialize()
{
    const HRESULT valid = ValidateParameters(m_Parameters);
    if (FAILED(valid))
        return valid;
    const HRESULT made = BackendReset(m_Parameters);
    if (FAILED(made))
        return made;
    // Must come before ResetStates, which binds the back buffer through m_BackBuffer without a
    // null check.
    CreateImplicitSurfaces();
    ResetStates();
    return D3D_OK;
}

ULONG DeviceCore::AddRef()
{
    return ++m_Refs;
}

ULONG DeviceCore::Release()
{
    if (m_Refs == 0)
        return 0;
    const ULONG left = --m_Refs;
    // The flag stops a second teardown if releasing the objects below takes the count up and back
    // to zero again.
    if (left == 0 && !m_ShuttingDown)
    {
        m_ShuttingDown = true;
        m_Recording.reset();
        m_Blocks.Clear();
        // Bindings go first because the render target or depth buffer in m_State may be one of the
        // two surfaces deleted next.
        ReleaseBindings();
        delete m_BackBuffer;
        delete m_AutoDepth;
        m_BackBuffer = m_AutoDepth = nullptr;
        // Called here and not in the destructor, where a virtual call would no longer reach the
        // back-end's override.
        BackendShutdown();
        delete this;
    }
    return left;
}

HRESULT DeviceCore::TakeFailure(Call call)
{
    return m_Direct3D.TakeFailure(call);
}

bool DeviceCore::SaveScreenshot(const char* path)
{
    Tprintf("ERROR> Can't save the screenshot '%s': this device draws no pixels\n", path ? path : "");
    return false;
}

unsigned DeviceCore::CountResources(D3DPOOL pool) const
{
    unsigned count = 0;
    // The device's own back buffer and depth surface are left out, so the count covers just what
    // was created on request.
    for (const ResourceCore* resource : m_Resources)
        if (resource->Pool() == pool && resource != m_BackBuffer && resource != m_AutoDepth)
            ++count;
    return count;
}

// A back buffer count of 0 passes here, but the constructor and Reset have already turned it into
// 1; 1 to 3 are accepted.
HRESULT DeviceCore::ValidateParameters(const D3DPRESENT_PARAMETERS& p) const
{
    if (p.BackBufferWidth == 0 || p.BackBufferHeight == 0 || !IsRenderTargetFormat(p.BackBufferFormat) ||
        p.BackBufferCount > 3 || p.SwapEffect < D3DSWAPEFFECT_DISCARD || p.SwapEffect > D3DSWAPEFFECT_COPY ||
        (p.EnableAutoDepthStencil && !IsDepthFormat(p.AutoDepthStencilFormat)))
        return D3DERR_INVALIDCALL;
    if (FAILED(m_Direct3D.CheckDeviceMultiSampleType(D3DADAPTER_DEFAULT, m_Type, p.BackBufferFormat,
                                                     p.Windowed, p.MultiSampleType)))
        return D3DERR_INVALIDCALL;
    if (!p.Windowed)
    {
        // Full screen needs an adapter mode with exactly this width, height and format; the
        // refresh rate is not compared.
        const UINT count = m_Direct3D.GetAdapterModeCount(D3DADAPTER_DEFAULT);
        bool listed = false;
        for (UINT i = 0; i < count && !listed; ++i)
        {
            D3DDISPLAYMODE mode{};
            m_Direct3D.EnumAdapterModes(D3DADAPTER_DEFAULT, i, &mode);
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
    // The device keeps plain pointers to its two implicit surfaces and deletes them itself, in
    // Release and in Reset.
    m_BackBuffer = new SurfaceResource(*this, D3DUSAGE_RENDERTARGET, m_Parameters.BackBufferWidth,
                                       m_Parameters.BackBufferHeight, m_Parameters.BackBufferFormat,
                                       m_Parameters.MultiSampleType);
    m_BackBuffer->SetOwnedByDevice();
    m_BackBuffer->ReleaseExternal();
    if (m_Parameters.EnableAutoDepthStencil)
    {
        m_AutoDepth = new SurfaceResource(*this, D3DUSAGE_DEPTHSTENCIL, m_Parameters.BackBufferWidth,
                                          m_Parameters.BackBufferHeight, m_Parameters.AutoDepthStencilFormat,
                                          m_Parameters.MultiSampleType);
        m_AutoDepth->SetOwnedByDevice();
        m_AutoDepth->ReleaseExternal();
    }
}

// Clears each pointer after unbinding it, so a second call does nothing. Reset relies on this: it
// calls this directly and again through ResetStates.
void DeviceCore::ReleaseBindings()
{
    for (IDirect3DBaseTexture8*& texture : m_State.textures)
    {
        if (texture)
            ResourceOf(texture).Unbind();
        texture = nullptr;
    }
    if (m_State.streamSource)
        static_cast<VertexBuffer*>(m_State.streamSource)->Unbind();
    if (m_State.indices)
        static_cast<IndexBuffer*>(m_State.indices)->Unbind();
    if (m_State.renderTarget)
        ResourceOf(m_State.renderTarget).Unbind();
    if (m_State.depthStencil)
        ResourceOf(m_State.depthStencil).Unbind();
    m_State.streamSource = nullptr;
    m_State.indices = nullptr;
    m_State.renderTarget = m_State.depthStencil = nullptr;
}

void DeviceCore::Rebind(ResourceCore* oldResource, ResourceCore* newResource)
{
    // Binds the new resource before unbinding the old one, so setting the same resource again
    // never leaves it unbound in between.
    if (newResource)
        newResource->Bind();
    if (oldResource)
        oldResource->Unbind();
}

void DeviceCore::ResetStates()
{
    ReleaseBindings();
    DeviceState& s = m_State;
    // Render states not named below start at 0.
    s.renderStates.fill(0);
    auto rs = [&s](D3DRENDERSTATETYPE state, DWORD value) { s.renderStates[state] = value; };
    // Depth testing starts enabled only when the device has a depth surface of its own to test
    // against.
    rs(D3DRS_ZENABLE, m_Parameters.EnableAutoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE);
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
    rs(D3DRS_SOFTWAREVERTEXPROCESSING,
       (m_BehaviorFlags & D3DCREATE_SOFTWARE_VERTEXPROCESSING) ? TRUE : FALSE);
    rs(D3DRS_MULTISAMPLEANTIALIAS, TRUE);
    rs(D3DRS_COLORWRITEENABLE, 0xF);
    for (DWORD stage = 0; stage < D3D8_TEXTURE_STAGE_COUNT; ++stage)
    {
        auto& t = s.stageStates[stage];
        t.fill(0);
        // Stage 0 multiplies the texture colour by the incoming colour and takes alpha from the
        // texture; the later stages start disabled.
        t[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        t[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        t[D3DTSS_COLORARG2] = D3DTA_CURRENT;
        t[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        t[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        t[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        // Each stage reads the texture coordinate set of its own number, so stage 2 uses set 2.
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
    // With 0 here CheckDraw refuses every draw until a vertex shader or vertex format is set.
    s.vertexShader = 0;
    for (auto& constant : s.shaderConstants)
        constant.fill(0.0f);
    s.streamStride = 0;
    s.baseVertexIndex = 0;
    // The pointer is stored directly because ReleaseBindings has already emptied the slot; Bind
    // matches the Unbind made there later.
    s.renderTarget = &m_BackBuffer->Image();
    m_BackBuffer->Bind();
    // Without an automatic depth surface the slot keeps the null that ReleaseBindings left.
    if (m_AutoDepth)
    {
        s.depthStencil = &m_AutoDepth->Image();
        m_AutoDepth->Bind();
    }
    s.viewport = D3DVIEWPORT8{0, 0, m_Parameters.BackBufferWidth, m_Parameters.BackBufferHeight, 0.0f, 1.0f};
}

// ---------------------------------------------------------------- device level

HRESULT DeviceCore::TestCooperativeLevel()
{
    switch (m_Level)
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
    *caps = m_Caps;
    return D3D_OK;
}

// Calls made with null parameters, during state block recording or while the device is lost are
// turned away without changing anything. Any later failure leaves the device in the NotReset
// level.
HRESULT DeviceCore::Reset(D3DPRESENT_PARAMETERS* parameters)
{
    if (!parameters || Recording())
        return D3DERR_INVALIDCALL;
    if (m_Level == CooperativeLevel::Lost)
        return D3DERR_DEVICELOST;
    // Works on a copy, so a count of 0 raised to 1 is not written back to the caller.
    D3DPRESENT_PARAMETERS wanted = *parameters;
    if (wanted.BackBufferCount == 0)
        wanted.BackBufferCount = 1;
    HRESULT result = TakeFailure(Call::Reset);
    if (SUCCEEDED(result))
        result = ValidateParameters(wanted);
    if (SUCCEEDED(result))
    {
        unsigned held = 0;
        // Default-pool resources that are still referenced block the reset; resources in other
        // pools do not count.
        for (const ResourceCore* resource : m_Resources)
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
        // Bindings and surfaces are still untouched here, but Present fails and draws are skipped
        // until a later Reset succeeds.
        m_Level = CooperativeLevel::NotReset;
        return result;
    }
    ReleaseBindings();
    delete m_BackBuffer;
    delete m_AutoDepth;
    m_BackBuffer = m_AutoDepth = nullptr;
    result = BackendReset(wanted);
    // On failure m_Parameters keeps the previous values, so the surfaces and viewport below are
    // rebuilt at the old size and the device always has a back buffer.
    if (SUCCEEDED(result))
        m_Parameters = wanted;
    CreateImplicitSurfaces();
    ResetStates();
    m_InScene = false;
    m_Level = SUCCEEDED(result) ? CooperativeLevel::Ready : CooperativeLevel::NotReset;
    return result;
}

HRESULT DeviceCore::Present(const RECT*, const RECT*, HWND, const RGNDATA*)
{
    // An injected failure is taken first, so it is reported even when the device is not ready.
    const HRESULT failure = TakeFailure(Call::Present);
    if (FAILED(failure))
        return failure;
    if (m_Level != CooperativeLevel::Ready)
        return D3DERR_DEVICELOST;
    return BackendPresent();
}

} // namespace D3D8
