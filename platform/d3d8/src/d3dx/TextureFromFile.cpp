/*
 * Builds a texture with its mip levels from an image file held in memory.
 * D3DXCreateTextureFromFileInMemoryEx checks the arguments, decodes the data to RGBA and creates
 * the texture. It then fills the levels from the largest down, with Reduce shrinking the pixels
 * and FillLevel packing them into the locked level. The pixels stay RGBA between levels, so a
 * smaller level is not made from texels already packed to the stored format.
 */
#include "DeviceCore.h"
#include "Formats.h"

#include "System/Log.h"
#include "d3d8/d3dx8.h"
#include "d3dx/Image.h"

#include <algorithm>
#include <cstring>

namespace D3D8
{

namespace
{

// Picks the decoder by the leading bytes. The size tests come first so that short data is not read
// past its end.
bool Decode(const BYTE* data, size_t size, const ImageLimit& limit, Image& image, std::string& error)
{
    static const BYTE kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size >= 8 && std::memcmp(data, kPng, 8) == 0)
        return DecodePng(data, size, limit, image, error);
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF)
        return DecodeJpeg(data, size, limit, image, error);
    return DecodeTga(data, size, limit, image, error); // TGA has no signature
}

// The next smaller level: the mean of each 2 x 2 block, or its top-left texel.
std::vector<BYTE> Reduce(const std::vector<BYTE>& rgba, UINT width, UINT height, bool average)
{
    // An odd size rounds down and a side of 1 stays 1, so 5 x 1 gives 2 x 1.
    const UINT w = std::max(1u, width / 2), h = std::max(1u, height / 2);
    std::vector<BYTE> out(size_t(w) * h * 4);
    for (UINT y = 0; y < h; ++y)
        for (UINT x = 0; x < w; ++x)
            for (UINT c = 0; c < 4; ++c)
            {
                // The clamp matters when a side is 1: both samples then fall on the same texel
                // instead of past the edge.
                const UINT x0 = std::min(2 * x, width - 1), x1 = std::min(2 * x + 1, width - 1);
                const UINT y0 = std::min(2 * y, height - 1), y1 = std::min(2 * y + 1, height - 1);
                const auto at = [&](UINT px, UINT py)
                { return UINT(rgba[(size_t(py) * width + px) * 4 + c]); };
                // Adding 2 rounds to nearest: 1, 2, 2 and 2 sum to 7, and 9 / 4 gives 2 where 7 /
                // 4 would give 1.
                const UINT value =
                    average ? (at(x0, y0) + at(x1, y0) + at(x0, y1) + at(x1, y1) + 2) / 4 : at(x0, y0);
                out[(size_t(y) * w + x) * 4 + c] = BYTE(value);
            }
    return out;
}

HRESULT FillLevel(IDirect3DTexture8* texture, UINT level, D3DFORMAT format, const std::vector<BYTE>& rgba,
                  UINT width, UINT height)
{
    D3DLOCKED_RECT locked{};
    const HRESULT result = texture->LockRect(level, &locked, nullptr, 0);
    if (FAILED(result))
        return result;
    // Rows in the texture lie Pitch bytes apart, which may be more than a row fills, while rgba
    // has no gaps.
    for (UINT y = 0; y < height; ++y)
        PackFromRGBA(format, rgba.data() + size_t(y) * width * 4,
                     static_cast<BYTE*>(locked.pBits) + size_t(y) * locked.Pitch, width);
    return texture->UnlockRect(level);
}

} // namespace

} // namespace D3D8

HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice8* device, LPCVOID data, UINT dataSize, UINT width,
                                            UINT height, UINT mipLevels, DWORD usage, D3DFORMAT format,
                                            D3DPOOL pool, DWORD, DWORD mipFilter, D3DCOLOR colorKey,
                                            D3DXIMAGE_INFO* sourceInfo, PALETTEENTRY* palette,
                                            LPDIRECT3DTEXTURE8* texture)
{
    using namespace D3D8;
    if (!texture)
        return D3DERR_INVALIDCALL;
    *texture = nullptr;
    if (!CoreOf(device) || !data || dataSize == 0 || colorKey != 0 || sourceInfo || palette ||
        (format != D3DFMT_UNKNOWN && !IsColorFormat(format)))
        return D3DERR_INVALIDCALL;
    D3DCAPS8 caps{};
    device->GetDeviceCaps(&caps);
    Image image;
    std::string error;
    if (!Decode(static_cast<const BYTE*>(data), dataSize, {caps.MaxTextureWidth, caps.MaxTextureHeight},
                image, error))
    {
        Tprintf("ERROR> Can't decode texture data: %s\n", error.c_str());
        return D3DXERR_INVALIDDATA;
    }
    // 0 and D3DX_DEFAULT accept the image's own size; another figure must equal it.
    const auto keeps = [](UINT asked, UINT actual)
    { return asked == D3DX_DEFAULT || asked == 0 || asked == actual; };
    if (!keeps(width, image.width) || !keeps(height, image.height))
    {
        Tprintf("ERROR> Texture of %u x %u can't be loaded at %u x %u: resizing is not supported\n",
                image.width, image.height, width, height);
        return D3DERR_INVALIDCALL;
    }
    const UINT chain = Texture::FullChainLength(image.width, image.height);
    // A request for more levels than the full chain is cut to the chain.
    const UINT levels = mipLevels == 0 || mipLevels == D3DX_DEFAULT ? chain : std::min(mipLevels, chain);
    const D3DFORMAT stored = format == D3DFMT_UNKNOWN ? image.format : format;
    IDirect3DTexture8* made = nullptr;
    HRESULT result = device->CreateTexture(image.width, image.height, levels, usage, stored, pool, &made);
    if (FAILED(result))
        return result;
    // Filters other than these two, D3DX_DEFAULT included, are treated as averaging.
    const bool average = mipFilter != D3DX_FILTER_NONE && mipFilter != D3DX_FILTER_POINT;
    std::vector<BYTE> rgba = std::move(image.rgba);
    UINT w = image.width, h = image.height;
    for (UINT level = 0; level < levels && SUCCEEDED(result); ++level)
    {
        if (level > 0)
        {
            // Reduce needs the size of the level it reads, so w and h shrink after the call.
            rgba = Reduce(rgba, w, h, average);
            w = std::max(1u, w / 2);
            h = std::max(1u, h / 2);
        }
        result = FillLevel(made, level, stored, rgba, w, h);
    }
    if (FAILED(result))
    {
        // The caller's pointer is still null here, so the half-filled texture has to be released
        // by this function.
        made->Release();
        return result;
    }
    *texture = made;
    return D3D_OK;
}
