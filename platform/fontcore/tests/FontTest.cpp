// Fonts baked from DejaVu Sans on the recording device: the manager, the layout and both ways of drawing.
#include "CF/ClassFactory.h"
#include "Font/Font3D.h"
#include "Font/FontManager.h"
#include "New3D/MaterialManager.h"
#include "New3D/TextureManager.h"
#include "support/FontRig.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

using Font::FontManager;

// Starts each test with the font "sans", baked at 32 pixels. m_Font points at the manager's own
// object, so it stays good through a reload but not past the manager's end.
class FontTest : public testing::Test
{
protected:
    // The rig must be open before the font files are written and loaded. A failed ASSERT here
    // keeps the test body from running with a null font.
    void SetUp() override
    {
        ASSERT_TRUE(m_Rig.Open());
        m_Rig.WriteDejaVuFont("sans", 32);
        ASSERT_TRUE(Fonts().LoadFont("fonts/sans.fnt", "fonts/", false, "sans"));
        m_Font = Fonts().GetFont("sans");
        ASSERT_NE(m_Font, nullptr);
    }

    // Called anew each time; the tests count on getting the manager that already holds their
    // fonts.
    static FontManager& Fonts() { return FontManager::CreateInst(); }

    FontSupport::FontRig m_Rig;
    Font::Font* m_Font = nullptr;
};

// Stands in for a renderer and records what Draw2D hands over. Entry n of the three vectors
// describes the same quad.
struct Quads : Font::IQuadSink
{
    void AddQuad(System::EntityId material, const Font::GlyphQuad& quad, std::uint32_t color) override
    {
        Materials.push_back(material);
        All.push_back(quad);
        Colors.push_back(color);
    }
    std::vector<System::EntityId> Materials;
    std::vector<Font::GlyphQuad> All;
    std::vector<std::uint32_t> Colors;
};

TEST_F(FontTest, ManagerFilesFontsByNameAndKeepsAFontWhenItsReloadFails)
{
    EXPECT_EQ(Fonts().GetFont("unknown"), nullptr);
    EXPECT_EQ(Fonts().GetDefaultFont(), m_Font);
    EXPECT_EQ(m_Font->GetName(), "sans");
    EXPECT_EQ(m_Font->GetPixelSize(), 32u);
    // The code points 32 to 126 are 95, and the face has a glyph for each, the space included.
    EXPECT_EQ(m_Font->GetGlyphCount(), 95u);
    EXPECT_FALSE(m_Font->IsOutlined());
    EXPECT_TRUE(m_Rig.Log().Contains("LOADING> Font 'sans': 95 glyphs at 32 pixels from 'fonts/sans.fnt'\n"));

    // The second font differs in size, range and outline, so a mix-up between the two would show.
    // It does not become the default, as "sans" was loaded first.
    m_Rig.WriteDejaVuFont("title", 20, "65-70");
    ASSERT_TRUE(Fonts().LoadFont("fonts/title.fnt", "fonts/", true, "title"));
    EXPECT_TRUE(Fonts().GetFont("title")->IsOutlined());
    EXPECT_EQ(Fonts().GetDefaultFont(), m_Font);

    // The load fails before anything is filed, so the name still leads to the same object.
    EXPECT_FALSE(Fonts().LoadFont("fonts/missing.fnt", "fonts/", false, "sans"));
    EXPECT_TRUE(m_Rig.Log().Contains("ERROR> Font file 'fonts/missing.fnt' not found\n"));
    EXPECT_EQ(Fonts().GetFont("sans"), m_Font);

    // A reload gives the font an atlas of its own, in the same object.
    const System::EntityId material = m_Font->GetMaterial();
    // Loads the other description under the old name: the glyphs become the six of 65-70, while
    // the name comes from the argument and not from the file.
    ASSERT_TRUE(Fonts().LoadFont("fonts/title.fnt", "fonts/", false, "sans"));
    EXPECT_EQ(Fonts().GetFont("sans"), m_Font);
    EXPECT_EQ(m_Font->GetGlyphCount(), 6u);
    EXPECT_EQ(m_Font->GetName(), "sans");
    // The old id was saved before the reload, because m_Font now reports the new one.
    EXPECT_NE(m_Font->GetMaterial(), material);
}

