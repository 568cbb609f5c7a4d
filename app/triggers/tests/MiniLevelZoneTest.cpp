/*
 * Builds zones by hand and reads back their rectangles, boxes, switch state and what they draw for
 * a camera. A new zone is in its editor state and counts as started once it is added to a
 * TestGame, so some tests look at the same zone on both sides of that call. The tables hold inputs
 * with expected results, and each row gets a zone of its own, since a zone that is done stays
 * done. Tests that add a zone to a game take it out again at their end.
 */
#include "CF/ArrayProperty.h"
#include "Math/AABB2.h"
#include "Math/Color.h"
#include "Math/Vec3.h"
#include "New3D/DX8DisplayList.h"
#include "New3D/DX8DisplayManager.h"
#include "TestSupport/LogCapture.h"
#include "Utilities/GizmoDrawer.h"
#include "Vorn/MiniLevelZone.h"
#include "Vorn/PieceRoles.h"
#include "support/PieceRig.h"
#include "support/TestGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{

using Vorn::MiniLevelZone;

using ZonePtr = PieceTest::Owned<MiniLevelZone>;

class MiniLevelZoneTest : public testing::Test
{
protected:
    // gtest constructs a new fixture for each test, so the class is registered before each test
    // body, ahead of the Inst() call in NewZone.
    MiniLevelZoneTest() { MiniLevelZone::RegClass(); }

    // The zone comes back outside a game and behaves as in the editor until a test passes it to
    // AddPiece. Tests hand out its raw pointer, so the returned owner has to stay in scope while
    // that pointer is in use.
    static ZonePtr NewZone(float width, float height,
                           const Math::Vec3& position = Math::Vec3(0.0f, 0.0f, 0.0f))
    {
        ZonePtr zone(static_cast<MiniLevelZone*>(MiniLevelZone::Inst()));
        zone->SetWidth(width);
        zone->SetHeight(height);
        zone->SetPosition(position);
        return zone;
    }

    PieceTest::PieceRig m_Rig;
};

// The tolerance leaves room for expected sizes written with a few decimals. Failures are reported
// at these lines, so loops set a SCOPED_TRACE to name their row.
void ExpectRect(const Math::AABB2& actual, const Math::Vec2& min, const Math::Vec2& max)
{
    EXPECT_NEAR(actual.min.x, min.x, 0.01f);
    EXPECT_NEAR(actual.min.y, min.y, 0.01f);
    EXPECT_NEAR(actual.max.x, max.x, 0.01f);
    EXPECT_NEAR(actual.max.y, max.y, 0.01f);
}

// ---- rectangle

TEST_F(MiniLevelZoneTest, TheRectangleStartsAtTheOriginOrAtThePlanePosition)
{
    // The asymmetric numbers tell the two modes apart: with true the position is left out, with
    // false x ends at 12 + 100 = 112 and y at -3 + 40 = 37. The z of 7 must not show in either.
    ZonePtr zone = NewZone(100.0f, 40.0f, Math::Vec3(12.0f, -3.0f, 7.0f));
    Math::AABB2 rect;
    zone->GetRect(rect, true);
    ExpectRect(rect, Math::Vec2(0.0f, 0.0f), Math::Vec2(100.0f, 40.0f));
    zone->GetRect(rect, false);
    ExpectRect(rect, Math::Vec2(12.0f, -3.0f), Math::Vec2(112.0f, 37.0f));
}

// ---- camera bounds

struct CameraRow
{
    const char* Name;
    float Width, Height;
    // The framed size; the centre is the zone's middle.
    float FramedWidth, FramedHeight;
};

// The first and last rows share the height 100 and therefore the framed width 229.5556. The last
// height, 145.9070, follows from the zone's own width of 150; worked out from the already widened
// size it would be larger, so neither side may be computed from the other's result.
const CameraRow CameraRows[] = {
    {"narrower than the screen: widened", 100.0f, 100.0f, 229.5556f, 137.0f},
    {"wide: made taller", 300.0f, 100.0f, 348.0f, 273.8140f},
    {"between: both, from the unadjusted size", 150.0f, 100.0f, 229.5556f, 145.9070f},
};

