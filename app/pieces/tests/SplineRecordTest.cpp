/*
 * Pins down the binary record of a spline byte by byte, for writing and for reading. RecordBytes
 * builds expected streams by hand, GoldenRecord lays out the current format and OldRecord the
 * earlier ones, and FillSpline gives the matching spline. The round trip covers both byte orders
 * and two start offsets. The remaining tests feed the reader old versions, every shortened length
 * and false counts, and check what it keeps. The seed is handed out only when the whole record was
 * read.
 */
#include "System/MemoryStream.h"
#include "TestSupport/LogCapture.h"
#include "Vorn/Spline.h"
#include "Vorn/SplineRecord.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace Vorn
{
namespace
{

// A record laid out by hand, word by word, in either byte order; offset is where it starts in its
// stream, which decides the padding before the node vectors.
class RecordBytes
{
public:
    // The stream begins with offset zero bytes that are not part of the record but do count for
    // the padding.
    RecordBytes(bool swapped, size_t offset) : m_Swapped(swapped), m_Bytes(offset, 0) {}

    RecordBytes& Word(std::uint32_t word)
    {
        // Unswapped, the low byte goes first: 0x12345678 becomes 78 56 34 12. Swapped, the shifts
        // run from 24 down to 0 and give 12 34 56 78.
        for (int i = 0; i < 4; ++i)
            m_Bytes.push_back(static_cast<unsigned char>(word >> (m_Swapped ? 24 - 8 * i : 8 * i)));
        return *this;
    }
    RecordBytes& Float(float value)
    {
        std::uint32_t word;
        // Copies the bits of the float into a word, so floats go through the same byte order as
        // integers.
        std::memcpy(&word, &value, 4);
        return Word(word);
    }
    RecordBytes& Vector(float x, float y, float z, float w = 0.0f)
    {
        return Float(x).Float(y).Float(z).Float(w);
    }
    RecordBytes& Byte(unsigned char byte)
    {
        m_Bytes.push_back(byte);
        return *this;
    }
    RecordBytes& Pad()
    {
        // Pads by the position in the stream, not in the record. After the 10 bytes of a two-node
        // header this adds 6 bytes at offset 0 and 2 at offset 4.
        while (m_Bytes.size() % 16 != 0)
            m_Bytes.push_back(0);
        return *this;
    }
    std::vector<unsigned char>& Bytes() { return m_Bytes; }

private:
    bool m_Swapped;
    std::vector<unsigned char> m_Bytes;
};

// Two nodes, the second with a fourth word, and two decorations.
void FillSpline(Spline& spline)
{
    SplineNode* first = spline.AppendNode();
    first->Position = Math::Vec3(1, 2, 0);
    first->InHandle = Math::Vec3(-1, 0, 0);
    first->OutHandle = Math::Vec3(3, 0, 0);
    first->TangentMode = STM_Auto;
    SplineNode* second = spline.AppendNode();
    second->Position = Math::Vec3(10, -2, 0.5f);
    // A value other than 0 in the fourth word shows that all 16 bytes of a vector are written and
    // read back.
    second->Position.w = 7.0f;
    second->InHandle = Math::Vec3(0, -4, 0);
    second->OutHandle = Math::Vec3(0, 5, 0);
    second->DepthScale = 0.5f;
    second->ThicknessScale = 2.0f;
    second->Torsion = 0.25f;
    second->TangentMode = STM_Free;
    // The values differ from the defaults, so a field that was skipped or read in the wrong order
    // is noticed.
    spline.Decorations.push_back(
        SplineDecorationInstance{0xABCD, 0.25f, true, Math::Vec3(1, 2, 3), 0.5f, 1.5f});
    spline.Decorations.push_back(SplineDecorationInstance{7, 0.75f, false, Math::Vec3(1, 1, 1), 0.0f, 0.0f});
}

// The record of FillSpline with seed 0x12345678, version 8.
RecordBytes GoldenRecord(bool swapped, size_t offset)
{
    RecordBytes record(swapped, offset);
    // The low half of the first word is the version. The mode bytes of all nodes come together
    // after the count, before the padding, and not with their nodes.
    record.Word(0xFB230008).Word(2).Byte(2).Byte(1).Pad();
    // A node takes 60 bytes: three vectors of 16 and three floats.
    record.Vector(1, 2, 0).Vector(-1, 0, 0).Vector(3, 0, 0).Float(1).Float(1).Float(0);
    record.Vector(10, -2, 0.5f, 7).Vector(0, -4, 0).Vector(0, 5, 0).Float(0.5f).Float(2).Float(0.25f);
    record.Word(2);
    // A decoration takes 29 bytes with its flag last, so the words after it are not aligned and no
    // padding follows.
    record.Word(0xABCD).Float(0.25f).Float(1).Float(2).Float(3).Float(0.5f).Float(1.5f).Byte(1);
    record.Word(7).Float(0.75f).Float(1).Float(1).Float(1).Float(0).Float(0).Byte(0);
    record.Word(0x12345678).Word(0xFB2301C4);
    return record;
}

void ExpectSameSpline(const Spline& actual, const Spline& expected)
{
    // A fatal failure returns from this helper, so the loop never indexes past the shorter list.
    ASSERT_EQ(actual.Nodes.size(), expected.Nodes.size());
    for (size_t i = 0; i < expected.Nodes.size(); ++i)
    {
        const SplineNode& a = actual.Nodes[i];
        const SplineNode& e = expected.Nodes[i];
        // Compares the bytes, which includes the fourth word and tells 0 from -0.
        EXPECT_EQ(std::memcmp(&a.Position, &e.Position, sizeof(Math::Vec3)), 0) << i;
        EXPECT_EQ(std::memcmp(&a.InHandle, &e.InHandle, sizeof(Math::Vec3)), 0) << i;
        EXPECT_EQ(std::memcmp(&a.OutHandle, &e.OutHandle, sizeof(Math::Vec3)), 0) << i;
        EXPECT_EQ(a.DepthScale, e.DepthScale);
        EXPECT_EQ(a.ThicknessScale, e.ThicknessScale);
        EXPECT_EQ(a.Torsion, e.Torsion);
        EXPECT_EQ(a.TangentMode, e.TangentMode);
    }
    ASSERT_EQ(actual.Decorations.size(), expected.Decorations.size());
    for (size_t i = 0; i < expected.Decorations.size(); ++i)
    {
        const SplineDecorationInstance& a = actual.Decorations[i];
        const SplineDecorationInstance& e = expected.Decorations[i];
        EXPECT_EQ(a.MeshId, e.MeshId);
        EXPECT_EQ(a.ArcPosition, e.ArcPosition);
        EXPECT_EQ(a.KeepOrientation, e.KeepOrientation);
        EXPECT_EQ(a.Scale.x, e.Scale.x);
        EXPECT_EQ(a.Scale.y, e.Scale.y);
        EXPECT_EQ(a.Scale.z, e.Scale.z);
        EXPECT_EQ(a.DepthOffset, e.DepthOffset);
        EXPECT_EQ(a.Rotation, e.Rotation);
    }
}

TEST(SplineRecordTest, WritesTheGoldenBytesAndReadsThemBack)
{
    Spline spline;
    FillSpline(spline);
    for (const bool swapped : {false, true})
    {
        for (const size_t offset : {size_t(0), size_t(4)})
        {
            SCOPED_TRACE(testing::Message() << (swapped ? "swapped" : "native") << " at offset " << offset);
            RecordBytes golden = GoldenRecord(swapped, offset);
            // The filler is unlike the expected padding, so padding the writer skipped instead of
            // setting to zero would show.
            std::vector<unsigned char> block(golden.Bytes().size(), 0xEE);
            System::MemoryStream out(block.data(), block.size(), swapped);
            out.Seek(static_cast<std::int64_t>(offset), System::IDataStream::SeekStart);
            ASSERT_TRUE(WriteSplineRecord(out, spline, 0x12345678));
            EXPECT_EQ(out.Tell(), block.size());
            // The bytes before the offset were never written and still hold the filler; they are
            // set to the zeros of the golden stream.
            std::fill(block.begin(), block.begin() + offset, 0);
            EXPECT_EQ(block, golden.Bytes());

            System::MemoryStream in(block.data(), block.size(), swapped);
            in.Seek(static_cast<std::int64_t>(offset), System::IDataStream::SeekStart);
            Spline read;
            std::uint32_t seed = 0;
            ASSERT_TRUE(ReadSplineRecord(in, read, seed));
            EXPECT_EQ(seed, 0x12345678u);
            EXPECT_EQ(in.Tell(), block.size());
            ExpectSameSpline(read, spline);
        }
    }
}

// The record of one node at (1, 2) with out handle (3, 4), by version; decorations of version 6 up.
RecordBytes OldRecord(std::uint32_t version)
{
    RecordBytes record(false, 0);
    // Version 3, for example, gives the first word 0xFB230003.
    record.Word(0xFB230000 | version).Word(1);
    // Before version 4 there is neither a mode byte nor padding, so the first vector starts at
    // byte 8 and not at 16.
    if (version >= 4)
        record.Byte(1).Pad();
    record.Vector(1, 2, 0);
    if (version >= 3)
        record.Vector(-5, 0, 0);
    record.Vector(3, 4, 0);
    if (version >= 5)
        record.Float(0.5f).Float(2).Float(0.3f);
    if (version >= 6)
    {
        record.Word(1).Word(9).Float(0.4f);
        if (version >= 7)
            record.Float(2).Float(3).Float(4);
        if (version >= 8)
            record.Float(0.6f).Float(0.7f);
        // Tested apart from the scale because the flag stays last in the record, after the two
        // floats that version 8 put in between.
        if (version >= 7)
            record.Byte(1);
    }
    if (version >= 2)
        record.Word(77);
    record.Word(0xFB2301C4);
    return record;
}

TEST(SplineRecordTest, OlderVersionsReadWithTheirDefaults)
{
    for (std::uint32_t version = 1; version <= 9; ++version)
    {
        SCOPED_TRACE(testing::Message() << "version " << version);
        // Version 9 uses the layout of version 8 and only its version byte is changed afterwards.
        RecordBytes record = OldRecord(version > 8 ? 8 : version);
        if (version > 8)
            record.Bytes()[0] = static_cast<unsigned char>(version); // a newer version reads as 8
        System::MemoryStream in(record.Bytes().data(), record.Bytes().size(), false);
        Spline spline;
        // A starting value of 5 shows that version 1, which has no seed, leaves the caller's value
        // alone.
        std::uint32_t seed = 5;
        ASSERT_TRUE(ReadSplineRecord(in, spline, seed));
        EXPECT_EQ(in.Tell(), record.Bytes().size());
        EXPECT_EQ(seed, version >= 2 ? 77u : 5u);
        ASSERT_EQ(spline.Nodes.size(), 1u);
        const SplineNode& node = spline.Nodes[0];
        EXPECT_EQ(node.TangentMode, version >= 4 ? STM_Free : STM_Aligned);
        EXPECT_EQ(node.OutHandle.x, 3.0f);
        // Without a stored in handle the out handle is mirrored: (3, 4) gives (-3, -4).
        EXPECT_EQ(node.InHandle.x, version >= 3 ? -5.0f : -3.0f);
        EXPECT_EQ(node.InHandle.y, version >= 3 ? 0.0f : -4.0f);
        EXPECT_EQ(node.DepthScale, version >= 5 ? 0.5f : 1.0f);
        EXPECT_EQ(node.ThicknessScale, version >= 5 ? 2.0f : 1.0f);
        EXPECT_EQ(node.Torsion, version >= 5 ? 0.3f : 0.0f);
        ASSERT_EQ(spline.Decorations.size(), version >= 6 ? 1u : 0u);
        if (version >= 6)
        {
            const SplineDecorationInstance& decoration = spline.Decorations[0];
            EXPECT_EQ(decoration.MeshId, 9u);
            EXPECT_EQ(decoration.ArcPosition, 0.4f);
            EXPECT_EQ(decoration.Scale.y, version >= 7 ? 3.0f : 1.0f);
            // Version 6 has no flag, and a decoration read from it does not keep its orientation.
            EXPECT_EQ(decoration.KeepOrientation, version >= 7);
            EXPECT_EQ(decoration.DepthOffset, version >= 8 ? 0.6f : 0.0f);
            EXPECT_EQ(decoration.Rotation, version >= 8 ? 0.7f : 0.0f);
        }
    }
}

TEST(SplineRecordTest, EveryCutStopsWithOneErrorKeepingWhatWasReadWhole)
{
    Spline spline;
    FillSpline(spline);
    RecordBytes golden = GoldenRecord(false, 0);
    const std::vector<unsigned char>& whole = golden.Bytes();
    // Stops one byte short of the whole record, so every length tried has to fail, even the one
    // that lacks only the last byte of the end mark.
    for (size_t size = 0; size < whole.size(); ++size)
    {
        SCOPED_TRACE(testing::Message() << size << " of " << whole.size() << " bytes");
        std::vector<unsigned char> cut(whole.begin(), whole.begin() + size);
        System::MemoryStream in(cut.data(), cut.size(), false);
        Spline read;
        // A node left from before must be gone after the read, even with no data: kept next to the
        // read ones it would fail the comparison.
        read.AppendNode();
        std::uint32_t seed = 5;
        TestSupport::LogCapture log;
        EXPECT_FALSE(ReadSplineRecord(in, read, seed));
        EXPECT_EQ(log.Count("ERROR> "), 1) << log.Text();
        // The seed stays 5 even when its own four bytes are there and only the end mark after them
        // is cut.
        EXPECT_EQ(seed, 5u);
        // What was read whole before the cut stays, as it was written.
        const size_t nodesEnd = 16 + 2 * 60;
        ASSERT_LE(read.Nodes.size(), 2u);
        if (size >= nodesEnd)
        {
            EXPECT_EQ(read.Nodes.size(), 2u);
        }
        ASSERT_LE(read.Decorations.size(), 2u);
        Spline kept;
        FillSpline(kept);
        // The expected spline is cut to the counts that were read, so what was kept must be the
        // beginning of the original without a half-read entry.
        kept.Nodes.resize(read.Nodes.size());
        kept.Decorations.resize(read.Decorations.size());
        ExpectSameSpline(read, kept);
    }
}

TEST(SplineRecordTest, LyingCountsStopBeforeReadingPastTheData)
{
    Spline spline;
    FillSpline(spline);
    const struct
    {
        const char* name;
        size_t countOffset;
        std::uint32_t count;
        size_t nodesKept;
    } cases[] = {
        {"node count", 4, 0x40000000, 0},
        {"node count just past the data", 4, 4, 0},
        {"decoration count", 4 + 4 + 2 + 6 + 2 * 60, 0xFFFFFFFF, 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        RecordBytes golden = GoldenRecord(false, 0);
        std::vector<unsigned char>& bytes = golden.Bytes();
        std::memcpy(&bytes[c.countOffset], &c.count, 4);
        System::MemoryStream in(bytes.data(), bytes.size(), false);
        Spline read;
        std::uint32_t seed = 5;
        TestSupport::LogCapture log;
        EXPECT_FALSE(ReadSplineRecord(in, read, seed));
        EXPECT_EQ(log.Count("ERROR> "), 1) << log.Text();
        EXPECT_EQ(read.Nodes.size(), c.nodesKept);
        EXPECT_TRUE(read.Decorations.empty());
        EXPECT_EQ(seed, 5u);
    }
}

} // namespace
} // namespace Vorn
