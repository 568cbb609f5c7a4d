/*
 * Replays recorded key and mouse input into the editor camera controller and compares the
 * resulting eye and look-at points with worked values. The table-driven test copies a row's
 * settings into the controller's static switches, plays the row's events through the rig and lets
 * one Control call turn the input state into movement. Separate tests cover orbit geometry,
 * missing devices, target tracking, framing a selection and serialization. The switches are shared
 * by the whole process, so the fixture's destructor resets them; otherwise one case would change
 * the next.
 */
#include "Cam/EditorCameraController.h"
#include "support/CameraRig.h"
#include "support/RecordingSerializer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace
{

using Cam::EditorCameraController;
using Math::Vec3;

// Values for the controller's four static switches; nothing reaches the controller until Apply
// runs. An empty {} in the case table means these defaults, with Alt required for the mouse.
struct Settings
{
    bool WASD = false;
    bool Auto = false;
    bool FPS = false;
    bool UseAlt = true;

    void Apply() const
    {
        EditorCameraController::m_WASDMode = WASD;
        EditorCameraController::m_AutoMode = Auto;
        EditorCameraController::m_FPSMouseMode = FPS;
        EditorCameraController::m_UseAltForMouse = UseAlt;
    }
};

Settings WASD()
{
    Settings s;
    s.WASD = true;
    return s;
}
// With true, both switches are on; the table uses this to show that WASD mode stops the look-mode
// buttons from moving the camera.
Settings FPS(bool wasd = false)
{
    Settings s;
    s.FPS = true;
    s.WASD = wasd;
    return s;
}
Settings Auto()
{
    Settings s;
    s.Auto = true;
    return s;
}
Settings NoAltNeeded()
{
    Settings s;
    s.UseAlt = false;
    return s;
}

// A camera and its editor controller, with the class-wide settings put back after each test, driven by
// recorded input: a first frame puts the pointer at (400, 300), a second one holds the case's events.
class EditorCameraFixture
{
public:
    explicit EditorCameraFixture(bool keyboard = true, bool mouse = true) : m_Rig(keyboard, mouse)
    {
        Camera = m_Rig.AddCamera(1);
        Camera->SetPosition(Vec3(0, 0, -10));
        Camera->SetLookat(Vec3(0, 0, 0));
        Controller = static_cast<EditorCameraController*>(EditorCameraController::Inst());
        Camera->AddController(Controller, true);
    }
    // Writes the defaults of Settings, not values saved beforehand, so changing a default there
    // also changes what later tests start from.
    ~EditorCameraFixture() { Settings().Apply(); }

    // Plays the two frames, then one update of the controller.
    void Drive(const std::string& events)
    {
        // Placing the pointer in a frame of its own makes the next move a known difference: "move
        // 410 300" counts as 10 pixels right of (400, 300). The events are appended to the second
        // frame as text, so each must be a complete line. A failed ASSERT leaves only Drive; the
        // caller still runs its expectations.
        ASSERT_TRUE(m_Rig.PlayInput("size 800 600\nframe 0 20\nmove 400 300\nframe 1 20\n" + events));
        // Both frames are applied before the controller sees any input, so Control acts on the
        // state the last one left.
        while (m_Rig.NextInputFrame())
        {
        }
        Controller->Control(20.0f);
    }

    CameraTest::CameraRig m_Rig;
    Entities::Camera* Camera = nullptr;
    EditorCameraController* Controller = nullptr;
};

void ExpectVecNear(const Vec3& actual, const Vec3& expected)
{
    // The tolerance is absolute and applies per axis. It absorbs float rounding but stays below
    // the smallest shift expected here, the 0.0016 in the z of kLooked.
    EXPECT_NEAR(actual.x, expected.x, 1e-4);
    EXPECT_NEAR(actual.y, expected.y, 1e-4);
    EXPECT_NEAR(actual.z, expected.z, 1e-4);
}

// ---- the key and mouse table

struct InputCase
{
    const char* Name;
    Settings Mode;
    // False silences the movement keys only: Alt is still read, so the row with an Alt pan moves
    // by the full 1.5.
    bool KeyboardEnabled;
    const char* Events;
    Vec3 Position;
    Vec3 Lookat;
};

// GoogleTest finds this through argument-dependent lookup, so it must stay in the namespace of
// InputCase; without it a failing case would be printed as raw bytes.
void PrintTo(const InputCase& c, std::ostream* os)
{
    *os << c.Name;
}

// Every case starts at (0, 0, -10) looking at the origin: forward is +z and the camera's left is +x (it
// looks at the level from behind). Orbiting by 0.03 rad about the look-at point, towards the camera's
// right; looking round by 0.018 rad about the eye, towards its left.
const Vec3 kOrbited(-10 * std::sin(0.03f), 0, -10 * std::cos(0.03f));
const Vec3 kLooked(10 * std::sin(0.018f), 0, -10 + 10 * std::cos(0.018f));
// Events of the second frame: Left Alt held, a button held, the pointer 10 pixels right.
#define ALT "key 56 down\n"
// With Alt this orbits, 10 pixels giving 0.03 rad. It wins over button 2 when both are held.
#define B0 "button 0 down\n"
// With Alt this dollies 0.15 units per pixel, both axes added. The move to (430, 335) is 30 + 35 =
// 65 pixels, or 9.75 units, taking the eye from -10 to -0.25; the move to (500, 300) is 15 units
// and ends at 5. Both rows expect the look-at point pushed on to z = 10. A wheel value of 120
// gives 0.9, so 1 would give 0.0075, under the hundredth that counts.
#define B1 "button 1 down\n"
// With Alt this pans the eye and the look-at point together, 1.5 units for 10 pixels. In auto mode
// without Alt it looks round instead.
#define B2 "button 2 down\n"
#define DX10 "move 410 300\n"
// clang-format off
const InputCase kInputCases[] = {
    {"UpArrowMovesForward",                   {},            true,  "key 200 down\n",               {0, 0, -6.16f},    {0, 0, 3.84f}},
    {"DownArrowMovesBack",                    {},            true,  "key 208 down\n",               {0, 0, -13.84f},   {0, 0, -3.84f}},
    {"LeftArrowPansLeft",                     {},            true,  "key 203 down\n",               {0.896f, 0, -10},  {0.896f, 0, 0}},
    {"RightArrowPansRight",                   {},            true,  "key 205 down\n",               {-0.896f, 0, -10}, {-0.896f, 0, 0}},
    {"KKeyPansLikeTheLeftArrow",              WASD(),        true,  "key 37 down\n",                {0.896f, 0, -10},  {0.896f, 0, 0}},
    {"UKeyMovesForward",                      WASD(),        true,  "key 22 down\n",                {0, 0, -6.16f},    {0, 0, 3.84f}},
    {"YKeyRises",                             WASD(),        true,  "key 21 down\n",                {0, 0.896f, -10},  {0, 0.896f, 0}},
    {"ArrowsDoNothingInWASDMode",             WASD(),        true,  "key 200 down\n",               {0, 0, -10},       {0, 0, 0}},
    {"KeysDoNothingWithTheFlagOff",           {},            false, "key 200 down\nkey 203 down\n", {0, 0, -10},       {0, 0, 0}},
    {"AltStillEnablesTheMouseWithFlagOff",    {},            false, ALT B2 DX10,                    {1.5f, 0, -10},    {1.5f, 0, 0}},
    {"RightAltPansByOneAndAHalf",             {},            true,  "key 184 down\n" B2 DX10,       {1.5f, 0, -10},    {1.5f, 0, 0}},
    {"NoAltNoMouse",                          {},            true,  B2 B0 DX10,                     {0, 0, -10},       {0, 0, 0}},
    {"WithoutTheAltRuleNoAltIsNeeded",        NoAltNeeded(), true,  B2 DX10,                        {1.5f, 0, -10},    {1.5f, 0, 0}},
    {"AltButton0OrbitsThreeHundredthsOfARad", {},            true,  ALT B0 DX10,                    kOrbited,          {0, 0, 0}},
    {"TheFirstHeldButtonWins",                {},            true,  ALT B0 B2 DX10,                 kOrbited,          {0, 0, 0}},
    {"DollyCloser",                           {},            true,  ALT B1 DX10,                    {0, 0, -8.5f},     {0, 0, 0}},
    {"DollyTooCloseDragsTheLookatAlong",      {},            true,  ALT B1 "move 430 335\n",        {0, 0, -0.25f},    {0, 0, 10}},
    {"DollyThroughTheLookatPoint",            {},            true,  ALT B1 "move 500 300\n",        {0, 0, 5},         {0, 0, 10}},
    {"WheelNotchMovesTheLookat",              {},            true,  ALT B1 "wheel 120\n",           {0, 0, -10},       {0, 0, 0.9f}},
    {"WheelStepBelowAHundredthDoesNothing",   {},            true,  ALT B1 "wheel 1\n",             {0, 0, -10},       {0, 0, 0}},
    {"WheelWithoutButton1DoesNothing",        {},            true,  ALT "wheel 120\n",              {0, 0, -10},       {0, 0, 0}},
    {"LookModeTurnsTheLookatAboutTheEye",     FPS(),         true,  DX10,                           {0, 0, -10},       kLooked},
    {"LookModeButtonsMoveDown",               FPS(),         true,  B0,                             {0, -2.56f, -10},  {0, -2.56f, 0}},
    {"LookModeButtonsStillInWASDMode",        FPS(true),     true,  B0,                             {0, 0, -10},       {0, 0, 0}},
    {"AutoModeLooksOnlyWithButton2",          Auto(),        true,  DX10,                           {0, 0, -10},       {0, 0, 0}},
    {"AutoModeLooksWithButton2",              Auto(),        true,  B2 DX10,                        {0, 0, -10},       kLooked},
    {"AutoModeOrbitsWithAlt",                 Auto(),        true,  ALT B0 DX10,                    kOrbited,          {0, 0, 0}},
};
// clang-format on
#undef ALT
#undef B0
#undef B1
#undef B2
#undef DX10

class EditorCameraInput : public ::testing::TestWithParam<InputCase>
{
};

TEST_P(EditorCameraInput, MovesTheCamera)
{
    const InputCase& c = GetParam();
    EditorCameraFixture f;
    // The fixture's destructor undoes this when the test body ends, even after a failed
    // expectation.
    c.Mode.Apply();
    f.Controller->KeyboardEnabled = c.KeyboardEnabled;
    f.Drive(c.Events);
    ExpectVecNear(f.Camera->GetPosition(), c.Position);
    ExpectVecNear(f.Camera->GetLookat(), c.Lookat);
}

// The row names become test names, so they must be unique and contain no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, EditorCameraInput, ::testing::ValuesIn(kInputCases),
                         [](const ::testing::TestParamInfo<InputCase>& info) { return info.param.Name; });

