/*
 * Tests the packing of glyph bitmaps into an atlas with plain filled blocks, so no face or device
 * is needed. The cases cover the texel format and spacing, the outline, and what happens when the
 * largest atlas is full.
 */
#include "Atlas.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

Font::GlyphBitmap Solid(unsigned width, unsigned height, std::uint8_t coverage = 255)
{
    Font::GlyphBitmap glyph;
    glyph.Width = width;
    glyph.Height = height;
    glyph.Coverage.assign(std::size_t(width) * height, coverage);
    return glyph;
}

std::uint32_t Texel(const Font::Atlas& atlas, unsigned x, unsigned y)
{
    return atlas.GetTexels()[std::size_t(y) * atlas.GetWidth() + x];
}

// The right and bottom edges are exclusive, so neighbours that touch do not overlap: one at X 0 of
// width 5 and one at X 5 are apart.
bool Overlap(const Font::Atlas::Placed& a, const Font::Atlas::Placed& b)
{
    return a.X < b.X + b.Width && b.X < a.X + a.Width && a.Y < b.Y + b.Height && b.Y < a.Y + a.Height;
}

TEST(AtlasTest, GlyphsAreWhiteWithTheirCoverageAsAlphaAndNeverOverlap)
{
    System::TVector<Font::GlyphBitmap> glyphs;
    // Widths run from 5 to 11 and heights from 3 to 13. Coverage runs from 100 to 139, different
    // for each glyph, so a texel shows which glyph it came from.
    for (unsigned i = 0; i < 40; ++i)
        glyphs.push_back(Solid(5 + i % 7, 3 + i % 11, std::uint8_t(100 + i)));
    Font::Atlas atlas;
    EXPECT_EQ(atlas.Pack(glyphs, 0), 0u);
    EXPECT_EQ(atlas.GetWidth(), 64u);
    ASSERT_EQ(atlas.GetPlaced().size(), glyphs.size());
    for (size_t i = 0; i < atlas.GetPlaced().size(); ++i)
    {
        const Font::Atlas::Placed& placed = atlas.GetPlaced()[i];
        // Looked up through Source, so the test does not depend on the order in which glyphs are
        // placed.
        const Font::GlyphBitmap& glyph = glyphs[placed.Source];
        EXPECT_EQ(placed.Width, glyph.Width);
        // Coverage goes into the top byte over white: 100 gives 0x64FFFFFF.
        EXPECT_EQ(Texel(atlas, placed.X, placed.Y), std::uint32_t(glyph.Coverage[0]) << 24 | 0xFFFFFF);
        // The texels around a glyph stay clear.
        EXPECT_EQ(Texel(atlas, placed.X - 1, placed.Y) >> 24, 0u);
        for (size_t j = i + 1; j < atlas.GetPlaced().size(); ++j)
            EXPECT_FALSE(Overlap(placed, atlas.GetPlaced()[j])) << i << " " << j;
    }
}

TEST(AtlasTest, OutlineGrowsEachGlyphWithABlackRim)
{
    System::TVector<Font::GlyphBitmap> glyphs{Solid(4, 4)};
    Font::Atlas atlas;
    ASSERT_EQ(atlas.Pack(glyphs, 2), 0u);
    const Font::Atlas::Placed& placed = atlas.GetPlaced()[0];
    // 4 pixels plus a rim of 2 on both sides. The glyph itself covers 2 to 5 within that square.
    EXPECT_EQ(placed.Width, 8u);
    EXPECT_EQ(placed.Height, 8u);
    EXPECT_EQ(Texel(atlas, placed.X + 4, placed.Y + 4), 0xFFFFFFFFu); // inside: white
    EXPECT_EQ(Texel(atlas, placed.X + 1, placed.Y + 4), 0xFF000000u); // on the rim: black
    // The nearest glyph texel is 2 across and 2 down, about 2.83 away and so beyond the reach of
    // 2.
    EXPECT_EQ(Texel(atlas, placed.X, placed.Y) >> 24, 0u); // the corner lies beyond the round reach
}

TEST(AtlasTest, GrowsToTheLargestSizeThenLeavesOutWhatDoesNotFit)
{
    // The small block comes last and still finds room after large ones have been refused, so a
    // glyph that does not fit does not end the packing. Of 301 glyphs 170 are placed and 131 left
    // out.
    System::TVector<Font::GlyphBitmap> glyphs(300, Solid(300, 300));
    glyphs.push_back(Solid(10, 10));
    Font::Atlas atlas;
    const unsigned leftOut = atlas.Pack(glyphs, 0);
    EXPECT_EQ(atlas.GetWidth(), Font::Atlas::MaxSize);
    EXPECT_EQ(leftOut + atlas.GetPlaced().size(), glyphs.size());
    EXPECT_EQ(atlas.GetPlaced().size(), 13u * 13u + 1u); // 13 rows of 13, and the small one
    EXPECT_GT(leftOut, 0u);

    // The same atlas packs again, and the count covers this call alone.
    System::TVector<Font::GlyphBitmap> tooWide{Solid(5000, 2)};
    EXPECT_EQ(atlas.Pack(tooWide, 0), 1u);
}

} // namespace
