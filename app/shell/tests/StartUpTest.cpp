/*
 * Checks how the display configuration and the user's settings are read at start-up. The
 * DisplayConfig tests parse text from memory; the StartUpTest ones go through files in two scratch
 * folders, mounted as "~" for the read-only game data and "@" for the user's writable files. The
 * configuration is copied from "~" to "@" on a first run and read into a DisplayInfo, whose size
 * then replaces the one in the user's settings.
 */
#include "New3D/DisplayInfo.h"
#include "System/FileAccessor.h"
#include "System/MemoryStream.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/ScratchFolder.h"
#include "Vorn/GlobalInfo.h"
#include "Vorn/MyApp.h"
#include "Vorn/StartUp.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{

using System::FileAccessor;

// Both folders start empty, so each test writes just the files it is about. The file accessor is a
// singleton, made and destroyed around each test so that no mount carries over; TearDown runs
// before the members are destroyed, so the mounts go before their folders do.
class StartUpTest : public testing::Test
{
protected:
    void SetUp() override
    {
        FileAccessor& files = FileAccessor::CreateInst();
        files.Mount("~", m_Data.Path(), FileAccessor::Read);
        files.Mount("@", m_User.Path(), FileAccessor::Read | FileAccessor::Write);
    }
    void TearDown() override { FileAccessor::DestroyInst(); }

    // Takes ownership of the raw pointer that ReadUserSettings returns.
    std::unique_ptr<Vorn::GlobalInfo> Settings()
    {
        return std::unique_ptr<Vorn::GlobalInfo>(Vorn::ReadUserSettings());
    }

    TestSupport::ScratchFolder m_Data;
    TestSupport::ScratchFolder m_User;
    // A member, so it is already listening when SetUp runs and gathers the messages of the whole
    // test.
    TestSupport::LogCapture m_Log;
};

// Every field of the record, in order, as text.
std::string Fields(const New3D::DisplayInfo& i)
{
    std::string text;
    // A field that is not listed here escapes the comparison, so a new one in DisplayInfo has to
    // be added.
    for (double value : {double(i.Width),
                         double(i.Height),
                         double(i.FullScreen),
                         double(i.MaxFPS),
                         double(i.ColorDepth),
                         double(i.ZDepth),
                         double(i.ZLockable),
                         double(i.StencilDepth),
                         double(i.GlobalLOD),
                         double(i.FullScreenAA),
                         double(i.UseTriLinear),
                         double(i.UseShadows),
                         double(i.OnlyFirstPass),
                         double(i.FullScreenFX),
                         double(i.Debug),
                         double(i.ThreadSafe),
                         double(i.WaitVSync),
                         double(i.ForceRefDevice),
                         double(i.UsePureDevice),
                         double(i.MaxNumParticlesTris),
                         double(i.MaxNumParticlesStates),
                         double(i.MaxAnimatedMaterials)})
        text += std::to_string(value) + " ";
    return text;
}

// Parses into a freshly constructed record, so that a key the text leaves out shows its default.
New3D::DisplayInfo Read(const std::string& text)
{
    // The stream is given a pointer to writable characters, hence the copy; it is declared first
    // so that it outlives the stream.
    std::string copy = text;
    System::MemoryStream stream(copy.data(), copy.size(), false);
    New3D::DisplayInfo info;
    EXPECT_TRUE(MyApp::ReadDisplayConfig(stream, &info));
    return info;
}

// FullScreen and ZDepth are given too, but under "[other]", and must have no effect.
TEST(DisplayConfig, OnlyTheKeysGivenInSection3dChange)
{
    const New3D::DisplayInfo info =
        Read("[3d]\nWidth = 1024\nHeight = 768\n[other]\nFullScreen = 1\nZDepth = 16\n");
    const New3D::DisplayInfo defaults;
    EXPECT_EQ(info.Width, 1024u);
    EXPECT_EQ(info.Height, 768u);
    New3D::DisplayInfo expected = defaults;
    expected.Width = 1024;
    expected.Height = 768;
    EXPECT_EQ(Fields(info), Fields(expected)) << "every other field keeps its default";
}

