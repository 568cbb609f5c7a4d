/*
 * Drives a recording Direct3D 8 device through the ordinary D3D8 and D3DX interfaces, then checks
 * return codes, read-back state and the log the device keeps. The usual path is to create
 * resources, set state, draw, and inspect the logged draws, which carry their vertex and index
 * bytes and the state in force at the call. State calls leave no log entries of their own. Adapter
 * answers and the number of kept frames come from a shared setup object that tests change in
 * place. Where a refusal should also print an error, stderr is captured around the calls and
 * searched for the text.
 */
#include "RecordingFixture.h"

#include "d3d8/d3dx8.h"

#include <cstring>

using D3D8::LoggedCall;
using D3D8Test::Matrix;
using D3D8Test::RecordingTest;

namespace
{

// Field order has to follow the order a vertex format implies: position, normal, then one texture
// coordinate pair. Eight floats make 32 bytes, and sizeof(LitVertex) is passed as the stride, so
// adding a field here means changing kLitFvf too.
struct LitVertex
{
    float x, y, z, nx, ny, nz, u, v;
};
constexpr DWORD kLitFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;

// The corner order serves two topologies: as a strip it gives two triangles directly, and as a
// list it needs the indices 0, 1, 2, 2, 1, 3. The whole array is 4 * 32 = 128 bytes, a size that
// one of the expected error messages quotes.
const LitVertex kQuad[4] = {
    {-1, -1, 0, 0, 0, -1, 0, 1},
    {-1, 1, 0, 0, 0, -1, 0, 0},
    {1, -1, 0, 0, 0, -1, 1, 1},
    {1, 1, 0, 0, 0, -1, 1, 0},
};

// Reduces a log to the kinds of its calls, in order, so that a whole frame can be compared with
// one expected vector. An empty log gives an empty vector.
std::vector<LoggedCall> Calls(const std::vector<D3D8::LoggedEntry>& log)
{
    std::vector<LoggedCall> calls;
    for (const auto& entry : log)
        calls.push_back(entry.call);
    return calls;
}

} // namespace

TEST(Direct3DCreate, RefusesOtherSdkVersions)
{
    EXPECT_EQ(Direct3DCreate8(D3D_SDK_VERSION + 1), nullptr);
}

TEST_F(RecordingTest, AdapterAnswersFollowTheSetup)
{
    // The setup is changed after m_D3D exists, so the checks below also require that answers are
    // looked up when asked for, not copied when the interface was created.
    auto& setup = D3D8::RecordingSetup::Inst();
    setup.Modes() = {D3DDISPLAYMODE{1280, 720, 60, D3DFMT_X8R8G8B8}};
    // The desktop format differs from the listed mode's format on purpose of the check below:
    // R5G6B5 can come from DesktopMode() but not from Modes().
    setup.DesktopMode() = D3DDISPLAYMODE{1280, 720, 60, D3DFMT_R5G6B5};
    setup.SetFormatSupported(D3DUSAGE_DEPTHSTENCIL, D3DFMT_D24S8, false);
    setup.SetDepthStencilMatch(D3DFMT_X8R8G8B8, D3DFMT_D16, false);
    setup.SetMultiSampleSupported(D3DFMT_X8R8G8B8, D3DMULTISAMPLE_4_SAMPLES, true);
    setup.Caps(D3DDEVTYPE_HAL).MaxVertexBlendMatrices = 2;

    ASSERT_EQ(m_D3D->GetAdapterModeCount(0), 1u);
    D3DDISPLAYMODE mode{};
    EXPECT_EQ(m_D3D->EnumAdapterModes(0, 0, &mode), D3D_OK);
    EXPECT_EQ(mode.Width, 1280u);
    // One mode is listed, so index 0 is the last valid one and index 1 must be refused.
    EXPECT_EQ(m_D3D->EnumAdapterModes(0, 1, &mode), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_D3D->GetAdapterDisplayMode(0, &mode), D3D_OK);
    EXPECT_EQ(mode.Format, D3DFMT_R5G6B5);

    // Fixes the adapter, device type, display format and resource type, leaving usage and format
    // as the two things that vary.
    const auto check = [this](DWORD usage, D3DFORMAT format)
    { return m_D3D->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, usage, D3DRTYPE_SURFACE, format); };
    EXPECT_EQ(check(D3DUSAGE_DEPTHSTENCIL, D3DFMT_D24S8), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(check(D3DUSAGE_DEPTHSTENCIL, D3DFMT_D16), D3D_OK);
    // D16 passes the format check just above yet fails here: being supported as a depth format and
    // matching a given render target are separate answers in the setup.
    EXPECT_EQ(m_D3D->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_D16),
              D3DERR_NOTAVAILABLE);
    EXPECT_EQ(
        m_D3D->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, TRUE, D3DMULTISAMPLE_4_SAMPLES),
        D3D_OK);
    EXPECT_EQ(
        m_D3D->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, TRUE, D3DMULTISAMPLE_8_SAMPLES),
        D3DERR_NOTAVAILABLE);
    D3DCAPS8 caps{};
    EXPECT_EQ(m_D3D->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
    EXPECT_EQ(caps.MaxVertexBlendMatrices, 2u);
    // There is a single adapter, number 0, so asking about number 1 is an invalid call, not a
    // missing feature.
    EXPECT_EQ(m_D3D->GetDeviceCaps(1, D3DDEVTYPE_HAL, &caps), D3DERR_INVALIDCALL);
}

