/*
 * Checks how CameraData::Blend mixes two camera records at a parameter t. Pose builds the records,
 * WidthRule works out the expected field of view independently, and a table of cases compares the
 * blended angle with either the plain interpolation or the width rule. Separate tests cover the
 * two ends of the blend, the up vector and the Zmin and Zmax distances.
 */
#include "Cam/CameraData.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <ostream>
#include <string>

namespace
{

using Cam::CameraData;
using Math::Vec3;

CameraData Pose(const Vec3& position, const Vec3& lookat, float fov)
{
    CameraData pose;
    pose.Position = position;
    pose.Lookat = lookat;
    pose.Up = Vec3::Up;
    pose.FOV = fov;
    pose.Zmax = 512.0f;
    pose.Zmin = 0.1f;
    return pose;
}

// The field of view through the half-widths at the look-at distance, worked in double.
double WidthRule(const CameraData& from, const CameraData& to, const CameraData& blended, double t)
{
    // Half the view width at the look-at point is tan(FOV / 2) times the distance: an angle of 0.5
    // at distance 10 gives about 2.55.
    const double wFrom = std::tan(from.FOV * 0.5) * Vec3::Dist(from.Position, from.Lookat);
    const double wTo = std::tan(to.FOV * 0.5) * Vec3::Dist(to.Position, to.Lookat);
    // The distance is that of the blended pose, so a blended eye on its look-at point makes this a
    // division by zero.
    return 2.0 * std::atan((wFrom + (wTo - wFrom) * t) / Vec3::Dist(blended.Position, blended.Lookat));
}

struct FovCase
{
    const char* Name;
    CameraData From;
    CameraData To;
    float T;
    // The plain interpolation of the angles, or the width rule.
    bool ThroughWidth;
};

void PrintTo(const FovCase& c, std::ostream* os)
{
    *os << c.Name;
}

const FovCase kFovCases[] = {
    {"differing by exactly the float 0.1", Pose({0, 0, 10}, {}, 0.0f), Pose({0, 0, 20}, {}, 0.1f), 0.5f,
     false},
    {"1.4 and 1.5 differ by more as floats", Pose({0, 0, 10}, {}, 1.4f), Pose({0, 0, 20}, {}, 1.5f), 0.5f,
     true},
    {"equal angles at other distances", Pose({0, 0, 10}, {}, 1.0f), Pose({40, 0, 0}, {}, 1.0f), 0.5f, false},
    {"negative t is not clamped", Pose({0, 0, 10}, {}, 0.5f), Pose({0, 0, 20}, {}, 1.0f), -0.5f, true},
    {"eye on the look-at point: the angle", Pose({0, 0, 10}, {}, 0.5f), Pose({0, 0, -10}, {}, 1.0f), 0.5f,
     false},
};

class BlendFov : public ::testing::TestWithParam<FovCase>
{
};

TEST_P(BlendFov, FollowsItsRule)
{
    const FovCase& c = GetParam();
    CameraData out;
    CameraData::Blend(c.From, c.To, &out, c.T);
    if (c.ThroughWidth)
    {
        EXPECT_NEAR(out.FOV, WidthRule(c.From, c.To, out, c.T), 1e-6);
    }
    else
    {
        EXPECT_FLOAT_EQ(out.FOV, c.From.FOV + (c.To.FOV - c.From.FOV) * c.T);
    }
    // Each case is one where the other rule gives another angle.
    const double plain = c.From.FOV + (c.To.FOV - c.From.FOV) * c.T;
    // Half way between z = 10 and z = -10 the distance is zero, and the width rule has no value to
    // compare.
    if (Vec3::Dist(out.Position, out.Lookat) > 0.0f)
    {
        EXPECT_GT(std::fabs(WidthRule(c.From, c.To, out, c.T) - plain), 1e-3);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, BlendFov, ::testing::ValuesIn(kFovCases),
                         [](const ::testing::TestParamInfo<FovCase>& info)
                         {
                             std::string name = info.param.Name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

TEST(Blend, HalfWayFromHalfARadianToOneIsNotThreeQuarters)
{
    CameraData out;
    CameraData::Blend(Pose({0, 0, 10}, {}, 0.5f), Pose({5, 0, 10}, {5, 0, 0}, 1.0f), &out, 0.5f);
    // All three poses look from a distance of 10, so the distances cancel and only the mean of the
    // two tangents is left.
    EXPECT_NEAR(out.FOV, 2.0 * std::atan((std::tan(0.25) + std::tan(0.5)) / 2.0), 1e-6);
    EXPECT_NEAR(out.FOV, 0.7624, 1e-4);
}

TEST(Blend, TheEndsGiveEachRecord)
{
    CameraData from = Pose({1, 2, 3}, {4, 5, 6}, 0.5f);
    from.Up = Vec3(1, 0, 0);
    from.Zmax = 100.0f;
    from.Zmin = 1.0f;
    CameraData to = Pose({-7, 8, 9}, {0, 1, -2}, 1.2f);
    to.Zmax = 300.0f;
    to.Zmin = 0.5f;
    for (float t : {0.0f, 1.0f})
    {
        SCOPED_TRACE(t);
        const CameraData& end = t == 0.0f ? from : to;
        CameraData out;
        CameraData::Blend(from, to, &out, t);
        EXPECT_EQ(out.Position, end.Position);
        EXPECT_EQ(out.Lookat, end.Lookat);
        EXPECT_EQ(out.Up, end.Up);
        EXPECT_EQ(out.Zmax, end.Zmax);
        EXPECT_EQ(out.Zmin, end.Zmin);
        // Through tan and atan: the last bit may differ.
        EXPECT_FLOAT_EQ(out.FOV, end.FOV);
    }
}

TEST(Blend, UpIsInterpolatedNotRenormalisedAndDistancesLinearly)
{
    CameraData from = Pose({}, {0, 0, 1}, 1.0f);
    CameraData to = Pose({}, {0, 0, 1}, 1.0f);
    to.Up = Vec3(1, 0, 0);
    to.Zmax = 1024.0f;
    to.Zmin = 0.3f;
    CameraData out;
    CameraData::Blend(from, to, &out, 0.5f);
    // Half way between (0, 1, 0) and (1, 0, 0) the vector has a length of about 0.707, and it is
    // left that way.
    EXPECT_EQ(out.Up, Vec3(0.5f, 0.5f, 0.0f));
    EXPECT_EQ(out.Zmax, 768.0f);
    EXPECT_FLOAT_EQ(out.Zmin, 0.2f);
}

} // namespace
