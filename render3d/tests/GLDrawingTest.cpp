// The renderer's mesh and particle drawing on the OpenGL device, against pixels computed from known
// colours. These tests need an X server (Xvfb in CI): without one they are skipped, unless the test
// command promised a screen (VORN_REQUIRE_SCREEN=1), when they fail.
#include "ExampleLevels.h"

#include "New3D/DX8BlurFilter.h"
#include "New3D/DX8DisplayList.h"
#include "New3D/DX8DisplayManager.h"
#include "New3D/DX8Material.h"
#include "New3D/DX8PrimitiveBatch.h"
#include "New3D/DX8RenderManager.h"
#include "New3D/DX8ShadowDisplayList.h"
#include "New3D/DX8SubMesh.h"
#include "New3D/DX8VertexBuffer.h"
#include "New3D/DXParticleEmitter.h"
#include "New3D/MaterialData.h"
#include "New3D/MaterialManager.h"
#include "New3D/MeshFormat.h"
#include "New3D/TextureManager.h"
#include "System/ManagersManager.h"
#include "TestSupport/Screen.h"
#include "d3d8/Backend.h"
#include "d3d8/d3dx8.h"
#include "support/RenderRig.h"
#include "support/Screenshot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using MeshWriterTest::Element;

namespace
{

using D3D8Test::Rgb;

// Matches the clear colour SetUp gives the renderer; a pixel that nothing was drawn on is expected
// to read this.
const Rgb kClear{0, 0, 0};

// Bytes of one vertex: the floats, then the four bytes, then the colour.
void AppendVertex(std::vector<std::uint8_t>& out, const std::vector<float>& floats,
                  const std::uint8_t bytes[4], std::uint32_t color)
{
    const std::vector<std::uint8_t> packed = MeshWriterTest::FloatBytes(floats);
    out.insert(out.end(), packed.begin(), packed.end());
    // Null means the vertex has no byte field: three floats and a colour make 16 bytes, while
    // seven floats, four bytes and a colour make 36.
    if (bytes)
        out.insert(out.end(), bytes, bytes + 4);
    // The colour goes in as it lies in memory, so on a little-endian machine 0xAARRGGBB becomes
    // the bytes B, G, R, A, the order of a D3DCOLOR vertex element.
    const auto* c = reinterpret_cast<const std::uint8_t*>(&color);
    out.insert(out.end(), c, c + 4);
}

// Opens a real OpenGL display and leaves a cleared frame open for the test body. A test draws into
// that frame, calls Capture to end it and take the picture, and then compares pixels; ExpectAt
// reads m_Shot, so it means nothing before Capture.
class GLDrawingTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The backend has to be chosen before the render manager opens its display. TearDown
        // selects the recording one again, so tests that run later in the same process don't
        // inherit OpenGL.
        D3D8::SelectBackend(D3D8::Backend::OpenGL);
        m_Renderer = New3D::DX8RenderManager::CreateInst();
        // The display takes the nearest mode the screen offers.
        New3D::DisplayInfo info;
        // Without DISPLAY the loop body never runs, so opened stays false and no attempt is wasted
        // on a missing server.
        bool opened = false;
        // Xvfb now and then resets a new connection; a few tries ride over it.
        for (int attempt = 0; std::getenv("DISPLAY") && attempt < 5 && !opened; ++attempt)
            opened = m_Renderer->InitDisplay(D3D8::MainWindowToken(), &info);
        if (!opened)
        {
            // Both macros return from SetUp. Googletest then leaves out the test body but still
            // calls TearDown, which therefore must not rely on anything set up below this point.
            if (TestSupport::IsScreenPromised())
                FAIL() << "no OpenGL display can be opened, but VORN_REQUIRE_SCREEN=1 promised a screen";
            GTEST_SKIP() << "no OpenGL display can be opened: the OpenGL device needs an X server (Xvfb)";
        }
        // The file must exist before LoadDefaultMaterial asks for it by name. Culling is off
        // because the tests wind their quads without regard to facing: the shadow test's opposite
        // box faces share one winding, so one of each pair would otherwise vanish.
        m_Data.Write("unlit.mat", "<MATERIAL><PASS><CULLTYPE>none</CULLTYPE></PASS></MATERIAL>");
        New3D::TextureManager::CreateInst();
        New3D::MaterialManager::CreateInst();
        New3D::MaterialManager::Inst()->LoadDefaultMaterial("unlit");
        m_Material = New3D::MaterialManager::Inst()->QueryInlined(0);
        ASSERT_NE(m_Material, nullptr);
        m_Renderer->SetClearColor(Math::Color(0, 0, 0, 1));
        m_Renderer->GetDisplayDim(&m_Width, &m_Height);
        // This frame stays open when SetUp returns; Capture is what ends it.
        ASSERT_TRUE(m_Renderer->StartFrame());
        ASSERT_TRUE(m_Renderer->ClearBackBuffer(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER));
        // DrawRigid and DrawSkinned take no material argument, and the tests calling them set
        // none, so they depend on this one being current.
        m_Renderer->SetCurrentMaterial(m_Material, 1.0f);
    }

    void TearDown() override
    {
        // The batches were made with the device, so they are destroyed before the managers are
        // finalized; left to the fixture's destructor, they would go afterwards.
        m_Batches.clear();
        System::ManagersManager::Inst().Finalize();
        D3D8::SelectBackend(D3D8::Backend::Recording);
    }

    IDirect3DDevice8* Device() const { return m_Renderer->GetDirect3DDevice(); }

    // Makes a vertex buffer from packed bytes and gives it to the caller. The vertex count comes
    // from the size, so source must be a whole number of strides: 128 bytes at stride 16 are 8
    // vertices. A failed Init is reported with EXPECT, since ASSERT can't be used in a function
    // that returns a value.
    std::unique_ptr<New3D::DX8VertexBuffer> Buffer(const std::vector<New3D::VertexElement>& elements,
                                                   std::uint16_t stride,
                                                   const std::vector<std::uint8_t>& source)
    {
        auto buffer = std::make_unique<New3D::DX8VertexBuffer>(Device());
        EXPECT_TRUE(buffer->Init(elements.data(), static_cast<std::uint16_t>(elements.size()), stride,
                                 static_cast<std::uint32_t>(source.size() / stride), source.data(), false));
        return buffer;
    }

    // Makes a triangle-list batch that the fixture owns, because the draw calls take plain
    // pointers. Earlier pointers stay good when m_Batches grows: the vector moves its unique_ptrs,
    // not the batches they point to.
    const New3D::DX8PrimitiveBatch* Batch(const std::vector<std::uint16_t>& indices)
    {
        m_Batches.push_back(std::make_unique<New3D::DX8PrimitiveBatch>(Device()));
        EXPECT_TRUE(m_Batches.back()->Init(D3DPT_TRIANGLELIST, static_cast<std::uint32_t>(indices.size() / 3),
                                           D3DFMT_INDEX16, static_cast<std::uint32_t>(indices.size()),
                                           indices.data(), false));
        return m_Batches.back().get();
    }

    // The back buffer through a screenshot, read back by the texture loader.
    void Capture()
    {
        // The frame has to be ended before the shot is taken, so a test that wants to draw again
        // must start a new frame first.
        m_Renderer->EndFrame();
        // The file is named after the running test, so a second Capture in the same test writes to
        // the same path.
        const std::string path = testing::TempDir() + "render3d_gl_" +
                                 testing::UnitTest::GetInstance()->current_test_info()->name() + ".png";
        ASSERT_TRUE(m_Shot.Take(Device(), path));
    }

    // The pixel at clip-space point (x, y).
    void ExpectAt(float x, float y, Rgb expected)
    {
        // Clip space runs from -1 to 1 with y upwards, pixels from 0 with y downwards, hence the
        // flipped y. The point (-0.2, 0) lands at 0.4 of the width and half the height. x must
        // stay below 1 and y above -1, or the index falls one past the last pixel.
        const unsigned px = static_cast<unsigned>((x + 1.0f) * 0.5f * m_Width);
        const unsigned py = static_cast<unsigned>((1.0f - y) * 0.5f * m_Height);
        const Rgb got = m_Shot.At(px, py);
        EXPECT_NEAR(got.r, expected.r, 4) << "red at " << x << ", " << y;
        EXPECT_NEAR(got.g, expected.g, 4) << "green at " << x << ", " << y;
        EXPECT_NEAR(got.b, expected.b, 4) << "blue at " << x << ", " << y;
    }

    TestSupport::LogCapture m_Log;
    RenderTest::DataFolder m_Data;
    // A plain pointer to the instance from CreateInst; the fixture never deletes it and leaves the
    // end to the managers' Finalize.
    New3D::DX8RenderManager* m_Renderer = nullptr;
    std::vector<std::unique_ptr<New3D::DX8PrimitiveBatch>> m_Batches;
    New3D::DX8Material* m_Material = nullptr;
    unsigned m_Width = 0, m_Height = 0;
    D3D8Test::Screenshot m_Shot;
};

} // namespace

