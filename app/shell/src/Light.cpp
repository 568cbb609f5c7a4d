/*
 * Describes a light of a level as an editable, serialisable piece and draws an arrow that shows
 * where it points. Describe binds each property to its accessors, range and default, and the
 * constructors fill the object through the class level. The direction is not stored: GetDirection
 * works it out from two angles whenever it is asked for, both for the arrow and for the records
 * LightsManager builds.
 */
#include "Vorn/Light.h"

#include "CF/MetaData.h"
#include "Entities/EntitiesManager.h"
#include "Math/Constants.h"
#include "Math/Vec4.h"
#include "System/Chronometer.h"
#include "Vorn/DrawHelpers.h"
#include "Vorn/LevelProperties.h"

#include <cmath>
#include <cstdint>

namespace Vorn
{

CF_IMPLEMENT_CLASS_CUSTOM(Light, "Light", 1)
CF_GENERATE_SERIALIZE(Light)
CF_GENERATE_COPY_FROM(Light)

namespace
{

constexpr float ArrowLength = 10.0f;
// Bit 0 and everything above bit 23 of the clock are dropped: the phase stays small enough for a float.
constexpr std::uint32_t ArrowClockMask = 0xFFFFFE;
constexpr Math::Color White(1.0f, 1.0f, 1.0f, 1.0f);

System::TString Text(const char* text)
{
    return System::TString(text);
}

} // namespace

void Light::Describe(CF::ClassBuilder<Light>& c)
{
    using L = Light;
    // Only the two angles and the three light colours carry this editing metadata; the arrow
    // properties and the flags below have none of their own.
    const System::TString globals("globalseditmode");
    c.Property<CF::PRT_Float>("AngleDirection", &L::GetAngleDirection, &L::SetAngleDirection,
                              -Math::Pi / 2.0f)
        .AddMeta<CF::MetaMinMaxFloat>(-Math::Pi, Math::Pi)
        .AddMeta<CF::MetaEditable>(globals, Text("#props:AngleDirection"));
    c.Property<CF::PRT_Float>("DepthDirection", &L::GetDepthDirection, &L::SetDepthDirection,
                              -Math::Pi / 2.0f)
        .AddMeta<CF::MetaMinMaxFloat>(-Math::Pi, Math::Pi)
        .AddMeta<CF::MetaEditable>(globals, Text("#props:DepthDirection"));
    c.Property<CF::PRT_Color>("Diffus", &L::GetDiffus, &L::SetDiffus, White)
        .AddMeta<CF::MetaEditable>(globals, Text("#props:ColorDiffus"));
    c.Property<CF::PRT_Color>("Ambient", &L::GetAmbient, &L::SetAmbient, White)
        .AddMeta<CF::MetaEditable>(globals, Text("#props:ColorAmbient"));
    c.Property<CF::PRT_Color>("Specular", &L::GetSpecular, &L::SetSpecular, White)
        .AddMeta<CF::MetaEditable>(globals, Text("#props:ColorSpecular"));
    c.Property<CF::PRT_Float>("ArrowEndSize", &L::GetArrowEndSize, &L::SetArrowEndSize, 2.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 100.0f);
    c.Property<CF::PRT_Float>("ArrowGurth", &L::GetArrowGurth, &L::SetArrowGurth, 1.25f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 10.0f);
    c.Property<CF::PRT_Float>("ArrowVInc", &L::GetArrowVInc, &L::SetArrowVInc, 0.1f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 10.0f);
    c.Property<CF::PRT_Float>("ArrowChronometerScale", &L::GetArrowChronometerScale,
                              &L::SetArrowChronometerScale, 0.001f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 1.0f);
    c.Property<CF::PRT_Color>("ArrowColor", &L::GetArrowColor, &L::SetArrowColor, Math::Color(0.8f, 0, 0, 1));
    c.Property<CF::PRT_ManagedPtr>("ArrowMaterial", &L::GetArrowMaterial, &L::SetArrowMaterial)
        .AddMeta<CF::MetaSubType>(New3D::DX8Material::ResourceClassId);
    // The flags do not exclude one another here. LightsManager::GatherLights tests rim first, then
    // ambient, so a light with both set counts as a rim light.
    c.Property<CF::PRT_Bool>("IsAmbient", &L::GetIsAmbient, &L::SetIsAmbient, false);
    c.Property<CF::PRT_Bool>("IsRimLight", &L::GetIsRimLight, &L::SetIsRimLight, false);
    c.Property<CF::PRT_Bool>("IsDirectional", &L::GetIsDirectional, &L::SetIsDirectional, true);
    c.Property<CF::PRT_Bool>("IsMainLight", &L::GetIsMainLight, &L::SetIsMainLight, false);
    // Reaches the renderer for positional lights only; GatherLights leaves it out when
    // IsDirectional is set.
    c.Property<CF::PRT_Vec3>("Attenuation", &L::GetAttenuation, &L::SetAttenuation, Math::Vec3(1, 0, 0))
        .AddMeta<CF::MetaMinMaxVec3>(Math::Vec3(0, 0, 0), Math::Vec3(100, 100, 100));
    LevelProperties::AddGlobalsEditMeta(*m_ClassMeta);
}

Light::Light() : Piece()
{
    CF::ClassLevel<Light>::ConstructDefaults(*this);
    // Only a new light asks for an id; a copy asks for none.
    if (Entities::EntitiesManager::IsAlive())
        SetId(Entities::EntitiesManager::Inst().GenerateUniqueEntityId(1));
}

Light::Light(const Light& source) : Piece(source)
{
    CF::ClassLevel<Light>::ConstructCopy(*this, source);
}

// Turns the two angles into a unit vector. With the default AngleDirection of -pi/2 the cosine is
// 0 and the sine -1, giving (0, -1, 0) whatever the depth angle is. With an angle of 0 and a depth
// term of -pi/2 it gives (0, 0, -1).
Math::Vec3 Light::GetDirection() const
{
    const float a = m_AngleDirection;
    const float d = m_DepthDirection - m_AngleOffset;
    const Math::Vec4 direction(std::cos(d) * std::cos(a), std::sin(a), std::sin(d) * std::cos(a), 0.0f);
    // The product above already has length 1, so normalising only removes rounding error.
    return direction.Normalized3().ToVec3();
}

void Light::DrawHelpers(Entities::Camera&, unsigned, bool)
{
    LevelContext* context = GetContext();
    ColoredDrawBatch* batch = context ? context->ColoredBatch : nullptr;
    if (!batch)
        return;
    // The masked clock is at most 16777214, below 2 to the 24th, so the conversion to float is
    // exact.
    const float clock = static_cast<float>(TChronometer() & ArrowClockMask);
    // Negated, so the phase falls as time passes: a clock of 5000 at the default scale of 0.001
    // gives -5. It returns to 0 when the masked clock wraps.
    const float phase = -(clock * m_ArrowChronometerScale);
    AddArrow(GetPosition(), GetDirection(), ArrowLength, m_ArrowEndSize, m_ArrowGurth, phase, m_ArrowVInc,
             *batch, m_ArrowMaterial.GetId(), m_Diffus);
}

} // namespace Vorn
