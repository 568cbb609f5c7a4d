// The display manager's shadows: the depth shadow map and its textures, the caster pass drawn from
// the light through an orthographic projection fitted around the scene box, and the receiver stages
// that sample the map through four projective matrices half a texel apart.
#include "DeviceMatrix.h"

#include "New3D/DX8DisplayManager.h"
#include "New3D/DX8RenderManager.h"
#include "New3D/DX8TextureLoosable.h"
#include "System/Log.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace New3D
{

namespace
{

// Tried from first to last, and the first format the device accepts is used. The names must stay
// in the same order as the formats, and the counts 3 and 7 passed by CreateDepthShadowMap must
// match the array lengths.
const D3DFORMAT kRenderTargetFormats[] = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R8G8B8};
const char* const kRenderTargetNames[] = {"D3DFMT_A8R8G8B8", "D3DFMT_X8R8G8B8", "D3DFMT_R8G8B8"};
const D3DFORMAT kDepthFormats[] = {D3DFMT_D24S8, D3DFMT_D32,     D3DFMT_D24X8,       D3DFMT_D16,
                                   D3DFMT_D15S1, D3DFMT_D24X4S4, D3DFMT_D16_LOCKABLE};
const char* const kDepthNames[] = {"D3DFMT_D24S8", "D3DFMT_D32",     "D3DFMT_D24X8",       "D3DFMT_D16",
                                   "D3DFMT_D15S1", "D3DFMT_D24X4S4", "D3DFMT_D16_LOCKABLE"};

// The low 8 bits of the channel times 255, truncated.
std::uint32_t ChannelByte(float channel)
{
    // Values above 1 wrap instead of being clamped: 0.5 gives 127, but 1.5 gives 382, whose low
    // byte is 126.
    const float scaled = channel * 255.0f;
    // Converting NaN, infinity or a number beyond the 32-bit range to an integer is undefined, so
    // these give 0.
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 2147483648.0f)
        return 0;
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(scaled)) & 0xFF;
}

IDirect3DDevice8* Device()
{
    const DX8RenderManager* renderManager = DX8RenderManager::Inst();
    return renderManager ? renderManager->GetDirect3DDevice() : nullptr;
}

} // namespace

// The direction is the way the light travels. BeginShadowCasterPass steps back along it by a
// distance and relies on its length being 1.
void DX8DisplayManager::SetShadowLightDirection(Math::Vec3 direction)
{
    direction.Normalize();
    m_LightDirection = direction;
}

// Writes the single texel of the shadow colour texture. Before CreateDepthShadowMap has made that
// texture the call does nothing, and m_ShadowColor is not changed here.
void DX8DisplayManager::SetShadowColor(Math::Color color)
{
    if (!m_ShadowColorTexture)
        return;
    D3DLOCKED_RECT locked{};
    if (FAILED(m_ShadowColorTexture->LockRect(0, &locked, nullptr, 0)))
        return;
    *static_cast<std::uint32_t*>(locked.pBits) =
        0xFF000000u | ChannelByte(color.r) << 16 | ChannelByte(color.g) << 8 | ChannelByte(color.b);
    m_ShadowColorTexture->UnlockRect(0);
}

// Used when no format fits or a required capability is absent. Other failures in
// CreateDepthShadowMap just return false, so a later call can try again.
void DX8DisplayManager::DisableShadows()
{
    m_CastShadows = false;
    m_ShadowsSupported = false;
}