// A rigid mesh of vertex colours: a red left half and a blue right half, moved by its world matrix.
TEST_F(GLDrawingTest, RigidMeshDrawsItsVertexColours)
{
    const std::uint32_t red = 0xFFFF0000, blue = 0xFF0000FF;
    std::vector<std::uint8_t> source;
    // The middle column is there twice, once red and once blue. With shared vertices the colours
    // would blend across the mesh instead of meeting in a sharp edge.
    for (auto [x, color] :
         {std::pair{-0.6f, red}, std::pair{0.0f, red}, std::pair{0.0f, blue}, std::pair{0.6f, blue}})
    {
        AppendVertex(source, {x, -0.4f, 0.5f}, nullptr, color);
        AppendVertex(source, {x, 0.4f, 0.5f}, nullptr, color);
    }
    const auto buffer =
        Buffer({Element(0, New3D::VertexUsagePosition), Element(12, New3D::VertexUsageColor)}, 16, source);
    // One batch for each half: vertices 0 to 3 are the red square, 4 to 7 the blue one. The two
    // triangles of a square share the diagonal between its second and third vertex.
    const New3D::DX8PrimitiveBatch* batches[2] = {Batch({0, 1, 2, 2, 1, 3}), Batch({4, 5, 6, 6, 5, 7})};
    Math::Mat4 world;
    // The mesh spans -0.6 to 0.6 and moves to -0.4 to 0.8, with the colour edge at 0.2. Unmoved,
    // it would show red at -0.5 and nothing at 0.7, so those two samples prove that the matrix was
    // applied.
    world.SetPosition(Math::Vec3(0.2f, 0.0f, 0.0f));
    m_Renderer->DrawRigid(buffer.get(), batches, 2, world, false);
    Capture();
    ExpectAt(-0.2f, 0.0f, {255, 0, 0});
    ExpectAt(0.5f, 0.2f, {0, 0, 255});
    ExpectAt(-0.5f, 0.0f, kClear); // left of the moved mesh
    ExpectAt(0.7f, 0.0f, {0, 0, 255});
    ExpectAt(0.0f, 0.6f, kClear);
}