TEST_F(RecordingTest, DeviceKeepsHowItWasCreated)
{
    EXPECT_EQ(m_Recorder->DeviceType(), D3DDEVTYPE_HAL);
    EXPECT_EQ(m_Recorder->BehaviorFlags(), D3DCREATE_HARDWARE_VERTEXPROCESSING);
    EXPECT_EQ(m_Recorder->PresentParameters().BackBufferWidth, 640u);
    // GetRenderTarget hands out a reference that the caller must release. The description is
    // copied into desc first, so it can still be read after the release.
    IDirect3DSurface8* back = nullptr;
    ASSERT_EQ(m_Device->GetRenderTarget(&back), D3D_OK);
    D3DSURFACE_DESC desc{};
    back->GetDesc(&desc);
    back->Release();
    EXPECT_EQ(desc.Width, 640u);
    EXPECT_EQ(desc.Format, D3DFMT_X8R8G8B8);
    DWORD zenable = 0;
    m_Device->GetRenderState(D3DRS_ZENABLE, &zenable);
    EXPECT_EQ(zenable, DWORD(D3DZB_TRUE)) << "an automatic depth buffer starts with the depth test on";
}

TEST_F(RecordingTest, FullScreenNeedsAListedMode)
{
    // 1366 by 768 is not among the listed modes, and clearing Windowed is what makes the size
    // matter. The 800 by 600 request further down is accepted because that mode is listed.
    D3DPRESENT_PARAMETERS p = D3D8Test::WindowedParameters(1366, 768);
    p.Windowed = FALSE;
    IDirect3DDevice8* second = nullptr;
    EXPECT_EQ(m_D3D->CreateDevice(0, D3DDEVTYPE_HAL, D3D8::MainWindowToken(),
                                  D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p, &second),
              D3DERR_INVALIDCALL);
    p = D3D8Test::WindowedParameters(800, 600);
    p.Windowed = FALSE;
    ASSERT_EQ(m_D3D->CreateDevice(0, D3DDEVTYPE_REF, D3D8::MainWindowToken(),
                                  D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p, &second),
              D3D_OK);
    // A count of zero shows that the test held the sole reference to this second device, which
    // lived alongside the fixture's own.
    EXPECT_EQ(second->Release(), 0u);
}

