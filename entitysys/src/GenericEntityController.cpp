/*
 * Drives the controlled entity from the numeric keypad. Attaching records the entity's transform
 * and scale; each Control call turns key pairs into a yaw change and a displacement, limits the
 * displacement by the elapsed time and rebuilds the transform from scale, displacement, yaw and
 * current position. Keypad 5 puts the recorded transform back. With inertia on, the displacement
 * carries over from call to call.
 */
#include "Entities/GenericEntityController.h"

#include "CF/MetaData.h"
#include "Entities/SceneEntity.h"
#include "Input/InputManager.h"

namespace Entities
{

namespace
{

// DirectInput codes of the numeric keypad.
enum KeypadKey : unsigned char
{
    Keypad7 = 0x47,
    Keypad8 = 0x48,
    Keypad9 = 0x49,
    Keypad4 = 0x4B,
    Keypad5 = 0x4C,
    Keypad6 = 0x4D,
    Keypad1 = 0x4F,
    Keypad2 = 0x50,
    Keypad3 = 0x51
};

constexpr float MaxSpeedPerSecond = 9.0f;
constexpr float Damping = 0.98f;

Math::Mat4 Translation(const Math::Vec3& offset)
{
    Math::Mat4 matrix;
    matrix.SetPosition(offset);
    return matrix;
}

} // namespace

CF_IMPLEMENT_CLASS(GenericEntityController, "GenericEntityController", 1)

void GenericEntityController::Describe(CF::ClassBuilder<GenericEntityController>& c)
{
    c.Property<CF::PRT_Int>("Inertia", &GenericEntityController::GetInertia,
                            &GenericEntityController::SetInertia, 0)
        .AddMeta<CF::MetaMinMaxInt>(0, 1);
}

void GenericEntityController::OnAttached(SceneEntity* entity)
{
    m_Yaw = 0.0f;
    // The whole transform is kept for the reset, while the axis lengths give the scale that each
    // rebuilt transform starts from.
    m_Base = entity->GetTransform();
    m_Scale = Math::Mat4();
    m_Scale.Scale(
        Math::Vec3(m_Base.GetVector(0).Length(), m_Base.GetVector(1).Length(), m_Base.GetVector(2).Length()));
}

void GenericEntityController::Control(float dt)
{
    SceneEntity* entity = GetControlled();
    const Input::IKeyboard& keyboard = Input::InputManager::Inst().GetKeyboard();
    if (!entity || !keyboard.IsAvailable())
        return;
    const unsigned char* keys = keyboard.GetKeys();
    if (keys[Keypad5])
    {
        entity->SetTransform(m_Base);
        m_Yaw = 0.0f;
        return;
    }
    // Each pair of opposite keys cancels out when both bytes are equal. A byte of 0x80 against 0
    // gives 128, which becomes a displacement of 128 * 0.001 * 0.3 = 0.0384 or a yaw change of
    // 0.064.
    const int a = keys[Keypad6] - keys[Keypad4];
    const int b = keys[Keypad8] - keys[Keypad2];
    const int c = keys[Keypad3] - keys[Keypad1];
    const int d = keys[Keypad7] - keys[Keypad9];
    m_Yaw -= static_cast<float>(d) * 0.0005f;
    // Read before the first SetTransform below replaces it.
    const Math::Vec3 position = entity->GetTransform().GetPosition();
    const Math::Vec3 move = Math::Vec3(static_cast<float>(a) * 0.001f, static_cast<float>(c) * 0.001f,
                                       static_cast<float>(b) * 0.001f) *
                            0.3f;
    // Without inertia nothing is left from the last call, so the entity stops as soon as the keys
    // are released.
    if (m_Inertia == 0)
        m_Velocity = Math::Vec3(0.0f, 0.0f, 0.0f);
    m_Velocity = m_Velocity + move;
    // The velocity is a displacement for one call, so its limit follows the step: 16 ms allows
    // 0.016 * 9 = 0.144 units.
    const float limit = dt / 1000.0f * MaxSpeedPerSecond;
    const float length = m_Velocity.Length();
    if (length > limit)
        m_Velocity = m_Velocity * (limit / length);
    // An axis without input fades rather than stops when inertia is on: ten calls leave about 82
    // percent of it.
    if (a == 0)
        m_Velocity.x *= Damping;
    if (b == 0)
        m_Velocity.z *= Damping;
    if (c == 0)
        m_Velocity.y *= Damping;

    // Set in three steps, as the entity's hooks see each partial product.
    Math::Mat4 transform = m_Scale * Translation(m_Velocity);
    entity->SetTransform(transform);
    transform = transform * Math::Mat4::MakeRotation(Math::Vec3(0.0f, m_Yaw, 0.0f));
    entity->SetTransform(transform);
    transform = transform * Translation(position);
    entity->SetTransform(transform);
}

} // namespace Entities
