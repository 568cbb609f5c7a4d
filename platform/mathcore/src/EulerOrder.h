#pragma once

// The Euler matrix builder shared by the matrix classes.

#include "Math/EulerOrder.h"
#include "Math/Mat3.h"

#include <cstdint>

namespace Math
{

// Shoemake's Eul_ToHMatrix, elements stored as he writes them.
Mat3 EulerToMat3(const Vec3& angles, uint32_t order);

} // namespace Math
