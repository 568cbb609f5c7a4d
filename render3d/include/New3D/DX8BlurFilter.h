// The blur screen filter: draws its source texture over the target rectangle samples x samples
// times, each copy moved by a few pixels and weighted 1 / (samples x samples), so the copies add up
// to a blurred picture. Each copy is a triangle strip over cells x cells quads; all copies lie in one
// managed vertex buffer, rebuilt from the viewport before the first render and after a device reset.
#pragma once

#include "New3D/DX8Filter.h"
#include "New3D/ILoosable.h"
#include "d3d8/d3d8.h"

#include <cstdint>

namespace New3D
{

class DX8BlurFilterParam : public DX8FilterParam
{
public:
    explicit DX8BlurFilterParam(int cells = 10, float stepX = 2.0f, float stepY = 2.0f)
        : cells(cells), stepX(stepX), stepY(stepY)
    {
    }
    DX8BlurFilterParam(IDirect3DTexture8* source, unsigned width, unsigned height, int cells = 10,
                       float stepX = 2.0f, float stepY = 2.0f)
        : source(source), cells(cells), height(height), width(width), stepX(stepX), stepY(stepY)
    {
    }

    IDirect3DTexture8* source = nullptr; // not owned
    int cells = 10;                      // quads per side of each copy
    int samples = 2;                     // copies per axis
    unsigned height = 0;                 // the target rectangle, in pixels
    unsigned width = 0;
    unsigned left = 0;
    unsigned top = 0;
    float stepX = 2.0f; // pixels between copies
    float stepY = 2.0f;
};

class DX8BlurFilter : public DX8Filter, public ILoosable
{
public:
    // One vertex of the buffer: screen position and texture coordinates.
    struct Vertex
    {
        float x, y, z, rhw;
        float u, v;
    };
    static constexpr DWORD FVF = D3DFVF_XYZRHW | D3DFVF_TEX1;

    // Takes ownership of the parameter, whose cells and samples fix the counts for the filter's
    // lifetime, and makes the vertex buffer ("Error creating VB!" when it cannot).
    explicit DX8BlurFilter(DX8BlurFilterParam* param);
    // Leaves the render manager's registry, releases the buffer and deletes the parameter.
    ~DX8BlurFilter() override;
    DX8BlurFilter(const DX8BlurFilter&) = delete;
    DX8BlurFilter& operator=(const DX8BlurFilter&) = delete;

    // Draws the blurred source over the screen; nothing without a vertex buffer.
    void Render() override;
    // Deletes the parameter held so far and takes this one; the counts stay.
    void SetParam(DX8FilterParam* param) override;
    void SetSource(IDirect3DTexture8** source) override;

    // The buffer is managed: nothing to give back.
    void Remove() override {}
    // The vertices are rebuilt from the new viewport before the next render.
    void Restore() override { m_RefillNeeded = true; }

    bool HasVertexBuffer() const { return m_VertexBuffer != nullptr; }
    const DX8BlurFilterParam* GetParam() const { return m_Param; }
    unsigned GetVertexCount() const { return m_VertexCount; }
    unsigned GetFirstPassTriangles() const { return m_FirstPassTriangles; }
    unsigned GetOtherPassTriangles() const { return m_OtherPassTriangles; }
    unsigned GetOtherPassFirstVertex() const { return m_OtherPassFirstVertex; }

private:
    // Builds every copy's strip from the viewport and the parameter into the buffer.
    void FillVertices();

    DX8BlurFilterParam* m_Param;
    float m_Weight = 0.0f;
    int m_Copies = 0;
    // What the counts were computed from.
    unsigned m_Cells = 0;
    unsigned m_Samples = 0;
    unsigned m_VertexCount = 0;
    unsigned m_FirstPassTriangles = 0;
    unsigned m_OtherPassTriangles = 0;
    unsigned m_OtherPassFirstVertex = 0;
    bool m_RefillNeeded = false;
    IDirect3DVertexBuffer8* m_VertexBuffer = nullptr;
};

} // namespace New3D
