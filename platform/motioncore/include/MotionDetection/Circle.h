// A detector of circular motion: fed a controller's acceleration step by step, it tells how fast the
// acceleration's direction turns in a plane and how large the circle its tip traces is. Turning the
// controller in circles makes the acceleration turn with it, so the turn rate is the gesture's speed
// and its sign the direction (counter-clockwise positive, from the plane's first axis to its second).
// Both outputs are smoothed, so one jolt does not read as a turn.
#pragma once

#include "Math/Vec3.h"

namespace MotionDetection
{
namespace Detector
{

class Circle
{
public:
    // The settings, public fields in this order. Below this acceleration length the direction is not
    // trusted: the outputs then fade toward 0.
    float MinMagnitude = 0.0f;
    // How fast the outputs follow the measurement, per second (larger: quicker, noisier).
    float Smoothing = 12.0f;

    // Forgets the previous direction and sets both outputs to 0.
    void Reset();
    // One step of `dt` seconds with the acceleration measured at its end. `plane` names the two axes
    // looked at: 0 for x and y, 1 for y and z, 2 for z and x. A step of no time changes nothing.
    void Update(float dt, const Math::Vec3& acceleration, int plane);

    // The signed turn rate of the acceleration's direction, in radians per second.
    float GetTurnRate() const { return m_TurnRate; }
    // The radius of the circle the acceleration's tip traces in the plane (the acceleration's units).
    float GetRadius() const { return m_Radius; }

private:
    bool m_HasDirection = false;
    float m_Angle = 0.0f;
    float m_TurnRate = 0.0f;
    float m_Radius = 0.0f;
};

} // namespace Detector
} // namespace MotionDetection
