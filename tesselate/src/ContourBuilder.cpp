#include "Tesselator/ContourBuilder.h"

#include "ContourSplitter.h"
#include "FixedPoint.h"
#include "SegmentGrid.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace Tesselator
{

namespace
{

// A search that meets more segments than this, once the outline is long, files the outline again in
// cells fitted to its segments.
constexpr size_t CrowdedSearch = 48;

int64_t LengthOf(const FixedPoint& a, const FixedPoint& b)
{
    return std::max(std::llabs(int64_t(b.x) - a.x), std::llabs(int64_t(b.y) - a.y));
}

// Cells of at least four times a typical segment (and one unit): a few segments each along a
// sampled outline, and a search grown by a cell reaches well past what the rounding of the
// crossing test can accept.
int CellShiftFor(int64_t typicalLength)
{
    const int64_t size = std::max<int64_t>(FixedOne, 4 * typicalLength);
    int shift = 12;
    while ((int64_t(1) << shift) < size && shift < 30)
        ++shift;
    return shift;
}

} // namespace

struct ContourBuilder::State
{
    // Each point as the next cut test reads it: points from firstRaw on are still as given,
    // the others as the float outline gives them back.
    std::vector<FixedPoint> points;
    System::TVector<Math::Vec3> outline;
    size_t firstRaw = 0;
    std::vector<std::vector<FixedPoint>> loops;
    std::unique_ptr<SegmentGrid> grid;
    // A point out of the fixed-point range stops every later cut, as it stops UpdateSimpleContours.
    bool frozen = false;
    std::vector<int> near;
    std::vector<Crossing> crossings;
    size_t refiledAt = 32; // segments when the grid was last filed again (the first time: at 64)

    void InsertSegment(size_t segment)
    {
        const FixedPoint& a = points[segment];
        const FixedPoint& b = points[segment + 1];
        if (!grid)
            grid = std::make_unique<SegmentGrid>(CellShiftFor(LengthOf(a, b)));
        grid->Insert(static_cast<int>(segment), a, b);
    }

    // The first segment gave the cells their size; an outline whose segments are much shorter crowds them.
    // Filed again only after it has doubled, so the refilings cost linear time in all.
    void RefileIfCrowded()
    {
        const size_t segments = points.size() - 1;
        if (near.size() <= CrowdedSearch || segments < 2 * refiledAt)
            return;
        std::vector<int64_t> lengths(segments);
        for (size_t k = 0; k < segments; ++k)
            lengths[k] = LengthOf(points[k], points[k + 1]);
        std::nth_element(lengths.begin(), lengths.begin() + segments / 2, lengths.end());
        grid = std::make_unique<SegmentGrid>(CellShiftFor(lengths[segments / 2]));
        for (size_t k = 0; k < segments; ++k)
            grid->Insert(static_cast<int>(k), points[k], points[k + 1]);
        refiledAt = segments;
    }

    void FindCrossings(const FixedPoint& newPoint)
    {
        const size_t n = points.size();
        crossings.clear();
        grid->FindNear(points[n - 1], newPoint, &near);
        RefileIfCrowded();
        for (const int segment : near)
        {
            if (static_cast<size_t>(segment) + 2 >= n)
                continue;
            Crossing crossing;
            crossing.segment = segment;
            if (FindCrossing(points[segment], points[segment + 1], points[n - 1], newPoint, &crossing.point))
                crossings.push_back(crossing);
        }
        std::sort(crossings.begin(), crossings.end(),
                  [](const Crossing& a, const Crossing& b) { return a.segment < b.segment; });
    }

    // UpdateSimpleContours hands the loops back as floats and reads them again next time.
    void CheckLoopsFrom(size_t first)
    {
        for (size_t i = first; i < loops.size(); ++i)
        {
            for (FixedPoint point : loops[i])
                frozen = !RoundTrip(&point) || frozen;
        }
    }

    void RoundOutline()
    {
        for (size_t k = firstRaw; k < points.size(); ++k)
        {
            outline[k] = ToFloatPoint(points[k]);
            frozen = !RoundTrip(&points[k]) || frozen;
        }
        firstRaw = points.size();
    }

    void Cut(const FixedPoint& newPoint)
    {
        FindCrossings(newPoint);
        if (crossings.empty())
        {
            RoundOutline();
            return;
        }
        const size_t loopsBefore = loops.size();
        CutLoops(&points, crossings, &loops);
        CheckLoopsFrom(loopsBefore);
        const size_t cutEnd = points.size() - 1; // the first crossing
        grid->RemoveFrom(crossings[0].segment);
        outline.resize(points.size());
        firstRaw = std::min(firstRaw, cutEnd);
        RoundOutline();
        InsertSegment(cutEnd - 1);
    }
};

ContourBuilder::ContourBuilder() : m_State(std::make_unique<State>()) {}

ContourBuilder::~ContourBuilder() = default;

void ContourBuilder::Add(const Math::Vec3& point)
{
    State& s = *m_State;
    FixedPoint fixed;
    if (!s.frozen && !ToFixedPoint(point, &fixed))
        s.frozen = true;
    if (!s.frozen && s.points.size() >= 3)
        s.Cut(fixed);
    s.outline.push_back(point);
    if (s.frozen)
        return;
    s.points.push_back(fixed);
    if (s.points.size() >= 2)
        s.InsertSegment(s.points.size() - 2);
}

const System::TVector<Math::Vec3>& ContourBuilder::Outline() const
{
    return m_State->outline;
}

System::TVector<System::TVector<Math::Vec3>> ContourBuilder::Contours() const
{
    System::TVector<System::TVector<Math::Vec3>> contours(m_State->loops.size());
    for (size_t i = 0; i < contours.size(); ++i)
    {
        for (const FixedPoint& point : m_State->loops[i])
            contours[i].push_back(ToFloatPoint(point));
    }
    return contours;
}

} // namespace Tesselator
