/*
 * Checks the debug drawer from its queue of shapes to the device draws they turn into. The Draw
 * calls queue shapes, CreateDisplayLists turns the queue into line batches, and DrawFront and
 * DrawRegular then issue them. Texts go through CreateDisplayTextLists and Draw2d instead.
 * Building must follow queueing and come before the drawing passes, and Clear empties both the
 * queue and what was built from it, except for timed texts whose seconds have not run out. The
 * queue tests need no device, while the drawing and text tests read the draws back from a
 * recording device's log. Timed texts run on a clock held in g_Now.
 */
#include "Font/FontManager.h"
#include "New3D/MaterialManager.h"
#include "System/Chronometer.h"
#include "System/ManagersManager.h"
#include "Utilities/GizmoDrawer.h"
#include "support/FontRig.h"
#include "support/RenderRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{

using Utilities::GizmoDrawer;

class GizmoDrawerTest : public ::testing::Test
{
protected:
    // Ends the drawer together with its queue, so the shape counts of the next test start from
    // zero. After Finalize the next Inst() makes a new, empty drawer.
    void TearDown() override { System::ManagersManager::Inst().Finalize(); }
};

TEST_F(GizmoDrawerTest, IsOneManagerOwnedByTheRegistry)
{
    // The first CreateInst makes the drawer. Later calls, like Inst() and the registry's lookup by
    // ManagerId, must hand back that same object, which is why addresses are compared and not
    // contents.
    GizmoDrawer& drawer = GizmoDrawer::CreateInst();
    EXPECT_EQ(&GizmoDrawer::Inst(), &drawer);
    EXPECT_EQ(&GizmoDrawer::CreateInst(), &drawer);
    EXPECT_EQ(System::ManagersManager::Inst().GetManager(GizmoDrawer::ManagerId), &drawer);
    // Finalize runs here in the middle of the test and again in TearDown, the second time for the
    // drawer that Inst() makes below.
    System::ManagersManager::Inst().Finalize();
    EXPECT_FALSE(GizmoDrawer::IsAlive());
    // Debug drawing after the registry's end makes a drawer again rather than finding none.
    GizmoDrawer& again = GizmoDrawer::Inst();
    EXPECT_EQ(System::ManagersManager::Inst().GetManager(GizmoDrawer::ManagerId), &again);
}

TEST_F(GizmoDrawerTest, QueuesShapesInCallOrderUntilCleared)
{
    GizmoDrawer& drawer = GizmoDrawer::Inst();
    const Math::Color red(1, 0, 0, 1), green(0, 1, 0, 1), blue(0, 0, 1, 1), white(1, 1, 1, 1);
    Math::Mat4 frame;
    frame.SetPosition({1, 2, 3});
    // The four colours land in Colors[0] to Colors[3] in argument order, the last being the one at
    // the origin, and 0.25 becomes Size.
    drawer.DrawTripod(frame, red, green, blue, white, 0.25f, 0.0f);
    drawer.DrawSphere({0, 0, 1}, 1.0f, green, 8, 0.0f);
    drawer.DrawLine({0, 0, 0}, {0, 0, 1}, red, green, 0.0f);
    drawer.DrawBox(Math::AABB({-1, -1, -1}, {1, 1, 1}), blue, 0.0f);
    drawer.Draw3DText({1, 2, 3}, "%s / %d", "SceneEntity", 42);
    drawer.DrawTextA({300, 0}, "Current frame: %5.4f", 1.5);

    // This reference is to the drawer's own queue, so it has to be read before the Clear at the
    // end of the test.
    const auto& shapes = drawer.GetShapes();
    // An ASSERT and not an EXPECT, because the lines below index up to shapes[5] and a shorter
    // queue would be read past its end.
    ASSERT_EQ(shapes.size(), 6u);
    EXPECT_EQ(shapes[0].Kind, GizmoDrawer::ShapeKind::Tripod);
    EXPECT_EQ(shapes[0].Transform.GetPosition(), Math::Vec3(1, 2, 3));
    EXPECT_EQ(shapes[0].Colors[3], white);
    EXPECT_FLOAT_EQ(shapes[0].Size, 0.25f);
    EXPECT_EQ(shapes[1].Kind, GizmoDrawer::ShapeKind::Sphere);
    EXPECT_EQ(shapes[1].Segments, 8);
    EXPECT_FLOAT_EQ(shapes[1].Size, 1.0f);
    EXPECT_EQ(shapes[2].Kind, GizmoDrawer::ShapeKind::Line);
    EXPECT_EQ(shapes[2].Colors[1], green);
    EXPECT_EQ(shapes[3].Kind, GizmoDrawer::ShapeKind::Box);
    EXPECT_EQ(shapes[3].To, Math::Vec3(1, 1, 1));
    // Text is formatted when the call is made and stored as the finished string, so the queue
    // holds no pointers to the arguments.
    EXPECT_EQ(shapes[4].Text, "SceneEntity / 42");
    EXPECT_EQ(shapes[4].From, Math::Vec3(1, 2, 3));
    EXPECT_EQ(shapes[5].Kind, GizmoDrawer::ShapeKind::Text2D);
    // %5.4f asks for four decimals and a width of at least 5. "1.5000" is already six characters
    // long, so no padding appears.
    EXPECT_EQ(shapes[5].Text, "Current frame: 1.5000");

    drawer.Clear();
    EXPECT_TRUE(drawer.GetShapes().empty());
}

