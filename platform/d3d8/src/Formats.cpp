/*
 * Describes pixel and index formats and converts rows of texels to and from 8-bit RGBA. The size
 * and kind functions are switch tables whose zero result means the format does not belong, and the
 * creation functions use that to refuse formats. The two row converters step by BytesPerPixel and
 * share small helpers for widening, narrowing and 16-bit access. A new colour format therefore
 * needs a size entry and a case in both converters.
 */
#include "Formats.h"

#include <cstring>

namespace D3D8
{

UINT BytesPerPixel(D3DFORMAT format)
{
    switch (format)
    {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_D32:
    case D3DFMT_D24S8:
    case D3DFMT_D24X8:
    case D3DFMT_D24X4S4:
        return 4;
    case D3DFMT_R8G8B8:
        return 3;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_A8R3G3B2:
    case D3DFMT_A8L8:
    case D3DFMT_D16:
    case D3DFMT_D16_LOCKABLE:
    case D3DFMT_D15S1:
        return 2;
    case D3DFMT_A8:
    case D3DFMT_L8:
        return 1;
    default:
        return 0;
    }
}

// Follows from DepthBits, so a depth format added there is recognised here as well.
bool IsDepthFormat(D3DFORMAT format)
{
    return DepthBits(format) != 0;
}

bool HasStencil(D3DFORMAT format)
{
    return format == D3DFMT_D24S8 || format == D3DFMT_D15S1 || format == D3DFMT_D24X4S4;
}

UINT DepthBits(D3DFORMAT format)
{
    switch (format)
    {
    case D3DFMT_D16:
    case D3DFMT_D16_LOCKABLE:
        return 16;
    case D3DFMT_D15S1:
        return 15;
    case D3DFMT_D24S8:
    case D3DFMT_D24X8:
    case D3DFMT_D24X4S4:
        return 24;
    case D3DFMT_D32:
        return 32;
    default:
        return 0;
    }
}

// Having a size is not enough, because depth formats have one too.
bool IsColorFormat(D3DFORMAT format)
{
    return BytesPerPixel(format) != 0 && !IsDepthFormat(format);
}

bool IsRenderTargetFormat(D3DFORMAT format)
{
    return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8 || format == D3DFMT_R5G6B5 ||
           format == D3DFMT_X1R5G5B5 || format == D3DFMT_A1R5G5B5 || format == D3DFMT_R8G8B8;
}

UINT IndexSize(D3DFORMAT format)
{
    return format == D3DFMT_INDEX16 ? 2 : format == D3DFMT_INDEX32 ? 4 : 0;
}

namespace
{

// Scales to 0 to 255 with rounding, so the largest value becomes exactly 255. For 5 bits, 16 gives
// (16 * 255 + 15) / 31 = 132. bits must be at least 1, or max is 0 and the division fails.
BYTE Expand(unsigned value, unsigned bits)
{
    const unsigned max = (1u << bits) - 1;
    return static_cast<BYTE>((value * 255 + max / 2) / max);
}

// Rounds to the nearest step and undoes Expand: 132 in 5 bits gives (132 * 31 + 127) / 255 = 16.
unsigned Reduce(BYTE value, unsigned bits)
{
    const unsigned max = (1u << bits) - 1;
    return (value * max + 127) / 255;
}

// Builds the value from bytes, low byte first, so it needs no alignment and does not depend on the
// machine's byte order.
WORD Read16(const BYTE* p)
{
    return static_cast<WORD>(p[0] | (p[1] << 8));
}

void Write16(BYTE* p, unsigned v)
{
    p[0] = static_cast<BYTE>(v);
    p[1] = static_cast<BYTE>(v >> 8);
}

} // namespace

void UnpackToRGBA(D3DFORMAT format, const BYTE* s, BYTE* d, UINT count)
{
    const UINT size = BytesPerPixel(format);
    for (UINT i = 0; i < count; ++i, s += size, d += 4)
    {
        // Read only for two-byte formats, so the last texel of a one-byte row is not read past its
        // end.
        const WORD w = size == 2 ? Read16(s) : 0;
        switch (format)
        {
        case D3DFMT_A8R8G8B8:
        case D3DFMT_X8R8G8B8:
            // These formats store blue first in memory, so red and blue change places.
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
            // The X8 byte carries no alpha, so the texel is made opaque whatever it holds.
            d[3] = format == D3DFMT_A8R8G8B8 ? s[3] : 0xFF;
            break;
        case D3DFMT_R8G8B8:
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
            d[3] = 0xFF;
            break;
        case D3DFMT_R5G6B5:
            d[0] = Expand(w >> 11, 5);
            d[1] = Expand((w >> 5) & 0x3F, 6);
            d[2] = Expand(w & 0x1F, 5);
            d[3] = 0xFF;
            break;
        case D3DFMT_X1R5G5B5:
        case D3DFMT_A1R5G5B5:
            // The mask is needed because bit 15 lies above red; in R5G6B5 red is topmost and needs
            // none.
            d[0] = Expand((w >> 10) & 0x1F, 5);
            d[1] = Expand((w >> 5) & 0x1F, 5);
            d[2] = Expand(w & 0x1F, 5);
            // The single alpha bit becomes 0 or 255, and the format without alpha is opaque.
            d[3] = format == D3DFMT_X1R5G5B5 || (w & 0x8000) ? 0xFF : 0;
            break;
        case D3DFMT_A4R4G4B4:
            d[0] = Expand((w >> 8) & 0xF, 4);
            d[1] = Expand((w >> 4) & 0xF, 4);
            d[2] = Expand(w & 0xF, 4);
            d[3] = Expand(w >> 12, 4);
            break;
        case D3DFMT_A8R3G3B2:
            d[0] = Expand((w >> 5) & 0x7, 3);
            d[1] = Expand((w >> 2) & 0x7, 3);
            d[2] = Expand(w & 0x3, 2);
            // Alpha already has 8 bits in the high byte, so it is not scaled.
            d[3] = static_cast<BYTE>(w >> 8);
            break;
        case D3DFMT_A8L8:
            // Luminance is repeated in all three colours, and the second byte is alpha.
            d[0] = d[1] = d[2] = s[0];
            d[3] = s[1];
            break;
        case D3DFMT_L8:
            d[0] = d[1] = d[2] = s[0];
            d[3] = 0xFF;
            break;
        case D3DFMT_A8:
            // An alpha-only texel gives black with its alpha.
            d[0] = d[1] = d[2] = 0;
            d[3] = s[0];
            break;
        default:
            // Formats without a case, depth formats included, give transparent black, so the
            // output row is still filled.
            std::memset(d, 0, 4);
            break;
        }
    }
}

// The reverse of UnpackToRGBA. Narrow formats lose precision, but values that came from Expand
// return to their original bits.
void PackFromRGBA(D3DFORMAT format, const BYTE* s, BYTE* d, UINT count)
{
    const UINT size = BytesPerPixel(format);
    for (UINT i = 0; i < count; ++i, s += 4, d += size)
    {
        switch (format)
        {
        case D3DFMT_A8R8G8B8:
        case D3DFMT_X8R8G8B8:
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
            d[3] = format == D3DFMT_A8R8G8B8 ? s[3] : 0xFF;
            break;
        case D3DFMT_R8G8B8:
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
            break;
        case D3DFMT_R5G6B5:
            // Opaque or not, pure red becomes 31 << 11, or 0xF800; alpha is dropped.
            Write16(d, Reduce(s[0], 5) << 11 | Reduce(s[1], 6) << 5 | Reduce(s[2], 5));
            break;
        case D3DFMT_X1R5G5B5:
        case D3DFMT_A1R5G5B5:
        {
            // One bit of alpha is left, so the cut is at the middle: 127 becomes clear and 128
            // opaque. The X1 format has the bit set regardless.
            const unsigned alpha = format == D3DFMT_X1R5G5B5 || s[3] >= 128 ? 0x8000 : 0;
            Write16(d, alpha | Reduce(s[0], 5) << 10 | Reduce(s[1], 5) << 5 | Reduce(s[2], 5));
            break;
        }
        case D3DFMT_A4R4G4B4:
            Write16(d, Reduce(s[3], 4) << 12 | Reduce(s[0], 4) << 8 | Reduce(s[1], 4) << 4 | Reduce(s[2], 4));
            break;
        case D3DFMT_A8R3G3B2:
            Write16(d, unsigned(s[3]) << 8 | Reduce(s[0], 3) << 5 | Reduce(s[1], 3) << 2 | Reduce(s[2], 2));
            break;
        case D3DFMT_A8L8:
            // Luminance is taken from red alone, which matches what unpacking produces but does
            // not average a coloured texel.
            d[0] = s[0];
            d[1] = s[3];
            break;
        case D3DFMT_L8:
            d[0] = s[0];
            break;
        case D3DFMT_A8:
            // Only alpha is kept, and the colours are discarded.
            d[0] = s[3];
            break;
        // Nothing is written for other formats, so the destination keeps its old contents.
        default:
            break;
        }
    }
}

} // namespace D3D8
