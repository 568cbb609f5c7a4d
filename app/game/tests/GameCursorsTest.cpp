/*
 * Plays a small level and checks what the cursors do to its pieces: picking, grabbing, dragging,
 * clicking, the pointer image, the player values and the projection to the screen. A test places
 * its crates, calls Start, which puts a game on the page and gives the player control, then sets
 * inputs and runs steps, since a press takes effect in the step that follows. RecordingCrate and
 * AnchorRecorder turn the game's calls into strings, so a whole sequence is compared at once.
 * Page, pieces and game are tied together, so TearDown takes them apart in a fixed order.
 */
#include "CF/LoadingSession.h"
#include "Entities/Camera.h"
#include "Entities/EntitiesManager.h"
#include "New3D/DX8RenderManager.h"
#include "TestSupport/LogCapture.h"
#include "UI/Pointer.h"
#include "UI/WidgetManager.h"
#include "Vorn/DynamicBody.h"
#include "Vorn/Game.h"
#include "Vorn/GameCameraMode.h"
#include "Vorn/VornObject.h"
#include "support/LevelBuilder.h"
#include "support/LevelRig.h"
#include "support/TestMiniLevelZone.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

// Named inside: the test files share one translation unit in unity builds.
namespace
{
namespace cursors
{

const Math::AABB LevelBox(Math::Vec3(-300.0f, -200.0f, -0.0001f), Math::Vec3(300.0f, 200.0f, 0.0001f));
constexpr float Step = 20.0f;
// Zone 0 and the camera bounds of its mini-level.
const Math::Vec2 ZoneMin(-60.0f, -20.0f);
// A size, not a corner: with ZoneMin the bounds run from (-60, -20) to (60, 60).
const Math::Vec2 ZoneExtent(120.0f, 80.0f);

// A crate that keeps what the cursors did to it.
class RecordingCrate : public Vorn::DynamicBody
{
public:
    bool IsClickOnly() override { return ClickOnly; }
    void OnPress(int cursor) override
    {
        // Noted before the base class acts, so a call that it sets off lands later in the string.
        // The trailing space keeps entries apart.
        Calls += "press(" + std::to_string(cursor) + ") ";
        DynamicBody::OnPress(cursor);
    }
    void OnRelease() override
    {
        Calls += "release ";
        DynamicBody::OnRelease();
    }
    void OnGrabbed(int cursor) override
    {
        Calls += "grabbed(" + std::to_string(cursor) + ") ";
        DynamicBody::OnGrabbed(cursor);
    }
    void OnGrabReleased() override
    {
        Calls += "let-go ";
        DynamicBody::OnGrabReleased();
    }