TEST(EditorCamera, AnOrbitKeepsTheDistanceAndTurnsByTheAngle)
{
    EditorCameraFixture f;
    f.Camera->SetPosition(Vec3(3, 4, -12));
    f.Camera->SetLookat(Vec3(1, 2, 3));
    // The offset is (2, 2, -15), deliberately not level. Turning it by 0.03 rad about the world's
    // vertical would change its direction by only about 0.0297 rad and miss the tolerance, so the
    // check also fixes the orbit's axis.
    const Vec3 before = f.Camera->GetPosition() - f.Camera->GetLookat();
    f.Drive("key 56 down\nbutton 0 down\nmove 410 300\n");
    const Vec3 after = f.Camera->GetPosition() - f.Camera->GetLookat();
    EXPECT_NEAR(after.Length(), before.Length(), 1e-4);
    EXPECT_NEAR(std::acos(before.Dot(after) / (before.Length() * after.Length())), 0.03, 1e-4);
    ExpectVecNear(f.Camera->GetLookat(), Vec3(1, 2, 3));
}

TEST(EditorCamera, AnUnavailableKeyboardStopsKeysAndMouse)
{
    EditorCameraFixture f(false, true);
    // The events hold both a forward key and a complete Alt pan, so an unmoved camera shows that
    // neither got through.
    f.Drive("key 200 down\nkey 56 down\nbutton 2 down\nmove 410 300\n");
    ExpectVecNear(f.Camera->GetPosition(), Vec3(0, 0, -10));
    ExpectVecNear(f.Camera->GetLookat(), Vec3(0, 0, 0));
}

