// A screen filter: post-processes what one layer of a display list has drawn. The display list that
// a filter is attached to owns it.
#pragma once

#include "d3d8/d3d8.h"

namespace New3D
{

// The base of the filters' parameter records.
class DX8FilterParam
{
public:
    virtual ~DX8FilterParam() = default;
};

class DX8Filter
{
public:
    virtual ~DX8Filter() = default;
    // Draws the filtered source over the screen.
    virtual void Render() = 0;
    // The filter takes ownership of the parameter.
    virtual void SetParam(DX8FilterParam* param) = 0;
    // The address of the texture the layer was drawn into; the base ignores it.
    virtual void SetSource(IDirect3DTexture8** /*source*/) {}
};

} // namespace New3D
