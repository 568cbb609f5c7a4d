// Sways its entity around its placement at attach time as wind sways a plant: each axis gets a random
// gust of up to "Strength", which decays by one per cent a step until the next gust; the entity's shear
// follows the wind slowly. The rates are per step, whatever its length.
#pragma once

#include "Entities/IController.h"
#include "Math/Mat4.h"
#include "Math/Vec3.h"

namespace Entities
{

class TreeController : public IController
{
    CF_DECLARE_CLASS(TreeController, IController, 0xE555C184)
public:
    const float& GetStrength() const { return m_Strength; }
    void SetStrength(const float& strength) { m_Strength = strength; }
    const Math::Vec3& GetWind() const { return m_Wind; }
    const Math::Vec3& GetShear() const { return m_Shear; }

    // Takes the entity's transform as the rest placement.
    void OnAttached(SceneEntity* entity) override;
    void Control(float dt) override;

private:
    float NextWind(float wind) const;

    float m_Strength = 0.0f;
    Math::Vec3 m_Wind{0.0f, 0.0f, 0.0f};
    Math::Vec3 m_Shear{0.0f, 0.0f, 0.0f};
    Math::Mat4 m_Base;
};

} // namespace Entities
