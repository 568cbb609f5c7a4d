// The two immediate vertex formats of the renderer, drawn straight from memory.
#pragma once

#include "d3d8/d3d8.h"

#include <cstdint>

namespace New3D
{
namespace DXDefaultVertices
{

struct Lit
{
    static constexpr DWORD FVF = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;

    float x, y, z;
    float nx, ny, nz;
    float u, v;
};

struct Colored
{
    static constexpr DWORD FVF = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

    float x, y, z;
    std::uint32_t color; // A8R8G8B8
    float u, v;
};

static_assert(sizeof(Lit) == 32, "a lit vertex is 32 bytes");
static_assert(sizeof(Colored) == 24, "a coloured vertex is 24 bytes");

} // namespace DXDefaultVertices
} // namespace New3D
