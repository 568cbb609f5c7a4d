/*
 * Tests how a spline's border is made: choosing models by length to cover the curve, dividing a
 * stretch of it into template segments that can snap to sharp nodes, and bending the models into
 * submeshes. The choice draws from the shared Tsrand generator, so tests that compare or depend on
 * drawn models seed it right before the call. The fixture supplies model files and a template for
 * the full build, which returns submeshes in order along the curve or refuses with a log line.
 */
#include "New3D/DX8SubMesh.h"
#include "System/Random.h"
#include "TestSupport/LogCapture.h"
#include "Vorn/Spline.h"
#include "Vorn/SplinePieceBorder.h"
#include "Vorn/SplinePieceTemplate.h"
#include "support/BorderModels.h"
#include "support/SplineShapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace Vorn
{
namespace
{

// Converts the vector types so that results can be compared with std::vector. An entry of the
// result is an index into lengths, 0 being the end piece on open splines. It does not seed the
// generator: callers call Tsrand first where the draw matters.
std::vector<int> Choose(const std::vector<float>& lengths, float curveLength, bool closed)
{
    System::TVector<SplineBorderModel> models;
    for (float length : lengths)
        models.push_back({length, 1});
    System::TVector<int> chosen;
    ChooseSplineBorderModels(models, curveLength, closed, chosen);
    return std::vector<int>(chosen.begin(), chosen.end());
}

TEST(SplinePieceBorderChoiceTest, ModelsTooLongFallBackOnModelOneAndOpenSplinesEndOnTheEndPiece)
{
    // Model 2 never fits and is never close enough to be taken as the next one: whatever is drawn, the
    // choice falls back on model 1.
    for (std::uint32_t seed : {1u, 77u, 123456u})
    {
        Tsrand(seed, 0);
        // Four models of length 3 cover the closed 12 exactly. On the open spline the end pieces
        // take 2 + 2 of the 10, and two models of 3 fill the remaining 6.
        EXPECT_EQ(Choose({2, 3, 100}, 12, true), (std::vector<int>{1, 1, 1, 1})) << seed;
        EXPECT_EQ(Choose({2, 3, 100}, 10, false), (std::vector<int>{0, 1, 1, 0})) << seed;
    }
    // No more than twice the end piece: the two end pieces only.
    EXPECT_EQ(Choose({6, 3, 4}, 12, false), (std::vector<int>{0, 0}));
    EXPECT_EQ(Choose({6, 3, 4}, 9, false), (std::vector<int>{0, 0}));
}

TEST(SplinePieceBorderChoiceTest, TheChosenModelsCoverTheCurveAndDependOnlyOnTheSeed)
{
    const std::vector<float> lengths = {2.0f, 3.0f, 4.5f, 6.0f};
    for (std::uint32_t seed = 1; seed < 40; ++seed)
    {
        Tsrand(seed, 0);
        System::TVector<SplineBorderModel> models;
        for (float length : lengths)
            models.push_back({length, 1});
        System::TVector<int> chosen;
        const float covered = ChooseSplineBorderModels(models, 100.0f, true, chosen);
        float sum = 0.0f;
        for (int k : chosen)
            sum += lengths[static_cast<size_t>(k)];
        EXPECT_NEAR(covered, sum, 1e-3f);
        // The cover may run past 100 by part of the last model, but by less than the longest
        // length, 6.
        EXPECT_GE(covered, 100.0f);
        EXPECT_LT(covered, 106.0f);
        // Seeding again restarts the draws; without it the second choice would continue the
        // sequence and could differ.
        Tsrand(seed, 0);
        EXPECT_EQ(Choose(lengths, 100.0f, true), std::vector<int>(chosen.begin(), chosen.end()));
    }
}

// A right-angle corner at (10, 0): node 1's handles are not opposite.
void ShapeCorner(Spline& spline)
{
    PieceTest::ShapeSpline(spline, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, false);
    spline.Nodes[1].TangentMode = STM_Free;
    // Handles are offsets from the node: a smooth node with this in handle would leave towards +x,
    // but the out handle points to +y.
    spline.Nodes[1].InHandle = Math::Vec3(-5, 0, 0);
    spline.Nodes[1].OutHandle = Math::Vec3(0, 5, 0);
    // The handles were changed after the curve was shaped, so it has to be rebuilt before arc
    // lengths or break points are read from it.
    spline.RebuildCurve();
}

TEST(SplinePieceBorderBoundsTest, ASharpNodeEndsATemplateSegmentExactlyThereWhenSnapping)
{
    Spline spline;
    ShapeCorner(spline);
    const float corner = spline.Curve.GetNodeArcLength(1) / spline.Curve.GetLength();
    ASSERT_NEAR(corner, 0.5f, 0.01f);

    // The result is a node index, or -1 for none. The searched range leaves out its start and
    // takes in its end, so a corner that closes one stretch is not found again by the stretch
    // starting there.
    EXPECT_EQ(FindSplineBreakPoint(spline, 0.2f, 0.8f, false), -1) << "snapping off";
    EXPECT_EQ(FindSplineBreakPoint(spline, 0.2f, 0.8f, true), 1);
    EXPECT_EQ(FindSplineBreakPoint(spline, corner, 0.8f, true), -1) << "the start is excluded";
    EXPECT_EQ(FindSplineBreakPoint(spline, 0.2f, corner, true), 1) << "the end is included";

    System::TVector<float> bounds;
    // Start 0.2, end 0.6, snap limit 0.7 and 4 segments, with positions as fractions of the
    // curve's length: the step is 0.4 / 4 = 0.1, and 4 segments have 5 bounds.
    ComputeSplineBorderBounds(spline, false, 0.2f, 0.6f, 0.7f, 4, bounds);
    const float even[] = {0.2f, 0.3f, 0.4f, 0.5f, 0.6f};
    ASSERT_EQ(bounds.size(), 5u);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_NEAR(bounds[i], even[i], 1e-6f) << i;

    // The vector still holds the five earlier values, so a size of 5 also shows that the output is
    // replaced and not appended to.
    ComputeSplineBorderBounds(spline, true, 0.2f, 0.6f, 0.7f, 4, bounds);
    ASSERT_EQ(bounds.size(), 5u);
    EXPECT_FLOAT_EQ(bounds[0], 0.2f);
    EXPECT_FLOAT_EQ(bounds[3], corner) << "the corner at 0.5 ends the third segment";
    EXPECT_FLOAT_EQ(bounds[4], 0.6f);
    // A corner past the snap limit is not snapped to.
    ComputeSplineBorderBounds(spline, true, 0.1f, 0.3f, 0.35f, 2, bounds);
    EXPECT_NEAR(bounds[1], 0.2f, 1e-6f);
    EXPECT_NEAR(bounds[2], 0.3f, 1e-6f);
}

// The border models "border_0" (the end piece, 4 long), "border_1" (3) and "border_2" (5) in a mesh rig.
class SplinePieceBorderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Rig.Ok());
        SplinePieceTemplate::RegClass();
        PieceTest::WriteJungleGround(m_Rig);
        PieceTest::WriteBorderModel(m_Rig, "flat_0", 0.0f);
        m_Template = std::make_unique<SplinePieceTemplate>();
        m_Template->SetModelNameTemplate("border_%d");
        m_Template->SetSegmentLength(1.0f);
    }

    SplineBorderSubMeshes Build(const Spline& spline, std::uint32_t seed, bool snap = false)
    {
        // Seeding here makes the border depend on the seed and not on what was drawn before. The
        // check below is an EXPECT because the fatal ASSERT macros need a function returning void.
        Tsrand(seed, 0);
        SplineBorderOptions options;
        options.SnapToBreakPoints = snap;
        SplineBorderSubMeshes out;
        EXPECT_TRUE(BuildSplineBorder(spline, *m_Template, options, out));
        return out;
    }

    static std::vector<Math::Vec3> Positions(const SplineBorderSubMesh& bent)
    {
        std::vector<Math::Vec3> positions;
        for (std::uint32_t v = 0; v < bent.SubMesh->GetVertexCount(); ++v)
            positions.push_back(bent.SubMesh->GetVertexPosition(v));
        return positions;
    }

    RenderTest::MeshRig m_Rig;
    std::unique_ptr<SplinePieceTemplate> m_Template; // made once its class is registered
};