TEST_F(GizmoDrawerTest, AOneColourLineHasThatColourAtBothEnds)
{
    GizmoDrawer& drawer = GizmoDrawer::Inst();
    const Math::Color orange(0.8f, 0.6f, 0.0f, 1.0f);
    // This overload takes one colour and must fill both ends, since a line is drawn with a
    // separate colour at each vertex.
    drawer.DrawLine({1, 2, 3}, {4, 5, 6}, orange, 0.0f);
    const auto& shapes = drawer.GetShapes();
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(shapes[0].Kind, GizmoDrawer::ShapeKind::Line);
    EXPECT_EQ(shapes[0].From, Math::Vec3(1, 2, 3));
    EXPECT_EQ(shapes[0].To, Math::Vec3(4, 5, 6));
    EXPECT_EQ(shapes[0].Colors[0], orange);
    EXPECT_EQ(shapes[0].Colors[1], orange);
}

TEST_F(GizmoDrawerTest, FlatShapesLieInTheLevelPlane)
{
    GizmoDrawer& drawer = GizmoDrawer::Inst();
    const Math::Color red(1, 0, 0, 1), green(0, 1, 0, 1);
    drawer.DrawLine2D({1, 2}, {3, -4}, red, 0.0f);
    drawer.DrawLine2D({0, 0}, {5, 5}, red, green, 0.0f);
    drawer.DrawCross2D({10, 20}, 3.0f, green, 0.0f);
    // A circle reuses the fields of a line: From holds the centre, To the normal, Size the radius.
    drawer.DrawCircle({1, 2, 3}, 2.0f, red, {0, 0, 1}, 32, 0.0f);

    const auto& shapes = drawer.GetShapes();
    // Two lines, two more for the cross, and one circle. DrawCross2D queues two Line shapes and
    // has no kind of its own, so the circle sits at index 4.
    ASSERT_EQ(shapes.size(), 5u);
    EXPECT_EQ(shapes[0].Kind, GizmoDrawer::ShapeKind::Line);
    EXPECT_EQ(shapes[0].From, Math::Vec3(1, 2, 0));
    EXPECT_EQ(shapes[0].To, Math::Vec3(3, -4, 0));
    EXPECT_EQ(shapes[0].Colors[0], red);
    EXPECT_EQ(shapes[0].Colors[1], red);
    EXPECT_EQ(shapes[1].Colors[0], red);
    EXPECT_EQ(shapes[1].Colors[1], green);
    // The cross: a level line and an upright one, each 3 long, through the point.
    EXPECT_EQ(shapes[2].From, Math::Vec3(8.5f, 20, 0));
    // Half of the length 3 goes to each side of the point: 10 - 1.5 = 8.5 and 10 + 1.5 = 11.5.
    EXPECT_EQ(shapes[2].To, Math::Vec3(11.5f, 20, 0));
    EXPECT_EQ(shapes[3].From, Math::Vec3(10, 18.5f, 0));
    EXPECT_EQ(shapes[3].To, Math::Vec3(10, 21.5f, 0));
    EXPECT_EQ(shapes[3].Colors[1], green);
    EXPECT_EQ(shapes[4].Kind, GizmoDrawer::ShapeKind::Circle);
    EXPECT_EQ(shapes[4].From, Math::Vec3(1, 2, 3));
    EXPECT_EQ(shapes[4].To, Math::Vec3(0, 0, 1));
    EXPECT_FLOAT_EQ(shapes[4].Size, 2.0f);
    EXPECT_EQ(shapes[4].Segments, 32);
}

TEST_F(GizmoDrawerTest, AStarIsSpokesFromItsCentreStartingStraightUp)
{
    GizmoDrawer& drawer = GizmoDrawer::Inst();
    const Math::Color red(1, 0, 0, 1);
    drawer.DrawStar({1, 2, 3}, 10.0f, red, 4, 0.5f);

    const auto& shapes = drawer.GetShapes();
    ASSERT_EQ(shapes.size(), 4u);
    // Spoke i points i quarter turns clockwise from +y, at (1 + 10 sin a, 2 + 10 cos a). For i = 1
    // that is (11, 2), for i = 2 it is (1, -8).
    const Math::Vec3 tips[] = {{1, 12, 3}, {11, 2, 3}, {1, -8, 3}, {-9, 2, 3}};
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(shapes[i].Kind, GizmoDrawer::ShapeKind::Line);
        EXPECT_EQ(shapes[i].From, Math::Vec3(1, 2, 3));
        // x and y come out of an angle and are compared with a tolerance. z has to equal the
        // centre's exactly, as the star lies flat in the plane of its centre.
        EXPECT_NEAR(shapes[i].To.x, tips[i].x, 1e-4f);
        EXPECT_NEAR(shapes[i].To.y, tips[i].y, 1e-4f);
        EXPECT_EQ(shapes[i].To.z, 3.0f);
        EXPECT_EQ(shapes[i].Colors[0], red);
        EXPECT_EQ(shapes[i].Colors[1], red);
        EXPECT_FLOAT_EQ(shapes[i].Thickness, 0.5f);
    }
}

// A straight curve from (0, 0) to (4, 0) with handles (-1, 0) and (1, 0) at both points.
Math::HermiteCurve3 GizmoStraightCurve()
{
    const Math::Vec3 points[2] = {{0, 0, 0}, {4, 0, 0}};
    // Two handles for each point, in point order. They are offsets from their point and not
    // positions: under a frame at (10, 20, 0) the first handle of point 0 is expected to end at x
    // = 10 + 0 - 1 = 9.
    const Math::Vec3 handles[4] = {{-1, 0, 0}, {1, 0, 0}, {-1, 0, 0}, {1, 0, 0}};
    Math::HermiteCurve3 curve;
    curve.Set(1, points, handles, Math::SI_LengthInit);
    return curve;
}

