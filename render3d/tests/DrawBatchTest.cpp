/*
 * Checks how a draw batch groups reserved vertices into records, how it refuses requests past its
 * capacities, and what reaches the device when it renders. The constructor takes the capacities in
 * vertices, records and indices, and the tests pick them small where a shortage is the point.
 * Materials are made once per test in the fixture, geometry goes in through Add or AddPrimitives,
 * and Render replays the batch into the recorder, whose logged draws are then compared. Rendering
 * does not empty a batch, so a later Render in the same test sees the earlier records again; Reset
 * empties it.
 */
#include "New3D/DrawBatch.h"
#include "New3D/MaterialManager.h"
#include "support/RenderRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

using New3D::DrawBatch;
using New3D::PrimitiveType;
using Lit = New3D::DXDefaultVertices::Lit;
using Colored = New3D::DXDefaultVertices::Colored;

namespace
{

// Puts x into the translation row, which the tests read back as world[0].m[3][0].
Math::Mat4 Translation(float x)
{
    Math::Mat4 m;
    m.SetPosition(Math::Vec3(x, 0.0f, 0.0f));
    return m;
}

class DrawBatchTest : public testing::Test
{
protected:
    // A failed assertion here keeps the test body from running. The log is cleared last so that
    // nothing recorded during the setup is taken for a draw of the test.
    void SetUp() override
    {
        ASSERT_TRUE(m_Rig.Open());
        m_Rig.AddResourceManagers();
        m_DoubleSided = MakeMaterial("doublesided", New3D::MaterialSourceData::DoubleSided);
        m_CullCCW = MakeMaterial("ccw", New3D::MaterialSourceData::CullCCW);
        m_Rig.Recorder().ClearLog();
    }

    // NoTexture is added to the flags, so the tests need no texture files and materials differ by
    // name and culling. The cull mode seen in a logged draw then tells which material was used.
    System::EntityId MakeMaterial(const char* name, unsigned flags)
    {
        New3D::MaterialSourceData source;
        source.SetName(name);
        source.flags = New3D::MaterialSourceData::NoTexture | flags;
        return New3D::MaterialManager::Inst()->CreateMaterial(source);
    }

    // Reserves vertices and writes x = the call's number into each.
    template <typename Vertex>
    Vertex* Add(DrawBatch<Vertex>& batch, System::EntityId material, unsigned count,
                PrimitiveType type = PrimitiveType::TriangleList,
                const Math::Mat4& transform = Math::Mat4::Identity, bool check = true)
    {
        // A refused request returns null, which the loop condition below lets through, so tests
        // can provoke refusals with this helper too. Passing null for the index pointer makes this
        // a request without indices.
        Vertex* vertices = batch.AddPrimitives(material, count, &transform, type, 0, nullptr, check);
        for (unsigned v = 0; vertices && v < count; ++v)
            vertices[v] = Vertex{};
        return vertices;
    }

    // Clearing first means that the result holds the draws of this one call. The entries come back
    // as pointers, and callers finish reading them before the next Render clears the log.
    std::vector<const D3D8::LoggedEntry*> Render(DrawBatch<Lit>& batch)
    {
        m_Rig.Recorder().ClearLog();
        batch.Render();
        return m_Rig.Draws();
    }

    // Declared before the rig, so it is constructed first and destroyed last, and is alive for the
    // rig's whole lifetime.
    TestSupport::LogCapture m_Log;
    RenderTest::RenderRig m_Rig;
    System::EntityId m_DoubleSided = 0;
    System::EntityId m_CullCCW = 0;
};

} // namespace

// Covers both a fresh batch and one emptied after use. With no record open, GetMaterial gives 0.
TEST_F(DrawBatchTest, AResetBatchDrawsNothing)
{
    DrawBatch<Lit> batch(64, 4, 0);
    EXPECT_TRUE(Render(batch).empty());
    EXPECT_EQ(batch.GetMaterial(), 0u);
    Add(batch, m_DoubleSided, 3);
    batch.Reset();
    EXPECT_TRUE(Render(batch).empty());
    EXPECT_EQ(batch.GetMaterial(), 0u);
}

