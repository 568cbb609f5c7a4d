/*
 * Sets up a font stage and runs a loaded font through measuring, wrapping and drawing. The
 * constructor opens the rig and creates the font manager, which LoadAndUse then reaches through
 * its instance, so a stage has to exist before the first load.
 */
#include "FontUse.h"

#include "FuzzSupport.h"

#include "Font/FontManager.h"
#include "Math/Color.h"
#include "Math/Mat4.h"

namespace Fuzz
{

namespace
{

class NullQuadSink : public Font::IQuadSink
{
public:
    void AddQuad(System::EntityId, const Font::GlyphQuad&, std::uint32_t) override {}
};

} // namespace

FontStage::FontStage()
{
    rig.Open();
    Font::FontManager::CreateInst();
    SilenceLog();
}

void FontStage::LoadAndUse(const std::string& file, bool outlined) const
{
    Font::FontManager& fonts = *Font::FontManager::Inst();
    if (!fonts.LoadFont(file, "fonts/", outlined, "fuzz"))
        return;
    // Found under the name LoadFont was given; the return above keeps a failed load from reaching
    // this dereference.
    const Font::Font& font = *fonts.GetFont("fuzz");
    // Latin, accents, a symbol outside the usual ranges and a line break.
    const System::TString text =
        "Vorn AV Wa \xC3\xA9t\xC3\xA9 \xE2\x98\xBA\nsecond line, longer than the first";
    font.Measure(text);
    System::TVector<System::TString> lines;
    font.BreakLines(text, 40.0f, lines);
    NullQuadSink sink;
    for (const System::TString& line : lines)
        font.Draw2D(sink, line, Math::Vec2(10.0f, 20.0f), Math::Vec2(1.0f, 1.0f), 0xFFFFFFFFu);
    font.Draw3D(text, Math::Mat4::Identity, 0.05f, Math::Color(1.0f, 1.0f, 1.0f, 1.0f));
}

} // namespace Fuzz