// A small frame: a lit, textured quad from buffers, then an unlit coloured line from memory.
TEST_F(RecordingTest, LogsTheFrameWithTheStatesInForce)
{
    IDirect3DVertexBuffer8* vertices = MakeVertexBuffer(kQuad, sizeof(kQuad), kLitFvf);
    IDirect3DIndexBuffer8* indices = nullptr;
    ASSERT_EQ(m_Device->CreateIndexBuffer(12, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indices), D3D_OK);
    BYTE* data = nullptr;
    ASSERT_EQ(indices->Lock(0, 12, &data, 0), D3D_OK);
    // Two triangles sharing the edge between corners 1 and 2. Six 16-bit indices fill the 12 bytes
    // that were created and locked.
    const WORD quadIndices[6] = {0, 1, 2, 2, 1, 3};
    std::memcpy(data, quadIndices, sizeof(quadIndices));
    indices->Unlock();
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(m_Device->CreateTexture(4, 4, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    // Asking for zero levels means a full mip chain: 4x4, 2x2 and 1x1 make three.
    EXPECT_EQ(texture->GetLevelCount(), 3u);

    D3DMATERIAL8 material{};
    material.Diffuse = D3DCOLORVALUE{1, 0.5f, 0.25f, 1};
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Direction = D3DVECTOR{0, 0, 1};
    light.Diffuse = D3DCOLORVALUE{1, 1, 1, 1};
    const D3DMATRIX world = Matrix(2, 1, 0, 0);

    // Clear comes before BeginScene so that the log has an entry made outside the scene, which the
    // inScene check on log[0] relies on.
    m_Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF102030, 1.0f, 0);
    m_Device->BeginScene();
    m_Device->SetTransform(D3DTS_WORLD, &world);
    m_Device->SetMaterial(&material);
    m_Device->SetLight(0, &light);
    m_Device->LightEnable(0, TRUE);
    m_Device->SetTexture(0, texture);
    m_Device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    m_Device->SetVertexShader(kLitFvf);
    m_Device->SetStreamSource(0, vertices, sizeof(LitVertex));
    m_Device->SetIndices(indices, 0);
    // The arguments after the topology are the lowest vertex index, the vertex count, the first
    // index and the primitive count: vertices 0 to 3, and 2 * 3 = 6 indices from the start of the
    // buffer.
    ASSERT_EQ(m_Device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2), D3D_OK);

    struct LineVertex
    {
        float x, y, z;
        DWORD color;
    } line[2] = {{0, 0, 0, 0xFFFF0000}, {1, 1, 1, 0xFF00FF00}};
    // Lighting is switched off between the two draws. The quad's entry must still say TRUE
    // afterwards, which would fail if entries referred to the device's current state instead of
    // the state at their own draw.
    m_Device->SetRenderState(D3DRS_LIGHTING, FALSE);
    m_Device->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    ASSERT_EQ(m_Device->DrawPrimitiveUP(D3DPT_LINELIST, 1, line, sizeof(LineVertex)), D3D_OK);
    m_Device->EndScene();
    m_Device->Present(nullptr, nullptr, nullptr, nullptr);

    const auto& log = m_Recorder->Log();
    // Six entries for the whole frame: the transform, material, light, texture and stream calls
    // show up through the state of the draws, not as calls.
    EXPECT_EQ(Calls(log), (std::vector<LoggedCall>{
                              LoggedCall::Clear, LoggedCall::BeginScene, LoggedCall::DrawIndexedPrimitive,
                              LoggedCall::DrawPrimitiveUP, LoggedCall::EndScene, LoggedCall::Present}));
    EXPECT_EQ(log[0].clearFlags, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER);
    EXPECT_EQ(log[0].clearColor, 0xFF102030u);
    EXPECT_FALSE(log[0].inScene);

    const auto draws = Draws();
    // Stops the test here if a draw is missing, because the code below dereferences draws[0] and
    // draws[1].
    ASSERT_EQ(draws.size(), 2u);
    const D3D8::LoggedEntry& quad = *draws[0];
    EXPECT_TRUE(quad.inScene);
    EXPECT_EQ(quad.primitiveCount, 2u);
    EXPECT_EQ(quad.vertexCount, 4u);
    // The size is asserted before memcmp so that a short copy fails the test instead of being read
    // past its end. The same pairing guards the indices and the line's vertices.
    ASSERT_EQ(quad.vertices.size(), sizeof(kQuad));
    EXPECT_EQ(std::memcmp(quad.vertices.data(), kQuad, sizeof(kQuad)), 0);
    ASSERT_EQ(quad.indices.size(), sizeof(quadIndices));
    EXPECT_EQ(std::memcmp(quad.indices.data(), quadIndices, sizeof(quadIndices)), 0);
    EXPECT_EQ(quad.state->textures[0], texture);
    EXPECT_EQ(quad.state->vertexShader, kLitFvf);
    EXPECT_EQ(quad.state->RenderState(D3DRS_LIGHTING), DWORD(TRUE));
    EXPECT_EQ(quad.state->RenderState(D3DRS_ALPHABLENDENABLE), DWORD(TRUE));
    EXPECT_EQ(quad.state->world[0]._11, 2.0f);
    EXPECT_EQ(quad.state->material.Diffuse.g, 0.5f);
    // Lights are looked up by index, and at(0) would throw if light 0 had no entry, so its
    // presence is asserted first.
    ASSERT_EQ(quad.state->lights.count(0), 1u);
    EXPECT_TRUE(quad.state->lights.at(0).enabled);

    const D3D8::LoggedEntry& lineDraw = *draws[1];
    EXPECT_EQ(lineDraw.state->RenderState(D3DRS_LIGHTING), DWORD(FALSE));
    ASSERT_EQ(lineDraw.vertices.size(), sizeof(line));
    EXPECT_EQ(std::memcmp(lineDraw.vertices.data(), line, sizeof(line)), 0);

    IDirect3DBaseTexture8* bound = nullptr;
    m_Device->GetTexture(0, &bound);
    EXPECT_EQ(bound, texture);
    bound->Release();
    // The texture and index buffer are unbound before their final release. The vertex buffer needs
    // no such step, because DrawPrimitiveUP has already emptied stream 0.
    m_Device->SetTexture(0, nullptr);
    m_Device->SetIndices(nullptr, 0);
    EXPECT_EQ(texture->Release(), 0u);
    EXPECT_EQ(indices->Release(), 0u);
    EXPECT_EQ(vertices->Release(), 0u);
}