// Looks for the first usable format and hands the creation to a DX8TextureLoosable, which gets the
// address of the caller's texture pointer. True means that a format was found; whether the texture
// exists has to be read from that pointer. The render manager must exist, which the caller has
// established by getting a device from it.
bool DX8DisplayManager::CreateShadowTexture(unsigned usage, const char* kind, const D3DFORMAT* formats,
                                            const char* const* names, unsigned formatCount,
                                            std::unique_ptr<DX8TextureLoosable>& owner,
                                            IDirect3DTexture8** texture, const char* failureLine)
{
    IDirect3D8* direct3D = DX8RenderManager::Inst()->GetDirect3D();
    for (unsigned f = 0; f < formatCount; ++f)
    {
        Tprintf("DEBUG> Checking for shadow %s target %s... ", kind, names[f]);
        if (!direct3D || FAILED(direct3D->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, usage,
                                                            D3DRTYPE_TEXTURE, formats[f])))
        {
            Tprintf("Failed.\n");
            continue;
        }
        Tprintf("Ok.\n");
        // An owner whose texture could not be made is replaced, not stacked.
        owner.reset();
        owner = std::make_unique<DX8TextureLoosable>(m_ShadowMapSize, m_ShadowMapSize, 1, usage, formats[f],
                                                     D3DPOOL_DEFAULT, texture);
        return true;
    }
    Tprintf("%s", failureLine);
    DisableShadows();
    return false;
}

// Makes whatever is still absent: the colour target, the depth texture, their surfaces and the
// shadow colour texel. Parts that exist are kept, so it can be called again after a failure.
bool DX8DisplayManager::CreateDepthShadowMap()
{
    IDirect3DDevice8* device = Device();
    if (!device)
        return false;
    D3DCAPS8 caps{};
    if (!m_ColorTargetTexture)
    {
        if (FAILED(device->GetDeviceCaps(&caps)))
            return false;
        // The map is square, so the smaller limit decides: limits of 4096 and 2048 cut a 4096 map
        // to 2048. This happens before either texture is made, because the colour and depth
        // surfaces share m_ShadowMapSize.
        const unsigned largest = std::min(caps.MaxTextureWidth, caps.MaxTextureHeight);
        if (caps.MaxTextureWidth < m_ShadowMapSize || caps.MaxTextureHeight < m_ShadowMapSize)
        {
            Tprintf("DEBUG> Device don't support texture size of %d, passing to %d (%d %d)\n",
                    int(m_ShadowMapSize), int(largest), int(caps.MaxTextureWidth),
                    int(caps.MaxTextureHeight));
            m_ShadowMapSize = largest;
        }
        if (!CreateShadowTexture(D3DUSAGE_RENDERTARGET, "render", kRenderTargetFormats, kRenderTargetNames, 3,
                                 m_ColorTargetOwner, &m_ColorTargetTexture,
                                 "DEBUG > DisplayManager failed check for render target\n"))
            return false;
    }
    if (!m_ColorTargetSurface && m_ColorTargetOwner)
        m_ColorTargetOwner->AddSurfaceLevel(0, &m_ColorTargetSurface);
    if (!m_DepthTexture && !CreateShadowTexture(D3DUSAGE_DEPTHSTENCIL, "depth", kDepthFormats, kDepthNames, 7,
                                                m_DepthTextureOwner, &m_DepthTexture,
                                                "DEBUG > DisplayManager failed check for depth target\n"))
        return false;
    if (!m_DepthSurface && m_DepthTextureOwner)
        m_DepthTextureOwner->AddSurfaceLevel(0, &m_DepthSurface);
    if (!m_ShadowColorTexture)
    {
        if (FAILED(device->GetDeviceCaps(&caps)))
            return false;
        if (!(caps.PrimitiveMiscCaps & D3DPMISCCAPS_TSSARGTEMP))
        {
            Tprintf("DEBUG> D3DTA_TEMP required by shadow not present, shadow disabled.\n");
            DisableShadows();
            return false;
        }
        if (FAILED(
                device->CreateTexture(1, 1, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &m_ShadowColorTexture)))
        {
            Tprintf("DEBUG > DisplayManager failed to create the shadow colour texture\n");
            m_ShadowColorTexture = nullptr;
            return false;
        }
        // A new texture has undefined contents, so the current colour is written at once.
        SetShadowColor(m_ShadowColor);
    }
    return true;
}

