/*
 * Holds a picture as rows of four-byte RGBA texels and saves it as a PNG. EncodePng turns the
 * texels into a PNG in memory with libpng's simplified interface, and returns no bytes on failure.
 * WritePng takes that emptiness as the error sign and only touches the disk once the encoding has
 * succeeded.
 */
#include "DataBuilder/ImageFile.h"

#include "MeshWriter/ChunkBytes.h"
#include "System/Log.h"

#include <png.h>

#include <cstring>

namespace DataBuilder
{

Image::Image(unsigned width, unsigned height, Rgba fill) : m_Width(width), m_Height(height)
{
    // Widened first so that the product is not computed in unsigned.
    m_Bytes.reserve(std::size_t(width) * height * 4);
    for (std::size_t i = 0; i < std::size_t(width) * height; ++i)
        m_Bytes.insert(m_Bytes.end(), {fill.r, fill.g, fill.b, fill.a});
}

void Image::Set(unsigned x, unsigned y, Rgba texel)
{
    // x and y must lie inside the image. In a picture 64 wide, texel (2, 1) starts at byte (64 +
    // 2) * 4 = 264.
    std::uint8_t* out = &m_Bytes[(std::size_t(y) * m_Width + x) * 4];
    out[0] = texel.r;
    out[1] = texel.g;
    out[2] = texel.b;
    out[3] = texel.a;
}

std::vector<std::uint8_t> EncodePng(const Image& image)
{
    png_image png;
    // libpng expects the structure zeroed apart from the fields set below.
    std::memset(&png, 0, sizeof(png));
    png.version = PNG_IMAGE_VERSION;
    png.width = image.Width();
    png.height = image.Height();
    png.format = PNG_FORMAT_RGBA;
    // The first call measures, the second writes.
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&png, nullptr, &size, 0, image.Bytes().data(), 0, nullptr))
        return {};
    std::vector<std::uint8_t> bytes(size);
    if (!png_image_write_to_memory(&png, bytes.data(), &size, 0, image.Bytes().data(), 0, nullptr))
        return {};
    // The second call stores the length it really wrote in size.
    bytes.resize(size);
    return bytes;
}

bool WritePng(const System::TString& name, const Image& image)
{
    const System::TString path = name + ".png";
    const std::vector<std::uint8_t> bytes = EncodePng(image);
    if (bytes.empty())
    {
        Tprintf("ERROR> Couldn't encode the picture '%s'\n", path.c_str());
        return false;
    }
    return MeshWriter::WriteFileAtomically(path.c_str(), bytes);
}

} // namespace DataBuilder
