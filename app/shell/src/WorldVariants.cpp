// The world variants of resource names: the texture and mesh managers ask for every name they load, and
// pieces modelled once take the look of the world their level stands in.
#include "Localization/Locale.h"
#include "Localization/LocaleManager.h"
#include "System/Log.h"
#include "Vorn/GameManager.h"
#include "Vorn/LevelProperties.h"
#include "Vorn/MyApp.h"

// Maps a texture name to its name in each of the three worlds. While it is empty, as before
// FillWorldVariants has run, no texture takes a world's look.
System::TMap<System::TString, MyApp::WorldVariant> MyApp::WorldVariants;

namespace
{

// This pair depends on the language and not on the world, so it stays outside the table and is
// swapped even when no level exists.
constexpr const char* RateNowImage = "data/uimenu/images/ratenow";
constexpr const char* FrenchRateNowImage = "data/uimenu/images/ratenow_fr";

// The world of the last level whose textures were asked for; it outlives that level, so that textures
// loaded between levels keep its look.
System::TString& RememberedWorld()
{
    // Starts empty, which UpdateTextureName takes to mean that no world has been seen yet. The
    // reference lets that function store the new world in place.
    static System::TString world;
    return world;
}

// One line of the table: the name as the resources ask for it, and its replacement for each world.
struct VariantRow
{
    const char* Key;
    // Null: the key itself.
    const char* Mountains;
    const char* Ice;
    const char* Space;
};

// A null marks a world that keeps the key's own look. The dragon changes only in space, while the
// sling's key is already the space version and so has its null there. The bumper keys belong to no
// world, so all three columns are filled. Keys are matched whole and without a file extension.
const VariantRow VariantRows[] = {
    {"data/objects/fo_forest/fo_obj01_gameplay", nullptr, "data/objects/ic_ice/ic_obj01_gameplay",
     "data/objects/sp_space/sp_obj01_gameplay"},
    {"data/objects/fo_forest/fo_cube01", nullptr, "data/objects/ic_ice/ic_cube01",
     "data/objects/sp_space/sp_cube01"},
    {"data/textures/fo_rope", nullptr, "data/textures/ic_rope", "data/textures/sp_rope"},
    {"data/objects/fo_forest/fo_crank", nullptr, "data/objects/ic_ice/ic_crank",
     "data/objects/sp_space/sp_crank"},
    {"data/objects/fo_forest/fo_switch", nullptr, "data/objects/ic_ice/ic_switch",
     "data/objects/sp_space/sp_switch"},
    {"data/objects/fo_forest/fo_canon", nullptr, "data/objects/ic_ice/ic_canon",
     "data/objects/sp_space/sp_canon"},
    {"data/objects/fo_forest/fo_canon_cran", nullptr, "data/objects/ic_ice/ic_canon_cran",
     "data/objects/sp_space/sp_canon_cran"},
    {"data/characters/badguy/maps/badguy", nullptr, "data/characters/badguy/maps/v02_badguy",
     "data/characters/badguy/maps/v02_badguy"},
    {"data/objects/dragon/maps/dragon", nullptr, nullptr, "data/objects/dragon/maps/v02_dragon"},
    {"textures/particles/board_broken", nullptr, "textures/particles/board_broken_ice",
     "textures/particles/board_broken_space"},
    {"textures/particles/board_smoke", nullptr, "textures/particles/board_smoke_ice",
     "textures/particles/board_smoke_space"},
    {"data/objects/fo_forest/fo_glove_texture", nullptr, "data/objects/ic_ice/ic_glove_texture", nullptr},
    {"data/objects/co_common/fo_planche", nullptr, "data/objects/co_common/ic_planche",
     "data/objects/co_common/sp_planche"},
    {"data/objects/co_common/fo_planche_broken", nullptr, "data/objects/co_common/ic_planche_broken",
     "data/objects/co_common/sp_planche_broken"},
    {"data/objects/pinball_bumpers/bumpera_texture", "data/objects/pinball_bumpers/fo_bumpera",
     "data/objects/pinball_bumpers/ic_bumpera", "data/objects/pinball_bumpers/sp_bumpera"},
    {"data/objects/pinball_bumpers/bumpera_texture_light", "data/objects/pinball_bumpers/fo_bumpera_light",
     "data/objects/pinball_bumpers/ic_bumpera_light", "data/objects/pinball_bumpers/sp_bumpera_light"},
    {"data/objects/sling/sp_sling", "data/objects/sling/fo_sling", "data/objects/sling/ic_sling", nullptr},
    {"data/objects/co_common/fo_cube01_broken", nullptr, "data/objects/co_common/ic_cube01_broken",
     "data/objects/co_common/sp_cube01_broken"},
    {"data/objects/fo_forest/fo_sphere", nullptr, "data/objects/ic_ice/ic_sphere",
     "data/objects/sp_space/sp_sphere"},
    {"data/objects/co_common/fo_cube01_tnt", nullptr, "data/objects/co_common/ic_cube01_tnt",
     "data/objects/co_common/sp_cube01_tnt"},
    {"data/textures/particles/woodshards", nullptr, "data/textures/particles/iceshards",
     "data/textures/particles/spaceshards"},
    {"data/textures/particles/spin", nullptr, "data/textures/particles/spin-pink",
     "data/textures/particles/spin-pink"},
};

// Without a manager or a current locale the answer is no, and the default image stays.
bool LocaleIsFrench()
{
    const Localization::LocaleManager* locales = Localization::LocaleManager::Inst();
    const Localization::Locale* locale = locales ? locales->GetCurrentLocale() : nullptr;
    return locale && locale->GetName() == "French";
}

// "config/x" was meant as "data/x".
void RepairConfigPath(System::TString& name)
{
    // The length test comes first so that index 6 exists. "config/x" has its slash there and
    // becomes "data/x", as substr(7) keeps just the "x"; "configs/x" has an "s" there and is left
    // alone.
    if (name.size() > 6 && name[6] == '/' && name.compare(0, 6, "config") == 0)
    {
        Tprintf("WARNING> texture file begins with \"config/\" instead of \"data/\" (%s)\n", name.c_str());
        name = System::TString("data/") + name.substr(7);
    }
}

} // namespace

