#include "Cam/CameraManager.h"

#include "Cam/ICameraMode.h"
#include "Entities/Camera.h"
#include "System/Log.h"

#include <cmath>

namespace Cam
{

namespace
{

// Below this a blend is an immediate switch.
constexpr float kShortestBlendMs = 0.0001f;

// What a camera starts with, for modes queried while the manager has no camera.
constexpr float kDefaultAspect = 1.3333334f;
constexpr float kDefaultFOV = 1.4f;

// The blend factor at progress s in [0, 1]: its speed runs linearly from a at the start to b = a / k at
// the end, with the area under it 1.
float Ease(double s, float k)
{
    const float a = static_cast<float>(2.0 / (1.0 + 1.0 / k));
    const float b = static_cast<float>(a / static_cast<double>(k));
    return static_cast<float>(a * s + (static_cast<double>(b) - a) * 0.5 * s * s);
}

} // namespace

CF_IMPLEMENT_CLASS(CameraManager, "CameraManager", 1)

void CameraManager::Describe(CF::ClassBuilder<CameraManager>&) {}

void CameraManager::SetCamera(Entities::Camera* camera)
{
    m_Camera = camera;
    if (!camera)
    {
        m_CurrentMode = nullptr;
        m_PendingMode = nullptr;
    }
}

void CameraManager::SetMode(ICameraMode* mode, float blendTimeMs, bool fromCurrentCamera, float easeRatio,
                            const DoneDelegate& onDone)
{
    if (mode && !fromCurrentCamera && ((mode == m_CurrentMode && !m_PendingMode) || mode == m_PendingMode))
    {
        onDone();
        return;
    }

    if (m_PendingMode)
    {
        // No blend is running while the delegate runs, so a handler that sets a mode starts afresh.
        m_CurrentMode = m_PendingMode;
        m_PendingMode = nullptr;
        Tprintf("WARNING> Camera blend interrupted\n");
        FireDone();
    }

    if (m_CurrentMode && blendTimeMs > kShortestBlendMs && mode)
    {
        if (!(easeRatio > 0.0f))
        {
            Tprintf("WARNING> Camera blend ease ratio %g is not above 0, blending evenly\n", easeRatio);
            easeRatio = 1.0f;
        }
        m_RemainingMs = blendTimeMs;
        m_BlendTimeMs = blendTimeMs;
        m_PendingMode = mode;
        m_EaseRatio = easeRatio;
        m_OnDone = onDone;
        // Without a camera there is no pose to start from: the blend starts from the current mode.
        m_FromCamera = fromCurrentCamera && m_Camera;
        if (m_FromCamera)
        {
            m_Snapshot.Position = m_Camera->GetPosition();
            m_Snapshot.Lookat = m_Camera->GetLookat();
            m_Snapshot.Up = m_Camera->GetUpVector();
            m_Snapshot.FOV = m_Camera->GetFOV();
            m_Snapshot.Zmax = m_Camera->GetZMax();
            m_Snapshot.Zmin = m_Camera->GetZMin();
        }
    }
    else
    {
        m_CurrentMode = mode;
        m_RemainingMs = 0.0f;
        m_PendingMode = nullptr;
        onDone();
    }

    Update(0.0f);
}

void CameraManager::Update(float dtMs)
{
    m_RemainingMs -= dtMs;

    if (!m_PendingMode)
    {
        if (!m_CurrentMode)
            return;
        CameraData pose;
        Query(*m_CurrentMode, dtMs, &pose);
        Write(pose);
        return;
    }

    double s = 1.0 - static_cast<double>(m_RemainingMs) / m_BlendTimeMs;
    s = s < 0.0 ? 0.0 : (s > 1.0 ? 1.0 : s);
    float t = Ease(s, m_EaseRatio);

    CameraData source = m_Snapshot;
    if (!m_FromCamera)
        Query(*m_CurrentMode, dtMs, &source);
    CameraData target;
    Query(*m_PendingMode, dtMs, &target);

    if (s >= 1.0)
    {
        t = 1.0f;
        m_CurrentMode = m_PendingMode;
        m_PendingMode = nullptr;
        FireDone();
    }

    CameraData blended;
    CameraData::Blend(source, target, &blended, t);
    Write(blended);
}

void CameraManager::FireDone()
{
    const DoneDelegate onDone = m_OnDone;
    m_OnDone.Clear();
    onDone();
}

void CameraManager::GetFraming(float* aspect, float* fov) const
{
    *aspect = m_Camera ? m_Camera->GetAspect() : kDefaultAspect;
    *fov = m_Camera ? m_Camera->GetFOV() : kDefaultFOV;
}

void CameraManager::Query(ICameraMode& mode, float dtMs, CameraData* out) const
{
    float aspect, fov;
    GetFraming(&aspect, &fov);
    mode.Update(dtMs);
    mode.GetCameraData(out, aspect, fov);
}

void CameraManager::Write(const CameraData& pose)
{
    if (!m_Camera)
        return;
    m_Camera->SetPosition(pose.Position);
    m_Camera->SetLookat(pose.Lookat);
    m_Camera->SetUpVector(pose.Up);
    m_Camera->SetFOV(pose.FOV);
    m_Camera->SetZMax(pose.Zmax);
    m_Camera->SetZMin(pose.Zmin);
}

} // namespace Cam
