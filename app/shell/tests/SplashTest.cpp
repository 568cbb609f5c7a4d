/*
 * Runs MyApp::ShowSplash against a recording Direct3D device and checks what it drew, which logo
 * it asked for and what it left behind. A test writes its logo files into a data folder, calls
 * Open for a display size and locale, shows the splash, then reads the recorder's log and the list
 * of asked names. Open empties both as its last step, so what is found afterwards comes from the
 * splash. Tests that loop over cases end each pass with Close, so the next Open starts from a new
 * device.
 */
#include "Localization/LocaleManager.h"
#include "New3D/TextureManager.h"
#include "System/FileAccessor.h"
#include "Vorn/MyApp.h"
#include "support/RenderRig.h"
#include "support/TestImages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Must match the vertex buffer byte for byte, because the recorded bytes are copied straight into
// it: 12 bytes of position, 4 of colour and 8 of texture coordinates give the stride of 24 that
// the test expects.
struct SplashVertex
{
    float x, y, z;
    std::uint32_t diffuse;
    float u, v;
};

// The texture names the texture manager was asked for, as it hands them to the name callback.
std::vector<std::string>& AskedNames()
{
    // Kept in a static because the callback is a plain function with no object to store into. It
    // outlives a single test, which is why Open clears it.
    static std::vector<std::string> names;
    return names;
}

// Hands the name back unchanged, so that listening in does not alter which texture is looked up.
System::TString RecordName(const System::TString& name)
{
    AskedNames().push_back(name);
    return name;
}

std::string Png()
{
    const std::vector<BYTE> bytes =
        D3D8Test::Png(2, 2, std::vector<D3D8Test::Rgba>(4, {255, 0, 0, 255}), false);
    return std::string(bytes.begin(), bytes.end());
}

// The recording device at a display size, the texture manager, a game-data folder and the chosen locale.
class SplashTest : public testing::Test
{
protected:
    // The order matters: the display modes are set before the rig opens, the managers are added
    // before the callback is registered with one of them, and the logs are emptied last.
    void Open(unsigned width, unsigned height, const char* locale = "English")
    {
        m_Render = std::make_unique<RenderTest::RenderRig>();
        // The wanted size is the one mode on offer, so the display has no other to settle on.
        m_Render->Setup().Modes() = {D3DDISPLAYMODE{width, height, 60, D3DFMT_X8R8G8B8}};
        m_Render->Info().Width = width;
        m_Render->Info().Height = height;
        ASSERT_TRUE(m_Render->Open());
        unsigned opened[2] = {};
        // The expected quad depends on the size really opened, so it is read back here and not
        // taken for granted.
        m_Render->Renderer().GetDisplayDim(&opened[0], &opened[1]);
        ASSERT_EQ(opened[0], width);
        ASSERT_EQ(opened[1], height);
        m_Render->AddResourceManagers();
        New3D::TextureManager::Inst()->RegisterUpdateTextureNameCallBack(&RecordName);
        Localization::LocaleManager& locales = Localization::LocaleManager::CreateInst();
        // Set before the splash is shown, since the localised logo's name is built from the
        // locale: "French" leads to "_lang=french".
        locales.SetCurrentLocale(locales.Load(locale));
        AskedNames().clear();
        m_Render->Recorder().ClearLog();
    }
    // TearDown calls this again after tests that have already closed, so it has to stay harmless
    // when nothing is open.
    void Close()
    {
        Localization::LocaleManager::DestroyInst();
        m_Render.reset();
    }
    void TearDown() override { Close(); }

    std::vector<D3D8::LoggedCall> Calls() const { return m_Render->Calls(); }

    std::unique_ptr<RenderTest::RenderRig> m_Render;
};