TEST_F(MiniLevelZoneTest, CameraBoundsFrameTheZoneAtTheScreensRatioWithAMargin)
{
    for (const CameraRow& row : CameraRows)
    {
        SCOPED_TRACE(row.Name);
        const Math::Vec3 position(20.0f, 10.0f, 3.0f);
        ZonePtr zone = NewZone(row.Width, row.Height, position);
        // The frame grows evenly about the middle: for the 300 by 100 zone the centre is (150,
        // 50), so locally x runs from 150 - 174 = -24 to 324.
        const Math::Vec2 centre(row.Width / 2.0f, row.Height / 2.0f);
        const Math::Vec2 half(row.FramedWidth / 2.0f, row.FramedHeight / 2.0f);
        Math::AABB2 bounds;
        zone->GetCameraBounds(bounds, true);
        ExpectRect(bounds, centre - half, centre + half);
        zone->GetCameraBounds(bounds, false);
        const Math::Vec2 world = centre + Math::Vec2(position.x, position.y);
        ExpectRect(bounds, world - half, world + half);
    }
}

TEST_F(MiniLevelZoneTest, BeforeTheLevelStartsTheBoundsFollowTheSizeAfterwardsOnlyThePosition)
{
    GameTest::TestGame game;
    ZonePtr zone = NewZone(100.0f, 100.0f);
    // Changed after the zone was made at width 100: a frame kept from that first size would still
    // be 229.5556 wide.
    zone->SetWidth(300.0f);
    Math::AABB2 bounds;
    zone->GetCameraBounds(bounds, true);
    EXPECT_NEAR(bounds.max.x - bounds.min.x, 348.0f, 0.01f) << "the editor recomputes from the new width";

    game.AddPiece(zone.get());
    // These sizes would give a different frame if they were still read. The expected one keeps the
    // centre (150, 50) and half size 174 by 136.907 of the 300 by 100 zone, and the move by (50,
    // 5) shows only in the second call, as the centre (200, 55).
    zone->SetWidth(100.0f);
    zone->SetHeight(10.0f);
    zone->SetPosition(Math::Vec3(50.0f, 5.0f, 0.0f));
    zone->GetCameraBounds(bounds, true);
    ExpectRect(bounds, Math::Vec2(150.0f - 174.0f, 50.0f - 136.907f),
               Math::Vec2(150.0f + 174.0f, 50.0f + 136.907f));
    zone->GetCameraBounds(bounds, false);
    ExpectRect(bounds, Math::Vec2(200.0f - 174.0f, 55.0f - 136.907f),
               Math::Vec2(200.0f + 174.0f, 55.0f + 136.907f));
    // The zone is declared after the game and so is destroyed first; it has to leave while both
    // still exist.
    game.RemovePiece(zone.get());
}

TEST_F(MiniLevelZoneTest, TheDynamicBoxCoversTheCameraAreaWhilePickingUsesTheOwnBox)
{
    ZonePtr zone = NewZone(100.0f, 100.0f, Math::Vec3(10.0f, 20.0f, 0.0f));
    const Math::AABB& picked = zone->GetPickBBox();
    // A copy, because `picked` is a reference and the next call could change what it refers to.
    const Math::AABB own = picked;
    const Math::AABB& dynamic = zone->GetDynamicBBox();
    Math::AABB2 bounds;
    zone->GetCameraBounds(bounds, false);
    // The camera area here has its centre at (60, 70), so x runs from about -54.8 to 174.8 and y
    // from 1.5 to 138.5. The dynamic box may be larger but not smaller.
    EXPECT_LE(dynamic.min.x, bounds.min.x);
    EXPECT_LE(dynamic.min.y, bounds.min.y);
    EXPECT_GE(dynamic.max.x, bounds.max.x);
    EXPECT_GE(dynamic.max.y, bounds.max.y);
    // The model-less piece's own box is the point at its position.
    ASSERT_FALSE(own.IsEmpty());
    EXPECT_NEAR(own.min.x, 10.0f, 1e-4f);
    EXPECT_NEAR(own.min.y, 20.0f, 1e-4f);
    EXPECT_NEAR(own.max.x, 10.0f, 1e-4f);
    EXPECT_NEAR(own.max.y, 20.0f, 1e-4f);
}

// ---- switching

struct SwitchRow
{
    const char* Name;
    std::vector<bool> Calls;
    bool Active, Done;
};

