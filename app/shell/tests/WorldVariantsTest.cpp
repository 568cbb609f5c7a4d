// The texture and mesh name callbacks: the variant of the current level's world (or of the last one
// seen), the "config/" repair, the French interface image and the cinematics that keep their textures.
#include "Localization/LocaleManager.h"
#include "TestSupport/LogCapture.h"
#include "Vorn/GameManager.h"
#include "Vorn/LevelProperties.h"
#include "Vorn/MyApp.h"
#include "support/ShellRig.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

// Ends a level through its own Destruct instead of delete, so a LevelPtr that is reset or goes out
// of scope leaves no current level behind.
struct PieceDeleter
{
    void operator()(CF::IPropContainer* piece) const { piece->Destruct(true); }
};
using LevelPtr = std::unique_ptr<Vorn::LevelProperties, PieceDeleter>;

// These names are the input of the cases and, where a name must pass unchanged, the expected
// result too. No single rule forms the variants: Cube changes both its folder and its prefix on
// ice, Dragon gains a prefix on space and Spin a suffix on ice, so every expected name is written
// out in full.
constexpr const char* Cube = "data/objects/fo_forest/fo_cube01";
constexpr const char* Sling = "data/objects/sling/sp_sling";
constexpr const char* Glove = "data/objects/fo_forest/fo_glove_texture";
constexpr const char* Dragon = "data/objects/dragon/maps/dragon";
constexpr const char* Bumper = "data/objects/pinball_bumpers/bumpera_texture";
constexpr const char* Spin = "data/textures/particles/spin";
constexpr const char* RateNow = "data/uimenu/images/ratenow";

class WorldVariantsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Vorn::LevelProperties::RegClass();
        // Runs before each test on a table that outlives the fixture, so the table may be filled
        // several times in one process; the row count at the end of the first test relies on a
        // repeated filling adding nothing.
        MyApp::FillWorldVariants();
        UseLocale("English");
    }
    void TearDown() override
    {
        // The cinematic flag sits in a singleton, so without this reset the last case's value
        // would reach the next test.
        Vorn::GameManager::Inst().setCinematicRunning(false);
        Localization::LocaleManager::DestroyInst();
    }

    static void UseLocale(const char* name)
    {
        Localization::LocaleManager& locales = Localization::LocaleManager::CreateInst();
        locales.SetCurrentLocale(locales.Load(name));
    }
    // The current level's properties with the background: the copy is the current one.
    static LevelPtr Level(const char* background)
    {
        // `made` is destroyed on return, after the clone exists, and the clone stays current. The
        // caller has to keep the returned pointer for as long as the level should count.
        LevelPtr made(static_cast<Vorn::LevelProperties*>(Vorn::LevelProperties::Inst()));
        made->SetBackground(background);
        return LevelPtr(static_cast<Vorn::LevelProperties*>(made->Clone()));
    }

    // As a member the rig is built before SetUp and destroyed after TearDown, so both can use what
    // it sets up.
    ShellTest::ShellRig m_Rig;
};