// Follows the atlas from the font to its material, on to the texture and its texels, then checks
// that the reference on the material is given back when the fonts are destroyed.
TEST_F(FontTest, TheAtlasIsAMaterialOverAManagedTextureThatGoesWithTheFont)
{
    New3D::MaterialManager* materials = New3D::MaterialManager::Inst();
    const New3D::DX8Material* material = materials->QueryInlined(m_Font->GetMaterial());
    ASSERT_NE(material, nullptr);
    ASSERT_NE(material->GetId(), 0u);
    const New3D::MaterialPassData& pass = material->GetData()->passes[0];
    EXPECT_TRUE(pass.alphaBlendEnable);
    EXPECT_EQ(pass.sourceOp, New3D::RenderStates::Operand::SrcAlpha);
    const New3D::DX8Texture* texture = New3D::TextureManager::Inst()->QueryInlined(pass.texture);
    ASSERT_NE(texture, nullptr);
    unsigned width = 0, height = 0;
    texture->GetDimensions(&width, &height);
    EXPECT_EQ(width, 256u);
    EXPECT_EQ(height, 256u);
    // The atlas is the one managed resource on the device, so loading a font leaves no other
    // behind.
    EXPECT_EQ(m_Rig.Recorder()->LiveResources(D3DPOOL_MANAGED), 1u);

    // The 'A' glyph's texels are white, its coverage in their alpha.
    const Font::Font::Glyph* glyph = m_Font->FindGlyph('A');
    ASSERT_NE(glyph, nullptr);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->GetNativeData()->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    unsigned covered = 0;
    // Turns the texture coordinates back into texels. Dividing by 256 and multiplying again is
    // exact in floats, so the casts do not slip to the texel before.
    for (unsigned y = unsigned(glyph->V0 * 256); y < unsigned(glyph->V1 * 256); ++y)
        for (unsigned x = unsigned(glyph->U0 * 256); x < unsigned(glyph->U1 * 256); ++x)
        {
            std::uint32_t texel;
            // Rows are stepped by Pitch, which counts bytes and may be more than the width times
            // 4.
            std::memcpy(&texel, static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
            EXPECT_EQ(texel & 0xFFFFFF, 0xFFFFFFu);
            // Counts the texels that are more than half covered. The colour test alone would also
            // pass on an empty, fully clear glyph.
            covered += (texel >> 24) > 128;
        }
    texture->GetNativeData()->UnlockRect(0);
    EXPECT_GT(covered, 50u);

    // The font's instance goes with it; the material then waits for the manager's removals.
    const System::EntityId id = m_Font->GetMaterial();
    System::ResourceInfos infos;
    ASSERT_TRUE(materials->GetResourceInfos(id, &infos));
    // The one reference is the instance made when the material was created. Once it is gone the
    // material is still found, with a count of 0.
    EXPECT_EQ(infos.RefCount, 1u);
    FontManager::DestroyInst();
    ASSERT_TRUE(materials->GetResourceInfos(id, &infos));
    EXPECT_EQ(infos.RefCount, 0u);
}

// Runs a table of texts and widths through BreakLines, then checks that Measure agrees with the
// lines.
TEST_F(FontTest, LinesBreakAtNewLinesAndWrapAtSpacesNeverInsideAWord)
{
    // Widths are built from measured words, so the table holds whatever the face's real advances
    // are.
    const float space = m_Font->MeasureLine(" ");
    const float word = m_Font->MeasureLine("word");
    // A width of 0 turns wrapping off. Two words and a space fit a line of exactly that width, and
    // the spaces at a break belong to neither line, even when there are two. Empty lines are kept,
    // and an empty text gives one empty line, not none.
    const struct
    {
        const char* text;
        float width;
        std::vector<std::string> lines;
    } rows[] = {
        {"one\ntwo", 0, {"one", "two"}},
        {"word word word", 0, {"word word word"}},
        {"word word word", 2 * word + space, {"word word", "word"}},
        {"word  word", word, {"word", "word"}},
        // A word wider than the line keeps a line of its own, whole.
        {"wordword", word, {"wordword"}},
        {"a wordword b", word, {"a", "wordword", "b"}},
        {"a\n\nb", 1000, {"a", "", "b"}},
        {"", 100, {""}},
    };
    for (const auto& row : rows)
    {
        System::TVector<System::TString> lines;
        m_Font->BreakLines(row.text, row.width, lines);
        EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.end()), row.lines) << row.text;
    }
    // The size is that of the widest line by the number of lines, here two line heights.
    const Math::Vec2 size = m_Font->Measure("word\nwordword");
    EXPECT_FLOAT_EQ(size.x, m_Font->MeasureLine("wordword"));
    EXPECT_FLOAT_EQ(size.y, 2 * m_Font->GetLineHeight());
}

