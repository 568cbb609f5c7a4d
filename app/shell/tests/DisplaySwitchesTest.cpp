/*
 * Checks how settings, window resizes and loss of activation reach the renderer, the interface,
 * the profile record and the sound manager. A test pushes a value in through the settings object
 * or MyApp, then reads the effect back from the manager that should have received it, from the
 * captured log or from the recorded sound calls. The fixture installs the recording sound manager
 * over a running shell rig, so the order and text of the calls can be compared exactly.
 */
#include "Entities/Camera.h"
#include "Entities/EntitiesManager.h"
#include "New3D/DX8DisplayList.h"
#include "New3D/DX8DisplayManager.h"
#include "New3D/DX8RenderManager.h"
#include "TestSupport/LogCapture.h"
#include "UI/Widget.h"
#include "UI/WidgetManager.h"
#include "Vorn/GameManager.h"
#include "Vorn/GlobalInfo.h"
#include "Vorn/MyApp.h"
#include "support/RecordingSoundManager.h"
#include "support/ShellRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace
{

// The rig is declared first and so is destroyed last: the settings object is deleted while the
// engine it was created in still stands.
class DisplaySwitchesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Vorn::GlobalInfo::RegClass();
        // The fixture owns the settings object, while the sound manager is only borrowed through a
        // raw pointer.
        m_Settings.reset(static_cast<Vorn::GlobalInfo*>(Vorn::GlobalInfo::Inst()));
        m_Sounds = &SoundTest::RecordingSoundManager::Install();
    }
    unsigned AntiAliasing() const { return New3D::DX8RenderManager::Inst()->GetDisplayInfo()->FullScreenAA; }
    static New3D::DX8DisplayManager& Display() { return *New3D::DX8DisplayManager::Inst(); }

    ShellTest::ShellRig m_Rig;
    std::unique_ptr<Vorn::GlobalInfo> m_Settings;
    SoundTest::RecordingSoundManager* m_Sounds = nullptr;
    TestSupport::LogCapture m_Log;
};

TEST_F(DisplaySwitchesTest, NewSettingsHaveTheirDefaults)
{
    EXPECT_EQ(m_Settings->GetClassId(), 0x92E3542Au);
    EXPECT_EQ(m_Settings->GetGraphicQuality(), 2);
    EXPECT_EQ(m_Settings->GetScreenWidth(), 640);
    EXPECT_EQ(m_Settings->GetScreenHeight(), 480);
    EXPECT_FALSE(m_Settings->GetFullScreen());
    // Properties arrive as text, so this also covers the conversion of "800" to the number 800.
    EXPECT_TRUE(m_Settings->SetProperty("ScreenWidth", "800"));
    EXPECT_EQ(m_Settings->GetScreenWidth(), 800);
}

struct QualityCase
{
    int quality;
    unsigned antiAliasing; // samples at the next resize
    bool castShadow;
    bool screenFilters;
};

// The order of the cases matters, because an unknown level shows what the level before it left: 7
// follows 3 and keeps 4 samples, and -1 follows 0 and keeps everything off.
TEST_F(DisplaySwitchesTest, TheQualityLevelsSwitchAntiAliasingShadowsAndFiltersAndEveryLevelResizes)
{
    // Levels outside 0 to 3 keep the switches as they were.
    const QualityCase cases[] = {{3, 4, true, true},   {0, 0, false, false}, {3, 4, true, true},
                                 {7, 4, true, true},   {1, 0, false, true},  {2, 0, true, true},
                                 {0, 0, false, false}, {-1, 0, false, false}};
    int width = 640;
    for (const QualityCase& entry : cases)
    {
        SCOPED_TRACE(entry.quality);
        m_Log.Clear();
        // The width alternates between 800 and 640, so the size left by the previous case can't
        // satisfy the checks below.
        width = width == 640 ? 800 : 640;
        m_Settings->SetScreenWidth(width);
        m_Settings->SetScreenHeight(600);
        // The resize takes its size from the settings, so width and height have to be set before
        // the level is applied.
        m_Settings->ApplyGraphicQuality(entry.quality);
        EXPECT_EQ(AntiAliasing(), entry.antiAliasing);
        EXPECT_EQ(Display().GetCastShadow(), entry.castShadow);
        EXPECT_EQ(Display().GetMainDisplayList()->GetEnableFilter(), entry.screenFilters);
        EXPECT_TRUE(m_Log.Contains("ResizeEngine : " + std::to_string(width) + " 600\n")) << m_Log.Text();
        EXPECT_EQ(m_Rig.App().GetWidth(), width);
        EXPECT_EQ(m_Rig.App().GetHeight(), 600);
    }
}