TEST_F(SplashTest, TheLogoIsOneWhiteQuadOfItsOwnShapeFillingTheHeight)
{
    const struct
    {
        unsigned width, height;
        // Half the quad's width in clip space: 4:3 divided by the display's own ratio. 1280 x 720
        // gives 1.3333 / 1.7778 = 0.75, which leaves bands at the sides; 1280 x 1024 gives 1.3333
        // / 1.25 = 1.0667, so the sides run off the screen.
        float r;
    } sizes[] = {{1280, 720, 0.75f}, {1280, 1024, 1.0666667f}, {640, 480, 1.0f}};
    RenderTest::DataFolder data;
    // The file is 2 x 2 pixels, yet a 4:3 quad is expected: the shape does not follow the file's
    // pixel size.
    data.Write("database/editor_logo.png", Png());
    for (const auto& size : sizes)
    {
        SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
        Open(size.width, size.height);

        MyApp::ShowSplash();

        using D3D8::LoggedCall;
        // The whole list is compared, so a second draw or an extra Present fails as well.
        EXPECT_EQ(Calls(), (std::vector<LoggedCall>{LoggedCall::Clear, LoggedCall::BeginScene,
                                                    LoggedCall::DrawPrimitive, LoggedCall::EndScene,
                                                    LoggedCall::Present}));
        const std::vector<D3D8::LoggedEntry>& log = m_Render->Recorder().Log();
        ASSERT_EQ(log.size(), 5u);
        EXPECT_EQ(log[0].clearFlags, DWORD(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER));
        // This white is what shows beside the logo wherever r is below 1.
        EXPECT_EQ(log[0].clearColor, 0xFFFFFFFFu);
        EXPECT_EQ(log[0].clearZ, 1.0f);
        EXPECT_EQ(log[0].clearStencil, 0u);

        const D3D8::LoggedEntry& draw = log[2];
        EXPECT_EQ(draw.primitiveType, D3DPT_TRIANGLESTRIP);
        EXPECT_EQ(draw.startVertex, 0u);
        EXPECT_EQ(draw.primitiveCount, 2u);
        EXPECT_EQ(draw.stride, 24u);
        // Checked before the copy below, which reads 4 x 24 = 96 bytes from the log.
        ASSERT_EQ(draw.vertices.size(), 4 * sizeof(SplashVertex));
        SplashVertex quad[4];
        std::memcpy(quad, draw.vertices.data(), sizeof quad);
        // Strip order: bottom left, bottom right, top left, top right. v is 1 at the bottom
        // because y grows upwards and texture rows run downwards.
        const float expected[4][4] = {
            {-size.r, -1, 0, 1}, {size.r, -1, 1, 1}, {-size.r, 1, 0, 0}, {size.r, 1, 1, 0}}; // x, y, u, v
        for (int i = 0; i < 4; ++i)
        {
            SCOPED_TRACE(i);
            // Just x is the result of a division and needs a tolerance; the other values are
            // exact.
            EXPECT_NEAR(quad[i].x, expected[i][0], 1e-5f);
            EXPECT_EQ(quad[i].y, expected[i][1]);
            EXPECT_EQ(quad[i].z, 1.0f);
            EXPECT_EQ(quad[i].diffuse, 0xFFFFFFFFu);
            EXPECT_EQ(quad[i].u, expected[i][2]);
            EXPECT_EQ(quad[i].v, expected[i][3]);
        }

        const D3D8::DeviceState& state = *draw.state;
        EXPECT_EQ(state.vertexShader, DWORD(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1));
        EXPECT_EQ(state.RenderState(D3DRS_ZENABLE), DWORD(FALSE));
        EXPECT_EQ(state.RenderState(D3DRS_LIGHTING), DWORD(FALSE));
        EXPECT_EQ(state.RenderState(D3DRS_CULLMODE), DWORD(D3DCULL_NONE));
        EXPECT_EQ(state.RenderState(D3DRS_AMBIENT), 0x00FFFFFFu);
        for (D3DTEXTURESTAGESTATETYPE filter : {D3DTSS_MAGFILTER, D3DTSS_MINFILTER, D3DTSS_MIPFILTER})
            EXPECT_EQ(state.StageState(0, filter), DWORD(D3DTEXF_LINEAR)) << filter;
        EXPECT_NE(state.textures[0], nullptr);
        // With three identity matrices the positions are already clip coordinates, which is why y
        // from -1 to 1 fills the height.
        for (const D3DMATRIX* matrix : {&state.world[0], &state.view, &state.projection})
            EXPECT_EQ(std::memcmp(matrix->m, Math::Mat4::Identity.m, sizeof matrix->m), 0);
        Close();
    }
}

