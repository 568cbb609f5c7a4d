// The vehicle played by the real game on the real physics world: its build (objects, doors, widgets), its
// drive, its doors, its passengers' ways out and its recovery aids, and a whole ride: creatures walk in,
// a held cursor drives it, it stops, its doors open and a tap lets the passengers out.
#include "CF/ClassFactory.h"
#include "Entities/EntitiesManager.h"
#include "Entities/FSM.h"
#include "Math/Mat4.h"
#include "Math/Vec3.h"
#include "MeshWriter/MeshWriter.h"
#include "Msg/Message.h"
#include "New3D/MeshFormat.h"
#include "System/FileAccessor.h"
#include "System/FourCC.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/ScratchFolder.h"
#include "UI/Button.h"
#include "UI/WidgetManager.h"
#include "Vorn/Character.h"
#include "Vorn/Enumerations.h"
#include "Vorn/Game.h"
#include "Vorn/MoveAttached.h"
#include "Vorn/MoveEmpty.h"
#include "Vorn/MoveFalling.h"
#include "Vorn/MoveFlying.h"
#include "Vorn/MoveIdle.h"
#include "Vorn/MoveNormal.h"
#include "Vorn/MoveState.h"
#include "Vorn/MoveTrail.h"
#include "Vorn/PieceSkin.h"
#include "Vorn/Vehicle.h"
#include "Vorn/VornObject.h"
#include "support/ActorRig.h"
#include "support/LevelBuilder.h"
#include "support/LevelPlay.h"
#include "support/LevelRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{

using Vorn::Character;
using Vorn::Vehicle;

// Riders take consecutive ids from FirstRider on, in the order of CarSettings::Riders, so nothing
// else may use the ids just above it.
constexpr System::EntityId Ground = 0x7E600001;
constexpr System::EntityId Zone = 0x7E600002;
constexpr System::EntityId Car = 0x7E600010;
constexpr System::EntityId FirstRider = 0x7E600020;
// The part before the slash is the name under which SetUp mounts the scratch folder, so both
// models are found among the files the test has written there.
const char* const CarModel = "vehicles/car";
const char* const WheelModel = "vehicles/wheel";
// The car stands with its wheels on the ground at y = 0.
const Math::Vec2 CarStart(0.0f, 4.5f);

// What the next build puts into the level.
struct CarSettings
{
    // The number is passed on as it is, so that a test can give the vehicle a count outside its
    // range.
    int Doors = 2;
    bool Mirrored = false;
    bool Wheels = true;
    std::vector<Math::Vec2> Riders;
};
// The build function is handed to LevelPlay without arguments, so the settings reach it through
// this variable. A test must change it before Play; SetUp puts the defaults back, so one test's
// car does not leak into the next.
CarSettings s_Car;

// The demo creature's move states, which the level kit's creatures go without: riders ride attached and fly
// when thrown out. The creature builds them when it is initialized.
void GiveMoves(Character& rider)
{
    // The list is read in pairs, a state's name followed by the class that plays it, so an entry
    // must not be added or removed alone. Note that "parented" is played by MoveEmpty.
    CF::ArrayOfStrings states;
    for (const char* name : {"normal", "MoveNormal", "idle", "MoveIdle", "falling", "MoveFalling", "flying",
                             "MoveFlying", "attached", "MoveAttached", "parented", "MoveEmpty"})
        states.Append(name);
    rider.SetStates(states);
}