TEST(EditorCamera, AMouseThatCannotBeReadLeavesTheKeys)
{
    EditorCameraFixture f(true, false);
    f.Drive("key 200 down\nkey 56 down\nbutton 2 down\nmove 410 300\n");
    // Only the forward step of 3.84 appears; a working mouse would have added the 1.5 pan in x.
    ExpectVecNear(f.Camera->GetPosition(), Vec3(0, 0, -6.16f));
    ExpectVecNear(f.Camera->GetLookat(), Vec3(0, 0, 3.84f));
}

TEST(EditorCamera, TheStepTimeIsNotUsed)
{
    EditorCameraFixture f;
    ASSERT_TRUE(f.m_Rig.PlayInput("size 800 600\nframe 0 20\nkey 200 down\n"));
    ASSERT_TRUE(f.m_Rig.NextInputFrame());
    // The key stays held across both calls, and each moves 3.84 whatever time it is given: -10 + 2
    // * 3.84 = -2.32.
    f.Controller->Control(1000.0f);
    f.Controller->Control(0.0f);
    ExpectVecNear(f.Camera->GetPosition(), Vec3(0, 0, -2.32f));
}

// ---- the target

TEST(EditorCamera, TrackingLooksAtTheTargetsLocalPositionAfterItsRootIsUpdated)
{
    EditorCameraFixture f;
    f.m_Rig.Add(20, "root");
    EntityTest::ProbeEntity* target = f.m_Rig.Add(21, "target", 20);
    f.m_Rig.Manager().Flush();
    f.Camera->SetLookat(Vec3(0, 0, 40));
    // The root's 100 in x must not show up in the expected look-at point, which uses the target's
    // local position plus the offset: (3, 4, 5) + (0, 1, 0).
    f.m_Rig.Manager().QueryEntity(20)->SetPosition(Vec3(100, 0, 0));
    target->SetPosition(Vec3(3, 4, 5));
    f.Controller->SetLookatOffset(Vec3(0, 1, 0));
    f.Controller->SetEntityToLookatID(21);
    f.Drive("key 200 down\n");
    // The dependency is on the root of the target's hierarchy, not on the target itself.
    EXPECT_TRUE(f.Camera->HasPrecedencyDependency(20));
    EXPECT_FALSE(f.Camera->HasPrecedencyDependency(21));
    // Looked at first, then moved forward towards it.
    const Vec3 lookat(3, 5, 5);
    // Had the camera moved before turning to the target, this step would run straight along +z.
    const Vec3 forward = (lookat - Vec3(0, 0, -10)).Normalized() * 3.84f;
    ExpectVecNear(f.Camera->GetLookat(), lookat + forward);
    ExpectVecNear(f.Camera->GetPosition(), Vec3(0, 0, -10) + forward);
}

