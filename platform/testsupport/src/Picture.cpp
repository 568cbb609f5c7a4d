/*
 * Measures the colours of an RGB picture held in memory and moves it to and from PNG files. Each
 * measure first cuts the requested area to the picture with Clip, then reads its pixels through At
 * as 0xRRGGBB numbers. The share measures differ only in the test they hand to Share, which does
 * the counting. A failed read or mismatched pixel data gives an empty picture rather than an
 * error.
 */
#include "TestSupport/Picture.h"

#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <unordered_set>

namespace TestSupport
{

namespace
{

// Right and Bottom lie one past the last pixel, so equal edges mean an empty span.
struct Span
{
    unsigned Left, Top, Right, Bottom;
};

// A zero width or height reaches to the picture's edge. An area that starts outside collapses to
// nothing: left 9 in a picture 4 wide becomes 4, and right becomes 4 too.
Span Clip(PictureArea area, unsigned width, unsigned height)
{
    const unsigned left = std::min(area.Left, width);
    const unsigned top = std::min(area.Top, height);
    const unsigned right = area.Width ? std::min(width, left + area.Width) : width;
    const unsigned bottom = area.Height ? std::min(height, top + area.Height) : height;
    return {left, top, right, bottom};
}

unsigned Channel(std::uint32_t colour, int channel)
{
    // Channel 0 is red (shift 16), 1 green (shift 8), 2 blue (shift 0).
    return (colour >> (16 - 8 * channel)) & 0xff;
}

} // namespace

Picture::Picture(unsigned width, unsigned height, std::vector<std::uint8_t> rgb)
{
    // Three bytes a pixel; the product is taken as size_t so that it does not wrap at 32 bits
    // where size_t is wider.
    if (width == 0 || height == 0 || rgb.size() != std::size_t(width) * height * 3)
        return;
    m_Width = width;
    m_Height = height;
    m_Rgb = std::move(rgb);
}

// Rows are stored top to bottom without padding. The position is not checked, so callers must stay
// inside the picture.
std::uint32_t Picture::At(unsigned x, unsigned y) const
{
    const std::uint8_t* pixel = &m_Rgb[(std::size_t(y) * m_Width + x) * 3];
    return (std::uint32_t{pixel[0]} << 16) | (std::uint32_t{pixel[1]} << 8) | pixel[2];
}

template <typename Test> double Picture::Share(PictureArea area, Test test) const
{
    const Span span = Clip(area, m_Width, m_Height);
    std::size_t hits = 0;
    std::size_t all = 0;
    for (unsigned y = span.Top; y < span.Bottom; ++y)
        for (unsigned x = span.Left; x < span.Right; ++x, ++all)
            hits += test(At(x, y)) ? 1 : 0;
    // An area without pixels has a share of 0 instead of dividing by zero.
    return all ? double(hits) / double(all) : 0.0;
}

double Picture::NearBlackShare(PictureArea area, unsigned level) const
{
    return Share(area,
                 [level](std::uint32_t colour) {
                     return Channel(colour, 0) <= level && Channel(colour, 1) <= level &&
                            Channel(colour, 2) <= level;
                 });
}

double Picture::ShareNear(std::uint32_t colour, unsigned tolerance, PictureArea area) const
{
    return Share(area,
                 [colour, tolerance](std::uint32_t pixel)
                 {
                     // The channels are subtracted as signed numbers, since an unsigned difference
                     // would wrap below zero. A difference equal to the tolerance still passes.
                     for (int channel = 0; channel < 3; ++channel)
                         if (unsigned(std::abs(int(Channel(pixel, channel)) -
                                               int(Channel(colour, channel)))) > tolerance)
                             return false;
                     return true;
                 });
}

double Picture::ShareDominated(int channel, unsigned margin, PictureArea area) const
{
    return Share(area,
                 [channel, margin](std::uint32_t pixel)
                 {
                     const unsigned strongest = Channel(pixel, channel);
                     for (int other = 0; other < 3; ++other)
                         if (other != channel && Channel(pixel, other) + margin > strongest)
                             return false;
                     return true;
                 });
}

std::size_t Picture::DistinctColours(PictureArea area) const
{
    const Span span = Clip(area, m_Width, m_Height);
    std::unordered_set<std::uint32_t> colours;
    for (unsigned y = span.Top; y < span.Bottom; ++y)
        for (unsigned x = span.Left; x < span.Right; ++x)
            colours.insert(At(x, y));
    return colours.size();
}

bool Picture::WritePng(const std::string& path) const
{
    if (Empty())
        return false;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = m_Width;
    image.height = m_Height;
    image.format = PNG_FORMAT_RGB;
    // The zeros mean no conversion to 8 bits and tightly packed rows, which is how m_Rgb is laid
    // out.
    return png_image_write_to_file(&image, path.c_str(), 0, m_Rgb.data(), 0, nullptr) != 0;
}

Picture ReadPngPicture(const std::string& path)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return {};
    // Must be set before the buffer is sized: PNG_IMAGE_SIZE depends on the format, and reading
    // the header filled in the file's own.
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr))
        return {};
    return Picture(image.width, image.height, std::move(rgb));
}

} // namespace TestSupport
