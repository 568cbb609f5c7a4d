/*
 * Checks what the render manager sends to a recorded Direct3D 8 device when it draws lines, rigid
 * meshes and skinned meshes. A test opens the rig with chosen device caps, builds vertex buffers
 * and batches on its device, clears the recorder's log, draws, and then reads the logged draws. A
 * logged draw carries the device state as it was at that draw, while the fixture's RenderState
 * reads what is left behind afterwards. Skinned draws take one of three routes, picked by the
 * caps: hardware matrix blending, vertex shaders or software vertex processing.
 */
#include "ExampleLevels.h"

#include "New3D/DX8Material.h"
#include "New3D/DX8PrimitiveBatch.h"
#include "New3D/DX8VertexBuffer.h"
#include "New3D/MaterialData.h"
#include "New3D/MeshFormat.h"
#include "support/RenderRig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

using MeshWriterTest::Element;
using New3D::DX8PrimitiveBatch;
using New3D::DX8VertexBuffer;
using New3D::SkinPalette;

namespace
{

Math::Mat4 Translated(float x, float y, float z)
{
    Math::Mat4 m;
    m.SetPosition(Math::Vec3(x, y, z));
    return m;
}

bool SameDeviceMatrix(const D3DMATRIX& device, const Math::Mat4& m)
{
    return std::memcmp(device.m, m.m, sizeof(device.m)) == 0;
}

// Allows 1e-5 per element, because the expected matrix is multiplied out separately in the test
// and its rounding may differ from the renderer's.
void ExpectNear(const D3DMATRIX& device, const Math::Mat4& m)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(device.m[r][c], m(r, c), 1e-5f) << "element " << r << ", " << c;
}

// A skin palette record with its entries, laid out as in a mesh file.
class Palette
{
public:
    // Three header words come first, then a bone and slot pair per entry. For example (3, 3, {{4,
    // 0}, {5, 2}, {3, 1}}) becomes the nine words 3, 3, 3, 4, 0, 5, 2, 3, 1, where the second 3 is
    // the entry count taken from the vector.
    Palette(std::uint32_t batchCount, std::uint32_t bonesPerVertex,
            const std::vector<SkinPalette::Entry>& entries)
        : m_Words(3 + 2 * entries.size())
    {
        m_Words[0] = batchCount;
        m_Words[1] = static_cast<std::uint32_t>(entries.size());
        m_Words[2] = bonesPerVertex;
        for (std::size_t k = 0; k < entries.size(); ++k)
        {
            m_Words[3 + 2 * k] = entries[k].Bone;
            m_Words[4 + 2 * k] = entries[k].Slot;
        }
    }
    // The result points into m_Words, so the Palette has to outlive the draw that uses it. The
    // tests keep their palettes as named locals for this reason.
    const SkinPalette* Get() const { return reinterpret_cast<const SkinPalette*>(m_Words.data()); }

private:
    std::vector<std::uint32_t> m_Words;
};

// Shared setup for the drawing tests. Vertex buffers are returned to the test body and so die
// before the fixture, while the material and the batches live in the fixture itself.
class MeshDrawingTest : public testing::Test
{
protected:
    // Vertex blending of the device: the default (4 matrices up to index 255) blends in hardware.
    void Open(DWORD blendMatrices = 4, DWORD shaderVersion = D3DVS_VERSION(1, 1))
    {
        // The caps are written before the rig opens, because they decide the skinning route: 4
        // matrices blend in hardware, 2 matrices with shader version 1.1 use the vertex shaders,
        // and 2 matrices with version 1.0 fall back to software vertex processing.
        m_Rig.Setup().Caps(D3DDEVTYPE_HAL).MaxVertexBlendMatrices = blendMatrices;
        m_Rig.Setup().Caps(D3DDEVTYPE_HAL).VertexShaderVersion = shaderVersion;
        ASSERT_TRUE(m_Rig.Open());
        UseMaterial(1);
    }

    void UseMaterial(int passes, float blend = 1.0f)
    {
        m_Material = std::make_unique<New3D::DX8Material>(new New3D::MaterialData(1, passes, "test"));
        if (passes > 1)
        {
            // Pass 1 gets another cull mode than pass 0, so a logged draw shows which pass it
            // belongs to: D3DCULL_CW for pass 0 and D3DCULL_NONE for pass 1. Restore follows the
            // edit of the pass data, as it does wherever a test changes a pass.
            m_Material->GetData()->passes[1].cullType = New3D::RenderStates::CullType::None;
            m_Material->Restore();
        }
        m_Rig.Renderer().SetCurrentMaterial(m_Material.get(), blend);
    }

