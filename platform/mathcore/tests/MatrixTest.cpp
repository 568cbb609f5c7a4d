/*
 * Fixes the matrix conventions by comparing results with hand-computed values and with equivalent
 * products. Vectors are rows multiplied from the left, so in a * b the matrix a acts first, the
 * rows hold the frame's axes and the fourth row holds its position. On that base the tests check
 * inverses, camera frames, projections with depth from 0 to 1, scaling, shear and Euler angles in
 * both directions. Several inputs are degenerate on purpose, to pin the fallback results.
 */
#include "MathTestHelpers.h"

#include "Math/Mat3.h"
#include "Math/Mat4.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Math;
using MathTest::Near;
using MathTest::Pi;

namespace
{

Mat4 Translation(const Vec3& t)
{
    // This relies on a default-constructed matrix being the identity, so setting the position
    // leaves a pure translation.
    Mat4 m;
    m.SetPosition(t);
    return m;
}

// Counter-clockwise quarter turn about z for row vectors: x goes to y.
const Mat4 QuarterTurnZ(0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);

} // namespace

TEST(Mat4, ProductAppliesLeftMatrixFirst)
{
    const Mat4 move = Translation(Vec3(1, 0, 0));
    // The origin first moves to (1, 0, 0) and then turns to (0, 1, 0). In the other order the turn
    // leaves the origin where it is and only the move shows.
    EXPECT_TRUE(Near(Vec3(0, 1, 0), (move * QuarterTurnZ).TransformPoint(Vec3::Zero)));
    EXPECT_TRUE(Near(Vec3(1, 0, 0), (QuarterTurnZ * move).TransformPoint(Vec3::Zero)));

    const Mat4 a = Mat4::MakeRotation(Vec3(0.3f, -0.2f, 0.9f)) * Translation(Vec3(4, 5, 6));
    const Mat4 b = Mat4::MakeRotation(Vec3(-1.1f, 0.4f, 0.2f)) * Translation(Vec3(-2, 1, 3));
    const Vec3 p(1.5f, -2.5f, 0.5f);
    EXPECT_TRUE(Near(b.TransformPoint(a.TransformPoint(p)), (a * b).TransformPoint(p), 1e-4f));
}

TEST(Mat4, PointsTakeTranslationVectorsDoNot)
{
    const Mat4 m = QuarterTurnZ * Translation(Vec3(10, 20, 30));
    EXPECT_TRUE(Near(Vec3(10, 21, 30), m.TransformPoint(Vec3(1, 0, 0))));
    EXPECT_TRUE(Near(Vec3(0, 1, 0), m.TransformVector(Vec3(1, 0, 0))));
    EXPECT_TRUE(Near(Vec3(0, 1, 0), m.RotateVector(Vec3(1, 0, 0))));
    // A Vec4 made from a Vec3 alone has w = 1 and picks up the fourth row. With w = 0 the
    // translation drops out, which matches TransformVector.
    EXPECT_TRUE(Near(Vec4(10, 21, 30, 1), Vec4(Vec3(1, 0, 0)) * m));
    EXPECT_TRUE(Near(Vec4(0, 1, 0, 0), Vec4(Vec3(1, 0, 0), 0.0f) * m));
    EXPECT_EQ(Vec3(10, 20, 30), m.GetPosition());
    EXPECT_EQ(Vec4(10, 20, 30, 1), m.GetVector4(3));
}

