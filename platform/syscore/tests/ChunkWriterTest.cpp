/*
 * Checks the writer of nested chunks by reading the bytes back. A chunk is a 16-byte header (name,
 * length, the number given to BeginChunk, a zero word) and then its data. The length counts
 * header, data, nested chunks and padding, so it can be written back only when the chunk ends. The
 * last tests run the stream out of room and expect each failure to be reported.
 */
#include "System/ChunkWriter.h"
#include "System/FourCC.h"
#include "System/MemoryStream.h"
#include "TestSupport/FailingStream.h"
#include "TestSupport/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

// Copied out, since the offset may not suit a direct 32-bit read.
std::uint32_t WordAt(const unsigned char* block, size_t offset)
{
    std::uint32_t word;
    std::memcpy(&word, block + offset, sizeof(word));
    return word;
}

// Nested chunks with data between; true when every call succeeded. Every call runs, as in a writer that
// checks its results only at the end.
bool WriteNestedChunks(System::IDataStream& stream)
{
    // With alignment 8, "abc" ends at 19 and SMSH starts at 24; its data ends at 45 and is padded
    // to 48.
    System::ChunkWriter writer(stream, 8);
    bool written = writer.BeginChunk("MESH", 1);
    // Unlike &&, &= evaluates its right side even after a failure.
    written &= stream.Write("abc", 3) == 3;
    written &= writer.BeginChunk("SMSH", 2);
    written &= stream.Write("12345", 5) == 5;
    written &= writer.EndChunk();
    written &= writer.EndChunk();
    written &= writer.WriteEnd("END.");
    return written;
}

} // namespace

TEST(ChunkWriter, ChunksStartAlignedAndRecordTheirLength)
{
    unsigned char block[128];
    // A filler other than zero shows that the padding and the zero word are really written.
    std::memset(block, 0xEE, sizeof(block));
    System::MemoryStream stream(block, sizeof(block), false);
    System::ChunkWriter writer(stream, 4);

    ASSERT_TRUE(writer.BeginChunk("HEAD", 0x10000));
    const std::int32_t count = 2;
    stream.Write(&count, sizeof(count));
    ASSERT_TRUE(writer.EndChunk());
    ASSERT_TRUE(writer.BeginChunk("OBIN", 0x10000));
    stream.Write("abc", 3); // leaves the stream unaligned
    ASSERT_TRUE(writer.EndChunk());
    ASSERT_TRUE(writer.WriteEnd("END."));

    // HEAD: 16-byte header and 4 bytes.
    EXPECT_EQ(std::memcmp(block, "HEAD", 4), 0);
    EXPECT_EQ(WordAt(block, 4), 20u);
    EXPECT_EQ(WordAt(block, 8), 0x10000u);
    EXPECT_EQ(WordAt(block, 12), 0u);
    EXPECT_EQ(WordAt(block, 16), 2u);
    // OBIN: header, 3 bytes and one zero of padding.
    EXPECT_EQ(std::memcmp(block + 20, "OBIN", 4), 0);
    // 16 + 3 + 1 = 20, so this chunk runs from 20 to 40.
    EXPECT_EQ(WordAt(block, 24), 20u);
    EXPECT_EQ(std::memcmp(block + 36, "abc\0", 4), 0);
    // The end marker is a header alone.
    EXPECT_EQ(std::memcmp(block + 40, "END.", 4), 0);
    EXPECT_EQ(WordAt(block, 44), 16u);
    EXPECT_EQ(stream.Tell(), 56u);
}

TEST(ChunkWriter, NestedChunksCloseInnermostFirst)
{
    unsigned char block[128] = {};
    System::MemoryStream stream(block, sizeof(block), false);
    System::ChunkWriter writer(stream, 16);

    stream.Write("x", 1);
    ASSERT_TRUE(writer.BeginChunk("MESH", 1));
    EXPECT_EQ(stream.Tell(), 32u); // 16 for the header after padding to 16
    ASSERT_TRUE(writer.BeginChunk("SMSH", 2));
    stream.Write("12345", 5);
    ASSERT_TRUE(writer.EndChunk());
    ASSERT_TRUE(writer.EndChunk());

    EXPECT_EQ(WordAt(block, 16), System::FourCC("MESH").GetValue());
    // SMSH starts at 32 and takes 16 + 5 + 11 of padding = 32; MESH takes its own 16 and those 32.
    // Both end at 64.
    EXPECT_EQ(WordAt(block, 20), 48u);
    EXPECT_EQ(WordAt(block, 32), System::FourCC("SMSH").GetValue());
    EXPECT_EQ(WordAt(block, 36), 32u);
    EXPECT_EQ(WordAt(block, 40), 2u);
    EXPECT_EQ(stream.Tell(), 64u);
}

TEST(ChunkWriter, ReportsAStreamThatIsFull)
{
    // Room for one header of 16 bytes, with 4 left over.
    unsigned char block[20] = {};
    System::MemoryStream stream(block, sizeof(block), false);
    System::ChunkWriter writer(stream, 4);
    TestSupport::LogCapture log;
    ASSERT_TRUE(writer.BeginChunk("HEAD", 0));
    EXPECT_FALSE(writer.BeginChunk("OBIN", 0));
    EXPECT_TRUE(log.Contains("WARNING> Memory stream full"));
}

TEST(ChunkWriter, EveryBreakOfTheStreamIsReportedAndAWholeWriteIsUnchanged)
{
    // A budget far above the need, so that this run measures it.
    TestSupport::FailingStream whole(1u << 20);
    ASSERT_TRUE(WriteNestedChunks(whole));
    // Headers, padding and the two lengths written back.
    const std::uint64_t needed = whole.Taken();
    for (std::uint64_t budget = 0; budget < needed; ++budget)
    {
        TestSupport::FailingStream stream(budget);
        EXPECT_FALSE(WriteNestedChunks(stream)) << budget;
    }
    // Success with exactly this budget shows that the measured need is not too high.
    TestSupport::FailingStream exact(needed);
    EXPECT_TRUE(WriteNestedChunks(exact));
    EXPECT_EQ(exact.Bytes(), whole.Bytes());
}
