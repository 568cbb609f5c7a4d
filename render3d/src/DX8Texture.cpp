/*
 * Owns one Direct3D texture, made from an image file in memory or from raw pixels. Both ways
 * finish the new texture before releasing the old one, so a failure leaves the previous texture
 * and flags in place. The alpha queries answer two questions: whether the format has an alpha
 * channel, and whether any texel examined is less than opaque.
 */
#include "New3D/DX8Texture.h"

#include "Lookups.h"

#include "System/RefCountedMemoryStream.h"
#include "d3d8/d3dx8.h"

#include <cstring>

namespace New3D
{

namespace
{

bool IsAlphaFormat(D3DFORMAT format)
{
    return format == D3DFMT_A8R8G8B8 || format == D3DFMT_A1R5G5B5 || format == D3DFMT_A4R4G4B4 ||
           format == D3DFMT_A8 || format == D3DFMT_A8R3G3B2;
}

// Bytes of a texel of a format with alpha; 0 for the others.
unsigned AlphaTexelSize(D3DFORMAT format)
{
    switch (format)
    {
    case D3DFMT_A8R8G8B8:
        return 4;
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_A8R3G3B2:
        return 2;
    case D3DFMT_A8:
        return 1;
    default:
        return 0;
    }
}

// Expects a format for which AlphaTexelSize is not 0, since the default branch reads two bytes.
// Alpha sits in the high bits of the little-endian texel, so it is byte 3 of A8R8G8B8; an A4R4G4B4
// value of 0xE123 has alpha 14 of 15 and is not opaque.
bool IsOpaque(D3DFORMAT format, const BYTE* texel)
{
    switch (format)
    {
    case D3DFMT_A8R8G8B8:
        return texel[3] == 0xFF;
    case D3DFMT_A8:
        return texel[0] == 0xFF;
    default:
    {
        WORD value;
        std::memcpy(&value, texel, 2);
        if (format == D3DFMT_A1R5G5B5)
            return (value & 0x8000) != 0;
        if (format == D3DFMT_A4R4G4B4)
            return (value & 0xF000) == 0xF000;
        return (value & 0xFF00) == 0xFF00; // A8R3G3B2
    }
    }
}

} // namespace

DX8Texture::~DX8Texture()
{
    if (m_Texture)
        m_Texture->Release();
}

// NoFiltering turns off filtering both for resizing and for building the mip levels. The managed
// pool lets the texture outlive a device reset without being registered as loosable.
bool DX8Texture::Load(System::RefCountedMemoryStream& stream, unsigned flags)
{
    IDirect3DDevice8* device = CurrentDevice();
    const bool unfiltered = (flags & NoFiltering) != 0;
    const DWORD filter = unfiltered ? D3DX_FILTER_NONE : D3DX_DEFAULT;
    IDirect3DTexture8* texture = nullptr;
    const HRESULT result = D3DXCreateTextureFromFileInMemoryEx(
        device, stream.GetMemory(), static_cast<UINT>(stream.GetSize()), D3DX_DEFAULT, D3DX_DEFAULT,
        unfiltered ? 0 : D3DX_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, filter, filter, 0, nullptr,
        nullptr, &texture);
    // Released on success and failure alike, so the caller gives up this reference in either case.
    stream.Release();
    if (FAILED(result))
        return false;
    if (m_Texture)
        m_Texture->Release();
    m_Texture = texture;
    m_Flags = flags;
    return true;
}

// Makes a single level; argb must hold width * height values, row after row without padding.
bool DX8Texture::CreateFromPixels(unsigned width, unsigned height, const std::uint32_t* argb)
{
    IDirect3DDevice8* device = CurrentDevice();
    IDirect3DTexture8* texture = nullptr;
    if (!device || width == 0 || height == 0 ||
        FAILED(device->CreateTexture(width, height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture)))
        return false;
    D3DLOCKED_RECT locked{};
    if (FAILED(texture->LockRect(0, &locked, nullptr, 0)))
    {
        texture->Release();
        return false;
    }
    // Copied row by row because the pitch may be larger than the pixels: a row of 3 takes 12 bytes
    // but may be spaced 16 apart.
    for (unsigned y = 0; y < height; ++y)
        std::memcpy(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch, argb + y * width, width * 4);
    texture->UnlockRect(0);
    if (m_Texture)
        m_Texture->Release();
    m_Texture = texture;
    m_Flags = 0;
    return true;
}

// Moves the reference without touching its count, so the other object must be left null or both
// would release it.
void DX8Texture::TakeFrom(DX8Texture& other)
{
    if (m_Texture)
        m_Texture->Release();
    m_Texture = other.m_Texture;
    m_Flags = other.m_Flags;
    other.m_Texture = nullptr;
}

bool DX8Texture::HasAlphaChannel() const
{
    D3DSURFACE_DESC desc{};
    return m_Texture && SUCCEEDED(m_Texture->GetLevelDesc(0, &desc)) && IsAlphaFormat(desc.Format);
}

// Scans only the last mip level, to keep the search short. With a full chain on a 64 x 64 texture
// that is level 6, a single texel standing for the whole image; with one level it is every texel,
// up to the first that is not opaque.
bool DX8Texture::HasRealAlpha() const
{
    if (!m_Texture || m_Texture->GetLevelCount() == 0)
        return false;
    IDirect3DSurface8* surface = nullptr;
    if (FAILED(m_Texture->GetSurfaceLevel(m_Texture->GetLevelCount() - 1, &surface)))
        return false;
    D3DSURFACE_DESC desc{};
    surface->GetDesc(&desc);
    const unsigned texelSize = AlphaTexelSize(desc.Format);
    D3DLOCKED_RECT locked{};
    bool translucent = false;
    if (texelSize > 0 && SUCCEEDED(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY)))
    {
        const BYTE* row = static_cast<const BYTE*>(locked.pBits);
        for (UINT y = 0; y < desc.Height && !translucent; ++y, row += locked.Pitch)
        {
            for (UINT x = 0; x < desc.Width && !translucent; ++x)
                translucent = !IsOpaque(desc.Format, row + x * texelSize);
        }
        surface->UnlockRect();
    }
    // GetSurfaceLevel added a reference, which has to be returned on this path whatever the scan
    // found.
    surface->Release();
    return translucent;
}

void DX8Texture::GetDimensions(unsigned* width, unsigned* height) const
{
    D3DSURFACE_DESC desc{};
    if (!m_Texture || FAILED(m_Texture->GetLevelDesc(0, &desc)))
        desc.Width = desc.Height = 0;
    *width = desc.Width;
    *height = desc.Height;
}

} // namespace New3D
