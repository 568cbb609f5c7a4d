/*
 * Checks how vertex and index data from a mesh file become device buffers, and how those buffers
 * are read, copied and refused. Init gets a vertex declaration with source bytes, or a primitive
 * type with indices, and the tests read the device buffer back through DeviceBytes to compare it
 * byte by byte. The rig's device can be told to fail a chosen call, which drives the failure
 * tests. After a failure the tests look for a null buffer, a matching log line and the expected
 * number of live buffers, so leaks show up too.
 */
#include "ExampleLevels.h"

#include "MeshWriter/MeshWriter.h"
#include "New3D/DX8PrimitiveBatch.h"
#include "New3D/DX8VertexBuffer.h"
#include "New3D/MeshFormat.h"
#include "support/RenderRig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using MeshWriterTest::Element;
using New3D::DX8PrimitiveBatch;
using New3D::DX8VertexBuffer;
using New3D::VertexElement;
using Bytes = std::vector<std::uint8_t>;

namespace
{

// Offset 0 with size 0 locks the whole buffer, and the length comes from the buffer's own
// description. The result therefore also shows a buffer that is larger or smaller than expected.
// The bytes are copied out before Unlock, since the pointer is valid only while the lock is held.
Bytes DeviceBytes(IDirect3DVertexBuffer8* buffer)
{
    D3DVERTEXBUFFER_DESC desc{};
    buffer->GetDesc(&desc);
    BYTE* data = nullptr;
    EXPECT_EQ(buffer->Lock(0, 0, &data, D3DLOCK_READONLY), D3D_OK);
    Bytes bytes(data, data + desc.Size);
    buffer->Unlock();
    return bytes;
}

// Works like the vertex buffer overload; index buffers have their own description type.
Bytes DeviceBytes(IDirect3DIndexBuffer8* buffer)
{
    D3DINDEXBUFFER_DESC desc{};
    buffer->GetDesc(&desc);
    BYTE* data = nullptr;
    EXPECT_EQ(buffer->Lock(0, 0, &data, D3DLOCK_READONLY), D3D_OK);
    Bytes bytes(data, data + desc.Size);
    buffer->Unlock();
    return bytes;
}

// Source vertices whose every byte tells where it came from.
Bytes NumberedVertices(unsigned stride, unsigned count)
{
    // Numbering starts at 1 so that a copied byte differs from the 0 of an unwritten one. Values
    // wrap after 255, but the largest source here is 52 * 3 = 156 bytes, so no value repeats
    // within one.
    Bytes bytes(stride * count);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i + 1);
    return bytes;
}

class MeshBuffersTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_Rig.Open()); }

    IDirect3DDevice8* Device() { return m_Rig.Device(); }
    // Adds up the two pools the tests expect buffers in. The exact totals in the tests rely on the
    // rig holding nothing of its own there.
    unsigned LiveBuffers() const
    {
        return m_Rig.Recorder().LiveResources(D3DPOOL_MANAGED) +
               m_Rig.Recorder().LiveResources(D3DPOOL_SYSTEMMEM);
    }

    // Declared before the rig, so it is built first and destroyed last.
    TestSupport::LogCapture m_Log;
    RenderTest::RenderRig m_Rig;
};

struct Copy
{
    unsigned to, from, size; // device offset, source offset, bytes
};

// One declaration and the device format it must become. Example: SkinnedNormalAt28 reads 44-byte
// vertices and gives 40-byte ones. The position takes 12 bytes and the blend block 16, made of
// three weights at 12 and the packed indices at 24, so the normal lands at 28. The fourth source
// weight, at bytes 24 to 27, is not copied.
struct FormatCase
{
    const char* name;
    std::vector<VertexElement> elements;
    // Bytes from one source vertex to the next. It can exceed the device size when elements are
    // dropped, or be smaller when a texture set is missing: TextureSetGap goes from 28 to 36.
    std::uint16_t stride;
    // The vertex format bits. 0x252 is position 0x002, normal 0x010, diffuse colour 0x040 and two
    // texture sets, whose count sits at bit 8 (0x200).
    DWORD type;
    unsigned size;
    std::vector<Copy> copies; // what each device vertex holds; every other byte stays 0
};

// GoogleTest finds this by argument lookup and prints the case's name in failures instead of a
// dump of its bytes.
void PrintTo(const FormatCase& c, std::ostream* out)
{
    *out << c.name;
}

