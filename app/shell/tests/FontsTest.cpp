/*
 * Checks that the application's font loading files three fonts under their names and carries on
 * when one is missing. SetUp writes one TrueType face and three descriptions that share it into
 * the rig's data, and each test then calls LoadFonts and asks the font manager by name. The files
 * must be in place before LoadFonts runs.
 */
#include "Font/FontManager.h"
#include "TestSupport/LogCapture.h"
#include "Vorn/MyApp.h"
#include "support/FontRig.h"
#include "support/ShellRig.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

class FontsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Rig.Data().Write("data/fonts/DejaVuSans.ttf", FontSupport::FontRig::DejaVuBytes());
        for (const char* file : {"arial", "sf_fedora", "kidcobalt"})
            WriteFont(file);
    }
    void WriteFont(const std::string& file)
    {
        m_Rig.Data().Write("data/fonts/" + file + ".fnt",
                           "[Font]\nFace = DejaVuSans.ttf\nPixelSize = 16\nRanges = 32-126\n");
    }

    ShellTest::ShellRig m_Rig;
};

TEST_F(FontsTest, TheThreeFontsAreFiledByNameAndOnlyTheTitleIsOutlined)
{
    MyApp::LoadFonts();

    const Font::FontManager& fonts = *Font::FontManager::Inst();
    const struct
    {
        const char* name;
        bool outlined;
    } expected[] = {{"arial", false}, {"title", true}, {"commonText", false}};
    for (const auto& font : expected)
    {
        SCOPED_TRACE(font.name);
        const Font::Font* loaded = fonts.GetFont(font.name);
        // Ends the test at the first missing font, since the next line reads through the pointer.
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->IsOutlined(), font.outlined);
    }
    // Text without a font name is drawn with the first one.
    EXPECT_EQ(fonts.GetDefaultFont(), fonts.GetFont("arial"));
}

TEST_F(FontsTest, AMissingFontFileLeavesTheOthersLoaded)
{
    // The title font comes from sf_fedora.fnt, so its removal before the load empties that name
    // alone.
    m_Rig.Data().Remove("data/fonts/sf_fedora.fnt");
    TestSupport::LogCapture log;

    MyApp::LoadFonts();

    const Font::FontManager& fonts = *Font::FontManager::Inst();
    EXPECT_EQ(fonts.GetFont("title"), nullptr);
    EXPECT_NE(fonts.GetFont("arial"), nullptr);
    EXPECT_NE(fonts.GetFont("commonText"), nullptr);
    EXPECT_TRUE(log.Contains("ERROR> ")) << log.Text();
}

} // namespace
