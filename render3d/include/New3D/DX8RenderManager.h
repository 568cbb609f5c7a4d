// The renderer's owner of the Direct3D 8 device: one instance per process (CreateInst, Inst), a
// manager of the managers registry. It opens and closes the display, runs the frame cycle with
// its pacing and device-loss protocol, keeps the camera transforms, lights and render states in a
// cache that reaches the device lazily (setters mark dirty bits; every draw applies what changed,
// once per pass of the current material), and holds the registry of render input parameters.
//
// Rule of use: set a current material before drawing; every draw runs once per pass of it.
#pragma once

#include "Math/Color.h"
#include "Math/Frustum.h"
#include "Math/Mat4.h"
#include "Math/Vec2.h"
#include "Math/Vec3.h"
#include "New3D/DXDefaultVertices.h"
#include "New3D/DisplayInfo.h"
#include "New3D/DrawBatch.h"
#include "New3D/LightData.h"
#include "New3D/RenderStates.h"
#include "System/IManager.h"
#include "System/Singleton.h"
#include "System/TMap.h"
#include "System/TString.h"
#include "System/TVector.h"
#include "d3d8/d3d8.h"

#include <cstdint>
#include <set>

namespace New3D
{

class DX8Material;
class DX8PrimitiveBatch;
class DX8VertexBuffer;
class DXParticleEmitter;
class ILoosable;
struct SkinPalette;
namespace InputParam
{
class Base;
}

class DX8RenderManager : public System::IManager, public System::Singleton<DX8RenderManager>
{
public:
    static constexpr System::EntityId ManagerId = 0x7C6320D0;
    static constexpr unsigned NumLightSlots = 8;
    // Skinning shader variants: 4 x (bones per vertex - 1) + 2 x environment + projection.
    static constexpr unsigned NumSkinningShaders = 16;
    // Blend slots the skinning shaders hold (0 to 12).
    static constexpr unsigned NumShaderBoneSlots = 13;

    // The instance, made and registered with the managers registry on the first call.
    static DX8RenderManager* CreateInst() { return &CreateInstance(); }
    // The instance; null before CreateInst and after the registry destroyed it.
    static DX8RenderManager* Inst() { return Instance(); }

    ~DX8RenderManager() override;
    const char* GetName() const override { return "DX8RenderManager"; }
    System::EntityId GetId() const override { return ManagerId; }

    // ---- display set-up

    // Opens the display on the window in the configured mode, closing an open one first. The
    // caller's record receives the chosen width and height; the manager keeps a copy of it.
    // False, with the display closed, when no mode fits or no device can be made.
    bool InitDisplay(HWND window, DisplayInfo* info);
    void CloseDisplay();
    // Takes effect at the next ResizeDisplay.
    void SetFullScreen(bool fullScreen);
    // 4 samples when on, none when off; takes effect at the next ResizeDisplay.
    void SetAntiAliasing(bool on);
    // The manager's copy of the display record; null before InitDisplay.
    const DisplayInfo* GetDisplayInfo() const { return m_DisplayInfo; }
    // The back-buffer size in pixels, which the application reads as the display size.
    const D3DPRESENT_PARAMETERS& GetPresentParameters() const { return m_PresentParameters; }
    void GetDisplayDim(unsigned* width, unsigned* height) const;
    float GetAspectRatio() const;
    // Safe-frame margins in pixels.
    void GetSafeFrame(unsigned* x, unsigned* y) const;
    void GetDisplayViewport(unsigned* x, unsigned* y, unsigned* width, unsigned* height) const;
    IDirect3D8* GetDirect3D() const { return m_Direct3D; }
    IDirect3DDevice8* GetDirect3DDevice() const { return m_Device; }
    unsigned GetMaxTextureSize() const { return 512; }
    bool HasVertexShader() const { return m_HasVertexShader; }
    bool IsSoftwareSkinning() const { return m_SoftwareSkinning; }
    // The device handle of a skinning shader variant; 0 when it is not built (it is built only on a
    // device with vertex shaders whose blending falls short, and could fail).
    DWORD GetSkinningShader(unsigned variant) const;
    // Collects the particle quads of a display-list layer; exists while the display is open.
    DrawBatch<DXDefaultVertices::Colored>* GetParticleBatch() const { return m_ParticleBatch; }

