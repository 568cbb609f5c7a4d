// Swings its entity around its placement at attach time: per axis, an offset of "Amplitude" times the
// cosine of a phase that grows by "Speed" degrees per 1/60 s. The phase runs on across a new attach.
#pragma once

#include "Entities/IController.h"
#include "Math/Mat4.h"
#include "Math/Vec3.h"

namespace Entities
{

class OscillationController : public IController
{
    CF_DECLARE_CLASS(OscillationController, IController, 0xD73BF16E)
public:
    const Math::Vec3& GetSpeed() const { return m_Speed; }
    void SetSpeed(const Math::Vec3& degreesPerFrame) { m_Speed = degreesPerFrame; }
    const Math::Vec3& GetAmplitude() const { return m_Amplitude; }
    void SetAmplitude(const Math::Vec3& amplitude) { m_Amplitude = amplitude; }
    // Radians per axis.
    const Math::Vec3& GetPhase() const { return m_Phase; }

    // Takes the entity's transform as the rest placement.
    void OnAttached(SceneEntity* entity) override;
    void Control(float dt) override;

private:
    Math::Vec3 m_Speed{0.0f, 0.0f, 0.0f};
    Math::Vec3 m_Amplitude{0.0f, 0.0f, 0.0f};
    Math::Vec3 m_Phase{0.0f, 0.0f, 0.0f};
    Math::Mat4 m_Base;
};

} // namespace Entities