TEST_F(RecordingTest, DrawingFromMemoryUnbindsStreamZero)
{
    IDirect3DVertexBuffer8* vertices = MakeVertexBuffer(kQuad, sizeof(kQuad), kLitFvf);
    m_Device->SetStreamSource(0, vertices, sizeof(LitVertex));
    m_Device->SetVertexShader(kLitFvf);
    m_Device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, kQuad, sizeof(LitVertex));
    // The earlier SetStreamSource no longer counts: drawing from memory leaves stream 0 empty, so
    // code that returns to buffers must bind its stream again before DrawPrimitive.
    EXPECT_EQ(m_Device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3DERR_INVALIDCALL);
    EXPECT_EQ(vertices->Release(), 0u) << "the device let go of its binding";
}

TEST_F(RecordingTest, ReadBacksGiveWhatWasSet)
{
    DWORD value = 0;
    m_Device->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF3F3F3F);
    m_Device->GetRenderState(D3DRS_TEXTUREFACTOR, &value);
    EXPECT_EQ(value, 0xFF3F3F3Fu);
    // There are eight stages, 0 to 7. Stage 6 is an ordinary high stage, while stage 8 below is
    // the first one out of range.
    m_Device->SetTextureStageState(6, D3DTSS_COLORARG1, D3DTA_TEMP);
    m_Device->GetTextureStageState(6, D3DTSS_COLORARG1, &value);
    EXPECT_EQ(value, D3DTA_TEMP);
    EXPECT_EQ(m_Device->SetTextureStageState(8, D3DTSS_COLOROP, D3DTOP_ADD), D3DERR_INVALIDCALL);
    D3DMATERIAL8 material{};
    material.Power = 12.0f;
    m_Device->SetMaterial(&material);
    D3DMATERIAL8 back{};
    m_Device->GetMaterial(&back);
    EXPECT_EQ(back.Power, 12.0f);
    // The arguments are a scale and then a translation. Translation sits in the fourth row, so the
    // 6 passed for y comes back as _42.
    const D3DMATRIX bone = Matrix(1, 5, 6, 7);
    // Blend matrix 12 is stored and read back like the plain world matrix, although it is far
    // above the number of matrices a draw would usually blend.
    EXPECT_EQ(m_Device->SetTransform(D3DTS_WORLDMATRIX(12), &bone), D3D_OK);
    D3DMATRIX read{};
    m_Device->GetTransform(D3DTS_WORLDMATRIX(12), &read);
    EXPECT_EQ(read._42, 6.0f);
    m_Device->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    m_Device->GetVertexShader(&value);
    EXPECT_EQ(value, DWORD(D3DFVF_XYZ | D3DFVF_DIFFUSE));
    BOOL enabled = TRUE;
    EXPECT_EQ(m_Device->GetLightEnable(3, &enabled), D3DERR_INVALIDCALL) << "a light never set";
    // Enabling a light that was never set creates it with default values, a directional light
    // pointing along positive z. Until then the index does not exist, so GetLightEnable fails
    // instead of answering FALSE.
    m_Device->LightEnable(3, TRUE);
    D3DLIGHT8 light{};
    ASSERT_EQ(m_Device->GetLight(3, &light), D3D_OK);
    EXPECT_EQ(light.Type, D3DLIGHT_DIRECTIONAL);
    EXPECT_EQ(light.Direction.z, 1.0f);
}

TEST_F(RecordingTest, IndicesFromFilesAreBoundsChecked)
{
    const D3DMATRIX m = Matrix(1);
    testing::internal::CaptureStderr();
    // World matrices are numbered 0 to 255, so 256 is the first bad index.
    EXPECT_EQ(m_Device->SetTransform(D3DTS_WORLDMATRIX(256), &m), D3DERR_INVALIDCALL);
    const float constants[8] = {};
    // Constant registers run from 0 to 95. One register at 95 just fits, while two would also
    // touch 96.
    EXPECT_EQ(m_Device->SetVertexShaderConstant(95, constants, 1), D3D_OK);
    EXPECT_EQ(m_Device->SetVertexShaderConstant(95, constants, 2), D3DERR_INVALIDCALL);
    // In 32-bit arithmetic 0xFFFFFFFF + 2 wraps to 1, so a check that merely compared start plus
    // count with 96 would let this through.
    EXPECT_EQ(m_Device->SetVertexShaderConstant(0xFFFFFFFF, constants, 2), D3DERR_INVALIDCALL);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("ERROR> World matrix 256 is out of range"), std::string::npos) << log;
    EXPECT_NE(log.find("ERROR> Vertex shader constants 95 to 96 are out of range"), std::string::npos) << log;
}

