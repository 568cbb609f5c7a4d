// Drives one scene camera from camera modes. It always has at most one current mode; asked for another,
// it switches at once or blends from the old pose to the new mode over a time, along an easing curve, and
// then tells its caller through a delegate (native or Lua) that the new mode has taken over.
//
// Ownership: neither the camera nor the modes are owned; whoever hands them in keeps them alive while
// they are set (SetCamera(null) and SetMode(null) let them go). Update runs once per fixed step, after the
// entities' update pass. A delegate may call SetMode again: the stored one is cleared before it is called.
#pragma once

#include "CF/ReflectedClass.h"
#include "Cam/CameraData.h"
#include "KWZDelegate/Delegate.h"

namespace Entities
{
class Camera;
}

namespace Cam
{

class ICameraMode;

class CameraManager : public CF::IPropContainer
{
    CF_DECLARE_CLASS(CameraManager, CF::IPropContainer, 0x00091969)
public:
    using DoneDelegate = KWZDelegate::KWZDelegate0<void>;

    // The camera written by Update. A null camera also drops the current and pending modes; a stored
    // delegate then stays, neither called nor cleared.
    virtual void SetCamera(Entities::Camera* camera);
    // Makes `mode` (null: none) the camera's mode: blended over `blendTimeMs` when there is a current mode
    // and the time is above 0.0001 ms, else at once; `fromCurrentCamera` starts the blend from the
    // camera's present pose instead of the current mode's. `easeRatio` is the ratio of the blend's speed at
    // its start to its speed at its end (1: even). `onDone` runs when the mode has taken over, at once
    // when there is no blend (also when the mode is already current or being blended to). A blend still
    // running is cut short first: its mode becomes current and its delegate is called. Then an Update(0)
    // shows the new state.
    virtual void SetMode(ICameraMode* mode, float blendTimeMs, bool fromCurrentCamera, float easeRatio,
                         const DoneDelegate& onDone);
    // Advances the blend by `dtMs` milliseconds, queries the modes and writes the pose into the camera.
    virtual void Update(float dtMs);

    Entities::Camera* GetCamera() const { return m_Camera; }
    // The mode shown, or blended from; null for none.
    ICameraMode* GetCurrentMode() const { return m_CurrentMode; }
    // The mode being blended to; null when no blend runs.
    ICameraMode* GetPendingMode() const { return m_PendingMode; }

private:
    // Calls the stored delegate once, cleared first so that it may start a new blend.
    void FireDone();
    // The camera's aspect and field of view, or the camera defaults without a camera.
    void GetFraming(float* aspect, float* fov) const;
    void Query(ICameraMode& mode, float dtMs, CameraData* out) const;
    void Write(const CameraData& pose);

    Entities::Camera* m_Camera = nullptr;
    ICameraMode* m_CurrentMode = nullptr;
    ICameraMode* m_PendingMode = nullptr;
    float m_RemainingMs = 0.0f;
    DoneDelegate m_OnDone;
    float m_BlendTimeMs = 0.0f;
    float m_EaseRatio = 1.0f;
    bool m_FromCamera = false;
    CameraData m_Snapshot;
};

} // namespace Cam