TEST_F(GizmoDrawerTest, ACurveIsItsLineThenEachPointsHandlesAndCrossInWorldSpace)
{
    GizmoDrawer& drawer = GizmoDrawer::Inst();
    const Math::Color yellow(1, 1, 0, 1), blue(0, 0, 1, 1), grey(0.5f, 0.5f, 0.5f, 1), red(1, 0, 0, 1);
    Math::Mat4 frame;
    frame.SetPosition({10, 20, 0});
    const System::TVector<std::int32_t> marked = {1};
    // As the checks below show, the 2 after yellow is the number of curve pieces, blue the handle
    // colour, 2.0 the length of the cross, grey the node colour, the first red with index 0 the
    // active point, the second red the mark colour, and 5.0 the ring's radius.
    drawer.DrawCurve(GizmoStraightCurve(), frame, yellow, 2, 0.0f, blue, 2.0f, grey, true, red, 0, red,
                     &marked, 5.0f, false);

    const auto& shapes = drawer.GetShapes();
    // Two curve pieces; per point two handles and a cross; the marked point's ring.
    ASSERT_EQ(shapes.size(), 2u + 4u + 4u + 1u);
    // Index map of the queue: 0 and 1 are the curve pieces, 2 and 3 the handles of point 0, 4 and
    // 5 its cross, 6 and 7 the handles of point 1, 8 and 9 its cross, 10 the ring. A change to the
    // drawing order shifts all the checks below.
    EXPECT_EQ(shapes[0].From, Math::Vec3(10, 20, 0));
    EXPECT_EQ(shapes[1].To, Math::Vec3(14, 20, 0));
    EXPECT_EQ(shapes[0].Colors[0], yellow);
    // Point 0 is active: its handles in the active colour, its cross in the node colour.
    EXPECT_EQ(shapes[2].To, Math::Vec3(9, 20, 0));
    EXPECT_EQ(shapes[3].To, Math::Vec3(11, 20, 0));
    EXPECT_EQ(shapes[2].Colors[0], red);
    EXPECT_EQ(shapes[4].From, Math::Vec3(9, 20, 0));
    EXPECT_EQ(shapes[4].To, Math::Vec3(11, 20, 0));
    // The upright bar of the cross reaches half its length of 2 below the point, 20 - 1 = 19.
    EXPECT_EQ(shapes[5].From, Math::Vec3(10, 19, 0));
    EXPECT_EQ(shapes[4].Colors[0], grey);
    // Point 1 is marked: handles in the handle colour, its cross in the mark colour, ringed.
    EXPECT_EQ(shapes[6].Colors[0], blue);
    EXPECT_EQ(shapes[8].Colors[0], red);
    EXPECT_EQ(shapes[10].Kind, GizmoDrawer::ShapeKind::Circle);
    EXPECT_EQ(shapes[10].From, Math::Vec3(14, 20, 0));
    EXPECT_FLOAT_EQ(shapes[10].Size, 5.0f);
}

TEST_F(GizmoDrawerTest, ACurveDrawsOnlyWhatItsFlagsAskFor)
{
    const Math::Color white(1, 1, 1, 1);
    // Point 0 is marked in all rows, so a row without a ring shows that the radius decides and not
    // the mark alone.
    const System::TVector<std::int32_t> marked = {0};
    // One row gives the arguments that vary and the number of shapes expected, written as a sum:
    // curve pieces, then handles, two lines for each cross, then the ring.
    struct Case
    {
        const char* what;
        int samples;
        bool handles;
        float ringRadius;
        bool closed;
        size_t shapes;
    };
    // The first row gives 3 pieces and 2 crosses of 2 lines, 7 shapes. In the closed rows only one
    // point gets handles and a cross, so the last row is 1 piece + 2 handles + 2 cross lines + 1
    // ring = 6.
    const Case cases[] = {
        {"no handles, no ring", 3, false, 0.0f, false, 3u + 2u * 2u},
        {"a count below one draws one piece a segment", 0, false, 0.0f, false, 1u + 2u * 2u},
        {"closed: the last point repeats the first", 1, false, 0.0f, true, 1u + 2u},
        {"a ring only with a radius", 1, true, 1.0f, true, 1u + 2u + 2u + 1u},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        GizmoDrawer& drawer = GizmoDrawer::Inst();
        // The same drawer serves all the rows, so the shapes of the row before must go first or
        // they would be counted again.
        drawer.Clear();
        drawer.DrawCurve(GizmoStraightCurve(), Math::Mat4::Identity, white, c.samples, 0.0f, white, 2.0f,
                         white, c.handles, white, -1, white, &marked, c.ringRadius, c.closed);
        EXPECT_EQ(drawer.GetShapes().size(), c.shapes);
    }
    // Here the active index is 0 although the curve has no points, and the list of marks is null.
    // Neither may lead to a read of a missing point.
    GizmoDrawer::Inst().Clear();
    GizmoDrawer::Inst().DrawCurve(Math::HermiteCurve3(), Math::Mat4::Identity, white, 5, 0.0f, white, 2.0f,
                                  white, true, white, 0, white, nullptr, 1.0f, false);
    EXPECT_TRUE(GizmoDrawer::Inst().GetShapes().empty()) << "an empty curve draws nothing";
}

// A clock the tests move by hand.
std::uint32_t g_Now = 0;
// Plain function so that its address can be given to the chronometer. It counts in milliseconds:
// the tests expect a text of 2 seconds to end at 2000.
std::uint32_t TestClock()
{
    return g_Now;
}

class TimedTextTest : public GizmoDrawerTest
{
protected:
    void SetUp() override
    {
        g_Now = 0xFFFFF000u; // close to the wrap, which a shown text must live through
        System::SetChronometerClock(&TestClock);
    }
    void TearDown() override
    {
        // The chronometer's clock is set for the whole process, so it is taken back here.
        // Otherwise later tests would go on reading g_Now, which stands still unless a test moves
        // it.
        System::SetChronometerClock(nullptr);
        GizmoDrawerTest::TearDown();
    }

