/*
 * Checks the textured fill of a closed spline by rendering it on a recording rig and working out
 * its vertices a second way. The noise test compares SplineFillNoise with Cell, which derives one
 * lattice value from a seed. The fixture opens the rig, makes an untextured material and shapes a
 * closed curve, and Draw turns the recorded draws back into a vertex list. SampledArea measures
 * the expected outline from the curve alone. Cell reseeds generator 0, which is shared state, so
 * the noise test seeds it again before it compares draws.
 */
#include "New3D/MaterialManager.h"
#include "System/Random.h"
#include "Vorn/Spline.h"
#include "Vorn/SplinePieceFill.h"
#include "support/RenderRig.h"
#include "support/SplineShapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace Vorn
{
namespace
{

using Lit = New3D::DXDefaultVertices::Lit;

float Cell(std::int32_t i, std::int32_t j, std::uint32_t k)
{
    // The factors are multiplied as unsigned, so a negative i or j wraps instead of overflowing a
    // signed integer. Cells with equal products share a value: Cell(2, 3, 2) and Cell(3, 2, 2)
    // both seed with 12.
    Tsrand(static_cast<std::uint32_t>(i) * static_cast<std::uint32_t>(j) * k, 0);
    return static_cast<float>(Trand(0)) / 2147483648.0f;
}

TEST(SplineFillNoiseTest, CellsPairTheirWeightsWithTheNextColumnAndRowAndKeepTheSequence)
{
    // The cells are 10 units wide: (10, 20) expects the cell seeded with 2 * 3 * 2 = 12. At (15,
    // 20) that value is averaged with the one of seed 8, and at (10, 25) with the one of seed 6.
    // At (-10, -20) the first factor is 0, so the seed is 0.
    const struct
    {
        float X, Y;
        float Expected;
    } cases[] = {
        // On a cell corner the noise is the value of the cell one column and one row on.
        {10.0f, 20.0f, Cell(2, 3, 2)},
        // Half way along x: the two columns of row iy + 1.
        {15.0f, 20.0f, 0.5f * Cell(2, 3, 2) + 0.5f * Cell(2, 2, 2)},
        // Half way along y: the two rows of column ix + 1.
        {10.0f, 25.0f, 0.5f * Cell(2, 3, 2) + 0.5f * Cell(1, 3, 2)},
        // Truncation towards zero; the product wraps in 32 bits.
        {-10.0f, -20.0f, Cell(0, -1, 2)},
    };
    for (const auto& c : cases)
    {
        // Takes the first draw after seed 99, then seeds again, so the draw after the noise call
        // must give the same number. It would differ if the call left its own seeding behind.
        Tsrand(99, 0);
        const std::uint32_t expectedNext = Trand(0);
        Tsrand(99, 0);
        const float noise = SplineFillNoise(c.X, c.Y, 2);
        EXPECT_NEAR(noise, c.Expected, 1e-5f) << c.X << ", " << c.Y;
        EXPECT_GE(noise, 0.0f);
        EXPECT_LT(noise, 2.0f);
        EXPECT_EQ(Trand(0), expectedNext) << "the generator's sequence is left as it was";
    }
}

class SplinePieceFillTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Rig.Open());
        m_Rig.AddResourceManagers();
        New3D::MaterialSourceData source;
        source.SetName("fill");
        source.flags = New3D::MaterialSourceData::NoTexture | New3D::MaterialSourceData::DoubleSided;
        m_Material = New3D::MaterialManager::Inst()->CreateMaterial(source);
        PieceTest::ShapeSpline(m_Spline, PieceTest::CirclePoints(6, 20.0f), true);
    }

    // The vertices the batch draws, and the number of draws.
    std::vector<Lit> Draw(LitDrawBatch& batch, size_t* draws)
    {
        // Entries of earlier renders would otherwise be counted as draws of this batch.
        m_Rig.Recorder().ClearLog();
        batch.Render();
        std::vector<Lit> vertices;
        const auto logged = m_Rig.Draws();
        *draws = logged.size();
        for (const D3D8::LoggedEntry* draw : logged)
        {
            // The log keeps vertices as raw bytes, so the count comes from the byte size and the
            // copy goes through memcpy, each draw appended after the ones before it.
            const size_t count = draw->vertices.size() / sizeof(Lit);
            const size_t first = vertices.size();
            vertices.resize(first + count);
            std::memcpy(vertices.data() + first, draw->vertices.data(), count * sizeof(Lit));
        }
        return vertices;
    }

    RenderTest::RenderRig m_Rig;
    System::EntityId m_Material = 0;
    Spline m_Spline;
};

