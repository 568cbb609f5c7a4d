// Layout of flexible-vertex-format vertices: element offsets and sizes.
#pragma once

#include "d3d8/d3d8.h"

namespace D3D8
{

struct VertexLayout
{
    UINT size = 0;            // bytes of one vertex
    bool transformed = false; // XYZRHW
    UINT blendValues = 0;     // floats after the position (the last may be four indices)
    bool lastBetaIndices = false;
    int normal = -1; // byte offsets; -1 when absent
    int diffuse = -1;
    int specular = -1;
    UINT texSets = 0;
    int tex[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    UINT texComponents[8] = {};
};

VertexLayout LayoutOf(DWORD fvf);

} // namespace D3D8
