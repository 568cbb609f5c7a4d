// A decoded image file: its size, the texture format that matches what the
// file stores, and its texels as RGBA bytes, top row first.
#pragma once

#include "d3d8/d3d8.h"

#include <string>
#include <vector>

namespace D3D8
{

struct Image
{
    UINT width = 0;
    UINT height = 0;
    D3DFORMAT format = D3DFMT_UNKNOWN;
    std::vector<BYTE> rgba;
};

// Images larger than this on either side are refused as broken.
constexpr UINT kMaxImageSide = 16384;

// Each decoder fills image, or gives false and says why in error.
bool DecodeTga(const BYTE* data, size_t size, Image& image, std::string& error);
bool DecodePng(const BYTE* data, size_t size, Image& image, std::string& error);
bool DecodeJpeg(const BYTE* data, size_t size, Image& image, std::string& error);

// Writes RGBA rows (top first) to a PNG file; false with error on failure.
bool WritePng(const char* path, UINT width, UINT height, const BYTE* rgba, std::string& error);

} // namespace D3D8
