/*
 * Simulates a wheeled vehicle in the physics plane, from its bodies and joints to its drawing.
 * OnGameStart builds wheels, doors and a load floor round the main body and joins them; the wheels
 * hang on hubs, extra bodies kept outside m_Objects. Update then works in a fixed order: righting
 * in the air, springs, take-in and ejection limits, wheel drive, stop detection, doors, downforce
 * and recovery from the roof. The timers set by NoteContact tell those steps whether the vehicle
 * touches something and stands on it, and the cursor from OnGrabbed sets the driving direction.
 */
#include "Vorn/Vehicle.h"

#include "CF/MetaData.h"
#include "Entities/Camera.h"
#include "Flatland/BodyTransform.h"
#include "Flatland/Geometry.h"
#include "Flatland/Joints.h"
#include "Flatland/World.h"
#include "Math/Color.h"
#include "Msg/Message.h"
#include "New3D/DX8DisplayList.h"
#include "New3D/DX8DisplayManager.h"
#include "New3D/LodContainer.h"
#include "New3D/Mesh.h"
#include "New3D/MeshFormat.h"
#include "New3D/MeshInstance.h"
#include "System/FourCC.h"
#include "System/Log.h"
#include "UI/Widget.h"
#include "UI/WidgetManager.h"
#include "Utilities/GizmoDrawer.h"
#include "Vorn/Character.h"
#include "Vorn/Game.h"
#include "Vorn/GameCameraMode.h"
#include "Vorn/IPhysicsWorld.h"
#include "Vorn/IPieceOwner.h"
#include "Vorn/PieceMessaging.h"
#include "Vorn/VornObject.h"
#include "World2D/ContactInfo.h"
#include "World2D/IShape.h"
#include "World2D/World2DGrid.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Vorn
{

CF_IMPLEMENT_CLASS(Vehicle, "Vehicle", 1)

namespace
{

constexpr float VehiclePi = 3.14159265358979f;
// Door hinges: how far they open, the motor torques while opening and closing, the lock tolerance.
constexpr float DoorOpenAngle = 2.3f;
constexpr float DoorOpenTorque = 3000.0f;
constexpr float DoorCloseTorque = 300000.0f;
constexpr float DoorLockTolerance = 0.05f;
constexpr float DoorDriveScale = 0.4f;
constexpr float DoorDriveSpeed = 3.0f;
constexpr float DoorFriction = 0.1f;
constexpr float DoorDensityDivisor = 20.0f;
// The load floor, welded to the main body.
const Math::Vec3 FloorPosition(0.0f, 2.4f, 0.0f);
constexpr float FloorWidth = 10.0f;
constexpr float FloorHeight = 3.8f;
constexpr float FloorFriction = 120.0f;
constexpr float FloorDensityDivisor = 100.0f;
constexpr float JointErp = 0.2f;
// Springs: their travel, and the motor that holds the wheels on them (per unit of mass).
constexpr float SpringLowStop = -0.5f;
constexpr float SpringHighStop = 1.0f;
// Beyond this travel or rate UpdateSuspension lets a wheel go slack instead of pulling it back
// with full force.
constexpr float SpringSlackPosition = 4.0f;
constexpr float SpringSlackRate = 20.0f;
constexpr float WheelSpringStiffness = 100.0f;
constexpr float WheelSpringDamping = 3.0f;
constexpr float WheelStartTorque = 100.0f;
// A spring on its stop pushes off with a tenth of its force (a quarter of the car's weight), not with all
// of it at once, which would throw the car off the ground.
constexpr float SpringStopPush = 0.1f;
// Driving: the dead zone round the vehicle, the distance of full speed, the top wheel speed and its cap.
constexpr float DriveDeadZone = 5.0f;
constexpr float DriveFullDistance = 20.0f;
constexpr float DriveTopSpeed = 100.0f;
constexpr float DriveGain = 3.0f;
constexpr float DriveSpeedFeedback = 0.75f;
constexpr float DriveMaxWheelSpeed = 75.0f;
constexpr float DriveBaseTorque = 5000.0f;
constexpr float DriveHoldTorque = 15000.0f;
constexpr float DriveSlowSpeed = 5.0f;
constexpr float DriveSlowWheel = 5.0f;
// Speeds above which passengers are thrown out, and the eject push at 120 and beyond.
constexpr float EjectFromSpeed = 40.0f;
constexpr float EjectFullSpeed = 120.0f;
constexpr float EjectPush = 50.0f;
constexpr float SlowReleasePause = 300.0f;
constexpr float TakeInExtraDistance = 10.0f;
constexpr float ClosedTakeInHeight = 0.1f;
constexpr float ForkedSpeed = 7.5f;
// Door decisions: the speeds below which the vehicle counts as stopped, by door state, and the delays.
constexpr float StoppedWhileOpen = 30.0f;
// The three limits form a hysteresis: open doors stay open below 30, closed ones need less than 10
// to open, so a speed of 20 changes neither.
constexpr float StoppedInitially = 20.0f;
constexpr float StoppedWhileClosed = 10.0f;
constexpr float StoppedUpright = 0.3f;
constexpr float StoppedDelay = 0.25f;
constexpr float DoorRethink = 1.0f;
// Aids: downforce, upside-down damping, the flip of a vehicle on its roof and the righting torque.
constexpr float DownforceSpeed = 100.0f;
constexpr float DownforceMass = 10.0f;
constexpr float StillWheelSpin = 10.0f;
constexpr float UpsideDown = -0.2f;
constexpr float UpsideDownDelay = 1.0f;
constexpr float UpsideDownDamping = 5.0f;
constexpr float StuckSpeed = 6.0f;
constexpr float StuckDelay = 0.5f;
constexpr float FlipDuration = 1.0f;
constexpr float FlipTorque = 3000.0f;
constexpr float FlipSpin = 200.0f;
constexpr float FlipSpring = 20.0f;
constexpr float FlipDamping = 10.0f;
constexpr float RightingLookAhead = 0.5f;
constexpr float RightingDown = 3.0f;
constexpr float RightingGravity = 1.0f / 8.0f;
// Compared with m_GroundTimer, which runs on below 0 in the air. Down to -0.2, that is for 0.2 s
// after the contact time has run out, the vehicle counts as just lifted off.
constexpr float RightingFresh = -0.2f;
constexpr float RightingFloor = 0.2f;
constexpr float RightingAxis = 0.75f;
constexpr float RightingTorque = 2000.0f;
constexpr float RightingSpin = 250.0f;
constexpr float GizmoCrossSize = 5.0f;
const Math::Color GizmoWhite(1.0f, 1.0f, 1.0f, 1.0f);
const Math::Color GizmoRed(1.0f, 0.0f, 0.0f, 1.0f);
// A wheel or a floor meets only pieces thicker than this.
constexpr float ThickPiece = 5.0f;
// The counter sits left of and above the body origin.
const Math::Vec3 CounterAnchor(-7.0f, 2.0f, 0.0f);
constexpr float CounterBorder = 0.05f;
const Math::Vec2 CounterOffset(0.025f, 0.03f);
constexpr unsigned DrawShadowFlag = 1u << 13;
constexpr std::int32_t NoShadow = -1;

// The two widget counters of every vehicle of the process, never reset.
int s_ButtonCounter = 1;
int s_CounterWidgetCounter = 1;

Math::Vec2 VehicleFlat(const Math::Vec3& v)
{
    return Math::Vec2(v.x, v.y);
}

float VehicleSign(float x)
{
    return x > 0.0f ? 1.0f : (x < 0.0f ? -1.0f : 0.0f);
}

// Brings an angle into the range -pi to pi by whole turns: 4 becomes about -2.28. Both limits are
// left as they are.
float VehicleWrapPi(float a)
{
    while (a > VehiclePi)
        a -= 2.0f * VehiclePi;
    while (a < -VehiclePi)
        a += 2.0f * VehiclePi;
    return a;
}

void NameVehicleWidget(UI::Widget& widget, const char* pattern, int& counter)
{
    char name[64];
    std::snprintf(name, sizeof(name), pattern, counter++);
    widget.SetName(name);
}

void RemoveVehicleWidget(UI::Widget* widget)
{
    UI::WidgetManager* widgets = UI::WidgetManager::Inst();
    if (widgets && widget && widgets->IsInTree(widget))
        widgets->RemoveWidget(widget, false);
}

} // namespace

void Vehicle::Describe(CF::ClassBuilder<Vehicle>& c)
{
    using V = Vehicle;
    c.Property<CF::PRT_PropContainerPtr>("ButtonAWidget", &V::GetButtonAWidget, &V::SetButtonAWidget)
        .AddMeta<CF::MetaInheritsFrom>(UI::Widget::StaticClassId);
    c.Property<CF::PRT_ManagedPtr>("WheelsModel", &V::GetWheelsModel, &V::SetWheelsModel)
        .AddMeta<CF::MetaSubType>(New3D::MeshInstance::ResourceClassId);
    c.Property<CF::PRT_ManagedPtr>("DoorModel", &V::GetDoorModel, &V::SetDoorModel)
        .AddMeta<CF::MetaSubType>(New3D::MeshInstance::ResourceClassId);
    // The range guides the editor; OnInitialized enforces it again, since m_Doors is indexed up to
    // this count.
    c.Property<CF::PRT_Int>("NumDoors", &V::GetNumDoors, &V::SetNumDoors, 0)
        .AddMeta<CF::MetaMinMaxInt>(0, MaxDoors)
        .AddMeta<CF::MetaEditable>(System::TString("editable"), System::TString("#props:NUMDOORS"));
    c.Property<CF::PRT_Vec2>("DoorSize", &V::GetDoorSize, &V::SetDoorSize, Math::Vec2(1.0f, 1.0f))
        .AddMeta<CF::MetaMinMaxVec2>(Math::Vec2::Zero, Math::Vec2::Max);
    c.Property<CF::PRT_PropContainerPtr>("CounterWidget", &V::GetCounterWidget, &V::SetCounterWidget)
        .AddMeta<CF::MetaInheritsFrom>(UI::Widget::StaticClassId);
    c.Response(WonMessage, &V::onGameFinished_, "onGameFinished_");
    c.Response(LostMessage, &V::onGameFinished_, "onGameFinished_");
}

Vehicle::~Vehicle()
{
    // Hubs are not in m_Objects, so the vehicle destroys them itself.
    for (WheelRecord& wheel : m_Wheels)
        Flatland::DestroyBody(wheel.Hub);
    SetButtonAWidget(nullptr);
    SetCounterWidget(nullptr);
}

// ---- properties

void Vehicle::SetButtonAWidget(UI::Widget* const& widget)
{
    // Without this test, setting the same widget again would destruct the one being kept.
    if (widget == m_ButtonAWidget)
        return;
    if (m_ButtonAWidget)
        m_ButtonAWidget->Destruct(true);
    m_ButtonAWidget = widget;
}

void Vehicle::SetCounterWidget(UI::Widget* const& widget)
{
    if (widget == m_CounterWidget)
        return;
    if (m_CounterWidget)
        m_CounterWidget->Destruct(true);
    m_CounterWidget = widget;
}

// The radius is half the model's width, 2.5 for a box from -2.5 to 2.5. Without a mesh or its
// bounds the former radius stays. OnGameStart sizes the wheel circles with it, so a later change
// does not reach circles already built.
void Vehicle::SetWheelsModel(const MeshHandle& model)
{
    m_WheelsModel = model;
    m_SecondWheel = model;
    const New3D::MeshInstance* instance = m_WheelsModel.Get();
    const New3D::LodContainer* lods = instance ? instance->GetLodContainer() : nullptr;
    const New3D::Mesh* mesh = lods ? lods->GetLod(0) : nullptr;
    if (mesh && mesh->HasBoundingInfo())
    {
        const New3D::BoundingInfo& box = mesh->GetBoundingInfo();
        m_WheelRadius = 0.5f * (box.Max.x - box.Min.x);
    }
}

// ---- life

void Vehicle::OnInitialized()
{
    VelForcer::OnInitialized();
    // Only a hand-written file can hold another count; the vehicle has two door records.
    const std::int32_t kept = std::clamp(m_NumDoors, 0, MaxDoors);
    if (kept != m_NumDoors)
    {
        Tprintf("LEVEL DESIGN ERROR> Vehicle %u has %d doors, kept to %d\n", static_cast<unsigned>(GetId()),
                static_cast<int>(m_NumDoors), static_cast<int>(kept));
        m_NumDoors = kept;
    }
    if (m_NumDoors > 1)
        m_SecondDoor = m_DoorModel;
    // OnGameStart and BuildWheelJoints fill these; null is how Teleport and DriveWheels recognise
    // a vehicle that does not have them yet.
    for (WheelRecord& wheel : m_Wheels)
    {
        wheel.Motor = nullptr;
        wheel.Hub = nullptr;
    }
}

void Vehicle::OnDestructed()
{
    RemoveVehicleWidget(m_ButtonAWidget);
    RemoveVehicleWidget(m_CounterWidget);
    VelForcer::OnDestructed();
}

void Vehicle::onGameFinished_(System::EntityId /*sender*/, const Msg::Message& /*message*/)
{
    RemoveVehicleWidget(m_CounterWidget);
}

// ---- model points

Math::Vec3 Vehicle::GetWheelPosition(int wheel)
{
    return GetStaticTagMatrix(System::FourCC(wheel == 0 ? "RWLS" : "FWLS")).GetPosition();
}

Math::Vec3 Vehicle::GetDoorHingePosition(int door)
{
    char tag[8];
    std::snprintf(tag, sizeof(tag), "DHI%d", door);
    return GetStaticTagMatrix(System::FourCC(tag)).GetPosition();
}

Math::Mat4 Vehicle::GetDoorMatrix(int door)
{
    char tag[8];
    std::snprintf(tag, sizeof(tag), "DOR%d", door);
    return GetBindPoseTagMatrix(System::FourCC(tag));
}

VornObject* Vehicle::GetObjectAt(int index)
{
    return index >= 0 && static_cast<std::size_t>(index) < m_Objects.size() ? m_Objects[index] : nullptr;
}

// ---- level start

VornObject* Vehicle::AddObject(IPhysicsWorld& world, Flatland::Geometry* geometry, float angle,
                               float friction, float density, bool gravity)
{
    auto* object = new VornObject(geometry, angle, world.GetPhysicsWorld().CreateBody(), &world, this, false);
    // The id is the index the object is about to get in m_Objects, so it has to be set before the
    // push.
    object->SetId(static_cast<std::int32_t>(m_Objects.size()));
    Flatland::Surface& surface = object->GetSurface();
    surface.collisionFilter = static_cast<std::uint32_t>(GetCollisionMask());
    surface.friction = friction;
    surface.bounce = GetBounciness();
    object->SetDensity(density);
    object->SetGravityMode(gravity);
    object->SetActive(!GetDisabled());
    object->SetFixed(false);
    m_Objects.push_back(object);
    return object;
}

void Vehicle::OnGameStart(IPhysicsWorld* world)
{
    const Math::Mat4 w = GetConcatTransform();
    const Math::Vec3 up = w.GetVector(1);
    // 0 for an upright vehicle, since its up vector (0, 1) lies at half pi; an up vector of (-1,
    // 0) gives half pi.
    const float roll = std::atan2(up.y, up.x) - 0.5f * VehiclePi;
    // Index 0 waits for the main body, which the dynamic body's level start puts there.
    m_Objects.push_back(nullptr);
    // Slots follow in a fixed order: body, wheels, doors, floor. With two wheels and two doors the
    // wheels take 1 and 2, the doors 3 and 4, the floor 5. Lookups through GetObjectAt depend on
    // these first indices.
    m_FirstWheelIndex = 1;
    for (int i = 0; i < WheelCount; ++i)
    {
        const Math::Vec3 p = w.TransformPoint(GetWheelPosition(i));
        VornObject* wheel = AddObject(*world, new Flatland::Circle(VehicleFlat(p), m_WheelRadius), 0.0f,
                                      GetFriction(), GetDensity(), GetGravityApplies());
        // The hub has the wheel's mass and sits at its centre. The spring holds the hub and the
        // axle lets the wheel turn on it, so the wheel's spin does not turn the spring's line.
        m_Wheels[i].Hub =
            Flatland::CreateBodyWithMassOf(world->GetPhysicsWorld(), wheel->GetBody(), VehicleFlat(p));
    }
    m_FirstDoorIndex = m_FirstWheelIndex + WheelCount;
    for (int j = 0; j < m_NumDoors; ++j)
    {
        const Math::Mat4 d = GetDoorMatrix(j) * w;
        auto* quad = new Flatland::Quad(m_DoorSize.x, m_DoorSize.y);
        quad->SetPosition(VehicleFlat(d.GetPosition()));
        AddObject(*world, quad, roll, DoorFriction, GetDensity() / DoorDensityDivisor, GetGravityApplies());
    }
    m_FloorIndex = m_FirstDoorIndex + m_NumDoors;
    auto* floorQuad = new Flatland::Quad(FloorWidth, FloorHeight);
    floorQuad->SetPosition(VehicleFlat(w.TransformPoint(FloorPosition)));
    VornObject* floor =
        AddObject(*world, floorQuad, roll, FloorFriction, GetDensity() / FloorDensityDivisor, false);

    // Has to follow the pushes above, as the base fills the reserved slot 0, and precede the
    // joints, which need the main body.
    VelForcer::OnGameStart(world);
    RegisterWidgets();
    const Math::Vec3 rear = GetWheelPosition(0);
    // Height of the store above the lowest point of the rear wheel: a store at 3, a wheel centre
    // at 1 and a radius of 2 give 4. Update uses it as the take-in limit while the doors are not
    // shut.
    m_StoreHeight = GetStoreLocation()(3, 1) - (rear.y - m_WheelRadius);
    BuildWheelJoints(*world);
    BuildDoorJoints(*world);
    floor->SetCollideCallback(&WheelCollideFilter, this);
    floor->SetResponseCallback(&PieceCollisionFilter, floor);
    if (VornObject* main = GetMainObject())
        Flatland::SetJointData(world->GetPhysicsWorld().CreateFixedJoint(main, floor), this);
    for (VornObject* object : m_Objects)
    {
        if (object)
            object->SetAdjustMassWhenFixed(false);
    }
}

void Vehicle::BuildWheelJoints(IPhysicsWorld& world)
{
    VornObject* main = GetMainObject();
    if (!main)
        return;
    const Math::Mat4& w = GetConcatTransform();
    const Math::Vec3 up = w.GetVector(1);
    Flatland::World& physics = world.GetPhysicsWorld();
    for (int i = 0; i < WheelCount; ++i)
    {
        VornObject* wheel = GetObjectAt(m_FirstWheelIndex + i);
        const Math::Vec3 p = w.TransformPoint(GetWheelPosition(i));
        WheelRecord& record = m_Wheels[i];
        wheel->SetCollideCallback(&WheelCollideFilter, this);
        record.Spring = Flatland::CreateSlider(physics, main->GetBody(), record.Hub, VehicleFlat(up),
                                               JointErp, SpringLowStop, SpringHighStop, SpringStopPush);
        // Sprung from the start: the level's settling steps come before the first update.
        Flatland::SetSliderMotor(record.Spring, 0.0f, WheelSpringStiffness * GetMass());
        record.Axle =
            Flatland::CreateBodyHinge(physics, record.Hub, wheel->GetBody(), VehicleFlat(p), JointErp);
        // Drives the wheel against its hub; DriveWheels replaces this starting torque on the first
        // update in the game.
        record.Motor = Flatland::CreateAngularMotor(physics, record.Hub, wheel->GetBody(), WheelStartTorque);
    }
}

void Vehicle::BuildDoorJoints(IPhysicsWorld& world)
{
    VornObject* main = GetMainObject();
    if (!main)
        return;
    const Math::Mat4& w = GetConcatTransform();
    Flatland::World& physics = world.GetPhysicsWorld();
    for (int j = 0; j < m_NumDoors; ++j)
    {
        VornObject* door = GetObjectAt(m_FirstDoorIndex + j);
        DoorRecord& record = m_Doors[j];
        door->SetCollideCallback(&DoorCollideFilter, this);
        const Math::Vec3 a = w.TransformPoint(GetDoorHingePosition(j));
        record.Hinge =
            physics.CreateHinge(main, door, VehicleFlat(a), DoorOpenTorque, JointErp, &record.Motor);
        Flatland::SetJointData(record.Hinge, this);
        // Created loose: a door starts unlocked until CloseDoors attaches the joint near angle 0.
        record.Lock = Flatland::CreateDetachedFixedJoint(physics);
        // Which way the door swings: its model's x axis gives the side, and mirroring the vehicle
        // swaps it. A value of 1 in (0, 0) opens to -2.3 when unmirrored and to 2.3 when mirrored.
        // The stops then keep the hinge between shut and open.
        record.Sense = (GetDoorMatrix(j)(0, 0) >= 0.0f) != IsMirrored();
        if (record.Sense)
        {
            Flatland::SetHingeStops(record.Hinge, -DoorOpenAngle, 0.0f);
            record.OpenAngle = -DoorOpenAngle;
        }
        else
        {
            Flatland::SetHingeStops(record.Hinge, 0.0f, DoorOpenAngle);
            record.OpenAngle = DoorOpenAngle;
        }
    }
}

void Vehicle::RegisterWidgets()
{
    UI::WidgetManager* widgets = UI::WidgetManager::Inst();
    if (m_ButtonAWidget)
    {
        NameVehicleWidget(*m_ButtonAWidget, "vehicleButtonA%d", s_ButtonCounter);
        if (widgets)
            widgets->AddWidget(m_ButtonAWidget);
    }
    if (m_CounterWidget)
    {
        NameVehicleWidget(*m_CounterWidget, "vehicleCounterWidget%d", s_CounterWidgetCounter);
        if (widgets)
            widgets->AddWidget(m_CounterWidget);
    }
}

void Vehicle::Teleport(const Math::Vec2* position, const float* angle)
{
    const Math::Mat4 before = GetConcatTransform();
    VelForcer::Teleport(position, angle);
    // The move the body made, applied to the hubs, which are not in the object list. If the body
    // goes from x = 10 to 50, a hub at 12 lands at 52 and the springs keep their length.
    const Math::Mat4 motion = before.Inversed() * GetConcatTransform();
    for (WheelRecord& wheel : m_Wheels)
    {
        if (!wheel.Hub)
            continue;
        Math::Mat4 hub;
        Flatland::GetBodyTransform(hub, wheel.Hub);
        Flatland::SetBodyTransform(wheel.Hub, hub * motion);
    }
}

// ---- contact filters

bool Vehicle::WheelCollideFilter(VornObject* self, Flatland::Object* other, void* /*context*/)
{
    auto* object = static_cast<VornObject*>(other);
    // True lets a contact happen. Static or ownerless objects are always met, while pieces of
    // depth 5 or less and bodies joined to this one are let through.
    if (object->IsStatic() || !object->GetOwner())
        return true;
    if (Flatland::AreConnected(self->GetBody(), object->GetBody()))
        return false;
    return object->GetOwner()->GetDepth() > ThickPiece;
}

// The opposite of the wheels for static or ownerless objects: doors ignore them, so the ground
// does not stop a swinging door.
bool Vehicle::DoorCollideFilter(VornObject* self, Flatland::Object* other, void* /*context*/)
{
    auto* object = static_cast<VornObject*>(other);
    if (object->IsStatic() || !object->GetOwner() || object->GetOwner()->IsPhysicsDisabled())
        return false;
    return !Flatland::AreConnected(self->GetBody(), object->GetBody());
}

// Decides what counts as a landing surface for UprightAssist: anything static or ownerless does,
// while the vehicle itself, good creatures and movable circles do not. data has to be the casting
// vehicle.
bool Vehicle::GroundCastFilter(World2D::IShape* shape, World2D::IWorld2D* /*world*/, void* data)
{
    const auto* vehicle = static_cast<const Vehicle*>(data);
    auto* object = static_cast<VornObject*>(shape->GetUserData());
    if (!object || object->IsStatic() || !object->GetOwner())
        return true;
    RigidBody* owner = object->GetOwner();
    if (owner->GetId() == vehicle->GetId() || owner->IsGoodCreature())
        return false;
    return object->GetGeometry()->GetType() != Flatland::GeometryCircle;
}

// ---- touches and input

void Vehicle::NoteContact(const Math::Vec2& normal)
{
    // Any noted contact restarts the contact timer, but the ground timer needs a normal with a
    // part along the vehicle's up vector. Lying on its roof, the vehicle thus has contact without
    // ground.
    m_ContactTimer = ContactTime;
    if (normal.Dot(VehicleFlat(GetConcatTransform().GetVector(1))) > 0.0f)
        m_GroundTimer = ContactTime;
}

void Vehicle::OnTouch(System::EntityId sender, const Msg::Message& message)
{
    auto* other = static_cast<RigidBody*>(message.GetVoidData());
    if (!other || other->CanBeCarried())
        NoteContact(VehicleFlat(message.GetTransformData().GetVector(1)));
    if (other)
        VelForcer::OnTouch(sender, message);
}

float Vehicle::GetForcingSpeed(RigidBody* other)
{
    // A negative speed means no forcing. It is returned while passengers are being thrown out and
    // while the doors are shut. The door states are compared by order, so their enumerator values
    // matter here and in Update.
    if (m_EjectSpeed > 0.0f || m_DoorState <= DS_Closed)
        return -1.0f;
    const float speed = VelForcer::GetForcingSpeed(other);
    if (speed < 0.0f && other && other->UsesStoreVolume())
        return ForkedSpeed;
    return speed;
}

// The hints show in one case: someone aboard is not yet marked for release, the speed is 40 or
// less and no cursor holds the vehicle.
bool Vehicle::HandHintsHidden()
{
    const HeldMap& held = GetHeld();
    const bool waiting =
        std::any_of(held.begin(), held.end(), [](const auto& entry) { return !entry.second.Release; });
    return !(waiting && GetSpeed() <= EjectFromSpeed && m_GrabCursor < 0);
}

void Vehicle::OnGrabbed(int cursor)
{
    Tprintf("Push\n");
    VelForcer::OnGrabbed(cursor);
    m_GrabCursor = cursor;
    if (Game* game = GetRunningGame())
        game->NotifyCursor(cursor, 1);
}

void Vehicle::OnGrabReleased()
{
    VelForcer::OnGrabReleased();
    Tprintf("Release\n");
    if (m_GrabCursor < 0)
        return;
    Game* game = GetRunningGame();
    if (game)
    {
        const Math::Vec2 at = game->GetCursor(m_GrabCursor).Position;
        const Math::Vec2 screen = game->WorldToScreen(Math::Vec3(at.x, at.y, 0.0f), false);
        Tprintf("%f,%f\n", static_cast<double>(screen.x), static_cast<double>(screen.y));
    }
    if (GetSpeed() > EjectFromSpeed)
        FlagAllForRelease();
    if (game)
        game->NotifyCursor(m_GrabCursor, 0);
    m_GrabCursor = -1;
}

// ---- the step

float Vehicle::GetSpeed()
{
    VornObject* main = GetMainObject();
    return main ? main->GetLinearVelocity().Length() : 0.0f;
}

// Aims for a speed that grows with the cursor's distance beyond the dead zone. At 15 ahead and
// standing still, 10 of 20 gives t = 0.5, a target of about 35.4, three times that capped to 75,
// and a torque of 8750. At 3 ahead and rolling at 10 the target is 0 and the result -22.5, so the
// wheels brake.
Vehicle::WheelDrive Vehicle::ComputeWheelDrive(float ahead, float forwardSpeed, float speed)
{
    const float e = std::max(std::fabs(ahead) - DriveDeadZone, 0.0f) * VehicleSign(ahead);
    const float t = std::clamp(e / DriveFullDistance, -1.0f, 1.0f);
    const float target = DriveTopSpeed * VehicleSign(t) * std::pow(std::fabs(t), 1.5f);
    WheelDrive drive;
    drive.Velocity = std::clamp(DriveGain * (target - DriveSpeedFeedback * forwardSpeed), -DriveMaxWheelSpeed,
                                DriveMaxWheelSpeed);
    drive.MaxTorque = DriveBaseTorque + DriveBaseTorque * std::fabs(drive.Velocity) / DriveTopSpeed;
    if (drive.Velocity < DriveSlowWheel && speed < DriveSlowSpeed)
        drive.MaxTorque = DriveHoldTorque;
    return drive;
}

// Turns the shorter way at a rate that follows the square root of the angle left: 0.4 or more runs
// at the full 3, 0.1 at 1.5, which slows the door before its target. rate is set even when the
// return value says the target is reached, so the motor keeps working towards it.
bool Vehicle::ComputeDoorDrive(float angle, float target, float tolerance, float& rate)
{
    const float delta = VehicleWrapPi(target - angle);
    const float q = delta / DoorDriveScale;
    rate = std::clamp(DoorDriveSpeed * VehicleSign(q) * std::sqrt(std::fabs(q)), -DoorDriveSpeed,
                      DoorDriveSpeed);
    return std::fabs(delta) <= tolerance;
}

void Vehicle::Update(float dt)
{
    VelForcer::Update(dt);
    VornObject* main = GetMainObject();
    if (!IsInGame() || !main)
        return;
    UprightAssist();
    UpdateSuspension(dt);
    // Damps the spin by division, which cannot reverse it however long the step: 16 ms leaves
    // about 86 percent.
    main->SetAngularVelocity(main->GetAngularVelocity() / (dt / 100.0f + 1.0f));
    SetGrabbed(m_GrabCursor != -1);
    const Math::Vec3 position = GetWorldPosition();
    if (m_GrabCursor != -1 && !IsShortPress())
    {
        LevelContext* context = GetContext();
        GameCameraMode* camera =
            context && context->PieceOwner ? context->PieceOwner->GetGameCameraMode() : nullptr;
        if (camera)
            camera->AddTarget(VehicleFlat(position), GetLinearVelocity(), false, -1.0f,
                              Math::Vec2(30.0f, 30.0f));
    }
    // Below DS_Initial the doors are shut or closing, and the reach for taking in passengers
    // shrinks to almost nothing.
    if (m_DoorState >= DS_Initial)
    {
        m_TakeInHeightLimit = m_StoreHeight;
        m_ExtraTakeInDistance = TakeInExtraDistance;
    }
    else
    {
        m_TakeInHeightLimit = ClosedTakeInHeight;
        m_ExtraTakeInDistance = 0.0f;
    }
    const float mass = GetMass();
    const float speed = GetSpeed();
    // The push grows with speed: 60 gives (0.5 * 0.8 + 0.2) * 50 = 30, and 120 or more gives 50.
    // GetForcingSpeed reads a value above 0 as ejecting.
    if (speed > EjectFromSpeed)
        m_EjectSpeed = (std::min(speed / EjectFullSpeed, 1.0f) * 0.8f + 0.2f) * EjectPush;
    else
    {
        m_EjectSpeed = 0.0f;
        // As long as the doors have not begun to open, the release timer is topped up to at least
        // 300, so it does not run out behind closed doors.
        if (m_DoorState <= DS_Initial)
            SetReleaseTimer(std::max(GetReleaseTimer(), SlowReleasePause));
    }
    // DriveWheels and Recover add to this sum; it is applied once at the end, at the common centre
    // of mass of vehicle and load, so that it does not tip the vehicle.
    Math::Vec2 accumulator(0.0f, 0.0f);
    DriveWheels(accumulator);

    const Math::Mat4& w = GetConcatTransform();
    const Math::Vec2 forward = VehicleFlat(w.GetVector(0));
    const Math::Vec2 up = VehicleFlat(w.GetVector(1));
    const float threshold = m_DoorState >= DS_Open
                                ? StoppedWhileOpen
                                : (m_DoorState == DS_Initial ? StoppedInitially : StoppedWhileClosed);
    // Being slow, upright and on the ground must hold without a break; one update that fails
    // starts the count again.
    if (speed < threshold && up.y > StoppedUpright && m_GroundTimer > 0.0f)
        m_StoppedTime += dt / 1000.0f;
    else
        m_StoppedTime = 0.0f;
    UpdateDoors(dt);

    const Math::Vec2 velocity = main->GetLinearVelocity();
    // Presses the vehicle down along its own up axis, in proportion to its speed: at 50 r is 0.5
    // and the force 5 times the mass, at 100 or more 10 times.
    const float r = std::min(std::fabs(forward.Dot(velocity)) / DownforceSpeed, 1.0f);
    main->AddForce(up * (-DownforceMass * mass * r));
    Recover(dt, accumulator);
    // Counted down after use and allowed to go below 0, which UprightAssist reads as time in the
    // air.
    m_ContactTimer -= dt / 1000.0f;
    m_GroundTimer -= dt / 1000.0f;
    if (accumulator.x != 0.0f || accumulator.y != 0.0f)
        main->AddForceAtPos(GetLoadCentre(), accumulator);
}

void Vehicle::DriveWheels(Math::Vec2& accumulator)
{
    Game* game = GetRunningGame();
    if (m_GrabCursor != -1 && game)
    {
        const Math::Mat4& w = GetConcatTransform();
        const Math::Vec2 forward = VehicleFlat(w.GetVector(0));
        const Math::Vec2 ahead = game->GetCursor(m_GrabCursor).Position - VehicleFlat(GetWorldPosition());
        const float d = forward.Dot(ahead);
        m_DriveDirection = d < 0.0f ? -1 : 1;
        m_WheelDrive = ComputeWheelDrive(d, forward.Dot(GetLinearVelocity()), GetSpeed());
        if (m_GroundTimer > 0.0f)
        {
            Math::Vec2 push = forward * (2.0f * m_WheelDrive.Velocity * GetMass());
            if (IsMirrored())
                push = push * -1.0f;
            accumulator += push;
        }
    }
    else
    {
        // With no cursor the motors hold the wheels at speed 0, so a released vehicle brakes.
        m_WheelDrive.Velocity = 0.0f;
        m_WheelDrive.MaxTorque = DriveBaseTorque;
    }
    for (WheelRecord& wheel : m_Wheels)
    {
        if (wheel.Motor)
            Flatland::SetAngularMotor(wheel.Motor, m_WheelDrive.Velocity, m_WheelDrive.MaxTorque);
    }
}

void Vehicle::UpdateDoors(float dt)
{
    // Settled doors are decided afresh on each update, moving ones after more than 1 s, so a short
    // change of speed does not make them swing to and fro. A door that stays open passes through
    // DS_Opening and back to DS_Open within one call.
    if (std::abs(m_DoorState) <= DS_Open || m_DoorTransitionTime > DoorRethink)
    {
        m_DoorTransitionTime = 0.0f;
        m_DoorState = m_StoppedTime > StoppedDelay ? DS_Opening : DS_Closing;
    }
    m_DoorTransitionTime += dt / 1000.0f;
    if (m_DoorState == DS_Opening && OpenDoors())
        m_DoorState = DS_Open;
    else if (m_DoorState == DS_Closing && CloseDoors())
        m_DoorState = DS_Closed;
}

bool Vehicle::OpenDoors()
{
    bool all = true;
    for (int j = 0; j < m_NumDoors; ++j)
    {
        DoorRecord& door = m_Doors[j];
        // The weld has to go first, or the motor would turn against it.
        if (Flatland::IsJointAttached(door.Lock))
            Flatland::DetachJoint(door.Lock);
        float rate = 0.0f;
        // Half the angle, 1.15 of 2.3, already counts as open, while the motor drives the door on
        // towards the full angle.
        const bool reached = ComputeDoorDrive(Flatland::GetHingeAngle(door.Hinge), door.OpenAngle,
                                              std::fabs(door.OpenAngle) / 2.0f, rate);
        Flatland::SetAngularMotor(door.Motor, rate, DoorOpenTorque);
        all = all && reached;
    }
    return all;
}

bool Vehicle::CloseDoors()
{
    VornObject* main = GetMainObject();
    bool all = true;
    for (int j = 0; j < m_NumDoors; ++j)
    {
        DoorRecord& door = m_Doors[j];
        Flatland::SetAngularMotorMaxTorque(door.Motor, DoorCloseTorque);
        if (Flatland::IsJointAttached(door.Lock))
            continue;
        float rate = 0.0f;
        const bool reached =
            ComputeDoorDrive(Flatland::GetHingeAngle(door.Hinge), 0.0f, DoorLockTolerance, rate);
        Flatland::SetAngularMotor(door.Motor, rate, DoorCloseTorque);
        VornObject* body = GetObjectAt(m_FirstDoorIndex + j);
        // Welded within 0.05 of shut; from then on the lock holds the door and the motor's rate is
        // no longer updated here.
        if (reached && main && body)
            Flatland::AttachFixedJoint(door.Lock, main->GetBody(), body->GetBody());
        all = all && reached;
    }
    return all;
}

void Vehicle::Recover(float dt, Math::Vec2& accumulator)
{
    VornObject* main = GetMainObject();
    const float mass = GetMass();
    const float speed = GetSpeed();
    const Math::Vec2 up = VehicleFlat(GetConcatTransform().GetVector(1));
    bool still = true;
    for (int i = 0; i < WheelCount; ++i)
    {
        const VornObject* wheel = GetObjectAt(m_FirstWheelIndex + i);
        if (wheel && std::fabs(wheel->GetAngularVelocity()) > StillWheelSpin)
            still = false;
    }
    // Being upside down alone is not enough: the wheels must be nearly still and something must
    // have been touched lately, so a vehicle turning over in the air is left alone.
    const bool onRoof = still && up.y < UpsideDown && m_ContactTimer > 0.0f;
    if (onRoof)
    {
        m_UpsideDownTime += dt / 1000.0f;
        if (m_UpsideDownTime > UpsideDownDelay)
            accumulator -= main->GetLinearVelocity() * (UpsideDownDamping * mass);
    }
    else
        m_UpsideDownTime = 0.0f;
    if (onRoof && speed < StuckSpeed)
    {
        m_StuckTime += dt / 1000.0f;
        // The flip starts after more than 0.5 s on the roof below speed 6. Its anchor is the place
        // where the vehicle lay, and the force at the end pulls back to it.
        if (m_StuckTime > StuckDelay)
        {
            m_FlipTime = FlipDuration;
            m_FlipAnchor = main->GetPosition();
        }
    }
    else
        m_StuckTime = 0.0f;
    // Once started, the flip runs its 1 s even after the vehicle has left its roof. Zeroing the
    // stuck time meanwhile keeps it from being restarted.
    if (m_FlipTime <= 0.0f)
        return;
    m_FlipTime -= dt / 1000.0f;
    m_StuckTime = 0.0f;
    // atan2 less half pi runs from -1.5 pi to 0.5 pi; a full turn added below -pi picks the
    // shorter way round. An up vector of (-0.1, -1) gives about -3.24, which becomes 3.04.
    float roll = std::atan2(up.y, up.x) - 0.5f * VehiclePi;
    if (roll < -VehiclePi)
        roll += 2.0f * VehiclePi;
    main->AddTorque(mass * (-FlipTorque * roll - FlipSpin * main->GetAngularVelocity()));
    main->AddForce(
        ((m_FlipAnchor - main->GetPosition()) * FlipSpring - main->GetLinearVelocity() * FlipDamping) * mass);
}

void Vehicle::UprightAssist()
{
    IPhysicsWorld* world = GetPhysicsWorld();
    VornObject* main = GetMainObject();
    if (m_GroundTimer > 0.0f || !world || !main)
        return;
    const Math::Vec2 up = VehicleFlat(GetConcatTransform().GetVector(1));
    const Math::Vec2 p = VehicleFlat(GetWorldPosition());
    Math::Vec2 a = p + GetMoveDirection() * RightingLookAhead;
    // Just after lift-off the cast looks 3 down the vehicle's own axis; later it follows gravity,
    // since the vehicle may have turned.
    if (m_GroundTimer > RightingFresh)
        a -= up * RightingDown;
    else
        a += world->GetGravity() * RightingGravity;
    Utilities::GizmoDrawer::Inst().DrawLine2D(p, a, GizmoWhite, 0.0f);
    World2D::ContactInfo hit;
    if (!world->GetWorld2D().SphereCastClosest(p, a, GetRadius(), &hit, main->GetShape(), &GroundCastFilter,
                                               this))
        return;
    Utilities::GizmoDrawer::Inst().DrawCross2D(hit.point, GizmoCrossSize, GizmoRed, 0.0f);
    // The cross product is the sine of the tilt against the surface, 0.5 in size at 30 degrees but
    // also at 150. Past 90 degrees it is therefore set to a full 1 or -1, so the torque does not
    // fade near upside down.
    float c = hit.normal.Cross(up);
    if (hit.normal.Dot(up) < 0.0f)
        c = c > 0.0f ? 1.0f : -1.0f;
    // A steep surface counts only if the tilt against it is already moderate; with a wall beside
    // an upright vehicle c is 1 in size and no torque turns the wheels towards it.
    if (hit.normal.y > RightingFloor || std::fabs(c) < RightingAxis)
        main->AddTorque(GetMass() * (-RightingTorque * c - RightingSpin * main->GetAngularVelocity()));
}

void Vehicle::UpdateSuspension(float dt)
{
    const float mass = GetMass();
    if (mass <= 0.0f)
        return;
    for (WheelRecord& wheel : m_Wheels)
    {
        if (!wheel.Spring)
            continue;
        const float x = Flatland::GetSliderPosition(wheel.Spring);
        const float rate = Flatland::GetSliderPositionRate(wheel.Spring);
        // A wheel far off its place or moving very fast gets a motor without force; the slider's
        // stops still apply.
        if (std::fabs(x) > SpringSlackPosition || std::fabs(rate) > SpringSlackRate)
        {
            Flatland::SetSliderMotor(wheel.Spring, 0.0f, 0.0f);
            wheel.SpringForce = 0.0f;
            continue;
        }
        const float k = WheelSpringStiffness * mass;
        // One step of a damped spring as a target speed for the motor; the mass cancels out. A hub
        // at 0.5 and at rest gets -50 * 0.016 = -0.8 in a step of 16 ms. k, the spring force at
        // one unit of travel, is the most the motor may use.
        const float velocity = rate + ((-x * k - WheelSpringDamping * mass * rate) / mass) * dt / 1000.0f;
        Flatland::SetSliderMotor(wheel.Spring, velocity, k);
        wheel.SpringForce = k;
    }
}

// Mean position weighted by mass over the vehicle's objects and the creatures it holds: 30 at x =
// 0 and 10 at x = 4 give 1. The hubs are not counted. Without any mass it falls back on the main
// object, which must then exist.
Math::Vec2 Vehicle::GetLoadCentre()
{
    Math::Vec2 sum(0.0f, 0.0f);
    float total = 0.0f;
    const auto add = [&](const VornObject* object)
    {
        if (!object || !object->HasBody())
            return;
        const Math::Vec2& offset = object->GetBodyOffset();
        const Math::Vec3 centre =
            object->GetTransform(0.0f).TransformPoint(Math::Vec3(offset.x, offset.y, 0.0f));
        sum += VehicleFlat(centre) * object->GetMass();
        total += object->GetMass();
    };
    for (const VornObject* object : m_Objects)
        add(object);
    for (const auto& [id, record] : GetHeld())
    {
        if (const RigidBody* creature = Character::FindRigidBody(id))
            add(const_cast<RigidBody*>(creature)->GetMainObject());
    }
    return total > 0.0f ? sum * (1.0f / total) : GetMainObject()->GetPosition();
}

// ---- state for the tests and the drawing

float Vehicle::GetDoorAngle(int door) const
{
    return door < m_NumDoors && m_Doors[door].Hinge ? Flatland::GetHingeAngle(m_Doors[door].Hinge) : 0.0f;
}

bool Vehicle::IsDoorLocked(int door) const
{
    return door < m_NumDoors && m_Doors[door].Lock && Flatland::IsJointAttached(m_Doors[door].Lock);
}

float Vehicle::GetSpringPosition(int wheel) const
{
    return m_Wheels[wheel].Spring ? Flatland::GetSliderPosition(m_Wheels[wheel].Spring) : 0.0f;
}

// ---- drawing

void Vehicle::CameraUpdate(Entities::Camera& camera, unsigned flags)
{
    VelForcer::CameraUpdate(camera, flags);
    if (m_ButtonAWidget)
        m_ButtonAWidget->SetVisible(false);
    UpdateCounterWidget();
    DrawModels(camera, flags);
}

void Vehicle::UpdateCounterWidget()
{
    if (!m_CounterWidget)
        return;
    const HeldMap& held = GetHeld();
    const auto waiting =
        std::count_if(held.begin(), held.end(), [](const auto& entry) { return !entry.second.Release; });
    if (waiting == 0)
    {
        m_CounterWidget->SetVisible(false);
        return;
    }
    m_CounterWidget->SetVisible(true);
    char text[16];
    std::snprintf(text, sizeof(text), "%d", static_cast<int>(waiting));
    m_CounterWidget->SetText(text);
    m_CounterWidget->OnTextChanged();
    Math::Vec2 at;
    if (!ProjectToInterface(GetBodyOrigin() + CounterAnchor, at))
        return;
    // Positions run from 0 to 1 across the interface. Within 0.05 of an edge, for example at 0.97,
    // the counter is hidden rather than drawn partly outside.
    if (at.x > CounterBorder && at.x < 1.0f - CounterBorder && at.y > CounterBorder &&
        at.y < 1.0f - CounterBorder)
        m_CounterWidget->SetScreenPosition(at - CounterOffset);
    else
        m_CounterWidget->SetVisible(false);
}

void Vehicle::DrawModels(Entities::Camera& camera, unsigned flags)
{
    if (!m_WheelsModel.Get())
        return;
    const Math::Mat4& w = GetConcatTransform();
    const float depth = (camera.GetWorldPosition() - GetWorldPosition()).Length();
    const New3D::DX8DisplayManager* displays = New3D::DX8DisplayManager::Inst();
    // Stays null for a culled vehicle; the instances still get their transforms below but are not
    // queued.
    New3D::DX8DisplayList* list = displays && !(flags & Entities::CPF_Culled)
                                      ? displays->GetDisplayList(camera.GetDisplayList())
                                      : nullptr;
    const auto queue = [&](New3D::MeshInstance* instance, const Math::Mat4& transform)
    {
        if (!instance)
            return;
        instance->SetTransform(transform, 0);
        if (list)
            list->AddToLayer(New3D::DX8DisplayList::Layer2, *instance, depth, nullptr, Math::Mat4(),
                             flags & DrawShadowFlag, static_cast<New3D::ShadowID>(NoShadow), nullptr,
                             Math::Vec3(1.0f, 1.0f, 1.0f));
    };
    for (int i = 0; i < WheelCount; ++i)
    {
        Math::Mat4 transform = Math::Mat4::Identity;
        // In the game the physics body places the wheel; otherwise the model's tag does, without
        // rotation.
        if (const VornObject* wheel = IsInGame() ? GetObjectAt(m_FirstWheelIndex + i) : nullptr)
            transform = wheel->GetTransform(0.0f);
        else
            transform.SetPosition(w.TransformPoint(GetWheelPosition(i)));
        queue(i == 0 ? m_WheelsModel.Get() : m_SecondWheel.Get(), transform);
    }
    for (int j = 0; j < m_NumDoors; ++j)
    {
        Math::Mat4 transform = GetDoorMatrix(j) * w;
        if (const VornObject* door = IsInGame() ? GetObjectAt(m_FirstDoorIndex + j) : nullptr)
        {
            transform = door->GetTransform(0.0f);
            // The flat physics transform does not tell which way the door faces, so one that opens
            // to the positive side is turned half round about y before it is placed. The tag
            // matrix used outside the game keeps its own facing and is left as it is.
            if (!m_Doors[j].Sense)
                transform = Math::Mat4::FromEuler(Math::Vec3(0.0f, VehiclePi, 0.0f), 0) * transform;
        }
        queue(j == 0 ? m_DoorModel.Get() : m_SecondDoor.Get(), transform);
    }
}

} // namespace Vorn