// Two list calls of 3 and 6 vertices with equal material, type and transform become one draw of 9
// / 3 = 3 triangles. The second pointer follows the first directly, which the merging relies on.
TEST_F(DrawBatchTest, ListRunsOfOneMaterialTypeAndTransformShareARecord)
{
    DrawBatch<Lit> batch(64, 8, 0);
    const Math::Mat4 moved = Translation(2);
    Lit* first = Add(batch, m_DoubleSided, 3, PrimitiveType::TriangleList, moved);
    Lit* second = Add(batch, m_DoubleSided, 6, PrimitiveType::TriangleList, moved);
    EXPECT_EQ(second, first + 3);
    auto draws = Render(batch);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0]->call, D3D8::LoggedCall::DrawPrimitiveUP);
    EXPECT_EQ(draws[0]->primitiveCount, 3u);
    EXPECT_EQ(draws[0]->state->world[0].m[3][0], 2.0f);
    EXPECT_EQ(draws[0]->state->RenderState(D3DRS_CULLMODE), DWORD(D3DCULL_NONE));

    // A change of material, type or transform (by a single bit) opens a new record.
    Math::Mat4 almost = moved;
    // The next float above 2.0 is the smallest possible change, so this fails if transforms are
    // compared with a tolerance.
    almost.m[3][0] = std::nextafter(2.0f, 3.0f);
    Add(batch, m_CullCCW, 3, PrimitiveType::TriangleList, moved);
    Add(batch, m_CullCCW, 2, PrimitiveType::LineList, moved);
    Add(batch, m_CullCCW, 2, PrimitiveType::LineList, almost);
    // The first record is still in the batch and is drawn again ahead of the three new ones, which
    // makes four.
    draws = Render(batch);
    ASSERT_EQ(draws.size(), 4u);
    EXPECT_EQ(draws[1]->state->RenderState(D3DRS_CULLMODE), DWORD(D3DCULL_CCW));
    EXPECT_EQ(draws[2]->primitiveType, D3DPT_LINELIST);
    EXPECT_EQ(draws[3]->state->world[0].m[3][0], almost.m[3][0]);
    EXPECT_EQ(batch.GetMaterial(), m_CullCCW);
}

// Joining strips would add unwanted primitives between them: strips of 4 and 5 vertices must give
// 2 and 3 triangles, while one strip of 9 would give 7. So equal material, type and transform are
// not enough for strips to share a record.
TEST_F(DrawBatchTest, StripsAndFansNeverAppend)
{
    DrawBatch<Lit> batch(64, 8, 0);
    Add(batch, m_DoubleSided, 4, PrimitiveType::TriangleStrip);
    Add(batch, m_DoubleSided, 5, PrimitiveType::TriangleStrip);
    Add(batch, m_DoubleSided, 3, PrimitiveType::LineStrip);
    Add(batch, m_DoubleSided, 3, PrimitiveType::LineStrip);
    const auto draws = Render(batch);
    ASSERT_EQ(draws.size(), 4u);
    EXPECT_EQ(draws[0]->primitiveCount, 2u);
    EXPECT_EQ(draws[1]->primitiveCount, 3u);
    EXPECT_EQ(draws[2]->primitiveCount, 2u);
    EXPECT_EQ(draws[3]->primitiveType, D3DPT_LINESTRIP);
}

namespace
{

// One row of the count table. The number n serves as the vertex count in the batch without indices
// and as the index count in the indexed one.
struct CountCase
{
    PrimitiveType type;
    unsigned n;
    D3DPRIMITIVETYPE deviceType;
    unsigned primitives;
};

// GoogleTest finds this by argument lookup and uses it to describe the row in failure messages, so
// it has to stay in the namespace of CountCase.
void PrintTo(const CountCase& c, std::ostream* out)
{
    *out << c.n << " of type " << static_cast<unsigned>(c.type);
}

// Leftover vertices are dropped: 7 in a triangle list give 7 / 3 = 2. Fans and strips of 6 give 6
// - 2 = 4. The rows with one vertex guard the subtraction, since 1 - 2 in unsigned arithmetic
// would wrap to a huge count.
const CountCase kCountCases[] = {
    {PrimitiveType::PointList, 5, D3DPT_POINTLIST, 5},
    {PrimitiveType::LineList, 5, D3DPT_LINELIST, 2},
    {PrimitiveType::LineStrip, 5, D3DPT_LINESTRIP, 4},
    {PrimitiveType::TriangleList, 7, D3DPT_TRIANGLELIST, 2},
    {PrimitiveType::TriangleFan, 6, D3DPT_TRIANGLEFAN, 4},
    {PrimitiveType::TriangleStrip, 6, D3DPT_TRIANGLESTRIP, 4},
    {PrimitiveType::TriangleStrip, 1, D3DPT_TRIANGLESTRIP, 0},
    {PrimitiveType::LineStrip, 1, D3DPT_LINESTRIP, 0},
};

class PrimitiveCountTest : public DrawBatchTest, public testing::WithParamInterface<CountCase>
{
};

} // namespace

