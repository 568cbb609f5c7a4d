/*
 * Checks how the renderer opens a display: which mode it picks, in what order it tries device
 * creations, and which formats, skinning path and frame pacing follow from the adapter and the
 * configuration. A test changes the fake adapter through rig.Setup() and the request through
 * rig.Info(), and both have to be done before rig.Open(), which reads them. Results are then read
 * from the renderer, from the recorder, which holds the arguments of the device that was created,
 * and from the captured log. Table cases use a new rig each, so scripted failures and chosen sizes
 * do not carry over.
 */
#include "New3D/MaterialManager.h"
#include "New3D/TextureManager.h"
#include "d3d8/AdapterModes.h"
#include "support/RenderRig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using RenderTest::RenderRig;

namespace
{

// One row of the mode table. When no mode fits, the chosen size equals the requested one, because
// the caller's record is left as it was. The log line may stand anywhere in the log.
struct ModeCase
{
    const char* name;
    std::vector<D3DDISPLAYMODE> modes;
    unsigned requestedWidth, requestedHeight;
    bool noDevice; // every device creation fails
    bool opens;
    unsigned chosenWidth, chosenHeight; // what the caller's record holds afterwards
    const char* logLine;
};

// GoogleTest finds this overload through the type's namespace and prints the case name instead of
// the bytes of the structure.
void PrintTo(const ModeCase& c, std::ostream* out)
{
    *out << c.name;
}

D3DDISPLAYMODE Mode(UINT width, UINT height, D3DFORMAT format = D3DFMT_X8R8G8B8)
{
    return D3DDISPLAYMODE{width, height, 60, format};
}

class ModeChoiceTest : public testing::TestWithParam<ModeCase>
{
};

// When the exact size is not listed, the supported mode with the closest aspect ratio wins. For
// 1366 x 768 the ratio is 1.779, so 1280 x 720 at 1.778 beats 1024 x 768 at 1.333. For 1360 x 768
// a listed 1366 x 768 would be nearer than 800 x 600, but it is not a supported size, so 800 x 600
// is taken.
TEST_P(ModeChoiceTest, ChoosesTheModeAndWritesItBack)
{
    const ModeCase& c = GetParam();
    TestSupport::LogCapture log;
    RenderRig rig;
    rig.Setup().Modes() = c.modes;
    rig.Info().Width = c.requestedWidth;
    rig.Info().Height = c.requestedHeight;
    if (c.noDevice)
        rig.Setup().FailCall(D3D8::Call::CreateDevice, E_FAIL);

    ASSERT_EQ(rig.Open(), c.opens);
    EXPECT_TRUE(log.Contains(c.logLine)) << log.Text();
    // Checked before the early return below, since the size is written back even when no device
    // can be created: 1366 x 768 becomes 1280 x 720 in that row too.
    EXPECT_EQ(rig.Info().Width, c.chosenWidth);
    EXPECT_EQ(rig.Info().Height, c.chosenHeight);
    if (!c.opens)
    {
        EXPECT_EQ(rig.Renderer().GetDirect3DDevice(), nullptr);
        return;
    }
    EXPECT_EQ(rig.Renderer().GetDisplayInfo()->Width, c.chosenWidth);
    EXPECT_EQ(rig.Recorder().PresentParameters().BackBufferWidth, c.chosenWidth);
    EXPECT_EQ(rig.Recorder().PresentParameters().BackBufferHeight, c.chosenHeight);
    unsigned x, y, width, height;
    rig.Renderer().GetDisplayViewport(&x, &y, &width, &height);
    EXPECT_EQ(width, c.chosenWidth);
    EXPECT_EQ(height, c.chosenHeight);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Modes, ModeChoiceTest,
    testing::Values(
        ModeCase{"ExactSize", {Mode(640, 480), Mode(1024, 768)}, 1024, 768, false, true, 1024, 768, "Res found\n"},
        ModeCase{"ClosestRatio", {Mode(1024, 768), Mode(1280, 720)}, 1366, 768, false, true, 1280, 720,
                 "Can't found resolution, use 1280 x 720\n"},
        ModeCase{"OtherFormatsSkipped", {Mode(800, 600), Mode(1280, 720, D3DFMT_R5G6B5)}, 1280, 720, false, true,
                 800, 600, "Mode : 1280 720\n"},
        // Walked from the last down: on a tie the mode met first, the higher index, stays.
        ModeCase{"TieKeepsHigherIndex", {Mode(1024, 768), Mode(640, 480)}, 1600, 1200, false, true, 640, 480,
                 "640 x 480 has better ratio and work\n"},
        ModeCase{"UnsupportedSizesIgnored", {Mode(1366, 768), Mode(800, 600)}, 1360, 768, false, true, 800, 600,
                 "Can't found resolution, use 800 x 600\n"},
        ModeCase{"NoneFits", {Mode(1366, 768), Mode(1920, 1080)}, 1600, 900, false, false, 1600, 900,
                 "Can't found resolution\n"},
        // The modes an adapter lists for a desktop: the usual window is one of them on any larger desktop,
        // and a window larger than the desktop gets the best supported size that fits.
        ModeCase{"UsualWindowOnAWideDesktop", D3D8::AdapterModes(Mode(1920, 1080)), 1024, 768, false, true, 1024,
                 768, "Res found\n"},
        ModeCase{"UsualWindowOnALargeDesktop", D3D8::AdapterModes(Mode(2560, 1440)), 1024, 768, false, true, 1024,
                 768, "Res found\n"},
        ModeCase{"WindowLargerThanTheDesktop", D3D8::AdapterModes(Mode(1280, 800)), 1920, 1080, false, true, 1280,
                 720, "Can't found resolution, use 1280 x 720\n"},
        // The chosen size reaches the caller before the device attempts.
        ModeCase{"ChosenSizeWithoutDevice", {Mode(1024, 768), Mode(1280, 720)}, 1366, 768, true, false, 1280, 720,
                 "Can't found resolution, use 1280 x 720\n"}),
    [](const testing::TestParamInfo<ModeCase>& info) { return info.param.name; });
// clang-format on

TEST(ModeChoice, LogsEveryModeFromTheLastDown)
{
    TestSupport::LogCapture log;
    RenderRig rig;
    rig.Setup().Modes() = {Mode(640, 480), Mode(800, 600), Mode(1024, 768)};
    // The request matches entry 0, which the walk reaches last, so the two larger modes are logged
    // before the match.
    rig.Info().Width = 640;
    rig.Info().Height = 480;
    ASSERT_TRUE(rig.Open());
    const std::size_t last = log.Text().find("Mode : 1024 768\n");
    const std::size_t middle = log.Text().find("Mode : 800 600\n");
    const std::size_t first = log.Text().find("Mode : 640 480\n");
    // For a missing line find gives npos, the largest value. The two comparisons rule that out for
    // the first two positions, and the check after them does so for the third.
    EXPECT_LT(last, middle);
    EXPECT_LT(middle, first);
    EXPECT_NE(first, std::string::npos);
}

struct Attempt
{
    D3DDEVTYPE type;
    DWORD flags;
};

constexpr DWORD kHardware = D3DCREATE_HARDWARE_VERTEXPROCESSING;
constexpr DWORD kMixed = D3DCREATE_MIXED_VERTEXPROCESSING;
constexpr DWORD kSoftware = D3DCREATE_SOFTWARE_VERTEXPROCESSING;
constexpr DWORD kPure = D3DCREATE_PUREDEVICE;

// The order holds the creations expected for one configuration. Equal neighbours count as separate
// attempts: Default has mixed processing at positions 1 and 2, so one failure and two failures
// lead to the same flags.
struct AttemptCase
{
    const char* name;
    bool usePureDevice, debug, forceRef;
    std::vector<Attempt> order;
};

void PrintTo(const AttemptCase& c, std::ostream* out)
{
    *out << c.name;
}

class DeviceAttemptTest : public testing::TestWithParam<AttemptCase>
{
};

// Failing the first k creations shows which attempt comes k-th.
TEST_P(DeviceAttemptTest, TriesTheAttemptsInOrder)
{
    const AttemptCase& c = GetParam();
    // The bound is inclusive: in the last round all attempts fail and Open has to return false.
    // With Default's five attempts, 3 failures must end at order[3], the hardware device with
    // software vertex processing, and 5 failures at no device.
    for (std::size_t failures = 0; failures <= c.order.size(); ++failures)
    {
        SCOPED_TRACE(failures);
        TestSupport::LogCapture log;
        RenderRig rig;
        rig.Info().UsePureDevice = c.usePureDevice;
        rig.Info().Debug = c.debug;
        rig.Info().ForceRefDevice = c.forceRef;
        if (failures > 0)
            rig.Setup().FailCall(D3D8::Call::CreateDevice, E_FAIL, static_cast<unsigned>(failures));
        const bool opened = rig.Open();
        ASSERT_EQ(opened, failures < c.order.size());
        if (!opened)
            continue;
        EXPECT_EQ(rig.Recorder().DeviceType(), c.order[failures].type);
        EXPECT_EQ(rig.Recorder().BehaviorFlags(), c.order[failures].flags);
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Attempts, DeviceAttemptTest,
    testing::Values(
        AttemptCase{"Default", false, false, false,
                    {{D3DDEVTYPE_HAL, kHardware}, {D3DDEVTYPE_HAL, kMixed}, {D3DDEVTYPE_HAL, kMixed},
                     {D3DDEVTYPE_HAL, kSoftware}, {D3DDEVTYPE_REF, kSoftware}}},
        AttemptCase{"PureDevice", true, false, false,
                    {{D3DDEVTYPE_HAL, kHardware | kPure}, {D3DDEVTYPE_HAL, kHardware}, {D3DDEVTYPE_HAL, kMixed},
                     {D3DDEVTYPE_HAL, kMixed | kPure}, {D3DDEVTYPE_HAL, kMixed}, {D3DDEVTYPE_HAL, kSoftware},
                     {D3DDEVTYPE_REF, kSoftware}}},
        AttemptCase{"DebugSkipsHardwareAndPure", true, true, false,
                    {{D3DDEVTYPE_HAL, kMixed}, {D3DDEVTYPE_HAL, kSoftware}, {D3DDEVTYPE_REF, kSoftware}}},
        AttemptCase{"ForceRefDevice", true, false, true, {{D3DDEVTYPE_REF, kSoftware}}}),
    [](const testing::TestParamInfo<AttemptCase>& info) { return info.param.name; });
// clang-format on

TEST(DeviceCreation, AttemptsWhoseChecksFailAreSkipped)
{
    TestSupport::LogCapture log;
    RenderRig rig;
    // Only the first caps query fails, so the hardware attempt is dropped and the next in the
    // order, mixed processing, opens the device.
    rig.Setup().FailCall(D3D8::Call::GetDeviceCaps, E_FAIL, 1);
    ASSERT_TRUE(rig.Open());
    EXPECT_EQ(rig.Recorder().BehaviorFlags(), kMixed);
}

TEST(DeviceCreation, FailsWithoutTheDepthStencilFormat)
{
    TestSupport::LogCapture log;
    RenderRig rig;
    // No other depth format is used in its place, so opening fails as a whole and leaves no
    // Direct3D object behind either.
    rig.Setup().SetFormatSupported(D3DUSAGE_DEPTHSTENCIL, D3DFMT_D24S8, false);
    EXPECT_FALSE(rig.Open());
    EXPECT_EQ(rig.Renderer().GetDirect3DDevice(), nullptr);
    EXPECT_EQ(rig.Renderer().GetDirect3D(), nullptr);
}

TEST(DeviceCreation, ThreadSafeAsksForAMultithreadedDevice)
{
    TestSupport::LogCapture log;
    RenderRig rig;
    rig.Info().ThreadSafe = true;
    ASSERT_TRUE(rig.Open());
    EXPECT_EQ(rig.Recorder().BehaviorFlags(), kHardware | D3DCREATE_MULTITHREADED);
}

TEST(DeviceCreation, RefusesANullWindow)
{
    TestSupport::LogCapture log;
    RenderRig rig;
    // Calls InitDisplay directly, as Open takes no window. The target rate is in the log all the
    // same, so pacing is worked out before the window is refused.
    EXPECT_FALSE(rig.Renderer().InitDisplay(nullptr, &rig.Info()));
    EXPECT_TRUE(log.Contains("Target FPS : 60\n"));
}

struct SkinningCase
{
    const char* name;
    DWORD blendMatrices, blendIndex, shaderVersion;
    unsigned failedCreations; // 3 makes the software-processing attempt the one that succeeds
    bool softwareSkinning, hasVertexShader;
};

void PrintTo(const SkinningCase& c, std::ostream* out)
{
    *out << c.name;
}

class SkinningChoiceTest : public testing::TestWithParam<SkinningCase>
{
};

TEST_P(SkinningChoiceTest, FollowsTheCapsOfTheAttempt)
{
    const SkinningCase& c = GetParam();
    TestSupport::LogCapture log;
    RenderRig rig;
    D3DCAPS8& caps = rig.Setup().Caps(D3DDEVTYPE_HAL);
    caps.MaxVertexBlendMatrices = c.blendMatrices;
    caps.MaxVertexBlendMatrixIndex = c.blendIndex;
    caps.VertexShaderVersion = c.shaderVersion;
    // The default order is hardware, mixed, mixed, software, so three failures get past the first
    // three attempts; with 0 the hardware attempt succeeds.
    if (c.failedCreations)
        rig.Setup().FailCall(D3D8::Call::CreateDevice, E_FAIL, c.failedCreations);
    ASSERT_TRUE(rig.Open());
    EXPECT_EQ(rig.Renderer().IsSoftwareSkinning(), c.softwareSkinning);
    EXPECT_EQ(rig.Renderer().HasVertexShader(), c.hasVertexShader);
}

// With hardware processing, skinning on the device needs enough matrices and a high enough index
// together: 4 with 12 passes, while 2 with 255 and 4 with 11 fall back to software skinning.
// Vertex shaders are reported for version 1.1 but not for 1.0.
INSTANTIATE_TEST_SUITE_P(
    Caps, SkinningChoiceTest,
    testing::Values(SkinningCase{"IndexedBlending", 4, 12, D3DVS_VERSION(1, 1), 0, false, false},
                    SkinningCase{"VertexShaders", 2, 255, D3DVS_VERSION(1, 1), 0, true, true},
                    SkinningCase{"SoftwareWithoutShaders", 4, 11, D3DVS_VERSION(1, 0), 0, true, false},
                    // The failed attempts leave has-vertex-shader set; software processing skins itself.
                    SkinningCase{"SoftwareProcessing", 2, 255, D3DVS_VERSION(1, 1), 3, false, true}),
    [](const testing::TestParamInfo<SkinningCase>& info) { return info.param.name; });

TEST(DeviceCreation, ProbesTheBestMultisampleWhateverTheConfiguration)
{
    TestSupport::LogCapture log;
    RenderRig rig;
    // The back buffer and the depth buffer must share one sample count, so a count qualifies when
    // both formats support it. Here 2 and 4 do, and the higher one wins.
    for (D3DFORMAT format : {D3DFMT_X8R8G8B8, D3DFMT_D24S8})
    {
        rig.Setup().SetMultiSampleSupported(format, D3DMULTISAMPLE_2_SAMPLES, true);
        rig.Setup().SetMultiSampleSupported(format, D3DMULTISAMPLE_4_SAMPLES, true);
    }
    // Eight samples for the back buffer only: not enough.
    rig.Setup().SetMultiSampleSupported(D3DFMT_X8R8G8B8, D3DMULTISAMPLE_8_SAMPLES, true);
    ASSERT_TRUE(rig.Open());
    EXPECT_TRUE(log.Contains("Using sampling x4\n"));
    EXPECT_EQ(rig.Recorder().PresentParameters().MultiSampleType, D3DMULTISAMPLE_4_SAMPLES);
}

struct DepthCase
{
    bool lockable;
    std::uint32_t zDepth, stencilDepth;
    D3DFORMAT format;
};

// A lockable depth buffer overrides the depths: 24/8 gives D16_LOCKABLE with it and D24S8 without.
// A pair with no format of its own, such as 16/8, ends at D24S8.
TEST(DeviceCreation, DepthStencilFormatFollowsTheDepths)
{
    const DepthCase cases[] = {
        {true, 24, 8, D3DFMT_D16_LOCKABLE}, {false, 32, 0, D3DFMT_D32},   {false, 15, 1, D3DFMT_D15S1},
        {false, 24, 8, D3DFMT_D24S8},       {false, 16, 0, D3DFMT_D16},   {false, 24, 0, D3DFMT_D24X8},
        {false, 24, 4, D3DFMT_D24X4S4},     {false, 16, 8, D3DFMT_D24S8},
    };
    for (const DepthCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.zDepth << "/" << c.stencilDepth);
        TestSupport::LogCapture log;
        RenderRig rig;
        rig.Info().ZLockable = c.lockable;
        rig.Info().ZDepth = c.zDepth;
        rig.Info().StencilDepth = c.stencilDepth;
        ASSERT_TRUE(rig.Open());
        EXPECT_EQ(rig.Recorder().PresentParameters().AutoDepthStencilFormat, c.format);
    }
}

// In full screen the back buffer format follows ColorDepth, 32 giving X8R8G8B8, and WaitVSync
// limits presenting to once per vertical retrace.
TEST(DeviceCreation, FullScreenUsesTheConfiguredDepthAndInterval)
{
    TestSupport::LogCapture log;
    RenderRig rig;
    rig.Info().FullScreen = true;
    rig.Info().ColorDepth = 32;
    rig.Info().WaitVSync = true;
    rig.Info().Width = 800;
    rig.Info().Height = 600;
    ASSERT_TRUE(rig.Open());
    const D3DPRESENT_PARAMETERS& p = rig.Recorder().PresentParameters();
    EXPECT_FALSE(p.Windowed);
    EXPECT_EQ(p.BackBufferFormat, D3DFMT_X8R8G8B8);
    EXPECT_EQ(p.SwapEffect, D3DSWAPEFFECT_DISCARD);
    EXPECT_EQ(p.FullScreen_PresentationInterval, D3DPRESENT_INTERVAL_ONE);
}

struct PacingCase
{
    int maxFps;
    int targetFps;
};

// The target is the 60 Hz refresh rate divided by a whole number, and the rows fit the smallest
// divisor whose rate is at most one above the limit. For 59, 60 / 1 passes; for 58 it is too high,
// so 60 / 2 gives 30; for 1, a rate of 2 already passes. A limit above the refresh rate, such as
// 100, stays at 60.
TEST(FramePacingSetUp, DivisorFromMaxFps)
{
    const PacingCase cases[] = {{60, 60}, {100, 60}, {59, 60}, {58, 30}, {30, 30}, {20, 20}, {1, 2}, {0, 1}};
    for (const PacingCase& c : cases)
    {
        SCOPED_TRACE(c.maxFps);
        TestSupport::LogCapture log;
        RenderRig rig;
        rig.Info().MaxFPS = c.maxFps;
        ASSERT_TRUE(rig.Open());
        EXPECT_EQ(rig.Renderer().GetScreenRefreshRate(), 60);
        EXPECT_EQ(rig.Renderer().GetTargetFPS(), c.targetFps);
        EXPECT_TRUE(log.Contains("Screen refresh rate : 60\n"));
        EXPECT_TRUE(log.Contains("Max FPS : " + std::to_string(c.maxFps) + "\n"));
        EXPECT_TRUE(log.Contains("Target FPS : " + std::to_string(c.targetFps) + "\n"));
    }
}

TEST(FramePacingSetUp, NegativeMaxFpsEndsTheSearch)
{
    TestSupport::LogCapture log;
    RenderRig rig;
    // No rate can be as low as -5, so the limit is raised to 0 first; the target is then 1, as in
    // the row for 0 above.
    rig.Info().MaxFPS = -5;
    ASSERT_TRUE(rig.Open());
    EXPECT_EQ(rig.Renderer().GetTargetFPS(), 1);
    EXPECT_TRUE(log.Contains("WARNING> Max FPS -5 is below 0, using 0\n"));
}

TEST(DisplayQueries, SizesOfTheOpenDisplay)
{
    TestSupport::LogCapture log;
    RenderRig rig;
    rig.Info().Width = 800;
    rig.Info().Height = 600;
    rig.Info().MaxNumParticlesTris = 100;
    rig.Info().MaxNumParticlesStates = 7;
    ASSERT_TRUE(rig.Open());
    New3D::DX8RenderManager& renderer = rig.Renderer();
    unsigned x = 0, y = 0;
    renderer.GetSafeFrame(&x, &y);
    EXPECT_EQ(x, 36u);
    EXPECT_EQ(y, 47u);
    renderer.GetDisplayDim(&x, &y);
    EXPECT_EQ(x, 800u);
    EXPECT_EQ(y, 600u);
    EXPECT_FLOAT_EQ(renderer.GetAspectRatio(), 800.0f / 600.0f);
    EXPECT_EQ(renderer.GetMaxTextureSize(), 512u);
    ASSERT_NE(renderer.GetParticleBatch(), nullptr);
    // Three vertices for each configured triangle: 100 triangles make 300 vertices. The batch is
    // unindexed, hence no room for indices.
    EXPECT_EQ(renderer.GetParticleBatch()->GetMaxVertices(), 300u);
    EXPECT_EQ(renderer.GetParticleBatch()->GetMaxStateChanges(), 7u);
    EXPECT_EQ(renderer.GetParticleBatch()->GetMaxIndices(), 0u);
    EXPECT_EQ(renderer.GetName(), std::string("DX8RenderManager"));
    EXPECT_EQ(renderer.GetId(), 0x7C6320D0u);
}

TEST(DisplayOpening, ClearsToBlackAndPresentsOnce)
{
    TestSupport::LogCapture log;
    RenderRig rig;
    ASSERT_TRUE(rig.Open());
    const auto& entries = rig.Recorder().Log();
    // Asserted because the entries are indexed below. Opening leaves exactly these two in the log,
    // so a test that counts later calls has to clear it first.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].call, D3D8::LoggedCall::Clear);
    EXPECT_EQ(entries[0].clearColor, 0xFF000000u);
    EXPECT_EQ(entries[0].clearFlags, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL);
    EXPECT_EQ(entries[1].call, D3D8::LoggedCall::Present);
    DWORD value = 0;
    rig.Device()->GetRenderState(D3DRS_MULTISAMPLEANTIALIAS, &value);
    EXPECT_EQ(value, 1u);
    rig.Device()->GetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DMCS_COLOR1));
}

