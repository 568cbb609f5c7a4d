/*
 * Checks the mesh writer on the bytes it makes. One test spells out a whole file by hand; others
 * walk the chunks by their lengths or compare the offsets in LevelLayout with what stands there.
 * The parameterised test at the end writes the skinned level sound and damaged, then hands both,
 * with the sound layout, to the check of one row in kDamageCases.
 */
#include "ExampleLevels.h"

#include "MeshWriter/MeshWriter.h"
#include "System/FileAccessor.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using MeshWriter::Damage;
using MeshWriter::LevelLayout;
using Bytes = std::vector<std::uint8_t>;

namespace
{

// Copies instead of casting because words may stand at any offset, such as the length at 574 in
// the worked example. The caller keeps all four bytes inside the data.
std::uint32_t U32At(const Bytes& bytes, std::size_t offset)
{
    std::uint32_t value = 0;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

std::string TagAt(const Bytes& bytes, std::size_t offset)
{
    return std::string(reinterpret_cast<const char*>(bytes.data() + offset), 4);
}

// The tags of the chunks from `offset`, each found at the previous one's start plus its length, up
// to an "END." chunk, the end of the data or `limit`.
std::vector<std::string> WalkChunks(const Bytes& bytes, std::size_t offset, std::size_t limit)
{
    std::vector<std::string> tags;
    // A whole 16-byte header must fit before it is read. The cap of 32 tags ends the walk on
    // damaged lengths that would otherwise give a very long list.
    while (offset + 16 <= std::min(bytes.size(), limit) && tags.size() < 32)
    {
        tags.push_back(TagAt(bytes, offset));
        const std::uint32_t length = U32At(bytes, offset + 4);
        // The tag is already in the list, so "END." is reported too. A length below the header's
        // 16 would move the walk into the same header, or with zero leave it in place.
        if (tags.back() == "END." || length < 16)
            break;
        offset += length;
    }
    return tags;
}

std::vector<std::string> TopLevelTags(const Bytes& bytes)
{
    return WalkChunks(bytes, 0, bytes.size());
}

// The nested chunks of the "MESH" chunk at `mesh`: after the two words, a pad to 16 and the bounds.
std::vector<std::string> NestedTags(const Bytes& bytes, std::size_t mesh)
{
    // For a mesh at 204: 16 of header and 8 of words reach 228, the round-up gives 240 for the
    // bounds, and their 80 bytes lead to the first nested chunk at 320.
    const std::size_t first = (mesh + 16 + 8 + 15) / 16 * 16 + 80;
    // The limit is the mesh chunk's own end, so a missing nested "END." stops the walk there
    // instead of letting it run on into the next top-level chunk.
    return WalkChunks(bytes, first, mesh + U32At(bytes, mesh + 4));
}

void Put32(Bytes& bytes, std::size_t offset, std::uint32_t value)
{
    std::memcpy(bytes.data() + offset, &value, 4);
}

void PutText(Bytes& bytes, std::size_t offset, const char* text)
{
    // strlen leaves the terminator out, so a four-letter tag does not touch the length word after
    // it.
    std::memcpy(bytes.data() + offset, text, std::strlen(text));
}

void PutFloats(Bytes& bytes, std::size_t offset, const std::vector<float>& values)
{
    std::memcpy(bytes.data() + offset, values.data(), values.size() * sizeof(float));
}

void PutBounds(Bytes& bytes, std::size_t offset)
{
    // Min (0, 0, 0, 1), max (1, 1, 0, 1), sphere ((0.5, 0.5, 0, 0), 0.75), cylinder (0.5, 0, 0.5, 0, 1).
    PutFloats(bytes, offset, {0, 0, 0, 1, 1, 1, 0, 1, 0.5f, 0.5f, 0, 0, 0.75f, 0.5f, 0, 0.5f, 0, 1});
}

} // namespace

// The format's worked example, field by field at the offsets the format gives.
TEST(MeshWriter, WritesTheWorkedExampleByteForByte)
{
    // Starts as zeros, so whatever is not set below, the pads and the empty slots among it, is
    // also checked to be zero.
    Bytes expected(602, 0);
    PutText(expected, 0, "HEAD");
    // Lengths count the header: 16 + 4 for the distance, so the next chunk starts at 20.
    Put32(expected, 4, 20);
    PutFloats(expected, 16, {100.0f});
    PutText(expected, 20, "MTRL");
    // 16 of header, 4 of count and a 164-byte record: 20 + 184 = 204, the start of "MESH".
    Put32(expected, 24, 184);
    Put32(expected, 36, 1);
    PutText(expected, 40, "rock");
    // The shading words of a default source record, then its flags (0).
    Put32(expected, 40 + 132, 0xFFFFFFFF);
    Put32(expected, 40 + 136, 0xFFFFFFFF);
    Put32(expected, 40 + 140, 0xFFFFFFFF);
    PutText(expected, 200, "ROCK");
    PutText(expected, 204, "MESH");
    Put32(expected, 208, 382);
    Put32(expected, 220, 1);
    PutBounds(expected, 240);
    PutText(expected, 320, "SMSH");
    // 320 + 250 = 570, where the nested "END." stands; no pad comes between, though 570 is not a
    // multiple of four.
    Put32(expected, 324, 250);
    PutBounds(expected, 336);
    PutText(expected, 416, "TRI0");
    Put32(expected, 420, 0);
    Put32(expected, 424, 0);
    // Vertex buffer header: element slot, 2 elements, stride 24, 3 vertices, data slot, unread word.
    Put32(expected, 432, 2 | (24u << 16));
    Put32(expected, 436, 3);
    // Elements: stream 0, offset, type 2, method 0, usage, usage index 0.
    Put32(expected, 448, 0);
    // Four single bytes, lowest first: type 2, method 0, usage 0 for the position, usage index 0.
    // The normal's word at 460 has usage 3 instead.
    Put32(expected, 452, 0x00000002);
    Put32(expected, 456, 12u << 16);
    Put32(expected, 460, 0x00030002);
    PutFloats(expected, 464, {0, 0, 0, 0, 0, -1, 0, 1, 0, 0, 0, -1, 1, 1, 0, 0, 0, -1});
    // The 72 bytes of vertices end at 536. The batch count stands there, then the 20-byte batch
    // header, whose last word stays zero.
    Put32(expected, 536, 1);
    Put32(expected, 540, 4);
    Put32(expected, 544, 1);
    Put32(expected, 548, 101);
    Put32(expected, 552, 3);
    Put32(expected, 560, 0x00010000);
    Put32(expected, 564, 2); // the third index, then the cluster count 0 from 566
    PutText(expected, 570, "END.");
    Put32(expected, 574, 16);
    PutText(expected, 586, "END.");
    Put32(expected, 590, 16);

    const Bytes written = MeshWriter::WriteLevel(MeshWriterTest::MinimalRigidLevel());
    // The loop below indexes both buffers, so a different size must end the test here.
    ASSERT_EQ(written.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(written[i], expected[i]) << "byte " << i;
}

TEST(MeshWriter, ChunksFollowEachOtherInTheFormatsOrder)
{
    const MeshWriter::LevelDesc level = MeshWriterTest::SkinnedLevel();
    Bytes bytes;
    const LevelLayout layout = MeshWriter::AppendLevel(bytes, level);
    EXPECT_EQ(TopLevelTags(bytes),
              (std::vector<std::string>{"HEAD", "MTRL", "SKEL", "MESH", "CSTR", "TAGS", "END."}));
    ASSERT_EQ(layout.chunks.size(), 7u);
    // Each length reaches exactly to the next header, so padding counts in the length of the chunk
    // before it.
    for (std::size_t c = 0; c + 1 < layout.chunks.size(); ++c)
        EXPECT_EQ(layout.chunks[c].offset + U32At(bytes, layout.chunks[c].offset + 4),
                  layout.chunks[c + 1].offset);
    EXPECT_EQ(layout.chunks.back().offset + 16, bytes.size());
    EXPECT_EQ(NestedTags(bytes, layout.ChunkOffset(New3D::MeshChunk::Mesh)),
              (std::vector<std::string>{"SMSH", "END."}));

    // The images sit at payloads that are multiples of 16, byte for byte.
    for (const auto& [tag, image] : {std::pair{New3D::MeshChunk::Skeleton, level.skeleton},
                                     std::pair{New3D::MeshChunk::Constraints, level.constraints}})
    {
        const std::size_t payload = layout.ChunkOffset(tag) + 16;
        EXPECT_EQ(payload % 16, 0u);
        EXPECT_TRUE(std::equal(image.begin(), image.end(), bytes.begin() + payload));
    }
    EXPECT_EQ(U32At(bytes, layout.materialCount), 2u);
    EXPECT_EQ(U32At(bytes, layout.tagCount), 2u);
    // A tag record starts right after the count; its name follows the 64 bytes of the matrix.
    EXPECT_EQ(TagAt(bytes, layout.tagCount + 4 + 64), "HAND");
}

TEST(MeshWriter, PalettesAndBatchesStartAtMultiplesOfFour)
{
    MeshWriter::LevelDesc level = MeshWriterTest::SkinnedLevel();
    // Odd index counts leave the next record two bytes short of a multiple of four.
    level.subMeshes[0].batches[0] = MeshWriterTest::TriangleList16({0, 1, 2});
    Bytes bytes;
    const LevelLayout layout = MeshWriter::AppendLevel(bytes, level);
    const MeshWriter::SubMeshLayout& subMesh = layout.subMeshes.at(0);
    ASSERT_EQ(subMesh.batchHeaders.size(), 2u);
    EXPECT_EQ(subMesh.batchHeaders[1], subMesh.batchHeaders[0] + 20 + 6 + 2);
    // The cluster count stands right after the last indices, the palettes after a pad.
    EXPECT_EQ(subMesh.paletteCount, subMesh.batchHeaders[1] + 20 + 6);
    EXPECT_EQ(U32At(bytes, subMesh.paletteCount), 2u);
    ASSERT_EQ(subMesh.palettes.size(), 2u);
    EXPECT_EQ(subMesh.palettes[0], subMesh.paletteCount + 4 + 2);
    // A palette is three words and then its entries: 12 + 2 * 8 = 28 bytes.
    EXPECT_EQ(subMesh.palettes[1], subMesh.palettes[0] + 12 + 2 * 8);
    const auto* palette = reinterpret_cast<const New3D::SkinPalette*>(bytes.data() + subMesh.palettes[1]);
    EXPECT_EQ(palette->BatchCount, 1u);
    EXPECT_EQ(palette->BonesPerVertex, 2u);
    EXPECT_EQ(palette->GetEntry(1).Bone, 2u);
    EXPECT_EQ(palette->GetEntry(1).Slot, 1u);
}

TEST(MeshWriter, AppendedLevelsStartAtMultiplesOfSixteen)
{
    Bytes bytes(5, 0xAB);
    const LevelLayout layout = MeshWriter::AppendLevel(bytes, MeshWriterTest::MinimalRigidLevel());
    EXPECT_EQ(layout.start, 16u);
    EXPECT_EQ(layout.end, bytes.size());
    EXPECT_EQ(bytes[5], 0);
    EXPECT_EQ(bytes[15], 0);
    // Pads count from the stream: the level's bytes are the file's, moved by 16.
    const Bytes alone = MeshWriter::WriteLevel(MeshWriterTest::MinimalRigidLevel());
    EXPECT_TRUE(std::equal(alone.begin(), alone.end(), bytes.begin() + 16));
}

TEST(MeshWriter, WritesTheLevelsOfASetThroughTheFileAccessor)
{
    TestSupport::LogCapture log;
    TestSupport::ScratchFolder folder;
    // WriteLodSet is given no accessor, so the instance has to exist and have its mount before the
    // call.
    System::FileAccessor& files = System::FileAccessor::CreateInst();
    ASSERT_TRUE(
        files.Mount("@", folder.Path().c_str(), System::FileAccessor::Read | System::FileAccessor::Write));
    const std::vector<MeshWriter::LevelDesc> levels = {MeshWriterTest::MinimalRigidLevel(),
                                                       MeshWriterTest::SkinnedLevel()};
    EXPECT_TRUE(MeshWriter::WriteLodSet("@/meshes/rock", levels));
    System::FileAccessor::DestroyInst();
    for (std::size_t level = 0; level < levels.size(); ++level)
    {
        const Bytes expected = MeshWriter::WriteLevel(levels[level]);
        // Level 0 has no number in its file name; level 1 gets "_1".
        const std::string file = folder.ReadFile(level == 0 ? "meshes/rock.meshdx" : "meshes/rock_1.meshdx");
        EXPECT_EQ(Bytes(file.begin(), file.end()), expected) << "level " << level;
    }
    EXPECT_FALSE(MeshWriter::WriteLodSet("@/meshes/rock", levels)); // no file accessor any more
}

namespace
{

struct DamageCase
{
    Damage damage;
    // Becomes part of the test's name, so it must be unique and hold nothing but letters, digits
    // and underscores.
    const char* name;
    // Checks the damaged bytes against the sound ones and their layout.
    std::function<void(const Bytes& damaged, const Bytes& sound, const LevelLayout& layout)> check;
};

// GoogleTest finds this by its name and argument type; without it a failure would print the raw
// bytes of the struct.
void PrintTo(const DamageCase& c, std::ostream* out)
{
    *out << c.name;
}

const MeshWriter::SubMeshLayout& First(const LevelLayout& layout)
{
    return layout.subMeshes.at(0);
}

std::size_t Mesh(const LevelLayout& layout)
{
    return layout.ChunkOffset(New3D::MeshChunk::Mesh);
}

// Expects one changed word in data of the same size. A damage that touches only two bytes, such as
// ElementCountPastChunk, is still given as the full word around them.
void ExpectWord(const Bytes& damaged, const Bytes& sound, std::size_t offset, std::uint32_t value)
{
    EXPECT_EQ(U32At(damaged, offset), value);
    // Nothing else changed.
    Bytes restored = damaged;
    std::memcpy(restored.data() + offset, sound.data() + offset, 4);
    EXPECT_EQ(restored, sound);
}

const std::vector<std::string> kAllChunks = {"HEAD", "MTRL", "SKEL", "MESH", "CSTR", "TAGS", "END."};

// The expected numbers follow from SkinnedLevel: 2 materials, 1 sub-mesh, stride 52, and 2 batches
// of 3 indices each. So the material number becomes 2, the sub-mesh counts 0 and 2, the primitive
// count 4 and the palette's batch count 3. In the two element rows 52 sits in the high half of the
// word, once as the untouched stride and once as the new offset. A new damage needs a row here to
// be tested.
const DamageCase kDamageCases[] = {
    {Damage::CutInsideSubMesh, "CutInsideSubMesh",
     [](const Bytes& damaged, const Bytes& sound, const LevelLayout& layout)
     {
         // The vertex header's 20 bytes and 4 more. The size is settled before the comparison
         // reads as many sound bytes.
         ASSERT_EQ(damaged.size(), First(layout).vertexHeader + 24);
         EXPECT_TRUE(std::equal(damaged.begin(), damaged.end(), sound.begin()));
     }},
    {Damage::MeshLengthZero, "MeshLengthZero",
     [](const Bytes& damaged, const Bytes& sound, const LevelLayout& layout)
     { ExpectWord(damaged, sound, Mesh(layout) + 4, 0); }},
    {Damage::MeshLengthBelowHeader, "MeshLengthBelowHeader",
     [](const Bytes& damaged, const Bytes& sound, const LevelLayout& layout)
     { ExpectWord(damaged, sound, Mesh(layout) + 4, 8); }},
    {Damage::MeshLengthPastEnd, "MeshLengthPastEnd",
     [](const Bytes& damaged, const Bytes& sound, const LevelLayout& layout)
     { ExpectWord(damaged, sound, Mesh(layout) + 4, std::uint32_t(sound.size() - Mesh(layout) + 4096)); }},
    {Damage::NoHead, "NoHead",
     [](const Bytes& damaged, const Bytes&, const LevelLayout&)
     {
         // Offsets of the sound layout no longer fit once the first chunk is gone, so only the
         // sequence is compared.
         EXPECT_EQ(TopLevelTags(damaged),
                   (std::vector<std::string>{"MTRL", "SKEL", "MESH", "CSTR", "TAGS", "END."}));
     }},
    {Damage::MeshBeforeHead, "MeshBeforeHead",
     [](const Bytes& damaged, const Bytes&, const LevelLayout&)
     {
         EXPECT_EQ(TopLevelTags(damaged),
                   (std::vector<std::string>{"MESH", "HEAD", "MTRL", "SKEL", "CSTR", "TAGS", "END."}));
     }},
    {Damage::NoEnd, "NoEnd",
     [](const Bytes& damaged, const Bytes& sound, const LevelLayout&)
     {
         EXPECT_EQ(TopLevelTags(damaged),
                   (std::vector<std::string>{"HEAD", "MTRL", "SKEL", "MESH", "CSTR", "TAGS"}));
         EXPECT_EQ(damaged.size() + 16, sound.size());
     }},
    {Damage::NoNestedEnd, "NoNestedEnd",
     [](const Bytes& damaged, const Bytes& sound, const LevelLayout& layout)
     {
         // The top-level walk finds every chunk only if the mesh's length shrank with its missing
         // nested header.
         EXPECT_EQ(TopLevelTags(damaged), kAllChunks);
         EXPECT_EQ(NestedTags(damaged, Mesh(layout)), std::vector<std::string>{"SMSH"});
         // Losing exactly 16 bytes leaves the later pads to multiples of 16 unchanged.
         EXPECT_EQ(damaged.size() + 16, sound.size());
     }},
    {Damage::MaterialCountPastChunk, "MaterialCountPastChunk",
     [](const Bytes& damaged, const Bytes& sound, const LevelLayout& layout)
     { ExpectWord(damaged, sound, layout.materialCount, 0x10000000); }},
    {Damage::MaterialNumberPastList, "MaterialNumberPastList",
     [](const Bytes& damaged, const Bytes& sound, const LevelLayout& layout)
     { ExpectWord(damaged, sound, First(layout).materialNumber, 2); }},
    {Damage::MoreSubMeshesThanCount, "MoreSubMeshesThanCount",
     [](const Bytes& damaged, const Bytes& sound, const LevelLayout& layout)
     { ExpectWord(damaged, sound, layout.subMeshCount, 0); }},
    {Damage::FewerSubMeshesThanCount, "FewerSubMeshesThanCount",
     [](const Bytes& damaged, const Bytes& sound, const LevelLayout& layout)
     { ExpectWord(damaged, sound, layout.subMeshCount, 2); }},
    {Damage::ElementCountPastChunk, "ElementCountPastChunk",
     [](const Bytes& damaged, const Bytes& sound, const LevelLayout& layout)
     { ExpectWord(damaged, sound, First(layout).vertexHeader + 4, 0xFFFF | (52u << 16)); }},
    {Damage::VertexCountPastChunk, "VertexCountPastChunk",
     [](const Bytes& damaged, const Bytes& sound, const LevelLayout& layout)
     { ExpectWord(damaged, sound, First(layout).vertexHeader + 8, 0x10000000); }},
    {Damage::ElementPastStride, "ElementPastStride",
     [](const Bytes& damaged, const Bytes& sound, const LevelLayout& layout)
     { ExpectWord(damaged, sound, First(layout).vertexHeader + 20, 52u << 16); }},
    {Damage::UnknownIndexFormat, "UnknownIndexFormat",
     [](const Bytes& damaged, const Bytes& sound, const LevelLayout& layout)
     { ExpectWord(damaged, sound, First(layout).batchHeaders.at(0) + 8, 103); }},
    {Damage::IndexCountPastChunk, "IndexCountPastChunk",
     [](const Bytes& damaged, const Bytes& sound, const LevelLayout& layout)
     { ExpectWord(damaged, sound, First(layout).batchHeaders.at(0) + 12, 0x10000000); }},
    {Damage::PrimitivesPastIndices, "PrimitivesPastIndices",
     [](const Bytes& damaged, const Bytes& sound, const LevelLayout& layout)
     { ExpectWord(damaged, sound, First(layout).batchHeaders.at(0) + 4, 4); }},
    {Damage::BatchCountPastChunk, "BatchCountPastChunk",
     [](const Bytes& damaged, const Bytes& sound, const LevelLayout& layout)
     { ExpectWord(damaged, sound, First(layout).batchCount, 0x10000000); }},
    {Damage::PaletteCountPastChunk, "PaletteCountPastChunk",
     [](const Bytes& damaged, const Bytes& sound, const LevelLayout& layout)
     { ExpectWord(damaged, sound, First(layout).paletteCount, 0x10000000); }},
    {Damage::PaletteEntriesPastChunk, "PaletteEntriesPastChunk",
     [](const Bytes& damaged, const Bytes& sound, const LevelLayout& layout)
     { ExpectWord(damaged, sound, First(layout).palettes.at(0) + 4, 0x10000000); }},
    {Damage::BonesPerVertexOutOfRange, "BonesPerVertexOutOfRange",
     [](const Bytes& damaged, const Bytes& sound, const LevelLayout& layout)
     { ExpectWord(damaged, sound, First(layout).palettes.at(0) + 8, 5); }},
    {Damage::PaletteBatchesPastBatches, "PaletteBatchesPastBatches",
     [](const Bytes& damaged, const Bytes& sound, const LevelLayout& layout)
     { ExpectWord(damaged, sound, First(layout).palettes.at(0), 3); }},
    {Damage::TagCountPastChunk, "TagCountPastChunk",
     [](const Bytes& damaged, const Bytes& sound, const LevelLayout& layout)
     { ExpectWord(damaged, sound, layout.tagCount, 0x10000000); }},
};

class MeshDamageTest : public testing::TestWithParam<DamageCase>
{
};

} // namespace

TEST_P(MeshDamageTest, ChangesWhatItNames)
{
    const MeshWriter::LevelDesc level = MeshWriterTest::SkinnedLevel();
    Bytes sound;
    // The offsets come from the sound bytes. They hold in the damaged ones up to the first part
    // that was left out or moved.
    const LevelLayout layout = MeshWriter::AppendLevel(sound, level);
    const Bytes damaged = MeshWriter::WriteDamagedLevel(level, GetParam().damage);
    // ExpectWord alone would pass if the sound word already had the damaged value; this catches a
    // damage that changes nothing.
    EXPECT_NE(damaged, sound);
    GetParam().check(damaged, sound, layout);
}

// Takes each test's name from its row; by default the rows would be numbered.
INSTANTIATE_TEST_SUITE_P(EveryDamage, MeshDamageTest, testing::ValuesIn(kDamageCases),
                         [](const testing::TestParamInfo<DamageCase>& info)
                         { return std::string(info.param.name); });