// Usages: 0 position, 1 blend weights, 2 blend indices, 3 normal, 5 texture coordinates, 10 colour.
const FormatCase kFormatCases[] = {
    {"PositionNormal", {Element(0, 0), Element(12, 3)}, 24, 0x12, 24, {{0, 0, 12}, {12, 12, 12}}},
    {"PositionNormalColourTwoSets",
     {Element(0, 0), Element(12, 3), Element(24, 10), Element(28, 5, 0), Element(36, 5, 1)},
     44,
     0x252,
     44,
     {{0, 0, 12}, {12, 12, 12}, {24, 24, 4}, {28, 28, 8}, {36, 36, 8}}},
    // The declaration's order does not matter: the device layout does.
    {"ShuffledDeclaration",
     {Element(20, 5, 0), Element(0, 10), Element(4, 3), Element(28, 0)},
     40,
     0x152,
     36,
     {{0, 28, 12}, {12, 4, 12}, {24, 0, 4}, {28, 20, 8}}},
    {"SkinnedNormalAt28",
     {Element(0, 0), Element(12, 1), Element(28, 2), Element(32, 3)},
     44,
     0x101C,
     40,
     {{0, 0, 12}, {12, 12, 12}, {24, 28, 4}, {28, 32, 12}}},
    {"SkinnedWithTexture",
     {Element(0, 0), Element(12, 1), Element(28, 2), Element(32, 3), Element(44, 5)},
     52,
     0x111C,
     48,
     {{0, 0, 12}, {12, 12, 12}, {24, 28, 4}, {28, 32, 12}, {40, 44, 8}}},
    // Sets 0 and 2 give three sets; set 1 is left unwritten.
    {"TextureSetGap",
     {Element(0, 0), Element(12, 5, 0), Element(20, 5, 2)},
     28,
     0x302,
     36,
     {{0, 0, 12}, {12, 12, 8}, {28, 20, 8}}},
    // Without indices the last four bytes of the blend block stay unwritten.
    {"WeightsWithoutIndices", {Element(0, 0), Element(12, 1)}, 28, 0x0C, 28, {{0, 0, 12}, {12, 12, 12}}},
    // Unknown usages add nothing; a normal of another index sets the format's bit but is never read.
    {"IgnoredElements", {Element(0, 0), Element(12, 4), Element(16, 3, 1)}, 28, 0x12, 24, {{0, 0, 12}}},
    {"NoTextureSets", {Element(0, 0)}, 12, 0x02, 12, {{0, 0, 12}}},
};

// Joins the rig fixture with the case parameter, so a fresh device is opened for each format.
class VertexFormatTest : public MeshBuffersTest, public testing::WithParamInterface<FormatCase>
{
};

} // namespace

TEST_P(VertexFormatTest, GathersEachVertexIntoTheDeviceLayout)
{
    const FormatCase& c = GetParam();
    const unsigned count = 3;
    const Bytes source = NumberedVertices(c.stride, count);
    DX8VertexBuffer buffer(Device());
    ASSERT_TRUE(buffer.Init(c.elements.data(), static_cast<std::uint16_t>(c.elements.size()), c.stride, count,
                            source.data(), false));
    EXPECT_EQ(buffer.GetVertexType(), c.type);
    EXPECT_EQ(buffer.GetVertexSize(), c.size);
    EXPECT_EQ(buffer.GetVertexCount(), count);
    ASSERT_NE(buffer.GetVB(), nullptr);
    D3DVERTEXBUFFER_DESC desc{};
    buffer.GetVB()->GetDesc(&desc);
    EXPECT_EQ(desc.FVF, c.type);
    EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);

    // Starts as zeros, so bytes that no Copy names must be 0 in the device buffer as well. In
    // ShuffledDeclaration the position of vertex 1 goes to 1 * 36 + 0 = 36 and comes from 1 * 40 +
    // 28 = 68.
    Bytes expected(c.size * count, 0);
    for (unsigned v = 0; v < count; ++v)
        for (const Copy& copy : c.copies)
            std::memcpy(&expected[v * c.size + copy.to], &source[v * c.stride + copy.from], copy.size);
    EXPECT_EQ(DeviceBytes(buffer.GetVB()), expected);
}

