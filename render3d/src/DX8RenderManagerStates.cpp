// The render manager's cache of transforms, lights and render states, sent to the device lazily.
#include "DeviceMatrix.h"

#include "New3D/ColorConversion.h"
#include "New3D/DX8Material.h"
#include "New3D/DX8RenderManager.h"
#include "New3D/MaterialData.h"
#include "System/Log.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace New3D
{

namespace
{

// Keeps the wanted transforms, lights, colours and modes in members and sends changes to the
// device only when a draw needs them. Most setters compare with the stored value, store the new
// one and raise a bit in m_DirtyStates; ApplyStates then sends the groups whose bits are up and
// clears them all. A few setters, such as SetViewport and ForceZBufferDisable, write to the device
// at once. Light slots need two steps: the caller fills them through GetLightSlots, then
// UpdateLights turns them into device lights for ApplyStates to send. With vertex shaders present,
// the same data is mirrored into shader constants.
DWORD Truncate(float value)
{
    return value > 0.0f ? static_cast<DWORD>(value) : 0;
}

} // namespace

void DX8RenderManager::SetViewTransform(const Math::Mat4& view)
{
    // Compared byte by byte, so 0.0 and -0.0 count as different; that costs one needless resend
    // and nothing else.
    if (std::memcmp(&view, &m_View, sizeof(Math::Mat4)) == 0)
        return;
    m_View = view;
    m_DirtyStates |= DirtyTransforms;
}

void DX8RenderManager::SetProjectionTransform(const Math::Mat4& projection)
{
    if (std::memcmp(&projection, &m_Projection, sizeof(Math::Mat4)) == 0)
        return;
    m_Projection = projection;
    // Shares its bit with the view, since the shaders need the product of the two.
    m_DirtyStates |= DirtyTransforms;
}

void DX8RenderManager::SetViewOrg(const Math::Vec3& origin)
{
    // Register 42 is written at once instead of waiting for ApplyStates. The member is stored in
    // any case, because UpdateFrustum reads it.
    if (m_HasVertexShader && m_Device && origin != m_ViewOrg)
    {
        const float constant[4] = {origin.x, origin.y, origin.z, 0.0f};
        m_Device->SetVertexShaderConstant(42, constant, 1);
    }
    m_ViewOrg = origin;
}

void DX8RenderManager::SetViewport(const Math::Vec2& origin, const Math::Vec2& size)
{
    m_ViewportOrigin = origin;
    m_ViewportSize = size;
    UpdateDeviceViewport();
    if (m_Device)
        m_Device->SetViewport(&m_DeviceViewport);
}

// Turns the stored fractions into pixels: on 800 x 600, origin (0.5, 0) and size (0.5, 1) give X
// 400, Y 0, width 400 and height 600. Only the structure is filled; SetViewport sends it. Negative
// products become 0, and so does everything without display info.
void DX8RenderManager::UpdateDeviceViewport()
{
    const float width = static_cast<float>(m_DisplayInfo ? m_DisplayInfo->Width : 0);
    const float height = static_cast<float>(m_DisplayInfo ? m_DisplayInfo->Height : 0);
    m_DeviceViewport.X = Truncate(width * m_ViewportOrigin.x);
    m_DeviceViewport.Y = Truncate(height * m_ViewportOrigin.y);
    m_DeviceViewport.Width = Truncate(width * m_ViewportSize.x);
    m_DeviceViewport.Height = Truncate(height * m_ViewportSize.y);
    m_DeviceViewport.MinZ = 0.0f;
    m_DeviceViewport.MaxZ = 1.0f;
}

void DX8RenderManager::GetViewport(Math::Vec2& origin, Math::Vec2& size) const
{
    origin = m_ViewportOrigin;
    size = m_ViewportSize;
}

// Works from the stored view, projection and view origin, so these must be set first. The first
// two arguments are ignored.
void DX8RenderManager::UpdateFrustum(float, float, float zNear, float zFar)
{
    m_Frustum.Update(m_View * m_Projection, m_ViewOrg, zNear, zFar);
}

// The caller writes through the returned pointer, which cannot be noticed here, so the lighting
// counts as changed on every call. Fetch the pointer anew for each change instead of keeping it,
// and call UpdateLights after filling the slots.
LightData* DX8RenderManager::GetLightSlots()
{
    m_DirtyStates |= DirtyLighting;
    return m_LightSlots;
}

void DX8RenderManager::SetNumUsedLightSlots(unsigned count)
{
    // More would read past the eight slots.
    count = std::min(count, NumLightSlots);
    if (count == m_NumUsedLightSlots)
        return;
    m_NumUsedLightSlots = count;
    m_DirtyStates |= DirtyLightCount;
}

// Converts only the slots in use, so the count has to be set before. The results reach the device
// in ApplyStates, under the lighting bit.
void DX8RenderManager::UpdateLights()
{
    for (unsigned n = 0; n < m_NumUsedLightSlots; ++n)
    {
        const LightData& slot = m_LightSlots[n];
        D3DLIGHT8& light = m_DeviceLights[n];
        // Cleared first, so nothing remains from a light of another type that used the slot
        // before.
        light = D3DLIGHT8{};
        const bool negative = (slot.Flags & LightData::Negative) != 0;
        light.Diffuse = ConvertFromDXColor(slot.Diffuse, negative);
        light.Specular = ConvertFromDXColor(slot.Specular, negative);
        light.Ambient = ConvertFromDXColor(slot.Ambient, negative);
        const D3DVECTOR position{slot.Position[0], slot.Position[1], slot.Position[2]};
        const D3DVECTOR direction{slot.Direction[0], slot.Direction[1], slot.Direction[2]};
        const bool hasDirection = (slot.Flags & LightData::HasDirection) != 0;
        const bool hasPosition = (slot.Flags & LightData::HasPosition) != 0;
        // The flags choose the type: position and direction make a spot, position alone a point
        // light, and no position a directional light.
        if (hasPosition)
        {
            light.Type = hasDirection ? D3DLIGHT_SPOT : D3DLIGHT_POINT;
            light.Position = position;
            light.Range = 10000.0f;
            light.Attenuation0 = slot.Attenuation[0];
            light.Attenuation1 = slot.Attenuation[1];
            light.Attenuation2 = slot.Attenuation[2];
            if (hasDirection)
            {
                light.Falloff = 1.0f;
                light.Direction = direction;
                // Equal inner and outer angles leave no soft rim. A cosine of 0.5 gives about
                // 1.047 radians; values outside -1 to 1 would give NaN.
                light.Theta = light.Phi = std::acos(slot.ConeCosine);
            }
        }
        else
        {
            light.Type = D3DLIGHT_DIRECTIONAL;
            light.Direction = direction;
            light.Range = 0.0f;
        }
    }
}

void DX8RenderManager::SetAmbientColor(const Math::Color& color)
{
    if (std::memcmp(&color, &m_AmbientColor, sizeof(Math::Color)) == 0)
        return;
    m_AmbientColor = color;
    m_DirtyStates |= DirtyLighting;
}

// Takes the member by reference, so one body serves all the on/off setters; an unchanged value
// raises no bit.
void DX8RenderManager::SetBinaryState(bool& field, bool value, std::uint32_t bits)
{
    if (field == value)
        return;
    field = value;
    m_DirtyStates |= bits;
}

void DX8RenderManager::SetLightingEnabled(bool enabled)
{
    SetBinaryState(m_LightingEnabled, enabled, DirtyLighting);
}

void DX8RenderManager::SetFogEnabled(bool enabled)
{
    SetBinaryState(m_FogEnabled, enabled, DirtyFog);
}

void DX8RenderManager::SetFogParams(const float& start, const float& end, const Math::Color& color)
{
    if (start == m_FogRange.x && end == m_FogRange.y &&
        std::memcmp(&color, &m_FogColor, sizeof(Math::Color)) == 0)
        return;
    m_FogRange = Math::Vec2(start, end);
    m_FogColor = color;
    m_DirtyStates |= DirtyFog;
}

void DX8RenderManager::SetShadeMode(ShadeMode mode)
{
    if (mode == m_ShadeMode)
        return;
    m_ShadeMode = mode;
    m_DirtyStates |= DirtyShadeMode;
}

void DX8RenderManager::SetColorWriteEnable(unsigned char mask)
{
    if (mask == m_ColorWriteMask)
        return;
    m_ColorWriteMask = mask;
    m_DirtyStates |= DirtyColorWrite;
}

void DX8RenderManager::SetReceiveShadow(bool receive)
{
    SetBinaryState(m_ReceiveShadow, receive, DirtyReceiveShadow);
}

void DX8RenderManager::SetDisableCulling(bool disable)
{
    // Raises the material bit, so the next ApplyStates binds the material again with the new
    // setting.
    SetBinaryState(m_DisableCulling, disable, DirtyMaterial);
}

void DX8RenderManager::SetRenderMode(RenderMode mode)
{
    if (mode == m_RenderMode)
        return;
    m_RenderMode = mode;
    m_DirtyStates |= DirtyDebug;
}

void DX8RenderManager::SetDrawMeshes(bool draw)
{
    SetBinaryState(m_DrawMeshes, draw, DirtyDebug);
}

void DX8RenderManager::SetDrawNormals(bool draw)
{
    SetBinaryState(m_DrawNormals, draw, DirtyDebug);
}

void DX8RenderManager::SetDrawVertices(bool draw)
{
    SetBinaryState(m_DrawVertices, draw, DirtyDebug);
}

// Acts at once and also keeps the flag, because ApplyStates must repeat the override after each
// material bind. Switching it off puts back depth test, depth writes and the less-or-equal
// comparison.
void DX8RenderManager::ForceZBufferDisable(bool off)
{
    m_DepthTestForcedOff = off;
    if (!m_Device)
        return;
    m_Device->SetRenderState(D3DRS_ZENABLE, off ? FALSE : TRUE);
    m_Device->SetRenderState(D3DRS_ZWRITEENABLE, off ? FALSE : TRUE);
    m_Device->SetRenderState(D3DRS_ZFUNC, off ? D3DCMP_ALWAYS : D3DCMP_LESSEQUAL);
}

void DX8RenderManager::SetShadowDirection(const Math::Vec3&) {}

void DX8RenderManager::SetCurrentMaterial(DX8Material* material, float blendFactor)
{
    // A null material is refused and the previous one stays current.
    if (!material)
    {
        Tprintf("ERROR> A draw needs a current material: none given\n");
        return;
    }
    if (material == m_CurrentMaterial && blendFactor == m_BlendFactor)
        return;
    // The tag holds the number of the frame in which the material was last queued. A material
    // chosen for three objects in frame 7 gets tag 7 the first time and is not queued again.
    if (material->NeedsUpdate() && material->GetTag() != static_cast<int>(m_MaterialFrame))
    {
        material->SetTag(static_cast<int>(m_MaterialFrame));
        m_MaterialQueue.push_back(material);
    }
    m_DirtyStates |= DirtyMaterial;
    m_CurrentMaterial = material;
    m_BlendFactor = blendFactor;
}

void DX8RenderManager::MaterialsUpdate(float dt)
{
    for (DX8Material* material : m_MaterialQueue)
        material->Update(dt);
    m_MaterialQueue.clear();
    // The new number makes all earlier tags stale, so the materials can be queued again in the
    // next frame.
    ++m_MaterialFrame;
}

// Spreads a packed colour over the four floats of one register. The device is not tested, so call
// it only when there is one.
void DX8RenderManager::SetShaderConstantColor(DWORD reg, std::uint32_t color)
{
    const D3DCOLORVALUE value = ConvertFromDXColor(color, false);
    m_Device->SetVertexShaderConstant(reg, &value, 1);
}

// Brings the device up to date for one pass, and needs a valid device. vertexShader is either a
// vertex format or a shader handle. The order matters: the material is bound first, then the fade
// and the forced depth states override what it set.
void DX8RenderManager::ApplyStates(std::uint32_t vertexShader, unsigned pass, bool shadowFlag,
                                   bool shaderPass)
{
    if (vertexShader != m_CurrentVertexShader)
    {
        m_Device->SetVertexShader(vertexShader);
        m_CurrentVertexShader = vertexShader;
    }

    if (m_DirtyStates & DirtyTransforms)
    {
        const D3DMATRIX view = ToDeviceMatrix(m_View), projection = ToDeviceMatrix(m_Projection);
        m_Device->SetTransform(D3DTS_VIEW, &view);
        m_Device->SetTransform(D3DTS_PROJECTION, &projection);
        if (m_HasVertexShader)
        {
            // Fills registers 1 to 4, transposed so that each register holds what one dot product
            // of the shader needs.
            const Math::Mat4 viewProjection = (m_View * m_Projection).Transposed();
            m_Device->SetVertexShaderConstant(1, viewProjection.m, 4);
        }
    }

    if (m_DirtyStates & DirtyLightCount)
    {
        // Goes through all slots, not just those in use, so that lights left over from a higher
        // count are switched off.
        for (unsigned n = 0; n < NumLightSlots; ++n)
            m_Device->LightEnable(n, n < m_NumUsedLightSlots ? TRUE : FALSE);
    }

    if (m_DirtyStates & DirtyLighting)
    {
        m_Device->SetRenderState(D3DRS_LIGHTING, m_LightingEnabled ? TRUE : FALSE);
        // With lighting off the lights are not sent. Switching it on raises the lighting bit, so
        // they go out then.
        if (m_LightingEnabled)
        {
            m_Device->SetRenderState(D3DRS_AMBIENT, m_AmbientColor.ToARGB());
            if (m_HasVertexShader)
                m_Device->SetVertexShaderConstant(17, &m_AmbientColor, 1);
            for (unsigned n = 0; n < m_NumUsedLightSlots; ++n)
                m_Device->SetLight(n, &m_DeviceLights[n]);
            // The skinning shaders light with the first three slots.
            for (unsigned n = 0; m_HasVertexShader && n < 3; ++n)
            {
                const LightData& slot = m_LightSlots[n];
                // Four registers a light, holding direction, ambient, diffuse and specular: light
                // 0 uses 5 to 8, light 1 uses 9 to 12 and light 2 uses 13 to 16.
                const DWORD first = 5 + 4 * n;
                m_Device->SetVertexShaderConstant(first, slot.Direction, 1);
                if (n < m_NumUsedLightSlots)
                {
                    SetShaderConstantColor(first + 1, slot.Ambient);
                    SetShaderConstantColor(first + 2, slot.Diffuse);
                    SetShaderConstantColor(first + 3, slot.Specular);
                }
                else
                {
                    // Zero colours make an unused light add nothing, since the shaders do not look
                    // at the light count.
                    const float zero[12] = {};
                    m_Device->SetVertexShaderConstant(first + 1, zero, 3);
                }
            }
        }
    }

    // Other shade modes are stored but leave the device's mode as it is.
    if ((m_DirtyStates & DirtyShadeMode) &&
        (m_ShadeMode == ShadeMode::Flat || m_ShadeMode == ShadeMode::Gouraud))
        m_Device->SetRenderState(D3DRS_SHADEMODE,
                                 m_ShadeMode == ShadeMode::Flat ? D3DSHADE_FLAT : D3DSHADE_GOURAUD);

    if (m_DirtyStates & DirtyColorWrite)
        m_Device->SetRenderState(D3DRS_COLORWRITEENABLE, m_ColorWriteMask);

    // Skipped when the same pass of the same material is drawn again. A shader pass always goes
    // through it, because its colours are sent as constants below.
    if ((m_DirtyStates & (DirtyMaterial | DirtyReceiveShadow)) || pass != m_CurrentPass || shaderPass)
    {
        if (m_CurrentMaterial)
            m_CurrentMaterial->Bind(this, pass, shadowFlag, shaderPass);
        // The bind may have changed the lighting state, so the global switch is enforced after it.
        if (!m_LightingEnabled)
            m_Device->SetRenderState(D3DRS_LIGHTING, FALSE);
        // Fades the whole object over what is already drawn: with factor 0.25 and an opaque
        // texture, a quarter comes from the object and three quarters from the background. Depth
        // writes are off so that the faded object does not hide things drawn later.
        if (m_BlendFactor < 1.0f)
        {
            m_Device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
            m_Device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
            m_Device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
            m_Device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
            m_Device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
            m_Device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
            m_Device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
            D3DMATERIAL8 material{};
            // Reads the material back so that only its alpha changes and the colours just bound
            // are kept.
            m_Device->GetMaterial(&material);
            material.Diffuse.a = m_BlendFactor;
            m_Device->SetMaterial(&material);
        }
        // Comes after the bind and the fade, so that neither can turn the depth test back on.
        if (m_DepthTestForcedOff)
        {
            m_Device->SetRenderState(D3DRS_ZENABLE, FALSE);
            m_Device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
            m_Device->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
        }
        const MaterialData* data = m_CurrentMaterial ? m_CurrentMaterial->GetData() : nullptr;
        // The pass number is checked against the material's count before it indexes the passes.
        if (shaderPass && m_SoftwareSkinning && m_HasVertexShader && data &&
            pass < static_cast<unsigned>(data->numPasses))
        {
            const MaterialShadingData& shading = data->passes[pass].shading;
            SetShaderConstantColor(18, shading.diffuseColor);
            SetShaderConstantColor(19, shading.ambientColor);
            SetShaderConstantColor(43, shading.emissionColor);
            if (shading.shader == RenderStates::ShadingType::Phong)
            {
                SetShaderConstantColor(20, shading.specularColor);
                const float power[4] = {shading.specularCoef, 0.0f, 0.0f, 0.0f};
                m_Device->SetVertexShaderConstant(21, power, 1);
            }
            else
            {
                // Passes other than Phong get a black specular colour, otherwise the highlight of
                // an earlier material would stay in register 20. The power in 21 can then keep its
                // old value.
                const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
                m_Device->SetVertexShaderConstant(20, black, 1);
            }
        }
        m_CurrentPass = pass;
    }

    // Cleared only after all groups were looked at; changes made from now on wait for the next
    // call.
    m_DirtyStates = 0;
}

} // namespace New3D
