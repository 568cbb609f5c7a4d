/*
 * Builds the wavy ground contour, whose top stays between y = 9 and 31, clear of the bottom at
 * -50.
 */
#include "support/Contours.h"

#include <cmath>

namespace TesselateTest
{

System::TVector<Math::Vec3> WavyGround(int pointCount)
{
    const int topCount = pointCount - 2;
    const float width = 600.0f;
    System::TVector<Math::Vec3> contour;
    for (int i = 0; i < topCount; ++i)
    {
        // Dividing by topCount - 1 puts the ends exactly at -300 and 300.
        const float x = -width / 2 + width * i / (topCount - 1);
        const float y = 20.0f + 8.0f * std::sin(x * 0.05f) + 3.0f * std::sin(x * 0.31f);
        contour.push_back(Math::Vec3(x, y, 0.0f));
    }
    contour.push_back(Math::Vec3(width / 2, -50.0f, 0.0f));
    contour.push_back(Math::Vec3(-width / 2, -50.0f, 0.0f));
    return contour;
}

} // namespace TesselateTest
