#pragma once

// The maths library: vectors, matrices, quaternions, colours, boxes, the view frustum,
// Hermite curves and intersection tests. Conventions: row vectors (p' = p × M, A × B
// applies A first), a right-handed world seen through Direct3D's left-handed view and
// projection with depth 0 to 1, angles in radians. Every type is a plain value; nothing
// here allocates through the system allocator, logs or fails loudly.

#include "Math/AABB.h"
#include "Math/AABB2.h"
#include "Math/Color.h"
#include "Math/Constants.h"
#include "Math/Frustum.h"
#include "Math/HermiteCurve3.h"
#include "Math/Intersection.h"
#include "Math/Mat3.h"
#include "Math/Mat4.h"
#include "Math/Quat.h"
#include "Math/Sphere.h"
#include "Math/Vec2.h"
#include "Math/Vec3.h"
#include "Math/Vec4.h"
