#include "Tesselator/Tesselator.h"

#include "ContourSplitter.h"
#include "EarClipper.h"
#include "FixedPoint.h"

#include "System/Log.h"

#include <cstddef>
#include <vector>

namespace Tesselator
{

namespace
{

bool ToFixedContour(const System::TVector<Math::Vec3>& contour, std::vector<FixedPoint>* out)
{
    out->resize(contour.size());
    for (size_t i = 0; i < contour.size(); ++i)
    {
        if (!ToFixedPoint(contour[i], &(*out)[i]))
            return false;
    }
    return true;
}

// Drops every point equal in x and y to the one before it (the last point counts as before the first);
// true when one was dropped. Rounding to the grid leaves such points where a contour was cut.
bool DropConsecutiveDuplicates(std::vector<FixedPoint>* contour)
{
    std::vector<FixedPoint> kept;
    kept.reserve(contour->size());
    for (const FixedPoint& point : *contour)
    {
        if (kept.empty() || point.x != kept.back().x || point.y != kept.back().y)
            kept.push_back(point);
    }
    while (kept.size() > 1 && kept.back().x == kept.front().x && kept.back().y == kept.front().y)
        kept.pop_back();
    if (kept.size() == contour->size())
        return false;
    contour->swap(kept);
    return true;
}

void ToFloatContour(const std::vector<FixedPoint>& contour, System::TVector<Math::Vec3>* out)
{
    out->resize(contour.size());
    for (size_t i = 0; i < contour.size(); ++i)
        (*out)[i] = ToFloatPoint(contour[i]);
}

} // namespace

bool Process(const System::TVector<Math::Vec3>& contour, System::TVector<Math::Vec3>& triangles)
{
    triangles.clear();
    std::vector<FixedPoint> points;
    if (!ToFixedContour(contour, &points))
        return false;
    std::vector<FixedPoint> produced;
    EarClipResult result = ClipEars(points, &produced);
    // Duplicates can block every ear of a contour that has them; without them the walk may pass.
    if (result == EarClipResult::NoEar && DropConsecutiveDuplicates(&points))
        result = ClipEars(points, &produced);
    if (result == EarClipResult::NoEar)
        Tprintf("WARNING> Tesselator: no ear left in a contour of %d points (it crosses or overlaps itself), "
                "no fill\n",
                static_cast<int>(points.size()));
    if (result != EarClipResult::Done)
        return false;
    ToFloatContour(produced, &triangles);
    return true;
}

void UpdateSimpleContours(System::TVector<Math::Vec3>& contour, const Math::Vec3& newPoint,
                          System::TVector<System::TVector<Math::Vec3>>& contours)
{
    if (contour.size() < 3)
        return;
    std::vector<FixedPoint> points;
    FixedPoint fixedNew;
    if (!ToFixedContour(contour, &points) || !ToFixedPoint(newPoint, &fixedNew))
        return;
    std::vector<std::vector<FixedPoint>> loops(contours.size());
    for (size_t i = 0; i < contours.size(); ++i)
    {
        if (!ToFixedContour(contours[i], &loops[i]))
            return;
    }

    SplitOffLoops(&points, fixedNew, &loops);

    ToFloatContour(points, &contour);
    contours.resize(loops.size());
    for (size_t i = 0; i < loops.size(); ++i)
        ToFloatContour(loops[i], &contours[i]);
}

} // namespace Tesselator