    // ---- frame cycle, pacing and device loss

    // The registry of objects that hold device memory; it does not own them.
    void Register(ILoosable* object);
    void Unregister(ILoosable* object);
    // Begins a frame; false when the device is lost. A device ready to be reset is reset first.
    bool StartFrame();
    // Ends the frame; always false.
    bool EndFrame();
    bool GetInFrame() const { return m_InFrame; }
    bool DXSimulateStartFrame();
    bool DXSimulateEndFrame();
    // flags: the Direct3D clear bits (1 target, 2 depth, 4 stencil).
    bool ClearBackBuffer(unsigned char flags);
    // Presents, clears and paces the frame; false, without clearing or pacing, when presenting fails.
    bool ShowAndClearBackBuffer(unsigned char flags);
    void SetClearColor(const Math::Color& color);
    Math::Color GetClearColor() const;
    // Waits until the frame's slot at the target rate has passed, on the millisecond clock.
    void WaitRetrace();
    int GetScreenRefreshRate() const { return m_RefreshRate; }
    int GetTargetFPS() const { return m_RefreshRate / m_FrameDivisor; }
    // Changes the back-buffer size and resets the device around the registered loosable objects.
    // A request for the current size without force changes nothing and returns true.
    bool ResizeDisplay(unsigned width, unsigned height, bool force);

    // ---- transforms, viewport and frustum

    void SetViewTransform(const Math::Mat4& view);
    void SetProjectionTransform(const Math::Mat4& projection);
    const Math::Mat4& GetViewTransform() const { return m_View; }
    const Math::Mat4& GetProjectionTransform() const { return m_Projection; }
    void SetViewOrg(const Math::Vec3& origin);
    const Math::Vec3& GetViewOrg() const { return m_ViewOrg; }
    void SetViewDir(const Math::Vec3& direction) { m_ViewDir = direction; }
    const Math::Vec3& GetViewDir() const { return m_ViewDir; }
    // origin and size in fractions of the display.
    void SetViewport(const Math::Vec2& origin, const Math::Vec2& size);
    void GetViewport(Math::Vec2& origin, Math::Vec2& size) const;
    // Rebuilds the frustum from view x projection and the view origin with zNear and zFar; the
    // first two values are not used.
    void UpdateFrustum(float unused0, float unused1, float zNear, float zFar);
    const Math::Frustum& GetFrustum() const { return m_Frustum; }

    // ---- lights

    unsigned GetNumLightSlots() const { return NumLightSlots; }
    // The writable slots: the lights are sent again at the next draw.
    LightData* GetLightSlots();
    const LightData* GetLightSlots() const { return m_LightSlots; }
    void SetNumUsedLightSlots(unsigned count);
    unsigned GetNumUsedLightSlots() const { return m_NumUsedLightSlots; }
    // Converts the used slots to device lights.
    void UpdateLights();
    void SetAmbientColor(const Math::Color& color);
    const Math::Color& GetAmbientColor() const { return m_AmbientColor; }
    void SetLightingEnabled(bool enabled);
    bool GetLightingEnabled() const { return m_LightingEnabled; }

    // ---- fog and switches

