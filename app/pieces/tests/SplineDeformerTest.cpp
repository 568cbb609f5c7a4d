/*
 * These tests check how a point given relative to a spline is carried onto the curve. Build makes
 * a straight or bent spline, computes its curve and hands it to the deformer. Each DeformPoint
 * call then takes a sideways offset, a depth factor and a place along the curve from 0 to 1, and
 * writes the position and, on request, a normal. The deformer keeps a pointer to the fixture's
 * spline, so tests change the spline after Build and the next call sees it.
 */
#include "Vorn/Spline.h"
#include "Vorn/SplineDeformer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Vorn
{
namespace
{

void ExpectDeformedNear(const Math::Vec3& actual, const Math::Vec3& expected, float tolerance = 1e-3f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// A spline of thickness 2 and depth 4 along the x axis from (0, 0) to (20, 0), or, bent, on to
// (10, 10) with a right-angle corner at (10, 0).
class SplineDeformerTest : public ::testing::Test
{
protected:
    // Handles are relative to their node. At the bent spline's middle node the incoming one points
    // back along x and the outgoing one up along y, which makes the sharp corner.
    void Build(bool bent)
    {
        m_Spline.Thickness = 2.0f;
        m_Spline.Depth = 4.0f;
        AddNode(Math::Vec3(0, 0, 0), Math::Vec3(5, 0, 0), Math::Vec3(-5, 0, 0));
        if (bent)
        {
            AddNode(Math::Vec3(10, 0, 0), Math::Vec3(0, 5, 0), Math::Vec3(-5, 0, 0));
            AddNode(Math::Vec3(10, 10, 0), Math::Vec3(0, 5, 0), Math::Vec3(0, -5, 0));
        }
        else
        {
            AddNode(Math::Vec3(20, 0, 0), Math::Vec3(5, 0, 0), Math::Vec3(-5, 0, 0));
        }
        // The curve is computed from the nodes, so this comes after the last one is added.
        m_Spline.RebuildCurve();
        m_Deformer.SetSpline(&m_Spline);
    }

    void AddNode(const Math::Vec3& position, const Math::Vec3& out, const Math::Vec3& in)
    {
        SplineNode* node = m_Spline.AppendNode();
        node->Position = position;
        node->OutHandle = out;
        node->InHandle = in;
        // Leaves the two handles independent. The corner needs this, as its handles are not in
        // line.
        node->TangentMode = STM_Free;
    }

    Spline m_Spline;
    // Declared after the spline it points to, and so destroyed first.
    SplineDeformer m_Deformer;
};

TEST_F(SplineDeformerTest, OffsetGoesToTheLeftOfTheCurveAndDepthIntoZ)
{
    Build(false);
    const struct
    {
        const char* name;
        float offset, depthFactor, thicknessScale, depthScale;
        bool reversed;
        Math::Vec3 expected;
    } cases[] = {
        {"on the curve", 0, 0, 1, 1, false, Math::Vec3(10, 0, 0)},
        {"one thickness to the left", 1, 0, 1, 1, false, Math::Vec3(10, 2, 0)},
        {"reversed: to the right", 1, 0, 1, 1, true, Math::Vec3(10, -2, 0)},
        {"thickness scale", -0.5f, 0, 3, 1, false, Math::Vec3(10, -3, 0)},
        {"depth: half the depth per factor, scaled", 0, 1, 1, 1.5f, false, Math::Vec3(10, 0, 3)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Direction and scales are changed without rebuilding the curve, so they must take effect
        // when a point is deformed.
        m_Spline.Reversed = c.reversed;
        for (SplineNode& node : m_Spline.Nodes)
        {
            node.ThicknessScale = c.thicknessScale;
            node.DepthScale = c.depthScale;
        }
        Math::Vec3 position;
        m_Deformer.DeformPoint(c.offset, c.depthFactor, 0.5f, 0.01f, position);
        ExpectDeformedNear(position, c.expected);
    }
}

TEST_F(SplineDeformerTest, TheBandWidensAtARightAngle)
{
    Build(true);
    Math::Vec3 corner;
    Math::Vec3 position;
    m_Deformer.DeformPoint(0, 0, 0.5f, 0.01f, corner);
    // A plain offset of 2 would make the band narrower at the corner. Stretched by 1.41 along the
    // bisector it lands near (8, 2), which is 2 away from both legs.
    m_Deformer.DeformPoint(1, 0, 0.5f, 0.01f, position);
    ExpectDeformedNear(corner, Math::Vec3(10, 0, 0));
    // Along the corner's bisector, to the inside of the turn.
    EXPECT_NEAR(Math::Vec3::Dist(position, corner), 2.0f * 1.41f, 0.02f);
    EXPECT_NEAR(position.x, 10.0f - 2.0f * 1.41f / std::sqrt(2.0f), 0.02f);
    EXPECT_NEAR(position.y, 2.0f * 1.41f / std::sqrt(2.0f), 0.02f);
}

TEST_F(SplineDeformerTest, TorsionTurnsTheOffsetIntoDepthAboutTheCurvePoint)
{
    Build(false);
    // A quarter turn about the curve takes the offset of 2 from y to -z. It applies only when the
    // last argument asks for it: the plain call ignores the torsion of the same nodes.
    for (SplineNode& node : m_Spline.Nodes)
        node.Torsion = float(M_PI / 2);
    Math::Vec3 twisted;
    Math::Vec3 plain;
    m_Deformer.DeformPoint(1, 0, 0.5f, 0.01f, twisted, nullptr, nullptr, true);
    m_Deformer.DeformPoint(1, 0, 0.5f, 0.01f, plain);
    ExpectDeformedNear(twisted, Math::Vec3(10, 0, -2));
    ExpectDeformedNear(plain, Math::Vec3(10, 2, 0));

    // The normal's z is set before the twist, and its part along the tangent drops out.
    const Math::Vec3 up(0, 0, 1);
    Math::Vec3 normal;
    m_Deformer.DeformPoint(0, 0, 0.5f, 0.01f, twisted, &up, &normal, true);
    ExpectDeformedNear(normal, Math::Vec3(0, 1, 0));
    const Math::Vec3 along(1, 0, 0);
    // A normal that points along the curve has nothing left once that part is dropped, so the
    // result is zero and not a unit vector.
    m_Deformer.DeformPoint(0, 0, 0.5f, 0.01f, twisted, &along, &normal, true);
    ExpectDeformedNear(normal, Math::Vec3(0, 0, 0));
}

TEST_F(SplineDeformerTest, NormalsFollowTheCurve)
{
    Build(false);
    const struct
    {
        const char* name;
        Math::Vec3 in;
        bool flip, reversed;
        Math::Vec3 expected;
    } cases[] = {
        {"across stays across", Math::Vec3(0, 1, 0), false, false, Math::Vec3(0, 1, 0)},
        {"along the model is along the curve", Math::Vec3(1, 0, 0.5f), false, false, Math::Vec3(1, 0, 0.5f)},
        {"flipped", Math::Vec3(1, 0, 0.5f), true, false, Math::Vec3(-1, 0, 0.5f)},
        {"reversed, z kept", Math::Vec3(1, 1, 0.5f), false, true, Math::Vec3(-1, -1, 0.5f)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Spline.Reversed = c.reversed;
        Math::Vec3 position;
        // Starts with values no case expects, so a call that failed to write the normal would be
        // noticed.
        Math::Vec3 normal(9, 9, 9);
        m_Deformer.DeformPoint(0, 0, 0.5f, 0.01f, position, &c.in, &normal, false, c.flip);
        ExpectDeformedNear(normal, c.expected);
    }
}

TEST_F(SplineDeformerTest, ToWorldTakesTheSplineFrame)
{
    Build(false);
    Math::Mat4 moved;
    moved.SetPosition(Math::Vec3(1, 2, 3));
    m_Spline.SetTransform(moved);
    Math::Vec3 position;
    // In the spline's own frame the point is (10, 2, 2): one thickness to the left and half the
    // depth of 4. The spline's translation of (1, 2, 3) makes it (11, 4, 5).
    m_Deformer.DeformPointToWorld(1, 1, 0.5f, 0.01f, position);
    ExpectDeformedNear(position, Math::Vec3(11, 4, 5));
}

} // namespace
} // namespace Vorn
