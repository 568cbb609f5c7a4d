/*
 * Tests how the recording device fails on request, is lost and is reset. The first test arms a
 * failure switch for one call after another and checks the results as the switch runs out or is
 * cleared. The other two drive the cooperative level and Reset, checking which calls still
 * succeed, which resources block a reset and what survives one. All three use the fixture's
 * device, and failures are armed in the shared RecordingSetup.
 */
#include "RecordingFixture.h"

#include "d3d8/d3dx8.h"

#include <functional>

using D3D8::Call;
using D3D8::CooperativeLevel;
using D3D8Test::RecordingTest;

namespace
{

// The field order must match kColoredFvf, position and then diffuse colour, since the draws pass
// this struct's size as the stride.
struct ColoredVertex
{
    float x, y, z;
    DWORD color;
};
constexpr DWORD kColoredFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;
const ColoredVertex kTriangle[3] = {{0, 0, 0, 0xFFFFFFFF}, {1, 0, 0, 0xFFFFFFFF}, {0, 1, 0, 0xFFFFFFFF}};

} // namespace

// Each switch makes its call fail with the chosen result, as many times as asked.
TEST_F(RecordingTest, EveryFailureSwitchFailsItsCall)
{
    // Made once, outside the cases, because the Lock and GetSurfaceLevel cases work on them. Both
    // are in the managed pool; held default-pool resources would make the Reset case fail.
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(m_Device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    IDirect3DVertexBuffer8* vertices = MakeVertexBuffer(kTriangle, sizeof(kTriangle), kColoredFvf);
    struct Case
    {
        Call call;
        // Runs six times per case, so it has to undo what it did, whether the call succeeded or
        // failed.
        std::function<HRESULT()> run;
    };
    IDirect3DDevice8* d = m_Device;
    const std::vector<Case> cases = {
        {Call::CreateDevice,
         [this]
         {
             D3DPRESENT_PARAMETERS p = D3D8Test::WindowedParameters();
             IDirect3DDevice8* other = nullptr;
             const HRESULT r = m_D3D->CreateDevice(0, D3DDEVTYPE_HAL, D3D8::MainWindowToken(),
                                                   D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p, &other);
             // Stays null when creation fails, so only a device that was really made is released.
             if (other)
                 other->Release();
             return r;
         }},
        {Call::Reset,
         [d]
         {
             // Built anew for each run, because Reset takes the parameters through a pointer it
             // may write to.
             D3DPRESENT_PARAMETERS p = D3D8Test::WindowedParameters();
             return d->Reset(&p);
         }},
        {Call::Present, [d] { return d->Present(nullptr, nullptr, nullptr, nullptr); }},
        {Call::BeginScene,
         [d]
         {
             const HRESULT r = d->BeginScene();
             // A scene is open only after a success. Left open, it would make the next run's
             // BeginScene a nested one.
             if (SUCCEEDED(r))
                 d->EndScene();
             return r;
         }},
        {Call::EndScene,
         [d]
         {
             // EndScene is only valid inside a scene, so the run opens one first. The result
             // returned is that of EndScene alone.
             d->BeginScene();
             return d->EndScene();
         }},
        {Call::Clear, [d] { return d->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0); }},
        {Call::CreateTexture,
         [d]
         {
             IDirect3DTexture8* t = nullptr;
             const HRESULT r = d->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t);
             if (t)
                 t->Release();
             return r;
         }},
        {Call::CreateVertexBuffer,
         [d]
         {
             IDirect3DVertexBuffer8* b = nullptr;
             // An FVF of 0 makes a buffer with no fixed vertex format, so 64 is just a size in
             // bytes.
             const HRESULT r = d->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, &b);
             if (b)
                 b->Release();
             return r;
         }},
        {Call::CreateIndexBuffer,
         [d]
         {
             IDirect3DIndexBuffer8* b = nullptr;
             const HRESULT r = d->CreateIndexBuffer(64, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &b);
             if (b)
                 b->Release();
             return r;
         }},
        {Call::CreateDepthStencilSurface,
         [d]
         {
             IDirect3DSurface8* s = nullptr;
             const HRESULT r = d->CreateDepthStencilSurface(8, 8, D3DFMT_D16, D3DMULTISAMPLE_NONE, &s);
             if (s)
                 s->Release();
             return r;
         }},
        {Call::CreateVertexShader,
         [d]
         {
             // One position of three floats from stream 0 in register 0. The null function below
             // makes it a declaration for the fixed-function pipeline, so no shader code is
             // needed.
             const DWORD declaration[] = {D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_FLOAT3), D3DVSD_END()};
             DWORD handle = 0;
             const HRESULT r = d->CreateVertexShader(declaration, nullptr, &handle, 0);
             if (SUCCEEDED(r))
                 d->DeleteVertexShader(handle);
             return r;
         }},
        {Call::CreateRenderToSurface,
         [d]
         {
             ID3DXRenderToSurface* helper = nullptr;
             const HRESULT r = D3DXCreateRenderToSurface(d, 8, 8, D3DFMT_A8R8G8B8, TRUE, D3DFMT_D16, &helper);
             if (helper)
                 helper->Release();
             return r;
         }},
        {Call::Lock,
         [texture]
         {
             D3DLOCKED_RECT locked{};
             const HRESULT r = texture->LockRect(0, &locked, nullptr, 0);
             // Unlocks only what was locked; a level left locked would make the next run fail for
             // a reason other than the switch.
             if (SUCCEEDED(r))
                 texture->UnlockRect(0);
             return r;
         }},
        {Call::Lock,
         [vertices]
         {
             BYTE* data = nullptr;
             // Offset 0 and size 0 lock the whole buffer. This second Lock case shows that one
             // switch covers textures and vertex buffers alike.
             const HRESULT r = vertices->Lock(0, 0, &data, 0);
             if (SUCCEEDED(r))
                 vertices->Unlock();
             return r;
         }},
        {Call::GetSurfaceLevel,
         [texture]
         {
             IDirect3DSurface8* s = nullptr;
             const HRESULT r = texture->GetSurfaceLevel(0, &s);
             if (s)
                 s->Release();
             return r;
         }},
        {Call::GetDeviceCaps,
         [d]
         {
             D3DCAPS8 caps{};
             return d->GetDeviceCaps(&caps);
         }},
        {Call::GetDeviceCaps,
         [this]
         {
             // The same switch again, this time asked through the Direct3D object instead of the
             // device.
             D3DCAPS8 caps{};
             return m_D3D->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps);
         }},
        {Call::SetRenderTarget,
         [d]
         {
             IDirect3DSurface8* back = nullptr;
             // GetRenderTarget adds a reference, so the surface is released below. Setting the
             // same surface again with a null depth surface leaves the device without a depth
             // buffer, which the remaining cases don't need.
             d->GetRenderTarget(&back);
             const HRESULT r = d->SetRenderTarget(back, nullptr);
             back->Release();
             return r;
         }},
        {Call::EndStateBlock,
         [d]
         {
             // Recording has to be started before it can be ended. The token is deleted only on
             // success, when there is a block behind it.
             d->BeginStateBlock();
             DWORD token = 0;
             const HRESULT r = d->EndStateBlock(&token);
             if (SUCCEEDED(r))
                 d->DeleteStateBlock(token);
             return r;
         }},
        {Call::Draw,
         [d]
         {
             // Set inside the run, so the draw doesn't rely on state that survived the earlier
             // Reset case.
             d->SetVertexShader(kColoredFvf);
             return d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, kTriangle, sizeof(ColoredVertex));
         }},
    };
    auto& setup = D3D8::RecordingSetup::Inst();
    for (const Case& c : cases)
    {
        // Prints the number of the call. Lock and GetDeviceCaps have two cases each, so their
        // number alone doesn't tell which one failed.
        SCOPED_TRACE(static_cast<int>(c.call));
        // Must pass before anything is armed, or a later failure could not be put down to the
        // switch.
        ASSERT_EQ(c.run(), D3D_OK);
        // Armed for two calls: the next two runs fail and the third succeeds.
        setup.FailCall(c.call, E_OUTOFMEMORY, 2);
        EXPECT_EQ(c.run(), E_OUTOFMEMORY);
        EXPECT_EQ(c.run(), E_OUTOFMEMORY);
        EXPECT_EQ(c.run(), D3D_OK) << "the switch ran out";
        setup.FailCall(c.call, D3DERR_INVALIDCALL);
        EXPECT_EQ(c.run(), D3DERR_INVALIDCALL);
        // Without this a switch that is still armed would reach into the next case.
        setup.ClearFailures();
        EXPECT_EQ(c.run(), D3D_OK);
        // Matters after the Reset case, since a refused reset leaves the device answering
        // D3DERR_DEVICENOTRESET until one succeeds.
        EXPECT_EQ(m_Device->TestCooperativeLevel(), D3D_OK) << "a good reset ends a failed one";
    }
    vertices->Release();
    texture->Release();
}