TEST(Mat4, InversesUndoTheTransform)
{
    struct Case
    {
        Vec3 angles, scale, position;
    };
    const Case cases[] = {
        {{0, 0, 0}, {1, 1, 1}, {0, 0, 0}},
        {{0, 0, 1.2f}, {1, 1, 1}, {5, -3, 2}},
        {{0.4f, -1.3f, 2.8f}, {1, 1, 1}, {-100, 40, 7}},
        {{0.4f, -1.3f, 2.8f}, {2, 0.5f, 3}, {1, 2, 3}},
        {{0, 3.14159f, 0}, {-1, 1, 1}, {0, -3, 0}},
    };
    for (const Case& c : cases)
    {
        // Scale acts before the rotation and the translation after it. The inverse is tried on
        // both sides, and the last case mirrors x, so a negative determinant is covered too.
        const Mat4 m = Mat4::FromEuler(c.angles, 0).Scale(c.scale) * Translation(c.position);
        EXPECT_TRUE(Near(Mat4::Identity, m * m.Inversed(), 1e-4f));
        EXPECT_TRUE(Near(Mat4::Identity, m.Inversed() * m, 1e-4f));
        // InversedRotTrans is compared only for frames without scale, where it must agree with the
        // general inverse.
        if (c.scale == Vec3::One)
        {
            EXPECT_TRUE(Near(m.Inversed(), m.InversedRotTrans(), 1e-4f));
            EXPECT_TRUE(Near(Mat4::Identity, m * m.InversedRotTrans(), 1e-4f));
        }
    }
}

TEST(Mat4, LocalTransformFromWorldAndParent)
{
    // local × parent = world, so local = world × parent⁻¹.
    const Mat4 parent = Mat4::MakeRotation(Vec3(0, 0, 0.7f)) * Translation(Vec3(3, 1, 0));
    const Mat4 local = Mat4::MakeRotation(Vec3(0, 0, -0.2f)) * Translation(Vec3(0, 2, 0));
    const Mat4 world = local * parent;
    EXPECT_TRUE(Near(local, world * parent.InversedRotTrans(), 1e-5f));
}

TEST(Mat4, SingularInverseIsIdentity)
{
    Mat4 flat;
    // Flattening y makes the determinant zero, so no inverse exists. The zero tolerance below
    // demands the exact identity as the result.
    flat.Scale(Vec3(1, 0, 1));
    EXPECT_TRUE(Near(Mat4::Identity, flat.Inversed(), 0.0f));
}