    std::unique_ptr<DX8VertexBuffer> Buffer(const std::vector<New3D::VertexElement>& elements,
                                            std::uint16_t stride, std::uint32_t count)
    {
        // The vertices are all zero, since the tests look at device state and not at vertex
        // contents. Growing m_Sources moves the inner vectors without moving their bytes, so the
        // pointers given to earlier buffers stay valid.
        m_Sources.emplace_back(stride * count, std::uint8_t(0));
        auto buffer = std::make_unique<DX8VertexBuffer>(m_Rig.Device());
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot be
        // used in a function that returns one.
        EXPECT_TRUE(buffer->Init(elements.data(), static_cast<std::uint16_t>(elements.size()), stride, count,
                                 m_Sources.back().data(), false));
        return buffer;
    }
    // Position at 0 and normal at 12, twelve bytes each, make the stride of 24. There is no colour
    // element, so this is the plain counterpart of ColouredBuffer.
    std::unique_ptr<DX8VertexBuffer> RigidBuffer() { return Buffer({Element(0, 0), Element(12, 3)}, 24, 4); }
    std::unique_ptr<DX8VertexBuffer> ColouredBuffer()
    {
        // Twelve bytes of position and a four-byte colour element make 16. The colour element is
        // what makes the renderer switch lighting off while it draws.
        return Buffer({Element(0, 0), Element(12, 10)}, 16, 4);
    }
    // Position, weights, indices, normal and texture coordinates: the 48-byte vertices of the shaders.
    std::unique_ptr<DX8VertexBuffer> SkinnedBuffer()
    {
        // The source stride is 52 bytes: 12 for the position, 16 for the weights, 4 for the
        // indices, 12 for the normal and 8 for the texture coordinates. The device vertex is four
        // bytes shorter, just as the 44-byte layout without texture coordinates comes out as 40.
        return Buffer({Element(0, 0), Element(12, 1), Element(28, 2), Element(32, 3), Element(44, 5)}, 52, 4);
    }

    // Batches of one triangle each, told apart by their primitive type's index count.
    void MakeBatches(unsigned count)
    {
        // The batches share the same three indices and the same primitive type. What tells them
        // apart in the logged draws is their index buffer pointer, which the tests compare with
        // GetIB().
        static const std::uint16_t kIndices[3] = {0, 1, 2};
        for (unsigned b = 0; b < count; ++b)
        {
            m_Batches.push_back(std::make_unique<DX8PrimitiveBatch>(m_Rig.Device()));
            ASSERT_TRUE(m_Batches.back()->Init(D3DPT_TRIANGLELIST, 1, D3DFMT_INDEX16, 3, kIndices, false));
            // The draw calls take an array of plain pointers, so this list runs parallel to
            // m_Batches. The batches are on the heap, so their addresses hold while both vectors
            // grow.
            m_BatchPointers.push_back(m_Batches.back().get());
        }
    }
    // The array address holds until MakeBatches appends again, so it is fetched afresh for each
    // draw.
    const DX8PrimitiveBatch* const* Batches() const { return m_BatchPointers.data(); }

    std::vector<const D3D8::LoggedEntry*> Draws() const { return m_Rig.Draws(); }
    // Reads the device as it is now, which after a draw shows whether the renderer put a state
    // back. The state during the draw comes from the logged entry instead.
    DWORD RenderState(D3DRENDERSTATETYPE state)
    {
        DWORD value = 0;
        m_Rig.Device()->GetRenderState(state, &value);
        return value;
    }

    // Declared before the rig so that it already captures while the rig opens. The message about a
    // skinning shader that could not be built is logged during Open.
    TestSupport::LogCapture m_Log;
    // Declared before the material and the batches. Members are destroyed in reverse order, so
    // those are gone before the rig and its device.
    RenderTest::RenderRig m_Rig;
    std::unique_ptr<New3D::DX8Material> m_Material;
    std::vector<std::vector<std::uint8_t>> m_Sources;
    std::vector<std::unique_ptr<DX8PrimitiveBatch>> m_Batches;
    std::vector<const DX8PrimitiveBatch*> m_BatchPointers;
};

} // namespace

