// The rotation helpers: Euler angles of every order code against the matrix builder, the slerp's ends
// and hemispheres, each branch of the matrix-to-quaternion conversion, and the blended transform.
#include "Math/Mat3.h"
#include "Math/Mat4.h"
#include "Math/Quat.h"
#include "Vorn/Rotations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace RotationsTests
{

constexpr float Pi = 3.14159265358979f;

void ExpectSameMat3(const Math::Mat3& expected, const Math::Mat3& actual, const char* what)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(expected(r, c), actual(r, c), 2e-6f) << what << " element " << r << "," << c;
}

// The signs are compared as well. q and -q are the same rotation but fail here, which lets the
// slerp tests tell the hemispheres apart.
void ExpectSameQuat(const Math::Quat& expected, const Math::Quat& actual)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-6f);
    EXPECT_NEAR(expected.y, actual.y, 1e-6f);
    EXPECT_NEAR(expected.z, actual.z, 1e-6f);
    EXPECT_NEAR(expected.w, actual.w, 1e-6f);
}

TEST(EulerToQuat, EveryOrderCodeGivesTheRotationOfTheEulerMatrix)
{
    // The signs are mixed and some angles pass a quarter turn, such as -2.5 and 2.9, where a wrong
    // sign or swapped axis shows up. The last triple turns about one axis only.
    const Math::Vec3 triples[] = {{0.3f, -0.7f, 1.1f}, {-2.5f, 0.4f, 0.05f}, {1.2f, 2.9f, -1.6f}, {0.0f, 0.0f, 0.8f}};
    // 0 to 31 are all the values of a five-bit order code.
    for (unsigned order = 0; order < 32; ++order)
        for (const Math::Vec3& angles : triples)
        {
            Math::Quat q;
            Math::Quat& returned = Vorn::EulerToQuat(q, angles, order);
            EXPECT_EQ(&q, &returned);
            const std::string what = "order " + std::to_string(order) + " angles (" +
                                     std::to_string(angles.x) + ", " + std::to_string(angles.y) + ", " +
                                     std::to_string(angles.z) + ")";
            EXPECT_NEAR(1.0f, q.Dot(q), 1e-5f) << what;
            // The matrices are compared, not the quaternions, because either sign of q gives the
            // same matrix.
            ExpectSameMat3(Math::Mat4::FromEuler(angles, order).Get3x3Mat(), Math::Mat3::FromQuat(q),
                           what.c_str());
        }
}

// A turn of 1.3 gives sine and cosine of 0.65. This fixes the sign of the result too, which the
// matrix comparison above cannot see.
TEST(EulerToQuat, TurnAboutZInStaticOrderIsTheHalfAngleQuaternion)
{
    Math::Quat q;
    Vorn::EulerToQuat(q, Math::Vec3(0.0f, 0.0f, 1.3f), 0);
    ExpectSameQuat(Math::Quat(0.0f, 0.0f, std::sin(0.65f), std::cos(0.65f)), q);
}

TEST(SlerpQuat, EndsAndMiddleOfTheShorterArc)
{
    Math::Quat a, b, out;
    Vorn::EulerToQuat(a, Math::Vec3(0.0f, 0.0f, 0.2f), 0);
    Vorn::EulerToQuat(b, Math::Vec3(0.0f, 0.0f, 1.4f), 0);
    EXPECT_EQ(&out, &Vorn::SlerpQuat(out, 0.0f, a, b));
    ExpectSameQuat(a, out);
    Vorn::SlerpQuat(out, 1.0f, a, b);
    ExpectSameQuat(b, out);
    Vorn::SlerpQuat(out, 0.5f, a, b);
    // Halfway from 0.2 to 1.4 is a turn of 0.8, so the half angle is 0.4.
    ExpectSameQuat(Math::Quat(0.0f, 0.0f, std::sin(0.4f), std::cos(0.4f)), out);
}

TEST(SlerpQuat, OppositeHemispheresEndAtTheNegatedTarget)
{
    Math::Quat a, b, out;
    Vorn::EulerToQuat(a, Math::Vec3(0.0f, 0.0f, 0.3f), 0);
    Vorn::EulerToQuat(b, Math::Vec3(0.0f, 0.0f, 0.9f), 0);
    b = -b; // the same rotation, on the far side of the sphere
    Vorn::SlerpQuat(out, 1.0f, a, b);
    // The result stays in a's hemisphere: it ends at -b, the same rotation as b with the other
    // sign. Code that compares the components with b itself would see a difference.
    ExpectSameQuat(-b, out);
    // Halfway is the half turn, not a detour through the long way round.
    Vorn::SlerpQuat(out, 0.5f, a, b);
    // Halfway from 0.3 to 0.9 is 0.6, half angle 0.3, just as if b had not been negated.
    ExpectSameQuat(Math::Quat(0.0f, 0.0f, std::sin(0.3f), std::cos(0.3f)), out);
}