    bool ClickOnly = false;
    std::string Calls;
};

class AnchorRecorder : public Vorn::IGame::Callback
{
public:
    void OnAnchorEvent(int cursor, bool held) override
    {
        // A grab by cursor 0 adds "0+ " and letting go adds "0- ", so a repeated or missing event
        // changes the string.
        Events += std::to_string(cursor) + (held ? "+ " : "- ");
    }
    std::string Events;
};

class GameCursorsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Rig.Ok());
        m_Zone = &Builder().AddZone(0x7E578000, 0, ZoneMin, ZoneExtent, 2);
    }
    void TearDown() override
    {
        if (!m_Game)
            return;
        // The pieces go while the game still exists, and the page drops its pointer before the
        // game is freed, so neither is left with a dangling one.
        m_Rig.ClearLevel();
        m_Rig.Page().SetGame(nullptr);
        m_Game.reset();
    }

    GameTest::LevelBuilder Builder() { return GameTest::LevelBuilder(m_Rig.Page()); }

    // A still crate the cursors may drag.
    RecordingCrate& Crate(System::EntityId id, const Math::Vec2& centre, bool anchored = true)
    {
        auto* crate = new RecordingCrate;
        crate->SetShapeType(Vorn::ST_Rect);
        crate->SetSize(Math::Vec2(1.0f, 1.0f));
        crate->SetDensity(1.0f);
        // The low half comes from the id, so the crates of a test get different masks: 0x7E578101
        // gives 0x0101 + 2 = 0x0103 and the mask 0x00010103. Crates that share a mask do not push
        // each other.
        crate->SetCollisionMask(static_cast<std::int32_t>(0x00010000u | (2u + (id & 0x7FFFu))));
        // Without gravity or a random offset the crate stays where the test puts it, so positions
        // can be compared.
        crate->SetGravityApplies(false);
        crate->SetAddRandomPosition(false);
        crate->SetIsAnchored(anchored);
        crate->SetId(id);
        crate->SetPosition(Math::Vec3(centre.x, centre.y, 0.0f));
        crate->SetContext(&m_Rig.Page().GetContext());
        // Hands the crate to the entities manager; no test deletes it, and the reference returned
        // is good until the level is cleared or the entity is released.
        Entities::EntitiesManager::Inst().Register(crate, true, CF::LoadingSessionHolder(), true, 0);
        m_Rig.Page().OnPieceCreated(crate);
        return *crate;
    }

    // Plays the level built so far, with the player in control of mini-level 0.
    Vorn::Game& Start(int cursors)
    {
        // Crates and zones must have been added by now. The page gets the game before StartLevel
        // runs, and StartMiniLevel follows because it is what gives the player control.
        Builder().Flush();
        m_Game = std::make_unique<Vorn::Game>(&m_Rig.Page().GetContext());
        m_Rig.Page().SetGame(m_Game.get());
        m_Game->StartLevel(LevelBox, LevelBox, cursors, false, 0, nullptr);
        m_Game->RegisterCallback(&m_Anchors, false);
        m_Game->StartMiniLevel();
        // The camera's projection, as a drawn frame leaves it: from (0, 0, 100) down onto the origin.
        m_Rig.Camera().ToRenderer();
        return *m_Game;
    }
    void Steps(int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            m_Rig.BeginStep(Step);
            m_Game->Update(Step, false);
            m_Rig.EndStep(Step);
        }
    }
    // Cursor 0 pressed (and released) at the point, one step each.
    void Press(int cursor, const Math::Vec2& point)
    {
        // Position first, then the press, so the step picks at the new point. The result can be
        // read when Press returns.
        m_Game->SetCursorPosition(cursor, point, 0);
        m_Game->PressCursor(cursor);
        Steps();
    }
    void Release(int cursor)
    {
        m_Game->ReleaseCursor(cursor);
        Steps();
    }
    // The pick radius for the first camera as it is now.
    float PickRadius()
    {
        // A tenth of the height seen at z = 0, 2 z tan(FOV / 2), scaled by (zoom + 1) / 2.3. With
        // the camera at z = 100 and zoom 0 that is 20 / 2.3, about 8.7, times tan(FOV / 2); zoom 1
        // doubles it.
        const Entities::Camera& camera = *Entities::EntitiesManager::Inst().GetFirstCamera();
        const float zoom = m_Rig.Page().GetGameCameraMode()->GetZoom();
        return 2.0f * camera.GetPosition().z * std::tan(camera.GetFOV() / 2.0f) * 0.1f * (zoom + 1.0f) / 2.3f;
    }
    static UI::Pointer& Pointer(int cursor) { return *UI::WidgetManager::Inst()->GetPointer(cursor); }

    GameTest::LevelRig m_Rig;
    GameTest::TestMiniLevelZone* m_Zone = nullptr;
    // Declared before the game, which holds it as a callback, so that it is destroyed after the
    // game.
    AnchorRecorder m_Anchors;
    std::unique_ptr<Vorn::Game> m_Game;
};

// ---- inputs and queries

TEST_F(GameCursorsTest, OnlyTheCursorsInPlayTakeInputsAndOnlySlotsZeroToThreeAnswer)
{
    // Two cursors are in play, 0 and 1. Slots 2 and 3 exist and can be asked, but inputs to them
    // are dropped, so they keep their defaults.
    Vorn::Game& game = Start(2);
    game.SetCursorPosition(2, Math::Vec2(5.0f, 5.0f), 0);
    game.SetCursorPosition(-1, Math::Vec2(5.0f, 5.0f), 0);
    game.PressCursor(2);
    game.PressCursor(-1);
    game.PressSkipButton(3);
    game.SetCursorAcceleration(2, 1.0f, 2.0f, 3.0f, 4.0f);
    game.SetCursorAcceleration(1, 1.0f, 2.0f, 3.0f, 4.0f);
    game.PressCursor(1);
    Steps();
    EXPECT_FALSE(game.IsCursorDown(2));
    EXPECT_TRUE(game.IsCursorDown(1));
    EXPECT_FALSE(game.IsSkipButtonDown(3));
    EXPECT_EQ(game.GetCursorAcceleration(1).z, 3.0f);
    EXPECT_EQ(game.GetCursorAcceleration(2).z, 0.0f);
    EXPECT_EQ(game.GetCursorPosition(2), Math::Vec2(0.0f, 0.0f));

    // Outside 0 to 3 a query gives a default and SetGrabbedPiece does nothing; without a bound
    // check these calls would reach past the slots.
    for (int outside : {-1, 4, 100})
    {
        SCOPED_TRACE(outside);
        EXPECT_FALSE(game.IsCursorDown(outside));
        EXPECT_FALSE(game.IsSkipButtonDown(outside));
        EXPECT_EQ(game.GetCursorPosition(outside), Math::Vec2(0.0f, 0.0f));
        EXPECT_FALSE(game.GetCursor(outside).Down);
        EXPECT_EQ(game.GetCursorAcceleration(outside).w, 0.0f);
        EXPECT_EQ(game.GetCursorHeldPiece(outside), nullptr);
        game.SetGrabbedPiece(outside, nullptr);
    }
}

