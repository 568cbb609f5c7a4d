/*
 * Tests and collides circles against boxes, lines and other circles. The line and circle tests
 * hand their measurements to the matching collide function, which relies on them and does not test
 * again, while CollideBoxCircle does its own rejection. Normals point from the second shape to the
 * first, and depth is how far the two overlap along the normal.
 */
#include "PairColliders.h"

#include "Flatland/ContactList.h"
#include "Flatland/Geometry.h"

#include <algorithm>
#include <cmath>

namespace Flatland
{

namespace
{

LineCircleProjection Project(const Line& line, const Circle& circle)
{
    const Math::Vec2 r = circle.GetPosition() - line.GetStart();
    LineCircleProjection projection;
    projection.dn = line.GetNormal().Dot(r);
    projection.dt = line.GetDirection().Dot(r);
    // Between the ends this measures to the line's end, but endDistanceSq is read only when dt is
    // off the segment.
    const float along = projection.dt < 0.0f ? projection.dt : projection.dt - line.GetLength();
    projection.endDistanceSq = along * along + projection.dn * projection.dn;
    return projection;
}

} // namespace

void CollideBoxCircle(const Quad& box, const Circle& circle, ContactList& list)
{
    const Math::Vec2 bd = box.GetDirection();
    const Math::Vec2 bn = box.GetYAxis();
    const float hx = box.GetHalfExtent(0);
    const float hy = box.GetHalfExtent(1);
    const Math::Vec2 d = circle.GetPosition() - box.GetPosition();
    const float px = d.Dot(bd);
    const float py = d.Dot(bn);
    const float cx = std::clamp(px, -hx, hx);
    const float cy = std::clamp(py, -hy, hy);

    // Clamping changed nothing, so the centre is inside the box and has no outward direction of
    // its own; the nearest face supplies it. With hx = 2, hy = 1, px = 1.5, py = 0 and radius 0.5,
    // sx = 0.5 beats sy = 1 and the depth is 0.5 + 0.5 = 1.
    if (cx == px && cy == py)
    {
        const float sx = hx - std::fabs(px);
        const float sy = hy - std::fabs(py);
        if (sx <= sy)
            list.AddContact(circle.GetPosition(), px >= 0.0f ? -bd : bd, circle.GetRadius() + sx);
        else
            list.AddContact(circle.GetPosition(), py >= 0.0f ? -bn : bn, circle.GetRadius() + sy);
        return;
    }

    const Math::Vec2 nearest = box.GetPosition() + bd * cx + bn * cy;
    const Math::Vec2 v = circle.GetPosition() - nearest;
    const float distance = v.Length();
    const float depth = circle.GetRadius() - distance;
    if (depth < 0.0f)
        return;
    // A zero distance has no direction, so x stands in rather than dividing by zero.
    const Math::Vec2 direction = distance == 0.0f ? Math::Vec2(1.0f, 0.0f) : v / distance;
    list.AddContact(nearest, -direction, depth);
}

bool TestLineCircle(const Line& line, const Circle& circle, LineCircleProjection& projection)
{
    const float r = circle.GetRadius();
    projection = Project(line, circle);
    // Lines are one-sided: a centre behind the normal gives no contact.
    if (projection.dn < 0.0f || projection.dn > r)
        return false;
    if (projection.dt < -r || projection.dt > line.GetLength() + r)
        return false;
    if (projection.dt >= 0.0f && projection.dt <= line.GetLength())
        return true;
    // Past an end the corner decides. With length 10, radius 1, dt = 10.8 and dn = 0.8 both range
    // checks pass, but 0.64 + 0.64 = 1.28 exceeds 1.
    return projection.endDistanceSq <= r * r;
}

void CollideLineCircle(const Line& line, const Circle& circle, const LineCircleProjection& projection,
                       ContactList& list)
{
    if (projection.dt < 0.0f || projection.dt > line.GetLength())
    {
        const Math::Vec2 end = projection.dt < 0.0f ? line.GetStart() : line.GetEnd();
        const float distance = std::sqrt(projection.endDistanceSq);
        list.AddContact(end, (end - circle.GetPosition()) / distance, circle.GetRadius() - distance);
        return;
    }
    list.AddContact(line.GetStart() + line.GetDirection() * projection.dt, -line.GetNormal(),
                    circle.GetRadius() - projection.dn);
}

bool TestCircleCircle(const Circle& a, const Circle& b, float& distance)
{
    distance = (b.GetPosition() - a.GetPosition()).Length();
    return a.GetRadius() + b.GetRadius() >= distance;
}

void CollideCircleCircle(const Circle& a, const Circle& b, float distance, ContactList& list)
{
    const Math::Vec2 d = b.GetPosition() - a.GetPosition();
    if (distance == 0.0f)
    {
        list.AddContact(a.GetPosition(), Math::Vec2(-1.0f, 0.0f), a.GetRadius() + b.GetRadius());
        return;
    }
    const Math::Vec2 u = d / distance;
    // The point lies midway through the overlap. With radii 2 and 1 at distance 2.5 the overlap
    // runs from 1.5 to 2 along u, and (2.5 + 2 - 1) / 2 = 1.75.
    list.AddContact(a.GetPosition() + u * ((distance + a.GetRadius() - b.GetRadius()) * 0.5f), -u,
                    a.GetRadius() + b.GetRadius() - distance);
}

} // namespace Flatland
