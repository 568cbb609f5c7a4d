/*
 * Checks how DX8RenderTexture finds a working combination of usage, colour and depth format,
 * follows the display's size, and switches the device's target between BeginRender and EndRender.
 * The rig makes chosen Direct3D calls fail, and the captured log is compared as whole text, so the
 * order of the attempts and the wording of the messages are part of what is tested. Create() must
 * succeed before rendering can begin, and the object has to cope with device resets both after
 * success and after failure.
 */
#include "DX8RenderTexture.h"

#include "support/RenderRig.h"

#include <gtest/gtest.h>

#include <string>

using New3D::DX8RenderTexture;

namespace
{

// The default size is the display set in SetUp(), which Create(0, 0) takes over.
std::string TryLine(const char* usage, const char* color, const char* depth, const char* size = "800 x 600")
{
    return std::string("DEBUG> Try to create texture and randertotarget with ") + usage + " " + color + " " +
           depth + " of size " + size + "\n";
}

// Written with a space before the ">", unlike the line from TryLine(). The comparisons are exact,
// so the difference has to stay.
const char kRenderToSurfaceFailed[] = "DEBUG > DX8RenderTexture failed to create render to surface.\n";

class RenderTextureTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Rig.Info().Width = 800;
        m_Rig.Info().Height = 600;
        ASSERT_TRUE(m_Rig.Open());
        // Opening the rig may log lines of its own, and the tests compare the complete text.
        m_Log.Clear();
    }

    D3DSURFACE_DESC TextureDesc(const DX8RenderTexture& target) const
    {
        // Zeroed, so that a missing texture yields a size of 0 and fails the caller's checks
        // instead of crashing.
        D3DSURFACE_DESC desc{};
        EXPECT_NE(target.GetTexture(), nullptr);
        if (target.GetTexture())
            target.GetTexture()->GetLevelDesc(0, &desc);
        return desc;
    }

    // The device's target is level 0 of the texture.
    bool TargetIsTexture(const DX8RenderTexture& target) const
    {
        IDirect3DSurface8* current = nullptr;
        IDirect3DSurface8* level = nullptr;
        m_Rig.Device()->GetRenderTarget(&current);
        target.GetTexture()->GetSurfaceLevel(0, &level);
        const bool same = current == level;
        // Both getters add a reference. One left behind would keep a default-pool surface alive
        // and make a later device reset fail.
        current->Release();
        level->Release();
        return same;
    }

    TestSupport::LogCapture m_Log;
    RenderTest::RenderRig m_Rig;
};

} // namespace

TEST_F(RenderTextureTest, TheDepthFormatSearchEndsAtTheFirstThatWorks)
{
    // Rules out the first three depth formats, so the search has to reach D3DFMT_D16. Colour and
    // usage stay at their first choice, because the depth format varies fastest.
    for (D3DFORMAT unusable : {D3DFMT_D24S8, D3DFMT_D32, D3DFMT_D24X8})
        m_Rig.Setup().SetFormatSupported(D3DUSAGE_DEPTHSTENCIL, unusable, false);
    DX8RenderTexture target;
    ASSERT_TRUE(target.Create(0, 0));
    const char* usage = "D3DUSAGE_RENDERTARGET";
    const char* color = "D3DFMT_A8R8G8B8";
    EXPECT_EQ(m_Log.Text(), TryLine(usage, color, "D3DFMT_D24S8") + kRenderToSurfaceFailed +
                                TryLine(usage, color, "D3DFMT_D32") + kRenderToSurfaceFailed +
                                TryLine(usage, color, "D3DFMT_D24X8") + kRenderToSurfaceFailed +
                                TryLine(usage, color, "D3DFMT_D16") +
                                "DEBUG > Using D3DUSAGE_RENDERTARGET D3DFMT_A8R8G8B8 D3DFMT_D16\n");
    const D3DSURFACE_DESC desc = TextureDesc(target);
    EXPECT_EQ(desc.Width, 800u);
    EXPECT_EQ(desc.Height, 600u);
    EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
    EXPECT_EQ(desc.Usage, D3DUSAGE_RENDERTARGET);
}

TEST_F(RenderTextureTest, AMissingSurfaceMovesOnToTheNextCombination)
{
    // The 1 limits the failure to a single call: the first combination loses its surface and the
    // second one succeeds.
    m_Rig.Setup().FailCall(D3D8::Call::GetSurfaceLevel, E_FAIL, 1);
    DX8RenderTexture target;
    ASSERT_TRUE(target.Create(0, 0));
    const char* usage = "D3DUSAGE_RENDERTARGET";
    const char* color = "D3DFMT_A8R8G8B8";
    EXPECT_EQ(m_Log.Text(), TryLine(usage, color, "D3DFMT_D24S8") + "DEBUG> Surface cannot be allocated\n" +
                                TryLine(usage, color, "D3DFMT_D32") +
                                "DEBUG > Using D3DUSAGE_RENDERTARGET D3DFMT_A8R8G8B8 D3DFMT_D32\n");
}