TEST(Mat4, LookatBuildsTheCameraFrame)
{
    struct Case
    {
        Vec3 target, eye, up;
        Vec3 x, y, z;
    };
    const Case cases[] = {
        // The game's cameras: above the level looking down, +x on the right.
        {{0, 0, 0}, {0, 0, 10}, {0, 1, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}},
        // Below it looking up, +x is on the left.
        {{0, 0, 0}, {0, 0, -10}, {0, 1, 0}, {-1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{0, 0, 0}, {10, 0, 0}, {0, 1, 0}, {0, 0, -1}, {0, 1, 0}, {-1, 0, 0}},
        {{0, 0, 5}, {0, 5, 5}, {0, 0, 1}, {-1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
        // Only the part of up across the view counts, not its length or its part along it.
        {{3, 0, 4}, {0, 0, 0}, {1.2f, 2, 1.6f}, {-0.8f, 0, 0.6f}, {0, 1, 0}, {0.6f, 0, 0.8f}},
    };
    for (const Case& c : cases)
    {
        // Row 2 is the unit direction from eye to target, row 1 the part of up across it, and row
        // 0 is z × y. In the last case z is (0.6, 0, 0.8) and up is 2z plus (0, 2, 0), which
        // leaves y = (0, 1, 0) and x = (-0.8, 0, 0.6).
        const Mat4 m = Mat4::MakeLookat(c.target, c.eye, c.up);
        EXPECT_TRUE(Near(c.x, m.GetVector(0)));
        EXPECT_TRUE(Near(c.y, m.GetVector(1)));
        EXPECT_TRUE(Near(c.z, m.GetVector(2)));
        EXPECT_EQ(c.eye, m.GetPosition());
    }
}

TEST(Mat4, ViewFromLookatPutsTheTargetAheadOnTheAxis)
{
    const Vec3 eye(10, 0, 0);
    const Mat4 m = Mat4::MakeLookat(Vec3::Zero, eye, Vec3::Up);
    const Vec3 x = m.GetVector(0), y = m.GetVector(1), z = m.GetVector(2);
    // The inverse of a rigid frame, written out: the axes become columns and the last row is minus
    // each axis dotted with the eye. Here z is (-1, 0, 0), so -z·eye is 10 and the target lands 10
    // units ahead.
    const Mat4 view(x.x, y.x, z.x, 0, x.y, y.y, z.y, 0, x.z, y.z, z.z, 0, -x.Dot(eye), -y.Dot(eye),
                    -z.Dot(eye), 1);
    // Hand-computed view for this eye: world -z is the view's right, +y its up, -x its depth.
    EXPECT_TRUE(Near(Mat4(0, 0, -1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 10, 1), view));
    EXPECT_TRUE(Near(view, m.InversedRotTrans()));
    EXPECT_TRUE(Near(Vec3(0, 0, 10), view.TransformPoint(Vec3::Zero)));
}

TEST(Mat4, LookatWithDegenerateInputStaysAViewFrame)
{
    // With the eye on the target there is no direction to normalise, and the frame looks along
    // Forward instead.
    const Mat4 same = Mat4::MakeLookat(Vec3(1, 2, 3), Vec3(1, 2, 3), Vec3::Up);
    EXPECT_TRUE(Near(Vec3::Forward, same.GetVector(2)));
    // Up is parallel to the view here and cannot fix the roll, so the checks cover only the view
    // direction, the unit right-angled axes and the handedness.
    const Mat4 alongUp = Mat4::MakeLookat(Vec3(0, 10, 0), Vec3::Zero, Vec3::Up);
    const Mat3 r = alongUp.GetRotationMat();
    EXPECT_TRUE(Near(Vec3::Up, r.GetVector(2)));
    EXPECT_TRUE(Near(Mat3::Identity, r * r.Transposed()));
    // r times its transpose is also the identity for a frame of the other handedness. This line
    // tells them apart: the camera frame has z = y × x.
    EXPECT_TRUE(Near(r.GetVector(2), r.GetVector(1).Cross(r.GetVector(0))));
}

TEST(Mat4, TheViewFromLookatShowsTheWorldUnmirrored)
{
    // Seen from above with +y up, +x lies right of the centre and a triangle turning counter-clockwise
    // in the level plane turns counter-clockwise on the screen.
    const Vec3 eye(0, 0, 10);
    const Mat4 view = Mat4::MakeLookat(Vec3::Zero, eye, Vec3::Up).InversedRotTrans();
    const Mat4 viewProjection = view * Mat4::MakeProj(1.0f, 1.0f, 0.1f, 100.0f);
    const auto screen = [&viewProjection](const Vec3& p)
    {
        // The divide by w turns the clip position into screen coordinates with x to the right and
        // y up.
        const Vec4 clip = Vec4(p) * viewProjection;
        return Vec2(clip.x / clip.w, clip.y / clip.w);
    };
    EXPECT_GT(screen(Vec3(1, 0, 0)).x, 0.0f);
    EXPECT_GT(screen(Vec3(0, 1, 0)).y, 0.0f);
    const Vec2 a = screen(Vec3(0, 0, 0)), b = screen(Vec3(1, 0, 0)), c = screen(Vec3(0, 1, 0));
    // A positive cross product means a, b, c run counter-clockwise. A mirrored view would make it
    // negative.
    EXPECT_GT((b - a).Cross(c - a), 0.0f);
}

TEST(Mat4, LookatAlongAnAxis)
{
    // Look axis Z: the camera frame with the world up.
    EXPECT_TRUE(Near(Mat4::MakeLookat(Vec3(3, 1, 4), Vec3(0, 1, 0), Vec3::Up),
                     Mat4::MakeLookat(Vec3(3, 1, 4), Vec3(0, 1, 0), V3_Z)));
    // Look axis Y in the level plane: rows (t × forward, t, forward), as rope rings are built.
    const Vec3 t = Vec3(3, 4, 0).Normalized();
    // The direction (3, 4, 0) / 5 goes into row 1 instead of row 2, and row 0 becomes (0.8, -0.6,
    // 0). This frame and the one for axis X have x × y = z, the opposite handedness to the camera
    // frame.
    const Mat4 ring = Mat4::MakeLookat(Vec3(4, 6, 2), Vec3(1, 2, 2), V3_Y);
    EXPECT_TRUE(Near(t.Cross(Vec3::Forward), ring.GetVector(0)));
    EXPECT_TRUE(Near(t, ring.GetVector(1)));
    EXPECT_TRUE(Near(Vec3::Forward, ring.GetVector(2)));
    EXPECT_EQ(Vec3(1, 2, 2), ring.GetPosition());
    // Look axis X.
    const Mat4 side = Mat4::MakeLookat(Vec3(0, 0, 5), Vec3::Zero, V3_X);
    EXPECT_TRUE(Near(Vec3(0, 0, 1), side.GetVector(0)));
    EXPECT_TRUE(Near(Vec3(0, 1, 0), side.GetVector(1)));
    EXPECT_TRUE(Near(Vec3(-1, 0, 0), side.GetVector(2)));
}

TEST(Mat4, PerspectiveMatchesHandComputedMatrix)
{
    // The height scale is 1 / tan(π/4) = 1 and the width scale is half that for an aspect of 2.
    // Depth uses 101 / (101 - 1) = 1.01, so z = 1 gives 0 and z = 101 gives (102.01 - 1.01) / 101
    // = 1.
    const Mat4 p = Mat4::MakeProj(Pi / 2, 2.0f, 1.0f, 101.0f);
    EXPECT_TRUE(Near(Mat4(0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1.01f, 1, 0, 0, -1.01f, 0), p));
    const auto depth = [&p](float z)
    {
        const Vec4 clip = Vec4(Vec3(0, 0, z)) * p;
        return clip.z / clip.w;
    };
    EXPECT_NEAR(0.0f, depth(1.0f), 1e-6f);
    EXPECT_NEAR(1.0f, depth(101.0f), 1e-6f);
    // At distance 1 the visible half height is 1 and the half width 2, so this point is the top
    // right corner of the near plane.
    const Vec4 edge = Vec4(Vec3(2, 1, 1)) * p;
    EXPECT_TRUE(Near(Vec3(1, 1, 0), edge.ToVec3() / edge.w));
}

TEST(Mat4, OrthoMapsTheBoxToClipSpace)
{
    // The 2D overlay: pixels with the origin top left.
    const Mat4 screen = Mat4::MakeOrtho(0, 799, 599, 0, -1.1f, 1.1f);
    EXPECT_TRUE(Near(Vec3(-1, 1, 0.5f), screen.TransformPoint(Vec3(0, 0, 0))));
    EXPECT_TRUE(Near(Vec3(1, -1, 0.5f), screen.TransformPoint(Vec3(799, 599, 0))));
    EXPECT_TRUE(Near(Vec3(0, 0, 1), screen.TransformPoint(Vec3(399.5f, 299.5f, 1.1f))));
    const Mat4 unit = Mat4::MakeOrtho(0, 1, 0, 1, -1, 0);
    EXPECT_TRUE(Near(Mat4(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, -1, -1, 1, 1), unit));
}

TEST(Mat4, ScaleActsInTheFramesOwnSpace)
{
    Mat4 m = QuarterTurnZ * Translation(Vec3(5, 6, 7));
    // Each axis row is multiplied by its own factor and the position stays put, the same as
    // putting the scale matrix on the left of the product.
    m.Scale(Vec3(2, 3, 4));
    EXPECT_TRUE(Near(Vec3(0, 2, 0), m.GetVector(0)));
    EXPECT_TRUE(Near(Vec3(-3, 0, 0), m.GetVector(1)));
    EXPECT_TRUE(Near(Vec3(0, 0, 4), m.GetVector(2)));
    EXPECT_EQ(Vec3(5, 6, 7), m.GetPosition());
    EXPECT_TRUE(Near(Mat4::GetScaleMat(Vec3(2, 3, 4)) * QuarterTurnZ * Translation(Vec3(5, 6, 7)), m));
    // Scale changes the matrix it is called on, so the shared Identity is copied first.
    EXPECT_TRUE(Near(Mat4::GetScaleMat(Vec3(1.2f, 1.2f, 1.2f)), Mat4(Mat4::Identity).Scale(1.2f)));
}

TEST(Mat4, ShearLeansEachAxisWithTheNext)
{
    Mat4 m;
    // The shear is cyclic: x gains 0.1 of y, y gains 0.2 of z, and z gains 0.3 of x.
    m.SetShear(Vec3(0.1f, 0.2f, 0.3f));
    EXPECT_TRUE(Near(Vec3(0.1f, 1, 0), m.TransformPoint(Vec3(0, 1, 0))));
    EXPECT_TRUE(Near(Vec3(0, 0.2f, 1), m.TransformPoint(Vec3(0, 0, 1))));
    EXPECT_TRUE(Near(Vec3(1, 0, 0.3f), m.TransformPoint(Vec3(1, 0, 0))));
}

TEST(Mat4, RotationPartAndTRS)
{
    const Mat3 r = Mat4::MakeRotation(Vec3(0.1f, 0.2f, 0.3f)).GetRotationMat();
    const Mat4 m(r, Vec3(1, 2, 3));
    EXPECT_TRUE(Near(r, m.Get3x3Mat()));
    Mat4 replaced = Translation(Vec3(1, 2, 3));
    // Only the rotation part is replaced. The position must survive exactly, as the zero tolerance
    // below requires.
    replaced.SetRotationMat(r);
    EXPECT_TRUE(Near(m, replaced, 0.0f));
    // FromTRS takes translation, rotation, scale, but the scale is applied first and the
    // translation last, as the product below spells out.
    const Mat4 trs = Mat4::FromTRS(Vec3(1, 2, 3), Quat::FromAxisAngle(Vec3::Forward, 0.5f), Vec3(2, 2, 2));
    EXPECT_TRUE(Near(Mat4::GetScaleMat(Vec3(2, 2, 2)) * Mat4::MakeRotation(Vec3(0, 0, 0.5f)) *
                         Translation(Vec3(1, 2, 3)),
                     trs));
}

TEST(Mat4, EulerMatrixIsShoemakesStaticXYZ)
{
    const float x = 0.4f, y = -0.7f, z = 1.1f;
    const float cx = std::cos(x), sx = std::sin(x), cy = std::cos(y), sy = std::sin(y), cz = std::cos(z),
                sz = std::sin(z);
    // These are the entries of Rz·Ry·Rx as written for column vectors, used here with row vectors,
    // so positive angles turn the opposite way. With x = y = 0 the first row is (cos z, -sin z,
    // 0): +x goes towards -y, against the direction of QuarterTurnZ.
    const Mat4 expected(cy * cz, sy * sx * cz - cx * sz, sy * cx * cz + sx * sz, 0, //
                        cy * sz, sy * sx * sz + cx * cz, sy * cx * sz - sx * cz, 0, //
                        -sy, cy * sx, cy * cx, 0,                                   //
                        0, 0, 0, 1);
    EXPECT_TRUE(Near(expected, Mat4::FromEuler(Vec3(x, y, z), 0)));
    // The old position checks that the output overload overwrites the whole matrix. It also
    // returns a reference to that same matrix.
    Mat4 out = Translation(Vec3(9, 9, 9));
    EXPECT_EQ(&out, &Mat4::FromEuler(out, Vec3(x, y, z), 0));
    EXPECT_TRUE(Near(expected, out));
    // A half turn about Y, as the swallower flips its mouth.
    EXPECT_TRUE(
        Near(Mat4(-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1), Mat4::FromEuler(Vec3(0, Pi, 0), 0)));
}

TEST(Mat4, PositiveRotationAboutZTurnsMinusXTowardPlusY)
{
    // A canon barrel at angle a points along (-cos a, sin a).
    for (const float a : {0.0f, 0.3f, 1.0f, -0.8f})
        EXPECT_TRUE(Near(Vec3(-std::cos(a), std::sin(a), 0),
                         Mat4::MakeRotation(Vec3(0, 0, a)).TransformVector(Vec3(-1, 0, 0))));
}

TEST(Mat3, ToEulerReadsBackEveryOrder)
{
    // The middle angle 0.7 has neither a zero sine nor a zero cosine, which keeps both the
    // repeated-axis and the three-axis orders away from gimbal lock.
    const Vec3 angles(0.3f, 0.7f, -0.4f);
    // Shoemake's codes: bit 0 frame, bit 1 repetition, bit 2 parity, bits 3-4 first axis.
    for (uint32_t axis = 0; axis < 3; ++axis)
        for (uint32_t low = 0; low < 8; ++low)
        {
            // Three axes times eight low values cover 24 orders, for example axis 2 with low 5
            // gives 21.
            const uint32_t order = axis << 3 | low;
            const Mat3 r = Mat4::FromEuler(angles, order).GetRotationMat();
            Vec3 back;
            EXPECT_EQ(&back, &Mat3::ToEuler(back, r, order));
            // The rotations are compared first because different angle triples can describe the
            // same one.
            EXPECT_TRUE(Near(r, Mat4::FromEuler(back, order).GetRotationMat())) << "order " << order;
            // Repeated odd orders give the other, equivalent triple (the middle angle negated).
            if ((low & 6u) != 6u)
            {
                EXPECT_TRUE(Near(angles, back, 1e-5f)) << "order " << order;
            }
        }
}

TEST(Mat3, ToEulerOfPlanarRotations)
{
    // The angles stay within ±π, so each has one planar reading and must come back unchanged.
    for (const float a : {0.0f, 0.5f, -2.0f, 3.0f})
    {
        Vec3 e;
        Mat3::ToEuler(e, Mat4::FromEuler(Vec3(0, 0, a), 0).GetRotationMat(), 0);
        EXPECT_TRUE(Near(Vec3(0, 0, a), e));
    }
    // Gimbal lock (y = pi/2): z is 0 and x takes the whole turn about the locked axis.
    const Mat3 lockedRotation = Mat4::FromEuler(Vec3(0.3f, Pi / 2, 0.2f), 0).GetRotationMat();
    // With y at π/2 the matrix depends only on x - z, here 0.3 - 0.2. With z set to 0, x therefore
    // comes back as about 0.1, and the test compares rotations instead of the original angles.
    Vec3 locked;
    Mat3::ToEuler(locked, lockedRotation, 0);
    EXPECT_EQ(0.0f, locked.z);
    EXPECT_TRUE(Near(lockedRotation, Mat4::FromEuler(locked, 0).GetRotationMat(), 1e-3f));
}

TEST(Mat3, SetGetAndRowProduct)
{
    Mat3 m;
    m.Set(1, 2, 3, 4, 5, 6, 7, 8, 10);
    float e[9];
    m.Get(e);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(i < 8 ? float(i + 1) : 10.0f, e[i]);
    EXPECT_EQ(Vec3(4, 5, 6), m.GetVector(1));
    EXPECT_EQ(6.0f, m(1, 2));
    EXPECT_EQ(Vec3(4, 5, 6), Vec3(0, 1, 0) * m);
    // A row vector weights the rows: row 0 plus twice row 1 gives (9, 12, 15).
    EXPECT_EQ(Vec3(1 + 8, 2 + 10, 3 + 12), Vec3(1, 2, 0) * m);
    EXPECT_EQ(Vec3(2, 5, 8), m.Transposed().GetVector(1));
}

TEST(Mat3, OrthonormalizedKeepsXAndStraightensTheRest)
{
    Mat3 m;
    // Row 0 only loses its length. Row 1 drops its part along x, so (1, 3, 0) becomes (0, 3, 0)
    // and then (0, 1, 0), and what remains for row 2 is the z axis.
    m.Set(2, 0, 0, 1, 3, 0, 5, 5, 5);
    const Mat3 o = m.Orthonormalized();
    EXPECT_TRUE(Near(Vec3(1, 0, 0), o.GetVector(0)));
    EXPECT_TRUE(Near(Vec3(0, 1, 0), o.GetVector(1)));
    EXPECT_TRUE(Near(Vec3(0, 0, 1), o.GetVector(2)));
}
