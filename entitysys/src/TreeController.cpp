/*
 * Sways an entity by shearing it with a slowly changing random wind. Each axis has a gust that
 * fades by 1% per call, and the shear follows the wind through heavy smoothing. The shear
 * multiplies the transform saved on attachment, so it does not build up on itself.
 */
#include "Entities/TreeController.h"

#include "Entities/SceneEntity.h"
#include "System/Random.h"

namespace Entities
{

CF_IMPLEMENT_CLASS(TreeController, "TreeController", 1)

void TreeController::Describe(CF::ClassBuilder<TreeController>& c)
{
    c.Property<CF::PRT_Float>("Strength", &TreeController::GetStrength, &TreeController::SetStrength, 0.0f);
}

void TreeController::OnAttached(SceneEntity* entity)
{
    m_Base = entity->GetTransform();
}

float TreeController::NextWind(float wind) const
{
    // A gust of 1.0 takes about 917 calls to fade to this limit; only then is a new one drawn.
    if (wind > 0.0001f)
        return wind * 0.99f;
    // The top 15 bits of the 32-bit generator, 0 to 32767, so that a gust reaches "Strength" at most.
    const unsigned r = Trand(0) >> 17;
    return static_cast<float>(r) * m_Strength / 32767.0f;
}

void TreeController::Control(float)
{
    SceneEntity* entity = GetControlled();
    if (!entity)
        return;
    m_Wind.x = NextWind(m_Wind.x);
    m_Wind.y = NextWind(m_Wind.y);
    m_Wind.z = NextWind(m_Wind.z);
    m_Shear = m_Shear * 0.999f + m_Wind * 0.001f;
    Math::Mat4 shear;
    shear.SetShear(m_Shear);
    entity->SetTransform(shear * m_Base);
}

} // namespace Entities