// ---- picking

TEST_F(GameCursorsTest, PickingTakesTheClosestGrabPointWithinARadiusThatGrowsWithTheView)
{
    RecordingCrate& first = Crate(0x7E578101, Math::Vec2(0.0f, 0.0f));
    RecordingCrate& twin = Crate(0x7E578102, Math::Vec2(0.0f, 0.0f));
    // One group: the two never push each other apart.
    twin.SetCollisionMask(first.GetCollisionMask());
    // Not anchored, so it cannot be picked: the query at (3, 0) has to skip it and find the pair 3
    // units away.
    Crate(0x7E578103, Math::Vec2(3.0f, 0.0f), false);
    RecordingCrate& far = Crate(0x7E578104, Math::Vec2(30.0f, 0.0f));
    Vorn::Game& game = Start(2);
    // Of the two at the same place, the one earlier in the rigid-body list wins.
    const Vorn::RigidBodyList& bodies = game.GetRigidBodies();
    Vorn::RigidBody* earlier = nullptr;
    for (Vorn::RigidBody* body : bodies)
        if (!earlier && (body == &first || body == &twin))
            earlier = body;
    Vorn::RigidBody* later = earlier == &first ? static_cast<Vorn::RigidBody*>(&twin) : &first;
    m_Rig.Page().GetGameCameraMode()->SetZoom(0.0f);
    const float radius = PickRadius();
    // Above 4, so the pair is within reach from (3, 0); below 25, so the far crate at 30 is out of
    // reach from the origin and the last query can come out empty.
    ASSERT_GT(radius, 4.0f);
    ASSERT_LT(radius, 25.0f);

    EXPECT_EQ(game.PickPiece(Math::Vec2(0.0f, 0.0f), false), earlier);
    // A piece that cannot be taken is not seen even when closest.
    EXPECT_EQ(game.PickPiece(Math::Vec2(3.0f, 0.0f), false), earlier);
    EXPECT_EQ(game.PickPiece(Math::Vec2(30.0f - radius * 0.999f, 0.0f), false), &far);
    EXPECT_EQ(game.PickPiece(Math::Vec2(30.0f + radius * 1.001f, 0.0f), false), nullptr);
    // Zoom 1 doubles the radius, 2 / 2.3 against 1 / 2.3, so a point 1.5 old radii away is now
    // inside.
    m_Rig.Page().GetGameCameraMode()->SetZoom(1.0f);
    EXPECT_EQ(game.PickPiece(Math::Vec2(30.0f + radius * 1.5f, 0.0f), false), &far);
    m_Rig.Page().GetGameCameraMode()->SetZoom(0.0f);

    // Held pieces are skipped when asked, whichever cursor holds them.
    game.SetGrabbedPiece(1, earlier);
    EXPECT_EQ(game.PickPiece(Math::Vec2(0.0f, 0.0f), false), earlier);
    EXPECT_EQ(game.PickPiece(Math::Vec2(0.0f, 0.0f), true), later);
    // Slot 3 is not in play, yet a piece it holds is skipped as well.
    game.SetGrabbedPiece(3, later);
    EXPECT_EQ(game.PickPiece(Math::Vec2(0.0f, 0.0f), true), nullptr);
}

// ---- grabbing