TEST_F(RecordingTest, DrawsThatWouldReadPastTheirDataAreRefused)
{
    IDirect3DVertexBuffer8* vertices = MakeVertexBuffer(kQuad, sizeof(kQuad), kLitFvf);
    IDirect3DIndexBuffer8* indices = nullptr;
    m_Device->CreateIndexBuffer(6, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indices);
    BYTE* data = nullptr;
    // A lock of size zero at offset zero covers the whole buffer, here the 6 bytes of three
    // indices.
    indices->Lock(0, 0, &data, 0);
    // Indices 0 and 1 are valid for the four-vertex quad. The 9 is not, and finding it takes
    // reading the index data, not just comparing buffer sizes.
    const WORD bad[3] = {0, 1, 9};
    std::memcpy(data, bad, sizeof(bad));
    indices->Unlock();
    m_Device->SetVertexShader(kLitFvf);
    m_Device->SetStreamSource(0, vertices, sizeof(LitVertex));
    m_Device->SetIndices(indices, 0);

    testing::internal::CaptureStderr();
    // One triangle from vertex 2 reads vertices 2, 3 and 4, but the buffer ends at vertex 3.
    EXPECT_EQ(m_Device->DrawPrimitive(D3DPT_TRIANGLELIST, 2, 1), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_Device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 1), D3DERR_INVALIDCALL);
    // Starting at index 1, a triangle needs indices 1 to 3 of a buffer that holds 0 to 2, so this
    // is refused for the length of the index buffer.
    EXPECT_EQ(m_Device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 1, 1), D3DERR_INVALIDCALL);
    // Twelve bytes hold a position alone, while the vertex format in force reads 32.
    m_Device->SetStreamSource(0, vertices, 12);
    EXPECT_EQ(m_Device->DrawPrimitive(D3DPT_POINTLIST, 0, 1), D3DERR_INVALIDCALL)
        << "stride below the format";
    BYTE* locked = nullptr;
    EXPECT_EQ(vertices->Lock(100, 100, &locked, 0), D3DERR_INVALIDCALL);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("ERROR> Draw reads vertices 2 to 4 of a 4-vertex buffer"), std::string::npos) << log;
    EXPECT_NE(log.find("ERROR> Draw index 9 lies outside the vertex range 0 to 4"), std::string::npos) << log;
    EXPECT_NE(log.find("ERROR> Buffer lock of 100 bytes at 100 passes the end of a 128-byte buffer"),
              std::string::npos)
        << log;
    // Refused draws must leave no trace in the log, or later checks would count draws that did not
    // happen.
    EXPECT_TRUE(Draws().empty());

    m_Device->SetStreamSource(0, nullptr, 0);
    m_Device->SetIndices(nullptr, 0);
    indices->Release();
    vertices->Release();
}

TEST_F(RecordingTest, StateBlocksRecordWithoutApplyingAndReplayInOrder)
{
    IDirect3DTexture8* texture = nullptr;
    m_Device->CreateTexture(2, 2, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &texture);
    ASSERT_EQ(m_Device->BeginStateBlock(), D3D_OK);
    // Depth writing is set twice within the block, FALSE here and TRUE below, so that applying the
    // block shows whether the calls are replayed in order.
    m_Device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    m_Device->SetTexture(0, texture);
    m_Device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    m_Device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    m_Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    DWORD token = 0;
    ASSERT_EQ(m_Device->EndStateBlock(&token), D3D_OK);
    EXPECT_NE(token, 0u);

    DWORD value = 0;
    // Counter-clockwise culling is the device default. Still seeing it here proves that
    // SetCullMode-style state calls between Begin and End went into the block and not to the
    // device.
    m_Device->GetRenderState(D3DRS_CULLMODE, &value);
    EXPECT_EQ(value, DWORD(D3DCULL_CCW)) << "recording does not apply";
    IDirect3DBaseTexture8* bound = nullptr;
    m_Device->GetTexture(0, &bound);
    EXPECT_EQ(bound, nullptr);

    // The returned count covers the caller's references, so it reaches zero while the texture
    // lives on inside the block. From here on the test reaches it through GetTexture and not
    // through its old pointer.
    EXPECT_EQ(texture->Release(), 0u); // the block holds it
    ASSERT_EQ(m_Device->ApplyStateBlock(token), D3D_OK);
    m_Device->GetRenderState(D3DRS_CULLMODE, &value);
    EXPECT_EQ(value, DWORD(D3DCULL_NONE));
    m_Device->GetRenderState(D3DRS_ZWRITEENABLE, &value);
    EXPECT_EQ(value, DWORD(TRUE)) << "later calls of a block win";
    m_Device->GetTextureStageState(0, D3DTSS_COLOROP, &value);
    EXPECT_EQ(value, DWORD(D3DTOP_SELECTARG2));
    m_Device->GetTexture(0, &bound);
    ASSERT_NE(bound, nullptr);
    D3DSURFACE_DESC desc{};
    static_cast<IDirect3DTexture8*>(bound)->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Width, 2u);
    bound->Release();

    EXPECT_EQ(m_Device->DeleteStateBlock(token), D3D_OK);
    EXPECT_EQ(m_Device->ApplyStateBlock(token), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_Device->EndStateBlock(&token), D3DERR_INVALIDCALL) << "no block is being recorded";
    // Applying the block also bound the texture to stage 0. Both the block and that binding must
    // be gone before the count of live managed resources can drop to zero.
    m_Device->SetTexture(0, nullptr);
    EXPECT_EQ(m_Recorder->LiveResources(D3DPOOL_MANAGED), 0u);
}