TEST_F(MeshDrawingTest, LinesAreUnlitAndLeaveTheWorldTransform)
{
    Open();
    UseMaterial(2);
    const Math::Mat4 world = Translated(4, 5, 6);
    // Gives the device a world matrix that is not the identity. DrawLine takes no matrix, so
    // finding this one still in place shows that it did not touch the transform.
    m_Rig.Renderer().DrawPrimitive(New3D::PrimitiveType::TriangleList, 2, RenderTest::kLitQuad, &world,
                                   false);
    // Drops the quad's own draws from the log, so that only those of the line are counted.
    m_Rig.Recorder().ClearLog();
    m_Rig.Renderer().DrawLine(Math::Vec3(1, 2, 3), Math::Vec3(4, 5, 6), Math::Color(1, 0, 0, 1),
                              Math::Color(0, 0.5f, 1, 0.5f), false);
    const auto draws = Draws();
    ASSERT_EQ(draws.size(), 2u); // once per pass
    for (const D3D8::LoggedEntry* draw : draws)
    {
        EXPECT_EQ(draw->call, D3D8::LoggedCall::DrawPrimitiveUP);
        EXPECT_EQ(draw->primitiveType, D3DPT_LINELIST);
        EXPECT_EQ(draw->primitiveCount, 1u);
        EXPECT_EQ(draw->stride, 16u);
        EXPECT_EQ(draw->state->vertexShader, DWORD(D3DFVF_XYZ | D3DFVF_DIFFUSE));
        EXPECT_EQ(draw->state->RenderState(D3DRS_LIGHTING), DWORD(FALSE));
        EXPECT_TRUE(SameDeviceMatrix(draw->state->world[0], world));
        float position[3];
        std::uint32_t colour[2];
        // A vertex is 12 bytes of position followed by 4 of colour. Offset 16 is therefore the
        // second vertex's position, whose z is 6, and offsets 12 and 28 are the two colours.
        std::memcpy(position, draw->vertices.data() + 16, 12);
        std::memcpy(&colour[0], draw->vertices.data() + 12, 4);
        std::memcpy(&colour[1], draw->vertices.data() + 28, 4);
        EXPECT_EQ(position[2], 6.0f);
        EXPECT_EQ(colour[0], 0xFFFF0000u);
        // Green and alpha are 0.5, and 0.5 x 255 = 127.5 is cut to 127, or 0x7F. Red 0 gives 00
        // and blue 1 gives FF, in the order alpha, red, green, blue.
        EXPECT_EQ(colour[1], 0x7F007FFFu); // truncated, not rounded
    }
    EXPECT_EQ(draws[0]->state->RenderState(D3DRS_CULLMODE), DWORD(D3DCULL_CW));
    EXPECT_EQ(draws[1]->state->RenderState(D3DRS_CULLMODE), DWORD(D3DCULL_NONE));
    // Lighting is off only while the line is drawn and has to be on again afterwards, or the next
    // lit mesh would come out unlit.
    EXPECT_EQ(RenderState(D3DRS_LIGHTING), DWORD(TRUE));
}

TEST_F(MeshDrawingTest, RigidDrawsEveryBatchOncePerPass)
{
    Open();
    UseMaterial(2);
    const auto buffer = RigidBuffer();
    MakeBatches(2);
    const Math::Mat4 world = Translated(1, 2, 3);
    m_Rig.Recorder().ClearLog();
    m_Rig.Renderer().DrawRigid(buffer.get(), Batches(), 2, world, false);
    const auto draws = Draws();
    ASSERT_EQ(draws.size(), 4u);
    for (std::size_t d = 0; d < draws.size(); ++d)
    {
        const D3D8::LoggedEntry& draw = *draws[d];
        EXPECT_EQ(draw.call, D3D8::LoggedCall::DrawIndexedPrimitive);
        EXPECT_EQ(draw.vertexCount, 4u);
        EXPECT_EQ(draw.minIndex, 0u);
        EXPECT_EQ(draw.startIndex, 0u);
        EXPECT_EQ(draw.primitiveCount, 1u);
        EXPECT_EQ(draw.stride, 24u);
        EXPECT_EQ(draw.state->vertexShader, buffer->GetVertexType());
        EXPECT_EQ(draw.state->streamSource, buffer->GetVB());
        // Passes are the outer loop and batches the inner one. Draws 0 and 1 are batches 0 and 1
        // in pass 0, and draws 2 and 3 are the same batches in pass 1, hence d % 2 here and d < 2
        // for the cull mode.
        EXPECT_EQ(draw.state->indices, m_Batches[d % 2]->GetIB());
        EXPECT_TRUE(SameDeviceMatrix(draw.state->world[0], world));
        EXPECT_EQ(draw.state->RenderState(D3DRS_CULLMODE), DWORD(d < 2 ? D3DCULL_CW : D3DCULL_NONE));
    }
}

