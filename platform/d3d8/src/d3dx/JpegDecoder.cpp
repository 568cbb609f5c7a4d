#include "d3dx/Image.h"

// jpeglib.h needs FILE and size_t declared before it.
// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <csetjmp>
#include <cstring>

namespace D3D8
{

namespace
{

// libjpeg reports errors by calling back; we jump out, and treat warnings
// (a truncated file decodes as grey) as errors too.
struct ErrorManager
{
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool warned;
};

void OnError(j_common_ptr info)
{
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    info->err->format_message(info, manager->message);
    std::longjmp(manager->jump, 1);
}

void OnMessage(j_common_ptr info, int level)
{
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    if (level < 0 && !manager->warned)
    {
        manager->warned = true;
        info->err->format_message(info, manager->message);
    }
}

// Only plain data lives in this frame: longjmp skips destructors. A size refused from the header is said
// in error; libjpeg's own failures in errors.
bool Decode(const BYTE* data, size_t size, const ImageLimit& limit, Image& image, ErrorManager& errors,
            std::string& error)
{
    jpeg_decompress_struct info;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = OnError;
    errors.base.emit_message = OnMessage;
    errors.warned = false;
    errors.message[0] = '\0';
    if (setjmp(errors.jump))
    {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    // Decoding starts buffers as large as the image (a whole one for progressive files): refuse it first.
    if (!CheckImageSize("JPEG", info.image_width, info.image_height, limit, error))
    {
        jpeg_destroy_decompress(&info);
        return false;
    }
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    if (info.output_components != 3)
    {
        std::snprintf(errors.message, sizeof(errors.message), "%d colour components are not usable",
                      info.output_components);
        jpeg_destroy_decompress(&info);
        return false;
    }
    image.width = info.output_width;
    image.height = info.output_height;
    image.rgba.resize(size_t(image.width) * image.height * 4);
    while (info.output_scanline < info.output_height && !errors.warned)
    {
        BYTE* row = image.rgba.data() + size_t(info.output_scanline) * image.width * 4;
        JSAMPROW rows[1] = {row};
        jpeg_read_scanlines(&info, rows, 1);
        for (UINT x = image.width; x-- > 0;)
        { // RGB to RGBA in place, from the end
            row[x * 4 + 3] = 0xFF;
            row[x * 4 + 2] = row[x * 3 + 2];
            row[x * 4 + 1] = row[x * 3 + 1];
            row[x * 4 + 0] = row[x * 3 + 0];
        }
    }
    if (!errors.warned)
        jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return !errors.warned;
}

} // namespace

bool DecodeJpeg(const BYTE* data, size_t size, const ImageLimit& limit, Image& image, std::string& error)
{
    ErrorManager errors;
    error.clear();
    if (!Decode(data, size, limit, image, errors, error))
    {
        if (error.empty())
            error = std::string("JPEG: ") + errors.message;
        return false;
    }
    image.format = D3DFMT_X8R8G8B8;
    return true;
}

} // namespace D3D8