TEST_F(RecordingTest, VertexShadersKeepTheirProgramAndLoadDeclarationConstants)
{
    // The source covers a comment line, relative addressing, a source modifier, partial write
    // masks and a swizzle with a repeated component.
    const char* source = "vs.1.1\n"
                         "; transform and pass the colour\n"
                         "mov a0.x, v2.x\n"
                         "m4x3 r0.xyz, v0, c[a0.x + 44]\n"
                         "mov r0.w, c0.y\n"
                         "dp4 oPos.x, r0, c1\n"
                         "mul r1, v1.xyzz, -c18\n"
                         "mov oD0, r1\n"
                         "mov oT0.xy, v7\n";
    ID3DXBuffer* code = nullptr;
    ASSERT_EQ(D3DXAssembleShader(source, UINT(std::strlen(source)), 0, nullptr, &code, nullptr), D3D_OK);
    const DWORD* tokens = static_cast<const DWORD*>(code->GetBufferPointer());
    const DWORD count = code->GetBufferSize() / sizeof(DWORD);
    ASSERT_GE(count, 3u);
    // The version token comes first and the end token last. The comment line yields no token, so
    // the first instruction starts at index 1.
    EXPECT_EQ(tokens[0], 0xFFFE0101u);
    EXPECT_EQ(tokens[count - 1], 0x0000FFFFu);
    EXPECT_EQ(tokens[1], 1u) << "mov";
    // A destination token: the register type sits at bit 28 (3 for the address register), the
    // write mask at bit 16 (1 for x alone), and the top bit marks a parameter.
    EXPECT_EQ(tokens[2], 0x80000000u | (3u << 28) | (1u << 16)) << "a0.x";
    EXPECT_EQ(tokens[4], 21u) << "m4x3";
    // Index 7 follows from counting: version at 0, mov with two operands at 1 to 3, m4x3 at 4, its
    // destination at 5 and v0 at 6. Bit 13 marks relative addressing, 0xE4 is the unchanged xyzw
    // order, and 44 is the base register.
    EXPECT_EQ(tokens[7], 0x80000000u | (2u << 28) | (1u << 13) | (0xE4u << 16) | 44u) << "c[a0.x + 44]";

    const float c0[4] = {-1.0f, 1.0f, 0.0f, 4.0f};
    DWORD c0Bits[4];
    // Declarations are arrays of DWORDs, so the floats are carried over bit for bit. A plain
    // conversion would turn 4.0f into the integer 4.
    std::memcpy(c0Bits, c0, sizeof(c0));
    const DWORD declaration[] = {D3DVSD_STREAM(0),
                                 D3DVSD_REG(0, D3DVSDT_FLOAT3),
                                 D3DVSD_REG(1, D3DVSDT_FLOAT3),
                                 D3DVSD_REG(2, D3DVSDT_UBYTE4),
                                 D3DVSD_REG(3, D3DVSDT_FLOAT3),
                                 D3DVSD_REG(7, D3DVSDT_FLOAT2),
                                 D3DVSD_CONST(0, 1),
                                 c0Bits[0],
                                 c0Bits[1],
                                 c0Bits[2],
                                 c0Bits[3],
                                 D3DVSD_END()};
    DWORD handle = 0;
    ASSERT_EQ(m_Device->CreateVertexShader(declaration, tokens, &handle, 0), D3D_OK);
    // Bit 0 is reserved in vertex formats, so a set low bit lets SetVertexShader tell a shader
    // handle from a format code in the same DWORD.
    EXPECT_EQ(handle & 1, 1u) << "shader handles never look like a vertex format";
    EXPECT_EQ(m_Recorder->ShaderFunction(handle), std::vector<DWORD>(tokens, tokens + count));
    EXPECT_EQ(m_Recorder->ShaderDeclaration(handle).size(), sizeof(declaration) / sizeof(DWORD));
    code->Release();

    // Selecting the shader is what loads the constants in its declaration. One register of four
    // floats goes to c0 without any SetVertexShaderConstant call.
    ASSERT_EQ(m_Device->SetVertexShader(handle), D3D_OK);
    float loaded[4] = {};
    m_Device->GetVertexShaderConstant(0, loaded, 1);
    EXPECT_EQ(std::memcmp(loaded, c0, sizeof(c0)), 0);
    // Three vertices of 12 + 12 + 4 + 12 + 8 = 48 bytes, the sum of the declared elements. With a
    // stride of 40 the last element would run into the next vertex.
    std::vector<BYTE> vertex(48 * 3);
    EXPECT_EQ(m_Device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, vertex.data(), 40), D3DERR_INVALIDCALL)
        << "the declaration reads 48 bytes a vertex";
    EXPECT_EQ(m_Device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, vertex.data(), 48), D3D_OK);
    EXPECT_EQ(Draws().back()->state->vertexShader, handle);

    // Deleting the shader in use also clears the selection, so the current shader reads back as 0
    // and the old handle is refused afterwards.
    EXPECT_EQ(m_Device->DeleteVertexShader(handle), D3D_OK);
    DWORD current = 1;
    m_Device->GetVertexShader(&current);
    EXPECT_EQ(current, 0u);
    EXPECT_EQ(m_Device->SetVertexShader(handle), D3DERR_INVALIDCALL);
}