TEST_F(MeshDrawingTest, ColouredBuffersDrawUnlitInsideEachPass)
{
    Open();
    const auto coloured = ColouredBuffer();
    const auto plain = RigidBuffer();
    MakeBatches(1);
    // Lighting during the draw is on only when it is enabled and the buffer has no colours.
    // Afterwards it equals the renderer's setting again, so a coloured buffer must not switch it
    // on when it was off to begin with.
    struct
    {
        bool lighting;
        bool colouredBuffer;
        DWORD inPass;
        DWORD after;
    } const cases[] = {{true, true, FALSE, TRUE},
                       {true, false, TRUE, TRUE},
                       {false, true, FALSE, FALSE},
                       {false, false, FALSE, FALSE}};
    for (const auto& c : cases)
    {
        m_Rig.Renderer().SetLightingEnabled(c.lighting);
        m_Rig.Recorder().ClearLog();
        m_Rig.Renderer().DrawRigid(c.colouredBuffer ? coloured.get() : plain.get(), Batches(), 1,
                                   Math::Mat4::Identity, false);
        const auto draws = Draws();
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0]->state->RenderState(D3DRS_LIGHTING), c.inPass)
            << "lighting " << c.lighting << ", coloured " << c.colouredBuffer;
        EXPECT_EQ(RenderState(D3DRS_LIGHTING), c.after)
            << "lighting " << c.lighting << ", coloured " << c.colouredBuffer;
    }
}

TEST_F(MeshDrawingTest, RigidDrawsNothingAtABlendOfExactlyZero)
{
    Open();
    const auto buffer = RigidBuffer();
    MakeBatches(1);
    // Only a blend of exactly 0 skips the draw. 0.01 is nearly invisible but still draws, with
    // alpha blending on, so the test is for equality and not for a threshold.
    for (float blend : {0.0f, 0.01f})
    {
        m_Rig.Renderer().SetCurrentMaterial(m_Material.get(), blend);
        m_Rig.Recorder().ClearLog();
        m_Rig.Renderer().DrawRigid(buffer.get(), Batches(), 1, Math::Mat4::Identity, false);
        const auto draws = Draws();
        ASSERT_EQ(draws.size(), blend == 0.0f ? 0u : 1u);
        if (!draws.empty())
        {
            EXPECT_EQ(draws[0]->state->RenderState(D3DRS_ALPHABLENDENABLE), DWORD(TRUE));
        }
    }
}

TEST_F(MeshDrawingTest, BuffersWithoutDeviceBuffersDrawNothing)
{
    Open();
    const auto buffer = RigidBuffer();
    MakeBatches(2);
    const std::uint16_t indices[3] = {0, 1, 2};
    // The failure is planned after MakeBatches, whose own index buffers have to be created. Batch
    // 0 is then initialised again and is left without a device buffer, while batch 1 keeps its own
    // and is the one that draws.
    m_Rig.Setup().FailCall(D3D8::Call::CreateIndexBuffer, E_FAIL, 1);
    ASSERT_FALSE(m_Batches[0]->Init(D3DPT_TRIANGLELIST, 1, D3DFMT_INDEX16, 3, indices, false));
    m_Rig.Recorder().ClearLog();
    m_Rig.Renderer().DrawRigid(buffer.get(), Batches(), 2, Math::Mat4::Identity, false);
    ASSERT_EQ(Draws().size(), 1u);
    EXPECT_EQ(Draws()[0]->state->indices, m_Batches[1]->GetIB());

    // Never initialised, so it has no device vertex buffer. Both the rigid and the skinned path
    // have to return without drawing.
    DX8VertexBuffer empty(m_Rig.Device());
    m_Rig.Recorder().ClearLog();
    m_Rig.Renderer().DrawRigid(&empty, Batches(), 2, Math::Mat4::Identity, false);
    m_Rig.Renderer().DrawSkinned(&empty, Batches(), 2, nullptr, 0, &Math::Mat4::Identity, 1, false);
    EXPECT_TRUE(Draws().empty());
}