void BuildCarLevel(GameTest::LevelBuilder& builder)
{
    builder.AddGround(Ground, {{-400, 0, 0}, {0, 0, 0}, {400, 0, 0}});
    builder.AddZone(Zone, 0, Math::Vec2(-400.0f, -60.0f), Math::Vec2(800.0f, 200.0f), 1);
    auto* car = static_cast<Vehicle*>(Vehicle::Inst());
    car->SetModel(System::TString(CarModel));
    if (s_Car.Wheels)
        car->SetProperty(System::TString("WheelsModel"), System::TString(WheelModel));
    car->SetShapeType(Vorn::ST_Rect);
    // The demo car's chassis: a body as heavy as 14 by 3 would sink through its springs onto the stops,
    // as the engine's ten solver passes cannot carry it on wheels and hubs a tenth of its mass.
    car->SetSize(Math::Vec2(14.0f, 1.0f));
    car->SetDepth(5.0f);
    car->SetDensity(1.0f);
    // Only the upper 16 bits of the ground's mask are kept and the lower 16 are cleared.
    car->SetCollisionMask(GameTest::LevelBuilder::GroundMask & 0xFFFF0000);
    car->SetIsAnchored(true);
    car->SetStoreCharacters(true);
    // As the demo car: a creature let out is not taken in again before it is clear of the take-in reach
    // (5 and the vehicle's 10 round the store location).
    car->SetStoreLeaveDistance(17.0f);
    // The doors, the size and the widgets are set before AddPiece, so the vehicle has them when it
    // builds its objects.
    car->SetNumDoors(s_Car.Doors);
    car->SetDoorSize(Math::Vec2(0.6f, 3.0f));
    car->SetButtonAWidget(static_cast<UI::Button*>(UI::Button::Inst()));
    car->SetCounterWidget(static_cast<UI::Button*>(UI::Button::Inst()));
    builder.AddPiece(car, Car, CarStart);
    if (s_Car.Mirrored)
    {
        // Turning both x and z round is a half turn about the vertical axis, not a reflection: the
        // car's own x axis now points to the left. The position is set again because the new
        // transform replaces the whole placement made by AddPiece.
        Math::Mat4 mirrored = Math::Mat4::Identity;
        mirrored(0, 0) = -1.0f;
        mirrored(2, 2) = -1.0f;
        mirrored.SetPosition(Math::Vec3(CarStart.x, CarStart.y, 0.0f));
        car->SetTransform(mirrored);
    }
    for (std::size_t i = 0; i < s_Car.Riders.size(); ++i)
    {
        Character& rider = builder.AddCharacter(FirstRider + static_cast<System::EntityId>(i),
                                                s_Car.Riders[i], Vorn::CG_Male);
        // As big as the demo's creatures, which reach the body above the wheels.
        rider.SetSize(Math::Vec2(4.0f, 4.0f));
        rider.SetStoreVolume(0.25f);
        // The walk speed is above zero, so the vehicle uses it and not its fallback; one test sets
        // it to zero to reach that fallback. The ride test moves its creatures at the same 6.
        rider.SetWalkSpeed(6.0f);
        GiveMoves(rider);
    }
    // Flush comes after the turned transform and the riders' sizes and moves, so the pieces are
    // complete by then.
    builder.Flush();
}

struct VehicleClasses
{
    // Doing this in a constructor lets the fixture register the classes before its later members,
    // the rig and the play, are constructed.
    VehicleClasses()
    {
        Vorn::RegisterEnumerations();
        Vorn::RegisterPieceSkinEnum();
        Entities::FSM::RegClass();
        Vorn::MoveState::RegClass();
        Vorn::Character::RegClass();
        Vorn::MoveIdle::RegClass();
        Vorn::MoveNormal::RegClass();
        Vorn::MoveFalling::RegClass();
        Vorn::MoveTrail::RegClass();
        Vorn::MoveFlying::RegClass();
        Vorn::MoveAttached::RegClass();
        Vorn::MoveEmpty::RegClass();
        Vorn::Vehicle::RegClass();
    }
};

Math::Mat4 At(float x, float y)
{
    Math::Mat4 m = Math::Mat4::Identity;
    m.SetPosition(Math::Vec3(x, y, 0.0f));
    return m;
}

class VehicleTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Rig.Ok());
        // The reset comes before the test body, which may then change single settings without
        // setting the others.
        s_Car = CarSettings();
        // The car of the demo data's shape: wheels 9 apart under a 14 long body, doors at its ends.
        MeshWriter::LevelDesc body = EntityTest::RigidLevel(0.0f);
        // The tags are in the car's own coordinates. With the car at 4.5, a wheel tag at -2.5 and
        // a wheel radius of 2, the lowest point of a wheel is at 4.5 - 2.5 - 2 = 0, which is the
        // ground. Moving one of these numbers alone makes the car start in the air or in the
        // ground.
        body.tags = {
            {At(0.0f, 3.5f), System::FourCC("SLOC"), 0},  {At(-4.5f, -2.5f), System::FourCC("RWLS"), 0},
            {At(4.5f, -2.5f), System::FourCC("FWLS"), 0}, {At(-6.5f, 1.5f), System::FourCC("DHI0"), 0},
            {At(6.5f, 1.5f), System::FourCC("DHI1"), 0},  {At(-6.5f, 3.0f), System::FourCC("DOR0"), 0},
        };
        // The front door's tag is turned by half a turn about the vertical axis, so its x axis
        // points back while that of the rear door points ahead. The sign of the opening angle
        // comes from this direction, which is why the two doors open by -2.3 and 2.3.
        Math::Mat4 turned = Math::Mat4::FromEuler(Math::Vec3(0.0f, 3.14159265f, 0.0f), 0);
        turned.SetPosition(Math::Vec3(6.5f, 3.0f, 0.0f));
        body.tags.push_back({turned, System::FourCC("DOR1"), 0});
        WriteModel(CarModel, body);
        MeshWriter::LevelDesc wheel = EntityTest::RigidLevel(0.0f);
        // The wheel radius is taken from these bounds: half of the height from -2 to 2 is 2.
        wheel.bounds.Min = Math::Vec4(-2.0f, -2.0f, -1.0f, 1.0f);
        wheel.bounds.Max = Math::Vec4(2.0f, 2.0f, 1.0f, 1.0f);
        WriteModel(WheelModel, wheel);
        System::FileAccessor::Inst()->Mount("vehicles", m_Folder.Path(), System::FileAccessor::Read);
    }
    void TearDown() override
    {
        if (m_Play.IsPlaying())
            m_Play.Stop();
    }

    void WriteModel(const std::string& name, const MeshWriter::LevelDesc& level)
    {
        const std::vector<std::uint8_t> bytes = MeshWriter::WriteLevel(level);
        // The mesh file name still carries the folder "vehicles/", which is the mount's name and
        // not part of the scratch folder, so it is cut off before writing.
        m_Folder.WriteFile(New3D::MeshFileName(name, 0).substr(std::string("vehicles/").size()),
                           std::string(bytes.begin(), bytes.end()));
    }

    // The car is looked up each time, since stopping and playing again builds a new one and a
    // reference from the play before would no longer hold.
    Vehicle& TheCar() { return *dynamic_cast<Vehicle*>(m_Rig.Manager().QueryEntity(Car)); }
    Character& Rider(int i)
    {
        return *dynamic_cast<Character*>(
            m_Rig.Manager().QueryEntity(FirstRider + static_cast<System::EntityId>(i)));
    }
    Vorn::Game& Game() { return m_Play.Game(); }

    template <class Condition> int StepUntil(Condition condition, int limit)
    {
        // The condition is asked before each step and once more after the last, so the result is
        // the number of steps it took: 0 if it held already, and -1 if it never came true within
        // the limit. A condition may also act, as in the ride, and then does so before each step.
        for (int step = 0; step < limit; ++step)
        {
            if (condition())
                return step;
            m_Play.Step();
        }
        return condition() ? limit : -1;
    }
    // The car settles on its wheels and opens its doors.
    void PlayStanding()
    {
        m_Play.Play();
        ASSERT_GE(StepUntil([this]() { return TheCar().GetDoorState() == Vehicle::DS_Open; }, 200), 0);
    }
    void Hold(float ahead)
    {
        // The cursor is placed relative to where the car is now and does not follow it. To keep a
        // constant distance while the car moves, this has to be called before each step; called
        // once, it gives the car a fixed goal.
        Game().SetCursorPosition(0, TheCar().GetMainObject()->GetPosition() + Math::Vec2(ahead, 0.0f), 0);
        // A negative cursor means that nobody holds the car. Calling again during a hold moves the
        // cursor without grabbing anew.
        if (TheCar().GetVehicleGrabCursor() < 0)
            Game().SetGrabbedPiece(0, &TheCar());
    }
    void LetGo() { Game().SetGrabbedPiece(0, nullptr); }

    // The order of the members matters: the classes are registered first, then the rig is made,
    // then the play that is built on the rig.
    VehicleClasses m_Classes;
    GameTest::LevelRig m_Rig;
    GameTest::LevelPlay m_Play{m_Rig, &BuildCarLevel};
    TestSupport::ScratchFolder m_Folder;
};