// A strip of two squares: the right one's vertices follow bone 1, which moves it up by 0.5.
TEST_F(GLDrawingTest, TwoBoneStripMovedByOneBone)
{
    const std::uint32_t yellow = 0xFFFFFF00;
    // The weights are 1, 0, 0, 0, so just the first index counts: bone 0 for the left square, bone
    // 1 for the right.
    const std::uint8_t left[4] = {0, 0, 0, 0}, right[4] = {1, 0, 0, 0};
    std::vector<std::uint8_t> source;
    for (float x : {-0.6f, -0.1f})
    {
        AppendVertex(source, {x, -0.6f, 0.5f, 1, 0, 0, 0}, left, yellow);
        AppendVertex(source, {x, -0.2f, 0.5f, 1, 0, 0, 0}, left, yellow);
    }
    for (float x : {0.1f, 0.6f})
    {
        AppendVertex(source, {x, -0.6f, 0.5f, 1, 0, 0, 0}, right, yellow);
        AppendVertex(source, {x, -0.2f, 0.5f, 1, 0, 0, 0}, right, yellow);
    }
    // The offsets follow AppendVertex: 12 bytes of position, 16 of weights, 4 of indices and 4 of
    // colour, 36 in all.
    const auto buffer =
        Buffer({Element(0, New3D::VertexUsagePosition), Element(12, New3D::VertexUsageBlendWeights),
                Element(28, New3D::VertexUsageBlendIndices), Element(32, New3D::VertexUsageColor)},
               36, source);
    ASSERT_TRUE(buffer->IsSkinnedFVF());
    // The picture is meant to test skinning on the device, so the test stops here if the renderer
    // reports the software path.
    ASSERT_FALSE(m_Renderer->IsSoftwareSkinning());
    // Both squares share one batch, but no triangle joins them, so the gap from -0.1 to 0.1 stays
    // empty.
    const New3D::DX8PrimitiveBatch* batches[1] = {Batch({0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7})};
    // The words are read as a SkinPalette through the cast below, so their order must follow that
    // type's layout, and the vector must live until the draw call is done.
    std::vector<std::uint32_t> palette = {1, 2, 1, 0, 0, 1, 1}; // 1 batch, 2 entries, 1 bone a vertex
    const New3D::SkinPalette* palettes[1] = {reinterpret_cast<const New3D::SkinPalette*>(palette.data())};
    Math::Mat4 bones[2];
    // The right square goes from -0.6..-0.2 up to -0.1..0.3. That puts y = 0.1 inside it and
    // leaves y = -0.4 empty, the reverse of the left square, whose bone keeps its default matrix.
    bones[1].SetPosition(Math::Vec3(0.0f, 0.5f, 0.0f));
    m_Renderer->DrawSkinned(buffer.get(), batches, 1, palettes, 1, bones, 2, false);
    Capture();
    ExpectAt(-0.35f, -0.4f, {255, 255, 0}); // the left square stays
    ExpectAt(-0.35f, 0.1f, kClear);
    ExpectAt(0.35f, -0.4f, kClear); // the right square moved up
    ExpectAt(0.35f, 0.1f, {255, 255, 0});
}

