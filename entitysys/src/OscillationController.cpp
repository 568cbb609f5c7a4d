/*
 * Swings the controlled entity around the transform it had when attached, each axis with its own
 * amplitude and speed. The phase adds up over the steps, but the placement is rebuilt from the
 * stored base, so a transform set elsewhere in between is overwritten.
 */
#include "Entities/OscillationController.h"

#include "ControllerUnits.h"

#include "Entities/SceneEntity.h"

#include <cmath>

namespace Entities
{

CF_IMPLEMENT_CLASS(OscillationController, "OscillationController", 1)

void OscillationController::Describe(CF::ClassBuilder<OscillationController>& c)
{
    using O = OscillationController;
    c.Property<CF::PRT_Vec3>("Speed", &O::GetSpeed, &O::SetSpeed, Math::Vec3(0.0f, 0.0f, 0.0f));
    c.Property<CF::PRT_Vec3>("Amplitude", &O::GetAmplitude, &O::SetAmplitude, Math::Vec3(0.0f, 0.0f, 0.0f));
}

void OscillationController::OnAttached(SceneEntity* entity)
{
    m_Base = entity->GetTransform();
}

void OscillationController::Control(float dt)
{
    SceneEntity* entity = GetControlled();
    if (!entity)
        return;
    const float frames = FramesIn(dt);
    // Speed counts degrees per frame: 90 over 2 frames adds pi, which takes a phase of 0 from
    // +Amplitude to -Amplitude.
    m_Phase = m_Phase + m_Speed * frames * DegreesToRadians;
    Math::Mat4 offset;
    offset.SetPosition(Math::Vec3(m_Amplitude.x * std::cos(m_Phase.x), m_Amplitude.y * std::cos(m_Phase.y),
                                  m_Amplitude.z * std::cos(m_Phase.z)));
    entity->SetTransform(offset * m_Base);
}

} // namespace Entities