// Off finishes a zone only if it is active at that moment, and done is final. That is why {false,
// true} ends active while {true, false, true} ends done.
const SwitchRow SwitchRows[] = {
    {"on", {true}, true, false},
    {"on twice is one switch", {true, true}, true, false},
    {"off while never active changes nothing", {false}, false, false},
    {"never active can still become active", {false, true}, true, false},
    {"on then off is done", {true, false}, false, true},
    {"a done zone stays off", {true, false, true}, false, true},
    {"a done zone ignores another off", {true, false, false, true}, false, true},
};

TEST_F(MiniLevelZoneTest, AZoneThatMeetsNothingIsNoDesignFault)
{
    // A zone only marks out its rectangle: its default mask, which meets nothing, is what it is made with.
    GameTest::TestGame game;
    ZonePtr zone = NewZone(100.0f, 50.0f);
    // The outline its model gives it, clockwise round the box.
    CF::ArrayOfVec2s points(Math::Vec2(0.0f, 0.0f));
    for (const Math::Vec2& corner : {Math::Vec2(0, 0), Math::Vec2(0, 4), Math::Vec2(4, 4), Math::Vec2(4, 0)})
        points.Append(corner);
    // Taken two at a time the indices join the corners 0-1, 1-2, 2-3 and 3-0, which closes the
    // outline.
    CF::ArrayOfInts lines(-1);
    for (int index : {0, 1, 1, 2, 2, 3, 3, 0})
        lines.Append(index);
    zone->SetPoints(points);
    zone->SetLines(lines);
    // Capturing starts after the setup, so the search covers only what adding the zone and
    // OnLevelLoaded write.
    TestSupport::LogCapture log;
    game.AddPiece(zone.get());
    zone->OnLevelLoaded();
    EXPECT_FALSE(log.Contains("LEVEL DESIGN")) << log.Text();
    game.RemovePiece(zone.get());
}

TEST_F(MiniLevelZoneTest, SwitchingOnAndOff)
{
    for (const SwitchRow& row : SwitchRows)
    {
        SCOPED_TRACE(row.Name);
        ZonePtr zone = NewZone(100.0f, 100.0f);
        for (bool on : row.Calls)
            zone->SetActive(on);
        EXPECT_EQ(zone->IsActive(), row.Active);
        EXPECT_EQ(zone->IsDone(), row.Done);
    }
}

TEST_F(MiniLevelZoneTest, TheGameReadsTheIdAndTargetsThroughTheZoneInterface)
{
    ZonePtr zone = NewZone(100.0f, 100.0f);
    // Four different numbers, so a getter that returned a neighbour's value would be noticed.
    zone->SetMiniLevelId(3);
    zone->SetNumToSave(5);
    zone->SetNumMaleToSave(2);
    zone->SetNumFemaleToSave(1);
    Vorn::IMiniLevelZone* found = Vorn::AsMiniLevelZone(zone.get());
    // Both sides are interface pointers, as the cast may shift the address of the object. ASSERT
    // stops the test here, before a null result could be dereferenced below.
    ASSERT_EQ(found, static_cast<Vorn::IMiniLevelZone*>(zone.get())) << "the game's one way to a zone";
    const Vorn::IMiniLevelZone& asZone = *found;
    EXPECT_EQ(asZone.GetZoneId(), 3);
    EXPECT_EQ(asZone.GetNumToSave(), 5);
    EXPECT_EQ(asZone.GetNumMaleToSave(), 2);
    EXPECT_EQ(asZone.GetNumFemaleToSave(), 1);
    EXPECT_FALSE(asZone.IsActive());
}

// ---- editor aids

struct OutlineRow
{
    const char* Name;
    bool Started;
    std::vector<bool> Calls;
    Math::Color Color;
};

// The last row needs the on before the off: off alone changes nothing and would leave the zone
// waiting.
const OutlineRow OutlineRows[] = {
    {"in the editor", false, {}, Math::Color(0.0f, 0.0f, 1.0f, 1.0f)},
    {"started, waiting", true, {}, Math::Color(1.0f, 1.0f, 0.0f, 1.0f)},
    {"active", true, {true}, Math::Color(0.0f, 1.0f, 0.0f, 1.0f)},
    {"done", true, {true, false}, Math::Color(0.5f, 0.5f, 0.5f, 1.0f)},
};