// The keys are written without spaces around "=" here and with them in the test above; both forms
// must be read.
TEST(DisplayConfig, EveryKeyOfTheTableIsRead)
{
    const New3D::DisplayInfo info = Read(
        "[3d]\nWidth=800\nHeight=600\nFullScreen=1\nColorDepth=32\nZDepth=16\nZLockable=1\nStencilDepth=0\n"
        "GlobalLOD=1.5\nFullScreenAA=4\nUseTriLinear=0\nUseShadows=0\nOnlyFirstPass=1\nFullScreenFX=0\n"
        "Debug=1\nThreadSafe=1\nWaitVSync=1\nForceRefDevice=1\nUsePureDevice=1\nMaxNumParticlesTris=100\n"
        "MaxNumParticlesStates=10\nMaxAnimatedMaterials=20\nMaxFPS=30\n");
    EXPECT_EQ(info.Width, 800u);
    EXPECT_EQ(info.Height, 600u);
    EXPECT_TRUE(info.FullScreen);
    EXPECT_EQ(info.MaxFPS, 60) << "no key reaches MaxFPS";
    EXPECT_EQ(info.ColorDepth, 32u);
    EXPECT_EQ(info.ZDepth, 16u);
    EXPECT_TRUE(info.ZLockable);
    EXPECT_EQ(info.StencilDepth, 0u);
    EXPECT_EQ(info.GlobalLOD, 1.5f);
    EXPECT_EQ(info.FullScreenAA, 4u);
    EXPECT_FALSE(info.UseTriLinear);
    EXPECT_FALSE(info.UseShadows);
    EXPECT_TRUE(info.OnlyFirstPass);
    EXPECT_FALSE(info.FullScreenFX);
    EXPECT_TRUE(info.Debug);
    EXPECT_TRUE(info.ThreadSafe);
    EXPECT_TRUE(info.WaitVSync);
    EXPECT_TRUE(info.ForceRefDevice);
    EXPECT_TRUE(info.UsePureDevice);
    EXPECT_EQ(info.MaxNumParticlesTris, 100u);
    EXPECT_EQ(info.MaxNumParticlesStates, 10u);
    EXPECT_EQ(info.MaxAnimatedMaterials, 20u);
}

// One bad value costs just its own key: Height on the next line is still read as 700.
TEST(DisplayConfig, ADamagedValueKeepsTheDefault)
{
    TestSupport::LogCapture log;
    const New3D::DisplayInfo info = Read("[3d]\nWidth = wide\nHeight = 700\n");
    EXPECT_EQ(info.Width, 640u);
    EXPECT_EQ(info.Height, 700u);
    EXPECT_TRUE(log.Contains("WARNING> INI key 'Width' is no integer")) << log.Text();
}

// The first call finds no user file, so it copies the model and reads the same values; the second
// finds the edited copy and must leave it in force over the model's 1024.
TEST_F(StartUpTest, TheUsersCopyIsMadeFromTheModelOnTheFirstRun)
{
    m_Data.WriteFile("appconfig.ini", "[3d]\nWidth=1024\nHeight=768\nWaitVSync=0\n");
    New3D::DisplayInfo info;
    MyApp::LoadDisplayConfig(&info);
    EXPECT_EQ(info.Width, 1024u);
    // The copy is expected to be the model's text unchanged, not a file written anew from the
    // parsed values.
    EXPECT_EQ(m_User.ReadFile("AppConfig.ini"), "[3d]\nWidth=1024\nHeight=768\nWaitVSync=0\n");
    // Later runs read the user's own edits.
    m_User.WriteFile("AppConfig.ini", "[3d]\nWidth=800\n");
    New3D::DisplayInfo edited;
    MyApp::LoadDisplayConfig(&edited);
    EXPECT_EQ(edited.Width, 800u);
    EXPECT_FALSE(m_Log.Contains("WARNING>")) << m_Log.Text();
}

TEST_F(StartUpTest, WithNeitherConfigurationTheDefaultsStayWithAWarning)
{
    New3D::DisplayInfo info;
    MyApp::LoadDisplayConfig(&info);
    // 640 x 480 is what a new DisplayInfo already holds.
    EXPECT_EQ(info.Width, 640u);
    EXPECT_EQ(info.Height, 480u);
    EXPECT_TRUE(m_Log.Contains(
        "WARNING> Couldn't open application config '@/AppConfig.ini', using fail-safe defaults...\n"))
        << m_Log.Text();
    // The defaults are not saved, so a model that turns up later can still be copied.
    EXPECT_FALSE(FileAccessor::Inst()->Exists("@/AppConfig.ini"));
}

