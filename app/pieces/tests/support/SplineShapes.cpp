/*
 * Prepares splines for tests: ShapeSpline rebuilds a given spline from points, and CirclePoints
 * supplies points for round ones.
 */
#include "support/SplineShapes.h"

#include <cmath>

namespace PieceTest
{

void ShapeSpline(Vorn::Spline& spline, const std::vector<Math::Vec3>& points, bool closed, float thickness,
                 float depth)
{
    spline.Nodes.clear();
    spline.Closed = closed;
    spline.Thickness = thickness;
    spline.Depth = depth;
    for (const Math::Vec3& point : points)
    {
        Vorn::SplineNode* node = spline.AppendNode();
        node->Position = point;
        node->TangentMode = Vorn::STM_Auto;
    }
    // Tangents wait for a second pass, when the nodes and the Closed flag are set; the curve is
    // rebuilt last, from the finished nodes.
    for (int i = 0; i < spline.GetNodeCount(); ++i)
        spline.ComputeNodeTangents(i);
    spline.RebuildCurve();
}

std::vector<Math::Vec3> CirclePoints(int count, float radius)
{
    std::vector<Math::Vec3> points;
    for (int i = 0; i < count; ++i)
    {
        // Four points lie at 0, 90, 180 and 270 degrees. The first is not repeated at the end, so
        // a full ring needs a closed spline.
        const float angle = 6.2831853f * static_cast<float>(i) / static_cast<float>(count);
        points.emplace_back(radius * std::cos(angle), radius * std::sin(angle), 0.0f);
    }
    return points;
}

} // namespace PieceTest
