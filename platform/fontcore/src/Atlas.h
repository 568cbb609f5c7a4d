// Packs rendered glyphs into one texture: white texels whose alpha is the glyph's coverage. An outlined
// font also bakes a black rim of `outline` pixels around each glyph, under the white. Glyphs are set in
// shelves, tallest first, in the smallest square of a power of two that holds them, up to MaxSize; what
// does not fit then is left out.
#pragma once

#include "System/TVector.h"
#include "ft/FaceReader.h"

#include <cstdint>

namespace Font
{

class Atlas
{
public:
    static constexpr unsigned MaxSize = 4096;

    struct Placed
    {
        unsigned Source = 0; // index into the glyphs given to Pack
        unsigned X = 0;
        unsigned Y = 0;
        unsigned Width = 0; // with the outline
        unsigned Height = 0;
    };

    // Places the glyphs (each grown by the outline on every side) and draws them. Returns how many were
    // left out.
    unsigned Pack(const System::TVector<GlyphBitmap>& glyphs, unsigned outline);

    unsigned GetWidth() const { return m_Size; }
    unsigned GetHeight() const { return m_Size; }
    const System::TVector<std::uint32_t>& GetTexels() const { return m_Texels; }
    const System::TVector<Placed>& GetPlaced() const { return m_Placed; }

private:
    // Places as many glyphs as fit a square of `size`; true when all did.
    bool Place(const System::TVector<GlyphBitmap>& glyphs, const System::TVector<unsigned>& order,
               unsigned outline, unsigned size);
    void Draw(const GlyphBitmap& glyph, const Placed& placed, unsigned outline);

    unsigned m_Size = 0;
    System::TVector<std::uint32_t> m_Texels;
    System::TVector<Placed> m_Placed;
};

} // namespace Font
