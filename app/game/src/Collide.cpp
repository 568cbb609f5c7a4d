/*
 * Dispatches a pair of geometries to the test and collider for their types. TestPair stores the
 * pair's kind and whatever the test measured in a PairTest, and CollideTested switches on that
 * kind, so it must get the PairTest filled for the same two geometries in the same order.
 * Colliders exist for one order of each mixed pair; the other order goes through CollideExchanged.
 * Collide chains both steps, while callers that want to stop between them use the two directly.
 */
#include "Flatland/Collide.h"

#include "PairColliders.h"

#include "Flatland/ContactList.h"
#include "Flatland/Geometry.h"

namespace Flatland
{

namespace
{

// The casts are unchecked, so the caller must have matched GetType first. Lines are passed through
// here too, as quads.
const Quad& AsQuad(const Geometry& g)
{
    return static_cast<const Quad&>(g);
}

const Line& AsLine(const Geometry& g)
{
    return static_cast<const Line&>(g);
}

const Circle& AsCircle(const Geometry& g)
{
    return static_cast<const Circle&>(g);
}

// Calls a collider with the pair the other way round; the normals still point from the list's second
// object to its first.
template <typename Collider, typename First, typename Second>
void CollideExchanged(Collider collider, const First& first, const Second& second, ContactList& list)
{
    list.ToggleSwapped();
    collider(first, second, list);
    // Toggling back leaves the list as the caller set it.
    list.ToggleSwapped();
}

} // namespace

bool BoundsOverlap(const Geometry& a, const Geometry& b)
{
    PairTest test;
    return TestPair(a, b, test);
}

void Collide(const Geometry& a, const Geometry& b, ContactList& list)
{
    if (!BoundsOverlapStrictly(a, b))
        return;
    // The colliders take the test's values; a test that fails still works them all out.
    PairTest test;
    TestPair(a, b, test);
    // A box test that failed leaves boxAxis at -1, on which CollideBoxBox adds nothing.
    CollideTested(a, b, test, list);
}

bool TestPair(const Geometry& a, const Geometry& b, PairTest& test)
{
    // The kind depends on the order: types 2 and 1 give 2 * 3 + 1 = 7, types 1 and 2 give 5.
    test.kind = a.GetType() * 3 + b.GetType();
    switch (test.kind)
    {
    case GeometryBox * 3 + GeometryBox:
    case GeometryLine * 3 + GeometryLine:
        return TestBoxBox(AsQuad(a), AsQuad(b), test.boxAxis);
    case GeometryBox * 3 + GeometryLine:
        return TestLineBox(AsQuad(b), AsQuad(a));
    case GeometryLine * 3 + GeometryBox:
        return TestLineBox(AsQuad(a), AsQuad(b));
    case GeometryLine * 3 + GeometryCircle:
        return TestLineCircle(AsLine(a), AsCircle(b), test.lineCircle);
    case GeometryCircle * 3 + GeometryLine:
        return TestLineCircle(AsLine(b), AsCircle(a), test.lineCircle);
    case GeometryCircle * 3 + GeometryCircle:
        return TestCircleCircle(AsCircle(a), AsCircle(b), test.circleDistance);
    default: // box and circle: the collider decides
        return true;
    }
}

void CollideTested(const Geometry& a, const Geometry& b, const PairTest& test, ContactList& list)
{
    switch (test.kind)
    {
    case GeometryBox * 3 + GeometryBox:
    case GeometryLine * 3 + GeometryLine:
        CollideBoxBox(AsQuad(a), AsQuad(b), test.boxAxis, list);
        break;
    case GeometryBox * 3 + GeometryLine:
        CollideExchanged(CollideLineBox, AsLine(b), AsQuad(a), list);
        break;
    case GeometryBox * 3 + GeometryCircle:
        CollideBoxCircle(AsQuad(a), AsCircle(b), list);
        break;
    case GeometryLine * 3 + GeometryBox:
        CollideLineBox(AsLine(a), AsQuad(b), list);
        break;
    case GeometryLine * 3 + GeometryCircle:
        CollideLineCircle(AsLine(a), AsCircle(b), test.lineCircle, list);
        break;
    case GeometryCircle * 3 + GeometryBox:
        CollideExchanged(CollideBoxCircle, AsQuad(b), AsCircle(a), list);
        break;
    case GeometryCircle * 3 + GeometryLine:
        // The projection was measured from the line to the circle in either order, so it is passed
        // on unchanged; the lambda only fits it into the three-argument call.
        CollideExchanged([&test](const Line& line, const Circle& circle, ContactList& contacts)
                         { CollideLineCircle(line, circle, test.lineCircle, contacts); },
                         AsLine(b), AsCircle(a), list);
        break;
    case GeometryCircle * 3 + GeometryCircle:
        CollideCircleCircle(AsCircle(a), AsCircle(b), test.circleDistance, list);
        break;
    default:
        break;
    }
}

// Solves p + r * t = q + s * u by cross products. It does not limit t and u to 0..1, so the caller
// must check that the crossing lies on both segments. For p = (0, 0), r = (2, 0), q = (1, -1), s =
// (0, 4) the denominator is 8, t = 0.5 and u = 0.25, meeting at (1, 0).
bool IntersectSegments(const Math::Vec2& p, const Math::Vec2& r, const Math::Vec2& q, const Math::Vec2& s,
                       float& t, float& u)
{
    const float denominator = r.x * s.y - s.x * r.y;
    // Parallel or zero-length segments leave t and u unwritten.
    if (denominator == 0.0f)
        return false;
    const Math::Vec2 qp = q - p;
    t = (qp.x * s.y - qp.y * s.x) / denominator;
    u = (r.y * qp.x - qp.y * r.x) / denominator;
    return true;
}

} // namespace Flatland