// One screen-aligned particle, coloured from its palette and drawn with the particle batch.
TEST_F(GLDrawingTest, ParticleQuad)
{
    New3D::ParticleEmitterProperties properties;
    properties.maxParticles = 1;
    properties.materialName = "unlit";
    properties.colorScale = {{Math::Color(0, 1, 1, 1), 0.0f}, {Math::Color(1, 0, 1, 1), 1.0f}};
    properties.paletteSize = 2;
    New3D::DXParticleEmitter emitter(nullptr, nullptr, properties);
    // PushBack returns the slot inside the emitter's own buffer, so the particle is filled in
    // place; with maxParticles at 1 there is room for just this one.
    New3D::DXParticleEmitter::Particle* particle = emitter.GetParticlesBuffer().PushBack();
    ASSERT_NE(particle, nullptr);
    *particle = New3D::DXParticleEmitter::Particle{};
    particle->position = Math::Vec3(0.5f, -0.5f, 0.5f);
    // The size counts from the centre to the edge: the quad spans x 0.3 to 0.7 and y -0.6 to -0.4.
    // So 0.65 is covered, while 0.75 and y = -0.35 are not.
    particle->size = Math::Vec2(0.2f, 0.1f);
    particle->age = 0.75f; // the second entry: a quarter cyan, three quarters magenta
    m_Renderer->DrawParticles(&emitter);
    m_Renderer->FinishParticlesDraw();
    Capture();
    // Three quarters magenta give red 0.75 x 255 = 191, a quarter cyan gives green 0.25 x 255 =
    // 64, and blue is full in both.
    ExpectAt(0.5f, -0.5f, {191, 64, 255});
    ExpectAt(0.65f, -0.5f, {191, 64, 255});
    ExpectAt(0.75f, -0.5f, kClear);
    ExpectAt(0.5f, -0.35f, kClear);
}

namespace
{

// The shadow picture's scene: a box of vertex colours floating over a receiving ground, lit from above
// at a slant.
const Math::Vec3 kBoxMin(-1.0f, 2.0f, -1.0f), kBoxMax(1.0f, 4.0f, 1.0f);
// The three channels differ, so a mix-up of red, green and blue would show in the averages.
const Rgb kGround{200, 160, 120};

// Whether the ray from origin along direction meets the box (the slab test).
bool RayHitsBox(const Math::Vec3& origin, const Math::Vec3& direction, const Math::Vec3& lo,
                const Math::Vec3& hi)
{
    // Starting near at 0 rules out a box behind the origin, while an origin inside the box counts
    // as a hit. The direction needn't have unit length, since the distances are only compared with
    // each other.
    float near = 0.0f, far = 1e30f;
    const float o[3] = {origin.x, origin.y, origin.z}, d[3] = {direction.x, direction.y, direction.z};
    const float a[3] = {lo.x, lo.y, lo.z}, b[3] = {hi.x, hi.y, hi.z};
    for (int axis = 0; axis < 3; ++axis)
    {
        // Along this axis the ray hardly moves, so dividing would give useless distances. It
        // either lies between the two planes all the way, and the axis sets no limit, or it misses
        // the box.
        if (std::fabs(d[axis]) < 1e-9f)
        {
            if (o[axis] < a[axis] || o[axis] > b[axis])
                return false;
            continue;
        }
        float t0 = (a[axis] - o[axis]) / d[axis], t1 = (b[axis] - o[axis]) / d[axis];
        // A ray going down an axis meets the upper plane first: from 10 with direction -1, the
        // slab 2..4 gives 8 and 6, which must become 6 and 8.
        if (t0 > t1)
            std::swap(t0, t1);
        near = std::max(near, t0);
        far = std::min(far, t1);
    }
    // The ray is inside the box from the last slab entered to the first one left; if it leaves one
    // before entering another, the range is empty.
    return near <= far;
}

} // namespace