// Redirects drawing into the shadow map, as seen from the light, and prepares the matrices for the
// receivers. True obliges the caller to call EndShadowCasterPass; on false the frame's scene is
// open and the old target is in place.
bool DX8DisplayManager::BeginShadowCasterPass()
{
    DX8RenderManager* renderManager = DX8RenderManager::Inst();
    IDirect3DDevice8* device = Device();
    // A degenerate light projection or no target to draw the depths into: no shadow passes.
    if (!device || m_SceneBox.IsEmpty() || !m_ColorTargetSurface || !m_DepthSurface)
        return false;

    // The render target is changed between scenes, so the frame's scene is closed first.
    renderManager->EndFrame();
    const Math::Vec3 centre = (m_SceneBox.min + m_SceneBox.max) * 0.5f;
    // The box's diagonal bounds it from any direction. For a box of 20 x 40 x 40 it is 60: the eye
    // stands 31 from the centre, the box lies between depths 1 and 61, and the projection spans
    // -30 to 30, whichever way the light points.
    const float extent = (m_SceneBox.max - m_SceneBox.min).Length();
    const Math::Vec3 eye = centre - m_LightDirection * (extent * 0.5f + 1.0f);
    const float zNear = 1.0f;
    const float zFar = extent + 1.0f;

    m_SavedProjection = renderManager->GetProjectionTransform();
    m_SavedView = renderManager->GetViewTransform();
    // Both getters add a reference, which is released in EndShadowCasterPass or in the failure
    // branch below.
    device->GetRenderTarget(&m_SavedRenderTarget);
    device->GetDepthStencilSurface(&m_SavedDepthSurface);

    if (FAILED(device->SetRenderTarget(m_ColorTargetSurface, m_DepthSurface)))
    {
        for (IDirect3DSurface8** saved : {&m_SavedRenderTarget, &m_SavedDepthSurface})
        {
            if (*saved)
                (*saved)->Release();
            *saved = nullptr;
        }
        // The view and projection have not been changed yet, so reopening the scene is enough to
        // undo the start.
        renderManager->StartFrame();
        return false;
    }

    // The four offsets lie half a texel to each side of 0.5, so neighbouring samples are one texel
    // apart. For a 1024 map, a is about 0.49951 and b about 0.50049.
    const float size = static_cast<float>(m_ShadowMapSize);
    const float a = 0.5f - 0.5f / size;
    const float b = 0.5f + 0.5f / size;
    const float offsets[4][2] = {{a, a}, {b, a}, {b, b}, {a, b}};

    // The view matrix is the inverse of the light's placement: the basis vectors become columns,
    // which inverts a pure rotation, and the last row moves the eye to the origin.
    const Math::Mat4 basis = Math::Mat4::MakeLookat(centre, eye, Math::V3_Z);
    const Math::Vec3 x = basis.GetVector(0), y = basis.GetVector(1), z = basis.GetVector(2);
    Math::Mat4 view;
    view.m[0][0] = x.x, view.m[0][1] = y.x, view.m[0][2] = z.x, view.m[0][3] = 0.0f;
    view.m[1][0] = x.y, view.m[1][1] = y.y, view.m[1][2] = z.y, view.m[1][3] = 0.0f;
    view.m[2][0] = x.z, view.m[2][1] = y.z, view.m[2][2] = z.z, view.m[2][3] = 0.0f;
    view.m[3][0] = -x.Dot(eye), view.m[3][1] = -y.Dot(eye), view.m[3][2] = -z.Dot(eye), view.m[3][3] = 1.0f;
    const Math::Mat4 projection =
        Math::Mat4::MakeOrtho(-extent / 2, extent / 2, -extent / 2, extent / 2, zNear, zFar);
    const Math::Mat4 cameraToWorld = m_SavedView.Inversed();
    for (unsigned i = 0; i < 4; ++i)
    {
        // Takes projected coordinates to texture coordinates: x from -1..1 to about 0..1, and y
        // likewise but flipped, since texture rows run downwards. Depth is scaled and shifted, so
        // 0.5 becomes 8388608 - 70000 = 8318608.
        Math::Mat4 bias;
        bias.m[0][0] = 0.5f;
        bias.m[1][1] = -0.5f;
        bias.m[2][2] = 16777216.0f;
        bias.m[3][0] = offsets[i][0];
        bias.m[3][1] = offsets[i][1];
        bias.m[3][2] = -70000.0f;
        // Row vectors are used, so the factors apply from left to right: view, projection, bias.
        m_WorldToShadow[i] = view * projection * bias;
        // For positions already in camera space: back to world with the inverse of the saved
        // camera view, then on to the shadow map.
        m_CameraToShadow[i] = cameraToWorld * m_WorldToShadow[i];
    }

    // Comes after SetRenderTarget, so it is the shadow map's depth that is cleared and not the
    // screen's.
    renderManager->ClearBackBuffer(D3DCLEAR_ZBUFFER);
    renderManager->SetProjectionTransform(projection);
    renderManager->SetViewTransform(view);
    // Read before the settings are changed below, for EndShadowCasterPass to put back.
    m_SavedLighting = renderManager->GetLightingEnabled();
    m_SavedShadeMode = renderManager->GetShadeMode();
    m_SavedColorWrite = renderManager->GetColorWriteEnable();
    // Depth only.
    renderManager->SetLightingEnabled(false);
    renderManager->SetShadeMode(ShadeMode::Flat);
    renderManager->SetColorWriteEnable(0);
    renderManager->StartFrame();
    return true;
}

