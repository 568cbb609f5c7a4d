// Small image files made in memory for the texture tests and the fuzz seeds: TGA by hand, PNG and JPEG
// through libpng and libjpeg.
#pragma once

#include "d3d8/d3d8.h"

#include <vector>

namespace D3D8Test
{

struct Rgba
{
    BYTE r, g, b, a;
};

// A TGA header for the given type, size, depth and descriptor; colour map fields when mapLength > 0.
std::vector<BYTE> TgaHeader(BYTE type, WORD width, WORD height, BYTE bits, BYTE descriptor,
                            WORD mapLength = 0, BYTE mapBits = 0);
// pixels: rows top first.
std::vector<BYTE> Png(UINT width, UINT height, const std::vector<Rgba>& pixels, bool alpha);
std::vector<BYTE> Jpeg(UINT width, UINT height, Rgba colour);

} // namespace D3D8Test