namespace
{

class SkinnedDrawingTest : public MeshDrawingTest
{
protected:
    void SetUpBones()
    {
        for (int b = 0; b < 6; ++b)
        {
            // Each bone gets its own rotation and position, for example (5, 10, -1) for bone 5, so
            // a bone in the wrong slot cannot pass for the right one. Bone 0 is not the identity
            // either, which matters where it serves as a pivot.
            Math::Mat4 bone = Math::Mat4::MakeRotation(Math::Vec3(0.1f * b, 0.2f, 0.3f * b));
            bone.SetPosition(Math::Vec3(float(b), 2.0f * b, -1.0f));
            m_Bones.push_back(bone);
        }
    }

    std::vector<Math::Mat4> m_Bones;
};

} // namespace

// Two palettes of two and three batches over five: each draws its batches with its own slots.
TEST_F(SkinnedDrawingTest, PalettesDrawTheirShareOfTheBatchesWithTheirBones)
{
    Open();
    SetUpBones();
    const auto buffer = SkinnedBuffer();
    MakeBatches(5);
    // An entry is a bone and then its slot. The second palette lists its slots out of order: bone
    // 5 goes to slot 2 and bone 3 to slot 1, so filling the slots in list order would fail the
    // check below.
    const Palette first(2, 2, {{0, 0}, {1, 1}});
    const Palette second(3, 3, {{4, 0}, {5, 2}, {3, 1}});
    const SkinPalette* palettes[2] = {first.Get(), second.Get()};
    m_Rig.Recorder().ClearLog();
    m_Rig.Renderer().DrawSkinned(buffer.get(), Batches(), 5, palettes, 2, m_Bones.data(), 6, false);
    const auto draws = Draws();
    ASSERT_EQ(draws.size(), 5u);
    for (std::size_t d = 0; d < 5; ++d)
    {
        const D3D8::DeviceState& state = *draws[d]->state;
        EXPECT_EQ(state.indices, m_Batches[d]->GetIB());
        EXPECT_EQ(state.vertexShader, buffer->GetVertexType());
        EXPECT_EQ(state.RenderState(D3DRS_INDEXEDVERTEXBLENDENABLE), DWORD(TRUE));
        // The blend state is the same for both palettes, although they use 2 and 3 bones per
        // vertex. Three stored weights blend up to four matrices, the last weight being what is
        // missing to 1.
        EXPECT_EQ(state.RenderState(D3DRS_VERTEXBLEND), DWORD(D3DVBF_3WEIGHTS));
        EXPECT_EQ(state.RenderState(D3DRS_SOFTWAREVERTEXPROCESSING), DWORD(FALSE));
        // The first palette covers two batches, draws 0 and 1. The second covers the three after
        // them, draws 2 to 4.
        if (d < 2)
        {
            EXPECT_TRUE(SameDeviceMatrix(state.world[0], m_Bones[0]));
            EXPECT_TRUE(SameDeviceMatrix(state.world[1], m_Bones[1]));
        }
        else
        {
            EXPECT_TRUE(SameDeviceMatrix(state.world[0], m_Bones[4]));
            EXPECT_TRUE(SameDeviceMatrix(state.world[1], m_Bones[3]));
            EXPECT_TRUE(SameDeviceMatrix(state.world[2], m_Bones[5]));
        }
    }
    // Blending is left off.
    EXPECT_EQ(RenderState(D3DRS_VERTEXBLEND), DWORD(D3DVBF_DISABLE));
    EXPECT_EQ(RenderState(D3DRS_INDEXEDVERTEXBLENDENABLE), DWORD(FALSE));
}

