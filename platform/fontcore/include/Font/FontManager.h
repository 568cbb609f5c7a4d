// The fonts of the game, by name. The manager owns every font it loads until it goes; interface
// layouts, 3D texts and scripts name a font and look it up here. A manager of the managers registry.
#pragma once

#include "Font/Font.h"
#include "System/IManager.h"
#include "System/Singleton.h"
#include "System/TMap.h"
#include "System/TString.h"

#include <memory>

namespace Font
{

class FontManager : public System::IManager, public System::Singleton<FontManager>
{
public:
    static constexpr System::EntityId ManagerId = 0x5C7A1F00;

    static FontManager& CreateInst() { return CreateInstance(); }
    // The manager, or null before CreateInst and after it went.
    static FontManager* Inst() { return Instance(); }
    static void DestroyInst() { DestroyInstance(); }

    const char* GetName() const override { return "FontManager"; }
    System::EntityId GetId() const override { return ManagerId; }
    bool NeedsUpdate() const override { return false; }

    // Loads the ".fnt" file (its face read from `folder`) and files the font under `name`; a font of that
    // name takes the new glyphs in place, so pointers to it stay good. `outlined` bakes a black rim around
    // the glyphs. False, with an ERROR line, when the font cannot be made: a font already of that name then
    // stays.
    bool LoadFont(const System::TString& file, const System::TString& folder, bool outlined,
                  const System::TString& name);
    // The font of that name, or null.
    Font* GetFont(const System::TString& name) const;
    // The first font loaded that is still there, or null: what text without a font name is drawn with.
    Font* GetDefaultFont() const;

private:
    friend class System::Singleton<FontManager>;
    FontManager() = default;
    ~FontManager() override;

    System::TMap<System::TString, std::unique_ptr<Font>> m_Fonts;
    System::TVector<System::TString> m_LoadOrder;
};

} // namespace Font
