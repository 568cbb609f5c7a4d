// Our matrices and the device's share one layout (four rows of four floats, row vectors), so a
// transform goes to the device as it is.
#pragma once

#include "Math/Mat4.h"
#include "d3d8/d3d8.h"

#include <cstring>

namespace New3D
{

inline D3DMATRIX ToDeviceMatrix(const Math::Mat4& matrix)
{
    D3DMATRIX device;
    std::memcpy(device.m, matrix.m, sizeof(device.m));
    return device;
}

} // namespace New3D
