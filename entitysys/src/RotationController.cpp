/*
 * Turns the controlled entity about the transform it had when attached. The angles accumulate over
 * the steps and the whole rotation is applied to the stored base, so a transform set elsewhere in
 * between is lost.
 */
#include "Entities/RotationController.h"

#include "ControllerUnits.h"

#include "Entities/SceneEntity.h"

namespace Entities
{

CF_IMPLEMENT_CLASS(RotationController, "RotationController", 1)

void RotationController::Describe(CF::ClassBuilder<RotationController>& c)
{
    using R = RotationController;
    c.Property<CF::PRT_Float>("SpeedX", &R::GetSpeedX, &R::SetSpeedX, 0.0f);
    c.Property<CF::PRT_Float>("SpeedY", &R::GetSpeedY, &R::SetSpeedY, 0.0f);
    c.Property<CF::PRT_Float>("SpeedZ", &R::GetSpeedZ, &R::SetSpeedZ, 0.0f);
}

void RotationController::OnAttached(SceneEntity* entity)
{
    m_Base = entity->GetTransform();
}

void RotationController::Control(float dt)
{
    SceneEntity* entity = GetControlled();
    if (!entity)
        return;
    const float frames = FramesIn(dt);
    m_Angles = m_Angles + Math::Vec3(m_SpeedX, m_SpeedY, m_SpeedZ) * frames * DegreesToRadians;
    Math::Mat4 rotation;
    rotation.SetRotationMat(Math::Mat4::MakeRotation(m_Angles).GetRotationMat());
    // With the rotation on the left, it acts in the entity's own space before the base places it.
    entity->SetTransform(rotation * m_Base);
}

} // namespace Entities
