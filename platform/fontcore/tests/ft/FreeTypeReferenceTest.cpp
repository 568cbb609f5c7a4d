// The font against FreeType itself: the back-end's test, so it may ask FreeType directly.
#include "Font/FontManager.h"
#include "support/FontRig.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>

namespace
{

using Font::FontManager;

// Loads the same face file twice at 32 pixels, once through the font manager and once straight
// through FreeType, so that the tests can compare the two results value by value.
class FreeTypeReferenceTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Rig.Open());
        ASSERT_EQ(FT_Init_FreeType(&m_Library), 0);
        ASSERT_EQ(FT_New_Face(m_Library, FontSupport::kDejaVuSansPath, 0, &m_Face), 0);
        // A width of 0 tells FreeType to use the height for both directions.
        ASSERT_EQ(FT_Set_Pixel_Sizes(m_Face, 0, 32), 0);
        m_Rig.WriteDejaVuFont("sans", 32);
        ASSERT_TRUE(FontManager::CreateInst().LoadFont("fonts/sans.fnt", "fonts/", false, "sans"));
        m_Font = FontManager::Inst()->GetFont("sans");
    }
    void TearDown() override
    {
        // The face goes before the library, because FT_Done_FreeType also discards the faces
        // opened from it.
        FT_Done_Face(m_Face);
        FT_Done_FreeType(m_Library);
    }

    float Advance(char character) const
    {
        EXPECT_EQ(FT_Load_Char(m_Face, FT_ULong(character), FT_LOAD_DEFAULT), 0);
        // FreeType gives advances in 1/64 pixel, so 640 means 10 pixels. The glyph slot is
        // overwritten by the next load, hence the value is returned at once.
        return float(m_Face->glyph->advance.x) / 64.0f;
    }

    FontSupport::FontRig m_Rig;
    FT_Library m_Library = nullptr;
    FT_Face m_Face = nullptr;
    const Font::Font* m_Font = nullptr;
};

TEST_F(FreeTypeReferenceTest, AdvancesAndMetricsAreFreeTypes)
{
    // Space to tilde is 32 to 126, the very range the rig writes into a font file by default.
    for (char character = ' '; character <= '~'; ++character)
    {
        const Font::Font::Glyph* glyph = m_Font->FindGlyph(unsigned(character));
        ASSERT_NE(glyph, nullptr) << character;
        EXPECT_FLOAT_EQ(glyph->Advance, Advance(character)) << character;
    }
    EXPECT_FLOAT_EQ(m_Font->GetLineHeight(), float(m_Face->size->metrics.height) / 64.0f);
    EXPECT_FLOAT_EQ(m_Font->GetAscender(), float(m_Face->size->metrics.ascender) / 64.0f);
}

TEST_F(FreeTypeReferenceTest, AVIsKernedAsFreeTypeKernsIt)
{
    ASSERT_TRUE(FT_HAS_KERNING(m_Face));
    FT_Vector kerning{};
    ASSERT_EQ(FT_Get_Kerning(m_Face, FT_Get_Char_Index(m_Face, 'A'), FT_Get_Char_Index(m_Face, 'V'),
                             FT_KERNING_DEFAULT, &kerning),
              0);
    const float expected = float(kerning.x) / 64.0f;
    // Makes sure the pair really is kerned; with a zero here the comparisons below would pass for
    // a font that ignores kerning.
    EXPECT_LT(expected, 0.0f);
    EXPECT_FLOAT_EQ(m_Font->GetKerning('A', 'V'), expected);
    EXPECT_FLOAT_EQ(m_Font->MeasureLine("AV"), Advance('A') + Advance('V') + expected);
    EXPECT_LT(m_Font->MeasureLine("AV"), m_Font->MeasureLine("AA"));
}

TEST_F(FreeTypeReferenceTest, EveryCutOfTheFaceFailsCleanly)
{
    const std::string face = FontSupport::FontRig::DejaVuBytes();
    std::vector<size_t> cuts;
    // Three sets of cuts: each length from 0 to 599 bytes, then one length in 1009 through the
    // body, then the last 64 lengths short of the whole file.
    for (size_t size = 0; size < 600; ++size)
        cuts.push_back(size);
    for (size_t size = 600; size < face.size(); size += 1009)
        cuts.push_back(size);
    for (size_t size = face.size() - 64; size < face.size(); ++size)
        cuts.push_back(size);
    m_Rig.Write("fonts/cut.fnt", "[Font]\nFace = cut.ttf\nPixelSize = 16\n");
    for (size_t size : cuts)
    {
        m_Rig.Write("fonts/cut.ttf", face.substr(0, size));
        // Emptied each round, so the ERROR line found below must come from this cut and not from
        // an earlier one.
        m_Rig.Log().Clear();
        EXPECT_FALSE(FontManager::Inst()->LoadFont("fonts/cut.fnt", "fonts/", false, "cut")) << size;
        EXPECT_TRUE(m_Rig.Log().Contains("ERROR> ")) << size;
        EXPECT_EQ(FontManager::Inst()->GetFont("cut"), nullptr) << size;
    }
    // The whole face under the same names must load after all those failures, which shows that a
    // failed load does not block a later one.
    m_Rig.Write("fonts/cut.ttf", face);
    EXPECT_TRUE(FontManager::Inst()->LoadFont("fonts/cut.fnt", "fonts/", false, "cut"));
}

} // namespace