// The first two names are taken if their ".png" exists; the last is asked for without looking, so
// it also turns up when there is no file at all.
TEST_F(SplashTest, TheLogoIsTheLocalisedOneThenTheDatabasesThenTheSystemsUnchecked)
{
    const struct
    {
        const char* label;
        std::vector<std::string> files;
        // The name carries no extension and has the locale in lower case, though the file is
        // written with "French"; the lookup still has to find it.
        const char* asked;
        bool textured;
    } cases[] = {
        {"localised and plain",
         {"database/editor_logo_lang=French.png", "database/editor_logo.png"},
         "database/editor_logo_lang=french",
         true},
        {"plain only", {"database/editor_logo.png"}, "database/editor_logo", true},
        // Only a ".png" counts for the first two, though the texture manager would read the others.
        {"other formats",
         {"database/editor_logo_lang=French.tga", "database/editor_logo.tga"},
         "data/system/editor_logo",
         false},
        {"the system's", {"data/system/editor_logo.png"}, "data/system/editor_logo", true},
        {"none", {}, "data/system/editor_logo", false},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.label);
        RenderTest::DataFolder data;
        // The ".tga" files hold real TGA data, so it is their extension that rules them out and
        // not broken content.
        for (const std::string& file : entry.files)
            data.Write(file, file.find(".tga") != std::string::npos ? RenderTest::Tga(2, 2, 0xFFFF0000, false)
                                                                    : Png());
        Open(1280, 720, "French");

        MyApp::ShowSplash();

        // Exactly one request: the choice is made before the texture manager is asked, not by
        // trying names on it.
        EXPECT_EQ(AskedNames(), std::vector<std::string>{entry.asked});
        const std::vector<const D3D8::LoggedEntry*> draws = m_Render->Draws();
        ASSERT_EQ(draws.size(), 1u);
        // Without a texture the stage is empty and the screen stays white.
        EXPECT_EQ(draws[0]->state->textures[0] != nullptr, entry.textured);
        Close();
    }
}

TEST_F(SplashTest, NothingOfTheSplashOutlivesIt)
{
    RenderTest::DataFolder data;
    data.Write("database/editor_logo.png", Png());
    Open(1280, 720);
    // Counted after Open, so whatever the managers hold themselves is in both counts.
    const unsigned managed = m_Render->Recorder().LiveResources(D3DPOOL_MANAGED);

    MyApp::ShowSplash();

    EXPECT_EQ(m_Render->Recorder().LiveResources(D3DPOOL_MANAGED), managed);
    // An id of 0 shows that the name is no longer registered.
    EXPECT_EQ(New3D::TextureManager::Inst()->GetResourceIdFromName("database/editor_logo"), 0u);
}

TEST_F(SplashTest, AVertexBufferThatFailsShowsNoSplash)
{
    const struct
    {
        const char* label;
        D3D8::Call failing;
    } cases[] = {{"not made", D3D8::Call::CreateVertexBuffer}, {"not locked", D3D8::Call::Lock}};
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.label);
        // Without a logo no texture is locked: the only lock is the vertex buffer's.
        RenderTest::DataFolder data;
        Open(1280, 720);
        const unsigned managed = m_Render->Recorder().LiveResources(D3DPOOL_MANAGED);
        m_Render->Setup().FailCall(entry.failing, D3DERR_INVALIDCALL, 1);

        MyApp::ShowSplash();

        // Not even a Clear is logged, so the buffer has to be made and filled before the frame
        // begins.
        EXPECT_TRUE(Calls().empty());
        // In the "not locked" case the buffer already exists when the lock fails and must still be
        // released.
        EXPECT_EQ(m_Render->Recorder().LiveResources(D3DPOOL_MANAGED), managed);
        m_Render->Setup().ClearFailures();
        Close();
    }
}

} // namespace
