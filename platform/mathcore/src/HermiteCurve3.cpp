/*
 * Evaluates and measures a chain of cubic segments built from points and their handles. Set turns
 * each pair of neighbouring points into polynomial coefficients, and Locate maps the curve
 * parameter t (0 to 1, shared equally among the segments) to a segment and its local u. Lengths
 * come from adaptive quadrature of the speed. GetT and GetNodeArcLength rely on the lengths stored
 * by ComputeSegmentLength, whereas ArcLength integrates afresh.
 */
#include "Math/HermiteCurve3.h"

#include <algorithm>
#include <cmath>

namespace Math
{
namespace
{

// Tolerance of the stored segment lengths, in curve units.
const float MeasureTolerance = 0.0001f;
// Recursion limit of the adaptive quadrature: 2^12 pieces per segment at most.
const int MaxQuadratureDepth = 12;
// Coarse samples per segment before the closest-point search narrows down.
const int ClosestPointSamples = 16;

} // namespace

Vec3 HermiteCurve3::Segment::At(float u) const
{
    return ((a * u + b) * u + c) * u + d;
}

Vec3 HermiteCurve3::Segment::DerivativeAt(float u) const
{
    return (a * (3.0f * u) + b * 2.0f) * u + c;
}

float HermiteCurve3::Segment::ArcLength(float u0, float u1, float tolerance) const
{
    return AdaptiveLength(u0, u1, GaussLength(u0, u1), tolerance, 0);
}

// Five-point Gauss-Legendre estimate over [u0, u1].
float HermiteCurve3::Segment::GaussLength(float u0, float u1) const
{
    // Nodes and weights belong to the interval -1 to 1, where the weights add up to 2; half and
    // mid carry them over to [u0, u1].
    static const float nodes[5] = {0.0f, -0.5384693101f, 0.5384693101f, -0.9061798459f, 0.9061798459f};
    static const float weights[5] = {0.5688888889f, 0.4786286705f, 0.4786286705f, 0.2369268851f,
                                     0.2369268851f};
    const float half = (u1 - u0) * 0.5f;
    const float mid = (u0 + u1) * 0.5f;
    float sum = 0.0f;
    for (int i = 0; i < 5; ++i)
        sum += weights[i] * DerivativeAt(mid + half * nodes[i]).Length();
    return sum * half;
}

// whole is the caller's estimate for the same range, passed down so that it is not computed again.
// The range is split until its two halves agree with it; each half gets half the tolerance, so the
// allowed errors still add up to the original one.
float HermiteCurve3::Segment::AdaptiveLength(float u0, float u1, float whole, float tolerance,
                                             int depth) const
{
    const float mid = (u0 + u1) * 0.5f;
    const float left = GaussLength(u0, mid);
    const float right = GaussLength(mid, u1);
    if (depth >= MaxQuadratureDepth || std::fabs(left + right - whole) <= tolerance)
        return left + right;
    return AdaptiveLength(u0, mid, left, tolerance * 0.5f, depth + 1) +
           AdaptiveLength(mid, u1, right, tolerance * 0.5f, depth + 1);
}

// Expects segmentCount + 1 points and two handles per point, the incoming one first. The arrays
// must not be this curve's own storage, which is cleared before they are read. Bad arguments leave
// the curve empty.
void HermiteCurve3::Set(int segmentCount, const Vec3* points, const Vec3* handles, SplineInit init)
{
    Clear();
    if (segmentCount < 1 || points == nullptr || handles == nullptr)
        return;
    m_Segments.resize(segmentCount);
    for (int s = 0; s < segmentCount; ++s)
    {
        const Vec3& p0 = points[s];
        const Vec3& p1 = points[s + 1];
        const Vec3& m0 = handles[2 * s + 1];
        // The handle towards the previous point points backwards along the curve.
        const Vec3 m1 = -handles[2 * s + 2];
        // Coefficients of the cubic that runs from p0 to p1 with end derivatives m0 and m1. On one
        // axis, p0 = 0, p1 = 1 and m0 = m1 = 1 give a = b = 0 and c = 1, a steady run.
        m_Segments[s] = {p0 * 2.0f + m0 - p1 * 2.0f + m1, p0 * -3.0f - m0 * 2.0f + p1 * 3.0f - m1, m0, p0};
    }
    m_Points.assign(points, points + segmentCount + 1);
    m_Handles.assign(handles, handles + 2 * (segmentCount + 1));
    // With SI_NoInit the lengths stay zero, and GetT and GetNodeArcLength return 0 until
    // ComputeSegmentLength is called.
    m_SegmentLengths.assign(segmentCount, 0.0f);
    if (init != SI_NoInit)
        ComputeSegmentLength();
}

void HermiteCurve3::Clear()
{
    m_Segments.clear();
    m_Points.clear();
    m_Handles.clear();
    m_SegmentLengths.clear();
    m_Length = 0.0f;
}

Vec3 HermiteCurve3::GetPoint(int i) const
{
    return i >= 0 && i < static_cast<int>(m_Points.size()) ? m_Points[i] : Vec3::Zero;
}

Vec3 HermiteCurve3::GetInHandle(int i) const
{
    return i >= 0 && i < static_cast<int>(m_Points.size()) ? m_Handles[2 * i] : Vec3::Zero;
}

Vec3 HermiteCurve3::GetOutHandle(int i) const
{
    return i >= 0 && i < static_cast<int>(m_Points.size()) ? m_Handles[2 * i + 1] : Vec3::Zero;
}

float HermiteCurve3::GetNodeArcLength(int i) const
{
    // An index past the last node gives the whole length, a negative one 0.
    const int end = std::clamp(i, 0, GetSegmentCount());
    float length = 0.0f;
    for (int s = 0; s < end; ++s)
        length += m_SegmentLengths[s];
    return length;
}

void HermiteCurve3::ComputeSegmentLength()
{
    m_Length = 0.0f;
    for (size_t s = 0; s < m_Segments.size(); ++s)
    {
        m_SegmentLengths[s] = m_Segments[s].ArcLength(0.0f, 1.0f, MeasureTolerance);
        m_Length += m_SegmentLengths[s];
    }
}

void HermiteCurve3::GetPosition(float t, Vec3& out) const
{
    if (m_Segments.empty())
    {
        out = Vec3::Zero;
        return;
    }
    float u;
    const int s = Locate(t, u);
    out = m_Segments[s].At(u);
}

void HermiteCurve3::GetTangent(float t, Vec3& out) const
{
    if (m_Segments.empty())
    {
        out = Vec3::Zero;
        return;
    }
    float u;
    const int s = Locate(t, u);
    // Chain rule: u runs through 0 to 1 once per segment, so it changes segment-count times as
    // fast as t.
    out = m_Segments[s].DerivativeAt(u) * static_cast<float>(m_Segments.size());
}

float HermiteCurve3::ArcLength(float t, float tolerance) const
{
    if (m_Segments.empty())
        return 0.0f;
    float u;
    const int segment = Locate(t, u);
    float length = 0.0f;
    // The tolerance applies to each segment separately, so the error of the sum can grow with
    // their number.
    for (int s = 0; s < segment; ++s)
        length += m_Segments[s].ArcLength(0.0f, 1.0f, tolerance);
    return length + m_Segments[segment].ArcLength(0.0f, u, tolerance);
}

float HermiteCurve3::GetT(float arcLength, int iterations, float tolerance) const
{
    const int count = GetSegmentCount();
    if (count == 0 || m_Length <= 0.0f)
        return 0.0f;
    float local = std::clamp(arcLength, 0.0f, m_Length);
    int segment = 0;
    // Stopping at the last segment absorbs any rounding remainder. With lengths 2 and 3, an arc
    // length of 4 leaves local = 2 in segment 1, and the search starts at u = 2/3.
    while (segment < count - 1 && local > m_SegmentLengths[segment])
        local -= m_SegmentLengths[segment++];
    const float segmentLength = m_SegmentLengths[segment];
    // A segment without length would divide by zero below; its start stands for all of it.
    if (segmentLength <= 0.0f)
        return static_cast<float>(segment) / static_cast<float>(count);
    const Segment& cubic = m_Segments[segment];
    // Newton on the arc length, kept inside a shrinking bracket so that it cannot run off.
    float u = std::min(local / segmentLength, 1.0f);
    float lo = 0.0f;
    float hi = 1.0f;
    for (int i = 0; i < iterations; ++i)
    {
        // Measuring ten times finer than the stop test keeps quadrature error from deciding it.
        const float error = cubic.ArcLength(0.0f, u, tolerance * 0.1f) - local;
        if (std::fabs(error) <= tolerance)
            break;
        (error > 0.0f ? hi : lo) = u;
        const float speed = cubic.DerivativeAt(u).Length();
        // The speed is the derivative of arc length by u, hence the Newton step. At zero speed, or
        // when the step leaves the bracket, the midpoint is used instead.
        float next = speed > 0.0f ? u - error / speed : 0.5f * (lo + hi);
        if (!(next > lo && next < hi))
            next = 0.5f * (lo + hi);
        u = next;
    }
    return (static_cast<float>(segment) + u) / static_cast<float>(count);
}

// Searches from start to the end of the curve and returns the distance to the point found. An
// empty curve returns -1 and leaves outPoint and outT unset.
float HermiteCurve3::ClosestPoint(const Vec3& point, Vec3& outPoint, float& outT, float tolerance,
                                  float start) const
{
    if (m_Segments.empty())
        return -1.0f;
    start = std::clamp(start, 0.0f, 1.0f);
    const auto positionAt = [this](float t)
    {
        Vec3 p;
        GetPosition(t, p);
        return p;
    };
    const auto distanceSq = [&](float t) { return (positionAt(t) - point).LengthSq(); };
    const int samples = ClosestPointSamples * GetSegmentCount();
    const float step = (1.0f - start) / static_cast<float>(samples);
    float bestT = start;
    float best = distanceSq(start);
    for (int i = 1; i <= samples; ++i)
    {
        const float t = std::min(1.0f, start + step * static_cast<float>(i));
        const float d = distanceSq(t);
        // The strict comparison keeps the earliest of equally near samples.
        if (d < best)
        {
            best = d;
            bestT = t;
        }
    }
    // Ternary search around the best sample until the bracket is shorter than the tolerance.
    float lo = std::max(start, bestT - step);
    float hi = std::min(1.0f, bestT + step);
    // The bracket is measured as a distance in space, not in t, to match the tolerance's unit.
    // Each round keeps two thirds of it, and the cap ends the loop if rounding stops it from
    // shrinking.
    for (int i = 0; i < 64 && (positionAt(hi) - positionAt(lo)).Length() > tolerance * 0.5f; ++i)
    {
        const float t1 = lo + (hi - lo) / 3.0f;
        const float t2 = hi - (hi - lo) / 3.0f;
        if (distanceSq(t1) < distanceSq(t2))
            hi = t2;
        else
            lo = t1;
    }
    const float refinedT = 0.5f * (lo + hi);
    // The bracket may hold more than one minimum, so the refined value is taken only when it beats
    // the best sample.
    if (distanceSq(refinedT) < best)
        bestT = refinedT;
    outT = bestT;
    outPoint = positionAt(bestT);
    return (outPoint - point).Length();
}

AABB HermiteCurve3::GetBoundingBox() const
{
    AABB box;
    for (const Segment& segment : m_Segments)
    {
        // On each axis a cubic has its extremes at the segment's ends or where its derivative is
        // zero, so these points are enough for a tight box.
        box.Extend(segment.At(0.0f));
        box.Extend(segment.At(1.0f));
        // Interior extremes: roots of the derivative 3a·u² + 2b·u + c on each axis.
        for (int axis = 0; axis < 3; ++axis)
        {
            const float qa = 3.0f * segment.a[axis];
            const float qb = 2.0f * segment.b[axis];
            const float qc = segment.c[axis];
            float roots[2];
            int count = 0;
            if (qa == 0.0f)
            {
                // The derivative is linear here: x = u - u² has qb = -2 and qc = 1, so its root is
                // u = 0.5, where x peaks at 0.25. If qb is zero too, the axis has no interior
                // extreme.
                if (qb != 0.0f)
                    roots[count++] = -qc / qb;
            }
            else
            {
                const float discriminant = qb * qb - 4.0f * qa * qc;
                if (discriminant >= 0.0f)
                {
                    const float root = std::sqrt(discriminant);
                    roots[count++] = (-qb + root) / (2.0f * qa);
                    roots[count++] = (-qb - root) / (2.0f * qa);
                }
            }
            // Roots outside the open interval lie off the segment and would only inflate the box;
            // the ends are already in.
            for (int r = 0; r < count; ++r)
                if (roots[r] > 0.0f && roots[r] < 1.0f)
                    box.Extend(segment.At(roots[r]));
        }
    }
    return box;
}

// Needs at least one segment, which the callers check first. With four segments, t = 0.6 gives x =
// 2.4, so segment 2 and u = 0.4.
int HermiteCurve3::Locate(float t, float& u) const
{
    const int count = GetSegmentCount();
    const float x = std::clamp(t, 0.0f, 1.0f) * static_cast<float>(count);
    // At t = 1 x equals count, one past the last index; the cap selects the last segment with u =
    // 1.
    const int s = std::min(static_cast<int>(x), count - 1);
    u = x - static_cast<float>(s);
    return s;
}

} // namespace Math