TEST(EditorCamera, ATargetThatDoesNotExistIsNotTracked)
{
    EditorCameraFixture f;
    f.Controller->SetEntityToLookatID(99);
    f.Drive("key 200 down\n");
    EXPECT_FALSE(f.Camera->HasPrecedencyDependency(99));
    // The camera keeps its old look-at point and still obeys the forward key.
    ExpectVecNear(f.Camera->GetLookat(), Vec3(0, 0, 3.84f));
}

TEST(EditorCamera, OnAnEntityThatIsNotACameraNothingMoves)
{
    CameraTest::CameraRig rig;
    EntityTest::ProbeEntity* entity = rig.Add(5, "door");
    rig.Manager().Flush();
    auto* controller = static_cast<EditorCameraController*>(EditorCameraController::Inst());
    entity->AddController(controller, true);
    // The entity is made its own target, so tracking has a valid id and must be refused because
    // the owner is no camera.
    controller->SetEntityToLookatID(5);
    ASSERT_TRUE(rig.PlayInput("size 800 600\nframe 0 20\nkey 200 down\nkey 203 down\n"));
    ASSERT_TRUE(rig.NextInputFrame());
    controller->Control(20.0f);
    controller->ResetCamera();
    EXPECT_EQ(entity->GetPosition(), Vec3(0, 0, 0));
    EXPECT_FALSE(entity->HasPrecedencyDependency(5));
}

