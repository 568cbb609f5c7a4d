// The script actions of scripted camera shots. At most one scripted camera is current; while it is, each
// of its updates computes a pose and writes it into one shared scroll camera mode and into the scripted
// view, a fixed camera mode that the page's camera manager is handed (over `BlendTime` seconds) at the
// camera's first update as current in play. A camera stays running while it is current; once another takes
// over or SADisableCamera runs, it fires its own targets at its next update, so shots chain. SADisableCamera
// also gives the page's game camera back when the view is shown. SAEnableSpecialCamera writes its flag into
// its pieces' CanTriggerSpecialCamera.
#pragma once

#include "Math/Vec3.h"
#include "Vorn/ScriptAction.h"

namespace Cam
{
class FixedCameraMode;
}

namespace Vorn
{

class ScrollCameraMode;

class SACamera : public ScriptAction
{
    CF_DECLARE_ABSTRACT_CLASS(SACamera, ScriptAction, 0x1B3C09E4)
public:
    // A destroyed current camera leaves none current.
    ~SACamera() override;

    // Makes the shared mode (AddOffset false) when it is missing.
    static void Init();
    // Leaves no scripted camera current.
    static void DisableCurrent();
    // The current scripted camera, or null; for comparison only.
    static SACamera* GetCurrent() { return s_Current; }
    // The shared mode and the scripted view, made on first need and kept for the process.
    static ScrollCameraMode& GetSharedMode();
    static Cam::FixedCameraMode& GetView();

    // The running flag, then this camera is current (a view handed over anew at its next update).
    void Execute(ScriptPiece* source) override;
    // True while current.
    bool IsRunning() override;
    // The base, then no camera is current.
    void OnGameStart(IPhysicsWorld* world) override;
    // The action's update, then the pose when current; the view is handed over at the first such update.
    void Update(float dt) override;

    // The pose: position, look-at point, up vector and vertical field of view (radians).
    virtual void ComputeCameraData(Math::Vec3& position, Math::Vec3& lookat, Math::Vec3& up, float& fov) = 0;
    // The pose into the shared mode and the view (the up vector is not copied).
    void ApplyToCameraMode();

    // Seconds.
    const float& GetBlendTime() const { return m_BlendTime; }
    void SetBlendTime(const float& seconds) { m_BlendTime = seconds; }

private:
    // Hands the page's camera manager the view, unless it shows or blends to it already.
    void ShowView();

    static SACamera* s_Current;

    float m_BlendTime = 0.0f;
    bool m_ViewHandedOver = false;
};

class SACLookat : public SACamera
{
    CF_DECLARE_CLASS(SACLookat, SACamera, 0x61EB05CA)
public:
    // Looks at the centre of the pieces' boxes (else the last centre, else its own position) from
    // `Heading` and `Pitch` (degrees) at the distance `Distance` frames.
    void ComputeCameraData(Math::Vec3& position, Math::Vec3& lookat, Math::Vec3& up, float& fov) override;

    // The field of view (radians) for the distance at the render target's aspect; the distance is adjusted
    // in place.
    static float GetFovForDistance(float& distance);

    const float& GetDistance() const { return m_Distance; }
    void SetDistance(const float& distance) { m_Distance = distance; }
    const float& GetPitch() const { return m_Pitch; }
    void SetPitch(const float& degrees) { m_Pitch = degrees; }
    const float& GetHeading() const { return m_Heading; }
    void SetHeading(const float& degrees) { m_Heading = degrees; }

private:
    float m_Distance = 10.0f;
    float m_Pitch = 0.0f;
    float m_Heading = 0.0f;
    bool m_HasLookat = false;
    Math::Vec3 m_LastLookat;
};

class SADisableCamera : public ScriptAction
{
    CF_DECLARE_CLASS(SADisableCamera, ScriptAction, 0x513B0E93)
public:
    int GetMaxRelationships() override { return 0; }
    // The running flag, then no camera is current; the game camera comes back over the blend time of the
    // camera that was.
    void Execute(ScriptPiece* source) override;
};

class SAEnableSpecialCamera : public ScriptAction
{
    CF_DECLARE_CLASS(SAEnableSpecialCamera, ScriptAction, 0x15AC0EB0)
public:
    // The running flag, then `EnableSpecialCamera` into each piece's CanTriggerSpecialCamera.
    void Execute(ScriptPiece* source) override;

    const bool& GetEnableSpecialCamera() const { return m_EnableSpecialCamera; }
    void SetEnableSpecialCamera(const bool& enable) { m_EnableSpecialCamera = enable; }

private:
    bool m_EnableSpecialCamera = true;
};

} // namespace Vorn