// The case name becomes part of the test name, so names must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Declarations, VertexFormatTest, testing::ValuesIn(kFormatCases),
                         [](const testing::TestParamInfo<FormatCase>& info)
                         { return std::string(info.param.name); });

TEST_F(MeshBuffersTest, ColourElementSetsTheFlag)
{
    const VertexElement elements[] = {Element(0, 0), Element(12, 10)};
    const Bytes source = NumberedVertices(16, 1);
    DX8VertexBuffer coloured(Device());
    ASSERT_TRUE(coloured.Init(elements, 2, 16, 1, source.data(), false));
    EXPECT_EQ(coloured.GetFlags(), static_cast<std::uint32_t>(DX8VertexBuffer::HasColor));
    DX8VertexBuffer plain(Device());
    // The same array with a count of 1 hides the colour element, so the declaration decides the
    // flag and not the bytes present in the vertex.
    ASSERT_TRUE(plain.Init(elements, 1, 16, 1, source.data(), false));
    EXPECT_EQ(plain.GetFlags(), 0u);
}

// The worked example's vertex buffer and batch blocks, read where the file holds them.
TEST_F(MeshBuffersTest, WorkedExampleBlocksGiveItsFormatAndTriangleList)
{
    const Bytes file = MeshWriter::WriteLevel(MeshWriterTest::MinimalRigidLevel());
    // The fixed offsets below hold only for this exact layout. Stopping here on another size keeps
    // them from reading the wrong blocks.
    ASSERT_EQ(file.size(), 602u);
    New3D::MeshVertexBufferHeader vertices;
    // The header is copied into a real struct, so its fields are read without relying on the
    // alignment of the byte vector.
    std::memcpy(&vertices, &file[428], sizeof(vertices));
    DX8VertexBuffer buffer(Device());
    ASSERT_TRUE(buffer.Init(reinterpret_cast<const VertexElement*>(&file[448]), vertices.ElementCount,
                            vertices.Stride, vertices.VertexCount, &file[464], false));
    EXPECT_EQ(buffer.GetVertexType(), 0x12u);
    EXPECT_EQ(buffer.GetVertexSize(), 24u);
    // Position and normal already lie in device order with no gaps, so the bytes pass through
    // unchanged: 536 - 464 = 72, which is three vertices of 24 bytes.
    EXPECT_EQ(DeviceBytes(buffer.GetVB()), Bytes(file.begin() + 464, file.begin() + 536));
    EXPECT_EQ(buffer.GetNormal(2).z, -1.0f);
    EXPECT_EQ(buffer.GetPosition(2), Math::Vec3(1, 1, 0));

    New3D::MeshBatchHeader batchHeader;
    std::memcpy(&batchHeader, &file[540], sizeof(batchHeader));
    DX8PrimitiveBatch batch(Device());
    ASSERT_TRUE(batch.Init(static_cast<D3DPRIMITIVETYPE>(batchHeader.PrimitiveType),
                           batchHeader.PrimitiveCount, static_cast<D3DFORMAT>(batchHeader.IndexFormat),
                           batchHeader.IndexCount, &file[560], false));
    EXPECT_EQ(batch.GetPrimitiveType(), New3D::PrimitiveType::TriangleList);
    EXPECT_EQ(batch.GetPrimitiveCount(), 1u);
    EXPECT_EQ(batch.GetIndexType(), New3D::IndexType::Index16);
    EXPECT_EQ(batch.GetIndexCount(), 3u);
    // Three 16-bit indices take 6 bytes, from 560 to 566.
    EXPECT_EQ(DeviceBytes(batch.GetIB()), Bytes(file.begin() + 560, file.begin() + 566));
}

TEST_F(MeshBuffersTest, SkinnedFormatsGoToSystemMemoryUnderSoftwareSkinning)
{
    const VertexElement skinned[] = {Element(0, 0), Element(12, 1), Element(28, 2)};
    const Bytes source = NumberedVertices(32, 2);
    struct
    {
        std::uint16_t elementCount;
        bool softwareSkinning;
        // System memory needs both a skinned format and the software flag. The second case lacks
        // the flag; the third passes only the position element, so the flag has no effect.
        D3DPOOL pool;
    } const cases[] = {{3, true, D3DPOOL_SYSTEMMEM}, {3, false, D3DPOOL_MANAGED}, {1, true, D3DPOOL_MANAGED}};
    for (const auto& c : cases)
    {
        DX8VertexBuffer buffer(Device());
        ASSERT_TRUE(buffer.Init(skinned, c.elementCount, 32, 2, source.data(), c.softwareSkinning));
        EXPECT_EQ(buffer.IsSkinnedFVF(), c.elementCount == 3);
        D3DVERTEXBUFFER_DESC desc{};
        buffer.GetVB()->GetDesc(&desc);
        EXPECT_EQ(desc.Pool, c.pool) << c.elementCount << " elements, software " << c.softwareSkinning;
    }
}

