// A bitmap font: the glyphs of a face baked at one pixel size into an atlas texture (white, with the
// coverage as alpha, so a draw's colour tints it), and the measures to lay text out with. Text is UTF-8;
// a code point the font lacks is drawn as '?' when it has that, else it takes no room.
//
// Sizes are atlas pixels: at a scale of 1 a glyph covers as many screen pixels as it has in the atlas.
// The font manager owns every font; a font holds one instance of its material until it goes.
#pragma once

#include "Math/Color.h"
#include "Math/Mat4.h"
#include "Math/Vec2.h"
#include "System/EntityId.h"
#include "System/TString.h"
#include "System/TVector.h"

#include <cstdint>
#include <memory>
#include <unordered_map>

namespace Font
{

class FaceReader;

// The A8R8G8B8 word of a colour, each channel clamped to 0 to 1 first.
std::uint32_t ToVertexColor(const Math::Color& color);

// One glyph's rectangle on the screen (pixels, y down) and in the atlas (texture coordinates).
struct GlyphQuad
{
    float X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
    float U0 = 0, V0 = 0, U1 = 0, V1 = 0;
};

// Where 2D text goes: the interface's drawer takes the glyphs of each line it draws.
class IQuadSink
{
public:
    virtual ~IQuadSink() = default;
    // `color` is A8R8G8B8.
    virtual void AddQuad(System::EntityId material, const GlyphQuad& quad, std::uint32_t color) = 0;
};

class Font
{
public:
    struct Glyph
    {
        unsigned Index = 0; // the face's glyph, for kerning
        float Advance = 0;
        float Left = 0; // from the pen to the quad's left edge
        float Top = 0;  // from the baseline up to the quad's top edge
        float Width = 0;
        float Height = 0;
        float U0 = 0, V0 = 0, U1 = 0, V1 = 0;
    };

    // Loads the ".fnt" file at `path` (file-accessor path) with its face from `folder`. Null, with an
    // ERROR line, when the description, the face or the atlas cannot be made.
    static std::unique_ptr<Font> Load(const System::TString& path, const System::TString& folder,
                                      bool outlined, const System::TString& name);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
    // Takes the other font's glyphs, atlas and measures, which it gives this one's: what points to this
    // font draws with the new ones.
    void Swap(Font& other);

    const System::TString& GetName() const { return m_Name; }
    unsigned GetPixelSize() const { return m_PixelSize; }
    bool IsOutlined() const { return m_Outlined; }
    float GetAscender() const { return m_Ascender; }
    // From one baseline to the next.
    float GetLineHeight() const { return m_LineHeight; }
    // The material instance of the atlas.
    System::EntityId GetMaterial() const { return m_Material; }
    unsigned GetGlyphCount() const { return static_cast<unsigned>(m_Glyphs.size()); }

    // The baked glyph of the code point, or null.
    const Glyph* FindGlyph(unsigned codePoint) const;
    // The pen's move from `left` to `right` beyond the left glyph's advance.
    float GetKerning(unsigned left, unsigned right) const;
    // The width of a line at scale 1 (a line ends at its end or at a '\n').
    float MeasureLine(const System::TString& line) const;
    // The widest line and the height of all lines, at scale 1.
    Math::Vec2 Measure(const System::TString& text) const;
    // Splits the text at its '\n' and wraps each line at spaces so that no line is wider than `maxWidth`
    // at scale 1, except a word wider than that, which stands whole on a line of its own; 0 or less does
    // not wrap.
    void BreakLines(const System::TString& text, float maxWidth,
                    System::TVector<System::TString>& lines) const;

    // The glyphs of one line into the sink, the line's top-left corner at `origin` (pixels, y down).
    void Draw2D(IQuadSink& sink, const System::TString& line, const Math::Vec2& origin,
                const Math::Vec2& scale, std::uint32_t color) const;
    // Draws the text through the render manager with the world matrix: the lines, centred on one another,
    // form a block centred on the origin, x right and y up, `scale` units to the atlas pixel.
    void Draw3D(const System::TString& text, const Math::Mat4& world, float scale,
                const Math::Color& color) const;

private:
    Font() = default;

    // The glyph drawn for the code point: its own, else '?', else null.
    const Glyph* GlyphFor(unsigned codePoint) const;
    // Calls `place` for each glyph of the line with the pen's position (x at scale 1); returns the width.
    template <typename Place> float WalkLine(const char* begin, const char* end, Place place) const;

    System::TString m_Name;
    unsigned m_PixelSize = 0;
    bool m_Outlined = false;
    float m_Ascender = 0;
    float m_LineHeight = 0;
    System::EntityId m_Material = 0;
    std::unordered_map<unsigned, Glyph> m_Glyphs;
    std::unique_ptr<FaceReader> m_Face;
};

} // namespace Font
