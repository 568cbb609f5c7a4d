/*
 * Gathers the interface's quads for a frame and draws them in the order they were added. AddQuad
 * cuts each quad to the innermost clip and stores four vertices and one material for it; Draw
 * joins neighbours of the same material into one call. Draw leaves the quads in place, so Reset
 * has to empty the drawer before the next frame.
 */
#include "UI/DrawerUI.h"

#include "New3D/DX8RenderManager.h"
#include "New3D/MaterialManager.h"
#include "System/Log.h"

#include <algorithm>

namespace UI
{

namespace
{

// 16-bit indices reach this many vertices.
constexpr unsigned MaxIndexedVertices = 65536;

} // namespace

// Four vertices make a quad, so the 65536 limit allows 16384 quads, and the last index is 65535,
// which still fits 16 bits. The indices are the same for any content and are built once. A
// reference height of zero or less becomes 1, as GetScreenScale divides by it.
DrawerUI::DrawerUI(unsigned maxVertices, float depthStep, float referenceHeight, unsigned flags)
    : m_MaxQuads(std::min(maxVertices, MaxIndexedVertices) / 4), m_DepthStep(depthStep),
      m_ReferenceHeight(referenceHeight > 0.0f ? referenceHeight : 1.0f), m_Flags(flags)
{
    m_Vertices.reserve(std::size_t(m_MaxQuads) * 4);
    m_Materials.reserve(m_MaxQuads);
    m_Indices.reserve(std::size_t(m_MaxQuads) * 6);
    for (unsigned quad = 0; quad < m_MaxQuads; ++quad)
    {
        const auto first = static_cast<std::uint16_t>(quad * 4);
        // Two triangles share the edge between corners 1 and 2; the numbers follow the order in
        // which AddQuad pushes the corners.
        for (unsigned corner : {0u, 1u, 2u, 2u, 1u, 3u})
            m_Indices.push_back(static_cast<std::uint16_t>(first + corner));
    }
}

// A nested clip is cut to the one around it: 80 to 150 inside 0 to 100 becomes 80 to 100. Clips
// that do not meet give a size of zero, and AddQuad then drops everything until PopClip.
void DrawerUI::PushClip(const Rect& pixels)
{
    Rect clip = pixels;
    if (!m_Clips.empty())
    {
        const Rect& outer = m_Clips.back();
        const Math::Vec2 min(std::max(clip.Min.x, outer.Min.x), std::max(clip.Min.y, outer.Min.y));
        const Math::Vec2 max(std::min(clip.Max().x, outer.Max().x), std::min(clip.Max().y, outer.Max().y));
        clip = {min, Math::Vec2(std::max(0.0f, max.x - min.x), std::max(0.0f, max.y - min.y))};
    }
    m_Clips.push_back(clip);
}

void DrawerUI::PopClip()
{
    if (!m_Clips.empty())
        m_Clips.pop_back();
}

void DrawerUI::AddQuad(System::EntityId material, const Font::GlyphQuad& given, std::uint32_t color)
{
    Font::GlyphQuad quad = given;
    if (!m_Clips.empty())
    {
        // Cut the quad to the clip, moving its texture coordinates along.
        const Rect& clip = m_Clips.back();
        const float width = quad.X1 - quad.X0, height = quad.Y1 - quad.Y0;
        // The width and height divide below, so empty quads leave here.
        if (width <= 0.0f || height <= 0.0f)
            return;
        const float x0 = std::max(quad.X0, clip.Min.x), x1 = std::min(quad.X1, clip.Max().x);
        const float y0 = std::max(quad.Y0, clip.Min.y), y1 = std::min(quad.Y1, clip.Max().y);
        if (x0 >= x1 || y0 >= y1)
            return;
        const float du = quad.U1 - quad.U0, dv = quad.V1 - quad.V0;
        // A quad from 0 to 10 with U from 0 to 1, cut at 4, starts at U 0.4, so the picture is
        // cropped and not squeezed.
        quad = {x0,
                y0,
                x1,
                y1,
                given.U0 + du * (x0 - given.X0) / width,
                given.V0 + dv * (y0 - given.Y0) / height,
                given.U0 + du * (x1 - given.X0) / width,
                given.V0 + dv * (y1 - given.Y0) / height};
    }
    if (GetQuadCount() >= m_MaxQuads)
    {
        if (!m_Warned)
            Tprintf("WARNING> The interface's drawer holds %u quads: the rest of this frame's are dropped\n",
                    m_MaxQuads);
        m_Warned = true;
        return;
    }
    // Level 0 lies at depth 1 and each level comes one step nearer, down to -1 at the least. With
    // a step of 0.01, level 50 lies at 0.5.
    const float z = std::max(-1.0f, 1.0f - m_DepthStep * static_cast<float>(m_Level));
    m_Vertices.push_back({quad.X0, quad.Y0, z, color, quad.U0, quad.V0});
    m_Vertices.push_back({quad.X1, quad.Y0, z, color, quad.U1, quad.V0});
    m_Vertices.push_back({quad.X0, quad.Y1, z, color, quad.U0, quad.V1});
    m_Vertices.push_back({quad.X1, quad.Y1, z, color, quad.U1, quad.V1});
    m_Materials.push_back(material);
}

void DrawerUI::Draw()
{
    New3D::DX8RenderManager* renderer = New3D::DX8RenderManager::Inst();
    New3D::MaterialManager* materials = New3D::MaterialManager::Inst();
    if (!renderer || !materials || m_Materials.empty())
        return;
    const bool depthOff = (m_Flags & KeepDepthTest) == 0;
    if (depthOff)
        renderer->ForceZBufferDisable(true);
    for (size_t first = 0; first < m_Materials.size();)
    {
        // Only neighbours are joined: gathering equal materials from further on would change which
        // quad covers which.
        size_t last = first + 1;
        while (last < m_Materials.size() && m_Materials[last] == m_Materials[first])
            ++last;
        if (New3D::DX8Material* material = materials->QueryInlined(m_Materials[first]))
        {
            const auto quads = static_cast<unsigned>(last - first);
            renderer->SetCurrentMaterial(material, 1.0f);
            // The vertex pointer starts at the run's first quad, so the shared indices serve each
            // run from their beginning.
            renderer->DrawIndexedPrimitive(New3D::PrimitiveType::TriangleList, quads * 2,
                                           &m_Vertices[first * 4], quads * 4, m_Indices.data(), 2,
                                           &Math::Mat4::Identity, false);
        }
        first = last;
    }
    if (depthOff)
        renderer->ForceZBufferDisable(false);
}

void DrawerUI::Reset()
{
    m_Vertices.clear();
    m_Materials.clear();
    m_Clips.clear();
    m_Level = 0;
    m_Warned = false;
}

// A screen 1200 high with a reference height of 600 gives 2.
float DrawerUI::GetScreenScale(unsigned screenHeight) const
{
    return static_cast<float>(screenHeight) / m_ReferenceHeight;
}

} // namespace UI
