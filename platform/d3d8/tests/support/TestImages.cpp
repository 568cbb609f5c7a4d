/*
 * Builds image files as byte vectors: the TGA header is laid out by hand for callers to append map
 * and pixel data, while PNG and JPEG files come out complete from their libraries.
 */
#include "TestImages.h"

// jpeglib.h needs FILE and size_t declared before it.
// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <png.h>

#include <cstdlib>

namespace D3D8Test
{

// The fixed 18-byte header, with each WORD stored low byte first: width 2048 (0x0800) becomes 00
// 08. The id length and the origins stay 0, so map or pixel data starts right after it.
std::vector<BYTE> TgaHeader(BYTE type, WORD width, WORD height, BYTE bits, BYTE descriptor, WORD mapLength,
                            BYTE mapBits)
{
    return {0,
            BYTE(mapLength > 0 ? 1 : 0),
            type,
            0,
            0,
            BYTE(mapLength & 0xFF),
            BYTE(mapLength >> 8),
            mapBits,
            0,
            0,
            0,
            0,
            BYTE(width & 0xFF),
            BYTE(width >> 8),
            BYTE(height & 0xFF),
            BYTE(height >> 8),
            bits,
            descriptor};
}

// pixels must hold width * height entries, as libpng reads that many from the packed rows.
std::vector<BYTE> Png(UINT width, UINT height, const std::vector<Rgba>& pixels, bool alpha)
{
    std::vector<BYTE> rows;
    for (const Rgba& p : pixels)
    {
        rows.insert(rows.end(), {p.r, p.g, p.b});
        if (alpha)
            rows.push_back(p.a);
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    // With a null buffer libpng just reports the size needed; the second call writes the file. The
    // row stride of 0 means rows without padding.
    png_image_write_to_memory(&image, nullptr, &size, 0, rows.data(), 0, nullptr);
    std::vector<BYTE> file(size);
    png_image_write_to_memory(&image, file.data(), &size, 0, rows.data(), 0, nullptr);
    file.resize(size);
    return file;
}

std::vector<BYTE> Jpeg(UINT width, UINT height, Rgba colour)
{
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // Has to follow in_color_space, from which libjpeg derives its defaults.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<BYTE> row;
    for (UINT x = 0; x < width; ++x)
        row.insert(row.end(), {colour.r, colour.g, colour.b});
    // jpeg_write_scanlines advances next_scanline, and the same row serves for the whole height.
    while (info.next_scanline < height)
    {
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    // buffer and size are valid only after jpeg_finish_compress. libjpeg allocated the memory with
    // malloc, hence the copy and std::free.
    std::vector<BYTE> file(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return file;
}

} // namespace D3D8Test
