/*
 * Moves a controlled camera from keyboard and mouse input, and can frame a selected box. Each
 * update first points the camera at a tracked entity, if there is one, then applies the keys, then
 * picks at most one mouse mode: turning the view about the eye, or moving the eye round, towards
 * or across the look-at point. Rotations are built in a frame taken from the current view, so
 * mouse motion stays relative to the screen. Speed, sensitivity and the mode switches are static
 * and so shared between controllers.
 */
#include "Cam/EditorCameraController.h"

#include "CF/MetaData.h"
#include "Entities/Camera.h"
#include "Entities/EntitiesManager.h"
#include "Input/IKeyboard.h"
#include "Input/IMouse.h"
#include "Input/InputManager.h"
#include "Math/Mat3.h"
#include "Math/Mat4.h"

#include <algorithm>
#include <cmath>

namespace Cam
{

namespace
{

// DirectInput key codes.
constexpr int kKeyUp = 0xC8;
constexpr int kKeyDown = 0xD0;
constexpr int kKeyLeft = 0xCB;
constexpr int kKeyRight = 0xCD;
constexpr int kKeyLeftAlt = 0x38;
constexpr int kKeyRightAlt = 0xB8;

// Per update, per unit of key state (128 while held) or of mouse motion.
constexpr float kKeyMoveRate = 0.003f;
constexpr float kKeyPanRate = 0.0007f;
constexpr float kLookRate = 0.0018f;
constexpr float kLookButtonRate = 0.002f;
constexpr float kOrbitRate = 0.003f;
constexpr float kMouseMoveRate = 0.015f;
constexpr float kWheelRate = 0.05f;
// Closer than this, a dolly pushes the look-at point along.
constexpr float kClosestDolly = 0.5f;
constexpr float kDollyPush = 10.0f;
constexpr float kSmallest = 0.01f;

// The keys held on each side, as the difference of their table entries.
float KeyAxis(const unsigned char* keys, int positive, int negative)
{
    // Both bytes are promoted to int before the subtraction, so the negative key alone gives -128
    // instead of wrapping, and both keys held cancel to 0.
    return static_cast<float>(keys[positive] - keys[negative]);
}

float KeyAxis(const unsigned char* keys, char positive, char negative)
{
    return KeyAxis(keys, Input::IKeyboard::GetKeyCode(positive), Input::IKeyboard::GetKeyCode(negative));
}

// Moves the camera to `point` and reports how far it went.
Math::Vec3 MoveTo(Entities::Camera& camera, const Math::Vec3& point)
{
    // Must be taken before SetPosition, or the difference would come out as zero.
    const Math::Vec3 moved = point - camera.GetPosition();
    camera.SetPosition(point);
    return moved;
}

// Moves the eye and the look-at point together.
void Translate(Entities::Camera& camera, const Math::Vec3& offset)
{
    const Math::Vec3 moved = MoveTo(camera, camera.GetPosition() + offset);
    // Shifting both points by the same vector keeps the view direction and the distance between
    // them.
    camera.SetLookat(camera.GetLookat() + moved);
}

// The frame at the look-at point whose z axis faces the eye: its x axis is the camera's left, its y axis
// the camera's up.
Math::Mat3 ViewFrame(const Entities::Camera& camera)
{
    return Math::Mat4::MakeLookat(camera.GetPosition(), camera.GetLookat(), Math::V3_Z).Get3x3Mat();
}

// Translates along the view frame's x and y axes; the offset's z is not used.
void Pan(Entities::Camera& camera, const Math::Vec3& offset)
{
    const Math::Mat3 frame = ViewFrame(camera);
    Translate(camera, frame.GetVector(0) * offset.x + frame.GetVector(1) * offset.y);
}

// The rotation of Euler angles (x, y, 0), order XYZ, static axes.
Math::Mat3 EulerXY(float x, float y)
{
    const float cx = std::cos(x), sx = std::sin(x);
    const float cy = std::cos(y), sy = std::sin(y);
    Math::Mat3 rotation;
    rotation.Set(cy, sy * sx, sy * cx, //
                 0.0f, cx, -sx,        //
                 -sy, cy * sx, cy * cx);
    return rotation;
}

// The rotation `euler` expressed in `frame`.
Math::Mat3 InFrame(const Math::Mat3& frame, const Math::Mat3& euler)
{
    // For a row vector, read from left to right: the transpose takes it into the frame, the turn
    // is applied there, and the frame brings it back. The transpose stands in for the inverse,
    // which holds only while the frame is orthonormal.
    return frame.Transposed() * euler * frame;
}

} // namespace

float EditorCameraController::m_GlobalSpeed = 10.0f;
float EditorCameraController::m_GlobalSensitivity = 1.0f;
bool EditorCameraController::m_UseCollision = true;
bool EditorCameraController::m_UseAltForMouse = true;
bool EditorCameraController::m_WASDMode = false;
bool EditorCameraController::m_AutoMode = false;
bool EditorCameraController::m_FPSMouseMode = false;
const Math::Vec3 EditorCameraController::DefaultPosition(0.0f, 0.0f, -10.0f);

CF_IMPLEMENT_CLASS(EditorCameraController, "EditorCameraController", 1)

void EditorCameraController::Describe(CF::ClassBuilder<EditorCameraController>& c)
{
    using C = EditorCameraController;
    c.Property<CF::PRT_Float>("PhantomRadius", &C::GetPhantomRadius, &C::SetPhantomRadius, 0.3f)
        .AddMeta<CF::MetaMinMaxFloat>(0.1f, 3.0f);
    c.Property<CF::PRT_Vec3>("SelectionPosition", &C::GetSelectionPosition, &C::SetSelectionPosition,
                             Math::Vec3::Zero)
        .AddMeta<CF::MetaMinMaxVec3>(Math::Vec3::Min, Math::Vec3::Max);
    c.Property<CF::PRT_Vec3>("SelectionSize", &C::GetSelectionSize, &C::SetSelectionSize,
                             Math::Vec3(1.0f, 1.0f, 1.0f))
        .AddMeta<CF::MetaMinMaxVec3>(Math::Vec3::Min, Math::Vec3::Max);
    c.Property<CF::PRT_Vec3>("LookatOffset", &C::GetLookatOffset, &C::SetLookatOffset, Math::Vec3::Zero);
}

// The elapsed time is not used, so the camera moves by a fixed amount per call and its real speed
// depends on how often this runs.
void EditorCameraController::Control(float /*dtMs*/)
{
    // A file can attach the controller to any entity; only a camera has a look-at point to move.
    auto* camera = dynamic_cast<Entities::Camera*>(GetControlled());
    if (!camera)
        return;
    // Runs before the keys so that the forward direction they use already points at the tracked
    // entity.
    TrackTarget(*camera);

    Input::IKeyboard& keyboard = Input::InputManager::Inst().GetKeyboard();
    // Without a keyboard the mouse modes are skipped as well, since the Alt state that selects
    // them is read from it.
    if (!keyboard.IsAvailable())
        return;
    static const unsigned char kReleased[256] = {};
    const unsigned char* deviceKeys = keyboard.GetKeys();
    // With KeyboardEnabled off, a table of released keys makes the key axes zero. Alt is still
    // read from the device table below, so switching the keys off leaves the mouse modes working.
    MoveWithKeys(*camera, KeyboardEnabled ? deviceKeys : kReleased);

    const bool alt = deviceKeys[kKeyLeftAlt] || deviceKeys[kKeyRightAlt];
    // Auto mode is tested first and wins over the FPS mode: Alt orbits and anything else looks.
    // With both off, the mouse orbits, needing Alt only if m_UseAltForMouse is set.
    if (m_AutoMode)
    {
        if (alt)
            Orbit(*camera);
        else
            Look(*camera);
    }
    else if (m_FPSMouseMode)
        Look(*camera);
    else if (!m_UseAltForMouse || alt)
        Orbit(*camera);
}

void EditorCameraController::TrackTarget(Entities::Camera& camera) const
{
    if (GetEntityToLookatID() == 0)
        return;
    const Entities::SceneEntity* target =
        Entities::EntitiesManager::Inst().QueryEntity(GetEntityToLookatID());
    if (!target)
        return;
    // The target's whole tree is updated before the camera, so the camera sees where it is this step.
    const Entities::SceneEntity* root = target->GetSceneRootPtr();
    const System::EntityId rootId = root ? root->GetId() : 0;
    // This runs on each update, so the check keeps the same dependency from being added again and
    // again.
    if (!camera.HasPrecedencyDependency(rootId))
        camera.AddPrecedencyDependency(rootId);
    // The eye stays where it is and the camera turns to follow. Keys may shift the look-at point
    // afterwards, but the next update puts it back on the target.
    camera.SetLookat(target->GetPosition() + m_LookatOffset);
}

void EditorCameraController::MoveWithKeys(Entities::Camera& camera, const unsigned char* keys) const
{
    const float speed = m_GlobalSpeed;
    // Computed once for the moves below: they shift the eye and the look-at point together, so the
    // direction stays valid between them.
    const Math::Vec3 forward = (camera.GetLookat() - camera.GetPosition()).Normalized();
    if (!m_WASDMode)
    {
        // With the up key held and a speed of 10, one update moves 128 * 0.003 * 10 = 3.84 units
        // forward.
        Translate(camera, forward * KeyAxis(keys, kKeyUp, kKeyDown) * kKeyMoveRate * speed);
        // Left counts as positive because the view frame's x axis points to the camera's left.
        Pan(camera, Math::Vec3(KeyAxis(keys, kKeyLeft, kKeyRight) * kKeyPanRate * speed, 0.0f, 0.0f));
        return;
    }
    Translate(camera, forward * KeyAxis(keys, 'u', 'j') * kKeyMoveRate * speed);
    Pan(camera, Math::Vec3(KeyAxis(keys, 'k', 'h') * kKeyPanRate * speed, 0.0f, 0.0f));
    // Moves along the world's y axis, however the view is pitched, unlike the pan above.
    Translate(camera, Math::Vec3(0.0f, KeyAxis(keys, 'y', 'i') * kKeyPanRate * speed, 0.0f));
}

void EditorCameraController::Look(Entities::Camera& camera) const
{
    Input::MouseState mouse;
    if (!Input::InputManager::Inst().GetMouse().GetState(mouse))
        return;
    const Math::Vec3& motion = mouse.Motion;
    // In auto mode the view turns only while button 2 is held; in the FPS mode it turns with the
    // motion alone.
    if (!m_AutoMode || mouse.Buttons[2])
    {
        const float sensitivity = m_GlobalSensitivity;
        // At sensitivity 1, a motion of 100 turns the view by 100 * 0.0018 = 0.18 radians.
        const Math::Mat3 turn = InFrame(ViewFrame(camera), EulerXY(-motion.y * kLookRate * sensitivity,
                                                                   motion.x * kLookRate * sensitivity));
        // The eye is the pivot here: the look-at point swings round it at an unchanged distance.
        camera.SetLookat(camera.GetPosition() + (camera.GetLookat() - camera.GetPosition()) * turn);
    }
    // WASD mode has its own vertical keys, so the buttons raise and lower the camera only outside
    // it; equal button states cancel out.
    if (!m_WASDMode)
    {
        const float buttons = static_cast<float>(mouse.Buttons[1] - mouse.Buttons[0]);
        Translate(camera, Math::Vec3(0.0f, buttons * kLookButtonRate * m_GlobalSpeed, 0.0f));
    }
}

void EditorCameraController::Orbit(Entities::Camera& camera) const
{
    Input::MouseState mouse;
    if (!Input::InputManager::Inst().GetMouse().GetState(mouse))
        return;
    const Math::Vec3& motion = mouse.Motion;
    const float speed = m_GlobalSpeed;
    const Math::Vec3 lookat = camera.GetLookat();
    // The buttons are tested in order, so with several held, button 0 wins over 1 and 1 over 2.
    if (mouse.Buttons[0])
    {
        const float sensitivity = m_GlobalSensitivity;
        // The frame at the eye, facing the look-at point.
        const Math::Mat3 frame = Math::Mat4::MakeLookat(lookat, camera.GetPosition(), Math::V3_Z).Get3x3Mat();
        const Math::Mat3 turn =
            InFrame(frame, EulerXY(motion.y * kOrbitRate * sensitivity, motion.x * kOrbitRate * sensitivity));
        // Turning the eye's offset from the look-at point, instead of its position, keeps the
        // orbit radius constant.
        MoveTo(camera, lookat + (camera.GetPosition() - lookat) * turn);
    }
    else if (mouse.Buttons[1])
    {
        const Math::Vec3 away = (camera.GetPosition() - lookat).Normalized();
        // From a distance of 10 at speed 10, motions that sum to 20 move the eye 20 * 0.015 * 10 =
        // 3 units closer, to 7. A large motion can make the result negative, which puts the eye
        // beyond the look-at point.
        const float distance =
            (camera.GetPosition() - lookat).Length() - (motion.x + motion.y) * kMouseMoveRate * speed;
        // The travel direction decides where the look-at point goes when the eye gets too close.
        // From distance 1 to -0.5 the eye travels 1.5 units, and the look-at point is pushed 10
        // along that path, ending 9.5 ahead of the eye. A move of 0.01 or less gives no dependable
        // direction, so the point is raised by the up vector instead.
        const Math::Vec3 moved = MoveTo(camera, lookat + away * distance);
        if (distance <= kClosestDolly)
        {
            // Too close to turn round the look-at point: it goes ahead of the eye.
            if (moved.Length() > kSmallest)
                camera.SetLookat(camera.GetLookat() + moved.Normalized() * kDollyPush);
            else
                camera.SetLookat(camera.GetLookat() + Math::Vec3::Up);
        }
        // The sign makes a positive z motion push the look-at point away from the eye: 120 at
        // speed 10 gives 120 * 0.015 * 10 * 0.05 = 0.9 units. Changes below 0.01 are dropped.
        const float wheel = -motion.z * kMouseMoveRate * speed * kWheelRate;
        if (std::fabs(wheel) >= kSmallest)
            camera.SetLookat(camera.GetLookat() + away * wheel);
    }
    else if (mouse.Buttons[2])
        Pan(camera, Math::Vec3(motion.x, motion.y, 0.0f) * kMouseMoveRate * speed);
}

void EditorCameraController::ResetCamera()
{
    auto* camera = dynamic_cast<Entities::Camera*>(GetControlled());
    if (!camera)
        return;
    // Keeps the side from which the camera currently views the scene; an eye lying on its look-at
    // point has no such side and falls through to the default position.
    const Math::Vec3 direction = camera->GetPosition() - camera->GetLookat();
    bool framed = false;
    if (direction.Length() > kSmallest)
    {
        const float size = std::max({m_SelectionSize.x, m_SelectionSize.y, m_SelectionSize.z});
        // The horizontal angle divided by the aspect ratio serves as the vertical angle. A tangent
        // near zero would send the distance below towards infinity, hence the check.
        const float halfView = std::tan(camera->GetFOVX() / camera->GetAspect() * 0.5f);
        if (halfView > 0.0001f)
        {
            // Half the largest side, widened by the square root of 2 and a further fifth, must fit
            // the half view: size 2 with a tangent of 0.5 gives 1.414 * 1 * 1.2 / 0.5, about 3.39
            // units.
            const float distance = std::sqrt(2.0f) * (size * 0.5f) * 1.2f / halfView;
            camera->SetPosition(m_SelectionPosition + direction.Normalized() * distance);
            framed = true;
        }
    }
    if (!framed)
        camera->SetPosition(DefaultPosition);
    // Set last, because the old look-at point was needed for the direction above.
    camera->SetLookat(m_SelectionPosition);
}

} // namespace Cam