void MyApp::FillWorldVariants()
{
    for (const VariantRow& row : VariantRows)
    {
        const System::TString key(row.Key);
        // Turns a null column into the key, so that the map holds complete names and lookups need
        // no null test. The rope's row, for example, stores "data/textures/fo_rope" for the
        // mountains.
        auto text = [&key](const char* variant) { return variant ? System::TString(variant) : key; };
        // emplace keeps an entry that is already there, so a second fill changes nothing and the
        // first of two equal keys would win.
        WorldVariants.emplace(key, WorldVariant{text(row.Mountains), text(row.Ice), text(row.Space)});
    }
}

// The name passes through the path repair, the language swap and then the world lookup; whichever
// step does not apply hands it on unchanged.
System::TString MyApp::UpdateTextureName(const System::TString& givenName)
{
    System::TString name = givenName;
    RepairConfigPath(name);
    if (name == RateNowImage && LocaleIsFrench())
        return FrenchRateNowImage;
    const Vorn::LevelProperties* level = Vorn::LevelProperties::GetCurrent();
    System::TString& world = RememberedWorld();
    // Before any world is known there is nothing to choose by.
    if (!level && world.empty())
        return name;
    // During a cinematic names keep their original look, and the remembered world is not updated
    // either.
    if (Vorn::GameManager::Inst().IsCinematicRunning())
        return name;
    const auto found = WorldVariants.find(name);
    if (found == WorldVariants.end())
        return name;
    // Reached only for a name that has variants, so other textures of a level do not change the
    // remembered world. Without a level the earlier value is used.
    if (level)
        world = level->GetBackground();
    const WorldVariant& variant = found->second;
    if (world == "mountains")
        return variant.Mountains;
    if (world == "ice")
        return variant.Ice;
    if (world == "space")
        return variant.Space;
    // A level with any other background uses the original texture.
    return name;
}

// Meshes follow a plain naming rule in place of the table: "x" in a level with the background
// "ice" becomes "x_ice". The remembered world plays no part, so without a level the name stays as
// it is.
System::TString MyApp::UpdateMeshName(const System::TString& name)
{
    const Vorn::LevelProperties* level = Vorn::LevelProperties::GetCurrent();
    if (!level)
        return name;
    return name + "_" + level->GetBackground();
}
