/*
 * Holds the pose that camera modes build on, as properties with defaults and ranges, and copies it
 * out for them. A new mode sits at (0, 0, 100) and looks at the origin.
 */
#include "Cam/ICameraMode.h"

#include "CF/MetaData.h"
#include "Cam/CameraData.h"

namespace Cam
{

CF_IMPLEMENT_ABSTRACT_CLASS(ICameraMode, "ICameraMode", 1)

void ICameraMode::Describe(CF::ClassBuilder<ICameraMode>& c)
{
    using C = ICameraMode;
    c.Property<CF::PRT_Vec3>("Position", &C::GetPosition, &C::SetPosition, Math::Vec3(0.0f, 0.0f, 100.0f))
        .AddMeta<CF::MetaMinMaxVec3>(Math::Vec3::Min, Math::Vec3::Max);
    c.Property<CF::PRT_Vec3>("Lookat", &C::GetLookat, &C::SetLookat, Math::Vec3::Zero)
        .AddMeta<CF::MetaMinMaxVec3>(Math::Vec3::Min, Math::Vec3::Max);
    c.Property<CF::PRT_Vec3>("Up", &C::GetUp, &C::SetUp, Math::Vec3::Up)
        .AddMeta<CF::MetaMinMaxVec3>(Math::Vec3(-1.0f, -1.0f, -1.0f), Math::Vec3(1.0f, 1.0f, 1.0f));
    // The range stops just short of 0 and pi, because the tangent of half the angle, used when
    // poses are blended, vanishes at one end and grows without bound at the other.
    c.Property<CF::PRT_Float>("FOV", &C::GetFOV, &C::SetFOV, 1.4f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0001f, 3.1414928f);
    c.Property<CF::PRT_Float>("Zmin", &C::GetZmin, &C::SetZmin, 0.1f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 10.0f);
    c.Property<CF::PRT_Float>("Zmax", &C::GetZmax, &C::SetZmax, 512.0f)
        .AddMeta<CF::MetaMinMaxFloat>(10.0f, 100000.0f);
    c.Property<CF::PRT_String>("Name", &C::GetName, &C::SetName, System::TString());
}

// Does nothing by default, so a mode whose pose does not depend on elapsed time need not override
// it.
void ICameraMode::Update(float /*dtMs*/) {}

void ICameraMode::CopyPose(CameraData* out) const
{
    out->Position = m_Position;
    out->Lookat = m_Lookat;
    out->Up = m_Up;
    out->FOV = m_FOV;
    out->Zmax = m_Zmax;
    out->Zmin = m_Zmin;
}

} // namespace Cam