TEST_F(WorldVariantsTest, TexturesTakeTheVariantOfTheLevelsWorld)
{
    // Each row is a full situation: the name asked for, the level's background, the locale, the
    // cinematic flag, the expected name and how often the "config/" warning is logged. In the row
    // for a repaired key, "config/objects/fo_forest/fo_cube01" first becomes Cube's name and then
    // Cube's ice variant, with one warning.
    const struct
    {
        const char* label;
        const char* name;
        const char* world;
        bool french, cinematic;
        const char* expected;
        int warnings;
    } cases[] = {
        {"mountains keeps the forest look", Cube, "mountains", false, false, Cube, 0},
        {"ice", Cube, "ice", false, false, "data/objects/ic_ice/ic_cube01", 0},
        {"space", Cube, "space", false, false, "data/objects/sp_space/sp_cube01", 0},
        {"the space sling is its own variant", Sling, "space", false, false, Sling, 0},
        {"the sling on mountains", Sling, "mountains", false, false, "data/objects/sling/fo_sling", 0},
        {"the glove has no space look", Glove, "space", false, false, Glove, 0},
        {"the dragon has no ice look", Dragon, "ice", false, false, Dragon, 0},
        {"the dragon's space look", Dragon, "space", false, false, "data/objects/dragon/maps/v02_dragon", 0},
        {"a key with a mountains variant", Bumper, "mountains", false, false,
         "data/objects/pinball_bumpers/fo_bumpera", 0},
        {"one variant for two worlds", Spin, "ice", false, false, "data/textures/particles/spin-pink", 0},
        {"planets is no variant world", Cube, "planets", false, false, Cube, 0},
        {"a level without background", Cube, "NULL", false, false, Cube, 0},
        {"an empty background", Cube, "", false, false, Cube, 0},
        {"world names are compared exactly", Cube, "Ice", false, false, Cube, 0},
        {"names that are no key pass", "data/objects/fo_forest/other", "ice", false, false,
         "data/objects/fo_forest/other", 0},
        {"a cinematic keeps its textures", Cube, "ice", false, true, Cube, 0},
        {"config/ is repaired", "config/ui/logo", "ice", false, false, "data/ui/logo", 1},
        {"a repaired key takes its variant", "config/objects/fo_forest/fo_cube01", "ice", false, false,
         "data/objects/ic_ice/ic_cube01", 1},
        {"configs/ is left", "configs/x", "ice", false, false, "configs/x", 0},
        {"config alone is left", "config", "ice", false, false, "config", 0},
        {"Config/ is left", "Config/x", "ice", false, false, "Config/x", 0},
        {"the French rate-now image", RateNow, "ice", true, false, "data/uimenu/images/ratenow_fr", 0},
        {"the French image after the repair", "config/uimenu/images/ratenow", "ice", true, false,
         "data/uimenu/images/ratenow_fr", 1},
        {"the French image during a cinematic", RateNow, "ice", true, true, "data/uimenu/images/ratenow_fr",
         0},
        {"the rate-now image in English", RateNow, "ice", false, false, RateNow, 0},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.label);
        // The locale manager is made anew for each case, so a French row leaves nothing behind for
        // the English row after it.
        Localization::LocaleManager::DestroyInst();
        UseLocale(entry.french ? "French" : "English");
        Vorn::GameManager::Inst().setCinematicRunning(entry.cinematic);
        // Held in a named variable because the level must still be alive when UpdateTextureName
        // runs; a temporary would be gone at the end of its statement.
        const LevelPtr level = Level(entry.world);
        // A new capture for each case keeps the warnings of earlier rows out of this row's count.
        TestSupport::LogCapture log;
        EXPECT_EQ(MyApp::UpdateTextureName(entry.name), entry.expected);
        EXPECT_EQ(log.Count("WARNING> texture file begins with \"config/\" instead of \"data/\""),
                  entry.warnings);
    }
    EXPECT_EQ(MyApp::WorldVariants.size(), 22u) << "a second filling keeps the rows";
}

TEST_F(WorldVariantsTest, TexturesFollowTheLastLevelSeenAfterItIsGone)
{
    LevelPtr level = Level("ice");
    EXPECT_EQ(MyApp::UpdateTextureName(Cube), "data/objects/ic_ice/ic_cube01");
    // With no current level left, the next two answers can only come from the remembered world.
    // Spin was not asked for while the level lived, so its answer shows that the world is
    // remembered and not just the last result.
    level.reset();
    ASSERT_EQ(Vorn::LevelProperties::GetCurrent(), nullptr);
    EXPECT_EQ(MyApp::UpdateTextureName(Cube), "data/objects/ic_ice/ic_cube01");
    EXPECT_EQ(MyApp::UpdateTextureName(Spin), "data/textures/particles/spin-pink");

    level = Level("space");
    EXPECT_EQ(MyApp::UpdateTextureName(Cube), "data/objects/sp_space/sp_cube01");
    // The new level is made before the assignment destroys the space level, so this also checks
    // that the end of an older level doesn't take the current one away.
    level = Level("NULL");
    EXPECT_EQ(MyApp::UpdateTextureName(Cube), Cube);
    // "NULL" has replaced "space" as the remembered world, so Cube comes back unchanged and not as
    // its space variant.
    level.reset();
    EXPECT_EQ(MyApp::UpdateTextureName(Cube), Cube) << "the remembered world is no variant world";
}

// Unlike textures, meshes go through no table of worlds: the background is appended after an
// underscore whatever it is, so "NULL" gives "x_NULL" and an empty background leaves the bare
// underscore.
TEST_F(WorldVariantsTest, MeshesProposeTheNameOfTheLevelsBackground)
{
    // Has to run before a level is made, as it covers the case in which there is no background to
    // append.
    EXPECT_EQ(MyApp::UpdateMeshName("data/objects/x"), "data/objects/x") << "no level";
    const struct
    {
        const char* world;
        const char* expected;
    } cases[] = {
        {"ice", "data/objects/x_ice"},
        {"NULL", "data/objects/x_NULL"},
        {"", "data/objects/x_"},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.world);
        const LevelPtr level = Level(entry.world);
        EXPECT_EQ(MyApp::UpdateMeshName("data/objects/x"), entry.expected);
    }
}

} // namespace