    // The texts left after a clear at each of the times, one count per time.
    static std::vector<std::size_t> CountsAfterClears(GizmoDrawer& drawer, std::uint32_t start,
                                                      const std::vector<std::uint32_t>& times)
    {
        std::vector<std::size_t> counts;
        for (std::uint32_t t : times)
        {
            // Each time is an offset from the start and not a step from the time before: 1999 and
            // then 2000 are one millisecond apart.
            g_Now = start + t;
            drawer.Clear();
            counts.push_back(drawer.GetShapes().size());
        }
        return counts;
    }
};

TEST_F(TimedTextTest, ATimedTextStaysThroughTheClearsUntilItsSecondsRunOut)
{
    struct Case
    {
        float Seconds;
        std::vector<std::uint32_t> ClearTimes;
        std::vector<std::size_t> Counts;
    };
    // The time runs out at the limit itself: with 2 seconds the text is still there at 1999 and
    // gone at 2000. Zero and negative seconds both end at the first clear, even though no time has
    // passed.
    const Case cases[] = {
        {2.0f, {0, 20, 1999, 2000, 2500}, {1, 1, 1, 0, 0}},
        {0.5f, {499, 500}, {1, 0}},
        {0.0f, {0}, {0}}, // no time: gone at the first clear like any shape
        {-1.0f, {0}, {0}},
    };
    GizmoDrawer& drawer = GizmoDrawer::Inst();
    for (const Case& c : cases)
    {
        drawer.Clear();
        const std::uint32_t start = g_Now;
        drawer.DrawTextA(c.Seconds, {0.4f, 0.4f}, {10, 10}, Math::Color(1, 1, 1, 1), "Checkpoint saved");
        EXPECT_EQ(CountsAfterClears(drawer, start, c.ClearTimes), c.Counts) << c.Seconds;
        // Puts the clock back so that the next row begins at the same start. Nothing is left
        // queued by then, since all the rows end with a count of 0.
        g_Now = start;
    }
}

TEST_F(TimedTextTest, TheTimedTextIsKeptAsGivenAndTheFrameShapesStillGo)
{
    GizmoDrawer& drawer = GizmoDrawer::Inst();
    const Math::Color yellow(1, 1, 0, 1);
    drawer.DrawLine2D({0, 0}, {1, 1}, yellow, 0.0f);
    drawer.DrawTextA(1.0f, {0.5f, 2.0f}, {10, 20}, yellow, "100%d %s");
    drawer.DrawTextA({0, 0}, "%d", 7);
    // The clock has not moved, so the timed text still has its full second. The line and the
    // untimed text are dropped, though one was queued before it and the other after.
    drawer.Clear();
    const auto& shapes = drawer.GetShapes();
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(shapes[0].Kind, GizmoDrawer::ShapeKind::Text2D);
    EXPECT_EQ(shapes[0].Text, "100%d %s"); // not a format
    EXPECT_EQ(shapes[0].Scale, Math::Vec2(0.5f, 2.0f));
    EXPECT_EQ(shapes[0].ScreenPosition, Math::Vec2(10, 20));
    EXPECT_EQ(shapes[0].Colors[0], yellow);
    // Shapes of the next frame queue after it.
    drawer.DrawCross2D({0, 0}, 1.0f, yellow, 0.0f);
    // The kept text stays at index 0 and the two lines of the cross follow it.
    ASSERT_EQ(drawer.GetShapes().size(), 3u);
    EXPECT_EQ(drawer.GetShapes()[1].Kind, GizmoDrawer::ShapeKind::Line);
}

} // namespace

namespace
{

using Colored = New3D::DXDefaultVertices::Colored;

class GizmoDrawingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // ASSERT ends SetUp when the device can't be opened, and gtest then skips the test body,
        // which could not work without the rig.
        ASSERT_TRUE(m_Rig.Open());
        m_Rig.AddResourceManagers();
        // The material file has to exist before it is loaded by name below. With the cull type
        // none, lines and triangles are drawn whichever way they wind.
        m_Data.Write("gizmo.mat", "<MATERIAL><PASS><CULLTYPE>none</CULLTYPE></PASS></MATERIAL>");
        New3D::MaterialManager::Inst()->LoadDefaultMaterial("gizmo");
    }

    // The draws of one gizmo pass.
    template <typename Pass> std::vector<const D3D8::LoggedEntry*> Draws(Pass pass)
    {
        // Only the draws of this pass are left in the log. Since the next call clears it again,
        // read the entries returned here before making that call.
        m_Rig.Recorder().ClearLog();
        pass();
        return m_Rig.Draws();
    }

    static std::vector<Colored> Vertices(const D3D8::LoggedEntry& draw)
    {
        // The log holds raw bytes, so the vertex count is the byte count divided by the size of
        // one vertex. This holds only for draws made with the Colored layout.
        std::vector<Colored> vertices(draw.vertices.size() / sizeof(Colored));
        std::memcpy(vertices.data(), draw.vertices.data(), vertices.size() * sizeof(Colored));
        return vertices;
    }

    // Members are destroyed in reverse order, so the rig goes first, while the data folder and the
    // log capture still exist.
    TestSupport::LogCapture m_Log;
    RenderTest::DataFolder m_Data;
    RenderTest::RenderRig m_Rig;
};

} // namespace