TEST_F(GameCursorsTest, APressGrabsTheClosestPieceAndTheReleaseLetsGo)
{
    RecordingCrate& crate = Crate(0x7E578201, Math::Vec2(0.0f, 5.0f));
    Vorn::Game& game = Start(1);
    Press(0, Math::Vec2(0.5f, 5.0f));
    EXPECT_EQ(game.GetCursorHeldPiece(0), &crate);
    EXPECT_TRUE(crate.IsGrabbed());
    EXPECT_TRUE(crate.GetTrailActive());
    EXPECT_EQ(crate.Calls, "grabbed(0) ");
    EXPECT_EQ(m_Anchors.Events, "0+ ");
    // The same piece again changes nothing.
    game.SetGrabbedPiece(0, &crate);
    EXPECT_EQ(m_Anchors.Events, "0+ ");

    // Set by hand so that the 0 read after the release shows that letting go clears it.
    game.SetHoldingPiece(1);
    Release(0);
    EXPECT_EQ(game.GetCursorHeldPiece(0), nullptr);
    EXPECT_FALSE(crate.IsGrabbed());
    EXPECT_EQ(game.GetHoldingFlag(), 0);
    EXPECT_EQ(crate.Calls, "grabbed(0) let-go ");
    EXPECT_EQ(m_Anchors.Events, "0+ 0- ");

    // A press on nothing grabs nothing; a piece that stops being anchored is let go.
    Press(0, Math::Vec2(40.0f, 40.0f));
    EXPECT_EQ(game.GetCursorHeldPiece(0), nullptr);
    Release(0);
    Press(0, Math::Vec2(0.0f, 5.0f));
    ASSERT_EQ(game.GetCursorHeldPiece(0), &crate);
    // The cursor is still down here, so the piece is let go because it lost its anchor, not
    // because of a release.
    crate.SetIsAnchored(false);
    Steps();
    EXPECT_EQ(game.GetCursorHeldPiece(0), nullptr);
}

// A click-only piece still takes the cursor's slot and gets OnGrabbed, but it is not marked as
// grabbed and shows no trail.
TEST_F(GameCursorsTest, AClickOnlyPieceIsHeldWithoutADrag)
{
    RecordingCrate& button = Crate(0x7E578301, Math::Vec2(0.0f, 5.0f));
    button.ClickOnly = true;
    Vorn::Game& game = Start(1);
    Press(0, Math::Vec2(0.0f, 5.0f));
    EXPECT_EQ(game.GetCursorHeldPiece(0), &button);
    EXPECT_FALSE(button.IsGrabbed());
    EXPECT_FALSE(button.GetTrailActive());
    EXPECT_EQ(button.Calls, "grabbed(0) ");
}

TEST_F(GameCursorsTest, WithoutControlAPressNeitherGrabsNorClicksAndAHeldPieceGoesAtTheNextChange)
{
    RecordingCrate& crate = Crate(0x7E578401, Math::Vec2(0.0f, 5.0f));
    Vorn::Game& game = Start(1);
    Press(0, Math::Vec2(0.0f, 5.0f));
    ASSERT_EQ(game.GetCursorHeldPiece(0), &crate);
    crate.Calls.clear();

    TestSupport::LogCapture log;
    // Removals are counted: after two removals and one restore, one is outstanding and control
    // stays off. The second restore, at the end, brings it back.
    game.SetPlayerControl(false);
    game.SetPlayerControl(false);
    game.SetPlayerControl(true);
    EXPECT_FALSE(game.HasPlayerControl());
    EXPECT_TRUE(log.Contains("DEBUG> player control removed\nDEBUG> player control removed\n"
                             "DEBUG> player control restored\n"));
    Steps();
    EXPECT_EQ(Pointer(0).GetActivePointerImage(), 3);
    // Losing control does not drop the piece by itself; the cursor's release further down does.
    EXPECT_EQ(game.GetCursorHeldPiece(0), &crate);
    game.PressSkipButton(0);
    Steps();
    EXPECT_EQ(crate.Calls, "");
    game.ReleaseSkipButton(0);
    Steps();

    Release(0);
    EXPECT_EQ(game.GetCursorHeldPiece(0), nullptr);
    Press(0, Math::Vec2(0.0f, 5.0f));
    EXPECT_EQ(game.GetCursorHeldPiece(0), nullptr);
    EXPECT_EQ(crate.Calls, "let-go ");
    game.SetPlayerControl(true);
    EXPECT_TRUE(game.HasPlayerControl());
}