TEST_F(SplinePieceBorderTest, OneSeedGivesOneBorder)
{
    Spline spline;
    PieceTest::ShapeSpline(spline, {{0, 0, 0}, {20, 8, 0}, {45, -3, 0}, {70, 5, 0}}, false);
    const SplineBorderSubMeshes first = Build(spline, 4242);
    const SplineBorderSubMeshes second = Build(spline, 4242);
    ASSERT_EQ(first.size(), second.size());
    // More than two pieces means that models were chosen between the two end pieces, so the
    // comparison covers the random choice too.
    ASSERT_GT(first.size(), 2u);
    for (size_t m = 0; m < first.size(); ++m)
    {
        const std::vector<Math::Vec3> a = Positions(first[m]);
        const std::vector<Math::Vec3> b = Positions(second[m]);
        ASSERT_EQ(a.size(), b.size());
        for (size_t v = 0; v < a.size(); ++v)
        {
            // Compared without a tolerance: the same draws must lead through the same arithmetic.
            EXPECT_EQ(a[v].x, b[v].x);
            EXPECT_EQ(a[v].y, b[v].y);
            EXPECT_EQ(a[v].z, b[v].z);
        }
    }
}

TEST_F(SplinePieceBorderTest, AShortOpenSplineGetsTwoEndPiecesTheSecondMirrored)
{
    Spline spline;
    // A length of 7 is under twice the end piece's 4, so no middle model is chosen and each end
    // piece is squeezed to 7 / 2 = 3.5.
    PieceTest::ShapeSpline(spline, {{0, 0, 0}, {7, 0, 0}}, false);
    const SplineBorderSubMeshes border = Build(spline, 9);
    ASSERT_EQ(border.size(), 2u);
    // Vertex 0 is the model's x = 0, y = 0: at the start of the first piece and the end of the second.
    const Math::Vec3 firstStart = border[0].SubMesh->GetVertexPosition(0);
    const Math::Vec3 secondStart = border[1].SubMesh->GetVertexPosition(0);
    EXPECT_NEAR(firstStart.x, 0.0f, 1e-3f);
    EXPECT_NEAR(secondStart.x, 7.0f, 1e-3f) << "mirrored: its start at the spline's end";
    // Both end on the middle of the spline.
    const Math::Vec3 firstEnd = border[0].SubMesh->GetVertexPosition(8);
    const Math::Vec3 secondEnd = border[1].SubMesh->GetVertexPosition(8);
    EXPECT_NEAR(firstEnd.x, 3.5f, 1e-2f);
    EXPECT_NEAR(secondEnd.x, 3.5f, 1e-2f);
    // The model's y, taken in thicknesses, keeps its size across a straight curve.
    EXPECT_NEAR(border[0].SubMesh->GetVertexPosition(1).y, 1.0f, 1e-3f);
    EXPECT_FALSE(border[0].Box.IsEmpty());
}

