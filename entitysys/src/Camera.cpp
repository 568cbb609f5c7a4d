/*
 * Keeps a camera's lens, aim and viewport, and turns them into the view and projection matrices
 * the renderer draws with. Update fades the shakes into a roll and an offset; ToRenderer adds
 * these to the aim, stores both matrices and sends them on. ProjectPoint and the shorter
 * UnProjectPoint read the stored matrices, so their results belong to the latest ToRenderer call.
 */
#include "Entities/Camera.h"

#include "CF/MetaData.h"
#include "Math/Color.h"
#include "Math/Mat3.h"
#include "Math/Quat.h"
#include "Math/Vec4.h"
#include "New3D/DX8RenderManager.h"
#include "System/IApplication.h"
#include "System/Random.h"
#include "Utilities/GizmoDrawer.h"

#include <cfloat>
#include <cmath>

namespace Entities
{

namespace
{

// Trand's 32 bits scaled by 2^-31.
float ShakeRandom()
{
    return static_cast<float>(Trand(0)) * 4.656612873077393e-10f;
}

void GetHalfScreen(float* halfWidth, float* halfHeight)
{
    *halfWidth = 0.0f;
    *halfHeight = 0.0f;
    if (const New3D::DX8RenderManager* renderer = New3D::DX8RenderManager::Inst())
    {
        const D3DPRESENT_PARAMETERS& parameters = renderer->GetPresentParameters();
        *halfWidth = static_cast<float>(parameters.BackBufferWidth) * 0.5f;
        *halfHeight = static_cast<float>(parameters.BackBufferHeight) * 0.5f;
    }
}

} // namespace

// Its own constructors.
CF_IMPLEMENT_CLASS_CUSTOM(Camera, "Camera", 1)
CF_GENERATE_SERIALIZE(Camera)
CF_GENERATE_COPY_FROM(Camera)

void Camera::Describe(CF::ClassBuilder<Camera>& c)
{
    using C = Camera;
    c.Property<CF::PRT_Vec3>("Lookat", &C::GetLookat, &C::SetLookat, Math::Vec3(0.0f, 0.0f, 1.0f))
        .AddMeta<CF::MetaMinMaxVec3>(Math::Vec3::Min, Math::Vec3::Max);
    c.Property<CF::PRT_Vec3>("UpVector", &C::GetUpVector, &C::SetUpVector, Math::Vec3(0.0f, 1.0f, 0.0f))
        .AddMeta<CF::MetaMinMaxVec3>(Math::Vec3(-1.0f, -1.0f, -1.0f), Math::Vec3(1.0f, 1.0f, 1.0f));
    // The upper limit stays just under pi, where the tangent of half the angle would have no
    // finite value.
    c.Property<CF::PRT_Float>("FOV", &C::GetFOV, &C::SetFOV, 1.4f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0001f, 3.1414928f);
    c.Property<CF::PRT_Float>("Aspect", &C::GetAspect, &C::SetAspect, 1.3333334f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 2.0f);
    c.Property<CF::PRT_Float>("ZMin", &C::GetZMin, &C::SetZMin, 0.1f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 10.0f);
    c.Property<CF::PRT_Float>("ZMax", &C::GetZMax, &C::SetZMax, 512.0f)
        .AddMeta<CF::MetaMinMaxFloat>(10.0f, 100000.0f);
    c.Property<CF::PRT_Vec2>("ViewportMin", &C::GetViewportMin, &C::SetViewportMin, Math::Vec2(0.0f, 0.0f))
        .AddMeta<CF::MetaMinMaxVec2>(Math::Vec2(0.0f, 0.0f), Math::Vec2(1.0f, 1.0f));
    c.Property<CF::PRT_Vec2>("ViewportSize", &C::GetViewportSize, &C::SetViewportSize, Math::Vec2(1.0f, 1.0f))
        .AddMeta<CF::MetaMinMaxVec2>(Math::Vec2(0.0f, 0.0f), Math::Vec2(1.0f, 1.0f));
    c.Property<CF::PRT_Vec3>("ShadowPlaneCenter", &C::GetShadowPlaneCenter, &C::SetShadowPlaneCenter,
                             Math::Vec3())
        .AddMeta<CF::MetaMinMaxVec3>(Math::Vec3::Min, Math::Vec3::Max);
    c.Property<CF::PRT_Vec3>("ShadowPlaneNormal", &C::GetShadowPlaneNormal, &C::SetShadowPlaneNormal,
                             Math::Vec3())
        .AddMeta<CF::MetaMinMaxVec3>(Math::Vec3::Min, Math::Vec3::Max);
    c.Property<CF::PRT_Float>("ShadowPlaneDepth", &C::GetShadowPlaneDepth, &C::SetShadowPlaneDepth, 20.0f)
        .AddMeta<CF::MetaMinMaxFloat>(FLT_MIN, FLT_MAX);
}

Camera::Camera() : SceneEntity()
{
    CF::ClassLevel<Camera>::ConstructDefaults(*this);
    SetFlags(FlagSceneRoot);
    // This comes after ConstructDefaults, which would otherwise replace the renderer's ratio with
    // the default 1.3333.
    if (const New3D::DX8RenderManager* renderer = New3D::DX8RenderManager::Inst())
        SetAspect(renderer->GetAspectRatio());
    SetPosition(Math::Vec3::Zero);
    SetLookat(Math::Vec3(0.0f, 0.0f, 1.0f));
    SetViewMatrix(Math::Mat4::Identity);
    SetStaticBBox(Math::AABB(Math::Vec3::Zero, Math::Vec3::Zero));
}

// What the generated one would be; the pattern generates both constructors or neither.
Camera::Camera(const Camera& source) : SceneEntity(source)
{
    CF::ClassLevel<Camera>::ConstructCopy(*this, source);
}

// ---- fields of view

float Camera::FovToFov(float fov, float ratio)
{
    // The ratio applies to the tangent of the half angle, not to the angle itself: 1.571 with
    // ratio 1.3333 gives about 1.855, not 2.09.
    return 2.0f * std::atan(std::tan(fov * 0.5f) * ratio);
}

void Camera::SetFOVX(float fovX)
{
    // The stored angle is the vertical one and depends on the aspect at the time of the call, so
    // the aspect has to be set first. 1.571 with aspect 1.3333 stores about 1.287.
    m_FOV = 2.0f * std::atan(std::tan(fovX * 0.5f) * (1.0f / m_Aspect));
}

// ---- shake and update

void Camera::AddShake(float intensity, float durationSeconds)
{
    // The duration is stored twice: as the time left, which Update counts down, and as the full
    // length it divides by.
    m_Shakes.push_back({intensity, durationSeconds, durationSeconds});
}

void Camera::Update(float dtMs)
{
    const float t = dtMs / 1000.0f;
    float s = 0.0f;
    for (std::size_t i = 0; i < m_Shakes.size();)
    {
        ShakeData& shake = m_Shakes[i];
        shake.Remaining -= t;
        // An ended shake is removed before the division below, so a duration of 0 doesn't reach
        // it. Written as a negation, the test drops a NaN as well.
        if (!(shake.Remaining > 0.0f))
        {
            m_Shakes.erase(m_Shakes.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        // Fades in a straight line: intensity 0.5 over 2 seconds adds 0.25 when 1 second is left.
        s += shake.Intensity * shake.Remaining / shake.Duration;
        ++i;
    }
    if (s > 1.0f)
        s = 1.0f;
    const float a = 2.0f * s;
    const float angle = std::atan(a);
    // The formulas divide by t, so a very short step leaves roll and offset alone. With no shake
    // left a is 0, the factor becomes 1 - 1/1 = 0 and both return to exactly 0.
    if (t > 0.0001f)
    {
        m_ShakeRoll = m_ShakeRoll * (1.0f - 1.0f / (1.0f + 0.0001f * a / t)) + ShakeRandom() * a * t;
        for (int axis = 0; axis < 3; ++axis)
        {
            float& c = m_ShakeOffset[axis];
            c = c * (1.0f - 1.0f / (1.0f + 0.0001f * angle / t)) + ShakeRandom() * angle * t;
        }
    }
    SceneEntity::Update(dtMs);
}

// ---- to the renderer

void Camera::ToRenderer()
{
    const float roll = m_ShakeRoll + System::IApplication::GetDeviceRotation();
    const Math::Vec3 eye = GetPosition();
    const Math::Vec3 direction = (m_Lookat - eye).Normalized();
    const Math::Vec3 up = m_UpVector * Math::Mat3::FromQuat(Math::Quat::FromAxisAngle(direction, -roll));
    // The point is one unit ahead of the eye, so the shake offset bends the view equally however
    // far away m_Lookat is.
    const Math::Vec3 target = eye + direction + m_ShakeOffset;

    m_ProjectionMatrix = Math::Mat4::MakeProj(m_FOV, m_Aspect, m_ZMin, m_ZMax);

    Math::Mat4 frame = Math::Mat4::MakeLookat(target, eye, up);
    frame.SetPosition(eye);
    // The camera entity faces what it looks at.
    SetTransform(frame);

    const Math::Vec3 x = frame.GetVector(0);
    const Math::Vec3 y = frame.GetVector(1);
    const Math::Vec3 z = frame.GetVector(2);
    // This is the inverse of the frame without a general inversion: the axes go into the columns,
    // and the dot products take the eye to the origin. It holds only while the axes are
    // perpendicular and of unit length.
    m_ViewMatrix = Math::Mat4(x.x, y.x, z.x, 0.0f, //
                              x.y, y.y, z.y, 0.0f, //
                              x.z, y.z, z.z, 0.0f, //
                              -x.Dot(eye), -y.Dot(eye), -z.Dot(eye), 1.0f);

    if (New3D::DX8RenderManager* renderer = New3D::DX8RenderManager::Inst())
    {
        renderer->SetProjectionTransform(m_ProjectionMatrix);
        renderer->SetViewTransform(m_ViewMatrix);
        renderer->SetViewOrg(eye);
        renderer->SetViewDir((target - eye).Normalized());
        renderer->SetViewport(m_ViewportMin, m_ViewportSize);
        renderer->UpdateFrustum(m_FOV, m_Aspect, m_ZMin, m_ZMax);
    }
    m_MatricesValid = true;
}

// ---- drawing

void Camera::CameraUpdate(Camera& viewer, unsigned flags)
{
    // In its own pass a camera would draw its aim marker into its own view.
    if (&viewer == this)
        return;
    SceneEntity::CameraUpdate(viewer, flags);
    if (flags & CPF_DrawAxes)
    {
        Utilities::GizmoDrawer& drawer = Utilities::GizmoDrawer::Inst();
        const Math::Color red(1.0f, 0.0f, 0.0f, 1.0f);
        const Math::Color green(0.0f, 1.0f, 0.0f, 1.0f);
        drawer.DrawSphere(m_Lookat, 1.0f, green, 8, 0.0f);
        drawer.DrawLine(GetPosition(), m_Lookat, red, green, 0.0f);
    }
}

// ---- projection

void Camera::ProjectPoint(const Math::Vec3& world, Math::Vec3* out) const
{
    float halfWidth, halfHeight;
    GetHalfScreen(&halfWidth, &halfHeight);
    *out = (Math::Vec4(world) * m_ViewMatrix * m_ProjectionMatrix).ToVec3();
    // z must not be 0 here. After the division x is scaled to pixels: 0.5 with a half width of 400
    // gives 600.
    out->x /= out->z;
    out->y /= out->z;
    out->x = out->x * halfWidth + halfWidth;
    out->y = out->y * halfHeight + halfHeight;
}

bool Camera::UnProjectPoint(const Math::Vec3& screen, Math::Vec3* out, const Math::Mat4& view,
                            const Math::Mat4& projection)
{
    float halfWidth, halfHeight;
    GetHalfScreen(&halfWidth, &halfHeight);
    // Pixels go back to the range -1 to 1, so x = 600 with a half width of 400 gives 0.5. Rows
    // count downward, hence the sign: y = 0 gives 1. screen.z passes through as the depth.
    const Math::Vec4 clip((screen.x - halfWidth) / halfWidth, -((screen.y - halfHeight) / halfHeight),
                          screen.z, 1.0f);
    const Math::Vec3 viewPoint = (clip * projection.Inversed()).ToVec3();
    *out = view.Inversed().TransformPoint(viewPoint);
    return true;
}

bool Camera::UnProjectPoint(const Math::Vec3& screen, Math::Vec3* out) const
{
    return UnProjectPoint(screen, out, m_ViewMatrix, m_ProjectionMatrix);
}

} // namespace Entities
