// The collision model reader on data written here, in both byte orders, and on every truncation of it.
#include "System/MemoryStream.h"
#include "TestSupport/LogCapture.h"
#include "Vorn/CollisionModel.h"
#include "support/ModelWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace GameTest
{
namespace
{

bool Load(Bytes& bytes, Vorn::CollisionModel& model, bool* readWhole = nullptr, bool swapped = false)
{
    System::MemoryStream stream(bytes.data(), bytes.size(), swapped);
    return Vorn::LoadCollisionModel(stream, model, readWhole);
}

int CountLines(const std::string& text)
{
    return int(std::count(text.begin(), text.end(), '\n'));
}

void ExpectFullModel(const Vorn::CollisionModel& model)
{
    ASSERT_EQ(model.m_Spheres.size(), 2u);
    ASSERT_EQ(model.m_Boxes.size(), 1u);
    ASSERT_EQ(model.m_Meshes.size(), 1u);

    const Vorn::CollisionSphere& body = model.m_Spheres[0];
    EXPECT_EQ(body.GetCentre().x, 1.0f);
    EXPECT_EQ(body.GetCentre().y, 2.0f);
    EXPECT_EQ(body.GetCentre().z, 3.0f);
    EXPECT_EQ(body.GetSize(), 4.0f);
    EXPECT_EQ(body.GetTag(), System::FourCC("BODY"));
    EXPECT_EQ(model.m_Spheres[1].GetCentre().x, -1.0f);
    EXPECT_EQ(model.m_Spheres[1].GetSize(), 0.5f);
    EXPECT_EQ(model.m_Spheres[1].GetTag(), System::FourCC("SMOK"));

    const Vorn::CollisionBox& box = model.m_Boxes[0];
    for (int i = 0; i < Vorn::CollisionBox::CornerCount; ++i)
    {
        EXPECT_EQ(box.GetCorner(i).x, 10.0f + i);
        EXPECT_EQ(box.GetCorner(i).y, 2.0f * i);
        EXPECT_EQ(box.GetCorner(i).z, -1.0f * i);
    }
    EXPECT_EQ(box.GetTag(), System::FourCC("DAMA"));

    const Vorn::CollisionMesh& mesh = model.m_Meshes[0];
    ASSERT_TRUE(mesh.HasVertices());
    ASSERT_TRUE(mesh.HasTriangles());
    EXPECT_EQ(mesh.GetVertexCount(), 3u);
    EXPECT_EQ(mesh.GetTriangleCount(), 2u);
    EXPECT_EQ(mesh.GetVertexPosition(2).x, 2.0f);
    EXPECT_EQ(mesh.GetVertexPosition(2).y, 2.5f);
    EXPECT_EQ(mesh.GetVertexPosition(2).z, -2.0f);
    EXPECT_EQ(mesh.GetTriangleIndex(1, 0), 2);
    EXPECT_EQ(mesh.GetTriangleIndex(1, 2), 0);
}

TEST(CollisionModel, ReadsEveryRecordInPlace)
{
    Bytes bytes = FullModel().GetBytes();
    Vorn::CollisionModel model;
    TestSupport::LogCapture log;
    bool whole = false;
    EXPECT_TRUE(Load(bytes, model, &whole));
    EXPECT_TRUE(whole);
    ExpectFullModel(model);
    EXPECT_EQ(log.Text(), "");
    // The records are views of the loaded bytes, not copies.
    const unsigned char* sphereTag = bytes.data() + FullModel().GetChunkStarts()[1] + 16 + 20;
    EXPECT_EQ(std::memcmp(sphereTag, "BODY", 4), 0);
}

TEST(CollisionModel, ReadsTheOtherByteOrder)
{
    Bytes bytes = FullModel(true).GetBytes();
    Vorn::CollisionModel model;
    bool whole = false;
    EXPECT_TRUE(Load(bytes, model, &whole, true));
    EXPECT_TRUE(whole);
    ExpectFullModel(model);
}

TEST(CollisionModel, OnlyEndGivesAnEmptyModel)
{
    ModelWriter writer;
    writer.Chunk("END.", {}).Chunk("SHER", writer.Sphere(1, 1, 1, 1, "BODY"));
    Bytes bytes = writer.GetBytes();
    Vorn::CollisionModel model;
    EXPECT_TRUE(Load(bytes, model));
    EXPECT_TRUE(model.m_Spheres.empty());
    EXPECT_TRUE(model.m_Boxes.empty());
    EXPECT_TRUE(model.m_Meshes.empty());
}

TEST(CollisionModel, NextHeaderFollowsTheChunkLengthPastItsData)
{
    ModelWriter writer;
    Bytes padded = writer.Sphere(5, 0, 0, 1, "BODY");
    padded.resize(padded.size() + 10, 0xFF);
    writer.Chunk("SHER", padded).Chunk("BOX.", writer.Box(0, "BODY")).Chunk("END.", {});
    Bytes bytes = writer.GetBytes();
    Vorn::CollisionModel model;
    EXPECT_TRUE(Load(bytes, model));
    ASSERT_EQ(model.m_Spheres.size(), 1u);
    EXPECT_EQ(model.m_Spheres[0].GetCentre().x, 5.0f);
    EXPECT_EQ(model.m_Boxes.size(), 1u);
}

TEST(CollisionModel, MeshWithoutOffsetsKeepsNoArrays)
{
    ModelWriter writer;
    writer.Chunk("TMSH", writer.Mesh(2, {0, 1, 1, 0}, false, false)).Chunk("END.", {});
    Bytes bytes = writer.GetBytes();
    Vorn::CollisionModel model;
    EXPECT_TRUE(Load(bytes, model));
    ASSERT_EQ(model.m_Meshes.size(), 1u);
    EXPECT_FALSE(model.m_Meshes[0].HasVertices());
    EXPECT_FALSE(model.m_Meshes[0].HasTriangles());
    EXPECT_EQ(model.m_Meshes[0].GetVertexCount(), 2u);
}

TEST(CollisionModel, HeadCountsReserveNoMoreThanTheDataHolds)
{
    ModelWriter writer;
    writer.Chunk("HEAD", writer.Head(0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu))
        .Chunk("SHER", writer.Sphere(1, 1, 1, 1, "BODY"))
        .Chunk("END.", {});
    Bytes bytes = writer.GetBytes();
    Vorn::CollisionModel model;
    EXPECT_TRUE(Load(bytes, model));
    EXPECT_EQ(model.m_Spheres.size(), 1u);
    EXPECT_LE(model.m_Spheres.capacity(), 4u);
    EXPECT_LE(model.m_Boxes.capacity(), 4u);
    EXPECT_LE(model.m_Meshes.capacity(), 4u);
}

struct DamageCase
{
    const char* name;
    // The damaged chunk, written after one good sphere.
    void (*write)(ModelWriter& writer);
    // The good sphere, and the damaged chunk's own when it lies inside the data.
    std::size_t spheresKept = 1;
};

class DamagedModel : public ::testing::TestWithParam<DamageCase>
{
};

TEST_P(DamagedModel, StopsThereKeepsWhatCameBeforeAndSaysSoOnce)
{
    ModelWriter writer;
    writer.Chunk("SHER", writer.Sphere(1, 2, 3, 4, "BODY"));
    GetParam().write(writer);
    writer.Chunk("BOX.", writer.Box(0, "BODY")).Chunk("END.", {});
    Bytes bytes = writer.GetBytes();
    Vorn::CollisionModel model;
    TestSupport::LogCapture log;
    bool whole = true;
    EXPECT_TRUE(Load(bytes, model, &whole));
    EXPECT_FALSE(whole);
    ASSERT_EQ(model.m_Spheres.size(), GetParam().spheresKept);
    EXPECT_EQ(model.m_Spheres[0].GetSize(), 4.0f);
    EXPECT_TRUE(model.m_Boxes.empty());
    EXPECT_TRUE(model.m_Meshes.empty());
    EXPECT_EQ(CountLines(log.Text()), 1);
    EXPECT_EQ(log.Text().rfind("ERROR> Damaged collision model: ", 0), 0u) << log.Text();
}

INSTANTIATE_TEST_SUITE_P(
    CollisionModel, DamagedModel,
    ::testing::Values(
        DamageCase{"LengthZero", [](ModelWriter& w) { w.Chunk("XTRA", Bytes(8, 0), 0); }},
        DamageCase{"LengthBelowHeader", [](ModelWriter& w) { w.Chunk("XTRA", Bytes(8, 0), 15); }},
        DamageCase{"LengthPastTheData",
                   [](ModelWriter& w) { w.Chunk("SHER", w.Sphere(0, 0, 0, 1, "BODY"), 100000); }, 2},
        DamageCase{"SphereShorterThanItsRecord", [](ModelWriter& w) { w.Chunk("SHER", Bytes(20, 0)); }},
        DamageCase{"VertexArrayPastTheChunk",
                   [](ModelWriter& w)
                   {
                       Bytes mesh = w.Mesh(3, {0, 1, 2, 0});
                       mesh.resize(60); // the second vertex and the triangles are cut off
                       w.Chunk("TMSH", mesh);
                   }},
        DamageCase{"TriangleArrayPastTheChunk",
                   [](ModelWriter& w)
                   {
                       Bytes mesh = w.Mesh(1, {0, 0, 0, 0, 0, 0, 0, 0});
                       mesh.resize(mesh.size() - 4);
                       w.Chunk("TMSH", mesh);
                   }},
        DamageCase{"TriangleArrayOverTheHead",
                   [](ModelWriter& w)
                   {
                       Bytes mesh = w.Mesh(2, {0, 1, 1, 0});
                       const std::uint32_t insideTheHead = 12;
                       std::memcpy(mesh.data() + 16, &insideTheHead, 4);
                       w.Chunk("TMSH", mesh);
                   }}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

// Byte-swapped meshes, each one "TMSH" chunk written big-endian, whose arrays lie over the mesh's head or
// each other: reversing an array in place there would change a count after it was checked.
struct OverlapCase
{
    const char* name;
    Bytes bytes;
};

class OverlappingMesh : public ::testing::TestWithParam<OverlapCase>
{
};

TEST_P(OverlappingMesh, IsRefusedBeforeAnyArrayIsReversed)
{
    Bytes bytes = GetParam().bytes;
    Vorn::CollisionModel model;
    TestSupport::LogCapture log;
    bool whole = true;
    EXPECT_TRUE(Load(bytes, model, &whole, true));
    EXPECT_FALSE(whole);
    EXPECT_EQ(log.Text(), "ERROR> Damaged collision model: the chunk at byte 0 holds a mesh whose arrays "
                          "overlap its head or each other\n");
    ASSERT_TRUE(model.m_Meshes.empty());
}

// The bytes of a literal, without its terminator.
template <std::size_t N> Bytes Text(const char (&text)[N])
{
    return Bytes(text, text + N - 1);
}

INSTANTIATE_TEST_SUITE_P(
    CollisionModel, OverlappingMesh,
    ::testing::Values(
        // Reversed, the two triangles at offset 3 turn the triangle count of 2 into 50 331 648.
        OverlapCase{"TrianglesOverTheTriangleCount",
                    Text("HSMT\0\0\0\x25\0\0\0\0\0\0\0\0" // chunk header, 37 bytes long
                         "\0\0\0\0\0\0\0\0\0\0\0\0"       // not used, no vertices
                         "\0\0\0\x02\0\0\0\x03"           // two triangles at offset 3
                         "\0")},
        // Reversed, the triangle at offset 1 moves a byte of the first field into the vertex count.
        OverlapCase{"TriangleOverTheVertexCount",
                    Text("HSMT\0\0\0\x25\0\0\0\0\0\0\0\0" // chunk header, 37 bytes long
                         "\xFF\0\0\0"                     // not used
                         "\0\0\0\0\0\0\0\x14"             // no vertex, at offset 20
                         "\0\0\0\x01\0\0\0\x01"           // one triangle at offset 1
                         "\0")},
        OverlapCase{"TriangleInsideTheVertices",
                    Text("HSMT\0\0\0\x44\0\0\0\0\0\0\0\0" // chunk header, 68 bytes long
                         "\0\0\0\0"                       // not used
                         "\0\0\0\x01\0\0\0\x14"           // one vertex at offset 20
                         "\0\0\0\x01\0\0\0\x2C"           // one triangle at offset 44
                         "\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0")}),
    [](const ::testing::TestParamInfo<OverlapCase>& info) { return std::string(info.param.name); });

TEST(CollisionModel, EveryTruncationReadsAPrefixAndStaysInside)
{
    const ModelWriter writer = FullModel();
    const Bytes& full = writer.GetBytes();
    const std::vector<std::size_t>& starts = writer.GetChunkStarts();
    for (std::size_t size = 0; size < full.size(); ++size)
    {
        SCOPED_TRACE("size " + std::to_string(size));
        // An exact copy of the prefix, so the sanitizer build sees any read past it.
        Bytes bytes(full.begin(), full.begin() + size);
        // Data that ends between chunks is a model without "END.", read whole.
        const bool onBoundary = size == 0 || std::find(starts.begin(), starts.end(), size) != starts.end();
        Vorn::CollisionModel model;
        TestSupport::LogCapture log;
        bool readWhole = !onBoundary;
        EXPECT_TRUE(Load(bytes, model, &readWhole));
        EXPECT_EQ(readWhole, onBoundary);
        EXPECT_EQ(CountLines(log.Text()), onBoundary ? 0 : 1) << log.Text();
        // Chunks 1 and 4 are spheres, 3 the box, 5 the mesh: a record stays when its chunk is whole.
        const auto whole = [&](std::size_t chunk)
        { return chunk + 1 < starts.size() && starts[chunk + 1] <= size; };
        EXPECT_EQ(model.m_Spheres.size(), std::size_t(whole(1)) + std::size_t(whole(4)));
        EXPECT_EQ(model.m_Boxes.size(), std::size_t(whole(3)));
        EXPECT_EQ(model.m_Meshes.size(), std::size_t(whole(5)));
        if (whole(1))
        {
            EXPECT_EQ(model.m_Spheres[0].GetSize(), 4.0f);
        }
    }
}

// A stream that keeps its bytes elsewhere (a file) cannot be read in place.
class FileLikeStream : public System::IDataStream
{
public:
    std::uint64_t Read(void*, std::uint64_t) override { return 0; }
    std::uint64_t Write(const void*, std::uint64_t) override { return 0; }
    bool Seek(std::int64_t, int) override { return false; }
    std::uint64_t Tell() const override { return 0; }
    std::uint64_t GetSize() const override { return 64; }
    bool IsOpen() const override { return true; }
    void Close() override {}
    const char* GetName() const override { return "model.meshcol"; }
};

TEST(CollisionModel, RefusesAStreamNotInMemory)
{
    FileLikeStream stream;
    Vorn::CollisionModel model;
    TestSupport::LogCapture log;
    bool whole = true;
    EXPECT_FALSE(Vorn::LoadCollisionModel(stream, model, &whole));
    EXPECT_FALSE(whole);
    EXPECT_EQ(log.Text(), "ERROR> Collision model stream 'model.meshcol' is not in memory\n");
}

} // namespace
} // namespace GameTest
