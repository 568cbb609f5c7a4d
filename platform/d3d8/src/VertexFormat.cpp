/*
 * Turns a flexible vertex format code into byte offsets by walking the elements in their fixed
 * memory order, with a running offset that ends as the vertex size. Position, normal, diffuse and
 * one 2-float texture set give offsets 0, 12, 24 and 28, and a size of 36.
 */
#include "VertexFormat.h"

namespace D3D8
{

VertexLayout LayoutOf(DWORD fvf)
{
    VertexLayout layout;
    UINT offset = 0;
    const DWORD position = fvf & D3DFVF_POSITION_MASK;
    if (position == D3DFVF_XYZRHW)
    {
        // Four floats: x, y, z and the reciprocal w.
        layout.transformed = true;
        offset = 16;
    }
    else if (position != 0)
    {
        layout.blendValues = position == D3DFVF_XYZ ? 0 : (position - D3DFVF_XYZRHW) / 2; // XYZB1 is 6
        layout.lastBetaIndices = (fvf & D3DFVF_LASTBETA_UBYTE4) != 0 && layout.blendValues > 0;
        offset = 12 + 4 * layout.blendValues;
    }
    if (fvf & D3DFVF_NORMAL)
    {
        layout.normal = int(offset);
        offset += 12;
    }
    if (fvf & 0x20)
        offset += 4; // point size: carried, not used
    if (fvf & D3DFVF_DIFFUSE)
    {
        layout.diffuse = int(offset);
        offset += 4;
    }
    if (fvf & D3DFVF_SPECULAR)
    {
        layout.specular = int(offset);
        offset += 4;
    }
    layout.texSets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    // The count field can hold up to 15, but the layout arrays have 8 entries.
    if (layout.texSets > 8)
        layout.texSets = 8;
    for (UINT set = 0; set < layout.texSets; ++set)
    {
        static const UINT kComponents[4] = {2, 3, 4, 1}; // D3DFVF_TEXCOORDSIZE bits
        // Each set has two bits from bit 16 up; 0 means two components, so codes without size bits
        // get the usual pair.
        layout.texComponents[set] = kComponents[(fvf >> (16 + 2 * set)) & 3];
        layout.tex[set] = int(offset);
        offset += 4 * layout.texComponents[set];
    }
    layout.size = offset;
    return layout;
}

} // namespace D3D8
