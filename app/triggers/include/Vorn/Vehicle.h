// The vehicle: a velocity forcer built as a small car on two sprung wheels, with up to two doors and a load
// floor. The player drives it by holding it with a cursor (the wheels turn toward the side the cursor lies
// on, faster the farther it is); standing still, upright and on the ground it opens its doors and creatures
// climb aboard through the forcer's store; driving off, it closes and locks them. A tap while it stands
// lets the passengers out one by one; letting go of it at speed throws them out together. Aids keep it on
// its wheels: a downforce at speed, a righting torque in the air, and a flip when it lies on its roof.
//
// Physics objects, in the piece's list: 0 the main body, 1 and 2 the rear and front wheels, 3 and 4 the
// doors (NumDoors of them), then the floor. The wheel hubs are bare bodies of the world that the vehicle
// owns and destroys; its joints belong to the physics world. It owns both widgets and the four model
// instances (the two properties and their second copies).
#pragma once

#include "Math/Vec2.h"
#include "Vorn/VelForcer.h"

#include <array>
#include <cstdint>

namespace UI
{
class Widget;
}
namespace World2D
{
class IShape;
class IWorld2D;
} // namespace World2D
namespace Flatland
{
class Geometry;
class Object;
} // namespace Flatland

namespace Vorn
{

class Vehicle : public VelForcer
{
    CF_DECLARE_CLASS(Vehicle, VelForcer, 0x23DC504A)
public:
    static constexpr unsigned WonMessage = 0x550C49A2;
    static constexpr unsigned LostMessage = 0x366C49A2;
    static constexpr int MaxDoors = 2;
    static constexpr int WheelCount = 2;

    enum DoorState : std::int32_t
    {
        DS_Closing = -2,
        DS_Closed = -1,
        DS_Initial = 0,
        DS_Open = 1,
        DS_Opening = 2,
    };

    // What the wheel motors are told: target spin and the torque they may use.
    struct WheelDrive
    {
        float Velocity = 0.0f;
        float MaxTorque = 0.0f;
    };
    // The drive toward a cursor `ahead` units along the vehicle's forward axis, at `forwardSpeed` along that
    // axis and `speed` overall.
    static WheelDrive ComputeWheelDrive(float ahead, float forwardSpeed, float speed);
    // The motor rate that turns a door toward the target angle (radians), and whether it is within the
    // tolerance; the rate is returned through rate.
    static bool ComputeDoorDrive(float angle, float target, float tolerance, float& rate);

    ~Vehicle() override;

    // ---- overrides

    void OnInitialized() override;
    void OnDestructed() override;
    void CameraUpdate(Entities::Camera& camera, unsigned flags) override;
    // dt in milliseconds.
    void Update(float dt) override;
    void OnGameStart(IPhysicsWorld* world) override;
    void OnGrabbed(int cursor) override;
    void OnGrabReleased() override;
    void Teleport(const Math::Vec2* position, const float* angle) override;
    void OnHeldCharacterGrounded() override { m_ContactTimer = ContactTime; }
    float GetForcingSpeed(RigidBody* other) override;
    void OnTouch(System::EntityId sender, const Msg::Message& message) override;
    bool HandHintsHidden() override;
    int GetBaseInteractionType() override { return 3; }

    // The level is won or lost: the counter leaves the interface.
    void onGameFinished_(System::EntityId sender, const Msg::Message& message);

    // ---- state

    int GetFirstWheelIndex() const { return m_FirstWheelIndex; }
    int GetFirstDoorIndex() const { return m_FirstDoorIndex; }
    int GetFloorIndex() const { return m_FloorIndex; }
    float GetWheelRadius() const { return m_WheelRadius; }
    std::int32_t GetDoorState() const { return m_DoorState; }
    float GetDoorOpenAngle(int door) const { return m_Doors[door].OpenAngle; }
    // The door's hinge angle now (radians); 0 for a door the vehicle does not have.
    float GetDoorAngle(int door) const;
    bool IsDoorLocked(int door) const;
    // Slider position of the wheel's spring.
    float GetSpringPosition(int wheel) const;
    float GetSpringForce(int wheel) const { return m_Wheels[wheel].SpringForce; }
    dBodyID GetHub(int wheel) const { return m_Wheels[wheel].Hub; }
    const WheelDrive& GetWheelDrive() const { return m_WheelDrive; }
    int GetVehicleGrabCursor() const { return m_GrabCursor; }
    float GetContactTimer() const { return m_ContactTimer; }
    float GetGroundTimer() const { return m_GroundTimer; }
    float GetStoppedTime() const { return m_StoppedTime; }
    float GetFlipTime() const { return m_FlipTime; }
    float GetStoreHeight() const { return m_StoreHeight; }
    float GetTakeInHeightLimit() const { return m_TakeInHeightLimit; }
    float GetExtraTakeInDistance() const { return m_ExtraTakeInDistance; }
    std::int32_t GetDriveDirection() const { return m_DriveDirection; }
    // The length of the main object's velocity.
    float GetSpeed();