// The two files disagree on the size: 1920 x 1080 in the settings loses to 1024 x 768 in the
// configuration. The quality of 3 comes through untouched, as the configuration does not give one.
TEST_F(StartUpTest, TheConfigurationWinsOverTheUserFileAndWaitVSyncIsOn)
{
    m_User.WriteFile("AppConfig.ini", "[3d]\nWidth=1024\nHeight=768\nWaitVSync=0\n");
    m_User.WriteFile("UserConfig.ini",
                     "<Settings><Class classname=\"GlobalInfo\"><GraphicQuality>3</GraphicQuality>"
                     "<ScreenWidth>1920</ScreenWidth><ScreenHeight>1080</ScreenHeight>"
                     "</Class></Settings>");
    New3D::DisplayInfo info;
    std::unique_ptr<Vorn::GlobalInfo> settings(Vorn::ReadStartSettings(&info));
    EXPECT_EQ(settings->GetGraphicQuality(), 3);
    EXPECT_EQ(settings->GetScreenWidth(), 1024);
    EXPECT_EQ(settings->GetScreenHeight(), 768);
    EXPECT_EQ(info.Width, 1024u);
    // The file says 0, so ReadStartSettings has to switch this on after reading it.
    EXPECT_TRUE(info.WaitVSync);
    EXPECT_TRUE(m_Log.Contains("1024,768\n")) << m_Log.Text();
}

// ReadUserSettings by itself gives a width of 1024 when there is no file, as the "missing" row
// further down shows; 640 here proves that the display's size was written over it.
TEST_F(StartUpTest, WithoutAnyFileTheSettingsAreQualityZeroAtTheDisplaysSize)
{
    New3D::DisplayInfo info;
    std::unique_ptr<Vorn::GlobalInfo> settings(Vorn::ReadStartSettings(&info));
    EXPECT_EQ(settings->GetGraphicQuality(), 0);
    EXPECT_EQ(settings->GetScreenWidth(), 640);
    EXPECT_EQ(settings->GetScreenHeight(), 480);
    EXPECT_FALSE(settings->GetFullScreen());
}

struct SettingsFileCase
{
    const char* name;
    // Null means that no file is written, which is normal and gives no warning; an empty string
    // writes an empty file, which does warn.
    const char* text;
    int quality;
    int width;
    bool warns;
};

// There are two sets of defaults. Without a usable GlobalInfo the result is quality 0 and width
// 1024. If one is found, the fields it leaves out are 2 and 640: "one object" sets quality 1 and
// keeps 640, "another object first" sets width 800 and keeps 2. That row also shows that other
// classes are passed over and that the first GlobalInfo wins over the second one's 900.
TEST_F(StartUpTest, OddSettingsFilesGiveTheirFirstSettingsOrTheDefaults)
{
    // "missing" has to stay the first row: the later ones write UserConfig.ini into the same
    // folder and nothing removes it between rows.
    const SettingsFileCase cases[] = {
        {"missing", nullptr, 0, 1024, false},
        {"one object", "<S><Class classname=\"GlobalInfo\"><GraphicQuality>1</GraphicQuality></Class></S>", 1,
         640, false},
        {"another object first",
         "<S><Class classname=\"SM\"/><Class classname=\"GlobalInfo\"><ScreenWidth>800</ScreenWidth></Class>"
         "<Class classname=\"GlobalInfo\"><ScreenWidth>900</ScreenWidth></Class></S>",
         2, 800, false},
        {"no settings", "<S><Class classname=\"MetaMinMaxInt\"/></S>", 0, 1024, true},
        {"empty", "", 0, 1024, true},
        {"broken", "<S><Class classname=\"GlobalInfo\">", 0, 1024, true},
        {"unknown class", "<S><Class classname=\"Nothing\"/></S>", 0, 1024, true},
    };
    for (const SettingsFileCase& entry : cases)
    {
        SCOPED_TRACE(entry.name);
        // The capture is shared by all rows, so an earlier warning would otherwise be found again.
        m_Log.Clear();
        if (entry.text)
            m_User.WriteFile("UserConfig.ini", entry.text);
        std::unique_ptr<Vorn::GlobalInfo> settings = Settings();
        // Even a broken file must yield an object, since callers use the result without a fallback
        // of their own.
        ASSERT_NE(settings, nullptr);
        EXPECT_EQ(settings->GetGraphicQuality(), entry.quality);
        EXPECT_EQ(settings->GetScreenWidth(), entry.width);
        EXPECT_EQ(m_Log.Contains("WARNING> '@/UserConfig.ini' holds no user settings: using the defaults"),
                  entry.warns)
            << m_Log.Text();
    }
}

} // namespace