TEST_F(RenderTextureTest, EveryCombinationFailingLeavesItEmptyThroughResets)
{
    struct
    {
        D3D8::Call call;
        std::string line;
    } const cases[] = {{D3D8::Call::CreateTexture, "DEBUG> Texture cannot be allocated\n"},
                       {D3D8::Call::CreateRenderToSurface, kRenderToSurfaceFailed}};
    const char* usages[] = {"D3DUSAGE_RENDERTARGET", "0"};
    const char* colors[] = {"D3DFMT_A8R8G8B8", "D3DFMT_X8R8G8B8", "D3DFMT_R8G8B8"};
    const char* depths[] = {"D3DFMT_D24S8", "D3DFMT_D32",     "D3DFMT_D24X8",       "D3DFMT_D16",
                            "D3DFMT_D15S1", "D3DFMT_D24X4S4", "D3DFMT_D16_LOCKABLE"};
    // Two usages, three colours and seven depths make 42 attempts. The "%" marks where the failure
    // line goes, since that line differs between the two cases.
    std::string attempts;
    for (const char* usage : usages)
        for (const char* color : colors)
            for (const char* depth : depths)
                attempts += TryLine(usage, color, depth) + "%";
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.line);
        m_Log.Clear();
        // Counted before the target exists, so that anything the failed attempts left behind shows
        // up in the comparison after the reset.
        const unsigned live = m_Rig.Recorder().LiveResources(D3DPOOL_DEFAULT);
        m_Rig.Setup().FailCall(c.call, E_FAIL);
        DX8RenderTexture target;
        EXPECT_FALSE(target.Create(0, 0));
        std::string expected = attempts;
        for (std::size_t at = expected.find('%'); at != std::string::npos; at = expected.find('%', at))
            expected.replace(at, 1, c.line);
        EXPECT_EQ(m_Log.Text(), expected);
        EXPECT_EQ(target.GetTexture(), nullptr);

        // It stays registered, and a restore makes nothing of it.
        m_Rig.Setup().ClearFailures();
        m_Log.Clear();
        // The failures are cleared by now, so a fresh attempt would succeed. The unchanged number
        // of live resources therefore shows that the restore made none.
        ASSERT_TRUE(m_Rig.Renderer().ResizeDisplay(800, 600, true));
        EXPECT_FALSE(m_Log.Contains(kRenderToSurfaceFailed));
        EXPECT_EQ(m_Rig.Recorder().LiveResources(D3DPOOL_DEFAULT), live);
        EXPECT_FALSE(target.BeginRender());
        EXPECT_EQ(target.GetTexture(), nullptr);
    }
}

TEST_F(RenderTextureTest, SizeZeroFollowsTheDisplay)
{
    DX8RenderTexture target;
    ASSERT_TRUE(target.Create(0, 0));
    // The texture was made at 800 x 600. A size of zero is looked up again on a resize, so a new
    // texture replaces it without another Create().
    ASSERT_TRUE(m_Rig.Renderer().ResizeDisplay(1024, 768, false));
    const D3DSURFACE_DESC desc = TextureDesc(target);
    EXPECT_EQ(desc.Width, 1024u);
    EXPECT_EQ(desc.Height, 768u);
    // The surface renderer takes only a surface of its own size.
    ASSERT_TRUE(target.BeginRender());
    EXPECT_TRUE(TargetIsTexture(target));
    EXPECT_TRUE(target.EndRender());
}

TEST_F(RenderTextureTest, RenderingSwitchesTheTargetAndTheInFrameFlag)
{
    DX8RenderTexture target;
    EXPECT_FALSE(target.BeginRender()); // no surface renderer
    EXPECT_FALSE(target.EndRender());
    ASSERT_TRUE(target.Create(0, 0));

    ASSERT_TRUE(target.BeginRender());
    EXPECT_TRUE(m_Rig.Renderer().GetInFrame());
    EXPECT_TRUE(TargetIsTexture(target));
    EXPECT_TRUE(target.EndRender());
    EXPECT_FALSE(m_Rig.Renderer().GetInFrame());
    // EndRender() has to put the earlier target back, or later drawing would still land in the
    // texture.
    EXPECT_FALSE(TargetIsTexture(target));

    // A scene that cannot begin leaves the flag; one that ends with an error clears it all the same.
    m_Rig.Setup().FailCall(D3D8::Call::BeginScene, E_FAIL, 1);
    EXPECT_FALSE(target.BeginRender());
    EXPECT_FALSE(m_Rig.Renderer().GetInFrame());
    EXPECT_FALSE(TargetIsTexture(target));
    // The failure was limited to one call, so this also shows that a failed begin leaves the
    // object usable.
    ASSERT_TRUE(target.BeginRender());
    m_Rig.Setup().FailCall(D3D8::Call::EndScene, E_FAIL, 1);
    EXPECT_FALSE(target.EndRender());
    EXPECT_FALSE(m_Rig.Renderer().GetInFrame());
    EXPECT_FALSE(TargetIsTexture(target));
}

TEST_F(RenderTextureTest, ADeviceResetRebuildsTheSurfaceRenderer)
{
    DX8RenderTexture target;
    ASSERT_TRUE(target.Create(0, 0));
    // Lets the rebuild during the next reset fail once. The target then has no surface renderer
    // and refuses to begin, but it stays registered, so the reset after that one restores it.
    m_Rig.Setup().FailCall(D3D8::Call::CreateRenderToSurface, E_FAIL, 1);
    m_Log.Clear();
    ASSERT_TRUE(m_Rig.Renderer().ResizeDisplay(800, 600, true));
    EXPECT_TRUE(m_Log.Contains(kRenderToSurfaceFailed));
    EXPECT_FALSE(target.BeginRender());
    ASSERT_TRUE(m_Rig.Renderer().ResizeDisplay(800, 600, true));
    EXPECT_TRUE(target.BeginRender());
    EXPECT_TRUE(target.EndRender());
}