TEST_P(PrimitiveCountTest, FollowsTheVertexOrIndexCount)
{
    const CountCase& c = GetParam();
    DrawBatch<Lit> plain(16, 2, 0);
    Add(plain, m_DoubleSided, c.n, c.type);
    DrawBatch<Lit> indexed(16, 2, 16);
    std::uint16_t* indices = nullptr;
    // The vertex count stays at 8 whatever n is, so a primitive count taken from the vertices
    // instead of the indices would show up. With a strip and n = 1, for example, 8 vertices would
    // give 6 triangles where none is expected.
    indexed.AddPrimitives(m_DoubleSided, 8, &Math::Mat4::Identity, c.type, c.n, &indices, true);
    // The remainder keeps each index inside the 8 reserved vertices, even if a row with a larger n
    // is added.
    for (unsigned i = 0; i < c.n; ++i)
        indices[i] = static_cast<std::uint16_t>(i % 8);
    for (DrawBatch<Lit>* batch : {&plain, &indexed})
    {
        const auto draws = Render(*batch);
        if (c.primitives == 0)
        {
            EXPECT_TRUE(draws.empty()); // the device draws nothing of no primitives
            continue;
        }
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0]->primitiveType, c.deviceType);
        EXPECT_EQ(draws[0]->primitiveCount, c.primitives);
        if (batch == &indexed)
        {
            EXPECT_EQ(draws[0]->call, D3D8::LoggedCall::DrawIndexedPrimitiveUP);
            EXPECT_EQ(draws[0]->indexFormat, D3DFMT_INDEX16);
            EXPECT_EQ(draws[0]->vertexCount, 8u);
        }
    }
}

// Test names must be unique and made of plain characters, so the row's index is used, giving
// Case0, Case1 and so on.
INSTANTIATE_TEST_SUITE_P(Types, PrimitiveCountTest, testing::ValuesIn(kCountCases),
                         [](const testing::TestParamInfo<CountCase>& info)
                         { return "Case" + std::to_string(info.index); });

// An indexed call does not append, and a plain call does not append to an indexed record. The
// first plain call therefore opens record two, the second joins it for 6 / 3 = 2 triangles, and
// the last indexed call opens record three.
TEST_F(DrawBatchTest, IndexedCallsOpenARecordAndSoDoesTheCallAfter)
{
    DrawBatch<Lit> batch(64, 8, 64);
    std::uint16_t* indices = nullptr;
    Lit* vertices = batch.AddPrimitives(m_DoubleSided, 4, &Math::Mat4::Identity, PrimitiveType::TriangleList,
                                        6, &indices, true);
    ASSERT_NE(vertices, nullptr);
    const std::uint16_t quad[6] = {0, 1, 2, 2, 1, 3};
    std::memcpy(indices, quad, sizeof(quad));
    Add(batch, m_DoubleSided, 3);
    Add(batch, m_DoubleSided, 3);
    std::uint16_t* more = nullptr;
    batch.AddPrimitives(m_DoubleSided, 3, &Math::Mat4::Identity, PrimitiveType::TriangleList, 3, &more, true);
    // Index space is handed out consecutively across records, although the values written there
    // restart at 0 for each record.
    EXPECT_EQ(more, indices + 6);
    more[0] = 0;
    more[1] = 1;
    more[2] = 2; // counted from the record's first vertex
    const auto draws = Render(batch);
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[0]->call, D3D8::LoggedCall::DrawIndexedPrimitiveUP);
    EXPECT_EQ(draws[0]->primitiveCount, 2u);
    EXPECT_EQ(draws[0]->vertexCount, 4u);
    EXPECT_EQ(draws[1]->call, D3D8::LoggedCall::DrawPrimitiveUP);
    EXPECT_EQ(draws[1]->primitiveCount, 2u);
    EXPECT_EQ(draws[2]->call, D3D8::LoggedCall::DrawIndexedPrimitiveUP);
    EXPECT_EQ(draws[2]->vertexCount, 3u);
}

