/*
 * Computes a moving camera pose from accumulated time. Update advances the time, and a pose query
 * adds an offset for that time to the stored eye and look-at points. The stored points are the
 * centres of the motion and are not written back, so repeated queries at the same time give the
 * same pose.
 */
#include "Cam/RotCameraMode.h"

#include "CF/MetaData.h"
#include "Cam/CameraData.h"

#include <cfloat>
#include <cmath>

namespace Cam
{

namespace
{

// Where a point circles at `time`: round x and z at the phase rates, raised by the amplitude's y.
Math::Vec3 Offset(const Math::Vec3& phase, const Math::Vec3& amplitude, float time)
{
    // With amplitude (5, 2, 5) and rates of 0.001, time 0 gives (5, 2, 0), and a quarter turn
    // later, at about 1571 ms, roughly (0, 2, 5).
    return Math::Vec3(amplitude.x * std::cos(phase.x * time), amplitude.y,
                      amplitude.z * std::sin(phase.z * time));
}

} // namespace

CF_IMPLEMENT_CLASS(RotCameraMode, "RotCameraMode", 1)

RotCameraMode* RotCameraMode::NewCirclingOrigin(const Math::Vec3& amplitude, const Math::Vec3& phase)
{
    auto* mode = static_cast<RotCameraMode*>(Inst());
    const Math::Vec3 zero(0.0f, 0.0f, 0.0f);
    mode->SetPosition(zero);
    mode->SetLookat(zero);
    // Phases and amplitudes default to ones, so without these zeros the look-at point would leave
    // the origin and move round it.
    mode->SetLookatPhase(zero);
    mode->SetLookatAmplitude(zero);
    mode->SetPositionAmplitude(amplitude);
    mode->SetPositionPhase(phase);
    return mode;
}

void RotCameraMode::Describe(CF::ClassBuilder<RotCameraMode>& c)
{
    using C = RotCameraMode;
    const Math::Vec3 ones(1.0f, 1.0f, 1.0f);
    c.Property<CF::PRT_Float>("Time", &C::GetTime, &C::SetTime, 0.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, FLT_MAX);
    c.Property<CF::PRT_Vec3>("PositionPhase", &C::GetPositionPhase, &C::SetPositionPhase, ones)
        .AddMeta<CF::MetaMinMaxVec3>(Math::Vec3::Min, Math::Vec3::Max);
    c.Property<CF::PRT_Vec3>("PositionAmplitude", &C::GetPositionAmplitude, &C::SetPositionAmplitude, ones)
        .AddMeta<CF::MetaMinMaxVec3>(Math::Vec3::Min, Math::Vec3::Max);
    c.Property<CF::PRT_Vec3>("LookatPhase", &C::GetLookatPhase, &C::SetLookatPhase, ones)
        .AddMeta<CF::MetaMinMaxVec3>(Math::Vec3::Min, Math::Vec3::Max);
    c.Property<CF::PRT_Vec3>("LookatAmplitude", &C::GetLookatAmplitude, &C::SetLookatAmplitude, ones)
        .AddMeta<CF::MetaMinMaxVec3>(Math::Vec3::Min, Math::Vec3::Max);
}

void RotCameraMode::Update(float dtMs)
{
    m_Time += dtMs;
}

void RotCameraMode::GetCameraData(CameraData* out, float /*aspect*/, float /*fov*/)
{
    // Supplies the up vector, field of view and depth limits; the eye and look-at point are
    // overwritten next.
    CopyPose(out);
    out->Position = GetPosition() + Offset(m_PositionPhase, m_PositionAmplitude, m_Time);
    out->Lookat = GetLookat() + Offset(m_LookatPhase, m_LookatAmplitude, m_Time);
}

} // namespace Cam