    // Fog is stored only: nothing sends it to the device, whose fog stays off.
    void SetFogEnabled(bool enabled);
    bool GetFogEnabled() const { return m_FogEnabled; }
    void SetFogParams(const float& start, const float& end, const Math::Color& color);
    void SetShadeMode(ShadeMode mode);
    ShadeMode GetShadeMode() const { return m_ShadeMode; }
    // mask: 1 red, 2 green, 4 blue, 8 alpha.
    void SetColorWriteEnable(unsigned char mask);
    unsigned char GetColorWriteEnable() const { return m_ColorWriteMask; }
    void SetReceiveShadow(bool receive);
    bool GetReceiveShadow() const { return m_ReceiveShadow; }
    void SetDisableCulling(bool disable);
    bool GetDisableCulling() const { return m_DisableCulling; }
    void SetRenderMode(RenderMode mode);
    RenderMode GetRenderMode() const { return m_RenderMode; }
    void SetDrawMeshes(bool draw);
    bool GetDrawMeshes() const { return m_DrawMeshes; }
    void SetDrawNormals(bool draw);
    bool GetDrawNormals() const { return m_DrawNormals; }
    void SetDrawVertices(bool draw);
    bool GetDrawVertices() const { return m_DrawVertices; }
    void SetDrawNormalsSize(float size) { m_DrawNormalsSize = size; }
    float GetDrawNormalsSize() const { return m_DrawNormalsSize; }
    // Switches the depth test and depth writes off (or back on) on the device at once.
    void ForceZBufferDisable(bool off);
    // The scale that skinned drawing applies about the first bone.
    void SetAdditionalScale(const Math::Vec3& scale) { m_AdditionalScale = scale; }
    const Math::Vec3& GetAdditionalScale() const { return m_AdditionalScale; }
    // Does nothing: the shadow direction is fixed.
    void SetShadowDirection(const Math::Vec3& direction);
    Math::Vec3 GetShadowDirection() const { return Math::Vec3(0.0f, -1.0f, 0.0f); }

    // ---- current material

    // Makes the material current for the following draws with the blend factor (below 1.0 draws
    // translucently). A material with animated passes is queued for MaterialsUpdate once per frame.
    // A null material is refused with an error line.
    void SetCurrentMaterial(DX8Material* material, float blendFactor);
    const DX8Material* GetCurrentMaterial() const { return m_CurrentMaterial; }
    // Updates the materials queued this frame by the elapsed time in milliseconds; once per frame.
    void MaterialsUpdate(float dt);

    // ---- immediate drawing

    // Draws primitives from memory once per pass of the current material. A null world keeps the
    // world transform set before. Coloured vertices draw unlit.
    void DrawPrimitive(PrimitiveType type, unsigned primitiveCount, const DXDefaultVertices::Lit* vertices,
                       const Math::Mat4* world, bool shadowFlag);
    void DrawPrimitive(PrimitiveType type, unsigned primitiveCount,
                       const DXDefaultVertices::Colored* vertices, const Math::Mat4* world, bool shadowFlag);
    // indexSize 2 reads 16-bit indices, any other value 32-bit ones.
    void DrawIndexedPrimitive(PrimitiveType type, unsigned primitiveCount,
                              const DXDefaultVertices::Lit* vertices, unsigned vertexCount,
                              const void* indices, unsigned indexSize, const Math::Mat4* world,
                              bool shadowFlag);
    void DrawIndexedPrimitive(PrimitiveType type, unsigned primitiveCount,
                              const DXDefaultVertices::Colored* vertices, unsigned vertexCount,
                              const void* indices, unsigned indexSize, const Math::Mat4* world,
                              bool shadowFlag);
    // A line whose colour runs from fromColor to toColor, unlit; the world transform stays as set.
    void DrawLine(const Math::Vec3& from, const Math::Vec3& to, const Math::Color& fromColor,
                  const Math::Color& toColor, bool shadowFlag);

    // ---- mesh drawing