TEST_F(GameCursorsTest, APressOutsideTheCameraBoundsIsMovedToTheBorderAndIgnored)
{
    // Sits exactly where the press at (100, 0) is moved to, so a press that was moved but not
    // ignored would grab it.
    RecordingCrate& border = Crate(0x7E578501, Math::Vec2(60.0f, 0.0f));
    RecordingCrate& inside = Crate(0x7E578502, Math::Vec2(0.0f, 5.0f));
    Vorn::Game& game = Start(1);
    Press(0, Math::Vec2(100.0f, 0.0f));
    EXPECT_EQ(game.GetCursorPosition(0), Math::Vec2(60.0f, 0.0f));
    EXPECT_EQ(game.GetCursorHeldPiece(0), nullptr);
    EXPECT_EQ(border.Calls, "");
    Release(0);

    // The release that follows a press inside still lets go, wherever it is made.
    Press(0, Math::Vec2(0.0f, 5.0f));
    ASSERT_EQ(game.GetCursorHeldPiece(0), &inside);
    game.SetCursorPosition(0, Math::Vec2(0.0f, -500.0f), 0);
    Release(0);
    EXPECT_EQ(game.GetCursorPosition(0), Math::Vec2(0.0f, -20.0f));
    EXPECT_EQ(game.GetCursorHeldPiece(0), nullptr);
}

TEST_F(GameCursorsTest, TheActionButtonClicksAFreePieceAtOnceAndAHeldOneAtPressAndRelease)
{
    RecordingCrate& free = Crate(0x7E578601, Math::Vec2(-10.0f, 5.0f));
    RecordingCrate& held = Crate(0x7E578602, Math::Vec2(10.0f, 5.0f));
    Vorn::Game& game = Start(2);
    game.SetCursorPosition(1, Math::Vec2(-10.0f, 5.0f), 0);
    game.PressSkipButton(1);
    Steps();
    EXPECT_EQ(free.Calls, "press(1) release ");
    game.ReleaseSkipButton(1);
    Steps();
    EXPECT_EQ(free.Calls, "press(1) release ");

    Press(0, Math::Vec2(10.0f, 5.0f));
    held.Calls.clear();
    game.PressSkipButton(0);
    Steps();
    EXPECT_EQ(held.Calls, "press(0) ");
    EXPECT_TRUE(held.IsPressed());
    Steps();
    game.ReleaseSkipButton(0);
    Steps();
    EXPECT_EQ(held.Calls, "press(0) release ");
    // Letting go while the button is down releases the press first.
    game.PressSkipButton(0);
    Steps();
    Release(0);
    // rfind with position 0 matches at the start of the string only, so calls made after the piece
    // is let go are left open here.
    EXPECT_EQ(held.Calls.rfind("press(0) release press(0) release let-go ", 0), 0u) << held.Calls;
}

// A crate that its own release destroys at once, as a breakable piece may.
class SelfDestroyingCrate : public RecordingCrate
{
public:
    void OnRelease() override
    {
        RecordingCrate::OnRelease();
        if (Armed)
        {
            // Cleared before the piece is released: Flush frees this object, so no member may be
            // touched after it.
            Armed = false;
            Entities::EntitiesManager::Inst().Release(GetId(), false);
            Entities::EntitiesManager::Inst().Flush();
        }
    }
    // Off at first, so that a release before the one under test leaves the piece alive.
    bool Armed = false;
};

// Letting go with the action button down releases the press, which here frees the piece: nothing may
// reach it afterwards, in that pass or the next.
TEST_F(GameCursorsTest, APieceFreedByItsReleaseIsNotTouchedAgain)
{
    // Built by hand with the settings Crate() uses, because Crate() makes a plain RecordingCrate.
    auto* crate = new SelfDestroyingCrate;
    crate->SetShapeType(Vorn::ST_Rect);
    crate->SetSize(Math::Vec2(1.0f, 1.0f));
    crate->SetDensity(1.0f);
    crate->SetCollisionMask(static_cast<std::int32_t>(0x00010000u | 2u));
    crate->SetGravityApplies(false);
    crate->SetAddRandomPosition(false);
    crate->SetIsAnchored(true);
    crate->SetId(0x7E578701);
    crate->SetPosition(Math::Vec3(10.0f, 5.0f, 0.0f));
    crate->SetContext(&m_Rig.Page().GetContext());
    Entities::EntitiesManager::Inst().Register(crate, true, CF::LoadingSessionHolder(), true, 0);
    m_Rig.Page().OnPieceCreated(crate);
    Vorn::Game& game = Start(1);

    Press(0, Math::Vec2(10.0f, 5.0f));
    ASSERT_EQ(game.GetCursorHeldPiece(0), crate);
    game.PressSkipButton(0);
    Steps();
    crate->Armed = true;
    Release(0);
    // Asked by the literal id, as crate is a dangling pointer from here on. For the same reason
    // the anchor events are checked below and not the crate's own calls.
    EXPECT_EQ(Entities::EntitiesManager::Inst().QueryEntity(0x7E578701), nullptr);
    EXPECT_EQ(game.GetCursorHeldPiece(0), nullptr);
    game.ReleaseSkipButton(0);
    Steps(2);
    EXPECT_EQ(m_Anchors.Events, "0+ 0- ");
}