// Feeds the assembler one mistake at a time. Every failure must leave the code pointer null,
// return a message buffer naming the line, and print the same message to stderr.
TEST(ShaderAssembler, ReportsTheFaultyLine)
{
    struct Case
    {
        const char* source;
        const char* message;
    };
    // Several rows sit just past a limit: temporaries end at r11, constant offsets at 95, and a
    // write mask must keep the order x, y, z, w, which 'yx' does not. Line numbers count from 1
    // and include the version line.
    const Case cases[] = {
        {"mov r0, v0\n", "line 1: the shader must start with vs.1.0 or vs.1.1"},
        {"vs.1.1\nmov r0, v0\nfoo r1, r0\n", "line 3: unknown instruction 'foo'"},
        {"vs.1.1\nadd r0, v0\n", "line 2: wrong number of operands for 'add'"},
        {"vs.1.1\nmov r12, v0\n", "line 2: register 'r12' is out of range"},
        {"vs.1.1\nmov c3, v0\n", "line 2: bad destination"},
        {"vs.1.1\nmov r0, oPos\n", "line 2: an output register can't be read"},
        {"vs.1.1\nmov r0, c[a0.x + 96]\n", "line 2: constant offset is out of range"},
        {"vs.1.1\nmov r0.yx, v0\n", "line 2: bad write mask 'yx'"},
    };
    for (const Case& c : cases)
    {
        ID3DXBuffer* code = nullptr;
        ID3DXBuffer* errors = nullptr;
        testing::internal::CaptureStderr();
        EXPECT_EQ(D3DXAssembleShader(c.source, UINT(std::strlen(c.source)), 0, nullptr, &code, &errors),
                  D3DXERR_INVALIDDATA)
            << c.source;
        // The capture ends before the assertions so that an early exit from the test cannot leave
        // stderr redirected.
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, nullptr);
        ASSERT_NE(errors, nullptr);
        EXPECT_STREQ(static_cast<const char*>(errors->GetBufferPointer()), c.message);
        EXPECT_NE(log.find(std::string("ERROR> Vertex shader assembly failed: ") + c.message),
                  std::string::npos);
        errors->Release();
    }
}

