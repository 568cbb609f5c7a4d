// The level editor's free camera, a controller of an Entities::Camera (on any other entity it does
// nothing). Each update it keeps looking at its target, if any, moves with the arrow keys (or u, j, h, k,
// y, i in WASD mode) and, through the mouse, looks round, orbits the look-at point, dollies and pans. It
// moves by a fixed amount per update, whatever the step, and without collision tests. Input comes from the
// input manager's keyboard and mouse; the keyboard counts only while KeyboardEnabled is set, which the
// editor clears while an interface widget has the focus.
//
// The class-wide settings below are shared by every editor camera.
#pragma once

#include "Cam/CameraController.h"
#include "Math/Vec3.h"

namespace Entities
{
class Camera;
}

namespace Cam
{

class EditorCameraController : public CameraController
{
    CF_DECLARE_CLASS(EditorCameraController, CameraController, 0x34FD4661)
public:
    // Stored and saved; the camera moves without collision tests.
    const float& GetPhantomRadius() const { return m_PhantomRadius; }
    void SetPhantomRadius(const float& radius) { m_PhantomRadius = radius; }
    // The editor's selection, which ResetCamera frames.
    const Math::Vec3& GetSelectionPosition() const { return m_SelectionPosition; }
    void SetSelectionPosition(const Math::Vec3& position) { m_SelectionPosition = position; }
    const Math::Vec3& GetSelectionSize() const { return m_SelectionSize; }
    void SetSelectionSize(const Math::Vec3& size) { m_SelectionSize = size; }
    // Added to the target's position to give the look-at point.
    const Math::Vec3& GetLookatOffset() const { return m_LookatOffset; }
    void SetLookatOffset(const Math::Vec3& offset) { m_LookatOffset = offset; }

    // False: every key reads as released (Alt still lets the mouse work). True in every new controller.
    bool KeyboardEnabled = true;

    // Movement speed factor.
    static float m_GlobalSpeed;
    // Mouse rotation factor.
    static float m_GlobalSensitivity;
    // Not read: the camera has no collision.
    static bool m_UseCollision;
    // The mouse moves the camera only while an Alt key is held.
    static bool m_UseAltForMouse;
    // Letter keys instead of the arrow keys; also stops the buttons moving the camera in look mode.
    static bool m_WASDMode;
    // Look mode without Alt, orbit mode with Alt.
    static bool m_AutoMode;
    // Look mode always.
    static bool m_FPSMouseMode;
    // Where ResetCamera puts the eye when there is nothing to frame.
    static const Math::Vec3 DefaultPosition;

    // One update: look-at tracking, keyboard, mouse. `dtMs` is not used.
    void Control(float dtMs) override;
    // Places the eye on its present line of sight through the selection, far enough back that the
    // selection's largest side fits the view, and looks at the selection.
    void ResetCamera();

private:
    void TrackTarget(Entities::Camera& camera) const;
    void MoveWithKeys(Entities::Camera& camera, const unsigned char* keys) const;
    void Look(Entities::Camera& camera) const;
    void Orbit(Entities::Camera& camera) const;

    float m_PhantomRadius = 0.3f;
    Math::Vec3 m_SelectionPosition;
    Math::Vec3 m_SelectionSize{1.0f, 1.0f, 1.0f};
    Math::Vec3 m_LookatOffset;
};

} // namespace Cam
