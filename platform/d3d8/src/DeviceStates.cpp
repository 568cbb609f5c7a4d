/*
 * Holds the device's fixed-function, render, texture and stage state, and the state blocks that
 * capture changes to it. A setter checks what can be wrong in its arguments and then takes one of
 * two paths: normally it writes m_State, but between BeginStateBlock and EndStateBlock it adds the
 * change to m_Recording and leaves m_State alone. The getters read m_State, so they do not show
 * changes that are only being recorded. EndStateBlock turns the recording into a token, which
 * ApplyStateBlock later plays back onto the device.
 */
#include "DeviceCore.h"

#include "System/Log.h"

#include <memory>
#include <utility>

namespace D3D8
{

// ---------------------------------------------------------------- fixed-function state

HRESULT DeviceCore::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix)
{
    if (!matrix)
        return D3DERR_INVALIDCALL;
    // Finding the destination first also validates state, so a recording never receives a
    // transform the device has no slot for.
    D3DMATRIX* target = nullptr;
    if (state == D3DTS_VIEW)
    {
        target = &m_State.view;
    }
    else if (state == D3DTS_PROJECTION)
    {
        target = &m_State.projection;
    }
    else if (state >= D3DTS_TEXTURE0 && state <= D3DTS_TEXTURE7)
    {
        // The offset from the first texture transform is the array index: D3DTS_TEXTURE2 lands in
        // entry 2.
        target = &m_State.textureTransforms[state - D3DTS_TEXTURE0];
    }
    else if (state >= D3DTS_WORLD && state < D3DTS_WORLD + D3D8_WORLD_MATRIX_COUNT)
    {
        // World matrices are numbered upwards from D3DTS_WORLD, so D3DTS_WORLD + 3 is entry 3. The
        // upper bound keeps the index inside the array.
        target = &m_State.world[state - D3DTS_WORLD];
    }
    else
    {
        // Only states from D3DTS_WORLD up are logged, as a matrix index that is too high; other
        // unknown states fail silently.
        if (state >= D3DTS_WORLD)
            Tprintf("ERROR> World matrix %u is out of range (0 to %u)\n", state - D3DTS_WORLD,
                    D3D8_WORLD_MATRIX_COUNT - 1);
        return D3DERR_INVALIDCALL;
    }
    if (Recording())
    {
        m_Recording->Transform(state, *matrix);
        return D3D_OK;
    }
    *target = *matrix;
    return D3D_OK;
}

// Uses the same ranges as SetTransform, so the two must be changed together.
HRESULT DeviceCore::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix)
{
    if (!matrix)
        return D3DERR_INVALIDCALL;
    if (state == D3DTS_VIEW)
    {
        *matrix = m_State.view;
    }
    else if (state == D3DTS_PROJECTION)
    {
        *matrix = m_State.projection;
    }
    else if (state >= D3DTS_TEXTURE0 && state <= D3DTS_TEXTURE7)
    {
        *matrix = m_State.textureTransforms[state - D3DTS_TEXTURE0];
    }
    else if (state >= D3DTS_WORLD && state < D3DTS_WORLD + D3D8_WORLD_MATRIX_COUNT)
    {
        *matrix = m_State.world[state - D3DTS_WORLD];
    }
    else
    {
        return D3DERR_INVALIDCALL;
    }
    return D3D_OK;
}

HRESULT DeviceCore::SetViewport(const D3DVIEWPORT8* viewport)
{
    // The viewport is checked against the render target bound now, even when recording. On a 640
    // pixel wide target, X 600 with Width 40 just fits and 41 is refused. With no target bound
    // every viewport is refused.
    const auto* target = static_cast<const Surface*>(m_State.renderTarget);
    if (!viewport || !target || viewport->Width == 0 || viewport->Height == 0 ||
        viewport->X + viewport->Width > target->Width() ||
        viewport->Y + viewport->Height > target->Height() || viewport->MinZ < 0.0f || viewport->MaxZ > 1.0f)
        return D3DERR_INVALIDCALL;
    if (Recording())
    {
        m_Recording->Viewport(*viewport);
        return D3D_OK;
    }
    m_State.viewport = *viewport;
    return D3D_OK;
}