TEST_F(MeshBuffersTest, PositionsAreServedForPlainPositionsOnly)
{
    const VertexElement skinned[] = {Element(0, 0), Element(12, 1), Element(28, 2), Element(32, 3)};
    // Eleven floats make the 44 bytes: position at 0, four weights at 12, the indices at 28 and
    // the normal at 32. The float 0 at byte 28 doubles as four zero index bytes.
    const std::vector<float> vertex = {1, 2, 3, 0.5f, 0.5f, 0, 0, 0, 0, 1, 0}; // indices 0 at byte 28
    Bytes source = MeshWriterTest::FloatBytes(vertex);
    DX8VertexBuffer buffer(Device());
    ASSERT_TRUE(buffer.Init(skinned, 4, 44, 1, source.data(), false));
    // The stored position is (1, 2, 3), yet a skinned format answers with the zero vector. Normals
    // have no such limit and are read and written below.
    EXPECT_EQ(buffer.GetPosition(0), Math::Vec3());
    buffer.SetPosition(0, Math::Vec3(7, 8, 9));
    EXPECT_EQ(DeviceBytes(buffer.GetVB())[0], source[0]); // nothing written
    EXPECT_EQ(buffer.GetNormal(0), Math::Vec3(0, 1, 0));
    buffer.SetNormal(0, Math::Vec3(0, 0, 1));
    EXPECT_EQ(buffer.GetNormal(0), Math::Vec3(0, 0, 1));
}

TEST_F(MeshBuffersTest, VertexAccessOutsideTheBufferReadsZeroAndWritesNothing)
{
    const VertexElement elements[] = {Element(0, 0), Element(12, 3)};
    const Bytes source = MeshWriterTest::FloatBytes({1, 2, 3, 0, 1, 0});
    DX8VertexBuffer buffer(Device());
    ASSERT_TRUE(buffer.Init(elements, 2, 24, 1, source.data(), false));
    // With one vertex, index 1 is the first one out of range. Reads give the zero vector and
    // writes are dropped, which the comparison of the whole buffer confirms.
    EXPECT_EQ(buffer.GetPosition(1), Math::Vec3());
    EXPECT_EQ(buffer.GetNormal(1), Math::Vec3());
    buffer.SetPosition(1, Math::Vec3(4, 5, 6));
    buffer.SetNormal(1, Math::Vec3(4, 5, 6));
    EXPECT_EQ(DeviceBytes(buffer.GetVB()), source);

    // Fails the next Lock only. The first read then gives zero and the second the real position,
    // so a failed lock is not remembered and each of these reads locks anew.
    m_Rig.Setup().FailCall(D3D8::Call::Lock, E_FAIL, 1);
    EXPECT_EQ(buffer.GetPosition(0), Math::Vec3());
    EXPECT_EQ(buffer.GetPosition(0), Math::Vec3(1, 2, 3));

    const VertexElement positionOnly[] = {Element(0, 0)};
    DX8VertexBuffer noNormal(Device());
    // The source still has bytes at 12, but the declaration names no normal, so there is none to
    // read.
    ASSERT_TRUE(noNormal.Init(positionOnly, 1, 24, 1, source.data(), false));
    EXPECT_EQ(noNormal.GetNormal(0), Math::Vec3());
}