    // ---- properties

    UI::Widget* const& GetButtonAWidget() const { return m_ButtonAWidget; }
    void SetButtonAWidget(UI::Widget* const& widget);
    const MeshHandle& GetWheelsModel() const { return m_WheelsModel; }
    void SetWheelsModel(const MeshHandle& model);
    const MeshHandle& GetDoorModel() const { return m_DoorModel; }
    void SetDoorModel(const MeshHandle& model) { m_DoorModel = model; }
    const std::int32_t& GetNumDoors() const { return m_NumDoors; }
    void SetNumDoors(const std::int32_t& count) { m_NumDoors = count; }
    const Math::Vec2& GetDoorSize() const { return m_DoorSize; }
    void SetDoorSize(const Math::Vec2& size) { m_DoorSize = size; }
    UI::Widget* const& GetCounterWidget() const { return m_CounterWidget; }
    void SetCounterWidget(UI::Widget* const& widget);

private:
    static constexpr float ContactTime = 0.2f;

    struct DoorRecord
    {
        dJointID Motor = nullptr;
        dJointID Hinge = nullptr;
        dJointID Lock = nullptr;
        float OpenAngle = 0.0f;
        // Opens toward negative angles; drawn as modelled.
        bool Sense = false;
    };
    struct WheelRecord
    {
        dJointID Motor = nullptr;
        dJointID Axle = nullptr;
        dBodyID Hub = nullptr;
        dJointID Spring = nullptr;
        // The spring motor's last force limit (0: slack).
        float SpringForce = 0.0f;
    };

    // Collide callbacks; the context is the vehicle.
    static bool WheelCollideFilter(VornObject* self, Flatland::Object* other, void* context);
    static bool DoorCollideFilter(VornObject* self, Flatland::Object* other, void* context);
    // Shapes the righting cast looks at; data is the vehicle.
    static bool GroundCastFilter(World2D::IShape* shape, World2D::IWorld2D* world, void* data);

    // Model-space tag points.
    Math::Vec3 GetWheelPosition(int wheel);
    Math::Vec3 GetDoorHingePosition(int door);
    Math::Mat4 GetDoorMatrix(int door);
    // A vehicle object of the geometry, set up as the vehicle's own objects are, appended under its index.
    VornObject* AddObject(IPhysicsWorld& world, Flatland::Geometry* geometry, float angle, float friction,
                          float density, bool gravity);
    void BuildWheelJoints(IPhysicsWorld& world);
    void BuildDoorJoints(IPhysicsWorld& world);
    void RegisterWidgets();
    VornObject* GetObjectAt(int index);

    void NoteContact(const Math::Vec2& normal);
    void UprightAssist();
    void UpdateSuspension(float dt);
    // Fills the accumulator with the ground push when a cursor drives.
    void DriveWheels(Math::Vec2& accumulator);
    void UpdateDoors(float dt);
    // True when every door reported reached.
    bool OpenDoors();
    bool CloseDoors();
    void Recover(float dt, Math::Vec2& accumulator);
    // The mass-weighted centre of the vehicle's objects and its passengers.
    Math::Vec2 GetLoadCentre();
    void UpdateCounterWidget();
    void DrawModels(Entities::Camera& camera, unsigned flags);

    UI::Widget* m_ButtonAWidget = nullptr;
    MeshHandle m_WheelsModel;
    MeshHandle m_DoorModel;
    std::int32_t m_NumDoors = 0;
    Math::Vec2 m_DoorSize{1.0f, 1.0f};
    UI::Widget* m_CounterWidget = nullptr;

    int m_FirstWheelIndex = 1;
    int m_FirstDoorIndex = 3;
    int m_FloorIndex = 3;
    float m_WheelRadius = 0.0f;
    std::array<DoorRecord, MaxDoors> m_Doors;
    std::array<WheelRecord, WheelCount> m_Wheels;
    int m_GrabCursor = -1;
    float m_StuckTime = 0.0f;
    float m_UpsideDownTime = 0.0f;
    float m_FlipTime = 0.0f;
    Math::Vec2 m_FlipAnchor{0.0f, 0.0f};
    float m_ContactTimer = -1.0f;
    float m_GroundTimer = -1.0f;
    float m_StoppedTime = 0.0f;
    float m_DoorTransitionTime = 0.0f;
    std::int32_t m_DoorState = DS_Initial;
    float m_StoreHeight = 0.0f;
    MeshHandle m_SecondWheel;
    MeshHandle m_SecondDoor;
    WheelDrive m_WheelDrive;
};

} // namespace Vorn