TEST_F(DisplaySwitchesTest, ApplySetsTheVolumesToZeroAndAHundredAtEveryStart)
{
    m_Settings->SetGraphicQuality(0);
    m_Settings->Apply();
    // The recorder writes factors, not percentages: music at 0 percent gives 0, sounds at 100
    // percent give 1, and music comes first.
    EXPECT_EQ(m_Sounds->Calls, (std::vector<std::string>{"music(0)", "sfx(1)"}));
    EXPECT_TRUE(m_Log.Contains("ResizeEngine : 640 480\n")) << m_Log.Text();
}

struct VolumeCase
{
    int percent;
    // The text the recorder writes for the clamped percentage divided by 100, so 50 gives 0.5 and
    // 150 gives 1.
    const char* factor;
    int stored; // what the current record keeps and gives back
};

// Both setters get the same input, and the limited value must show up in three places: the call to
// the sound manager, the field of the record and the static getter.
TEST_F(DisplaySwitchesTest, VolumesAreClampedToAHundredPercentInTheRecordAndTheSoundManager)
{
    // 300 would wrap to 44 in the record's byte, and 200 read back signed as -56.
    const VolumeCase cases[] = {{50, "0.5", 50}, {0, "0", 0},     {100, "1", 100}, {150, "1", 100},
                                {-5, "0", 0},    {300, "1", 100}, {200, "1", 100}, {-200, "0", 0}};
    Vorn::ProfileSaveData& record = Vorn::GameManager::GetProfileSaveData();
    for (const VolumeCase& entry : cases)
    {
        SCOPED_TRACE(entry.percent);
        m_Sounds->Calls.clear();
        m_Settings->SetMusicVolume(entry.percent);
        m_Settings->SetSoundVolume(entry.percent);
        EXPECT_EQ(m_Sounds->Calls, (std::vector<std::string>{std::string("music(") + entry.factor + ")",
                                                             std::string("sfx(") + entry.factor + ")"}));
        EXPECT_EQ(record.m_MusicVolume, entry.stored);
        EXPECT_EQ(record.m_SoundVolume, entry.stored);
        EXPECT_EQ(Vorn::GlobalInfo::GetMusicVolume(), entry.stored);
        EXPECT_EQ(Vorn::GlobalInfo::GetSoundVolume(), entry.stored);
    }
}

TEST_F(DisplaySwitchesTest, AVolumeMarksTheRecordOnlyWhenItChangesButAlwaysReachesTheSoundManager)
{
    Vorn::ProfileSaveData& record = Vorn::GameManager::GetProfileSaveData();
    // Brings the record to a known 40 before its flag is cleared, so that the second call with 40
    // is certain to change nothing.
    Vorn::GlobalInfo::SetMusicVolume(40);
    record.SetModified(false);
    m_Sounds->Calls.clear();
    Vorn::GlobalInfo::SetMusicVolume(40);
    EXPECT_FALSE(record.IsModified());
    EXPECT_EQ(m_Sounds->Calls, std::vector<std::string>{"music(0.4)"});
    // Picks 71 if the record already holds 70, since an equal value would leave the flag clear.
    Vorn::GlobalInfo::SetSoundVolume(record.m_SoundVolume == 70 ? 71 : 70);
    EXPECT_TRUE(record.IsModified());
}

TEST_F(DisplaySwitchesTest, AMinimisedWindowKeepsTheCamerasAspect)
{
    auto* camera = static_cast<Entities::Camera*>(Entities::Camera::Inst());
    camera->SetId(900);
    Entities::EntitiesManager::Inst().Register(camera, true, CF::LoadingSessionHolder(), true, 0);
    Entities::EntitiesManager::Inst().Flush();
    // An aspect of 2 fits neither 800 by 600 nor 640 by 480, so finding it unchanged proves the
    // resize to height 0 left the camera alone. The app still stores that height and the call
    // still succeeds.
    camera->SetAspect(2.0f);
    EXPECT_TRUE(MyApp::ResizeEngine(800, 0));
    EXPECT_EQ(camera->GetAspect(), 2.0f);
    EXPECT_EQ(m_Rig.App().GetHeight(), 0);
    EXPECT_TRUE(MyApp::ResizeEngine(800, 600));
    EXPECT_FLOAT_EQ(camera->GetAspect(), New3D::DX8RenderManager::Inst()->GetAspectRatio());
}