// The box casts its shadow on the ground through the depth shadow map: inside the box's footprint
// along the light (shrunk by a margin) the ground is its colour times the shadow colour (100 packs to
// 156), outside it (grown by the margin) its own colour; with shadows off nothing is shadowed.
TEST_F(GLDrawingTest, ABoxShadowsTheGroundAlongTheLight)
{
    New3D::DX8DisplayManager* display = New3D::DX8DisplayManager::CreateInst();
    ASSERT_TRUE(display->CreateDepthShadowMap()) << m_Log.Text();
    // The light falls 1 while moving -0.3 in x and -0.2 in z. The box's underside at height 2 thus
    // throws its shadow 0.6 aside and its top at height 4 throws it 1.2 aside, so the shadow
    // covers about x -2.2 to 0.4 and stays partly clear of the box in the picture.
    Math::Vec3 light(-0.3f, -1.0f, -0.2f);
    display->SetShadowLightDirection(light);
    light.Normalize();
    // These bounds enclose both the ground at height 0 and the box, whose top is at 4; geometry
    // added to the scene should stay within them.
    display->SetSceneAABB(Math::AABB({-10.0f, -1.0f, -10.0f}, {10.0f, 5.0f, 10.0f}));
    display->SetShadowColor(Math::Color(100.0f, 100.0f, 100.0f, 0.0f));

    const Math::Vec3 eye(0.0f, 14.0f, -7.0f);
    // The view is the inverse of the camera's placement. This same matrix and the projection below
    // also make toWorld, so the pixels picked for checking agree with what is drawn.
    const Math::Mat4 view = Math::Mat4::MakeLookat(Math::Vec3(0, 0, 0), eye, Math::V3_Z).InversedRotTrans();
    const Math::Mat4 projection =
        Math::Mat4::MakeProj(1.0f, static_cast<float>(m_Width) / static_cast<float>(m_Height), 1.0f, 50.0f);
    m_Renderer->SetViewTransform(view);
    m_Renderer->SetProjectionTransform(projection);
    m_Renderer->SetViewOrg(eye);
    // The depths 1 and 50 repeat those of the projection and have to change with it.
    m_Renderer->UpdateFrustum(0.0f, 0.0f, 1.0f, 50.0f);

    // The ground, and the box as three sub-meshes of two opposite faces each.
    const auto subMesh = [&](const std::vector<Math::Vec3>& corners, std::uint32_t color)
    {
        std::vector<std::uint8_t> source;
        for (const Math::Vec3& corner : corners)
            AppendVertex(source, {corner.x, corner.y, corner.z}, nullptr, color);
        auto mesh = std::make_unique<New3D::DX8SubMesh>();
        // release gives up the unique_ptr's hold, leaving the sub-mesh with the plain pointer.
        mesh->SetVertexBuffer(
            Buffer({Element(0, New3D::VertexUsagePosition), Element(12, New3D::VertexUsageColor)}, 16, source)
                .release());
        std::vector<std::uint16_t> indices;
        // Each four corners make one quad: for eight corners, quad 0 uses vertices 0 to 3 and quad
        // 1 gets 4, 5, 6, 6, 5, 7. The corners of a quad must come in that zigzag order, not
        // around its rim.
        for (std::uint16_t quad = 0; quad < corners.size() / 4; ++quad)
        {
            for (std::uint16_t k : {0, 1, 2, 2, 1, 3})
                indices.push_back(static_cast<std::uint16_t>(4 * quad + k));
        }
        auto* batch = new New3D::DX8PrimitiveBatch(Device());
        EXPECT_TRUE(batch->Init(D3DPT_TRIANGLELIST, static_cast<std::uint32_t>(indices.size() / 3),
                                D3DFMT_INDEX16, static_cast<std::uint32_t>(indices.size()), indices.data(),
                                false));
        mesh->AccessPrimitiveBatches().push_back(batch);
        return mesh;
    };
    const auto ground = subMesh({{-10, 0, -10}, {-10, 0, 10}, {10, 0, -10}, {10, 0, 10}},
                                0xFF000000u | kGround.r << 16 | kGround.g << 8 | kGround.b);
    const Math::Vec3 &lo = kBoxMin, &hi = kBoxMax;
    std::vector<std::unique_ptr<New3D::DX8SubMesh>> box;
    box.push_back(subMesh({{lo.x, lo.y, lo.z},
                           {lo.x, hi.y, lo.z},
                           {lo.x, lo.y, hi.z},
                           {lo.x, hi.y, hi.z},
                           {hi.x, lo.y, lo.z},
                           {hi.x, hi.y, lo.z},
                           {hi.x, lo.y, hi.z},
                           {hi.x, hi.y, hi.z}},
                          0xFF30C030));
    box.push_back(subMesh({{lo.x, lo.y, lo.z},
                           {hi.x, lo.y, lo.z},
                           {lo.x, lo.y, hi.z},
                           {hi.x, lo.y, hi.z},
                           {lo.x, hi.y, lo.z},
                           {hi.x, hi.y, lo.z},
                           {lo.x, hi.y, hi.z},
                           {hi.x, hi.y, hi.z}},
                          0xFF20A020));
    box.push_back(subMesh({{lo.x, lo.y, lo.z},
                           {hi.x, lo.y, lo.z},
                           {lo.x, hi.y, lo.z},
                           {hi.x, hi.y, lo.z},
                           {lo.x, lo.y, hi.z},
                           {hi.x, lo.y, hi.z},
                           {lo.x, hi.y, hi.z},
                           {hi.x, hi.y, hi.z}},
                          0xFF40E040));

    New3D::LightData sun;
    sun.Flags = New3D::LightData::HasDirection;
    // Copies the normalized direction as raw floats; the box test below uses the same vector, so
    // lighting and expectation share one light.
    std::memcpy(sun.Direction, &light, sizeof(light));
    sun.Diffuse = 0xFFFFFFFF;
    display->GetMainDisplayList()->SetLights(&sun, 1, Math::Color(0.3f, 0.3f, 0.3f, 1.0f), sun);

    // Pixel by pixel: whether it shows the ground (not the box) and where its ground point lies.
    const Math::Mat4 toWorld = (view * projection).Inversed();
    const auto groundPoint = [&](unsigned px, unsigned py, Math::Vec3& point)
    {
        // Takes the pixel's centre, hence the half, and turns it into clip space with y upwards.
        const float x = (px + 0.5f) / m_Width * 2.0f - 1.0f, y = 1.0f - (py + 0.5f) / m_Height * 2.0f;
        // The pixel is carried back to the world at depth 0 and depth 1, the ends of Direct3D's
        // depth range. Each point is divided by its w to undo the perspective, and the two span
        // the ray of sight.
        const Math::Vec4 nearPoint = Math::Vec4(x, y, 0.0f, 1.0f) * toWorld;
        const Math::Vec4 farPoint = Math::Vec4(x, y, 1.0f, 1.0f) * toWorld;
        const Math::Vec3 from = nearPoint.ToVec3() * (1.0f / nearPoint.w);
        const Math::Vec3 direction = farPoint.ToVec3() * (1.0f / farPoint.w) - from;
        if (direction.y >= 0.0f)
            return false;
        // Solves from.y + t x direction.y = 0 for the ground plane: from height 12 with
        // direction.y = -36, t is 1/3. The test above keeps the divisor negative.
        point = from + direction * (-from.y / direction.y);
        // The box is grown a little and the ground's outer half unit is left out, so pixels on
        // either edge, which may mix two surfaces, are not counted.
        const Math::Vec3 margin(0.05f, 0.05f, 0.05f);
        return std::fabs(point.x) < 9.5f && std::fabs(point.z) < 9.5f &&
               !RayHitsBox(from, direction, kBoxMin - margin, kBoxMax + margin);
    };

    for (bool shadows : {true, false})
    {
        display->SetCastShadow(shadows);
        const Math::Mat4 world;
        for (const auto& face : box)
        {
            // The box goes into both lists: the shadow list for the depth map and the main list
            // for the picture. The ground goes just into the main list, as a receiver.
            display->GetShadowDisplayList()->AddToLayer(New3D::DX8DisplayList::Layer2, face.get(), &world,
                                                        nullptr, 0, 10.0f, true, m_Material, 0u,
                                                        New3D::ShadowCast, Math::Vec3(1, 1, 1));
            display->GetMainDisplayList()->AddToLayer(New3D::DX8DisplayList::Layer2, face.get(), &world,
                                                      nullptr, 0, 10.0f, true, m_Material, 0u,
                                                      New3D::ShadowCast, Math::Vec3(1, 1, 1));
        }
        display->GetMainDisplayList()->AddToLayer(New3D::DX8DisplayList::Layer2, ground.get(), &world,
                                                  nullptr, 0, 10.0f, true, m_Material, 0u,
                                                  New3D::ShadowReceive, Math::Vec3(1, 1, 1));
        // The first pass still has the frame SetUp opened; Capture ended it, so the second pass
        // must open its own.
        if (!m_Renderer->GetInFrame())
        {
            ASSERT_TRUE(m_Renderer->StartFrame());
        }
        ASSERT_TRUE(m_Renderer->ClearBackBuffer(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER));
        display->Draw();
        // The next pass adds the same meshes again, so the lists are emptied after drawing.
        display->Clear();
        Capture();

        double insideSum[3] = {0, 0, 0};
        unsigned inside = 0, outside = 0, outsideShadowed = 0;
        for (unsigned py = 0; py < m_Height; py += 2)
        {
            for (unsigned px = 0; px < m_Width; px += 2)
            {
                Math::Vec3 point;
                if (!groundPoint(px, py, point))
                    continue;
                // A ground point is in shadow if the way back towards the light is blocked by the
                // box.
                const Math::Vec3 toLight = light * -1.0f;
                const Math::Vec3 shrink(0.15f, 0.15f, 0.15f);
                const auto [r, g, b] = m_Shot.At(px, py);
                // The box is 2 wide; 1.7 counts as surely shadowed and 2.3 as the limit of surely
                // lit. Points between the two fall into neither group, since the shadow map's
                // resolution blurs the edge there.
                if (RayHitsBox(point, toLight, kBoxMin + shrink, kBoxMax - shrink))
                {
                    ++inside;
                    insideSum[0] += r, insideSum[1] += g, insideSum[2] += b;
                }
                else if (!RayHitsBox(point, toLight, kBoxMin - shrink, kBoxMax + shrink))
                {
                    ++outside;
                    outsideShadowed += std::abs(r - kGround.r) > 6 || std::abs(g - kGround.g) > 6 ||
                                       std::abs(b - kGround.b) > 6;
                }
            }
        }
        // Guards the averages against a division by zero and makes the outside / 100 limit at
        // least 10; it also catches a camera that misses the scene.
        ASSERT_GT(inside, 100u);
        ASSERT_GT(outside, 1000u);
        // With shadows the ground should average about 122, 98, 73, which is 200, 160, 120 times
        // 156 / 255.
        const double factor = shadows ? 156.0 / 255.0 : 1.0;
        EXPECT_NEAR(insideSum[0] / inside, kGround.r * factor, 6.0) << "shadows " << shadows;
        EXPECT_NEAR(insideSum[1] / inside, kGround.g * factor, 6.0) << "shadows " << shadows;
        EXPECT_NEAR(insideSum[2] / inside, kGround.b * factor, 6.0) << "shadows " << shadows;
        EXPECT_LT(outsideShadowed, outside / 100) << "shadows " << shadows;
    }
}

