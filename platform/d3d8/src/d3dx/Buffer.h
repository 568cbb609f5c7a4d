// A reference-counted block of bytes behind ID3DXBuffer.
#pragma once

#include "d3d8/d3dx8.h"

#include <cstddef>

namespace D3D8
{

// A new buffer holding a copy of size bytes from data; the caller owns one reference.
ID3DXBuffer* MakeBuffer(const void* data, size_t size);

} // namespace D3D8