TEST_F(RecordingTest, LostDeviceDropsTheFrameUntilReset)
{
    // Gives the draw below a valid vertex format, and gives the last check a non-zero handle for
    // the reset to clear.
    m_Device->SetVertexShader(kColoredFvf);
    m_Recorder->SetCooperativeLevel(CooperativeLevel::Lost);
    EXPECT_EQ(m_Device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    // Scene calls and draws keep reporting success while the device is lost. Present is the call
    // in the frame that tells the caller.
    EXPECT_EQ(m_Device->BeginScene(), D3D_OK);
    EXPECT_EQ(m_Device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, kTriangle, sizeof(ColoredVertex)), D3D_OK)
        << "draws on a lost device fail silently";
    EXPECT_EQ(m_Device->EndScene(), D3D_OK);
    EXPECT_EQ(m_Device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    // A size chosen here so that the viewport check at the end can show the new parameters were
    // used. The first Reset with them is refused and the second accepted.
    D3DPRESENT_PARAMETERS p = D3D8Test::WindowedParameters(800, 600);
    EXPECT_EQ(m_Device->Reset(&p), D3DERR_DEVICELOST);
    // The draw returned D3D_OK above, yet nothing of it may be in the log.
    EXPECT_TRUE(Draws().empty());

    m_Recorder->SetCooperativeLevel(CooperativeLevel::NotReset);
    EXPECT_EQ(m_Device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    // Present answers "lost" in this state too; TestCooperativeLevel is what tells the two states
    // apart, and only in this one does Reset work.
    EXPECT_EQ(m_Device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    ASSERT_EQ(m_Device->Reset(&p), D3D_OK);
    EXPECT_EQ(m_Device->TestCooperativeLevel(), D3D_OK);
    EXPECT_EQ(m_Device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    D3DVIEWPORT8 viewport{};
    m_Device->GetViewport(&viewport);
    EXPECT_EQ(viewport.Width, 800u);
    // Starts at 1, so a zero afterwards has to come from the call.
    DWORD shader = 1;
    m_Device->GetVertexShader(&shader);
    EXPECT_EQ(shader, 0u) << "a reset gives every state its default";
}

TEST_F(RecordingTest, ResetIsRefusedWhileDefaultPoolResourcesAreHeld)
{
    // The one default-pool resource the test holds at first. The others below are managed or in
    // system memory and must not block the reset.
    IDirect3DTexture8* target = nullptr;
    m_Device->CreateTexture(64, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target);
    IDirect3DVertexBuffer8* managed = MakeVertexBuffer(kTriangle, sizeof(kTriangle), kColoredFvf);
    IDirect3DVertexBuffer8* system =
        MakeVertexBuffer(kTriangle, sizeof(kTriangle), kColoredFvf, D3DPOOL_SYSTEMMEM);
    IDirect3DTexture8* managedTexture = nullptr;
    m_Device->CreateTexture(1, 1, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &managedTexture);
    D3DLOCKED_RECT locked{};
    // Writes a known texel before the reset, to be read back after it.
    managedTexture->LockRect(0, &locked, nullptr, 0);
    *static_cast<DWORD*>(locked.pBits) = 0xFF9C9C9C;
    managedTexture->UnlockRect(0);
    // Counts the target texture alone; the device's own back buffer is not included. The managed
    // count of two is the vertex buffer and the small texture.
    EXPECT_EQ(m_Recorder->LiveResources(D3DPOOL_DEFAULT), 1u);
    EXPECT_EQ(m_Recorder->LiveResources(D3DPOOL_MANAGED), 2u);

    D3DPRESENT_PARAMETERS p = D3D8Test::WindowedParameters(1024, 768);
    testing::internal::CaptureStderr();
    EXPECT_EQ(m_Device->Reset(&p), D3DERR_INVALIDCALL);
    EXPECT_NE(testing::internal::GetCapturedStderr().find(
                  "ERROR> Device reset refused: 1 default-pool resources are still held"),
              std::string::npos);
    // The refusal itself changes the device's state: it now waits for a reset that succeeds.
    EXPECT_EQ(m_Device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);

    // Held surfaces of the device count too.
    IDirect3DSurface8* back = nullptr;
    m_Device->GetRenderTarget(&back);
    // With the texture gone, the back-buffer reference is the only thing left to block the next
    // attempt.
    target->Release();
    testing::internal::CaptureStderr();
    EXPECT_EQ(m_Device->Reset(&p), D3DERR_INVALIDCALL);
    // Ends the capture although the text isn't needed: the test library allows one stderr capture
    // at a time, and an open one would swallow later output.
    testing::internal::GetCapturedStderr();
    back->Release();

    // A default-pool texture that is only bound dies at the reset; managed and system-memory ones survive.
    IDirect3DTexture8* boundOnly = nullptr;
    // The device is still waiting for a reset here, and creating a resource works all the same.
    m_Device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &boundOnly);
    m_Device->SetTexture(1, boundOnly);
    // Drops the test's own reference. The binding to stage 1 keeps the texture alive, which is why
    // the count is still one.
    boundOnly->Release();
    EXPECT_EQ(m_Recorder->LiveResources(D3DPOOL_DEFAULT), 1u);
    // The same parameters that were refused twice now pass, since the test holds no default-pool
    // resource itself.
    ASSERT_EQ(m_Device->Reset(&p), D3D_OK);
    EXPECT_EQ(m_Recorder->LiveResources(D3DPOOL_DEFAULT), 0u);
    EXPECT_EQ(m_Recorder->LiveResources(D3DPOOL_MANAGED), 2u);
    EXPECT_EQ(m_Recorder->LiveResources(D3DPOOL_SYSTEMMEM), 1u);
    ASSERT_EQ(managedTexture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(*static_cast<DWORD*>(locked.pBits), 0xFF9C9C9Cu);
    managedTexture->UnlockRect(0);
    BYTE* data = nullptr;
    ASSERT_EQ(system->Lock(0, 0, &data, 0), D3D_OK);
    // Vertex 1 of kTriangle has x = 1, so this shows the contents survived, not just the buffer
    // object.
    EXPECT_EQ(reinterpret_cast<ColoredVertex*>(data)[1].x, 1.0f);
    system->Unlock();
    // Asks for the back buffer again, as the earlier reference was released before the reset; its
    // width must be the new 1024.
    m_Device->GetRenderTarget(&back);
    D3DSURFACE_DESC desc{};
    back->GetDesc(&desc);
    back->Release();
    EXPECT_EQ(desc.Width, 1024u);

    managedTexture->Release();
    system->Release();
    managed->Release();
}
