/*
 * Measures, wraps and draws text with a baked font. WalkLine is the one place where the pen moves
 * along a line, so widths, screen quads and scene triangles agree on kerning and advance. Measure
 * and Draw3D split their text with BreakLines at width 0, for line breaks only, while Draw2D takes
 * a single line. Glyphs, material and face belong together: kerning uses the face's glyph indices,
 * and quads use the atlas's texture coordinates.
 */
#include "Font/Font.h"

#include "Font/Utf8.h"
#include "New3D/DX8RenderManager.h"
#include "New3D/DXDefaultVertices.h"
#include "New3D/MaterialManager.h"
#include "ft/FaceReader.h"

#include <algorithm>

namespace Font
{

std::uint32_t ToVertexColor(const Math::Color& color)
{
    auto clamp = [](float value) { return std::clamp(value, 0.0f, 1.0f); };
    return Math::Color(clamp(color.r), clamp(color.g), clamp(color.b), clamp(color.a)).ToARGB();
}

Font::~Font()
{
    if (m_Material)
    {
        // The material manager may have gone first, and then there is nothing to give the instance
        // back to.
        if (New3D::MaterialManager* materials = New3D::MaterialManager::Inst())
            materials->RemoveInstance(m_Material);
    }
}

// Afterwards the old material instance belongs to `other` and is given back when that font is
// destroyed. Glyph pointers taken earlier follow their map into `other`, so they must not be used
// beyond its life.
void Font::Swap(Font& other)
{
    std::swap(m_Name, other.m_Name);
    std::swap(m_PixelSize, other.m_PixelSize);
    std::swap(m_Outlined, other.m_Outlined);
    std::swap(m_Ascender, other.m_Ascender);
    std::swap(m_LineHeight, other.m_LineHeight);
    std::swap(m_Material, other.m_Material);
    std::swap(m_Glyphs, other.m_Glyphs);
    std::swap(m_Face, other.m_Face);
}

const Font::Glyph* Font::FindGlyph(unsigned codePoint) const
{
    auto found = m_Glyphs.find(codePoint);
    return found == m_Glyphs.end() ? nullptr : &found->second;
}

const Font::Glyph* Font::GlyphFor(unsigned codePoint) const
{
    if (const Glyph* glyph = FindGlyph(codePoint))
        return glyph;
    return FindGlyph('?');
}

float Font::GetKerning(unsigned left, unsigned right) const
{
    // A missing code point kerns as the '?' drawn in its place.
    const Glyph* a = GlyphFor(left);
    const Glyph* b = GlyphFor(right);
    return a && b && m_Face ? m_Face->GetKerning(a->Index, b->Index) : 0.0f;
}

// Kerning is added before the glyph is placed: with advances of 10 and 8 and a kerning of -1, the
// second glyph stands at 9 and the width is 17. A code point with nothing to draw is skipped and
// leaves `previous` alone, so its neighbours kern with each other. Testing single bytes for '\n'
// works because UTF-8 never uses that byte inside a longer sequence.
template <typename Place> float Font::WalkLine(const char* cursor, const char* end, Place place) const
{
    float pen = 0;
    const Glyph* previous = nullptr;
    while (cursor < end && *cursor != '\n')
    {
        const Glyph* glyph = GlyphFor(NextCodePoint(cursor, end));
        if (!glyph)
            continue;
        if (previous)
            pen += m_Face->GetKerning(previous->Index, glyph->Index);
        place(*glyph, pen);
        pen += glyph->Advance;
        previous = glyph;
    }
    return pen;
}

float Font::MeasureLine(const System::TString& line) const
{
    return WalkLine(line.data(), line.data() + line.size(), [](const Glyph&, float) {});
}

Math::Vec2 Font::Measure(const System::TString& text) const
{
    System::TVector<System::TString> lines;
    // Even empty text gives one line, so its height is one line height and not 0.
    BreakLines(text, 0, lines);
    float widest = 0;
    for (const System::TString& line : lines)
        widest = std::max(widest, MeasureLine(line));
    return {widest, m_LineHeight * static_cast<float>(lines.size())};
}

void Font::BreakLines(const System::TString& text, float maxWidth,
                      System::TVector<System::TString>& lines) const
{
    lines.clear();
    size_t start = 0;
    while (true)
    {
        const size_t stop = std::min(text.find('\n', start), text.size());
        const System::TString paragraph = text.substr(start, stop - start);
        // A line that fits keeps its spaces as written; a wrapped one loses those at its ends, and
        // runs between words become one space.
        if (maxWidth <= 0 || MeasureLine(paragraph) <= maxWidth)
            lines.push_back(paragraph);
        else
        {
            System::TString current;
            size_t at = 0;
            while ((at = paragraph.find_first_not_of(' ', at)) != System::TString::npos)
            {
                const size_t end = std::min(paragraph.find(' ', at), paragraph.size());
                System::TString word = paragraph.substr(at, end - at);
                at = end;
                const System::TString joined = current.empty() ? word : current + " " + word;
                // At 10 units a character and a limit of 50, "ab cd" (50) still fits, "ab cd efg"
                // (90) does not, so "efg" starts the next line.
                if (MeasureLine(joined) <= maxWidth)
                {
                    current = joined;
                    continue;
                }
                // Nothing is pending when the first word is already too wide, and no blank line is
                // put before it.
                if (!current.empty())
                    lines.push_back(current);
                // A word wider than the line stands alone on its line, whole: words are never split.
                current = word;
            }
            lines.push_back(current);
        }
        if (stop == text.size())
            break;
        // When the text ends in '\n' this equals its size, and the next round adds an empty last
        // line.
        start = stop + 1;
    }
}

void Font::Draw2D(IQuadSink& sink, const System::TString& line, const Math::Vec2& origin,
                  const Math::Vec2& scale, std::uint32_t color) const
{
    const float baseline = origin.y + m_Ascender * scale.y;
    WalkLine(line.data(), line.data() + line.size(),
             [&](const Glyph& glyph, float pen)
             {
                 // A glyph without area, such as a space, gets no quad, but WalkLine still moves
                 // the pen past it.
                 if (glyph.Width <= 0 || glyph.Height <= 0)
                     return;
                 GlyphQuad quad;
                 quad.X0 = origin.x + (pen + glyph.Left) * scale.x;
                 quad.Y0 = baseline - glyph.Top * scale.y;
                 quad.X1 = quad.X0 + glyph.Width * scale.x;
                 quad.Y1 = quad.Y0 + glyph.Height * scale.y;
                 quad.U0 = glyph.U0;
                 quad.V0 = glyph.V0;
                 quad.U1 = glyph.U1;
                 quad.V1 = glyph.V1;
                 sink.AddQuad(m_Material, quad, color);
             });
}

void Font::Draw3D(const System::TString& text, const Math::Mat4& world, float scale,
                  const Math::Color& color) const
{
    New3D::DX8RenderManager* renderer = New3D::DX8RenderManager::Inst();
    New3D::MaterialManager* materials = New3D::MaterialManager::Inst();
    New3D::DX8Material* material = materials ? materials->QueryInlined(m_Material) : nullptr;
    if (!renderer || !material)
        return;
    System::TVector<System::TString> lines;
    BreakLines(text, 0, lines);
    const std::uint32_t argb = ToVertexColor(color);
    System::TVector<New3D::DXDefaultVertices::Colored> vertices;
    // Two lines of height 20 make a block from 20 down to -20, with the tops of the lines at 20
    // and 0.
    const float blockTop = m_LineHeight * static_cast<float>(lines.size()) / 2;
    for (size_t i = 0; i < lines.size(); ++i)
    {
        const System::TString& line = lines[i];
        const float left = -MeasureLine(line) / 2;
        const float baseline = blockTop - m_LineHeight * static_cast<float>(i) - m_Ascender;
        WalkLine(line.data(), line.data() + line.size(),
                 [&](const Glyph& glyph, float pen)
                 {
                     if (glyph.Width <= 0 || glyph.Height <= 0)
                         return;
                     const float x0 = (left + pen + glyph.Left) * scale, x1 = x0 + glyph.Width * scale;
                     const float y0 = (baseline + glyph.Top) * scale, y1 = y0 - glyph.Height * scale;
                     const New3D::DXDefaultVertices::Colored corners[4] = {
                         {x0, y0, 0, argb, glyph.U0, glyph.V0},
                         {x1, y0, 0, argb, glyph.U1, glyph.V0},
                         {x0, y1, 0, argb, glyph.U0, glyph.V1},
                         {x1, y1, 0, argb, glyph.U1, glyph.V1},
                     };
                     // The two triangles share the diagonal from top right to bottom left and wind
                     // the same way.
                     for (int corner : {0, 1, 2, 2, 1, 3})
                         vertices.push_back(corners[corner]);
                 });
    }
    if (vertices.empty())
        return;
    renderer->SetCurrentMaterial(material, 1.0f);
    renderer->DrawPrimitive(New3D::PrimitiveType::TriangleList, static_cast<unsigned>(vertices.size() / 3),
                            vertices.data(), &world, false);
}

} // namespace Font
