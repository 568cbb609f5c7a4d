// The base of every camera mode: an object that knows, frame by frame, where the camera should be. The
// camera manager drives a mode through two calls only, Update and then GetCameraData, and only while the
// mode is its current or pending one; a mode must not count on being asked every frame. Whoever creates a
// mode owns it: the manager only points to the modes it drives.
//
// The pose members are reflected properties, so modes are configured from scene files and templates, and
// scripts set the field of view and clip distances through the same accessors.
#pragma once

#include "CF/ReflectedClass.h"
#include "Math/Vec3.h"
#include "System/TString.h"

namespace Cam
{

struct CameraData;

class ICameraMode : public CF::IPropContainer
{
    CF_DECLARE_ABSTRACT_CLASS(ICameraMode, CF::IPropContainer, 0x00911969)
public:
    const System::TString& GetName() const { return m_Name; }
    void SetName(const System::TString& name) { m_Name = name; }
    const Math::Vec3& GetPosition() const { return m_Position; }
    void SetPosition(const Math::Vec3& position) { m_Position = position; }
    const Math::Vec3& GetLookat() const { return m_Lookat; }
    void SetLookat(const Math::Vec3& lookat) { m_Lookat = lookat; }
    const Math::Vec3& GetUp() const { return m_Up; }
    void SetUp(const Math::Vec3& up) { m_Up = up; }
    // Vertical field of view in radians.
    const float& GetFOV() const { return m_FOV; }
    void SetFOV(const float& fov) { m_FOV = fov; }
    // Far and near clip distances.
    const float& GetZmax() const { return m_Zmax; }
    void SetZmax(const float& zMax) { m_Zmax = zMax; }
    const float& GetZmin() const { return m_Zmin; }
    void SetZmin(const float& zMin) { m_Zmin = zMin; }

    // Advances the mode by `dtMs` milliseconds; called before each GetCameraData, with 0 on the update the
    // manager runs when it is handed a new mode.
    virtual void Update(float dtMs);
    // Fills every field of `out` with this frame's pose. `aspect` and `fov` are the scene camera's
    // current ones, for modes that frame a subject.
    virtual void GetCameraData(CameraData* out, float aspect, float fov) = 0;

protected:
    // The stored pose, as it stands, into `out`.
    void CopyPose(CameraData* out) const;

private:
    System::TString m_Name;
    Math::Vec3 m_Position{0.0f, 0.0f, 100.0f};
    Math::Vec3 m_Lookat;
    Math::Vec3 m_Up{0.0f, 1.0f, 0.0f};
    float m_FOV = 1.4f;
    float m_Zmax = 512.0f;
    float m_Zmin = 0.1f;
};

} // namespace Cam