TEST_F(GizmoDrawingTest, ShapesBecomeLineListsTheTripodsInFrontOfTheScene)
{
    GizmoDrawer& drawer = GizmoDrawer::CreateInst();
    const Math::Color red(1, 0, 0, 1), green(0, 1, 0, 1), blue(0, 0, 1, 1), white(1, 1, 1, 1);
    Math::Mat4 frame;
    frame.SetPosition({1, 2, 3});
    drawer.DrawTripod(frame, red, green, blue, white, 2.0f, 0.0f);
    drawer.DrawLine({0, 0, 0}, {0, 0, 1}, red, green, 0.0f);
    drawer.DrawBox(Math::AABB({-1, -1, -1}, {1, 1, 1}), blue, 0.0f);
    drawer.DrawSphere({0, 0, 5}, 2.0f, green, 8, 0.0f);
    drawer.DrawSphere({0, 0, 5}, 2.0f, green, 2, 0.0f); // too few segments for a ring
    // A 3D text adds nothing to the line batches. The counts below would show it if it did.
    drawer.Draw3DText({1, 2, 3}, "text");
    drawer.CreateDisplayLists();

    const auto front = Draws([&] { drawer.DrawFront(); });
    // The tripod is the only shape that goes in front without the front flag being raised.
    ASSERT_EQ(front.size(), 1u);
    EXPECT_EQ(front[0]->primitiveType, D3DPT_LINELIST);
    EXPECT_EQ(front[0]->primitiveCount, 3u);
    // With the depth test off, the axes show even behind scene geometry.
    EXPECT_EQ(front[0]->state->RenderState(D3DRS_ZENABLE), DWORD(FALSE));
    const std::vector<Colored> axes = Vertices(*front[0]);
    ASSERT_EQ(axes.size(), 6u);
    // From the origin in its colour to the tip of each axis in the axis's.
    EXPECT_EQ(axes[0].color, white.ToARGB());
    EXPECT_EQ(axes[1].color, red.ToARGB());
    EXPECT_EQ(axes[5].color, blue.ToARGB());
    // Vertices come in pairs, the origin and then a tip, so the tips are at 1, 3 and 5. With the
    // frame at (1, 2, 3) and size 2 they reach x = 3, y = 4 and z = 5.
    EXPECT_FLOAT_EQ(axes[1].x, 3.0f);
    EXPECT_FLOAT_EQ(axes[3].y, 4.0f);
    EXPECT_FLOAT_EQ(axes[5].z, 5.0f);

    const auto regular = Draws([&] { drawer.DrawRegular(); });
    ASSERT_EQ(regular.size(), 1u);
    // One line, twelve box edges, three rings of eight.
    EXPECT_EQ(regular[0]->primitiveCount, 1u + 12u + 24u);
    EXPECT_NE(regular[0]->state->RenderState(D3DRS_ZENABLE), DWORD(FALSE));
    const std::vector<Colored> lines = Vertices(*regular[0]);
    // Vertices follow the order of queueing: 0 and 1 are the line, 2 to 25 the twelve box edges,
    // and from 26 on come the rings of the sphere, 48 vertices for three rings of eight lines.
    EXPECT_EQ(lines[0].color, red.ToARGB());
    EXPECT_EQ(lines[1].color, green.ToARGB());
    // Every ring point lies on the sphere.
    for (std::size_t v = 26; v < lines.size(); ++v)
        EXPECT_NEAR(std::sqrt(lines[v].x * lines[v].x + lines[v].y * lines[v].y +
                              (lines[v].z - 5) * (lines[v].z - 5)),
                    2.0f, 1e-4f)
            << v;

    // No rebuild follows, so Clear itself has to empty the built batches. If it emptied only the
    // queue, the old lines would still be drawn here.
    drawer.Clear();
    EXPECT_TRUE(Draws([&] { drawer.DrawFront(); }).empty());
    EXPECT_TRUE(Draws([&] { drawer.DrawRegular(); }).empty());
}

TEST_F(GizmoDrawingTest, SwitchedOffTheDrawerQueuesButDrawsNothingUntilSwitchedOn)
{
    GizmoDrawer& drawer = GizmoDrawer::CreateInst();
    const Math::Color red(1, 0, 0, 1);
    drawer.DrawTripod(Math::Mat4(), red, red, red, red, 1.0f, 0.0f);
    drawer.DrawLine({0, 0, 0}, {0, 0, 1}, red, red, 0.0f);
    drawer.CreateDisplayLists();

    // The switch acts when a pass is drawn. Queue and built batches stay as they are, which is why
    // switching on again below brings the draws back without another CreateDisplayLists.
    drawer.SetEnabled(false);
    EXPECT_FALSE(drawer.IsEnabled());
    EXPECT_EQ(drawer.GetShapes().size(), 2u);
    EXPECT_TRUE(Draws([&] { drawer.DrawFront(); }).empty());
    EXPECT_TRUE(Draws([&] { drawer.DrawRegular(); }).empty());

    drawer.SetEnabled(true);
    EXPECT_EQ(Draws([&] { drawer.DrawFront(); }).size(), 1u);
    EXPECT_EQ(Draws([&] { drawer.DrawRegular(); }).size(), 1u);
}

