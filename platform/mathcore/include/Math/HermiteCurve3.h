#pragma once

// Piecewise cubic Hermite curve through n + 1 points, with two handles per point: the
// handle towards the previous point (the curve arrives along its negation) and the
// handle towards the next point (the curve leaves along it). The curve parameter t runs
// from 0 to 1 over the whole curve, each of the n segments taking an equal share 1/n.
// The curve keeps its own cubic coefficients and segment arc lengths, and a copy of the points and
// handles it was built from, for drawing.

#include "Math/AABB.h"
#include "Math/Vec3.h"

#include <vector>

namespace Math
{

// How Set prepares the arc lengths; every form but SI_NoInit measures them.
enum SplineInit
{
    SI_FullInit = 0,
    SI_LengthInit = 1,
    SI_SegmentLengthInit = 2,
    SI_NoInit = 3,
    SI_Last = 4
};

class HermiteCurve3
{
public:
    // Builds the curve from segmentCount + 1 points and 2 × (segmentCount + 1) handles
    // (for point i: handle 2i towards the previous point, 2i + 1 towards the next). The
    // arrays stay the caller's; the curve copies them. A segment count below 1 or a null
    // array clears the curve.
    void Set(int segmentCount, const Vec3* points, const Vec3* handles, SplineInit init);
    void Clear();

    // 0 when there is no curve.
    int GetSegmentCount() const { return static_cast<int>(m_Segments.size()); }
    // Point i (0 to the segment count) and its handles towards the previous and the next
    // point, as Set was given them; zero vectors for an index out of range.
    Vec3 GetPoint(int i) const;
    Vec3 GetInHandle(int i) const;
    Vec3 GetOutHandle(int i) const;
    // Total arc length, as measured by the last Set or ComputeSegmentLength.
    float GetLength() const { return m_Length; }
    // Arc length from the start to point i (0 to the segment count).
    float GetNodeArcLength(int i) const;
    // Measures every segment's arc length again (and the total).
    void ComputeSegmentLength();

    // Point and derivative (dP/dt for the whole-curve t) at t, clamped to [0, 1].
    void GetPosition(float t, Vec3& out) const;
    void GetTangent(float t, Vec3& out) const;

    // Arc length from the start to t, within tolerance.
    float ArcLength(float t, float tolerance) const;
    // The t at which the arc length from the start is arcLength (clamped to the curve),
    // refined by at most iterations Newton steps until within tolerance.
    float GetT(float arcLength, int iterations, float tolerance) const;
    // Distance from point to the nearest curve point at t >= start, found to within
    // tolerance (a distance); writes that point and its t. Returns -1 and writes nothing
    // when there is no curve.
    float ClosestPoint(const Vec3& point, Vec3& outPoint, float& outT, float tolerance, float start) const;

    // Bounds of the curve (its extremes, not of its handles); empty when there is no curve.
    AABB GetBoundingBox() const;

private:
    // One segment as the cubic a·u³ + b·u² + c·u + d of its local parameter u (0 to 1).
    struct Segment
    {
        Vec3 a, b, c, d;

        Vec3 At(float u) const;
        Vec3 DerivativeAt(float u) const;
        float ArcLength(float u0, float u1, float tolerance) const;

    private:
        float GaussLength(float u0, float u1) const;
        float AdaptiveLength(float u0, float u1, float whole, float tolerance, int depth) const;
    };

    // Segment index and local parameter of the whole-curve t.
    int Locate(float t, float& u) const;

    std::vector<Segment> m_Segments;
    std::vector<Vec3> m_Points;
    std::vector<Vec3> m_Handles;
    std::vector<float> m_SegmentLengths;
    float m_Length = 0.0f;
};

} // namespace Math