    // Draws the batches of a rigid sub-mesh's buffer with the world transform; nothing at a blend
    // factor of exactly 0. A buffer or batch without a device buffer draws nothing.
    void DrawRigid(const DX8VertexBuffer* buffer, const DX8PrimitiveBatch* const* batches,
                   unsigned batchCount, const Math::Mat4& world, bool shadowFlag);
    // Draws a skinned sub-mesh: each palette draws its share of the batches (in order, as far as
    // there are batches) with the matrix of each of its bones in the bone's blend slot, scaled about
    // the first bone by the additional scale. boneMatrices holds boneCount matrices. Palettes that
    // this device cannot draw are skipped: a bone past the matrices, a weight count outside 1 to 4,
    // and on the skinning shaders a slot above 12 or a variant that could not be built; the skinning
    // shaders draw nothing of vertices shorter than their 48 bytes.
    void DrawSkinned(const DX8VertexBuffer* buffer, const DX8PrimitiveBatch* const* batches,
                     unsigned batchCount, const SkinPalette* const* palettes, unsigned paletteCount,
                     const Math::Mat4* boneMatrices, unsigned boneCount, bool shadowFlag);
    // Adds the emitter's live particles to the particle batch as camera-facing quads, with its
    // material; an emitter that does not fit in the batch, or whose orientation or facing is unknown,
    // adds nothing.
    void DrawParticles(const DXParticleEmitter* emitter);
    // Draws the particle batch and empties it.
    void FinishParticlesDraw();

    // ---- render input parameters

    // The index of the named parameter (without "$"), registering the name when it is new.
    int GetInputParamId(const System::TString& name);
    // The value stored at the index (not owned); null when none is stored or the index is unknown.
    InputParam::Base* GetInputParamValue(int index) const;
    std::size_t GetInputParamCount() const { return m_InputParamValues.size(); }
    // Stores the value (not owned) at an index from GetInputParamId, replacing what was there.
    void SetInputParamValue(int index, InputParam::Base* value);

private:
    // Dirty-state bits.
    enum DirtyBits : std::uint32_t
    {
        DirtyTransforms = 0x01,
        DirtyLighting = 0x02,
        DirtyLightCount = 0x04,
        DirtyFog = 0x08,
        DirtyMaterial = 0x10,
        DirtyShadeMode = 0x20,
        DirtyColorWrite = 0x40,
        DirtyReceiveShadow = 0x80,
        DirtyDebug = DirtyLighting | DirtyFog | DirtyMaterial,
        DirtyAll = 0xFF,
    };

    friend class System::Singleton<DX8RenderManager>;
    DX8RenderManager();

    void SetUpFramePacing(int maxFps);
    bool ChooseResolution(unsigned& width, unsigned& height);
    bool CreateDevice(const DisplayInfo& info);
    void FillPresentMode(const DisplayInfo& info, D3DSWAPEFFECT fullScreenSwap);
    void ResetDeviceStates();
    // The device viewport in pixels from the viewport fractions and the display size.
    void UpdateDeviceViewport();
    // Sends what changed to the device before one pass of a draw.
    void ApplyStates(std::uint32_t vertexShader, unsigned pass, bool shadowFlag, bool shaderPass);
    void SetBinaryState(bool& field, bool value, std::uint32_t bits);
    void SetShaderConstantColor(DWORD reg, std::uint32_t color);
    void SetWorldTransform(const Math::Mat4& world);

    // How one pass of a draw reaches the device: a vertex shader handle or vertex format, and whether
    // the pass runs on a skinning shader.
    struct PassSetUp
    {
        std::uint32_t VertexShader = 0;
        bool ShaderPass = false;
    };
    // Runs drawPass once per pass of the current material, asking for the pass count again after
    // each: setUp(pass, passSetUp) fills the pass's set-up, or returns false to skip the pass; the
    // state application follows. Unlit draws switch lighting off in each pass and back on after.
    template <typename SetUp, typename DrawPass>
    void DrawSetUpPasses(bool shadowFlag, bool unlit, SetUp setUp, DrawPass drawPass);
    // The same with one vertex format for every pass.
    template <typename DrawPass>
    void DrawPasses(std::uint32_t vertexFormat, bool shadowFlag, bool unlit, DrawPass drawPass);
    // Draws count batches from first, each from its own index buffer.
    void DrawBatches(const DX8VertexBuffer& buffer, const DX8PrimitiveBatch* const* batches, unsigned first,
                     unsigned count);
    // Whether this device can draw the palette with boneCount bone matrices.
    bool CanDrawPalette(const SkinPalette& palette, unsigned boneCount) const;
    // Builds the 16 skinning shader variants, releasing any built before; a variant that fails keeps
    // handle 0, with an ERROR line.
    void CreateSkinningShaders();
    void ReleaseSkinningShaders();
    template <typename Vertex>
    void DrawFromMemory(PrimitiveType type, unsigned primitiveCount, const Vertex* vertices,
                        unsigned vertexCount, const void* indices, unsigned indexSize,
                        const Math::Mat4* world, bool shadowFlag);

