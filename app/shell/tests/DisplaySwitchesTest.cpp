#include "Entities/Camera.h"
#include "Entities/EntitiesManager.h"
#include "New3D/DX8RenderManager.h"
#include "TestSupport/LogCapture.h"
#include "Vorn/GameManager.h"
#include "Vorn/GlobalInfo.h"
#include "Vorn/MyApp.h"
#include "support/RecordingSoundManager.h"
#include "support/ShellRig.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

class DisplaySwitchesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Vorn::GlobalInfo::RegClass();
        m_Settings.reset(static_cast<Vorn::GlobalInfo*>(Vorn::GlobalInfo::Inst()));
        m_Sounds = &ShellTest::RecordingSoundManager::Install();
    }
    unsigned AntiAliasing() const { return New3D::DX8RenderManager::Inst()->GetDisplayInfo()->FullScreenAA; }

    ShellTest::ShellRig m_Rig;
    std::unique_ptr<Vorn::GlobalInfo> m_Settings;
    ShellTest::RecordingSoundManager* m_Sounds = nullptr;
    TestSupport::LogCapture m_Log;
};

TEST_F(DisplaySwitchesTest, NewSettingsHaveTheirDefaults)
{
    EXPECT_EQ(m_Settings->GetClassId(), 0x92E3542Au);
    EXPECT_EQ(m_Settings->GetGraphicQuality(), 2);
    EXPECT_EQ(m_Settings->GetScreenWidth(), 640);
    EXPECT_EQ(m_Settings->GetScreenHeight(), 480);
    EXPECT_FALSE(m_Settings->GetFullScreen());
    EXPECT_TRUE(m_Settings->SetProperty("ScreenWidth", "800"));
    EXPECT_EQ(m_Settings->GetScreenWidth(), 800);
}

struct QualityCase
{
    int quality;
    unsigned antiAliasing; // samples at the next resize
};

TEST_F(DisplaySwitchesTest, TheQualityLevelsSwitchAntiAliasingAndEveryLevelResizes)
{
    // Shadow casting and screen filters belong to the display manager, which is not here yet.
    const QualityCase cases[] = {{3, 4}, {0, 0}, {3, 4}, {7, 4}, {1, 0}, {2, 0}, {-1, 0}};
    int width = 640;
    for (const QualityCase& entry : cases)
    {
        SCOPED_TRACE(entry.quality);
        m_Log.Clear();
        width = width == 640 ? 800 : 640;
        m_Settings->SetScreenWidth(width);
        m_Settings->SetScreenHeight(600);
        m_Settings->ApplyGraphicQuality(entry.quality);
        EXPECT_EQ(AntiAliasing(), entry.antiAliasing);
        EXPECT_TRUE(m_Log.Contains("ResizeEngine : " + std::to_string(width) + " 600\n")) << m_Log.Text();
        EXPECT_EQ(m_Rig.App().GetWidth(), width);
        EXPECT_EQ(m_Rig.App().GetHeight(), 600);
    }
}

TEST_F(DisplaySwitchesTest, ApplySetsTheVolumesToZeroAndAHundredAtEveryStart)
{
    m_Settings->SetGraphicQuality(0);
    m_Settings->Apply();
    EXPECT_EQ(m_Sounds->Calls, (std::vector<std::string>{"music(0)", "sfx(1)"}));
    EXPECT_TRUE(m_Log.Contains("ResizeEngine : 640 480\n")) << m_Log.Text();
}

struct VolumeCase
{
    int percent;
    const char* factor;
    int stored; // what the current record keeps and gives back
};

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
    Vorn::GlobalInfo::SetMusicVolume(40);
    record.SetModified(false);
    m_Sounds->Calls.clear();
    Vorn::GlobalInfo::SetMusicVolume(40);
    EXPECT_FALSE(record.IsModified());
    EXPECT_EQ(m_Sounds->Calls, std::vector<std::string>{"music(0.4)"});
    Vorn::GlobalInfo::SetSoundVolume(record.m_SoundVolume == 70 ? 71 : 70);
    EXPECT_TRUE(record.IsModified());
}

TEST_F(DisplaySwitchesTest, AMinimisedWindowKeepsTheCamerasAspect)
{
    auto* camera = static_cast<Entities::Camera*>(Entities::Camera::Inst());
    camera->SetId(900);
    Entities::EntitiesManager::Inst().Register(camera, true, CF::LoadingSessionHolder(), true, 0);
    Entities::EntitiesManager::Inst().Flush();
    camera->SetAspect(2.0f);
    EXPECT_TRUE(MyApp::ResizeEngine(800, 0));
    EXPECT_EQ(camera->GetAspect(), 2.0f);
    EXPECT_EQ(m_Rig.App().GetHeight(), 0);
    EXPECT_TRUE(MyApp::ResizeEngine(800, 600));
    EXPECT_FLOAT_EQ(camera->GetAspect(), New3D::DX8RenderManager::Inst()->GetAspectRatio());
}

TEST_F(DisplaySwitchesTest, LosingActivationPausesTheSoundsAndAsksTheScriptsEachTime)
{
    m_Rig.RunLua("lgame.pauseGame = function() ShellRecord('pause') end");
    ShellTest::Calls().clear();
    m_Rig.App().PauseSounds(false);
    m_Rig.App().PauseSounds(false);
    m_Rig.App().PauseSounds(true);
    EXPECT_EQ(m_Sounds->Calls, (std::vector<std::string>{"pause", "pause", "resume"}));
    EXPECT_EQ(ShellTest::Calls(), "pause pause ");

    m_Rig.App().GetGlobals().Initialised = false;
    m_Sounds->Calls.clear();
    m_Rig.App().PauseSounds(false);
    m_Rig.App().PauseSounds(true);
    EXPECT_TRUE(m_Sounds->Calls.empty()) << "before the end of initialisation and once shutdown began";
}

} // namespace