// The first call takes 3 of 6 vertices, 1 of 2 records and all 6 indices. Each later request is
// then sized to run into a particular shortage, reported as a warning because the calls are
// checked.
TEST_F(DrawBatchTest, CheckedCallsFitExactlyAndFailWithTheFirstMissingCapacity)
{
    DrawBatch<Lit> batch(6, 2, 6);
    std::uint16_t* indices = nullptr;
    ASSERT_NE(batch.AddPrimitives(m_DoubleSided, 3, &Math::Mat4::Identity, PrimitiveType::TriangleList, 6,
                                  &indices, true),
              nullptr);
    // One vertex and one record would still fit, so the missing index is the only reason to
    // refuse.
    EXPECT_EQ(batch.AddPrimitives(m_DoubleSided, 1, &Math::Mat4::Identity, PrimitiveType::TriangleList, 1,
                                  &indices, true),
              nullptr);
    EXPECT_EQ(m_Log.Count("WARNING> not enough indices in a draw batch\n"), 1);
    // Three vertices are left, so four are one too many.
    EXPECT_EQ(Add(batch, m_DoubleSided, 4), nullptr);
    EXPECT_EQ(m_Log.Count("WARNING> not enough vertices in a draw batch\n"), 1);
    EXPECT_NE(Add(batch, m_DoubleSided, 3), nullptr); // exactly what is left; record 2 of 2 opens
    EXPECT_EQ(Add(batch, m_DoubleSided, 0), nullptr); // would append, but the last record is open
    EXPECT_EQ(m_Log.Count("WARNING> not enough states in a draw batch\n"), 1);
    EXPECT_EQ(Add(batch, m_CullCCW, 99), nullptr); // states are tested before vertices
    EXPECT_EQ(m_Log.Count("WARNING> not enough states in a draw batch\n"), 2);
    EXPECT_EQ(m_Log.Count("ERROR>"), 0);

    const auto draws = Render(batch);
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[1]->primitiveCount, 1u); // refused calls changed nothing
}

// Without the check a shortage is logged as an error instead of a warning, but null is still
// returned. Here the calls may also go on appending while the last record is open, which a checked
// call is refused.
TEST_F(DrawBatchTest, UncheckedCallsPastACapacityAreRefusedWithAnError)
{
    DrawBatch<Lit> batch(6, 1, 0);
    Lit* first = Add(batch, m_DoubleSided, 3, PrimitiveType::TriangleList, Math::Mat4::Identity, false);
    ASSERT_NE(first, nullptr);
    // Appending to the last record needs no new one.
    EXPECT_EQ(Add(batch, m_DoubleSided, 3, PrimitiveType::TriangleList, Math::Mat4::Identity, false),
              first + 3);
    // Zero vertices always fit, so the different material, which needs a second record, is what
    // fails.
    EXPECT_EQ(Add(batch, m_CullCCW, 0, PrimitiveType::TriangleList, Math::Mat4::Identity, false), nullptr);
    EXPECT_EQ(m_Log.Count("ERROR> not enough states in a draw batch\n"), 1);
    // This matches the open record and needs no new one, but 3 + 3 vertices have used up all 6.
    EXPECT_EQ(Add(batch, m_DoubleSided, 1, PrimitiveType::TriangleList, Math::Mat4::Identity, false),
              nullptr);
    EXPECT_EQ(m_Log.Count("ERROR> not enough vertices in a draw batch\n"), 1);
    const auto draws = Render(batch);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0]->primitiveCount, 2u);
}