TEST_F(SkinnedDrawingTest, TheAdditionalScaleAppliesAboutTheFirstBone)
{
    Open();
    SetUpBones();
    const auto buffer = SkinnedBuffer();
    MakeBatches(1);
    // Slot 0 holds bone 2 and slot 1 holds bone 0. The pivot of the scale is still bone 0, the
    // first of the bone array, and not whichever bone sits in slot 0.
    const Palette palette(1, 2, {{2, 0}, {0, 1}});
    const SkinPalette* palettes[1] = {palette.Get()};

    m_Rig.Recorder().ClearLog();
    m_Rig.Renderer().DrawSkinned(buffer.get(), Batches(), 1, palettes, 1, m_Bones.data(), 6, false);
    EXPECT_TRUE(SameDeviceMatrix(Draws().at(0)->state->world[0], m_Bones[2])); // (1, 1, 1): used as they are

    m_Rig.Renderer().SetAdditionalScale(Math::Vec3(2, 2, 2));
    m_Rig.Recorder().ClearLog();
    m_Rig.Renderer().DrawSkinned(buffer.get(), Batches(), 1, palettes, 1, m_Bones.data(), 6, false);
    const Math::Mat4& r = m_Bones[0];
    // Read from left to right, as the matrices apply to row vectors: into bone 0's space, scaled
    // there, and back. Multiplied after a bone's own matrix, it scales the posed result about bone
    // 0.
    const Math::Mat4 aboutFirst = r.Inversed() * Math::Mat4::GetScaleMat(Math::Vec3(2, 2, 2)) * r;
    const D3D8::DeviceState& state = *Draws().at(0)->state;
    ExpectNear(state.world[0], m_Bones[2] * aboutFirst);
    ExpectNear(state.world[1], m_Bones[0] * aboutFirst);
    // The first bone's own point stays where it is; others move twice as far from it.
    const Math::Vec3 origin = m_Bones[0].GetPosition();
    // Bone 2 is at (2, 4, -1) and bone 0 at (0, 0, -1), about 4.47 apart. With a scale of 2 the
    // distance becomes about 8.94.
    const Math::Vec3 scaled = (m_Bones[2] * aboutFirst).GetPosition();
    EXPECT_NEAR((scaled - origin).Length(), 2.0f * (m_Bones[2].GetPosition() - origin).Length(), 1e-4f);
}

TEST_F(SkinnedDrawingTest, SoftwareVertexProcessingSurroundsTheDrawWithoutShaders)
{
    // Two blend matrices are too few for hardware skinning, and shader version 1.0 is below the
    // 1.1 that the shaders need, so only software vertex processing is left.
    Open(2, D3DVS_VERSION(1, 0));
    ASSERT_TRUE(m_Rig.Renderer().IsSoftwareSkinning());
    ASSERT_FALSE(m_Rig.Renderer().HasVertexShader());
    SetUpBones();
    const auto buffer = SkinnedBuffer();
    MakeBatches(1);
    const Palette palette(1, 1, {{1, 0}});
    const SkinPalette* palettes[1] = {palette.Get()};
    m_Rig.Recorder().ClearLog();
    m_Rig.Renderer().DrawSkinned(buffer.get(), Batches(), 1, palettes, 1, m_Bones.data(), 6, false);
    ASSERT_EQ(Draws().size(), 1u);
    const D3D8::DeviceState& state = *Draws()[0]->state;
    EXPECT_EQ(state.RenderState(D3DRS_SOFTWAREVERTEXPROCESSING), DWORD(TRUE));
    EXPECT_EQ(state.vertexShader, buffer->GetVertexType());
    EXPECT_TRUE(SameDeviceMatrix(state.world[0], m_Bones[1]));
    EXPECT_EQ(RenderState(D3DRS_SOFTWAREVERTEXPROCESSING), DWORD(FALSE));

    // The cached format was forgotten: a draw with another device format sets it again.
    m_Rig.Device()->SetVertexShader(D3DFVF_XYZ);
    // SetVertexShader above went straight to the device, so the renderer did not see the change.
    // Had it trusted a format cached from the first draw, this draw would run with D3DFVF_XYZ.
    m_Rig.Recorder().ClearLog();
    m_Rig.Renderer().DrawSkinned(buffer.get(), Batches(), 1, palettes, 1, m_Bones.data(), 6, false);
    EXPECT_EQ(Draws().at(0)->state->vertexShader, buffer->GetVertexType());
}

