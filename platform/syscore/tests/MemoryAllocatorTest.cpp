/*
 * Checks the memory allocators that GetAllocator picks by index: the alignment of their blocks,
 * their counts, and what they do with requests they cannot meet. Used memory counts the bytes
 * asked for, while total memory also covers what is held around a block. The allocators are shared
 * by the tests, so each test notes the counts first and compares against them instead of expecting
 * fixed numbers.
 */
#include "System/Failure.h"
#include "System/MemoryAllocator.h"
#include "TestSupport/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace
{

using System::MemoryAllocator;

int s_Asserts = 0;
// Returning lets the code after a failed assert run on, so the test can look at its effects. The
// handler gets no context argument, so the count is kept in a global.
void CountAssert(const char*, const char*, int)
{
    ++s_Asserts;
}

bool IsAligned(const void* block, std::size_t alignment)
{
    return reinterpret_cast<std::uintptr_t>(block) % alignment == 0;
}

} // namespace

TEST(MemoryAllocator, EachAllocatorAlignsAndCountsWhatItLends)
{
    struct Case
    {
        unsigned Index;
        std::size_t Asked;
        std::size_t Alignment;
    };
    // An Asked of 0 means the allocator's own alignment, which is 16 for allocator 0 and 32 for
    // allocator 1. Other values must be met as asked.
    const Case cases[] = {{0, 0, 16}, {0, 64, 16}, {1, 0, 32}, {1, 128, 128}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "allocator " << c.Index << " alignment " << c.Asked);
        MemoryAllocator& allocator = MemoryAllocator::GetAllocator(c.Index);
        EXPECT_EQ(allocator.GetIndex(), c.Index);
        const std::size_t used = allocator.GetUsedMemory();
        const std::size_t total = allocator.GetTotalMemory();
        void* block = allocator.Allocate(1000, c.Asked);
        ASSERT_NE(block, nullptr);
        EXPECT_TRUE(IsAligned(block, c.Alignment));
        // Every lent byte is written before Free, so bookkeeping that overlapped the block would
        // be overwritten and could upset the checks below.
        std::memset(block, 0x5A, 1000);
        EXPECT_EQ(allocator.GetUsedMemory(), used + 1000);
        EXPECT_GE(allocator.GetTotalMemory() - total, 1000u);
        allocator.Free(block);
        EXPECT_EQ(allocator.GetUsedMemory(), used);
        EXPECT_EQ(allocator.GetTotalMemory(), total);
    }
}

TEST(MemoryAllocator, AZeroByteBlockIsABlockOfItsOwn)
{
    for (unsigned index : {MemoryAllocator::Default, MemoryAllocator::LargeBlocks})
    {
        SCOPED_TRACE(testing::Message() << "allocator " << index);
        MemoryAllocator& allocator = MemoryAllocator::GetAllocator(index);
        const std::size_t used = allocator.GetUsedMemory();
        const std::size_t total = allocator.GetTotalMemory();
        void* first = allocator.Allocate(0);
        void* second = allocator.Allocate(0);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        EXPECT_NE(first, second);
        // Used memory counts bytes asked for, so two blocks of zero bytes leave it unchanged.
        EXPECT_EQ(allocator.GetUsedMemory(), used);
        // The byte it points at is held for it, not the one past its prefix: the sanitizer build checks.
        *static_cast<volatile unsigned char*>(first) = 1;
        allocator.Free(first);
        allocator.Free(second);
        EXPECT_EQ(allocator.GetTotalMemory(), total);
    }
}

TEST(MemoryAllocator, TheAllocatorsCountApart)
{
    MemoryAllocator& small = MemoryAllocator::GetAllocator(MemoryAllocator::Default);
    MemoryAllocator& large = MemoryAllocator::GetAllocator(MemoryAllocator::LargeBlocks);
    ASSERT_NE(&small, &large);
    const std::size_t smallUsed = small.GetUsedMemory();
    void* block = large.Allocate(4096);
    EXPECT_EQ(small.GetUsedMemory(), smallUsed);
    large.Free(block);
    // Null belongs to no allocator, yet Free has to accept it.
    large.Free(nullptr);
}

TEST(MemoryAllocator, RefusedRequestsGiveNullWithALogLine)
{
    MemoryAllocator& allocator = MemoryAllocator::GetAllocator(0);
    const std::size_t used = allocator.GetUsedMemory();
    TestSupport::LogCapture log;
    // The alignment 48 is a multiple of 16 but not a power of two, so it is refused.
    EXPECT_EQ(allocator.Allocate(8, 48), nullptr);
    EXPECT_TRUE(log.Contains("ERROR> Bad alignment 48"));
    // Any extra of 9 bytes or more would wrap this size round, as SIZE_MAX - 8 + 9 is 0. An
    // unchecked sum would then lend a tiny block for a huge request.
    EXPECT_EQ(allocator.Allocate(SIZE_MAX - 8), nullptr);
    EXPECT_TRUE(log.Contains("ERROR> Memory allocator 0 cannot lend"));
    EXPECT_EQ(allocator.GetUsedMemory(), used);
}

TEST(MemoryAllocator, ABlockGivenToTheWrongAllocatorIsAProgrammingError)
{
    s_Asserts = 0;
    const System::AssertHandler previous = System::SetAssertHandler(CountAssert);
    MemoryAllocator& small = MemoryAllocator::GetAllocator(0);
    MemoryAllocator& large = MemoryAllocator::GetAllocator(1);
    void* block = small.Allocate(16);
    const std::size_t largeUsed = large.GetUsedMemory();
    // The wrong allocator raises the assert and leaves the block and its counts alone, so the
    // block can still be freed by its owner below.
    large.Free(block);
    EXPECT_EQ(s_Asserts, 1);
    EXPECT_EQ(large.GetUsedMemory(), largeUsed);
    small.Free(block);
    // Index 2 names no allocator and raises the second assert; the counter runs on from the first.
    MemoryAllocator::GetAllocator(2);
    EXPECT_EQ(s_Asserts, 2);
    // The old handler must go back, or failed asserts in later tests would only be counted.
    System::SetAssertHandler(previous);
}
