// A PNG file read back whole, for the tests that look at a saved frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ShellTest
{

struct PngPicture
{
    unsigned Width = 0;
    unsigned Height = 0;
    // RGBA bytes, rows top first; empty when the file could not be read.
    std::vector<std::uint8_t> Pixels;

    // The pixel at (x, y) as 0xRRGGBB.
    std::uint32_t At(unsigned x, unsigned y) const;
    // How many different colours the picture holds, counting each at most once.
    size_t DistinctColours() const;
    // How many pixels of the rows from `top` to before `bottom` are not `colour`.
    size_t CountUnlike(unsigned top, unsigned bottom, std::uint32_t colour) const;
};

PngPicture ReadPng(const std::string& path);

} // namespace ShellTest