// The area of the polygon of the curve's samples, each one unit to the right of the curve.
float SampledArea(const Math::HermiteCurve3& curve)
{
    const int samples = 4 * curve.GetSegmentCount();
    std::vector<Math::Vec3> points;
    for (int i = 0; i < samples; ++i)
    {
        Math::Vec3 p;
        Math::Vec3 g;
        curve.GetPosition(static_cast<float>(i) / static_cast<float>(samples), p);
        curve.GetTangent(static_cast<float>(i) / static_cast<float>(samples), g);
        // The vector (-g.y, g.x) points left of the tangent, so subtracting it steps right: with
        // tangent (1, 0, 0) the point moves from (x, y) to (x, y - 1).
        points.push_back(p - Math::Vec3(-g.y, g.x, g.z).Normalized());
    }
    float area = 0.0f;
    for (size_t i = 0; i < points.size(); ++i)
    {
        const Math::Vec3& a = points[i];
        // The modulo joins the last sample to the first. Parameter 1 itself is not sampled,
        // because on a closed curve it is the same place as 0.
        const Math::Vec3& b = points[(i + 1) % points.size()];
        area += a.x * b.y - b.x * a.y;
    }
    // The shoelace sum is negative for a clockwise outline, so the sign is dropped.
    return std::fabs(area) / 2.0f;
}

TEST_F(SplinePieceFillTest, WithoutNoiseTheTextureIsAScaledAndTurnedCopyOfThePlane)
{
    SplineFillOptions options;
    options.Material = m_Material;
    options.Depth = 6.0f;
    options.RotationDegrees = 30.0f;
    options.ScaleX = 2.0f;
    options.ScaleY = 0.5f;
    const std::unique_ptr<LitDrawBatch> batch = BuildSplineFill(m_Spline.Curve, options);
    size_t draws = 0;
    const std::vector<Lit> vertices = Draw(*batch, &draws);
    EXPECT_EQ(draws, 1u) << "one state change";
    ASSERT_FALSE(vertices.empty());
    ASSERT_EQ(vertices.size() % 3, 0u);
    EXPECT_EQ(batch->GetMaxVertices(), vertices.size()) << "sized for the triangles produced";

    const float c = std::cos(30.0f * 3.14159265f / 180.0f);
    const float s = std::sin(30.0f * 3.14159265f / 180.0f);
    float area = 0.0f;
    for (size_t v = 0; v < vertices.size(); ++v)
    {
        const Lit& lit = vertices[v];
        // Half the depth of 6: the fill lies flat on the front side.
        EXPECT_EQ(lit.z, 3.0f);
        EXPECT_EQ(lit.nx, 0.0f);
        EXPECT_EQ(lit.ny, 0.0f);
        EXPECT_EQ(lit.nz, 1.0f);
        // One texture repeat spans 50 units before scaling. The point (50, 0) gives u0 = 2 and v0
        // = 0, and the turn by 30 degrees makes that u = 1.732 and v = -1.
        const float u0 = lit.x / 50.0f * 2.0f;
        const float v0 = lit.y / 50.0f * 0.5f;
        EXPECT_FLOAT_EQ(lit.u, u0 * c - v0 * s);
        EXPECT_FLOAT_EQ(lit.v, -(v0 * c + u0 * s));
        // On the third vertex of each triangle its signed area is added. A clockwise triangle
        // would subtract, so the sum matches only if the winding is right as well as the coverage.
        if (v % 3 == 2)
        {
            const Lit& a = vertices[v - 2];
            const Lit& b = vertices[v - 1];
            area += ((b.x - a.x) * (lit.y - a.y) - (lit.x - a.x) * (b.y - a.y)) / 2.0f;
        }
    }
    // The whole outline is filled, in counter-clockwise triangles.
    EXPECT_NEAR(area, SampledArea(m_Spline.Curve), 0.01f * area);
}

TEST_F(SplinePieceFillTest, NoiseMovesTheTextureNotThePositions)
{
    SplineFillOptions plain;
    plain.Material = m_Material;
    SplineFillOptions noisy = plain;
    noisy.Random = 1.0f;
    size_t draws = 0;
    // The temporary batch lives until the end of the full expression, so it is still there while
    // Draw renders it.
    const std::vector<Lit> a = Draw(*BuildSplineFill(m_Spline.Curve, plain), &draws);
    const std::vector<Lit> b = Draw(*BuildSplineFill(m_Spline.Curve, noisy), &draws);
    ASSERT_EQ(a.size(), b.size());
    int moved = 0;
    for (size_t v = 0; v < a.size(); ++v)
    {
        EXPECT_EQ(a[v].x, b[v].x);
        EXPECT_EQ(a[v].y, b[v].y);
        // With Random at 1 the shift is the noise less a half, times 10: a noise of 0.7 moves u by
        // 2.
        const float expectedU = a[v].u + (SplineFillNoise(a[v].x, a[v].y, 2) - 0.5f) * 10.0f;
        EXPECT_NEAR(b[v].u, expectedU, 1e-4f);
        moved += a[v].u != b[v].u;
    }
    // Without this the test would also pass if both fills had the same texture coordinates and the
    // noise were a constant half.
    EXPECT_GT(moved, 0);
}

} // namespace
} // namespace Vorn
