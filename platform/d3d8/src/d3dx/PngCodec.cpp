/*
 * Turns PNG data into RGBA bytes, and RGBA bytes into a PNG file, through libpng's png_image
 * interface. Decoding reads the header, has the size checked against the limit and then reads the
 * pixels in one call. A failure in libpng returns false with its message in error.
 */
#include "d3dx/Image.h"

#include <png.h>

#include <cstring>

namespace D3D8
{

bool DecodePng(const BYTE* data, size_t size, const ImageLimit& limit, Image& image, std::string& error)
{
    png_image png;
    std::memset(&png, 0, sizeof(png));
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, data, size))
    {
        error = std::string("PNG: ") + png.message;
        return false;
    }
    // Taken before png.format is overwritten with the RGBA asked for, since the file's own colour
    // and alpha choose image.format at the end.
    const bool colour = (png.format & PNG_FORMAT_FLAG_COLOR) != 0;
    const bool alpha = (png.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    if (!CheckImageSize("PNG", png.width, png.height, limit, error))
    {
        png_image_free(&png);
        return false;
    }
    png.format = PNG_FORMAT_RGBA;
    image.width = png.width;
    image.height = png.height;
    // PNG_IMAGE_SIZE goes by the format set above, so 2 x 3 pixels need 24 bytes.
    image.rgba.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr))
    {
        error = std::string("PNG: ") + png.message;
        png_image_free(&png);
        return false;
    }
    image.format = colour ? (alpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8) : (alpha ? D3DFMT_A8L8 : D3DFMT_L8);
    return true;
}

bool WritePng(const char* path, UINT width, UINT height, const BYTE* rgba, std::string& error)
{
    png_image png;
    std::memset(&png, 0, sizeof(png));
    png.version = PNG_IMAGE_VERSION;
    png.width = width;
    png.height = height;
    png.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&png, path, 0, rgba, 0, nullptr))
    {
        error = png.message;
        return false;
    }
    return true;
}

} // namespace D3D8
