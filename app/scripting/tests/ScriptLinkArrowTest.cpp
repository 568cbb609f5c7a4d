// The link arrows as the gizmo drawer receives them: the dash at given phases, the head, the arrows too
// short or too long to draw, the shared phase's advance, and the arrows of a piece's links.
#include "Entities/EntitiesManager.h"
#include "Utilities/GizmoDrawer.h"
#include "Vorn/DynamicBody.h"
#include "Vorn/SAAToggle.h"
#include "Vorn/ScriptRelGroup.h"
#include "support/ScriptKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace ScriptLinkArrowTests
{

using ScriptTest::ScriptScene;
using Shape = Utilities::GizmoDrawer::Shape;
using Utilities::GizmoDrawer;
using Vorn::ScriptPiece;

const Math::Color Red(1.0f, 0.0f, 0.0f, 1.0f);
const Math::Color Blue(0.0f, 0.0f, 1.0f, 1.0f);
const Math::Color White(1.0f, 1.0f, 1.0f, 1.0f);

class ScriptLinkArrowTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Scene.Ok());
        GizmoDrawer::Inst().Clear();
    }
    void TearDown() override { GizmoDrawer::Inst().Clear(); }

    // One step of the entities manager: the phase advances at the next arrow.
    void Step()
    {
        m_Scene.Rig().BeginStep(20.0f);
        m_Scene.Rig().EndStep(20.0f);
    }
    // Steps until the phase starts again from 0, as it does above 1000.
    void RewindPhase()
    {
        Draw(Math::Vec3(0, 0, 0), Math::Vec3(1, 0, 0));
        while (ScriptPiece::GetDashPhase() != 0.0f)
        {
            Step();
            Draw(Math::Vec3(0, 0, 0), Math::Vec3(1, 0, 0));
        }
    }
    std::vector<Shape> Draw(const Math::Vec3& from, const Math::Vec3& to, bool animated = true)
    {
        GizmoDrawer::Inst().Clear();
        ScriptPiece::DrawLinkArrow(from, to, Red, animated);
        const auto& shapes = GizmoDrawer::Inst().GetShapes();
        return std::vector<Shape>(shapes.begin(), shapes.end());
    }

    ScriptScene m_Scene;
};

void ExpectLine(const Shape& line, const Math::Vec2& from, const Math::Vec2& to,
                const Math::Color& fromColour, const Math::Color& toColour)
{
    EXPECT_EQ(line.Kind, GizmoDrawer::ShapeKind::Line);
    EXPECT_NEAR(line.From.x, from.x, 1e-4f);
    EXPECT_NEAR(line.From.y, from.y, 1e-4f);
    EXPECT_NEAR(line.To.x, to.x, 1e-4f);
    EXPECT_NEAR(line.To.y, to.y, 1e-4f);
    EXPECT_EQ(line.Colors[0], fromColour);
    EXPECT_EQ(line.Colors[1], toColour);
}

TEST_F(ScriptLinkArrowTest, TheDashOfALineTenLongAtPhasesZeroFiveAndEight)
{
    RewindPhase();
    // Steps from phase 0, the phase the same float additions make, and where its dash starts and ends.
    const struct
    {
        int Steps;
        float DashStart;
        float DashEnd;
    } phases[] = {{0, 0.0f, 0.0f}, {25, 0.0f, 1.0f}, {15, 5.0f, 7.0f}};
    float phase = 0.0f;
    for (const auto& p : phases)
    {
        // The phase moves at the first arrow of each new step.
        for (int k = 0; k < p.Steps; ++k)
        {
            Step();
            Draw(Math::Vec3(0, 0, 0), Math::Vec3(1, 0, 0));
            phase += 0.2f;
        }
        SCOPED_TRACE(phase);
        const std::vector<Shape> shapes = Draw(Math::Vec3(0, 0, 0), Math::Vec3(10, 0, 0));
        EXPECT_EQ(ScriptPiece::GetDashPhase(), phase);
        const float t = static_cast<float>(static_cast<int>(100.0f * phase) % 1000) / 100.0f;
        const float start = std::max(2.0f * t - 10.0f - 1.0f, 0.0f);
        EXPECT_NEAR(start, p.DashStart, 0.03f);
        const float end = std::max(std::min(2.0f * t - 10.0f + 1.0f, 10.0f), 0.0f);
        EXPECT_NEAR(end, p.DashEnd, 0.03f);
        ASSERT_EQ(shapes.size(), 5u);
        ExpectLine(shapes[0], {0, 0}, {start, 0}, Red, Red);
        ExpectLine(shapes[1], {start, 0}, {end, 0}, Red, White);
        ExpectLine(shapes[2], {end, 0}, {10, 0}, Red, Red);
        // The head: two strokes back from the tip at 45 degrees.
        ExpectLine(shapes[3], {10, 0}, {8, -2}, Red, Red);
        ExpectLine(shapes[4], {10, 0}, {8, 2}, Red, Red);
    }
}

TEST_F(ScriptLinkArrowTest, AStillArrowIsOneLineAndItsHead)
{
    const std::vector<Shape> shapes = Draw(Math::Vec3(1, 1, 3), Math::Vec3(1, 5, -2), false);
    ASSERT_EQ(shapes.size(), 3u);
    EXPECT_EQ(shapes[0].From, Math::Vec3(1, 1, 3)) << "the still line keeps its depths";
    EXPECT_EQ(shapes[0].To, Math::Vec3(1, 5, -2));
    ExpectLine(shapes[1], {1, 5}, {3, 3}, Red, Red);
    ExpectLine(shapes[2], {1, 5}, {-1, 3}, Red, Red);
}