TEST_F(GizmoDrawingTest, AnOrientedBoxIsOutlinedAtItsTurnedCorners)
{
    GizmoDrawer& drawer = GizmoDrawer::CreateInst();
    // Turned a quarter round y: its x extent (2) lies along world z, its z extent (3) along world -x.
    Math::Box box;
    // A corner is the centre plus or minus each axis times its half extent. With all three signs
    // plus: (10, 0, 0) + 2(0, 0, 1) + 1(0, 1, 0) + 3(-1, 0, 0) = (7, 1, 2).
    box.Center = {10, 0, 0};
    box.Axis[0] = {0, 0, 1};
    box.Axis[1] = {0, 1, 0};
    box.Axis[2] = {-1, 0, 0};
    box.HalfExtents = {2, 1, 3};
    drawer.DrawBox(box, Math::Color(0, 1, 0, 1), 0.0f);
    drawer.CreateDisplayLists();

    const auto regular = Draws([&] { drawer.DrawRegular(); });
    ASSERT_EQ(regular.size(), 1u);
    EXPECT_EQ(regular[0]->primitiveCount, 12u);
    const std::vector<Colored> lines = Vertices(*regular[0]);
    ASSERT_EQ(lines.size(), 24u);
    // The checks in the loop use absolute distances and would pass even if all the vertices sat on
    // one corner. The bounds show that both sides are reached on each axis.
    Math::AABB bounds;
    for (const Colored& v : lines)
    {
        bounds.Extend(Math::Vec3(v.x, v.y, v.z));
        // Every end is a corner: at the box's extent on each world axis.
        EXPECT_FLOAT_EQ(std::fabs(v.x - 10.0f), 3.0f);
        EXPECT_FLOAT_EQ(std::fabs(v.y), 1.0f);
        EXPECT_FLOAT_EQ(std::fabs(v.z), 2.0f);
    }
    EXPECT_EQ(bounds.min, Math::Vec3(7, -1, -2));
    EXPECT_EQ(bounds.max, Math::Vec3(13, 1, 2));
    // Each edge runs along one world axis, so the twelve are the box's own edges, no diagonals.
    for (std::size_t e = 0; e < 24; e += 2)
    {
        // Adds up how many coordinates differ between the two ends: 1 for an edge, 2 for a
        // diagonal across a face, 3 for one through the box, 0 for a line without length.
        const int differing =
            (lines[e].x != lines[e + 1].x) + (lines[e].y != lines[e + 1].y) + (lines[e].z != lines[e + 1].z);
        EXPECT_EQ(differing, 1) << e;
    }
}

TEST_F(GizmoDrawingTest, ARectangleIsFourEdgesInTheLevelPlaneAndTheFrontFlagDrawsOverTheScene)
{
    GizmoDrawer& drawer = GizmoDrawer::CreateInst();
    const Math::Color red(1, 0, 0, 1), green(0, 1, 0, 1);
    EXPECT_FALSE(drawer.IsDrawInFront());
    drawer.DrawBox(Math::AABB2({-1, -2}, {3, 4}), red, 0.0f);
    // The flag is copied into each shape as it is queued. The box and the line that follow stay in
    // front although the flag is lowered before anything is built.
    drawer.SetDrawInFront(true);
    drawer.DrawBox(Math::AABB({0, 0, -1}, {1, 1, 1}), green, 0.0f);
    drawer.DrawLine({0, 0, 0}, {5, 0, 0}, green, green, 0.0f);
    drawer.SetDrawInFront(false);
    drawer.DrawLine({0, 0, 0}, {0, 5, 0}, red, red, 0.0f);

    const auto& shapes = drawer.GetShapes();
    ASSERT_EQ(shapes.size(), 4u);
    EXPECT_EQ(shapes[0].Kind, GizmoDrawer::ShapeKind::Rect);
    const bool front[] = {false, true, true, false};
    for (std::size_t i = 0; i < shapes.size(); ++i)
        EXPECT_EQ(shapes[i].Front, front[i]) << i;

    drawer.CreateDisplayLists();
    const auto inFront = Draws([&] { drawer.DrawFront(); });
    ASSERT_EQ(inFront.size(), 1u);
    EXPECT_EQ(inFront[0]->primitiveCount, 12u + 1u) << "the box and the line queued while raised";
    EXPECT_EQ(inFront[0]->state->RenderState(D3DRS_ZENABLE), DWORD(FALSE));

    const auto regular = Draws([&] { drawer.DrawRegular(); });
    ASSERT_EQ(regular.size(), 1u);
    // Four edges of the rectangle and the line queued after the flag was lowered. The first eight
    // vertices are therefore the rectangle's.
    EXPECT_EQ(regular[0]->primitiveCount, 4u + 1u);
    const std::vector<Colored> lines = Vertices(*regular[0]);
    ASSERT_EQ(lines.size(), 10u);
    // The outline runs round the corners, each edge along one axis, all at z 0.
    const float corners[4][2] = {{-1, -2}, {3, -2}, {3, 4}, {-1, 4}};
    // Edge e runs from corner e to corner e + 1. The remainder by 4 takes edge 3 back to corner 0,
    // so the outline must close.
    for (int e = 0; e < 4; ++e)
    {
        SCOPED_TRACE(e);
        EXPECT_FLOAT_EQ(lines[2 * e].x, corners[e][0]);
        EXPECT_FLOAT_EQ(lines[2 * e].y, corners[e][1]);
        EXPECT_FLOAT_EQ(lines[2 * e + 1].x, corners[(e + 1) % 4][0]);
        EXPECT_FLOAT_EQ(lines[2 * e + 1].y, corners[(e + 1) % 4][1]);
        EXPECT_EQ(lines[2 * e].z, 0.0f);
        EXPECT_EQ(lines[2 * e + 1].z, 0.0f);
        EXPECT_EQ(lines[2 * e].color, red.ToARGB());
    }
}