// Covers the two ways a character can have no glyph, then a font that lacks the question mark as
// well.
TEST_F(FontTest, MissingGlyphsDrawAsQuestionMarksAndMalformedBytesToo)
{
    // These bytes are valid UTF-8 for U+20AC, which lies outside the baked 32-126. The next line
    // has a lead byte with nothing after it, which decodes to the replacement character and ends
    // at the same fallback.
    EXPECT_FLOAT_EQ(m_Font->MeasureLine("\xE2\x82\xAC"), m_Font->MeasureLine("?"));
    EXPECT_FLOAT_EQ(m_Font->MeasureLine("\xC3"), m_Font->MeasureLine("?"));
    // With only digits baked there is no '?' to fall back on, so the x takes no room at all.
    m_Rig.WriteDejaVuFont("digits", 32, "48-57");
    ASSERT_TRUE(Fonts().LoadFont("fonts/digits.fnt", "fonts/", false, "digits"));
    EXPECT_FLOAT_EQ(Fonts().GetFont("digits")->MeasureLine("1x2"),
                    Fonts().GetFont("digits")->MeasureLine("12"));
}

// Uses different scales for x and y, so a swapped axis would show.
TEST_F(FontTest, Draw2DPlacesEachGlyphOnThePenScaled)
{
    Quads quads;
    m_Font->Draw2D(quads, "A V", Math::Vec2(10, 20), Math::Vec2(2, 3), 0xFF102030);
    ASSERT_EQ(quads.All.size(), 2u); // the space has no quad
    const Font::Font::Glyph& a = *m_Font->FindGlyph('A');
    const Font::Font::Glyph& v = *m_Font->FindGlyph('V');
    // The position given is the top of the line; the baseline lies one scaled ascender below it.
    // Top counts upwards while y grows downwards, hence the subtraction in the Y0 check.
    const float baseline = 20 + m_Font->GetAscender() * 3;
    EXPECT_FLOAT_EQ(quads.All[0].X0, 10 + a.Left * 2);
    EXPECT_FLOAT_EQ(quads.All[0].Y0, baseline - a.Top * 3);
    EXPECT_FLOAT_EQ(quads.All[0].X1 - quads.All[0].X0, a.Width * 2);
    EXPECT_FLOAT_EQ(quads.All[0].U1, a.U1);
    // The pen is summed in unscaled font pixels and scaled only at the end. The space has no quad,
    // but its advance and the kerning on both sides of it still count.
    const float pen = a.Advance + m_Font->GetKerning('A', ' ') + m_Font->FindGlyph(' ')->Advance +
                      m_Font->GetKerning(' ', 'V');
    EXPECT_FLOAT_EQ(quads.All[1].X0, 10 + (pen + v.Left) * 2);
    EXPECT_EQ(quads.Materials, (std::vector<System::EntityId>{m_Font->GetMaterial(), m_Font->GetMaterial()}));
    EXPECT_EQ(quads.Colors[1], 0xFF102030u);
}

