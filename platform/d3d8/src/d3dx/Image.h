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

// The largest texture the device makes. The loader does not resize, so a larger image could never become
// a texture: decoders refuse it from its header, before they allocate its texels.
struct ImageLimit
{
    UINT width;
    UINT height;
};

// False, saying why in error, when the size a header of the format gives is empty or beyond the limit.
inline bool CheckImageSize(const char* format, UINT width, UINT height, const ImageLimit& limit,
                           std::string& error)
{
    const std::string size =
        std::string(format) + " size " + std::to_string(width) + " x " + std::to_string(height);
    if (width == 0 || height == 0)
        error = size + " is not usable";
    else if (width > limit.width || height > limit.height)
        error = size + " is larger than the device's largest texture (" + std::to_string(limit.width) +
                " x " + std::to_string(limit.height) + ")";
    else
        return true;
    return false;
}

// Each decoder fills image, or gives false and says why in error.
bool DecodeTga(const BYTE* data, size_t size, const ImageLimit& limit, Image& image, std::string& error);
bool DecodePng(const BYTE* data, size_t size, const ImageLimit& limit, Image& image, std::string& error);
bool DecodeJpeg(const BYTE* data, size_t size, const ImageLimit& limit, Image& image, std::string& error);

// Writes RGBA rows (top first) to a PNG file; false with error on failure.
bool WritePng(const char* path, UINT width, UINT height, const BYTE* rgba, std::string& error);

} // namespace D3D8