// Declarations are checked against the 24-byte stride. A normal at 16 would end at 16 + 12 = 28,
// and four weights at 12 at 12 + 16 = 28, both past the end. Texture set 8 is refused because a
// vertex format holds at most eight sets, 0 to 7.
TEST_F(MeshBuffersTest, DamagedDeclarationsAreRefusedBeforeAnyBufferIsMade)
{
    const Bytes source = NumberedVertices(24, 2);
    struct
    {
        const char* name;
        std::vector<VertexElement> elements;
        const char* line;
    } const cases[] = {
        {"normal past the stride",
         {Element(0, 0), Element(16, 3)},
         "ERROR> A vertex element of usage 3 at byte 16"},
        {"weights past the stride",
         {Element(0, 0), Element(12, 1)},
         "ERROR> A vertex element of usage 1 at byte 12"},
        {"texture set 8",
         {Element(0, 0), Element(12, 5, 8)},
         "ERROR> A vertex declaration names texture set 8"},
    };
    for (const auto& c : cases)
    {
        // Cleared in each pass, so a line logged by an earlier case cannot satisfy this one.
        m_Log.Clear();
        DX8VertexBuffer buffer(Device());
        EXPECT_FALSE(buffer.Init(c.elements.data(), static_cast<std::uint16_t>(c.elements.size()), 24, 2,
                                 source.data(), false))
            << c.name;
        EXPECT_EQ(buffer.GetVB(), nullptr) << c.name;
        EXPECT_TRUE(m_Log.Contains(c.line)) << c.name << ": " << m_Log.Text();
        EXPECT_EQ(LiveBuffers(), 0u) << c.name;
    }
}

TEST_F(MeshBuffersTest, FailedBufferCreationOrFillLeavesNoBuffer)
{
    const VertexElement elements[] = {Element(0, 0)};
    const Bytes source = NumberedVertices(12, 2);
    const std::uint16_t indices[3] = {0, 1, 1};
    struct
    {
        D3D8::Call call;
        // Null marks a kind of buffer that the failing call does not touch, and its half of the
        // loop is skipped. Lock concerns both kinds, so that case carries both lines.
        const char* vertexLine;
        const char* indexLine;
    } const cases[] = {
        {D3D8::Call::CreateVertexBuffer,
         "ERROR> A vertex buffer of 2 vertices of 12 bytes could not be created", nullptr},
        {D3D8::Call::CreateIndexBuffer, nullptr, "ERROR> An index buffer of 3 indices could not be created"},
        {D3D8::Call::Lock, "ERROR> A vertex buffer could not be locked to be filled",
         "ERROR> An index buffer could not be locked to be filled"},
    };
    for (const auto& c : cases)
    {
        if (c.vertexLine)
        {
            m_Log.Clear();
            // Armed separately for each half, because one armed failure serves one call.
            m_Rig.Setup().FailCall(c.call, E_FAIL, 1);
            DX8VertexBuffer buffer(Device());
            EXPECT_FALSE(buffer.Init(elements, 1, 12, 2, source.data(), false));
            EXPECT_EQ(buffer.GetVB(), nullptr);
            EXPECT_TRUE(m_Log.Contains(c.vertexLine)) << m_Log.Text();
        }
        if (c.indexLine)
        {
            m_Log.Clear();
            m_Rig.Setup().FailCall(c.call, E_FAIL, 1);
            DX8PrimitiveBatch batch(Device());
            EXPECT_FALSE(batch.Init(D3DPT_TRIANGLELIST, 1, D3DFMT_INDEX16, 3, indices, false));
            EXPECT_EQ(batch.GetIB(), nullptr);
            EXPECT_TRUE(m_Log.Contains(c.indexLine)) << m_Log.Text();
        }
        m_Rig.Setup().ClearFailures();
        // Both objects have gone out of scope by now. In the Lock case the device buffer had
        // already been created when filling it failed, so a count of 0 shows that it was released.
        EXPECT_EQ(LiveBuffers(), 0u);
    }
}