TEST_F(SkinnedDrawingTest, TheShaderPathLoadsTheBonesAndPicksTheVariant)
{
    Open(2);
    ASSERT_TRUE(m_Rig.Renderer().HasVertexShader());
    SetUpBones();
    UseMaterial(2);
    // Pass 1 maps the environment from the camera-space normal through a texture matrix, and does not
    // receive shadows.
    New3D::MaterialPassData& environment = m_Material->GetData()->passes[1];
    environment.uvGen = New3D::RenderStates::UVGenerator::EnvCamSpaceNorm;
    environment.uvMatrix = new Math::Mat4(Translated(0.5f, 0.25f, 0));
    environment.receiveShadow = false;
    m_Material->Restore();
    const Math::Mat4 view = Translated(0, 0, 10);
    // The view must not be the identity, because the texture matrix checked below is a product
    // with the view and would otherwise look the same without it.
    m_Rig.Renderer().SetViewTransform(view);

    const auto buffer = SkinnedBuffer();
    MakeBatches(2);
    // Bone 5 goes to slot 12, the highest one: c(44 + 4 x 12) = c92, so its four rows end at c95.
    // Bone 1 of the other palette goes to slot 4, which is c60.
    const Palette twoBones(1, 2, {{3, 0}, {5, 12}});
    const Palette fourBones(1, 4, {{1, 4}});
    const SkinPalette* palettes[2] = {twoBones.Get(), fourBones.Get()};
    m_Rig.Recorder().ClearLog();
    // The last argument, true, asks for the shadow projection. Pass 0 takes it and pass 1 declines
    // through receiveShadow; with false the projection part of the variant number is left out.
    m_Rig.Renderer().DrawSkinned(buffer.get(), Batches(), 2, palettes, 2, m_Bones.data(), 6, true);
    const auto draws = Draws();
    ASSERT_EQ(draws.size(), 4u); // two palettes, two passes each
    // Two bones give 4 x (2 - 1) = 4 and four bones give 4 x (4 - 1) = 12. Adding 1 for the
    // projection or 2 for the environment makes variants 5, 6, 13 and 14.
    const New3D::DX8RenderManager& renderer = m_Rig.Renderer();
    // Variant 4 (bones - 1) + 2 environment + projection; pass 0 receives shadows, pass 1 maps.
    const DWORD expected[4] = {renderer.GetSkinningShader(4 + 1), renderer.GetSkinningShader(4 + 2),
                               renderer.GetSkinningShader(12 + 1), renderer.GetSkinningShader(12 + 2)};
    for (std::size_t d = 0; d < 4; ++d)
    {
        const D3D8::DeviceState& state = *draws[d]->state;
        // A shader that was not built has handle 0, so this keeps the comparison below from
        // holding between two zeros.
        EXPECT_NE(expected[d], 0u);
        EXPECT_EQ(state.vertexShader, expected[d]) << "draw " << d;
        // Here the palettes are the outer loop and the passes the inner one, the reverse of
        // DrawRigid: draws 0 and 1 are batch 0, draws 2 and 3 are batch 1.
        EXPECT_EQ(state.indices, m_Batches[d / 2]->GetIB());
    }
    // Slot s holds its bone transposed in c(44 + 4 s), as well as in the device's blend matrix.
    const D3D8::DeviceState& first = *draws[0]->state;
    const D3D8::DeviceState& last = *draws[3]->state;
    const Math::Mat4 bone5 = m_Bones[5].Transposed(), bone1 = m_Bones[1].Transposed();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            EXPECT_EQ(first.shaderConstants[92 + r][c], bone5(r, c));
            EXPECT_EQ(last.shaderConstants[60 + r][c], bone1(r, c));
        }
    EXPECT_TRUE(SameDeviceMatrix(first.world[12], m_Bones[5]));
    // The environment pass's texture matrix: view x the pass's matrix, transposed.
    const Math::Mat4 texture = (view * *environment.uvMatrix).Transposed();
    // Read from draw 1, the first palette's environment pass, where the matrix takes the four
    // registers c38 to c41.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(draws[1]->state->shaderConstants[38 + r][c], texture(r, c));
    // Shader passes bind the material's colours.
    EXPECT_EQ(first.shaderConstants[18][0], 1.0f);
}