TEST_F(GameCursorsTest, PointersShowWhatTheCursorIsOver)
{
    Crate(0x7E578701, Math::Vec2(-10.0f, 5.0f));
    RecordingCrate& button = Crate(0x7E578702, Math::Vec2(10.0f, 5.0f));
    button.ClickOnly = true;
    Vorn::Game& game = Start(1);
    struct Row
    {
        const char* Name;
        Math::Vec2 Point;
        bool Hold;
        int Image;
        float Opacity;
    };
    // The holding row comes last because its press is not undone. It presses on the crate, then
    // moves to (30, 30), where the first row shows image 1; image 2 there comes from the held
    // piece.
    const Row rows[] = {
        {"over nothing", {30.0f, 30.0f}, false, 1, 1.0f},
        {"over a draggable piece", {-10.0f, 5.0f}, false, 2, 1.0f},
        {"over a clickable piece", {10.0f, 5.0f}, false, 0, 1.0f},
        {"holding a piece, wherever the cursor is", {-10.0f, 5.0f}, true, 2, 0.5f},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.Name);
        game.SetCursorPosition(0, row.Point, 0);
        if (row.Hold)
            game.PressCursor(0);
        Steps();
        if (row.Hold)
            game.SetCursorPosition(0, Math::Vec2(30.0f, 30.0f), 0);
        Steps();
        EXPECT_EQ(Pointer(0).GetActivePointerImage(), row.Image);
        EXPECT_FLOAT_EQ(Pointer(0).GetOpacity(), row.Opacity);
    }
    // Puts image and opacity back at once, without a step in between.
    game.ResetCursors();
    EXPECT_EQ(Pointer(0).GetActivePointerImage(), 0);
    EXPECT_FLOAT_EQ(Pointer(0).GetOpacity(), 1.0f);
}

TEST_F(GameCursorsTest, AHeldPieceIsDraggedTowardItsCursorAndThePageFollowsThePointer)
{
    RecordingCrate& crate = Crate(0x7E578801, Math::Vec2(0.0f, 5.0f));
    Vorn::Game& game = Start(1);
    // The page gains one entry a step here: the cursor's own screen point on the step of the grab,
    // the held piece's grab point on the next.
    std::vector<Math::Vec2>& pointer = m_Rig.Page().PointerPositions;
    pointer.clear();
    Press(0, Math::Vec2(0.0f, 5.0f));
    ASSERT_EQ(pointer.size(), 1u);
    EXPECT_EQ(pointer[0], game.WorldToScreen(Math::Vec3(0.0f, 5.0f, 0.0f), true));

    // Still: the page hears where the held piece's grab point is.
    const Math::Vec2 grabPoint = game.WorldToScreen(crate.GetGrabOffset(), true);
    Steps();
    ASSERT_EQ(pointer.size(), 2u);
    EXPECT_EQ(pointer[1], grabPoint);

    // The piece is pulled, not placed: after ten steps it only has to be more than 2 of the 8
    // units along and within 1 of its height.
    game.SetCursorPosition(0, Math::Vec2(8.0f, 5.0f), 0);
    Steps(10);
    EXPECT_GT(crate.GetMainObject()->GetPosition().x, 2.0f);
    EXPECT_NEAR(crate.GetMainObject()->GetPosition().y, 5.0f, 1.0f);
    EXPECT_TRUE(crate.GetTrailActive());
}

// ---- pieces driven by a controller

