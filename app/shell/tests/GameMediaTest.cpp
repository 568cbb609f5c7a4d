/*
 * Checks what GameMedia offers to the game: volume percents, translated texts, screen-dependent
 * camera angles, materials, animations, web addresses and debugging calls. A test constructs a
 * GameMedia by itself and adds a manager, a renderer or a launcher only where it needs one, so the
 * answers without them, such as 0 or "UNK STR", are covered too. Those helpers are shared by the
 * whole process, so a test that installs one by hand has to remove it again, or a later test would
 * no longer find it absent.
 */
#include "Anim/AnimGroup.h"
#include "Localization/Locale.h"
#include "Localization/LocaleManager.h"
#include "New3D/MaterialManager.h"
#include "OSWin/SystemOpen.h"
#include "System/FileAccessor.h"
#include "System/Memory.h"
#include "System/MemoryAllocator.h"
#include "System/MemoryManager.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/ScratchFolder.h"
#include "Vorn/GameMedia.h"
#include "support/AnimTestKit.h"
#include "support/RenderRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

using Vorn::GameMedia;

TEST(GameMedia, VolumesFromTheScriptsBecomeRoundedPercents)
{
    // The percent is rounded, not cut: 0.496 gives 49.6 and so 50, while 0.494 gives 49. The
    // limits must apply before the conversion to int, since 1e30 does not fit one, and NaN
    // compares false with both limits and so needs a path of its own to 0.
    const std::pair<float, int> cases[] = {
        {0.494f, 49},
        {0.496f, 50},
        {0.5f, 50},
        {0.3f, 30},
        {1.0f, 100},
        {0.0f, 0},
        // Beyond 0..1 the percent would not read back from its byte.
        {-0.2f, 0},
        {1.7f, 100},
        {1e30f, 100},
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GameMedia::VolumeToPercent(c.first), c.second) << c.first;
}

class GameMediaTranslateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The files have to exist before the locale is loaded, because the groups are read through
        // the folder mounted as "~". Only then is the filled locale made current.
        m_Folder.WriteFile("DATABASE/languages/French/ui.ini", "Play = Jouer\nQuit = Quitter\n");
        m_Folder.WriteFile("DATABASE/languages/French/props.ini", "Crate = Caisse\n");
        System::FileAccessor::CreateInst().Mount("~", m_Folder.Path(), System::FileAccessor::Read);
        Localization::Locale* french = Localization::LocaleManager::CreateInst().Load("French");
        french->LoadTranslationGroup("ui");
        french->LoadTranslationGroup("props");
        Localization::LocaleManager::Inst()->SetCurrentLocale(french);
    }
    // Takes the managers down in the reverse order of their creation. A locale manager left behind
    // would also upset the test that expects none.
    void TearDown() override
    {
        Localization::LocaleManager::DestroyInst();
        System::FileAccessor::DestroyInst();
    }

    TestSupport::LogCapture m_Log;
    TestSupport::ScratchFolder m_Folder;
    GameMedia m_Media;
};

