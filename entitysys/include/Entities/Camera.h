// A scene entity that describes a view: eye, target, up direction, vertical field of view, aspect, depth
// range and the part of the back buffer it draws into, with a screen shake. Every registered entity of
// exactly this class is in the entities manager's camera list; once per drawn frame the manager updates
// each active camera and calls ToRenderer, which hands its view, projection, viewport and frustum to the
// render manager, after which the scene is drawn for it.
//
// A new camera: flags exactly 8, the render manager's aspect ratio (4/3 without one), position at the
// origin, the static box at the origin. A copy takes the scene-entity part and the properties; its other
// members start as in a new camera.
#pragma once

#include "Entities/SceneEntity.h"
#include "Math/Mat4.h"
#include "Math/Vec2.h"
#include "Math/Vec3.h"
#include "System/TVector.h"

namespace Entities
{

class Camera : public SceneEntity
{
    CF_DECLARE_CLASS(Camera, SceneEntity, 0xCBFC7B40)
public:
    struct ShakeData
    {
        float Intensity = 0.0f;
        // Seconds.
        float Duration = 0.0f;
        float Remaining = 0.0f;
    };

    // ---- properties

    const Math::Vec3& GetLookat() const { return m_Lookat; }
    void SetLookat(const Math::Vec3& point) { m_Lookat = point; }
    const Math::Vec3& GetUpVector() const { return m_UpVector; }
    void SetUpVector(const Math::Vec3& up) { m_UpVector = up; }
    // Vertical field of view in radians.
    const float& GetFOV() const { return m_FOV; }
    void SetFOV(const float& fov) { m_FOV = fov; }
    // Width over height.
    const float& GetAspect() const { return m_Aspect; }
    void SetAspect(const float& aspect) { m_Aspect = aspect; }
    const float& GetZMin() const { return m_ZMin; }
    void SetZMin(const float& zMin) { m_ZMin = zMin; }
    const float& GetZMax() const { return m_ZMax; }
    void SetZMax(const float& zMax) { m_ZMax = zMax; }
    // Fractions of the back buffer.
    const Math::Vec2& GetViewportMin() const { return m_ViewportMin; }
    void SetViewportMin(const Math::Vec2& min) { m_ViewportMin = min; }
    const Math::Vec2& GetViewportSize() const { return m_ViewportSize; }
    void SetViewportSize(const Math::Vec2& size) { m_ViewportSize = size; }
    // Kept and edited; no operation uses them.
    const Math::Vec3& GetShadowPlaneCenter() const { return m_ShadowPlaneCenter; }
    void SetShadowPlaneCenter(const Math::Vec3& center) { m_ShadowPlaneCenter = center; }
    const Math::Vec3& GetShadowPlaneNormal() const { return m_ShadowPlaneNormal; }
    void SetShadowPlaneNormal(const Math::Vec3& normal) { m_ShadowPlaneNormal = normal; }
    const float& GetShadowPlaneDepth() const { return m_ShadowPlaneDepth; }
    void SetShadowPlaneDepth(const float& depth) { m_ShadowPlaneDepth = depth; }

    // ---- matrices, valid from the first ToRenderer on

    const Math::Mat4& GetViewMatrix() const { return m_ViewMatrix; }
    void SetViewMatrix(const Math::Mat4& view) { m_ViewMatrix = view; }
    const Math::Mat4& GetProjectionMatrix() const { return m_ProjectionMatrix; }
    bool GetAreMatricesValid() const { return m_MatricesValid; }

    // The display list actors drawn for this camera submit to, and whether they cast shadows.
    unsigned GetDisplayList() const { return m_DisplayList; }
    void SetDisplayList(unsigned displayList) { m_DisplayList = displayList; }
    bool GetDrawShadows() const { return m_DrawShadows; }
    void SetDrawShadows(bool draw) { m_DrawShadows = draw; }
    unsigned GetProceduralBatchBeforeAlpha() const { return m_ProceduralBatchBeforeAlpha; }
    void SetProceduralBatchBeforeAlpha(unsigned batch) { m_ProceduralBatchBeforeAlpha = batch; }

    // Horizontal field of view.
    float GetFOVX() const { return FovToFov(m_FOV, m_Aspect); }
    void SetFOVX(float fovX);
    // 2 atan(tan(fov / 2) ratio).
    static float FovToFov(float fov, float ratio);

    // World point to back-buffer pixels (y not flipped, z kept).
    void ProjectPoint(const Math::Vec3& world, Math::Vec3* out) const;
    // Back-buffer pixels (and depth) to a world point; always true.
    static bool UnProjectPoint(const Math::Vec3& screen, Math::Vec3* out, const Math::Mat4& view,
                               const Math::Mat4& projection);
    bool UnProjectPoint(const Math::Vec3& screen, Math::Vec3* out) const;

    // A shake of the intensity for durationSeconds of step time; shakes add up.
    void AddShake(float intensity, float durationSeconds);
    const System::TVector<ShakeData>& GetShakes() const { return m_Shakes; }
    const Math::Vec3& GetShakeOffset() const { return m_ShakeOffset; }
    float GetShakeRoll() const { return m_ShakeRoll; }

    // Builds the view and projection and hands them, the viewport and the frustum to the render manager;
    // the camera's own transform turns to face what it looks at.
    void ToRenderer();

    float GetMM(int) const { return 0.0f; }
    void SetMM(float, int) {}

    // Ages the shakes, moves the shake offset and roll, then runs the controllers.
    void Update(float dtMs) override;
    // Nothing when drawn for itself; else the scene-entity step, and with drawing flag 1 its target.
    void CameraUpdate(Camera& viewer, unsigned flags) override;

private:
    Math::Vec3 m_Lookat{0.0f, 0.0f, 1.0f};
    Math::Vec3 m_UpVector{0.0f, 1.0f, 0.0f};
    float m_FOV = 1.4f;
    float m_Aspect = 1.3333334f;
    float m_ZMin = 0.1f;
    float m_ZMax = 512.0f;
    Math::Vec2 m_ViewportMin{0.0f, 0.0f};
    Math::Vec2 m_ViewportSize{1.0f, 1.0f};
    Math::Vec3 m_ShadowPlaneCenter;
    Math::Vec3 m_ShadowPlaneNormal;
    float m_ShadowPlaneDepth = 20.0f;
    Math::Mat4 m_ViewMatrix;
    Math::Mat4 m_ProjectionMatrix;
    bool m_MatricesValid = false;
    unsigned m_DisplayList = 0;
    bool m_DrawShadows = false;
    unsigned m_ProceduralBatchBeforeAlpha = 0;
    System::TVector<ShakeData> m_Shakes;
    Math::Vec3 m_ShakeOffset;
    float m_ShakeRoll = 0.0f;
};

} // namespace Entities