TEST_F(GizmoDrawingTest, ACircleIsARingAboutItsNormal)
{
    struct Case
    {
        Math::Vec3 Normal;
        int Segments;
        unsigned Lines;
    };
    // The normals cover two axes, one that is not of unit length, and two slanted ones, so that a
    // ring built from a fixed helper direction would be caught where it runs parallel to the
    // normal.
    const Case cases[] = {
        {{0, 0, 1}, 32, 32}, {{1, 0, 0}, 8, 8},           {{0, -3, 0}, 8, 8}, // not unit length
        {{1, 1, 1}, 12, 12}, {{0.2f, -0.9f, 0.4f}, 5, 5}, {{0, 0, 1}, 2, 0},  // too few segments for a ring
    };
    const Math::Vec3 centre(4, -2, 1);
    const float radius = 2.0f;
    for (const Case& c : cases)
    {
        GizmoDrawer& drawer = GizmoDrawer::CreateInst();
        drawer.Clear();
        drawer.DrawCircle(centre, radius, Math::Color(1, 1, 0, 1), c.Normal, c.Segments, 0.0f);
        drawer.CreateDisplayLists();
        const auto regular = Draws([&] { drawer.DrawRegular(); });
        // With too few segments the pass must issue no draw at all, not a draw of zero lines.
        if (c.Lines == 0)
        {
            EXPECT_TRUE(regular.empty());
            continue;
        }
        ASSERT_EQ(regular.size(), 1u);
        EXPECT_EQ(regular[0]->primitiveCount, c.Lines);
        const std::vector<Colored> lines = Vertices(*regular[0]);
        // Made unit length here so that the dot product below is the true distance from the
        // circle's plane.
        const Math::Vec3 normal = c.Normal.Normalized();
        Math::Vec3 sum;
        for (std::size_t v = 0; v < lines.size(); ++v)
        {
            const Math::Vec3 offset = Math::Vec3(lines[v].x, lines[v].y, lines[v].z) - centre;
            EXPECT_NEAR(offset.Length(), radius, 1e-4f) << v;
            EXPECT_NEAR(offset.Dot(normal), 0.0f, 1e-4f) << v;
            EXPECT_EQ(lines[v].color, Math::Color(1, 1, 0, 1).ToARGB());
            // Each ring point is added twice, as the end of one line and the start of the next.
            // Evenly spaced offsets cancel out, while a gap or a bunched part would leave a
            // remainder.
            sum += offset;
        }
        // The points go evenly round, each line ending where the next begins.
        EXPECT_NEAR(sum.Length(), 0.0f, 1e-3f);
        for (std::size_t e = 1; e + 1 < lines.size(); e += 2)
            EXPECT_EQ(Math::Vec3(lines[e].x, lines[e].y, lines[e].z),
                      Math::Vec3(lines[e + 1].x, lines[e + 1].y, lines[e + 1].z));
        // The joints above must match exactly, but the closing point is allowed a small difference
        // from the first one.
        const Math::Vec3 first(lines[0].x, lines[0].y, lines[0].z),
            last(lines.back().x, lines.back().y, lines.back().z);
        EXPECT_NEAR(Math::Vec3::Dist(first, last), 0.0f, 1e-4f);
        // Neighbouring points are a chord of 2 r sin(pi / n) apart. With radius 2 and 8 segments
        // that is 4 sin(22.5 degrees), about 1.53. This rules out a ring that goes round more than
        // once.
        EXPECT_NEAR(Math::Vec3::Dist(first, Math::Vec3(lines[1].x, lines[1].y, lines[1].z)),
                    2.0f * radius * std::sin(3.14159265f / static_cast<float>(c.Segments)), 1e-4f);
    }
}

TEST_F(GizmoDrawingTest, AFrameOfManyShapesGrowsTheBatchesAndDropsNone)
{
    GizmoDrawer& drawer = GizmoDrawer::CreateInst();
    for (int i = 0; i < 3000; ++i)
        drawer.DrawLine({0, 0, float(i)}, {1, 0, float(i)}, Math::Color(1, 1, 1, 1), Math::Color(1, 1, 1, 1),
                        0);
    drawer.CreateDisplayLists();
    const auto regular = Draws([&] { drawer.DrawRegular(); });
    // All 3000 lines, 6000 vertices, are expected in one draw, so the batch has to grow and may
    // not be split.
    ASSERT_EQ(regular.size(), 1u);
    EXPECT_EQ(regular[0]->primitiveCount, 3000u);
    EXPECT_TRUE(Draws([&] { drawer.DrawFront(); }).empty());
    // The next frame, with fewer shapes, draws only its own.
    drawer.Clear();
    drawer.DrawLine({0, 0, 0}, {1, 0, 0}, Math::Color(1, 1, 1, 1), Math::Color(1, 1, 1, 1), 0);
    drawer.CreateDisplayLists();
    // at(0) throws when nothing was drawn, which fails the test, where plain indexing would read
    // past the end.
    EXPECT_EQ(Draws([&] { drawer.DrawRegular(); }).at(0)->primitiveCount, 1u);
}

namespace
{

class GizmoTextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Fonts.Open());
        // Only writes the font file. Loading is left to each test, because one of them needs a
        // drawer that has no font yet.
        m_Fonts.WriteDejaVuFont("sans", 32);
    }

    std::vector<const D3D8::LoggedEntry*> DrawTexts()
    {
        D3D8::IRecordingDevice& recorder = *m_Fonts.Recorder();
        recorder.ClearLog();
        GizmoDrawer::Inst().Draw2d();
        std::vector<const D3D8::LoggedEntry*> draws;
        for (const D3D8::LoggedEntry& entry : recorder.Log())
        {
            // Counts just the log entries that carry a render state as draws. The pointers lead
            // into the recorder's log and hold until it is next cleared.
            if (entry.state)
                draws.push_back(&entry);
        }
        return draws;
    }

    // The smallest and largest x and y of the drawn glyph vertices.
    static void Bounds(const D3D8::LoggedEntry& draw, Math::Vec2& lo, Math::Vec2& hi)
    {
        std::vector<Colored> vertices(draw.vertices.size() / sizeof(Colored));
        std::memcpy(vertices.data(), draw.vertices.data(), vertices.size() * sizeof(Colored));
        // Starts with the limits the wrong way round, so the first vertex replaces both. A draw
        // without vertices would leave lo greater than hi.
        lo = Math::Vec2(1e9f, 1e9f);
        hi = Math::Vec2(-1e9f, -1e9f);
        for (const Colored& v : vertices)
        {
            lo = Math::Vec2(std::min(lo.x, v.x), std::min(lo.y, v.y));
            hi = Math::Vec2(std::max(hi.x, v.x), std::max(hi.y, v.y));
        }
    }

    FontSupport::FontRig m_Fonts;
};

} // namespace