// The first two cases have enough indices and fail on the format alone: Direct3D 8 has 101 for
// 16-bit and 102 for 32-bit indices. The next two fall short of six indices: a list of 3 triangles
// needs 3 * 3 = 9 and a strip of 5 needs 5 + 2 = 7. Type 9 is no primitive type of Direct3D 8.
TEST_F(MeshBuffersTest, BatchesRefuseOtherIndexFormatsAndTooFewIndices)
{
    const std::uint32_t indices[6] = {0, 1, 2, 2, 1, 3};
    struct
    {
        D3DPRIMITIVETYPE type;
        std::uint32_t primitives;
        D3DFORMAT format;
        std::uint32_t count;
        const char* line;
    } const cases[] = {
        {D3DPT_TRIANGLELIST, 1, static_cast<D3DFORMAT>(103), 3, "ERROR> Index format 103 is neither"},
        {D3DPT_TRIANGLELIST, 1, D3DFMT_UNKNOWN, 3, "ERROR> Index format 0 is neither"},
        {D3DPT_TRIANGLELIST, 3, D3DFMT_INDEX32, 6, "ERROR> A primitive batch of 3 primitives of type 4"},
        {D3DPT_TRIANGLESTRIP, 5, D3DFMT_INDEX32, 6, "ERROR> A primitive batch of 5 primitives of type 5"},
        {static_cast<D3DPRIMITIVETYPE>(9), 1, D3DFMT_INDEX32, 6,
         "ERROR> A primitive batch of 1 primitives of type 9"},
    };
    for (const auto& c : cases)
    {
        m_Log.Clear();
        DX8PrimitiveBatch batch(Device());
        EXPECT_FALSE(batch.Init(c.type, c.primitives, c.format, c.count, indices, false));
        EXPECT_EQ(batch.GetIB(), nullptr);
        EXPECT_TRUE(m_Log.Contains(c.line)) << m_Log.Text();
        DX8PrimitiveBatch::IndexArrayLock lock;
        // A refused batch can still be asked for its indices; the lock fails and its pointer stays
        // null.
        EXPECT_FALSE(batch.LockIndices(lock));
        EXPECT_EQ(lock.Indices, nullptr);
    }
    EXPECT_EQ(LiveBuffers(), 0u);
}

TEST_F(MeshBuffersTest, ThirtyTwoBitBatchesKeepFourBytesAnIndex)
{
    const std::uint32_t indices[4] = {0, 1, 2, 3};
    DX8PrimitiveBatch batch(Device());
    // A strip of 2 triangles needs 2 + 2 = 4 indices, exactly the number given. The last argument
    // asks for system memory; unlike a vertex buffer, a batch has no vertex format that could
    // overrule it.
    ASSERT_TRUE(batch.Init(D3DPT_TRIANGLESTRIP, 2, D3DFMT_INDEX32, 4, indices, true));
    EXPECT_EQ(batch.GetIndexType(), New3D::IndexType::Index32);
    EXPECT_EQ(batch.GetPrimitiveType(), New3D::PrimitiveType::TriangleStrip);
    EXPECT_EQ(DeviceBytes(batch.GetIB()), Bytes(reinterpret_cast<const std::uint8_t*>(indices),
                                                reinterpret_cast<const std::uint8_t*>(indices) + 16));
    D3DINDEXBUFFER_DESC desc{};
    batch.GetIB()->GetDesc(&desc);
    EXPECT_EQ(desc.Pool, D3DPOOL_SYSTEMMEM);
    EXPECT_EQ(desc.Format, D3DFMT_INDEX32);

    DX8PrimitiveBatch::IndexArrayLock lock;
    ASSERT_TRUE(batch.LockIndices(lock));
    EXPECT_EQ(lock.Type, New3D::IndexType::Index32);
    EXPECT_EQ(lock.Primitive, New3D::PrimitiveType::TriangleStrip);
    EXPECT_EQ(lock.IndexCount, 4u);
    // The pointer carries no type of its own, so lock.Type has to be known before choosing the
    // width to read with. The pointer is good only until UnlockIndices, which must follow each
    // successful lock.
    EXPECT_EQ(static_cast<const std::uint32_t*>(lock.Indices)[3], 3u);
    batch.UnlockIndices();
}