TEST_F(MiniLevelZoneTest, TheOutlineTellsTheStatesApartAndTheCameraAreaIsBoxedWithRoomToSpare)
{
    using Utilities::GizmoDrawer;
    Entities::Camera* camera = m_Rig.AddCamera(100.0f);
    for (const OutlineRow& row : OutlineRows)
    {
        SCOPED_TRACE(row.Name);
        GameTest::TestGame game;
        ZonePtr zone = NewZone(100.0f, 100.0f, Math::Vec3(10.0f, 20.0f, 0.0f));
        if (row.Started)
            game.AddPiece(zone.get());
        for (bool on : row.Calls)
            zone->SetActive(on);
        // The drawer is shared by the whole process; emptying it ties the counts of four lines and
        // one box to this row's CameraUpdate.
        GizmoDrawer::Inst().Clear();
        zone->CameraUpdate(*camera, 0);
        std::vector<GizmoDrawer::Shape> lines;
        std::vector<GizmoDrawer::Shape> boxes;
        for (const GizmoDrawer::Shape& shape : GizmoDrawer::Inst().GetShapes())
            (shape.Kind == GizmoDrawer::ShapeKind::Line ? lines : boxes).push_back(shape);
        ASSERT_EQ(lines.size(), 4u);
        // Start values beyond any corner, so the first end point replaces them. Folding both ends
        // of each line makes the check independent of the order and direction in which the outline
        // is drawn.
        Math::Vec2 low(1e9f, 1e9f);
        Math::Vec2 high(-1e9f, -1e9f);
        for (const GizmoDrawer::Shape& line : lines)
        {
            EXPECT_EQ(line.Colors[0], row.Color);
            for (const Math::Vec3& end : {line.From, line.To})
            {
                low = Math::Vec2(std::min(low.x, end.x), std::min(low.y, end.y));
                high = Math::Vec2(std::max(high.x, end.x), std::max(high.y, end.y));
            }
        }
        EXPECT_NEAR(low.x, 10.0f, 1e-4f);
        EXPECT_NEAR(low.y, 20.0f, 1e-4f);
        EXPECT_NEAR(high.x, 110.0f, 1e-4f);
        EXPECT_NEAR(high.y, 120.0f, 1e-4f);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].Kind, GizmoDrawer::ShapeKind::Box);
        Math::AABB2 bounds;
        zone->GetCameraBounds(bounds, false);
        EXPECT_NEAR(boxes[0].From.x, bounds.min.x - MiniLevelZone::CameraMargin, 1e-3f);
        EXPECT_NEAR(boxes[0].To.y, bounds.max.y + MiniLevelZone::CameraMargin, 1e-3f);
        if (row.Started)
            game.RemovePiece(zone.get());
    }
}

TEST_F(MiniLevelZoneTest, TheModelIsDrawnInTheEditorOnly)
{
    New3D::DX8DisplayManager& displays = *New3D::DX8DisplayManager::CreateInst();
    Entities::Camera* camera = m_Rig.AddCamera(100.0f);
    camera->SetDisplayList(static_cast<unsigned>(displays.CreateDisplayList()));
    New3D::DX8DisplayList& list = *displays.GetDisplayList(camera->GetDisplayList());
    // Holds the list by reference and counts afresh on each call, over all layers, so the test
    // need not know which layer the model goes to.
    const auto queued = [&list]()
    {
        std::size_t count = 0;
        for (int layer = 0; layer < New3D::DX8DisplayList::LayerCount; ++layer)
            count += list.GetKeys(static_cast<New3D::DX8DisplayList::e_Layer>(layer)).size();
        return count;
    };
    GameTest::TestGame game;
    ZonePtr zone = NewZone(100.0f, 100.0f);
    zone->SetModel(System::TString("post"));
    list.Clear();
    zone->CameraUpdate(*camera, 0);
    // This also gives the later zero its meaning: the model and display list are shown to work
    // before play is expected to queue nothing.
    EXPECT_GT(queued(), 0u) << "the editor shows the model";

    game.AddPiece(zone.get());
    // Without this, keys left from the editor's draw could be counted as drawn in play.
    list.Clear();
    zone->CameraUpdate(*camera, 0);
    EXPECT_EQ(queued(), 0u) << "play does not";
    game.RemovePiece(zone.get());
}

} // namespace