TEST_F(SplinePieceBorderTest, AClosedBorderClosesOnItsStartPoint)
{
    Spline spline;
    PieceTest::ShapeSpline(spline, PieceTest::CirclePoints(6, 20.0f), true);
    const SplineBorderSubMeshes border = Build(spline, 31);
    ASSERT_GT(border.size(), 3u);
    // The first piece's first vertex and the last piece's last column lie on the start of the curve.
    Math::Vec3 start;
    spline.Curve.GetPosition(0.0f, start);
    const SplineBorderSubMesh& last = border.back();
    const std::uint32_t count = last.SubMesh->GetVertexCount();
    bool mirrored = false;
    // Vertices come in pairs per column, y = 0 first, so count - 2 is the y = 0 vertex of the last
    // column.
    const Math::Vec3 lastVertex = last.SubMesh->GetVertexPosition(count - 2);
    const Math::Vec3 lastFirst = last.SubMesh->GetVertexPosition(0);
    // A mirrored last piece has its model start at the curve's start instead.
    mirrored = Math::Vec3::Dist(lastFirst, start) < Math::Vec3::Dist(lastVertex, start);
    // The other end of the piece would be its joint with the piece before it, not the closing
    // point.
    const Math::Vec3 closing = mirrored ? lastFirst : lastVertex;
    EXPECT_NEAR(closing.x, start.x, 1e-3f);
    EXPECT_NEAR(closing.y, start.y, 1e-3f);
}