TEST_F(MeshBuffersTest, CopiesMakeTheirOwnBuffersWithTheSameBytes)
{
    const VertexElement elements[] = {Element(0, 0), Element(12, 1), Element(28, 2)};
    const Bytes source = NumberedVertices(32, 3);
    DX8VertexBuffer buffer(Device());
    // Skinned elements together with the software flag put the original in system memory, so the
    // pool check below shows that a copy keeps the pool and does not fall back to the managed one.
    ASSERT_TRUE(buffer.Init(elements, 3, 32, 3, source.data(), true));
    const std::uint16_t indices[3] = {0, 1, 2};
    DX8PrimitiveBatch batch(Device());
    ASSERT_TRUE(batch.Init(D3DPT_TRIANGLELIST, 1, D3DFMT_INDEX16, 3, indices, true));

    const DX8VertexBuffer bufferCopy(buffer);
    const DX8PrimitiveBatch batchCopy(batch);
    ASSERT_NE(bufferCopy.GetVB(), nullptr);
    // Different pointers with equal bytes mean a deep copy: changing or releasing one buffer
    // leaves the other alone.
    EXPECT_NE(bufferCopy.GetVB(), buffer.GetVB());
    EXPECT_EQ(DeviceBytes(bufferCopy.GetVB()), DeviceBytes(buffer.GetVB()));
    EXPECT_EQ(bufferCopy.GetVertexType(), buffer.GetVertexType());
    EXPECT_EQ(bufferCopy.GetVertexSize(), buffer.GetVertexSize());
    EXPECT_EQ(bufferCopy.GetVertexCount(), 3u);
    D3DVERTEXBUFFER_DESC desc{};
    bufferCopy.GetVB()->GetDesc(&desc);
    EXPECT_EQ(desc.Pool, D3DPOOL_SYSTEMMEM);
    EXPECT_EQ(desc.FVF, buffer.GetVertexType());

    ASSERT_NE(batchCopy.GetIB(), nullptr);
    EXPECT_NE(batchCopy.GetIB(), batch.GetIB());
    EXPECT_EQ(DeviceBytes(batchCopy.GetIB()), DeviceBytes(batch.GetIB()));
    EXPECT_EQ(batchCopy.GetNativeIndexType(), D3DFMT_INDEX16);
    EXPECT_EQ(batchCopy.GetPrimitiveCount(), 1u);
    // Two originals and two copies are alive at this point.
    EXPECT_EQ(LiveBuffers(), 4u);
}

TEST_F(MeshBuffersTest, FailedCopiesHaveNoBuffer)
{
    const VertexElement elements[] = {Element(0, 0)};
    const Bytes source = NumberedVertices(12, 3);
    DX8VertexBuffer buffer(Device());
    ASSERT_TRUE(buffer.Init(elements, 1, 12, 3, source.data(), false));
    const std::uint16_t indices[3] = {0, 1, 2};
    DX8PrimitiveBatch batch(Device());
    ASSERT_TRUE(batch.Init(D3DPT_TRIANGLELIST, 1, D3DFMT_INDEX16, 3, indices, false));
    for (D3D8::Call call : {D3D8::Call::CreateVertexBuffer, D3D8::Call::CreateIndexBuffer, D3D8::Call::Lock})
    {
        m_Log.Clear();
        // A copy constructor has no result to return, so a failed copy is still a complete object,
        // and its null buffer and the log line are the only signs of failure.
        m_Rig.Setup().FailCall(call, E_FAIL, 1);
        const DX8VertexBuffer bufferCopy(buffer);
        // The vertex copy fails on its own creation call and on Lock. An armed index buffer
        // failure does not concern it, and the copy succeeds.
        const bool vertexFailed = call != D3D8::Call::CreateIndexBuffer;
        EXPECT_EQ(bufferCopy.GetVB() == nullptr, vertexFailed);
        // Armed again because the vertex copy may have used up the first failure, as it does with
        // Lock.
        m_Rig.Setup().FailCall(call, E_FAIL, 1);
        const DX8PrimitiveBatch batchCopy(batch);
        const bool indexFailed = call != D3D8::Call::CreateVertexBuffer;
        EXPECT_EQ(batchCopy.GetIB() == nullptr, indexFailed);
        // Drops a failure that was armed but not met, such as CreateVertexBuffer after the batch
        // copy, so that it cannot reach the next pass.
        m_Rig.Setup().ClearFailures();
        // The sizes are those of the originals: 3 vertices * 12 bytes = 36, and 3 indices * 2
        // bytes = 6. Counting instead of searching also shows that a failure is logged once and a
        // success not at all.
        EXPECT_EQ(m_Log.Count("ERROR> A copy of a vertex buffer of 36 bytes could not be made"),
                  vertexFailed ? 1 : 0);
        EXPECT_EQ(m_Log.Count("ERROR> A copy of an index buffer of 6 bytes could not be made"),
                  indexFailed ? 1 : 0);
    }
    // Only the two originals remain, since the copies ended with their loop pass and the failed
    // ones left nothing behind.
    EXPECT_EQ(LiveBuffers(), 2u);
}
