/*
 * Reads a PNG into 8-bit RGBA rows and answers simple questions about its colours, all of them
 * through At.
 */
#include "support/PngPicture.h"

#include <png.h>

#include <unordered_set>

namespace ShellTest
{

std::uint32_t PngPicture::At(unsigned x, unsigned y) const
{
    // Rows follow each other without padding, four bytes a pixel: at width 1024, pixel (2, 1)
    // starts at byte 4104. Alpha is dropped, and the position must lie inside the picture.
    const std::uint8_t* pixel = &Pixels[(size_t(y) * Width + x) * 4];
    return (std::uint32_t{pixel[0]} << 16) | (std::uint32_t{pixel[1]} << 8) | pixel[2];
}

size_t PngPicture::DistinctColours() const
{
    std::unordered_set<std::uint32_t> colours;
    for (unsigned y = 0; y < Height; ++y)
        for (unsigned x = 0; x < Width; ++x)
            colours.insert(At(x, y));
    return colours.size();
}

size_t PngPicture::CountUnlike(unsigned top, unsigned bottom, std::uint32_t colour) const
{
    size_t count = 0;
    // `bottom` itself is not counted, and rows below the picture are ignored.
    for (unsigned y = top; y < bottom && y < Height; ++y)
        for (unsigned x = 0; x < Width; ++x)
            count += At(x, y) != colour ? 1 : 0;
    return count;
}

PngPicture ReadPng(const std::string& path)
{
    PngPicture picture;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return picture;
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
        return picture;
    // Filled in only after a complete read, so a failure returns an untouched picture.
    picture.Width = image.width;
    picture.Height = image.height;
    picture.Pixels = std::move(pixels);
    return picture;
}

} // namespace ShellTest
