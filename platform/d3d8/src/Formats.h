// Pixel and index formats: sizes, kinds, and conversion of texel rows to and from RGBA
// bytes (red, green, blue, alpha in memory order), the form decoders produce
// and the GL back-end uploads.
#pragma once

#include "d3d8/d3d8.h"

namespace D3D8
{

// Bytes per texel; 0 for formats the device does not store.
UINT BytesPerPixel(D3DFORMAT format);
bool IsDepthFormat(D3DFORMAT format);
bool HasStencil(D3DFORMAT format);
// Bits of a depth format (16, 15, 24 or 32); 0 for colour formats.
UINT DepthBits(D3DFORMAT format);
// Colour formats a texture can hold and RGBA rows convert to and from.
bool IsColorFormat(D3DFORMAT format);
bool IsRenderTargetFormat(D3DFORMAT format);
// Bytes of one index of an index format; 0 for other formats.
UINT IndexSize(D3DFORMAT format);

// count texels of format from source to RGBA bytes (4 per texel).
void UnpackToRGBA(D3DFORMAT format, const BYTE* source, BYTE* rgba, UINT count);
// count RGBA texels into format at destination.
void PackFromRGBA(D3DFORMAT format, const BYTE* rgba, BYTE* destination, UINT count);

} // namespace D3D8