// ---- framing the selection

TEST(EditorCamera, ResetCameraBacksOffAlongTheLineOfSightUntilTheSelectionFits)
{
    EditorCameraFixture f;
    f.Camera->SetFOV(1.4f);
    f.Camera->SetAspect(4.0f / 3.0f);
    f.Camera->SetPosition(Vec3(0, 3, -4));
    f.Camera->SetLookat(Vec3(0, 0, 0));
    f.Controller->SetSelectionPosition(Vec3(5, 0, 0));
    f.Controller->SetSelectionSize(Vec3(2, 4, 3));
    f.Controller->ResetCamera();
    // The eye starts 5 units from its look-at point, giving the direction (0, 0.6, -0.8). The 2.0
    // is half of the selection's 4, and 1.2 leaves a margin. Dividing the horizontal angle by the
    // aspect gives the vertical one; for a GetFOVX of 1.4 the half angle is 0.525 and the distance
    // about 5.86.
    const double distance = std::sqrt(2.0) * 2.0 * 1.2 / std::tan(f.Camera->GetFOVX() / (4.0 / 3.0) / 2.0);
    ExpectVecNear(f.Camera->GetPosition(),
                  Vec3(5, 0, 0) + Vec3(0, 0.6f, -0.8f) * static_cast<float>(distance));
    EXPECT_EQ(f.Camera->GetLookat(), Vec3(5, 0, 0));
}

TEST(EditorCamera, ResetCameraWithTheEyeOnItsLookatGoesToTheDefaultPosition)
{
    EditorCameraFixture f;
    f.Camera->SetPosition(Vec3(1, 1, 1));
    // Only 0.005 separates the two points, too little for a line of sight. The eye then goes to a
    // fixed place, not one relative to the selection.
    f.Camera->SetLookat(Vec3(1, 1, 1.005f));
    f.Controller->SetSelectionPosition(Vec3(5, 0, 0));
    f.Controller->ResetCamera();
    EXPECT_EQ(f.Camera->GetPosition(), Vec3(0, 0, -10));
    EXPECT_EQ(f.Camera->GetLookat(), Vec3(5, 0, 0));
}

// ---- what is saved

TEST(EditorCamera, ControllersWriteOnlyTheirOwnProperties)
{
    CameraTest::CameraRig rig;
    auto* controller = static_cast<EditorCameraController*>(EditorCameraController::Inst());
    // Set to a non-default value although it must not appear among the records below.
    controller->SetActive(false);
    controller->SetEntityToLookatID(4);
    controller->SetPhantomRadius(1.0f);
    controller->SetSelectionPosition(Vec3(1, 2, 3));
    controller->SetSelectionSize(Vec3(2, 2, 2));
    controller->SetLookatOffset(Vec3(0, 1, 0));
    EntityTest::RecordingSerializer serializer;
    controller->Serialize(&serializer, nullptr);
    // The comparison covers order as well as names, so reordering the serialized properties fails
    // here.
    EXPECT_EQ(serializer.Records,
              (std::vector<std::string>{"EntityToLookatID", "PhantomRadius", "SelectionPosition",
                                        "SelectionSize", "LookatOffset"}));
    // No entity was given this controller, so the test destroys it itself.
    controller->Destruct(true);
}

} // namespace
