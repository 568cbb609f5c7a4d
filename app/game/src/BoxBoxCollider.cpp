/*
 * Finds whether two oriented rectangles overlap and builds up to two contacts between them.
 * TestBoxBox runs a separating axis test over the axes of both boxes and packs the axis of least
 * overlap, with its side, into a code. CollideBoxBox needs that code for the same pair in the same
 * order: the box owning the axis becomes the reference, and the facing side of the other box is
 * clipped against it. Contact normals point from b to a.
 */
#include "PairColliders.h"

#include "Flatland/ContactList.h"
#include "Flatland/Geometry.h"

#include <cmath>
#include <limits>

namespace Flatland
{

// The least separating axis: 0 A.d, 1 A.n, 2 B.d, 3 B.n, plus 4 when the centre offset projects onto it
// with 0 or more.
bool TestBoxBox(const Quad& a, const Quad& b, int& code)
{
    code = -1;
    const Math::Vec2 t = a.GetPosition() - b.GetPosition();
    const Math::Vec2 axes[4] = {a.GetDirection(), a.GetYAxis(), b.GetDirection(), b.GetYAxis()};
    const float ahx = a.GetHalfExtent(0);
    const float ahy = a.GetHalfExtent(1);
    const float bhx = b.GetHalfExtent(0);
    const float bhy = b.GetHalfExtent(1);
    const float c00 = std::fabs(axes[0].Dot(axes[2]));
    const float c01 = std::fabs(axes[0].Dot(axes[3]));
    const float c10 = std::fabs(axes[1].Dot(axes[2]));
    const float c11 = std::fabs(axes[1].Dot(axes[3]));
    // Each entry is the overlap along one axis: both boxes' half extents projected onto it, less
    // the centre distance. Two aligned squares of half extent 1, 1.5 apart along x, overlap by 1 +
    // 1 - 1.5 = 0.5 there and by 2 along y.
    const float separations[4] = {
        ahx + bhx * c00 + bhy * c01 - std::fabs(t.Dot(axes[0])),
        ahy + bhx * c10 + bhy * c11 - std::fabs(t.Dot(axes[1])),
        bhx + ahx * c00 + ahy * c10 - std::fabs(t.Dot(axes[2])),
        bhy + ahx * c01 + ahy * c11 - std::fabs(t.Dot(axes[3])),
    };
    float best = std::numeric_limits<float>::infinity();
    int least = 0;
    for (int i = 0; i < 4; ++i)
    {
        // An overlap of exactly 0 still counts as touching; code stays -1 on this exit.
        if (separations[i] < 0.0f)
            return false;
        if (separations[i] < best)
        {
            best = separations[i];
            least = i;
        }
    }
    code = t.Dot(axes[least]) >= 0.0f ? least + 4 : least;
    return true;
}

void CollideBoxBox(const Quad& a, const Quad& b, int code, ContactList& list)
{
    if (code < 0)
        return;
    const int axisIndex = code & 3;
    const bool referenceIsA = axisIndex < 2;
    const Quad& reference = referenceIsA ? a : b;
    const Quad& incident = referenceIsA ? b : a;
    // Reference axis 0 is the reference box's x axis, 1 its y axis.
    const int referenceAxis = axisIndex & 1;
    const Math::Vec2 axis = referenceAxis == 0 ? reference.GetDirection() : reference.GetYAxis();
    const Math::Vec2 normal = code < 4 ? -axis : axis;
    // Points out of the reference box towards the incident one, whichever of a and b that is.
    const Math::Vec2 faceNormal = referenceIsA ? -normal : normal;
    const float faceDistance = reference.GetHalfExtent(referenceAxis);
    const Math::Vec2 u = referenceAxis == 0 ? reference.GetYAxis() : reference.GetDirection();
    const float w = reference.GetHalfExtent(1 - referenceAxis);

    // The incident axis most nearly parallel to the reference axis gives the incident face.
    const int incidentAxis =
        std::fabs(axis.Dot(incident.GetDirection())) >= std::fabs(axis.Dot(incident.GetYAxis())) ? 0 : 1;
    const Math::Vec2 v = incident.GetAxis(incidentAxis);
    const Math::Vec2 offset = incident.GetPosition() - reference.GetPosition();
    const Math::Vec2 faceCentre = v.Dot(faceNormal) < 0.0f ? offset + v : offset - v;
    const Math::Vec2 e = incidentAxis == 0 ? incident.GetYAxis() : incident.GetDirection();
    const float faceHalfLength = incident.GetHalfExtent(1 - incidentAxis);
    // The incident axis chosen above is within 45 degrees of the reference axis, so |k| is at
    // least about 0.707 and can be divided by below.
    const float k = u.Dot(e);

    // Clip the incident face to the reference face's side planes at ±w along u.
    const float p = faceCentre.Dot(u);
    const float h = faceHalfLength * std::fabs(k);
    const float lo = p - h;
    const float hi = p + h;
    // Offsets along u from p, at most two of them. With w = 1, p = 0.5 and h = 1 the face spans
    // -0.5 to 1.5, which gives w - p = 0.5 at the side plane and -h = -1 at the end inside.
    float clips[4];
    int clipCount = 0;
    if (lo < w && w < hi)
        clips[clipCount++] = w - p;
    if (-w < lo && lo < w)
        clips[clipCount++] = -h;
    if (lo < -w && -w < hi)
        clips[clipCount++] = -w - p;
    if (-w < hi && hi < w)
        clips[clipCount++] = h;

    for (int i = 0; i < clipCount; ++i)
    {
        const Math::Vec2 point = faceCentre + e * (clips[i] / k);
        const float depth = faceDistance - faceNormal.Dot(point);
        if (depth >= 0.0f)
            list.AddContact(reference.GetPosition() + point, normal, depth);
    }
}

} // namespace Flatland