HRESULT DeviceCore::GetViewport(D3DVIEWPORT8* viewport)
{
    if (!viewport)
        return D3DERR_INVALIDCALL;
    *viewport = m_State.viewport;
    return D3D_OK;
}

HRESULT DeviceCore::SetMaterial(const D3DMATERIAL8* material)
{
    if (!material)
        return D3DERR_INVALIDCALL;
    if (Recording())
    {
        m_Recording->Material(*material);
        return D3D_OK;
    }
    m_State.material = *material;
    return D3D_OK;
}

HRESULT DeviceCore::GetMaterial(D3DMATERIAL8* material)
{
    if (!material)
        return D3DERR_INVALIDCALL;
    *material = m_State.material;
    return D3D_OK;
}

HRESULT DeviceCore::SetLight(DWORD index, const D3DLIGHT8* light)
{
    // The range test relies on the point, spot and directional types having consecutive values.
    if (!light || light->Type < D3DLIGHT_POINT || light->Type > D3DLIGHT_DIRECTIONAL)
        return D3DERR_INVALIDCALL;
    if (Recording())
    {
        m_Recording->Light(index, *light);
        return D3D_OK;
    }
    // Creates the slot if the index is new. Only the light is written, so an existing slot keeps
    // its enabled flag.
    m_State.lights[index].light = *light;
    return D3D_OK;
}

HRESULT DeviceCore::GetLight(DWORD index, D3DLIGHT8* light)
{
    // Uses find rather than the index operator, so asking about an unset light does not create it.
    auto it = m_State.lights.find(index);
    if (!light || it == m_State.lights.end())
        return D3DERR_INVALIDCALL;
    *light = it->second.light;
    return D3D_OK;
}

HRESULT DeviceCore::LightEnable(DWORD index, BOOL enable)
{
    // Recorded without looking at the lights, so the default light below is not created during
    // recording.
    if (Recording())
    {
        m_Recording->LightEnable(index, enable);
        return D3D_OK;
    }
    auto it = m_State.lights.find(index);
    if (it == m_State.lights.end())
    {
        // Enabling a light never set gives Direct3D's default: white, pointing along +z.
        LightSlot slot;
        slot.light.Type = D3DLIGHT_DIRECTIONAL;
        slot.light.Diffuse = D3DCOLORVALUE{1.0f, 1.0f, 1.0f, 0.0f};
        slot.light.Direction = D3DVECTOR{0.0f, 0.0f, 1.0f};
        // The slot is added even when enable is FALSE, so GetLight and GetLightEnable succeed for
        // this index afterwards.
        it = m_State.lights.emplace(index, slot).first;
    }
    // Any non-zero BOOL counts as enabled, and GetLightEnable gives it back as exactly TRUE.
    it->second.enabled = enable != FALSE;
    return D3D_OK;
}

HRESULT DeviceCore::GetLightEnable(DWORD index, BOOL* enable)
{
    auto it = m_State.lights.find(index);
    if (!enable || it == m_State.lights.end())
        return D3DERR_INVALIDCALL;
    *enable = it->second.enabled ? TRUE : FALSE;
    return D3D_OK;
}

HRESULT DeviceCore::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    // Checked before the recording test because state is used directly as an array index. Only the
    // index is checked; value is stored as given.
    if (state >= D3D8_RENDERSTATE_COUNT)
        return D3DERR_INVALIDCALL;
    if (Recording())
    {
        m_Recording->RenderState(state, value);
        return D3D_OK;
    }
    m_State.renderStates[state] = value;
    return D3D_OK;
}

HRESULT DeviceCore::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value)
{
    if (!value || state >= D3D8_RENDERSTATE_COUNT)
        return D3DERR_INVALIDCALL;
    *value = m_State.renderStates[state];
    return D3D_OK;
}