TEST(RenderManagers, TheRegistryDestroyingThemClearsTheirInst)
{
    {
        // The inner scope ends the rig's life before the last three checks, which then go through
        // the static Inst functions alone.
        RenderRig rig;
        rig.AddResourceManagers();
        EXPECT_EQ(New3D::DX8RenderManager::CreateInst(), &rig.Renderer());
        EXPECT_EQ(New3D::DX8RenderManager::Inst(), &rig.Renderer());
        EXPECT_NE(New3D::TextureManager::Inst(), nullptr);
        EXPECT_NE(New3D::MaterialManager::Inst(), nullptr);
    } // the rig's end destroys every manager through the registry
    EXPECT_EQ(New3D::DX8RenderManager::Inst(), nullptr);
    EXPECT_EQ(New3D::TextureManager::Inst(), nullptr);
    EXPECT_EQ(New3D::MaterialManager::Inst(), nullptr);
}

TEST(DisplayOpening, CloseReleasesWhatOpeningMade)
{
    TestSupport::LogCapture log;
    RenderRig rig;
    ASSERT_TRUE(rig.Open());
    ASSERT_TRUE(rig.Open()); // reopening closes first
    // Closing keeps the renderer itself, which can still be asked and answers the queries below
    // with null.
    rig.Renderer().CloseDisplay();
    EXPECT_EQ(rig.Renderer().GetDirect3DDevice(), nullptr);
    EXPECT_EQ(rig.Renderer().GetDirect3D(), nullptr);
    EXPECT_EQ(rig.Renderer().GetDisplayInfo(), nullptr);
    EXPECT_EQ(rig.Renderer().GetParticleBatch(), nullptr);
}

} // namespace