TEST(SlerpQuat, NearlyEqualRotationsBlendLinearly)
{
    const Math::Quat a(0.0f, 0.0f, 0.0f, 1.0f);
    Math::Quat out;
    // The angle between equal rotations is 0, and dividing by its sine would give NaN, which fails
    // the comparison.
    Vorn::SlerpQuat(out, 0.25f, a, a);
    ExpectSameQuat(a, out);
}

TEST(MatToQuat, EachBranchGivesBackTheMatrix)
{
    // The half turns have a trace of -1 and lead with the x, y or z diagonal element in turn.
    struct Case
    {
        const char* name;
        Math::Vec3 angles;
        int halfTurnAxis; // -1: not a half turn
    };
    // A half turn about x has the diagonal 1, -1, -1, so its largest element is the first; y and z
    // move the 1 along. The identity has trace 3.
    const Case cases[] = {
        {"identity, positive trace", {0.0f, 0.0f, 0.0f}, -1}, {"half turn about x", {Pi, 0.0f, 0.0f}, 0},
        {"half turn about y", {0.0f, Pi, 0.0f}, 1},           {"half turn about z", {0.0f, 0.0f, Pi}, 2},
        {"mixed, negative trace", {2.6f, -0.4f, 1.9f}, -1},
    };
    for (const Case& c : cases)
    {
        const Math::Mat3 m = Math::Mat4::FromEuler(c.angles, 0).Get3x3Mat();
        Math::Quat q;
        EXPECT_EQ(&q, &Vorn::MatToQuat(q, m));
        ExpectSameMat3(m, Math::Mat3::FromQuat(q), c.name);
        if (c.halfTurnAxis >= 0)
        {
            const float axis[3] = {q.x, q.y, q.z};
            // The sign is left open, since a half turn about an axis and about its opposite are
            // the same rotation.
            EXPECT_NEAR(1.0f, std::fabs(axis[c.halfTurnAxis]), 1e-5f) << c.name;
            EXPECT_NEAR(0.0f, q.w, 1e-5f) << c.name;
        }
    }
    Math::Quat identity;
    Vorn::MatToQuat(identity, Math::Mat3::Identity);
    // The matrix comparison would also accept w = -1; here w must be +1.
    ExpectSameQuat(Math::Quat(0.0f, 0.0f, 0.0f, 1.0f), identity);
}

TEST(InterpolateTransform, LerpsThePositionAndSlerpsTheRotation)
{
    const Math::Mat4 from(Math::Mat4::MakeRotation(Math::Vec3(0.0f, 0.0f, 0.4f)).Get3x3Mat(),
                          Math::Vec3(1.0f, 2.0f, 3.0f));
    const Math::Mat4 to(Math::Mat4::MakeRotation(Math::Vec3(0.0f, 0.0f, 1.6f)).Get3x3Mat(),
                        Math::Vec3(5.0f, -2.0f, 7.0f));
    struct Case
    {
        float t;
        float angle;
        Math::Vec3 position;
    };
    // At t = 0.25 the angle is 0.4 + 0.25 * 1.2 = 0.7, and the position moves a quarter of (4, -4,
    // 4) from (1, 2, 3) to (2, 1, 4).
    const Case cases[] = {{0.0f, 0.4f, {1.0f, 2.0f, 3.0f}}, {0.25f, 0.7f, {2.0f, 1.0f, 4.0f}},
                          {1.0f, 1.6f, {5.0f, -2.0f, 7.0f}}};
    for (const Case& c : cases)
    {
        Math::Mat4 out;
        EXPECT_EQ(&out, &Vorn::InterpolateTransform(out, from, to, c.t));
        const std::string what = "t " + std::to_string(c.t);
        ExpectSameMat3(Math::Mat4::MakeRotation(Math::Vec3(0.0f, 0.0f, c.angle)).Get3x3Mat(), out.Get3x3Mat(),
                       what.c_str());
        EXPECT_NEAR(c.position.x, out.GetPosition().x, 1e-5f) << what;
        EXPECT_NEAR(c.position.y, out.GetPosition().y, 1e-5f) << what;
        EXPECT_NEAR(c.position.z, out.GetPosition().z, 1e-5f) << what;
        // Compared exactly: the corner must be 1 itself, not a blend with rounding.
        EXPECT_EQ(1.0f, out(3, 3));
    }
}

} // namespace RotationsTests
