// The game's three fonts, loaded by name once the translations are in.
#include "Font/FontManager.h"
#include "Vorn/MyApp.h"

namespace
{

struct FontRow
{
    const char* Name;
    const char* File;
    bool Outlined;
};

constexpr const char* FontFolder = "data/fonts/";
constexpr FontRow GameFonts[] = {
    {"arial", "data/fonts/arial.fnt", false},
    {"title", "data/fonts/sf_fedora.fnt", true},
    {"commonText", "data/fonts/kidcobalt.fnt", false},
};

} // namespace

void MyApp::LoadFonts()
{
    Font::FontManager* fonts = Font::FontManager::Inst();
    if (!fonts)
        return;
    // A font that cannot be made is the font library's to report.
    for (const FontRow& font : GameFonts)
        fonts->LoadFont(font.File, FontFolder, font.Outlined, font.Name);
}
