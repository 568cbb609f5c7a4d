// The display manager: the singleton that owns the display lists and draws a frame of them, the
// shadow-caster pass into the depth shadow map when shadows are on, then the main list. It files its
// lists under handles of a slot table (0 is none, a stale or forged handle resolves to nothing): the
// main list, the shadow-caster list and the further lists that CreateDisplayList makes, which are
// cleared with the others but drawn only through their handle. It also holds the scene-wide
// additional alpha blend, the blend factor of what is queued without an alpha of its own.
//
// Rule of use: CreateInst once; Draw between the render manager's StartFrame and EndFrame, Clear after
// the frame.
#pragma once

#include "Math/AABB.h"
#include "Math/Color.h"
#include "Math/Mat4.h"
#include "Math/Vec3.h"
#include "New3D/RenderStates.h"
#include "New3D/ShadowID.h"
#include "System/EntityId.h"
#include "System/IManager.h"
#include "System/Singleton.h"
#include "System/SlotTable.h"
#include "System/TVector.h"
#include "d3d8/d3d8.h"

#include <cstdint>
#include <memory>
#include <utility>

namespace New3D
{

class DX8DisplayList;
class DX8ShadowDisplayList;
class DX8TextureLoosable;

class DX8DisplayManager : public System::IManager, public System::Singleton<DX8DisplayManager>
{
public:
    static constexpr System::EntityId ManagerId = 0x7C6321D0;

    // The manager, made and registered with the managers registry on the first call.
    static DX8DisplayManager* CreateInst() { return &CreateInstance(); }
    // Null before CreateInst and after the registry destroyed the manager.
    static DX8DisplayManager* Inst() { return Instance(); }

    ~DX8DisplayManager() override;
    // Clears every list: the main list, the shadow-caster list, then the further lists in creation order.
    void Clear() override;
    const char* GetName() const override { return "DX8DisplayManager"; }
    System::EntityId GetId() const override { return ManagerId; }
    bool NeedsUpdate() const override { return true; }

    DX8DisplayList* GetMainDisplayList() const { return m_MainList.get(); }
    DX8ShadowDisplayList* GetShadowDisplayList() const { return m_ShadowList.get(); }
    // Makes a further list (owned by the manager) and returns its handle.
    System::EntityId CreateDisplayList();
    // The list of a handle; null for 0, a stale or a forged handle.
    DX8DisplayList* GetDisplayList(System::EntityId handle) const;
    // The handle of one of the manager's lists; 0 for any other.
    System::EntityId GetDisplayListHandle(const DX8DisplayList* list) const;

    // Draws the frame: the shadow passes when shadows are cast, then the main list.
    void Draw();
    // Draws the list of the handle, without shadows; nothing for a handle that resolves to nothing.
    void Draw(System::EntityId handle);

    void SetAdditionalAlphaBlend(float alpha) { m_AdditionalAlphaBlend = alpha; }
    float GetAdditionalAlphaBlend() const { return m_AdditionalAlphaBlend; }

    // ---- shadows

    // The id an object is queued with: whether it casts and whether it receives.
    static ShadowID GenerateShadowID(bool cast, bool receive);
    // Cast shadows from now on; stays off on a device that cannot draw them.
    void SetCastShadow(bool cast) { m_CastShadows = cast && m_ShadowsSupported; }
    bool GetCastShadow() const { return m_CastShadows && m_ShadowsSupported; }
    // The direction the light shines in; normalised.
    void SetShadowLightDirection(Math::Vec3 direction);
    // What the light's projection covers.
    void SetSceneAABB(const Math::AABB& box) { m_SceneBox = box; }
    // Writes the colour (each channel times 255, low 8 bits; alpha ignored) into the shadow colour
    // texture; nothing before CreateDepthShadowMap made it.
    void SetShadowColor(Math::Color color);
    // Makes what is still missing of the shadow textures. False, with shadows off for good, on a device
    // without a render-target format, a depth format or the temporary texture register.
    bool CreateDepthShadowMap();

    // What tests read back of the shadow state.
    unsigned GetShadowMapSize() const { return m_ShadowMapSize; }
    const Math::Vec3& GetShadowLightDirection() const { return m_LightDirection; }
    IDirect3DTexture8* GetDepthTexture() const { return m_DepthTexture; }
    IDirect3DTexture8* GetColorTargetTexture() const { return m_ColorTargetTexture; }
    IDirect3DTexture8* GetShadowColorTexture() const { return m_ShadowColorTexture; }
    const Math::Mat4& GetCameraToShadowMatrix(unsigned i) const { return m_CameraToShadow[i & 3]; }
    const Math::Mat4& GetWorldToShadowMatrix(unsigned i) const { return m_WorldToShadow[i & 3]; }

private:
    friend class System::Singleton<DX8DisplayManager>;
    DX8DisplayManager();

    // Switches the device to the shadow target with the light's view and projection and depth-only
    // writes. False, with nothing changed, for an empty scene box, missing shadow surfaces or a
    // failed switch: the frame then has no shadow passes.
    bool BeginShadowCasterPass();
    void EndShadowCasterPass();
    void BindShadowReceiverStages();
    void UnbindShadowReceiverStages();
    // The render-target or depth texture: the first format the device takes for the usage.
    bool CreateShadowTexture(unsigned usage, const char* kind, const D3DFORMAT* formats,
                             const char* const* names, unsigned formatCount,
                             std::unique_ptr<DX8TextureLoosable>& owner, IDirect3DTexture8** texture,
                             const char* failureLine);
    void DisableShadows();

    std::unique_ptr<DX8DisplayList> m_MainList;
    std::unique_ptr<DX8ShadowDisplayList> m_ShadowList;
    System::TVector<std::unique_ptr<DX8DisplayList>> m_FurtherLists;
    // Every list's handle; the main and shadow-caster lists first.
    System::SlotTable<DX8DisplayList> m_Handles;
    System::TVector<std::pair<const DX8DisplayList*, System::EntityId>> m_HandleOfList;
    float m_AdditionalAlphaBlend = 1.0f;

    bool m_CastShadows = false;
    bool m_ShadowsSupported = true;
    IDirect3DTexture8* m_ColorTargetTexture = nullptr;
    IDirect3DTexture8* m_DepthTexture = nullptr;
    IDirect3DSurface8* m_ColorTargetSurface = nullptr;
    IDirect3DSurface8* m_DepthSurface = nullptr;
    IDirect3DSurface8* m_SavedRenderTarget = nullptr;
    IDirect3DSurface8* m_SavedDepthSurface = nullptr;
    IDirect3DTexture8* m_ShadowColorTexture = nullptr;
    Math::Color m_ShadowColor{0.5f, 0.5f, 0.5f, 1.0f};
    unsigned m_ShadowMapSize = 1024;
    Math::Vec3 m_LightDirection{0.0f, -1.0f, 0.0f};
    Math::Mat4 m_CameraToShadow[4];
    Math::Mat4 m_WorldToShadow[4];
    Math::Mat4 m_SavedProjection;
    Math::Mat4 m_SavedView;
    bool m_SavedLighting = true;
    ShadeMode m_SavedShadeMode = ShadeMode::Gouraud;
    std::uint8_t m_SavedColorWrite = 0x0F;
    Math::AABB m_SceneBox;
    std::unique_ptr<DX8TextureLoosable> m_ColorTargetOwner;
    std::unique_ptr<DX8TextureLoosable> m_DepthTextureOwner;
};

} // namespace New3D