// ---- the build

TEST_F(VehicleTest, ObjectsWheelsDoorsAndWidgetsAreBuiltInTheirPlaces)
{
    for (int doors : {0, 2})
    {
        SCOPED_TRACE(doors);
        s_Car.Doors = doors;
        m_Play.Play();
        Vehicle& car = TheCar();
        EXPECT_EQ(car.GetFirstWheelIndex(), 1);
        // The objects are in a fixed order: the chassis at 0, the wheels at 1 and 2, then the
        // doors and last the floor. With two doors the floor is at 5 of 6 objects, without doors
        // at 3 of 4.
        EXPECT_EQ(car.GetFirstDoorIndex(), 3);
        EXPECT_EQ(car.GetFloorIndex(), 3 + doors);
        ASSERT_EQ(car.GetObjects().size(), static_cast<std::size_t>(4 + doors));
        EXPECT_FLOAT_EQ(car.GetWheelRadius(), 2.0f);
        EXPECT_NE(car.GetHub(0), nullptr);
        for (std::size_t i = 0; i < car.GetObjects().size(); ++i)
            EXPECT_EQ(car.GetObjects()[i]->GetId(), static_cast<std::int32_t>(i));
        // The store location's tag is 3.5 above the car's origin, which stands at 4.5, so the
        // height is 8 in the level and not relative to the car.
        EXPECT_NEAR(car.GetStoreHeight(), 3.5f + 4.5f, 1e-4f);
        if (doors == 2)
        {
            EXPECT_FLOAT_EQ(car.GetDoorOpenAngle(0), -2.3f) << "a door whose x axis points ahead";
            EXPECT_FLOAT_EQ(car.GetDoorOpenAngle(1), 2.3f);
        }
        m_Play.Stop();
    }
}

TEST_F(VehicleTest, AMirroredVehicleOpensItsDoorsTheOtherWay)
{
    s_Car.Mirrored = true;
    m_Play.Play();
    // The car is turned by half a turn, so each door's axis points the other way and the signs are
    // the opposite of those in the unturned car.
    EXPECT_FLOAT_EQ(TheCar().GetDoorOpenAngle(0), 2.3f);
    EXPECT_FLOAT_EQ(TheCar().GetDoorOpenAngle(1), -2.3f);
}

TEST_F(VehicleTest, TheWidgetsAreNumberedByTwoCountersOfTheirOwn)
{
    m_Play.Play();
    const auto number = [](const UI::Widget* widget, const char* prefix)
    { return std::stoi(widget->GetName().substr(std::string(prefix).size())); };
    // The counters outlive a level, so the numbers depend on the tests that ran before. The test
    // therefore compares the second play with the first and expects no fixed number.
    const int button = number(TheCar().GetButtonAWidget(), "vehicleButtonA");
    const int counter = number(TheCar().GetCounterWidget(), "vehicleCounterWidget");
    EXPECT_TRUE(UI::WidgetManager::Inst()->IsInTree(TheCar().GetButtonAWidget()));
    m_Play.Stop();
    m_Play.Play();
    EXPECT_EQ(number(TheCar().GetButtonAWidget(), "vehicleButtonA"), button + 1) << "never reset";
    EXPECT_EQ(number(TheCar().GetCounterWidget(), "vehicleCounterWidget"), counter + 1);
}

