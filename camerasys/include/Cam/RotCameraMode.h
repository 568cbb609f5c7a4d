// A camera mode whose eye and look-at point each move round their stored points as time passes: on x and
// z at the phase vectors' rates (radians per millisecond of accumulated Time; the y rates are not used),
// with the amplitudes as radii, and raised by the amplitudes' y. Equal x and z rates trace an ellipse,
// different ones a Lissajous figure. Time is a property: it is saved with the mode and grows only while
// the manager queries the mode.
#pragma once

#include "Cam/ICameraMode.h"

namespace Cam
{

class RotCameraMode : public ICameraMode
{
    CF_DECLARE_CLASS(RotCameraMode, ICameraMode, 0x01A18969)
public:
    // A new mode whose eye circles the origin by `amplitude` at the `phase` rates, looking at it.
    static RotCameraMode* NewCirclingOrigin(const Math::Vec3& amplitude, const Math::Vec3& phase);

    // Milliseconds.
    const float& GetTime() const { return m_Time; }
    void SetTime(const float& time) { m_Time = time; }
    const Math::Vec3& GetPositionPhase() const { return m_PositionPhase; }
    void SetPositionPhase(const Math::Vec3& phase) { m_PositionPhase = phase; }
    const Math::Vec3& GetPositionAmplitude() const { return m_PositionAmplitude; }
    void SetPositionAmplitude(const Math::Vec3& amplitude) { m_PositionAmplitude = amplitude; }
    const Math::Vec3& GetLookatPhase() const { return m_LookatPhase; }
    void SetLookatPhase(const Math::Vec3& phase) { m_LookatPhase = phase; }
    const Math::Vec3& GetLookatAmplitude() const { return m_LookatAmplitude; }
    void SetLookatAmplitude(const Math::Vec3& amplitude) { m_LookatAmplitude = amplitude; }

    // Adds `dtMs` to Time.
    void Update(float dtMs) override;
    // The stored pose with the eye and look-at point moved by their offsets at Time.
    void GetCameraData(CameraData* out, float aspect, float fov) override;

private:
    float m_Time = 0.0f;
    Math::Vec3 m_PositionPhase{1.0f, 1.0f, 1.0f};
    Math::Vec3 m_PositionAmplitude{1.0f, 1.0f, 1.0f};
    Math::Vec3 m_LookatPhase{1.0f, 1.0f, 1.0f};
    Math::Vec3 m_LookatAmplitude{1.0f, 1.0f, 1.0f};
};

} // namespace Cam
