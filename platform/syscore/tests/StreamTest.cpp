/*
 * Checks the shared stream behaviour over three kinds of memory: a fixed block that belongs to the
 * caller, a reference-counted block that may be owned, and a buffer that grows. The tests move the
 * one position that reads and writes share, then compare returned byte counts, Tell and the memory
 * itself. Short transfers on a fixed block must also log a warning, so the LogCapture is created
 * before the call that causes it.
 */
#include "System/AutoMemStream.h"
#include "System/Memory.h"
#include "System/MemoryAllocator.h"
#include "System/MemoryStream.h"
#include "System/RefCountedMemoryStream.h"
#include "TestSupport/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>

using System::IDataStream;
using System::MemoryStream;

TEST(MemoryStream, SeekOriginsAreStartEndCurrent)
{
    // Every case starts at position 4 of a 10-byte stream; the swap flag changes nothing about seeking.
    const struct
    {
        std::int64_t offset;
        int origin;
        bool accepted;
        // A refused seek must leave the position at 4. Origin 1 counts from the end, so -2 gives
        // 10 - 2 = 8; origin 2 counts from the current position, so -4 gives 0 and -5 would give
        // -1 and is refused.
        std::uint64_t position;
    } cases[] = {
        {0, 0, true, 0},  {3, 0, true, 3},   {10, 0, true, 10}, {11, 0, false, 4}, {-1, 0, false, 4},
        {0, 1, true, 10}, {-2, 1, true, 8},  {-10, 1, true, 0}, {1, 1, false, 4},  {-11, 1, false, 4},
        {2, 2, true, 6},  {-4, 2, true, 0},  {0, 2, true, 4},   {-5, 2, false, 4}, {7, 2, false, 4},
        {0, 3, false, 4}, {0, -1, false, 4},
    };
    unsigned char block[10] = {};
    for (bool swap : {false, true})
    {
        for (const auto& entry : cases)
        {
            SCOPED_TRACE(testing::Message()
                         << "swap " << swap << " offset " << entry.offset << " origin " << entry.origin);
            // A new stream per case keeps the position of one case from leaking into the next.
            MemoryStream stream(block, sizeof(block), swap);
            EXPECT_EQ(stream.IsByteSwapped(), swap);
            ASSERT_TRUE(stream.Seek(4, IDataStream::SeekStart));
            EXPECT_EQ(stream.Seek(entry.offset, entry.origin), entry.accepted);
            EXPECT_EQ(stream.Tell(), entry.position);
        }
    }
}

TEST(MemoryStream, PositionsAre64Bit)
{
    // The block is never touched: only positions are computed.
    unsigned char byte = 0;
    // 6 GiB is 6442450944, more than 32 bits can hold. The seek to 5000000000 would come back as
    // 705032704 if a position were cut to 32 bits.
    const std::uint64_t size = 6ull * 1024 * 1024 * 1024;
    MemoryStream stream(&byte, size, false);
    EXPECT_EQ(stream.GetSize(), size);
    ASSERT_TRUE(stream.Seek(5000000000ll, IDataStream::SeekStart));
    EXPECT_EQ(stream.Tell(), 5000000000ull);
    ASSERT_TRUE(stream.Seek(-1, IDataStream::SeekEnd));
    EXPECT_EQ(stream.Tell(), size - 1);
}

TEST(MemoryStream, ReadPastTheEndGivesWhatThereIsAndSaysSo)
{
    const char text[] = "abcdef";
    // The size 6 leaves the terminating zero outside the stream. The cast is tolerable because
    // this test reads and never writes to the const array.
    MemoryStream stream(const_cast<char*>(text), 6, false);
    char buffer[8] = {};
    TestSupport::LogCapture log;
    EXPECT_EQ(stream.Read(buffer, 4), 4u);
    // Two bytes remain and land at the start of the buffer again, so just the first two are
    // compared.
    EXPECT_EQ(stream.Read(buffer, 4), 2u);
    EXPECT_EQ(std::string(buffer, 2), "ef");
    EXPECT_TRUE(log.Contains("WARNING> Stream '' ended after 2 of 4 bytes"));
    EXPECT_TRUE(stream.AtEnd());

    // Comparing the log's length catches a further line whatever its wording.
    const size_t logged = log.Text().size();
    EXPECT_EQ(stream.Read(buffer, 4), 0u);
    EXPECT_EQ(log.Text().size(), logged); // a read that starts at the end is not an error
}

TEST(MemoryStream, WritesStayInsideTheBlock)
{
    char block[6] = {};
    MemoryStream stream(block, sizeof(block), false);
    TestSupport::LogCapture log;
    EXPECT_EQ(stream.Write("abcd", 4), 4u);
    // After four bytes the 6-byte block has room for "ef"; "gh" is dropped and the count says so.
    EXPECT_EQ(stream.Write("efgh", 4), 2u);
    EXPECT_EQ(std::string(block, 6), "abcdef");
    EXPECT_TRUE(log.Contains("WARNING> Memory stream full: wrote 2 of 4 bytes"));
    EXPECT_EQ(stream.GetMemory(), block);
}

