// Contact generation for every pair of box, line and circle geometries. BoundsOverlap is the quick test
// of a pair; Collide appends the pair's contacts to the list (at most six), normals pointing from b
// towards a. Nothing here allocates.
#pragma once

#include "Math/Vec2.h"

namespace Flatland
{

class ContactList;
class Geometry;

bool BoundsOverlap(const Geometry& a, const Geometry& b);
// Nothing unless the bounding boxes overlap strictly (touching boxes do not).
void Collide(const Geometry& a, const Geometry& b, ContactList& list);
// Segments p + t·r and q + u·s: false when they are parallel (the denominator is exactly 0), else true
// with the parameters of the crossing of their lines.
bool IntersectSegments(const Math::Vec2& p, const Math::Vec2& r, const Math::Vec2& q, const Math::Vec2& s,
                       float& t, float& u);

} // namespace Flatland