TEST_F(GameMediaTranslateTest, KeysWithoutAHashAreInterfaceTexts)
{
    // A bare key is looked up as "#ui:" plus the key, so "Crate", which is only in props, becomes
    // "#ui:Crate" and is not found. "#Play" already starts with a hash, gets no prefix and names
    // no group.
    const std::pair<const char*, const char*> cases[] = {
        {"Play", "Jouer"},    {"#ui:Quit", "Quitter"}, {"#props:Crate", "Caisse"},
        {"Crate", "UNK STR"}, {"#Play", "UNK STR"},    {"", "UNK STR"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(m_Media.Translate(c.first), c.second) << '"' << c.first << '"';
    EXPECT_TRUE(m_Log.Contains("#ui:Crate")) << "asked with the interface prefix: " << m_Log.Text();
}

TEST_F(GameMediaTranslateTest, EachTranslationReusesTheOneBuffer)
{
    // The second call overwrites the text behind the first pointer, which then reads "Caisse". A
    // caller that needs a text for longer must copy it before the next Translate.
    const char* first = m_Media.Translate("Play");
    const char* second = m_Media.Translate("#props:Crate");
    EXPECT_EQ(first, second);
    EXPECT_STREQ(first, "Caisse");
}

TEST(GameMedia, WithoutALocaleManagerTextsAreUnknown)
{
    GameMedia media;
    EXPECT_STREQ(media.Translate("Play"), "UNK STR");
}

// One display size with the answers expected for it: Small from IsSmallScreen, and Adapted as the
// angle in radians that Fov turns into.
struct ScreenCase
{
    unsigned Width;
    unsigned Height;
    bool Small;
    float Fov;
    float Adapted;
};

// At 4:3 the factor 0.75 x aspect is 1 and the angle comes back unchanged. At 640 x 360 it is
// 1.33, which widens 1.0 to about 1.26; upright, at 360 x 640, it is 0.42 and narrows the angle.
TEST(GameMedia, TheDisplaySizeDecidesSmallScreensAndTheFieldOfView)
{
    // 2 atan(0.75 x aspect x tan(fov / 2)).
    const ScreenCase cases[] = {
        {640, 480, false, 1.0f, 1.0f},
        {640, 360, true, 1.0f, 2.0f * std::atan(0.75f * (640.0f / 360.0f) * std::tan(0.5f))},
        {640, 400, false, 0.8f, 2.0f * std::atan(0.75f * 1.6f * std::tan(0.4f))},
        {360, 640, true, 1.0f, 2.0f * std::atan(0.75f * (360.0f / 640.0f) * std::tan(0.5f))},
        {1024, 768, false, 0.6f, 0.6f},
    };
    GameMedia media;
    // These two checks must come before the loop, whose rigs open a renderer.
    EXPECT_FALSE(media.IsSmallScreen()) << "no renderer";
    EXPECT_EQ(media.adaptCameraFovAspect(0.7f), 0.7f);
    for (const ScreenCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.Width << " x " << c.Height);
        TestSupport::LogCapture log;
        RenderTest::RenderRig rig;
        // The tested size is the only mode on offer and is also the one asked for. The asserts
        // after Open make sure it was kept, since otherwise the answers would be compared with
        // those of another size.
        rig.Setup().Modes() = {D3DDISPLAYMODE{c.Width, c.Height, 60, D3DFMT_X8R8G8B8}};
        rig.Info().Width = c.Width;
        rig.Info().Height = c.Height;
        ASSERT_TRUE(rig.Open()) << log.Text();
        ASSERT_EQ(rig.Info().Width, c.Width);
        ASSERT_EQ(rig.Info().Height, c.Height);
        EXPECT_EQ(media.IsSmallScreen(), c.Small);
        EXPECT_NEAR(media.adaptCameraFovAspect(c.Fov), c.Adapted, 1e-5f);
    }
}

TEST(GameMedia, MaterialsAreLoadedAsInstancesAndGivenBack)
{
    GameMedia media;
    EXPECT_EQ(media.LoadMaterial("wood"), 0u) << "no material manager";

    TestSupport::LogCapture log;
    RenderTest::DataFolder data;
    RenderTest::RenderRig rig;
    ASSERT_TRUE(rig.Open());
    rig.AddResourceManagers();
    data.Write("wood.tga", RenderTest::Tga(2, 2, 0xFF804020, false));
    New3D::MaterialManager& materials = *New3D::MaterialManager::Inst();

    // Both loads return the same id and each adds a reference, giving 2. One unload takes it to 1,
    // and unloading id 0, the answer of a failed load, changes nothing.
    const System::EntityId wood = media.LoadMaterial("wood");
    ASSERT_NE(wood, 0u);
    EXPECT_NE(materials.QueryInlined(wood), nullptr);
    EXPECT_EQ(media.LoadMaterial("wood"), wood);
    System::ResourceInfos infos;
    ASSERT_TRUE(materials.GetResourceInfos(wood, &infos));
    EXPECT_EQ(infos.RefCount, 2u);

    media.UnloadMaterial(wood);
    media.UnloadMaterial(0);
    ASSERT_TRUE(materials.GetResourceInfos(wood, &infos));
    EXPECT_EQ(infos.RefCount, 1u);
}

TEST(GameMedia, AnimationsExpandFromTheLargeBlockAllocatorWhileTheyLoad)
{
    AnimTest::ManagerRig rig;
    System::MemoryAllocator& large =
        System::MemoryAllocator::GetAllocator(System::MemoryAllocator::LargeBlocks);
    const std::size_t before = large.GetUsedMemory();
    rig.WriteFile(
        "animations/anims.all",
        Anim::WriteAnimationFile({{"Walker", {AnimTest::SwingAnimation("walk", 30, 2, 0.3f, true)}}}));

    GameMedia media;
    TestSupport::LogCapture log;
    media.LoadAnimations("animations/anims.all", true);
    EXPECT_TRUE(log.Contains("DEBUG> Animation group 'Walker': 1 animations\n")) << log.Text();
    Anim::AnimGroup* walker = rig.Manager().QueryGroup("Walker", false);
    ASSERT_NE(walker, nullptr);
    EXPECT_EQ(walker->GetNumAnimations(), 1u);
    EXPECT_GT(large.GetUsedMemory(), before) << "the rotations were expanded at once";
    // The large-block allocator is in use for the load only. Afterwards the manager is back on
    // allocator 0, so later expansions do not end up in the large blocks.
    EXPECT_EQ(&rig.Manager().GetAnimUncompressionAllocator(), &System::MemoryAllocator::GetAllocator(0));

    // Unloading empties the group, but the group itself stays, so the pointer is still good.
    // Memory is compared with the starting value only after the flush, which gives up the expanded
    // data.
    media.UnloadAnimations("animations/anims.all");
    EXPECT_EQ(walker->GetNumAnimations(), 0u);
    rig.Manager().FlushUncompressedAnimations();
    EXPECT_EQ(large.GetUsedMemory(), before);
}

TEST(GameMedia, OnlyWebAddressesAreOpened)
{
    OSWin::RecordingLauncher launcher;
    // The launcher is a local, so the previous one is put back before the first ASSERT, which
    // could leave the test early with a dangling pointer still installed.
    OSWin::IProcessLauncher* previous = OSWin::SetProcessLauncher(&launcher);
    TestSupport::LogCapture log;
    GameMedia media;
    media.RunURL("https://example.org/game", "");
    media.RunURL("file:///etc/passwd", "");
    media.RunURL("; rm -rf ~", "");
    OSWin::SetProcessLauncher(previous);

    ASSERT_EQ(launcher.Launches.size(), 1u);
    // The address is an argument of its own after the program's name, not part of a command line.
    // The other two texts are refused with one error each, hence one launch and two errors.
    EXPECT_EQ(launcher.Launches[0],
              (System::TVector<System::TString>{"xdg-open", "https://example.org/game"}));
    EXPECT_EQ(log.Count("ERROR> Not opening '"), 2) << log.Text();
}

TEST(GameMedia, PlatformAnswersAndCallsWithoutEffect)
{
    GameMedia media;
    EXPECT_STREQ(media.GetPlatform(), "Steam");
    EXPECT_EQ(media.GetDeviceRotation(), 0.0f) << "no application";
    EXPECT_TRUE(media.IsLevelEditorEnabled());
    EXPECT_TRUE(media.checkMultiPlayerAllowed());

    // Opened here so that it covers the calls that must stay silent. BeginProfiling comes after
    // the empty check because it does write a line.
    TestSupport::LogCapture log;
    media.SetDynamicShadowsEnabled(true);
    media.ShowLoading(2);
    media.LoadingScreenUpdate();
    media.HideLoading();
    media.EndProfiling();
    EXPECT_EQ(log.Text(), "");
    media.BeginProfiling();
    EXPECT_EQ(log.Text(), "Can't start profiler : feature not compiled\n");
}

TEST(GameMedia, ABreakPointWithoutADebuggerOnlyWarns)
{
    GameMedia media;
    TestSupport::LogCapture log;
    // This holds only while the tests run without a debugger attached.
    media.BreakPoint();
    EXPECT_EQ(log.Text(), "WARNING> Break point reached without a debugger attached\n");
}

TEST(GameMedia, TheShowPerfIssuesSwitchIsOneForTheProcess)
{
    EXPECT_FALSE(GameMedia::GetShowPerfIssues());
    GameMedia::SetShowPerfIssues(true);
    EXPECT_TRUE(GameMedia::GetShowPerfIssues());
    // The switch is static and outlives the test. Unless it is put back, the first expectation
    // would fail when the test is repeated in the same process.
    GameMedia::SetShowPerfIssues(false);
}

TEST(GameMedia, AllocationsAreTaggedAndDumpedThroughTheMemoryManager)
{
    GameMedia media;
    TestSupport::LogCapture log;
    media.TagAllocations();
    media.DumpAllocations();
    EXPECT_EQ(log.Text(), "") << "no memory manager";

    System::MemoryManager::CreateInst();
    media.TagAllocations();
    void* block = Thenew(24, "Script", 3, 0, 0);
    media.DumpAllocations();
    media.TagAllocations();
    media.DumpAllocations();
    // The manager goes before the block does, so freeing has to work without it. The size passed
    // must match the 24 bytes allocated.
    System::MemoryManager::DestroyInst();
    Thedelete(block, 24);
    EXPECT_EQ(log.Text(), "MEMORY> Script line 3: 24 bytes\n"
                          "MEMORY> 1 untagged blocks, 24 bytes\n"
                          "MEMORY> 0 untagged blocks, 0 bytes\n");
}

} // namespace