TEST_F(RecordingTest, RenderTargetsSwitchTheViewportAndRenderToSurfaceRestores)
{
    IDirect3DTexture8* target = nullptr;
    ASSERT_EQ(
        m_Device->CreateTexture(128, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target),
        D3D_OK);
    IDirect3DSurface8* surface = nullptr;
    ASSERT_EQ(target->GetSurfaceLevel(0, &surface), D3D_OK);
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(surface->LockRect(&locked, nullptr, 0), D3DERR_INVALIDCALL) << "render targets can't be locked";

    ID3DXRenderToSurface* helper = nullptr;
    ASSERT_EQ(D3DXCreateRenderToSurface(m_Device, 128, 64, D3DFMT_A8R8G8B8, TRUE, D3DFMT_D24S8, &helper),
              D3D_OK);
    // A viewport smaller than the back buffer shows that EndScene restores the saved one. If it
    // restored just the render target, the viewport would be reset to the full 640 instead of 320.
    const D3DVIEWPORT8 small{0, 0, 320, 240, 0.0f, 1.0f};
    m_Device->SetViewport(&small);
    // With no viewport given, the helper covers the whole 128 by 64 surface. It also supplies its
    // own depth buffer, which is why the logged draw has a depthStencil although none was passed.
    ASSERT_EQ(helper->BeginScene(surface, nullptr), D3D_OK);
    D3DVIEWPORT8 viewport{};
    m_Device->GetViewport(&viewport);
    EXPECT_EQ(viewport.Width, 128u);
    EXPECT_EQ(viewport.Height, 64u);
    m_Device->SetVertexShader(kLitFvf);
    m_Device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, kQuad, sizeof(LitVertex));
    ASSERT_EQ(helper->EndScene(), D3D_OK);
    ASSERT_EQ(Draws().size(), 1u);
    EXPECT_EQ(Draws()[0]->state->renderTarget, surface);
    EXPECT_NE(Draws()[0]->state->depthStencil, nullptr);

    IDirect3DSurface8* current = nullptr;
    m_Device->GetRenderTarget(&current);
    EXPECT_NE(current, surface);
    current->Release();
    m_Device->GetViewport(&viewport);
    EXPECT_EQ(viewport.Width, 320u);

    // Passing null for the depth surface leaves the device without one, so clearing depth below is
    // an error.
    EXPECT_EQ(m_Device->SetRenderTarget(surface, nullptr), D3D_OK);
    m_Device->GetViewport(&viewport);
    EXPECT_EQ(viewport.Width, 128u) << "a new target resets the viewport to all of it";
    EXPECT_EQ(m_Device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3DERR_INVALIDCALL)
        << "no depth buffer";
    helper->Release();
    surface->Release();
    target->Release();
}

TEST_F(RecordingTest, TheLogKeepsTheFramesAskedForBesidesTheOneBeingDrawn)
{
    // Draws one minimal frame, using its number as the clear colour so that a surviving frame can
    // be recognised in the log.
    const auto frame = [this](DWORD color)
    {
        m_Device->Clear(0, nullptr, D3DCLEAR_TARGET, color, 1.0f, 0);
        m_Device->BeginScene();
        m_Device->EndScene();
        m_Device->Present(nullptr, nullptr, nullptr, nullptr);
    };
    const std::vector<LoggedCall> oneFrame = {LoggedCall::Clear, LoggedCall::BeginScene, LoggedCall::EndScene,
                                              LoggedCall::Present};
    const struct
    {
        unsigned kept;
        size_t framesLeft;
        D3DCOLOR firstColor;
    } rows[] = {{1, 1, 3}, {2, 2, 2}, {D3D8::kAlways, 3, 1}, {0, 0, 0}};
    // Three frames are drawn per row. Keeping 1 leaves frame 3 and keeping 2 leaves frames 2 and
    // 3, so the first colour left is 3 and then 2. kAlways drops nothing, and 0 leaves the log
    // empty after Present.
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.kept);
        D3D8::RecordingSetup::Inst().SetKeptFrames(row.kept);
        // The device is shared by all rows, so frames from the previous row have to go before
        // counting again.
        m_Recorder->ClearLog();
        for (DWORD color = 1; color <= 3; ++color)
            frame(color);
        std::vector<LoggedCall> expected;
        for (size_t i = 0; i < row.framesLeft; ++i)
            expected.insert(expected.end(), oneFrame.begin(), oneFrame.end());
        EXPECT_EQ(Calls(m_Recorder->Log()), expected);
        // With no frames kept there is no entry 0 to look at, and the colour in that row is
        // unused.
        if (row.framesLeft != 0)
        {
            EXPECT_EQ(m_Recorder->Log()[0].clearColor, row.firstColor);
        }
    }
    // The frame being drawn stays whole until its Present.
    D3D8::RecordingSetup::Inst().SetKeptFrames(1);
    // The last row left the log empty, so this unfinished frame's Clear must be the single entry.
    m_Device->Clear(0, nullptr, D3DCLEAR_TARGET, 9, 1.0f, 0);
    EXPECT_EQ(Calls(m_Recorder->Log()), (std::vector<LoggedCall>{LoggedCall::Clear}));
}
