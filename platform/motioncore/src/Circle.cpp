#include "MotionDetection/Circle.h"

#include "Math/Constants.h"
#include "System/Failure.h"

#include <cmath>

namespace MotionDetection
{
namespace Detector
{

namespace
{

// `angle` brought into (-pi, pi].
float Wrap(float angle)
{
    angle = std::remainder(angle, 2.0f * Math::Pi);
    return angle <= -Math::Pi ? angle + 2.0f * Math::Pi : angle;
}

} // namespace

void Circle::Reset()
{
    m_HasDirection = false;
    m_Angle = 0.0f;
    m_TurnRate = 0.0f;
    m_Radius = 0.0f;
}

void Circle::Update(float dt, const Math::Vec3& acceleration, int plane)
{
    VORN_ASSERT(plane >= 0 && plane <= 2);
    if (!(dt > 0.0f) || !std::isfinite(dt))
        return;
    const float u = acceleration[plane];
    const float v = acceleration[(plane + 1) % 3];
    const float length = std::hypot(u, v);
    // The share of the way the outputs move in this step: exact for any step length.
    const float follow = 1.0f - std::exp(-Smoothing * dt);

    float measuredRate = 0.0f;
    float measuredRadius = 0.0f;
    if (std::isfinite(length) && length > MinMagnitude && length > 0.0f)
    {
        const float angle = std::atan2(v, u);
        // A step turns the direction by less than half a turn, so the shorter way round is the turn.
        if (m_HasDirection)
            measuredRate = Wrap(angle - m_Angle) / dt;
        m_Angle = angle;
        m_HasDirection = true;
        measuredRadius = length;
    }
    else
        m_HasDirection = false;
    m_TurnRate += (measuredRate - m_TurnRate) * follow;
    m_Radius += (measuredRadius - m_Radius) * follow;
}

} // namespace Detector
} // namespace MotionDetection