TEST_F(VehicleTest, ADoorCountOutOfRangeIsKeptToTheTwoRecords)
{
    for (int doors : {3, -1})
    {
        SCOPED_TRACE(doors);
        s_Car.Doors = doors;
        // The capture has to exist before Play, because the message is written while the level is
        // being built.
        TestSupport::LogCapture log;
        m_Play.Play();
        // The count is kept to the nearest limit: 3 becomes 2 and -1 becomes 0.
        const int kept = doors > 2 ? 2 : 0;
        EXPECT_EQ(TheCar().GetNumDoors(), kept);
        EXPECT_TRUE(log.Contains("LEVEL DESIGN ERROR> Vehicle " + std::to_string(Car) + " has " +
                                 std::to_string(doors) + " doors, kept to " + std::to_string(kept) + "\n"));
        m_Play.Stop();
    }
}

TEST_F(VehicleTest, WithoutWheelsModelTheVehiclePlaysOnWheelsOfNoSize)
{
    s_Car.Wheels = false;
    m_Play.Play();
    m_Play.Steps(50);
    EXPECT_FLOAT_EQ(TheCar().GetWheelRadius(), 0.0f);
}

// ---- driving

TEST(VehicleDriveTest, TheWheelsTurnTowardTheCursorFasterTheFartherItIs)
{
    struct Row
    {
        // Ahead is the signed distance from car to cursor. Close to the car, at 5 or -3, the
        // wheels are asked to stand still with the full torque of 15000, which holds the car. At
        // 25 the speed is 75 and the torque 5000 + 50 * 75 = 8750.
        float Ahead, Forward, Speed, Velocity, Torque;
    };
    const Row rows[] = {
        {5.0f, 0.0f, 0.0f, 0.0f, 15000.0f},
        {-3.0f, 0.0f, 0.0f, 0.0f, 15000.0f},
        {25.0f, 0.0f, 0.0f, 75.0f, 8750.0f},
        {-25.0f, 0.0f, 0.0f, -75.0f, 15000.0f},
        {25.0f, 100.0f, 100.0f, 75.0f * 0.0f + 3.0f * (100.0f - 75.0f), 5000.0f + 50.0f * 75.0f},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.Ahead);
        const Vehicle::WheelDrive drive = Vehicle::ComputeWheelDrive(row.Ahead, row.Forward, row.Speed);
        // The speed is limited to 75, so the expected value is limited too. The last row works out
        // to 3 * (100 - 75) = 75 and just meets the limit.
        EXPECT_NEAR(drive.Velocity, std::min(row.Velocity, 75.0f), 1e-3f);
        EXPECT_NEAR(drive.MaxTorque, row.Torque, 1e-2f);
    }
}

TEST_F(VehicleTest, AHeldCursorDrivesTheStandingVehicleAndLettingGoBrakes)
{
    PlayStanding();
    // A cursor only 3 away is too near to ask for motion, so the held car stands, with the holding
    // torque of 15000. Letting go below brakes with 5000.
    Hold(3.0f);
    m_Play.Step();
    // Target 0: only the settling car's own forward speed feeds back, and the wheels hold.
    EXPECT_NEAR(TheCar().GetWheelDrive().Velocity, 0.0f, 3.0f);
    EXPECT_NEAR(TheCar().GetWheelDrive().MaxTorque, 15000.0f, 1e-2f);
    Hold(25.0f);
    m_Play.Step();
    EXPECT_NEAR(TheCar().GetWheelDrive().Velocity, 75.0f, 1e-3f);
    EXPECT_NEAR(TheCar().GetWheelDrive().MaxTorque, 8750.0f, 1e-2f);
    EXPECT_EQ(TheCar().GetDriveDirection(), 1);
    LetGo();
    m_Play.Step();
    EXPECT_NEAR(TheCar().GetWheelDrive().Velocity, 0.0f, 1e-3f);
    EXPECT_NEAR(TheCar().GetWheelDrive().MaxTorque, 5000.0f, 1e-2f);
}

