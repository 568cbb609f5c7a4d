/*
 * Keeps loaded fonts under their names and hands out plain pointers to them, while the manager
 * goes on owning them. A load builds the whole font first and files it only on success, so a
 * failed reload leaves the old font in place. The name filed first is the default font.
 */
#include "Font/FontManager.h"

#include "System/Log.h"

#include <algorithm>

namespace Font
{

FontManager::~FontManager() = default;

bool FontManager::LoadFont(const System::TString& file, const System::TString& folder, bool outlined,
                           const System::TString& name)
{
    std::unique_ptr<Font> font = Font::Load(file, folder, outlined, name);
    if (!font)
    {
        Tprintf("ERROR> Font '%s' could not be loaded from '%s'\n", name.c_str(), file.c_str());
        return false;
    }
    Tprintf("LOADING> Font '%s': %u glyphs at %u pixels from '%s'\n", name.c_str(), font->GetGlyphCount(),
            font->GetPixelSize(), file.c_str());
    // A font loaded again keeps its object, which those who hold it go on drawing with.
    std::unique_ptr<Font>& filed = m_Fonts[name];
    // The swap leaves the old contents in the local font, which destroys them on return.
    if (filed)
        filed->Swap(*font);
    else
        filed = std::move(font);
    // A reloaded name keeps its place, so reloading never changes the default.
    if (std::find(m_LoadOrder.begin(), m_LoadOrder.end(), name) == m_LoadOrder.end())
        m_LoadOrder.push_back(name);
    return true;
}

Font* FontManager::GetFont(const System::TString& name) const
{
    auto found = m_Fonts.find(name);
    return found == m_Fonts.end() ? nullptr : found->second.get();
}

Font* FontManager::GetDefaultFont() const
{
    return m_LoadOrder.empty() ? nullptr : GetFont(m_LoadOrder.front());
}

} // namespace Font