TEST_F(ScriptLinkArrowTest, ArrowsTooShortOrNotOfAMeasurableLengthDrawNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Math::Vec3 ends[] = {
        Math::Vec3(0.009f, 0, 0), Math::Vec3(0, 0, 50), // under 0.01 in x and y
        Math::Vec3(nan, 0, 0),    Math::Vec3(inf, 0, 0), Math::Vec3(3e7f, 0, 0),
    };
    for (const bool animated : {true, false})
        for (const Math::Vec3& end : ends)
            EXPECT_TRUE(Draw(Math::Vec3(0, 0, 0), end, animated).empty()) << end.x << " " << end.z;
    EXPECT_EQ(Draw(Math::Vec3(0, 0, 0), Math::Vec3(0.011f, 0, 0)).size(), 5u);
}

TEST_F(ScriptLinkArrowTest, ThePhaseAdvancesOnceAStepWhateverTheArrowsDrawn)
{
    Step();
    Draw(Math::Vec3(0, 0, 0), Math::Vec3(1, 0, 0));
    const float before = ScriptPiece::GetDashPhase();
    Draw(Math::Vec3(0, 0, 0), Math::Vec3(1, 0, 0));
    Draw(Math::Vec3(0, 0, 0), Math::Vec3(2, 0, 0));
    EXPECT_EQ(ScriptPiece::GetDashPhase(), before);
    Step();
    Draw(Math::Vec3(0, 0, 0), Math::Vec3(1, 0, 0));
    Draw(Math::Vec3(0, 0, 0), Math::Vec3(1, 0, 0));
    EXPECT_EQ(ScriptPiece::GetDashPhase(), before + 0.2f);
}

TEST_F(ScriptLinkArrowTest, ALinkedPieceDrawsTargetsRedAndBodiesBlueStoppingShortOfTheirOrigin)
{
    auto& source = m_Scene.Add<ScriptPiece>(0x5C400001, Math::Vec2(0, 0));
    auto& action = m_Scene.Add<Vorn::ScriptAction>(0x5C400002, Math::Vec2(0, 20));
    auto& crate = m_Scene.AddCrate(0x5C400003, Math::Vec2(10, 0));
    auto& creator = m_Scene.Add<ScriptTest::TestCreator>(0x5C400004, Math::Vec2(-10, 0),
                                                         [](ScriptTest::TestCreator& c)
                                                         { c.SetSize(Math::Vec2(2.0f, 2.0f)); });
    auto& group = m_Scene.Add<Vorn::ScriptRelGroup>(0x5C400005, Math::Vec2(0, -10));
    source.Link(&action);
    source.Link(&crate);
    source.Link(&creator);
    source.Link(&group);
    ASSERT_EQ(crate.GetRadius(), 1.0f);

    GizmoDrawer::Inst().Clear();
    source.CameraUpdate(m_Scene.Rig().Camera(), 0);
    const auto& shapes = GizmoDrawer::Inst().GetShapes();
    // Each animated arrow is three lines and a head of two.
    ASSERT_EQ(shapes.size(), 4u * 5u);
    EXPECT_EQ(shapes[2].To, Math::Vec3(0, 20, 0));
    EXPECT_EQ(shapes[2].Colors[0], Red);
    EXPECT_NEAR(shapes[7].To.x, 10.0f - 1.1f, 1e-4f) << "1.1 radii short of the crate";
    EXPECT_EQ(shapes[7].Colors[0], Blue);
    EXPECT_NEAR(shapes[12].To.x, -10.0f + 1.1f, 1e-4f);
    EXPECT_EQ(shapes[12].Colors[0], Math::Color(0.0f, 0.7f, 1.0f, 1.0f)) << "a creator";
    EXPECT_EQ(shapes[17].To, Math::Vec3(0, -10, 0)) << "a group has no radius";

    creator.Grabbable = true;
    GizmoDrawer::Inst().Clear();
    source.CameraUpdate(m_Scene.Rig().Camera(), 0);
    EXPECT_NEAR(GizmoDrawer::Inst().GetShapes()[12].To.x, -10.0f, 1e-4f) << "no gap for a grabbable body";
}

TEST_F(ScriptLinkArrowTest, AnActionDrawsAnOrangeArrowFromEachGuard)
{
    auto& action = m_Scene.Add<Vorn::ScriptAction>(0x5C400001, Math::Vec2(0, 0));
    auto& guard = m_Scene.Add<Vorn::SAAToggle>(0x5C400002, Math::Vec2(0, 10));
    guard.Link(&action);
    GizmoDrawer::Inst().Clear();
    action.CameraUpdate(m_Scene.Rig().Camera(), 0);
    const auto& shapes = GizmoDrawer::Inst().GetShapes();
    ASSERT_EQ(shapes.size(), 5u);
    EXPECT_EQ(shapes[0].From, Math::Vec3(0, 10, 0));
    EXPECT_EQ(shapes[2].To, Math::Vec3(0, 0, 0));
    EXPECT_EQ(shapes[0].Colors[0], Math::Color(0.8f, 0.6f, 0.0f, 1.0f));
}

} // namespace ScriptLinkArrowTests