// Undoes BeginShadowCasterPass and may only follow a call of it that returned true, as the saved
// members are filled there. The target is switched between EndFrame and StartFrame, and the saved
// references are released once the device has its surfaces back.
void DX8DisplayManager::EndShadowCasterPass()
{
    DX8RenderManager* renderManager = DX8RenderManager::Inst();
    renderManager->EndFrame();
    Device()->SetRenderTarget(m_SavedRenderTarget, m_SavedDepthSurface);
    for (IDirect3DSurface8** saved : {&m_SavedRenderTarget, &m_SavedDepthSurface})
    {
        if (*saved)
            (*saved)->Release();
        *saved = nullptr;
    }
    renderManager->SetProjectionTransform(m_SavedProjection);
    renderManager->SetViewTransform(m_SavedView);
    renderManager->SetLightingEnabled(m_SavedLighting);
    renderManager->SetShadeMode(m_SavedShadeMode);
    renderManager->SetColorWriteEnable(m_SavedColorWrite);
    renderManager->StartFrame();
}

// Puts the same depth map on stages 1 to 4, each with its own offset matrix, and the shadow colour
// on stage 5. Needs the matrices from the BeginShadowCasterPass of this frame.
void DX8DisplayManager::BindShadowReceiverStages()
{
    const DX8RenderManager* renderManager = DX8RenderManager::Inst();
    IDirect3DDevice8* device = Device();
    for (unsigned i = 0; i < 4; ++i)
    {
        device->SetTexture(1 + i, m_DepthTexture);
        const D3DMATRIX matrix = ToDeviceMatrix(m_CameraToShadow[i]);
        device->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(D3DTS_TEXTURE1 + i), &matrix);
    }
    device->SetTexture(5, m_ShadowColorTexture);
    if (!renderManager->HasVertexShader())
        return;
    for (unsigned i = 0; i < 4; ++i)
    {
        // Transposed so that each constant register holds what one output coordinate needs for a
        // dot product with the position. The four matrices fill registers 22 to 37, four apiece,
        // and start from world space, unlike the texture transforms above.
        const Math::Mat4 transposed = m_WorldToShadow[i].Transposed();
        device->SetVertexShaderConstant(22 + 4 * i, transposed.m, 4);
    }
}

// Takes the depth map off the stages so that the next caster pass can render into it again, and
// returns stages 1 to 4 to their own texture coordinates without a transform. Otherwise later
// multi-textured drawing would still be projected from the light.
void DX8DisplayManager::UnbindShadowReceiverStages()
{
    IDirect3DDevice8* device = Device();
    for (DWORD stage = 1; stage <= 4; ++stage)
    {
        device->SetTexture(stage, nullptr);
        device->SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, stage);
        device->SetTextureStageState(stage, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    }
    device->SetTexture(5, nullptr);
}

} // namespace New3D