TEST_F(DisplaySwitchesTest, TheShadowSetUpMakesTheMapWithTheGamesLightAndColour)
{
    MyApp::SetupShadows();
    EXPECT_TRUE(Display().GetCastShadow());
    ASSERT_NE(Display().GetDepthTexture(), nullptr);
    ASSERT_NE(Display().GetShadowColorTexture(), nullptr);
    const Math::Vec3 light = Display().GetShadowLightDirection();
    // The direction comes back normalised: the length is the root of 0.59, about 0.768, which
    // makes x and y about -0.651 and z about -0.391.
    const float length = std::sqrt(0.5f * 0.5f + 0.5f * 0.5f + 0.3f * 0.3f);
    EXPECT_FLOAT_EQ(light.x, -0.5f / length);
    EXPECT_FLOAT_EQ(light.y, -0.5f / length);
    EXPECT_FLOAT_EQ(light.z, -0.3f / length);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(Display().GetShadowColorTexture()->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    // The texel is copied out before the unlock because the locked pointer is valid only until
    // then. 100 x 255 is 25500, or 0x639C, whose low byte is 0x9C.
    const std::uint32_t texel = *static_cast<const std::uint32_t*>(locked.pBits);
    Display().GetShadowColorTexture()->UnlockRect(0);
    EXPECT_EQ(texel, 0xFF9C9C9Cu) << "100 a channel, of which the texture keeps the low byte of 100 x 255";
}

TEST_F(DisplaySwitchesTest, AResizeLaysTheInterfaceOutAgain)
{
    auto* panel = static_cast<UI::Widget*>(UI::Widget::Inst());
    panel->SetName("Panel");
    panel->SetSize(Math::Vec2(0.5f, 0.5f));
    ASSERT_TRUE(UI::WidgetManager::Inst()->AddWidget(panel));
    // Widget sizes are fractions of the screen: half of 640 is 320 here, and after the resize half
    // of 800 by 600 is 400 by 300.
    EXPECT_EQ(panel->GetPixelRect().Size.x, 320.0f);
    MyApp::ResizeEngine(800, 600);
    unsigned width = 0;
    unsigned height = 0;
    UI::WidgetManager::Inst()->GetDim(&width, &height);
    EXPECT_EQ(width, 800u);
    EXPECT_EQ(height, 600u);
    EXPECT_EQ(panel->GetPixelRect().Size.x, 400.0f);
    EXPECT_EQ(panel->GetPixelRect().Size.y, 300.0f);
    UI::WidgetManager::Inst()->RemoveWidget(panel, true);
}

TEST_F(DisplaySwitchesTest, LosingActivationPausesTheSoundsAndAsksTheScriptsEachTime)
{
    // Replaces the script's pause function with one that leaves a trace, so the calls from the
    // engine into Lua can be counted.
    m_Rig.RunLua("lgame.pauseGame = function() ShellRecord('pause') end");
    ShellTest::Calls().clear();
    // False stands for lost activation. A repeated loss is not filtered out, and the return
    // resumes the sounds without calling the script.
    m_Rig.App().PauseSounds(false);
    m_Rig.App().PauseSounds(false);
    m_Rig.App().PauseSounds(true);
    EXPECT_EQ(m_Sounds->Calls, (std::vector<std::string>{"pause", "pause", "resume"}));
    EXPECT_EQ(ShellTest::Calls(), "pause pause ");

    // With this flag down, both directions must leave the sound manager untouched.
    m_Rig.App().GetGlobals().Initialised = false;
    m_Sounds->Calls.clear();
    m_Rig.App().PauseSounds(false);
    m_Rig.App().PauseSounds(true);
    EXPECT_TRUE(m_Sounds->Calls.empty()) << "before the end of initialisation and once shutdown began";
}

} // namespace
