// Pictures the data builder draws, and their PNG files. An image is RGBA bytes, top row first, as the
// texture loader reads them back.
#pragma once

#include "System/TString.h"

#include <cstdint>
#include <vector>

namespace DataBuilder
{

struct Rgba
{
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 255;
};

class Image
{
public:
    // Every texel starts as `fill`.
    Image(unsigned width, unsigned height, Rgba fill);

    unsigned Width() const { return m_Width; }
    unsigned Height() const { return m_Height; }
    // x below Width, y below Height; row 0 is the top.
    void Set(unsigned x, unsigned y, Rgba texel);
    const std::vector<std::uint8_t>& Bytes() const { return m_Bytes; }

private:
    unsigned m_Width;
    unsigned m_Height;
    std::vector<std::uint8_t> m_Bytes;
};

// The image as a PNG file, empty when libpng refuses it.
std::vector<std::uint8_t> EncodePng(const Image& image);
// Writes "<name>.png" through the file accessor, whole or not at all; false (logged) on failure.
bool WritePng(const System::TString& name, const Image& image);

} // namespace DataBuilder
