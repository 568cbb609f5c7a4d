#pragma once

#include "Math/Vec2.h"

#include <cfloat>

namespace World2D
{

class IShape;

// The closest hit of a cast. A cast overwrites the record only with a closer hit (a ray
// on an edge also with an equally close one), so callers start it with a distance
// larger than any hit they accept.
struct ContactInfo
{
    Math::Vec2 point;
    Math::Vec2 normal;
    float distance = FLT_MAX; // fraction of the cast vector: 0 at its start, 1 at its end
    IShape* shape = nullptr;  // the shape hit (a composite reports its child)
};

} // namespace World2D