TEST_F(SplinePieceBorderTest, TemplatesTheBorderCannotBeBuiltFromBuildNone)
{
    Spline spline;
    PieceTest::ShapeSpline(spline, {{0, 0, 0}, {30, 0, 0}}, false);
    const struct
    {
        const char* Name;
        const char* Pattern;
        int Count;
        float SegmentLength;
        const char* Line;
    } cases[] = {
        {"a printf conversion other than one integer", "border_%s", 3, 1.0f,
         "ERROR> Bad model name pattern 'border_%s' in SplinePieceTemplate\n"},
        {"two conversions", "border_%d_%d", 3, 1.0f,
         "ERROR> Bad model name pattern 'border_%d_%d' in SplinePieceTemplate\n"},
        {"one model", "border_%d", 1, 1.0f, "LEVEL DESIGN ERROR> "},
        {"an empty pattern", "", 3, 1.0f, "LEVEL DESIGN ERROR> "},
        {"a segment length of 0", "border_%d", 3, 0.0f, "LEVEL DESIGN ERROR> "},
        {"a negative segment length", "border_%d", 3, -2.0f, "LEVEL DESIGN ERROR> "},
        {"models without X extent", "flat_%d", 2, 1.0f, "LEVEL DESIGN ERROR> "},
    };
    // Each case has one reason to be refused and sets all three values, so nothing carries over
    // from the case before.
    for (const auto& c : cases)
    {
        m_Template->SetModelNameTemplate(c.Pattern);
        m_Template->SetNumModels(c.Count);
        m_Template->SetSegmentLength(c.SegmentLength);
        TestSupport::LogCapture log;
        SplineBorderSubMeshes out;
        EXPECT_FALSE(BuildSplineBorder(spline, *m_Template, SplineBorderOptions(), out)) << c.Name;
        EXPECT_TRUE(out.empty()) << c.Name;
        // The two pattern errors are matched as whole lines, the others by their prefix. The
        // capture is new for each case, so a count of 1 belongs to this build.
        EXPECT_EQ(log.Count(c.Line), 1) << c.Name << ": " << log.Text();
    }
}

TEST_F(SplinePieceBorderTest, ACountAboveTenLoadsTenModels)
{
    // Models 10 and 11 have no X extent: loading them would refuse the border.
    for (int i = 0; i < 12; ++i)
        PieceTest::WriteBorderModel(m_Rig, "many_" + std::to_string(i),
                                    i < 10 ? 2.0f + static_cast<float>(i) : 0.0f);
    m_Template->SetModelNameTemplate("many_%d");
    m_Template->SetNumModels(12);
    Spline spline;
    PieceTest::ShapeSpline(spline, {{0, 0, 0}, {60, 0, 0}}, false);
    EXPECT_FALSE(Build(spline, 5).empty());
}

} // namespace
} // namespace Vorn
