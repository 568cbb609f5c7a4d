/*
 * Binds the render target and depth-stencil surface, tracks the scene, and clears the bound
 * surfaces. SetRenderTarget fills the m_State entries that the getters and Clear rely on, and
 * resets the viewport to fit. None of these calls is captured by a state block. BeginScene and
 * EndScene must alternate, which m_InScene enforces.
 */
#include "DeviceCore.h"
#include "Formats.h"

namespace D3D8
{

HRESULT DeviceCore::SetRenderTarget(IDirect3DSurface8* renderTarget, IDirect3DSurface8* depthStencil)
{
    const HRESULT failure = TakeFailure(Call::SetRenderTarget);
    if (FAILED(failure))
        return failure;
    // Null keeps the current target, whereas a null depthStencil unbinds the depth surface.
    IDirect3DSurface8* target = renderTarget ? renderTarget : m_State.renderTarget;
    auto* color = static_cast<Surface*>(target);
    auto* depth = static_cast<Surface*>(depthStencil);
    // The usage flags belong to the owning resource, not the surface. Only the top level of a
    // texture can be a target.
    if (!color || (color->Owner().Usage() & D3DUSAGE_RENDERTARGET) == 0 || color->Level() != 0)
        return D3DERR_INVALIDCALL;
    // The depth surface may be larger than the target but not smaller: 512 by 512 is refused for a
    // 640 by 480 target.
    if (depth && ((depth->Owner().Usage() & D3DUSAGE_DEPTHSTENCIL) == 0 || depth->Width() < color->Width() ||
                  depth->Height() < color->Height()))
        return D3DERR_INVALIDCALL;
    // All checks are done by now, so a refused call leaves both bindings untouched. The old
    // surfaces are read here, before the assignments below replace them.
    Rebind(m_State.renderTarget ? &ResourceOf(m_State.renderTarget) : nullptr, &color->Owner());
    Rebind(m_State.depthStencil ? &ResourceOf(m_State.depthStencil) : nullptr,
           depth ? &depth->Owner() : nullptr);
    m_State.renderTarget = color;
    m_State.depthStencil = depth;
    // Covers the whole new target with the full depth range, so a viewport set earlier is lost
    // even if the target did not change.
    m_State.viewport = D3DVIEWPORT8{0, 0, color->Width(), color->Height(), 0.0f, 1.0f};
    return D3D_OK;
}

HRESULT DeviceCore::GetRenderTarget(IDirect3DSurface8** renderTarget)
{
    if (!renderTarget)
        return D3DERR_INVALIDCALL;
    *renderTarget = m_State.renderTarget;
    // Having no surface is an error here, unlike an empty stage in GetTexture.
    if (!*renderTarget)
        return D3DERR_INVALIDCALL;
    (*renderTarget)->AddRef();
    return D3D_OK;
}

HRESULT DeviceCore::GetDepthStencilSurface(IDirect3DSurface8** depthStencil)
{
    if (!depthStencil)
        return D3DERR_INVALIDCALL;
    *depthStencil = m_State.depthStencil;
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
    if (m_InScene)
        return D3DERR_INVALIDCALL;
    // Set only once every check has passed, so a failed begin does not open a scene.
    m_InScene = true;
    return D3D_OK;
}

HRESULT DeviceCore::EndScene()
{
    const HRESULT failure = TakeFailure(Call::EndScene);
    if (FAILED(failure))
        return failure;
    // An end without a matching begin is refused.
    if (!m_InScene)
        return D3DERR_INVALIDCALL;
    m_InScene = false;
    return D3D_OK;
}

HRESULT DeviceCore::Clear(DWORD rectCount, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                          DWORD stencil)
{
    const auto* depth = static_cast<const Surface*>(m_State.depthStencil);
    // Needs at least one flag and no unknown ones. Clearing depth needs a bound depth surface, and
    // clearing stencil needs one whose format has stencil bits, so D3DFMT_D16 fails the stencil
    // test.
    if (flags == 0 || (flags & ~(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) != 0 ||
        (rectCount > 0 && !rects) || ((flags & D3DCLEAR_ZBUFFER) && !depth) ||
        ((flags & D3DCLEAR_STENCIL) && (!depth || !HasStencil(depth->Format()))))
        return D3DERR_INVALIDCALL;
    const HRESULT failure = TakeFailure(Call::Clear);
    if (FAILED(failure))
        return failure;
    // When the device is not ready nothing is drawn, yet the call still succeeds. A null rects is
    // passed with a count of 0.
    if (m_Level == CooperativeLevel::Ready)
        BackendClear(rects ? rectCount : 0, rects, flags, color, z, stencil);
    return D3D_OK;
}

} // namespace D3D8