TEST_F(GameCursorsTest, AnAccelerometerPieceFollowsTheGrabbingCursorsController)
{
    RecordingCrate& tilt = Crate(0x7E578901, Math::Vec2(0.0f, 5.0f));
    tilt.SetMoveWithAccelerometers(true);
    Vorn::Game& game = Start(2);
    game.SetCursorAcceleration(1, 0.0f, 9.8f, 0.0f, 1.0f);
    Press(1, Math::Vec2(0.0f, 5.0f));
    ASSERT_EQ(game.GetCursorHeldPiece(1), &tilt);
    EXPECT_EQ(tilt.GetGrabCursor(), 1);
    EXPECT_EQ(game.GetHoldingFlag(), 1);
    EXPECT_FALSE(Pointer(1).GetVisible());

    // Gravity alone from the controller: the piece is held against the level's gravity.
    const float m = tilt.GetMainObject()->GetMass();
    const Math::Vec2 g = game.GetGravity();
    // The target (50, 50) has no effect on such a piece: the force comes from the controller's
    // reading and from minus the mass times the level's gravity.
    Math::Vec2 force = tilt.ComputeDragMove(Math::Vec2(50.0f, 50.0f), Math::Vec2(0.0f, 0.0f), Math::Vec2());
    EXPECT_NEAR(force.x, -m * g.x, 1e-3f);
    EXPECT_NEAR(force.y, -m * g.y, 1e-3f);
    // A sideways reading of 0.5 adds 50 times the mass to the x force.
    game.SetCursorAcceleration(1, 0.5f, 9.8f, 0.0f, 1.0f);
    Steps();
    force = tilt.ComputeDragMove(Math::Vec2(0.0f, 0.0f), Math::Vec2(0.0f, 0.0f), Math::Vec2());
    EXPECT_NEAR(force.x, 50.0f * m - m * g.x, 1e-3f);

    Release(1);
    EXPECT_EQ(tilt.GetGrabCursor(), -1);
    EXPECT_TRUE(Pointer(1).GetVisible());
}

// ---- player values and control

TEST_F(GameCursorsTest, PlayerValuesAddedInOneStepAreReadInTheNext)
{
    Vorn::Game& game = Start(1);
    Steps();
    // 0.7 + 0.7 = 1.4 is read as 1, while -0.25 - 2 stays -2.25. A value lasts one step: added in
    // one, read in the next, gone in the one after.
    game.AddPlayerValue(2, 0, 0.7f);
    game.AddPlayerValue(2, 0, 0.7f);
    game.AddPlayerValue(3, 0, -0.25f);
    game.AddPlayerValue(3, 0, -2.0f);
    EXPECT_EQ(game.GetPlayerValue(2, 0), 0.0f);
    Steps();
    EXPECT_FLOAT_EQ(game.GetPlayerValue(2, 0), 1.0f);
    // No lower bound.
    EXPECT_FLOAT_EQ(game.GetPlayerValue(3, 0), -2.25f);
    Steps();
    EXPECT_EQ(game.GetPlayerValue(2, 0), 0.0f);

    // The page's toggle is value 5.
    game.SetCursorValue(1.0f);
    Steps(2);
    EXPECT_FLOAT_EQ(game.GetPlayerValue(5, 0), 1.0f);

    // Flags last.
    game.SetPlayerFlag(4, 0, true);
    // Unlike a value, a flag is still there after several steps.
    Steps(3);
    EXPECT_TRUE(game.GetPlayerFlag(4, 0));
}

TEST_F(GameCursorsTest, PlayerValuesOfAnotherMiniLevelAChannelOutOfRangeOrAnInactiveZoneDoNothing)
{
    Vorn::Game& game = Start(1);
    game.SetPlayerFlag(1, 0, true);
    game.AddPlayerValue(1, 0, 0.5f);
    Steps();
    struct Row
    {
        const char* Name;
        int Channel;
        int MiniLevel;
        bool ZoneActive;
    };
    // Channels run from 1 to 5, so 0, 6 and -3 lie outside.
    const Row rows[] = {
        {"another mini-level", 1, 1, true},  {"channel 0", 0, 0, true},         {"channel 6", 6, 0, true},
        {"a negative channel", -3, 0, true}, {"an inactive zone", 1, 0, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.Name);
        // The zone is switched back on before the checks, since an inactive one would answer 0 and
        // false whatever is stored. No step runs in the loop, as a step would drop the 0.5.
        m_Zone->Active = row.ZoneActive;
        EXPECT_EQ(game.GetPlayerValue(row.Channel, row.MiniLevel), 0.0f);
        EXPECT_FALSE(game.GetPlayerFlag(row.Channel, row.MiniLevel));
        game.SetPlayerFlag(row.Channel, row.MiniLevel, false);
        game.AddPlayerValue(row.Channel, row.MiniLevel, 0.25f);
        m_Zone->Active = true;
        EXPECT_TRUE(game.GetPlayerFlag(1, 0));
        EXPECT_FLOAT_EQ(game.GetPlayerValue(1, 0), 0.5f);
    }
    // Had a refused addition to channel 1 been kept, this step would bring up at least 0.25 there.
    Steps();
    EXPECT_EQ(game.GetPlayerValue(1, 0), 0.0f);
    EXPECT_EQ(game.GetPlayerValue(5, 0), 0.0f);
}