// Handing over an index pointer counts as asking for indices even when the index count is 0. The
// refusal leaves the pointer untouched and opens no record, whichever way the check is set.
TEST_F(DrawBatchTest, ABatchWithoutIndicesRefusesIndexRequests)
{
    DrawBatch<Lit> batch(6, 4, 0);
    std::uint16_t* indices = nullptr;
    for (bool check : {true, false})
        EXPECT_EQ(batch.AddPrimitives(m_DoubleSided, 3, &Math::Mat4::Identity, PrimitiveType::TriangleList, 0,
                                      &indices, check),
                  nullptr);
    EXPECT_EQ(m_Log.Count("WARNING> not enough indices in a draw batch\n"), 1);
    EXPECT_EQ(m_Log.Count("ERROR> not enough indices in a draw batch\n"), 1);
    EXPECT_EQ(indices, nullptr);
    EXPECT_TRUE(Render(batch).empty());
}

// A record that has no vertices yet can be given another material and type, so the second call
// succeeds although the batch has room for one record. The calls are unchecked because a checked
// one is refused once the last record is open.
TEST_F(DrawBatchTest, AnOpenedRecordWithoutVerticesIsTakenOver)
{
    DrawBatch<Lit> batch(6, 1, 0);
    // A request for no vertices that succeeds returns a pointer, which sets it apart from a
    // refusal.
    ASSERT_NE(Add(batch, m_CullCCW, 0, PrimitiveType::TriangleList, Math::Mat4::Identity, false), nullptr);
    EXPECT_EQ(batch.GetMaterial(), m_CullCCW);
    ASSERT_NE(Add(batch, m_DoubleSided, 3, PrimitiveType::LineList, Math::Mat4::Identity, false), nullptr);
    EXPECT_EQ(batch.GetMaterial(), m_DoubleSided);
    const auto draws = Render(batch);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0]->primitiveType, D3DPT_LINELIST);
    EXPECT_EQ(draws[0]->state->RenderState(D3DRS_CULLMODE), DWORD(D3DCULL_NONE));
}

// Four records go in and two come out, in their original order: those with unresolvable materials
// are passed over without stopping the rest. The second pass must give the same result, so drawing
// consumes nothing.
TEST_F(DrawBatchTest, RenderingKeepsTheBatchAndSkipsMaterialsThatResolveToNothing)
{
    DrawBatch<Lit> batch(64, 8, 0);
    Add(batch, m_CullCCW, 3);
    Add(batch, 0xDEAD0001, 3); // never handed out
    Add(batch, 0, 3);          // the default material, of which there is none
    Add(batch, m_DoubleSided, 3);
    for (int time = 0; time < 2; ++time)
    {
        const auto draws = Render(batch);
        ASSERT_EQ(draws.size(), 2u);
        EXPECT_EQ(draws[0]->state->RenderState(D3DRS_CULLMODE), DWORD(D3DCULL_CCW));
        EXPECT_EQ(draws[1]->state->RenderState(D3DRS_CULLMODE), DWORD(D3DCULL_NONE));
        // Records start at the display manager's alpha, 1.0: nothing blends.
        EXPECT_EQ(draws[1]->state->RenderState(D3DRS_ALPHABLENDENABLE), DWORD(FALSE));
    }
}

// The Render helper accepts Lit batches, so this test clears the log and renders by hand. The
// stride of 24 is six fields of four bytes, and Direct3D 8 takes the vertex format code in place
// of a vertex shader handle.
TEST_F(DrawBatchTest, ColouredBatchesDrawUnlit)
{
    DrawBatch<Colored> batch(8, 2, 0);
    Colored* vertices = batch.AddPrimitives(m_DoubleSided, 3, &Math::Mat4::Identity,
                                            PrimitiveType::TriangleList, 0, nullptr, true);
    ASSERT_NE(vertices, nullptr);
    vertices[0] = Colored{1, 2, 3, 0xFF00FF00, 0, 0};
    m_Rig.Recorder().ClearLog();
    batch.Render();
    const auto draws = m_Rig.Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0]->stride, 24u);
    EXPECT_EQ(draws[0]->state->vertexShader, Colored::FVF);
    EXPECT_EQ(draws[0]->state->RenderState(D3DRS_LIGHTING), DWORD(FALSE));
}