// ---- doors

TEST_F(VehicleTest, DoorsOpenWhenItStandsAndCloseAndLockWhenItDrivesOff)
{
    m_Play.Play();
    ASSERT_GE(StepUntil([this]() { return TheCar().GetDoorState() == Vehicle::DS_Open; }, 200), 0);
    // The bound of 1.15 is half of the opening angle of 2.3, so a door may count as open while it
    // is still swinging.
    for (int door = 0; door < 2; ++door)
        EXPECT_LE(std::fabs(TheCar().GetDoorAngle(door) - TheCar().GetDoorOpenAngle(door)), 1.15f + 1e-3f);

    Hold(40.0f);
    ASSERT_GE(StepUntil([this]() { return TheCar().GetDoorState() == Vehicle::DS_Closed; }, 300), 0);
    for (int door = 0; door < 2; ++door)
    {
        EXPECT_TRUE(TheCar().IsDoorLocked(door));
        // A closed door may be off by at most 0.05, far less than an open one, since it is locked
        // in this place.
        EXPECT_LE(std::fabs(TheCar().GetDoorAngle(door)), 0.05f + 1e-3f);
    }
    // A negative speed stands for nobody being taken in, so it must not be read as a speed.
    EXPECT_LT(TheCar().GetForcingSpeed(nullptr), 0.0f) << "closed doors take nobody in";
}

TEST_F(VehicleTest, WithoutDoorsTheDoorStatesCompleteAtOnce)
{
    s_Car.Doors = 0;
    m_Play.Play();
    // The doors do not open before the car stands, so without doors the closed state comes first
    // and open follows once the car has settled.
    ASSERT_GE(StepUntil([this]() { return TheCar().GetDoorState() == Vehicle::DS_Closed; }, 5), 0)
        << "in the air: closing, then closed at once";
    ASSERT_GE(StepUntil([this]() { return TheCar().GetDoorState() == Vehicle::DS_Open; }, 200), 0);
}

// ---- passengers

TEST_F(VehicleTest, ACreatureWithoutMoveSpeedCountsAsAMoverAtSevenAndAHalf)
{
    // The rider stands at -60, far from the car, so it is not taken aboard while the car settles.
    s_Car.Riders = {Math::Vec2(-60.0f, 1.5f)};
    PlayStanding();
    Rider(0).SetWalkSpeed(0.0f);
    EXPECT_FLOAT_EQ(TheCar().GetForcingSpeed(&Rider(0)), 7.5f);
}

TEST_F(VehicleTest, LettingGoAtSpeedThrowsThePassengersOut)
{
    s_Car.Riders = {Math::Vec2(-9.0f, 1.5f)};
    PlayStanding();
    // The rider is stored directly, without walking in, so the test depends on the throwing alone.
    TheCar().StoreCharacter(Rider(0));
    TheCar().OnGrabbed(0);
    // A step at speed sets the eject speed that the next step throws with.
    TheCar().SetLinearVelocity(Math::Vec2(120.0f, 0.0f), Vorn::PR_None);
    // Update is called by hand for one step of 20 ms, so the physics world does not run and the
    // speed of 120 is not changed by wheels or ground in between. The speed is set again before
    // the release for the same reason.
    TheCar().Update(20.0f);
    EXPECT_FLOAT_EQ(TheCar().GetEjectSpeed(), 50.0f);
    ASSERT_EQ(TheCar().GetHeld().size(), 1u);
    TheCar().SetLinearVelocity(Math::Vec2(120.0f, 0.0f), Vorn::PR_None);
    TheCar().OnGrabReleased();
    // Letting go only marks the passenger; it stays in the list until the next Update lets it out.
    EXPECT_TRUE(TheCar().GetHeld().at(Rider(0).GetId()).Release);
    TheCar().Update(20.0f);
    ASSERT_TRUE(TheCar().GetHeld().empty());
    // A thrown creature keeps the car's own speed and gets the push on top, so the car's 120 is
    // taken off before the length is compared with the eject speed.
    const Math::Vec2 push = Rider(0).GetLinearVelocity() - Math::Vec2(120.0f, 0.0f);
    EXPECT_NEAR(push.Length(), 50.0f, 1e-2f);
    EXPECT_EQ(Rider(0).GetMoveStateName(), "flying");
}