// ---- projection

TEST_F(GameCursorsTest, WorldToScreenIsTheFirstCamerasProjectionKeptOnScreenWhenClamped)
{
    Vorn::Game& game = Start(1);
    unsigned width = 0, height = 0;
    New3D::DX8RenderManager::Inst()->GetDisplayDim(&width, &height);
    ASSERT_GT(width, 2u);
    // Unclamped, the result is a fraction of the display, 0.5 at the centre; clamped, it is in
    // pixels, from 1 to the size less 1.
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    const Entities::Camera& camera = *Entities::EntitiesManager::Inst().GetFirstCamera();
    // The camera looks straight down onto the origin.
    EXPECT_NEAR(game.WorldToScreen(Math::Vec3(0.0f, 0.0f, 0.0f), false).x, 0.5f, 1e-4f);
    EXPECT_NEAR(game.WorldToScreen(Math::Vec3(0.0f, 0.0f, 0.0f), false).y, 0.5f, 1e-4f);
    // The last two points lie behind the camera at z = 100, and a projection need not be finite;
    // the clamped result has to be on screen even then.
    for (const Math::Vec3& point : {Math::Vec3(0.0f, 0.0f, 0.0f), Math::Vec3(3.0f, -2.0f, 0.0f),
                                    Math::Vec3(5000.0f, 0.0f, 0.0f), Math::Vec3(-5000.0f, 4000.0f, 0.0f),
                                    Math::Vec3(0.0f, 0.0f, 500.0f), Math::Vec3(20.0f, 10.0f, 300.0f)})
    {
        SCOPED_TRACE(point.x);
        Math::Vec3 pixels;
        camera.ProjectPoint(point, &pixels);
        if (std::isfinite(pixels.x) && std::isfinite(pixels.y))
        {
            const Math::Vec2 unit = game.WorldToScreen(point, false);
            EXPECT_FLOAT_EQ(unit.x, pixels.x / w);
            EXPECT_FLOAT_EQ(unit.y, pixels.y / h);
        }
        const Math::Vec2 clamped = game.WorldToScreen(point, true);
        EXPECT_GE(clamped.x, 1.0f);
        EXPECT_LE(clamped.x, w - 1.0f);
        EXPECT_GE(clamped.y, 1.0f);
        EXPECT_LE(clamped.y, h - 1.0f);
        if (pixels.x >= 1.0f && pixels.x <= w - 1.0f)
        {
            EXPECT_FLOAT_EQ(clamped.x, pixels.x);
        }
    }
}

TEST_F(GameCursorsTest, APiecesSoundFadesOutOffScreen)
{
    RecordingCrate& crate = Crate(0x7E578A01, Math::Vec2(0.0f, 0.0f));
    Vorn::Game& game = Start(1);
    // Along x the piece moves across the screen; it keeps its full volume within 0.6 of the centre and
    // fades to nothing at 0.7.
    bool heardFull = false, heardPart = false, heardNothing = false;
    for (float x = 0.0f; x < 400.0f; x += 0.5f)
    {
        crate.SetPosition(Math::Vec3(x, 0.0f, 0.0f));
        // Distance from the centre in fractions of the display; at 0.65 the volume is (0.7 - 0.65)
        // / 0.1 = 0.5.
        const float d =
            (game.WorldToScreen(crate.GetWorldPosition(), false) - Math::Vec2(0.5f, 0.5f)).Length();
        const float volume = crate.ComputeSoundVolume();
        SCOPED_TRACE(d);
        if (d < 0.6f)
            EXPECT_EQ(volume, 1.0f);
        else if (d >= 0.7f)
            EXPECT_EQ(volume, 0.0f);
        else
            EXPECT_NEAR(volume, (0.7f - d) / 0.1f, 1e-4f);
        // The fading band is narrow, so these flags make sure the sweep met each of the three
        // ranges.
        heardFull |= volume == 1.0f;
        heardPart |= volume > 0.0f && volume < 1.0f;
        heardNothing |= volume == 0.0f;
        crate.SetAttenuateOutOfScreenSounds(false);
        EXPECT_EQ(crate.ComputeSoundVolume(), 1.0f);
        crate.SetAttenuateOutOfScreenSounds(true);
    }
    EXPECT_TRUE(heardFull);
    EXPECT_TRUE(heardPart);
    EXPECT_TRUE(heardNothing);
}

} // namespace cursors
} // namespace
