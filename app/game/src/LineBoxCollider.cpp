#include "PairColliders.h"

#include "Flatland/Collide.h"
#include "Flatland/ContactList.h"
#include "Flatland/Geometry.h"

#include <cmath>

namespace Flatland
{

namespace
{

// How far a shallow corner may lie beyond the line's end limits and still count.
constexpr float EndTolerance = 0.1f;
// Depth given to a crossing of a box edge, where no corner or end says how deep the box is.
constexpr float CrossingDepth = 0.5f;

// A contact where the line's end lies inside the box, pushing along the box face nearest the end unless
// that face points against the end's own normal.
void AddEndContact(const Math::Vec2& end, const Math::Vec2& endNormal, const Quad& box, ContactList& list)
{
    const Math::Vec2 m = -endNormal;
    const Math::Vec2 r = end - box.GetPosition();
    const Math::Vec2 bd = box.GetDirection();
    const Math::Vec2 bn = box.GetYAxis();
    const float lx = r.Dot(bd);
    const float ly = r.Dot(bn);
    const float ox = box.GetHalfExtent(0) - std::fabs(lx);
    const float oy = box.GetHalfExtent(1) - std::fabs(ly);
    if (oy <= ox)
    {
        if (oy < 0.0f)
            return;
        const Math::Vec2 f = ly <= 0.0f ? -bn : bn;
        list.AddContact(end, f.Dot(m) > 0.0f ? f : m, oy);
    }
    else
    {
        if (ox < 0.0f)
            return;
        const Math::Vec2 f = lx <= 0.0f ? -bd : bd;
        list.AddContact(end, f.Dot(m) > 0.0f ? f : m, ox);
    }
}

} // namespace

bool TestLineBox(const Quad& a, const Quad& b)
{
    return BoundsOverlapStrictly(a, b);
}

void CollideLineBox(const Line& line, const Quad& box, ContactList& list)
{
    const Math::Vec2 p0 = line.GetStart();
    const Math::Vec2 p1 = line.GetEnd();
    const Math::Vec2& normal = line.GetNormal();
    const bool boxOnNormalSide = normal.Dot(box.GetPosition() - p0) >= 0.0f;

    if (boxOnNormalSide)
    {
        for (int k = 0; k < 4; ++k)
        {
            const Math::Vec2& corner = box.GetCorner(k);
            const float dn = normal.Dot(corner - p0);
            if (dn >= 0.0f)
                continue;
            const float penetration = -dn;
            if (!(penetration < box.GetHalfExtent(0) && penetration < box.GetHalfExtent(1)))
                continue;
            const float a = line.GetEndLimitA().Dot(corner - p0);
            const float b = line.GetEndLimitB().Dot(corner - p1);
            const bool shallow = dn >= -EndTolerance;
            const bool pastStart = a >= 0.0f || (shallow && a >= -EndTolerance);
            const bool beforeEnd = b <= 0.0f || (shallow && b <= EndTolerance);
            if (pastStart && beforeEnd)
                list.AddContact(corner, -normal, penetration);
        }
    }

    AddEndContact(p0, line.GetStartNormal(), box, list);
    AddEndContact(p1, line.GetEndNormal(), box, list);

    if (list.GetCount() > 0 || !boxOnNormalSide)
        return;
    for (int k = 0; k < 4; ++k)
    {
        const Math::Vec2& c = box.GetCorner(k);
        const Math::Vec2& next = box.GetCorner((k + 1) % 4);
        float t = 0.0f;
        float u = 0.0f;
        if (IntersectSegments(p0, p1 - p0, c, next - c, t, u) && t >= 0.0f && t <= 1.0f && u >= 0.0f &&
            u <= 1.0f)
        {
            list.AddContact(p0 + (p1 - p0) * t, -normal, CrossingDepth);
        }
    }
}

} // namespace Flatland