TEST_F(VehicleTest, ATapOnTheStandingVehicleLetsOnePassengerOutAtOnceAndTheNextASecondLater)
{
    s_Car.Riders = {Math::Vec2(-40.0f, 1.5f), Math::Vec2(-50.0f, 1.5f)};
    PlayStanding();
    TheCar().StoreCharacter(Rider(0));
    TheCar().StoreCharacter(Rider(1));
    TheCar().OnGrabbed(0);
    // The press lasts three steps, 60 ms, during which the car stands still.
    m_Play.Steps(3);
    TheCar().OnGrabReleased();
    int first = StepUntil([this]() { return TheCar().GetHeld().size() < 2; }, 5);
    EXPECT_GE(first, 0);
    EXPECT_LE(first, 1);
    const int second = StepUntil([this]() { return TheCar().GetHeld().empty(); }, 80);
    // At 20 ms a step, 50 steps are the second between two passengers; two steps either way are
    // allowed.
    EXPECT_NEAR(second, 50, 2);
}

TEST_F(VehicleTest, ASlowVehicleWithShutDoorsHoldsItsReleaseTimer)
{
    s_Car.Doors = 0;
    m_Play.Play();
    m_Play.Step();
    EXPECT_EQ(TheCar().GetDoorState(), Vehicle::DS_Closed);
    // The timer starts at 300, and the margin is one step of 20 ms. A timer that kept running
    // would fall below this within a few more steps.
    EXPECT_GE(TheCar().GetReleaseTimer(), 300.0f - 20.0f);
}

TEST_F(VehicleTest, TheCounterShowsThePassengersNotYetFlagged)
{
    s_Car.Riders = {Math::Vec2(-40.0f, 1.5f), Math::Vec2(-50.0f, 1.5f), Math::Vec2(-60.0f, 1.5f)};
    PlayStanding();
    UI::Widget& counter = *TheCar().GetCounterWidget();
    TheCar().CameraUpdate(m_Rig.Camera(), 0);
    EXPECT_FALSE(counter.GetVisible()) << "nobody aboard";
    TheCar().StoreCharacter(Rider(0));
    // The press comes while only the first rider is aboard, so it marks that one alone. The two
    // stored afterwards are unmarked, which gives a counter of 2 with three creatures in the car.
    TheCar().OnPress(0);
    TheCar().StoreCharacter(Rider(1));
    TheCar().StoreCharacter(Rider(2));
    TheCar().CameraUpdate(m_Rig.Camera(), 0);
    EXPECT_EQ(counter.GetText(), "2");
    EXPECT_FALSE(TheCar().GetButtonAWidget()->GetVisible());
    // The delay is zero and no step follows, so the message has taken effect when the call
    // returns.
    Game().PostMessage(0, Msg::Message(Vehicle::WonMessage), 0.0f);
    EXPECT_FALSE(UI::WidgetManager::Inst()->IsInTree(&counter)) << "the level ended";
    EXPECT_TRUE(UI::WidgetManager::Inst()->IsInTree(TheCar().GetButtonAWidget()));
}

// ---- recovery and teleport