    DrawBatch<DXDefaultVertices::Colored>* m_ParticleBatch = nullptr;
    Math::Mat4 m_View;
    Math::Mat4 m_Projection;
    HWND m_Window = nullptr;
    IDirect3D8* m_Direct3D = nullptr;
    IDirect3DDevice8* m_Device = nullptr;
    D3DPRESENT_PARAMETERS m_PresentParameters{};
    D3DVIEWPORT8 m_DeviceViewport{0, 0, 0, 0, 0.0f, 1.0f};
    Math::Vec2 m_ViewportOrigin{0.0f, 0.0f};
    Math::Vec2 m_ViewportSize{1.0f, 1.0f};
    std::uint32_t m_ClearColor = 0xFF7F7FFF;
    float m_ClearDepth = 1.0f;
    std::uint32_t m_ClearStencil = 0;
    RenderMode m_RenderMode = 0;
    bool m_DrawNormals = false;
    bool m_DrawVertices = false;
    bool m_DrawMeshes = true;
    bool m_DisableCulling = false;
    float m_DrawNormalsSize = 0.1f;
    bool m_InFrame = false;
    bool m_DisplayOpen = false;
    Math::Vec3 m_ViewOrg;
    Math::Vec3 m_ViewDir;
    const DX8Material* m_CurrentMaterial = nullptr;
    float m_BlendFactor = 1.0f;
    Math::Vec3 m_AdditionalScale{1.0f, 1.0f, 1.0f};
    Math::Color m_AmbientColor{1.0f, 1.0f, 1.0f, 1.0f};
    LightData* m_LightSlots;
    D3DLIGHT8* m_DeviceLights;
    unsigned m_NumUsedLightSlots = 0;
    bool m_LightingEnabled = true;
    ShadeMode m_ShadeMode = ShadeMode::Gouraud;
    unsigned char m_ColorWriteMask = 0x0F;
    bool m_ReceiveShadow = false;
    bool m_DepthTestForcedOff = false;
    DisplayInfo* m_DisplayInfo = nullptr;
    Math::Vec2 m_FogRange{100.0f, 200.0f};
    Math::Color m_FogColor{0.5f, 0.5f, 0.5f, 1.0f};
    bool m_FogEnabled = false;
    bool m_SoftwareSkinning = false;
    bool m_HasVertexShader = false;
    DWORD m_SkinningShaders[NumSkinningShaders] = {};
    // Bone matrices with the additional scale applied, reused from draw to draw.
    System::TVector<Math::Mat4> m_ScaledBones;
    Math::Frustum m_Frustum;
    System::TVector<DX8Material*> m_MaterialQueue;
    std::uint32_t m_DirtyStates = 0;
    std::uint32_t m_CurrentVertexShader = 0;
    unsigned m_CurrentPass = 0;
    std::uint32_t m_MaterialFrame = 0;
    std::set<ILoosable*> m_Loosables;
    System::TMap<System::TString, int> m_InputParamNames;
    System::TVector<InputParam::Base*> m_InputParamValues;

    // Frame pacing.
    int m_RefreshRate = 60;
    int m_FrameDivisor = 1;
    bool m_FrameMarkSet = false;
    std::uint32_t m_FrameMark = 0;
};

// The missed-frame counter of the renderer, 0 unless someone sets it.
unsigned GetMissedFrames();
void SetMissedFrames(unsigned count);

// The sleep that frame pacing waits with, in milliseconds; null puts the real one back. Tests that
// drive the millisecond clock (System::SetChronometerClock) give one that advances their clock.
void SetPacingSleep(void (*sleep)(std::uint32_t milliseconds));

} // namespace New3D