TEST_F(SkinnedDrawingTest, PalettesTheDeviceCannotDrawAreSkipped)
{
    Open(2);
    SetUpBones();
    const auto buffer = SkinnedBuffer();
    MakeBatches(6);
    // The first four palettes each break one limit: 0 and 5 bones per vertex lie outside 1 to 4,
    // bone 6 is one past the six bones 0 to 5, and slot 13 is one past the last slot, 12.
    const Palette noWeights(1, 0, {{0, 0}});
    const Palette fiveWeights(1, 5, {{0, 0}});
    const Palette boneAfterTheLast(1, 1, {{6, 0}});
    const Palette slotAboveTwelve(1, 1, {{0, 13}});
    const Palette drawable(1, 1, {{2, 12}});
    const Palette pastTheBatches(3, 1, {{1, 0}});
    const SkinPalette* palettes[6] = {noWeights.Get(),       fiveWeights.Get(), boneAfterTheLast.Get(),
                                      slotAboveTwelve.Get(), drawable.Get(),    pastTheBatches.Get()};
    m_Rig.Recorder().ClearLog();
    m_Rig.Renderer().DrawSkinned(buffer.get(), Batches(), 6, palettes, 6, m_Bones.data(), 6, false);
    const auto draws = Draws();
    ASSERT_EQ(draws.size(), 2u);
    // A skipped palette still uses up its batches. The four refused ones take batches 0 to 3, so
    // the drawable one has batch 4 and the last starts at batch 5.
    EXPECT_EQ(draws[0]->state->indices, m_Batches[4]->GetIB());
    EXPECT_EQ(draws[1]->state->indices, m_Batches[5]->GetIB()); // the one batch left of its three
}

TEST_F(SkinnedDrawingTest, TheShadersDrawNothingOfShorterVertices)
{
    Open(2);
    SetUpBones();
    // Without texture coordinates a vertex is 40 bytes; the shaders read 48.
    const auto buffer = Buffer({Element(0, 0), Element(12, 1), Element(28, 2), Element(32, 3)}, 44, 4);
    ASSERT_EQ(buffer->GetVertexSize(), 40u);
    MakeBatches(1);
    const Palette palette(1, 1, {{0, 0}});
    const SkinPalette* palettes[1] = {palette.Get()};
    m_Rig.Recorder().ClearLog();
    m_Rig.Renderer().DrawSkinned(buffer.get(), Batches(), 1, palettes, 1, m_Bones.data(), 6, false);
    EXPECT_TRUE(Draws().empty());
    float bone[16] = {};
    // Reads c44 to c47, the registers of slot 0. Bone 0 has only a small rotation, so its first
    // element would not be 0 had it been loaded.
    m_Rig.Device()->GetVertexShaderConstant(44, bone, 4);
    EXPECT_EQ(bone[0], 0.0f); // nothing was set up for the draw
}

TEST_F(SkinnedDrawingTest, AVariantThatWasNotBuiltSkipsItsDraws)
{
    // The first variant built (one bone, no environment, no projection) fails.
    m_Rig.Setup().FailCall(D3D8::Call::CreateVertexShader, E_FAIL, 1);
    // The failure is set before Open because the shader variants are built while the rig opens.
    Open(2);
    EXPECT_TRUE(m_Log.Contains("ERROR> Skinning shader 0 could not be built"));
    ASSERT_EQ(m_Rig.Renderer().GetSkinningShader(0), 0u);
    SetUpBones();
    const auto buffer = SkinnedBuffer();
    MakeBatches(2);
    const Palette oneBone(1, 1, {{0, 0}});
    const Palette twoBones(1, 2, {{0, 0}, {1, 1}});
    const SkinPalette* palettes[2] = {oneBone.Get(), twoBones.Get()};
    m_Rig.Recorder().ClearLog();
    m_Rig.Renderer().DrawSkinned(buffer.get(), Batches(), 2, palettes, 2, m_Bones.data(), 6, false);
    ASSERT_EQ(Draws().size(), 1u);
    // Two bones without environment or projection are variant 4 x (2 - 1) = 4. The one-bone
    // palette needs variant 0, whose handle is 0, and its draw is left out instead of running with
    // another shader.
    EXPECT_EQ(Draws()[0]->state->vertexShader, m_Rig.Renderer().GetSkinningShader(4));
}