// ---------------------------------------------------------------- state blocks

HRESULT DeviceCore::BeginStateBlock()
{
    // Recordings do not nest; a second begin is refused and the first one carries on.
    if (Recording())
        return D3DERR_INVALIDCALL;
    m_Recording = std::make_unique<StateBlock>();
    return D3D_OK;
}

HRESULT DeviceCore::EndStateBlock(DWORD* token)
{
    if (!token || !Recording())
        return D3DERR_INVALIDCALL;
    // Taking the block out of m_Recording ends the recording before anything can fail. If
    // TakeFailure then reports an error, the block is destroyed on return, the token stays 0 and
    // setters write to the live state again.
    std::unique_ptr<StateBlock> block = std::move(m_Recording);
    *token = 0;
    const HRESULT failure = TakeFailure(Call::EndStateBlock);
    if (FAILED(failure))
        return failure;
    *token = m_Blocks.Add(std::move(block));
    return D3D_OK;
}

HRESULT DeviceCore::ApplyStateBlock(DWORD token)
{
    const StateBlock* block = m_Blocks.Find(token);
    // Refused while recording, so one block is never applied in the middle of capturing another.
    if (!block || Recording())
        return D3DERR_INVALIDCALL;
    // The block works on the device passed to it, and no result is checked here: a known token
    // gives D3D_OK.
    block->Apply(*this);
    return D3D_OK;
}

HRESULT DeviceCore::DeleteStateBlock(DWORD token)
{
    if (Recording())
        return D3DERR_INVALIDCALL;
    // Remove reports whether the token existed, so deleting the same token twice fails the second
    // time.
    return m_Blocks.Remove(token) ? D3D_OK : D3DERR_INVALIDCALL;
}

// ---------------------------------------------------------------- textures

HRESULT DeviceCore::SetTexture(DWORD stage, IDirect3DBaseTexture8* texture)
{
    if (stage >= D3D8_TEXTURE_STAGE_COUNT)
        return D3DERR_INVALIDCALL;
    if (Recording())
    {
        m_Recording->Texture(stage, texture);
        return D3D_OK;
    }
    // A reference to the slot itself, so assigning to bound below updates m_State.
    IDirect3DBaseTexture8*& bound = m_State.textures[stage];
    // Runs while bound still holds the old texture. ResourceOf yields an object whose address is
    // taken, so null textures are handled here and passed on as null.
    Rebind(bound ? &ResourceOf(bound) : nullptr, texture ? &ResourceOf(texture) : nullptr);
    bound = texture;
    return D3D_OK;
}

HRESULT DeviceCore::GetTexture(DWORD stage, IDirect3DBaseTexture8** texture)
{
    if (!texture || stage >= D3D8_TEXTURE_STAGE_COUNT)
        return D3DERR_INVALIDCALL;
    *texture = m_State.textures[stage];
    // The caller receives a reference of its own and must release it. An empty stage is not an
    // error: it gives null and D3D_OK.
    if (*texture)
        (*texture)->AddRef();
    return D3D_OK;
}

HRESULT DeviceCore::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
    // Both values index the stageStates table, so both are checked before either path uses them.
    if (stage >= D3D8_TEXTURE_STAGE_COUNT || type >= D3D8_TEXTURESTAGESTATE_COUNT)
        return D3DERR_INVALIDCALL;
    if (Recording())
    {
        m_Recording->StageState(stage, type, value);
        return D3D_OK;
    }
    m_State.stageStates[stage][type] = value;
    return D3D_OK;
}

HRESULT DeviceCore::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value)
{
    if (!value || stage >= D3D8_TEXTURE_STAGE_COUNT || type >= D3D8_TEXTURESTAGESTATE_COUNT)
        return D3DERR_INVALIDCALL;
    *value = m_State.stageStates[stage][type];
    return D3D_OK;
}

} // namespace D3D8