TEST_F(GizmoTextTest, TextsWaitForAFontThenDrawInTheFirstOneAsScreenQuads)
{
    GizmoDrawer& drawer = GizmoDrawer::CreateInst();
    drawer.DrawTextA({300, 20}, "%s", "Frame");
    // Without a font nothing is built, but the text stays queued: the second call below builds the
    // same text once a font is loaded.
    drawer.CreateDisplayTextLists();
    EXPECT_TRUE(DrawTexts().empty());

    ASSERT_TRUE(Font::FontManager::CreateInst().LoadFont("fonts/sans.fnt", "fonts/", false, "sans"));
    drawer.CreateDisplayTextLists();
    const auto draws = DrawTexts();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0]->primitiveType, D3DPT_TRIANGLELIST);
    EXPECT_EQ(draws[0]->primitiveCount, 2u * 5u); // two triangles a glyph
    Math::Vec2 lo, hi;
    Bounds(*draws[0], lo, hi);
    // The given position is the top left of the text, so the glyphs start at or just right of 300
    // and at or below 20.
    EXPECT_GE(lo.x, 300.0f);
    EXPECT_LT(lo.x, 310.0f);
    EXPECT_GE(lo.y, 20.0f);
    EXPECT_LT(hi.y, 20.0f + 40.0f);
    drawer.Clear();
    EXPECT_TRUE(DrawTexts().empty());
}

TEST_F(GizmoTextTest, A3DTextIsCentredOnItsPointOnTheScreen)
{
    ASSERT_TRUE(Font::FontManager::CreateInst().LoadFont("fonts/sans.fnt", "fonts/", false, "sans"));
    New3D::DX8RenderManager& renderer = m_Fonts.Renderer();
    // With the identity view the camera is at the origin looking along +z, so (0, 0, 10) falls on
    // the middle of the 1024 by 768 screen, at (512, 384), and (0, 0, -10) lies behind it.
    renderer.SetViewTransform(Math::Mat4::Identity);
    renderer.SetProjectionTransform(Math::Mat4::MakeProj(1.0f, 1024.0f / 768.0f, 1.0f, 100.0f));
    GizmoDrawer& drawer = GizmoDrawer::CreateInst();
    drawer.Draw3DText({0, 0, 10}, "centre");
    drawer.Draw3DText({0, 0, -10}, "behind");
    drawer.CreateDisplayTextLists();
    const auto draws = DrawTexts();
    ASSERT_EQ(draws.size(), 1u);
    // Both words have six letters, so drawing the one behind the camera too would give 24
    // triangles here in place of 12.
    EXPECT_EQ(draws[0]->primitiveCount, 2u * 6u);
    Math::Vec2 lo, hi;
    Bounds(*draws[0], lo, hi);
    EXPECT_NEAR((lo.x + hi.x) * 0.5f, 512.0f, 4.0f);
    EXPECT_NEAR((lo.y + hi.y) * 0.5f, 384.0f, 12.0f);
}

TEST_F(GizmoTextTest, ATimedTextIsDrawnAtItsScaleInItsColour)
{
    ASSERT_TRUE(Font::FontManager::CreateInst().LoadFont("fonts/sans.fnt", "fonts/", false, "sans"));
    // The destructor gives the clock back on each way out of the test, including the early return
    // of a failed ASSERT.
    struct ClockInHand
    {
        ClockInHand() { System::SetChronometerClock(&TestClock); }
        ~ClockInHand() { System::SetChronometerClock(nullptr); }
    } clock;
    GizmoDrawer& drawer = GizmoDrawer::CreateInst();
    // Returns how far the text reaches from its position and reports the colour of its first
    // vertex through the reference.
    const auto heightAt = [&](const Math::Vec2& scale, std::uint32_t& color)
    {
        g_Now += 1000; // the last text's time is up
        drawer.Clear();
        drawer.DrawTextA(1.0f, scale, {100, 50}, Math::Color(0, 1, 0, 1), "Hi%s\nHi");
        drawer.CreateDisplayTextLists();
        const auto draws = DrawTexts();
        EXPECT_EQ(draws.size(), 1u);
        // ASSERT can't be used in a lambda that returns a value, so an empty result is caught by
        // hand before it is indexed.
        if (draws.empty())
            return Math::Vec2();
        // "Hi%s" gives four glyphs and the second "Hi" two. The line break draws nothing and %s is
        // kept as plain characters.
        EXPECT_EQ(draws[0]->primitiveCount, 2u * 6u);
        Colored first;
        std::memcpy(&first, draws[0]->vertices.data(), sizeof(first));
        color = first.color;
        Math::Vec2 lo, hi;
        Bounds(*draws[0], lo, hi);
        EXPECT_GE(lo.x, 100.0f);
        EXPECT_GE(lo.y, 50.0f);
        // Measured from the text's position and not from lo, so the gap before the first glyph is
        // part of the size and must scale with it.
        return hi - Math::Vec2(100, 50);
    };
    std::uint32_t color = 0;
    const Math::Vec2 whole = heightAt({1, 1}, color);
    EXPECT_EQ(color, Math::Color(0, 1, 0, 1).ToARGB());
    // Both lines shrink and move up together, so the block keeps its shape.
    const Math::Vec2 small = heightAt({0.4f, 0.4f}, color);
    EXPECT_NEAR(small.x, whole.x * 0.4f, 1.0f);
    EXPECT_NEAR(small.y, whole.y * 0.4f, 1.0f);
    // The two scale factors work apart: doubling y doubles the height, spacing between the lines
    // included, and leaves the width alone.
    const Math::Vec2 tall = heightAt({1, 2}, color);
    EXPECT_NEAR(tall.x, whole.x, 1.0f);
    EXPECT_NEAR(tall.y, whole.y * 2.0f, 1.0f);
}