TEST_F(VehicleTest, AVehicleOnItsRoofFlipsBackUpright)
{
    PlayStanding();
    const float roof = 3.14159265f;
    const Math::Vec2 at(0.0f, 5.0f);
    // Position and angle are given as pointers. Null leaves a part as it is, as the next test does
    // with the angle.
    TheCar().Teleport(&at, &roof);
    ASSERT_GE(StepUntil([this]() { return TheCar().GetFlipTime() > 0.0f; }, 300), 0);
    // This entry is the upward part of the car's own up axis: 1 when upright, -1 on the roof.
    // Above 0.9 the car leans by less than about 26 degrees.
    EXPECT_GE(StepUntil([this]() { return TheCar().GetConcatTransform()(1, 1) > 0.9f; }, 100), 0);
}

TEST_F(VehicleTest, ATeleportedVehicleKeepsItsWheelsOnTheirSprings)
{
    PlayStanding();
    const float before = TheCar().GetSpringPosition(0);
    const Math::Vec2 to(100.0f, 4.5f);
    TheCar().Teleport(&to, nullptr);
    // No step is played after the teleport, so the spring can only have kept its position if the
    // wheels were moved along with the chassis.
    EXPECT_NEAR(TheCar().GetSpringPosition(0), before, 1e-3f);
}

// ---- a ride

TEST_F(VehicleTest, CreaturesClimbAboardRideAlongAndATapLetsThemOutOneByOne)
{
    s_Car.Riders = {Math::Vec2(-20.0f, 2.5f), Math::Vec2(-27.0f, 2.5f)};
    PlayStanding();
    const auto walk = [this]()
    {
        for (int i = 0; i < 2; ++i)
        {
            Vorn::VornObject* body = Rider(i).GetMainObject();
            // Only the sideways speed is set, and the vertical one is kept so that gravity and the
            // climb still work. A creature that has a holder is left alone, because the car moves
            // it from then on.
            if (Rider(i).GetHolder() == 0)
                body->SetLinearVelocity(Math::Vec2(6.0f, body->GetLinearVelocity().y));
        }
    };
    ASSERT_GE(StepUntil(
                  [&]()
                  {
                      walk();
                      return TheCar().GetHeld().size() == 2;
                  },
                  600),
              0);

    const float start = TheCar().GetMainObject()->GetPosition().x;
    // A cursor 15 ahead: one 30 ahead asks for a wheel speed whose push and torque lift the chassis.
    float lowestUp = 1.0f;
    ASSERT_GE(StepUntil(
                  [&]()
                  {
                      // Called before each step, this keeps the cursor 15 ahead of the moving car,
                      // so the pull does not fade on the way.
                      Hold(15.0f);
                      // The smallest value of the whole way is kept, so a car that tips and rights
                      // itself again before the end still fails the check.
                      lowestUp = std::min(lowestUp, TheCar().GetConcatTransform()(1, 1));
                      return TheCar().GetMainObject()->GetPosition().x > start + 40.0f;
                  },
                  600),
              0);
    EXPECT_GT(lowestUp, 0.9f) << "upright all the way";
    EXPECT_TRUE(TheCar().IsDoorLocked(0) && TheCar().IsDoorLocked(1));
    EXPECT_EQ(TheCar().GetHeld().size(), 2u);
    LetGo();
    ASSERT_GE(StepUntil([this]() { return TheCar().GetDoorState() == Vehicle::DS_Open; }, 600), 0);
    EXPECT_EQ(TheCar().GetHeld().size(), 2u) << "letting go slowly keeps the passengers";

    // A short press on the standing car releases everyone aboard, but one at a time: the first
    // within a step and the second about 50 steps, one second, later.
    TheCar().OnGrabbed(0);
    m_Play.Step();
    TheCar().OnGrabReleased();
    EXPECT_LE(StepUntil([this]() { return TheCar().GetHeld().size() == 1; }, 5), 1);
    EXPECT_NEAR(StepUntil([this]() { return TheCar().GetHeld().empty(); }, 80), 50, 2);
}

} // namespace