// A white square over black, drawn in a blurred layer: the layer goes into the render texture and the
// blur puts four copies of it back, each at 63 / 255 and moved by its offset ((j - 2) x 8, (i - 2) x 8
// pixels), so each pixel shows 63 for every copy whose square covers it.
TEST_F(GLDrawingTest, ABlurredLayerAddsFourMovedCopiesOfTheSquare)
{
    New3D::DX8DisplayList list;
    ASSERT_TRUE(list.CreateFilterTexture()) << m_Log.Text();
    const float step = 8.0f; // wider than the filtering at the copies' edges
    // With a step of 8 the offsets are -16 and -8 on both axes, so the four copies lie up and to
    // the left of the square.
    ASSERT_TRUE(list.AddBlurFilterAfterLayer(New3D::DX8DisplayList::Layer1,
                                             new New3D::DX8BlurFilterParam(10, step, step)));
    ASSERT_TRUE(list.GetFiltersSupported());

    // The square's corners in pixels, the clip-space quads that draw it and the black ground.
    const int x0 = int(m_Width) / 4, x1 = int(m_Width) / 2, y0 = int(m_Height) / 4, y1 = int(m_Height) / 2;
    // Whole pixel borders are turned into clip space, so the square's edges fall exactly between
    // pixels and expected can work in integers.
    const auto clipX = [&](int px) { return float(px) / float(m_Width) * 2.0f - 1.0f; };
    const auto clipY = [&](int py) { return 1.0f - float(py) / float(m_Height) * 2.0f; };
    const auto quad = [&](float left, float top, float right, float bottom, float z, std::uint32_t color)
    {
        std::vector<std::uint8_t> source;
        for (auto [x, y] :
             {std::pair{left, top}, std::pair{left, bottom}, std::pair{right, top}, std::pair{right, bottom}})
            AppendVertex(source, {x, y, z}, nullptr, color);
        auto mesh = std::make_unique<New3D::DX8SubMesh>();
        mesh->SetVertexBuffer(
            Buffer({Element(0, New3D::VertexUsagePosition), Element(12, New3D::VertexUsageColor)}, 16, source)
                .release());
        auto* batch = new New3D::DX8PrimitiveBatch(Device());
        const std::uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
        EXPECT_TRUE(batch->Init(D3DPT_TRIANGLELIST, 2, D3DFMT_INDEX16, 6, indices, false));
        mesh->AccessPrimitiveBatches().push_back(batch);
        return mesh;
    };
    const auto ground = quad(-1.0f, 1.0f, 1.0f, -1.0f, 0.6f, 0xFF000000);
    // At depth 0.5 the square lies in front of the ground at 0.6.
    const auto square = quad(clipX(x0), clipY(y0), clipX(x1), clipY(y1), 0.5f, 0xFFFFFFFF);
    const Math::Mat4 world;
    for (const auto* mesh : {ground.get(), square.get()})
        list.AddToLayer(New3D::DX8DisplayList::Layer1, mesh, &world, nullptr, 0, 1.0f, true, 1.0f, m_Material,
                        New3D::DX8DisplayList::FlagNoLighting, New3D::ShadowNone, Math::Vec3(1, 1, 1));
    list.Draw();
    Capture();

    // Copy (i, j) shows texel p - offset at pixel p: the square moved by the offset.
    const auto expected = [&](int px, int py)
    {
        // In the square's middle all four copies overlap: 4 x 63 = 252, still below 255, so
        // nothing saturates. At px = x0 - 12 the copy moved by -16 covers the pixel and the one
        // moved by -8 doesn't, which halves the sum to 126.
        int value = 0;
        for (int i = 0; i < 2; ++i)
        {
            for (int j = 0; j < 2; ++j)
            {
                const int tx = px - int((j - 2) * step), ty = py - int((i - 2) * step);
                value += tx >= x0 && tx < x1 && ty >= y0 && ty < y1 ? 63 : 0;
            }
        }
        return value;
    };
    // The middles of the bands the copies' edges make, across the square and its fringe.
    std::vector<int> xs, ys;
    // The copies' edges lie 16 and 8 pixels before the square's own, so these samples keep 4
    // pixels away from them, out of reach of the filtering. Before the left edge they expect none,
    // one and two columns of copies; before the right edge, two, one and none.
    for (int edge : {x0, x1})
        for (int band : {-20, -12, -4, 4})
            xs.push_back(edge + band);
    for (int edge : {y0, y1})
        for (int band : {-20, -12, -4, 4})
            ys.push_back(edge + band);
    xs.push_back((x0 + x1) / 2);
    ys.push_back((y0 + y1) / 2);
    for (int py : ys)
    {
        for (int px : xs)
        {
            const Rgb got = m_Shot.At(px, py);
            const int value = expected(px, py);
            EXPECT_NEAR(got.r, value, 4) << "red at " << px << ", " << py;
            EXPECT_NEAR(got.g, value, 4) << "green at " << px << ", " << py;
            EXPECT_NEAR(got.b, value, 4) << "blue at " << px << ", " << py;
        }
    }
}