TEST(MemoryStream, PrintfAndAlign)
{
    char block[16] = {};
    MemoryStream stream(block, sizeof(block), false);
    // The count covers the seven characters of "<ab 12>" and leaves out a terminating zero.
    EXPECT_EQ(stream.Printf("<%s %d>", "ab", 12), 7u);
    // The explicit length 8 takes the zero byte into the comparison; without it the literal would
    // end at that zero.
    EXPECT_EQ(std::string(block, 8), std::string("<ab 12>\0", 8));

    const struct
    {
        std::uint64_t from;
        std::uint64_t alignment;
        bool inside;
        // The position is rounded up to a multiple of the alignment: 13 with 4 gives 16, which is
        // the block's size and still counts as inside. An alignment of 0 leaves the position
        // alone.
        std::uint64_t to;
    } aligns[] = {{7, 4, true, 8},    {8, 4, true, 8}, {0, 4, true, 0}, {13, 4, true, 16},
                  {15, 16, true, 16}, {1, 1, true, 1}, {5, 0, true, 5}};
    for (const auto& entry : aligns)
    {
        ASSERT_TRUE(stream.Seek(static_cast<std::int64_t>(entry.from), IDataStream::SeekStart));
        EXPECT_EQ(stream.Align(entry.alignment), entry.inside);
        EXPECT_EQ(stream.Tell(), entry.to);
    }

    MemoryStream shortStream(block, 10, false);
    ASSERT_TRUE(shortStream.Seek(9, IDataStream::SeekStart));
    // 9 rounded up to a multiple of 4 is 12, past the size of 10, so Align reports failure and
    // stops at the end.
    EXPECT_FALSE(shortStream.Align(4));
    EXPECT_EQ(shortStream.Tell(), 10u);
}

TEST(MemoryStream, ClosedStreamReadsNothing)
{
    char block[4] = {'a', 'b', 'c', 'd'};
    MemoryStream stream(block, sizeof(block), false);
    EXPECT_TRUE(stream.IsOpen());
    stream.Close();
    EXPECT_FALSE(stream.IsOpen());
    char c = 0;
    EXPECT_EQ(stream.Read(&c, 1), 0u);
    EXPECT_EQ(stream.Write("x", 1), 0u);
}

TEST(RefCountedMemoryStream, FreesAnOwnedBlockWithTheLastReference)
{
    // The sanitizer build reports the block if it is not given back.
    char* block = static_cast<char*>(Thenew(32, __FILE__, __LINE__, 0, 0));
    std::strcpy(block, "mesh data");
    auto* stream = new System::RefCountedMemoryStream(block, 32, true, false);
    // The creator holds the first reference. This pair takes the count to two and back to one, so
    // the read below must still work; the last Release ends both stream and block.
    stream->AddRef();
    stream->Release();
    char buffer[9] = {};
    EXPECT_EQ(stream->Read(buffer, 9), 9u);
    EXPECT_EQ(std::string(buffer, 9), "mesh data");
    stream->Release();

    char local[4] = {};
    // With the ownership flag false the stream must not free the block, which here lies on the
    // stack.
    auto* borrowing = new System::RefCountedMemoryStream(local, sizeof(local), false, true);
    EXPECT_TRUE(borrowing->IsByteSwapped());
    borrowing->Release();
}

TEST(RefCountedMemoryStream, GivesAnAllocatorsBlockBackToThatAllocator)
{
    System::MemoryAllocator& large =
        System::MemoryAllocator::GetAllocator(System::MemoryAllocator::LargeBlocks);
    // The allocator is shared, so usage is compared with a starting value and not with zero.
    const std::size_t before = large.GetUsedMemory();
    void* block = large.Allocate(100, 32);
    auto* stream = new System::RefCountedMemoryStream(block, 100, large, false);
    EXPECT_EQ(large.GetUsedMemory(), before + 100);
    stream->Release();
    EXPECT_EQ(large.GetUsedMemory(), before);
}

TEST(AutoMemStream, GrowsPastItsEndAndClearsToEmpty)
{
    // The 4 reserves room and is not a size: the stream starts empty and has no memory to show
    // until the first write.
    System::AutoMemStream stream(4);
    EXPECT_EQ(stream.GetSize(), 0u);
    EXPECT_EQ(stream.GetMemory(), nullptr);
    EXPECT_EQ(stream.Write("abcdef", 6), 6u) << "past the reserved 4 bytes";
    ASSERT_TRUE(stream.Seek(2, IDataStream::SeekStart));
    // An overwrite inside the data keeps the size; one that runs past the end grows it.
    EXPECT_EQ(stream.Write("XY", 2), 2u);
    EXPECT_EQ(stream.GetSize(), 6u);
    // One before the end is position 5, so "123" replaces the 'f' and adds two bytes: 5 + 3 = 8.
    ASSERT_TRUE(stream.Seek(-1, IDataStream::SeekEnd));
    EXPECT_EQ(stream.Write("123", 3), 3u);
    EXPECT_EQ(stream.GetSize(), 8u);
    EXPECT_EQ(std::string(static_cast<const char*>(stream.GetMemory()), 8), "abXYe123");

    ASSERT_TRUE(stream.Seek(6, IDataStream::SeekStart));
    char out[4] = {};
    TestSupport::LogCapture log;
    EXPECT_EQ(stream.Read(out, 4), 2u) << "a read past the end gives what there is";
    EXPECT_TRUE(stream.AtEnd());

    // Clear takes both size and position back to zero, so even a seek to 1 lies past the end.
    stream.Clear();
    EXPECT_EQ(stream.GetSize(), 0u);
    EXPECT_EQ(stream.Tell(), 0u);
    EXPECT_FALSE(stream.Seek(1, IDataStream::SeekStart));
    EXPECT_EQ(stream.Read(out, 1), 0u);
    // Unlike Clear, Close ends writing too, even for a stream that could grow.
    stream.Close();
    EXPECT_EQ(stream.Write("a", 1), 0u);
}
