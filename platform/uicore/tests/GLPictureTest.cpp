// The interface drawn by the OpenGL device and looked at: a window with a "Play" button and a slider.
// It needs an X server (Xvfb): without one it is skipped, unless the test command promised a screen
// (VORN_REQUIRE_SCREEN=1), when it fails.
#include "Font/FontManager.h"
#include "TestSupport/Screen.h"
#include "d3d8/d3dx8.h"
#include "support/Screenshot.h"
#include "support/UIRig.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{

using D3D8Test::Rgb;

class GLPictureTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY"))
            m_Rig = std::make_unique<UITest::UIRig>(D3D8::Backend::OpenGL);
        if (!m_Rig || !m_Rig->IsReady())
        {
            // The rig's log says why the display did not open.
            const std::string log = m_Rig ? std::string(m_Rig->Log().Text()) : std::string();
            m_Rig.reset();
            if (TestSupport::IsScreenPromised())
                FAIL() << "no OpenGL window can be opened, but VORN_REQUIRE_SCREEN=1 promised a screen\n"
                       << log;
            GTEST_SKIP() << "no OpenGL window can be opened: the picture needs an X server (Xvfb)";
        }
    }

    // The back buffer as drawn, through a screenshot.
    void TakePicture()
    {
        IDirect3DDevice8* device = m_Rig->Fonts().Renderer().GetDirect3DDevice();
        const std::string path = testing::TempDir() + "uicore_gl_picture.png";
        ASSERT_TRUE(m_Shot.Take(device, path));
        m_Width = m_Shot.Width();
        m_Height = m_Shot.Height();
    }

    Rgb Pixel(int x, int y) const { return m_Shot.At(UINT(x), UINT(y)); }
    static bool Near(const Rgb& a, const Rgb& b, int tolerance = 8)
    {
        return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
               std::abs(a.b - b.b) <= tolerance;
    }

    std::unique_ptr<UITest::UIRig> m_Rig;
    D3D8Test::Screenshot m_Shot;
    UINT m_Width = 0;
    UINT m_Height = 0;
};

TEST_F(GLPictureTest, AWindowWithAPlayButtonAndASlider)
{
    m_Rig->LoadLayout(
        "menu.layout",
        "<Layout><Class classname=\"Window\"><Name> Menu </Name>"
        "<Position> (0.25,0.25) </Position><Size> (0.5,0.5) </Size><Color> (0,0,1,1) </Color><Children>"
        "<_0 classname=\"Button\"><Name> Play </Name><Text> Play </Text><Position> (0.1,0.1) </Position>"
        "<Size> (0.8,0.35) </Size><Color> (1,0,0,1) </Color><TextScale> (1.5,1.5) </TextScale></_0>"
        "<_1 classname=\"Slider\"><Name> Volume </Name><Position> (0.1,0.6) </Position>"
        "<Size> (0.8,0.2) </Size><Color> (0,1,0,1) </Color><SliderPosition> 0.5 </SliderPosition>"
        "<KnobColor> (1,1,1,1) </KnobColor></_1></Children></Class></Layout>");
    m_Rig->Fonts().Renderer().SetClearColor(Math::Color(0, 0, 0, 1));
    m_Rig->DrawFrame();
    TakePicture();
    ASSERT_EQ(m_Width, 1024u);

    const UI::Rect window = m_Rig->UI().FindWidget("/Menu")->GetPixelRect();
    const UI::Rect button = m_Rig->UI().FindWidget("/Menu/Play")->GetPixelRect();
    const UI::Rect slider = m_Rig->UI().FindWidget("/Menu/Volume")->GetPixelRect();
    // Where the label's glyphs may lie: the text centred on the button, with a pixel to spare.
    const Font::Font& font = *Font::FontManager::Inst()->GetFont("arial");
    const float scale = 1.5f;
    const float textWidth = font.MeasureLine("Play") * scale, textHeight = font.GetLineHeight() * scale;
    const UI::Rect text{{button.Min.x + (button.Size.x - textWidth) / 2 - 2,
                         button.Min.y + (button.Size.y - textHeight) / 2 - 2},
                        {textWidth + 4, textHeight + 4}};

    const Rgb clear{0, 0, 0}, blue{0, 0, 255}, red{255, 0, 0}, green{0, 255, 0}, white{255, 255, 255};
    int glyphPixels = 0, strayPixels = 0;
    for (int y = 0; y < int(m_Height); ++y)
        for (int x = 0; x < int(m_Width); ++x)
        {
            const Math::Vec2 centre(float(x) + 0.5f, float(y) + 0.5f);
            // The edges of each rectangle may go either way.
            auto inside = [&](const UI::Rect& rect, float margin)
            {
                return UI::Rect{rect.Min + Math::Vec2(margin, margin),
                                rect.Size - Math::Vec2(2 * margin, 2 * margin)}
                    .Contains(centre);
            };
            const Rgb pixel = Pixel(x, y);
            if (!inside(window, -2.0f))
                strayPixels += !Near(pixel, clear);
            else if (inside(button, 2.0f))
            {
                if (inside(text, 0.0f))
                    glyphPixels += Near(pixel, white, 40);
                else
                    strayPixels += !Near(pixel, red);
            }
            else if (inside(window, 2.0f) && !inside(button, -2.0f) && !inside(slider, -2.0f))
                strayPixels += !Near(pixel, blue);
        }
    EXPECT_EQ(strayPixels, 0);
    // Legible: the strokes of four letters at 48 pixels cover a good part of their box.
    EXPECT_GT(glyphPixels, int(textWidth * textHeight * 0.08f));
    EXPECT_LT(glyphPixels, int(textWidth * textHeight * 0.6f));

    // The slider's track, and its knob at the middle.
    const float knob = slider.Size.y;
    EXPECT_TRUE(Near(Pixel(int(slider.Min.x + 4), int(slider.Min.y + slider.Size.y / 2)), green));
    EXPECT_TRUE(Near(Pixel(int(slider.Min.x + (slider.Size.x - knob) / 2 + knob / 2),
                           int(slider.Min.y + slider.Size.y / 2)),
                     white));
}

} // namespace
