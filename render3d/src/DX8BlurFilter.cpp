/*
 * Blurs a texture onto the screen by drawing samples x samples shifted copies of it, each weighted
 * by one over their number. The constructor works out the sizes and makes one vertex buffer for
 * the copies, laid out as a single triangle strip. Render fills that buffer when the refill flag
 * is set, then draws the first copy opaque and the rest additively in a second call. The filter
 * owns its parameter object, and it draws nothing without a parameter, a device or a vertex
 * buffer.
 */
#include "New3D/DX8BlurFilter.h"

#include "New3D/DX8RenderManager.h"
#include "System/Log.h"

#include <cstring>
#include <limits>
#include <vector>

namespace New3D
{

static_assert(sizeof(DX8BlurFilter::Vertex) == 24, "a blur vertex is 24 bytes");

// Takes ownership of param. A null param, a grid without cells or copies, or a failed buffer
// leaves the filter without vertices and unregistered, and Render then returns at once.
DX8BlurFilter::DX8BlurFilter(DX8BlurFilterParam* param) : m_Param(param)
{
    DX8RenderManager* renderManager = DX8RenderManager::Inst();
    IDirect3DDevice8* device = renderManager ? renderManager->GetDirect3DDevice() : nullptr;
    // The strips need at least one cell and one copy, and the buffer's length must fit its field.
    const long long cells = param ? param->cells : 0, samples = param ? param->samples : 0;
    // A row of n cells has 2(n + 1) strip vertices plus two joining ones, and a copy has n rows.
    // Two cells give 2 * 2 * 4 = 16 vertices per copy.
    const long long perCopy = 2 * cells * (cells + 2);
    // The very first row has no join before it and the very last none after it, hence the 2 taken
    // off: 2 cells and 2 samples make 4 * 16 - 2 = 62.
    const long long vertices = samples * samples * perCopy - 2;
    const bool countable =
        cells >= 1 && samples >= 1 &&
        vertices <= static_cast<long long>(std::numeric_limits<UINT>::max() / sizeof(Vertex));
    if (countable)
    {
        m_Cells = static_cast<unsigned>(cells);
        m_Samples = static_cast<unsigned>(samples);
        m_Copies = static_cast<int>(samples * samples);
        m_Weight = 1.0f / static_cast<float>(m_Copies);
        m_VertexCount = static_cast<unsigned>(vertices);
        // A strip of v vertices has v - 2 triangles. The first copy has perCopy - 2 vertices once
        // its trailing join is left out, so 16 per copy gives 12 triangles.
        m_FirstPassTriangles = static_cast<unsigned>(perCopy - 4);
        m_OtherPassTriangles = m_Copies > 1 ? static_cast<unsigned>((m_Copies - 1) * perCopy - 4) : 0;
        // Index perCopy - 1 holds the join in front of the second copy, so its first real vertex
        // is at perCopy. With 62 vertices the second call covers 16 to 61: 46 vertices, 44
        // triangles.
        m_OtherPassFirstVertex = static_cast<unsigned>(perCopy);
    }
    if (!countable || !device ||
        FAILED(device->CreateVertexBuffer(m_VertexCount * sizeof(Vertex), D3DUSAGE_WRITEONLY, FVF,
                                          D3DPOOL_MANAGED, &m_VertexBuffer)))
    {
        m_VertexBuffer = nullptr;
        Tprintf("Error creating VB!");
        return;
    }
    // The fill is left to Render, because the vertex positions depend on the viewport at that
    // time.
    m_RefillNeeded = true;
    renderManager->Register(this);
    Tprintf("VB filling OK\n");
}

DX8BlurFilter::~DX8BlurFilter()
{
    if (DX8RenderManager* renderManager = DX8RenderManager::Inst())
        renderManager->Unregister(this);
    if (m_VertexBuffer)
        m_VertexBuffer->Release();
    delete m_Param;
}

// Takes ownership of param and frees the one held before, so the two must be different objects.
// The cell and sample counts stay those of the constructor, since the buffer was sized from them.
void DX8BlurFilter::SetParam(DX8FilterParam* param)
{
    delete m_Param;
    m_Param = dynamic_cast<DX8BlurFilterParam*>(param);
    // Another kind of parameter says nothing to a blur.
    if (!m_Param)
        delete param;
}

void DX8BlurFilter::SetSource(IDirect3DTexture8** source)
{
    if (m_Param && source)
        m_Param->source = *source;
}

// Writes the strip for every copy, in exactly the order and number the constructor counted. The
// viewport is read into m_Param first, so its size fields are overwritten here.
void DX8BlurFilter::FillVertices()
{
    const DX8RenderManager* renderManager = DX8RenderManager::Inst();
    renderManager->GetDisplayViewport(&m_Param->left, &m_Param->top, &m_Param->width, &m_Param->height);
    const int n = static_cast<int>(m_Cells), k = static_cast<int>(m_Samples);
    const float left = static_cast<float>(m_Param->left), top = static_cast<float>(m_Param->top);
    const float width = static_cast<float>(m_Param->width), height = static_cast<float>(m_Param->height);
    const float stepX = m_Param->stepX, stepY = m_Param->stepY;
    // The grid is k steps larger than the viewport, so that the copy shifted furthest left and up
    // still reaches the right and bottom edges. With width 640, 4 samples and a step of 2 the grid
    // is 648 wide, and copy 0 spans -8 to 640.
    const float cellWidth = (width + k * stepX) / n, cellHeight = (height + k * stepY) / n;

    std::vector<Vertex> vertices;
    vertices.reserve(m_VertexCount);
    for (int i = 0; i < k; ++i)
    {
        for (int j = 0; j < k; ++j)
        {
            const float ox = (j - k) * stepX, oy = (i - k) * stepY;
            for (int r = 0; r < n; ++r)
            {
                // Rows and copies are joined by degenerate triangles: the row's first vertex repeated
                // before it, its last one after it.
                const bool veryFirst = i == 0 && j == 0 && r == 0;
                const bool veryLast = i == k - 1 && j == k - 1 && r == n - 1;
                // The slot is reserved now and filled after the row, when its first real vertex is
                // known.
                const std::size_t joinBefore = vertices.size();
                if (!veryFirst)
                    vertices.emplace_back();
                const float y = oy + r * cellHeight;
                for (int c = 0; c <= n; ++c)
                {
                    const float x = ox + c * cellWidth;
                    // Measured from the copy's own origin, so each copy shows the same picture,
                    // merely shifted. It passes 1 at the far edge (648 / 640 = 1.0125), which the
                    // clamped addressing in Render takes care of.
                    const float u = (x - ox) / width;
                    vertices.push_back({left + x, top + y, 0.0f, 1.0f, u, (y - oy) / height});
                    vertices.push_back(
                        {left + x, top + y + cellHeight, 0.0f, 1.0f, u, (y + cellHeight - oy) / height});
                }
                if (!veryFirst)
                    vertices[joinBefore] = vertices[joinBefore + 1];
                if (!veryLast)
                {
                    const Vertex last = vertices.back();
                    vertices.push_back(last);
                }
            }
        }
    }
    BYTE* data = nullptr;
    // A failed lock leaves m_RefillNeeded set, and the next Render tries again.
    if (FAILED(m_VertexBuffer->Lock(0, 0, &data, 0)))
        return;
    std::memcpy(data, vertices.data(), vertices.size() * sizeof(Vertex));
    m_VertexBuffer->Unlock();
    m_RefillNeeded = false;
}

void DX8BlurFilter::Render()
{
    DX8RenderManager* renderManager = DX8RenderManager::Inst();
    IDirect3DDevice8* device = renderManager ? renderManager->GetDirect3DDevice() : nullptr;
    if (!device || !m_VertexBuffer || !m_Param)
        return;
    if (m_RefillNeeded)
        FillVertices();

    // The vertex shader and the texture factor are saved and put back at the end; the other states
    // set below stay as they are, so later drawing has to set its own.
    DWORD savedShader = 0, savedFactor = 0;
    device->GetVertexShader(&savedShader);
    device->GetRenderState(D3DRS_TEXTUREFACTOR, &savedFactor);

    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
    device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    device->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    device->SetTextureStageState(0, D3DTSS_RESULTARG, D3DTA_CURRENT);

    // Each copy weighs 1 / copies, as a grey texture factor.
    const DWORD g = static_cast<DWORD>(255.0f * m_Weight);
    device->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF000000u | g << 16 | g << 8 | g);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetStreamSource(0, m_VertexBuffer, sizeof(Vertex));
    device->SetVertexShader(FVF);
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetTexture(0, m_Param->source);
    // The first copy replaces the screen.
    device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, m_FirstPassTriangles);

    if (m_Copies > 1)
    {
        // The others add theirs: the weight goes through the alpha, blended onto the screen.
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
        device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
        device->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
        device->SetRenderState(D3DRS_TEXTUREFACTOR, g << 24 | 0x00FFFFFFu);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        device->DrawPrimitive(D3DPT_TRIANGLESTRIP, m_OtherPassFirstVertex, m_OtherPassTriangles);
    }

    if (savedShader != 0)
        device->SetVertexShader(savedShader);
    device->SetRenderState(D3DRS_TEXTUREFACTOR, savedFactor);
}

} // namespace New3D