// Reads the vertices back from the recorded draw call. They are in the text's own space, and the
// place in the world comes from the matrix alone.
TEST_F(FontTest, Draw3DDrawsTheGlyphsCentredAtTheWorldMatrix)
{
    m_Rig.Recorder()->ClearLog();
    Math::Mat4 world = Math::Mat4::Identity;
    // The translation sits in the fourth row, which Direct3D names _41 for x; the last check finds
    // it there.
    world.m[3][0] = 5.0f;
    m_Font->Draw3D("II", world, 0.5f, Math::Color(1, 0, 0, 2));
    const auto& log = m_Rig.Recorder()->Log();
    // Both glyphs go out in one call: two quads of two triangles each are 4 primitives and 12
    // vertices.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].call, D3D8::LoggedCall::DrawPrimitiveUP);
    EXPECT_EQ(log[0].primitiveCount, 4u);
    ASSERT_EQ(log[0].vertices.size(), 12 * sizeof(New3D::DXDefaultVertices::Colored));
    std::vector<New3D::DXDefaultVertices::Colored> vertices(12);
    std::memcpy(vertices.data(), log[0].vertices.data(), log[0].vertices.size());
    // Start values beyond any real vertex, so the first one replaces both.
    float left = 1e9f, right = -1e9f;
    for (const auto& vertex : vertices)
    {
        left = std::min(left, vertex.x);
        right = std::max(right, vertex.x);
        EXPECT_EQ(vertex.color, 0xFFFF0000u); // alpha clamped to 1
    }
    const Font::Font::Glyph& i = *m_Font->FindGlyph('I');
    const float width = m_Font->MeasureLine("II");
    // The text starts half its width left of the origin, and everything is scaled by 0.5. The left
    // edge is that of the first I; the right edge is that of the second, after one advance and the
    // kerning.
    EXPECT_NEAR(left, (-width / 2 + i.Left) * 0.5f, 1e-4f);
    EXPECT_NEAR(right, (-width / 2 + i.Advance + m_Font->GetKerning('I', 'I') + i.Left + i.Width) * 0.5f,
                1e-4f);
    EXPECT_FLOAT_EQ(log[0].state->world[0]._41, 5.0f);
}

// Makes the object by its class name and sets it up through string properties, as data would, then
// draws it.
TEST_F(FontTest, Font3DIsAReflectedTextDrawnWithItsFont)
{
    // Registered first, since the factory looks the class up by name on the next line.
    Font::Font3D::RegClass();
    CF::IPropContainer* object =
        CF::ClassFactory::Inst().Create(CF::ClassFactory::Inst().GetClassId("Font3D"));
    ASSERT_NE(object, nullptr);
    object->SetProperty("Text", "Hi");
    object->SetProperty("Font", "sans");
    object->SetProperty("Scale", "2");
    auto* text = dynamic_cast<Font::Font3D*>(object);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetText(), "Hi");
    EXPECT_FLOAT_EQ(text->GetScale(), 2.0f);
    // Color was not set, so this is the default, opaque white.
    EXPECT_EQ(text->GetColor(), Math::Color(1, 1, 1, 1));
    m_Rig.Recorder()->ClearLog();
    text->Draw(Math::Mat4::Identity);
    EXPECT_EQ(m_Rig.Recorder()->Log().size(), 1u);
    // A name no font is filed under draws nothing and does no harm: the log still holds the one
    // call from before.
    text->SetFont("none");
    text->Draw(Math::Mat4::Identity);
    EXPECT_EQ(m_Rig.Recorder()->Log().size(), 1u);
    // Done last, because text points at this same object.
    object->Destruct(true);
}

} // namespace
