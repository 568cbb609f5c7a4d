/*
 * Checks the allocation functions directly: the alignment they give, the refusal of a bad
 * alignment, and how they take null blocks and empty copies.
 */
#include "System/Memory.h"
#include "TestSupport/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

TEST(Memory, GivesAlignedBlocksThatAnyLibraryCanFree)
{
    for (std::size_t alignment :
         {std::size_t(0), std::size_t(4), std::size_t(16), std::size_t(64), std::size_t(4096)})
    {
        SCOPED_TRACE(alignment);
        void* block = Thenew(100, __FILE__, __LINE__, alignment, 0);
        ASSERT_NE(block, nullptr);
        // Requests below 16 are held to 16: alignments 0 and 4 need an address divisible by 16,
        // 4096 one divisible by 4096.
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % (alignment < 16 ? 16 : alignment), 0u);
        std::memset(block, 0xAB, 100);
        Thedelete(block, 100);
    }
    Thedelete(nullptr, 0);
}

TEST(Memory, ABadAlignmentGivesNullAndSaysWho)
{
    TestSupport::LogCapture log;
    EXPECT_EQ(Thenew(8, "MeshLoader", 42, 24, 0), nullptr);
    // 24 is not a power of two. The caller gets null, and the log names the file and line it
    // passed in.
    EXPECT_TRUE(log.Contains("ERROR> Bad alignment 24 asked by MeshLoader line 42"));
}

TEST(Memory, RawEntryPointsAlignCopyAndFree)
{
    auto* block = static_cast<unsigned char*>(SYS_Malloc(33, 16, 0));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 16, 0u);
    const unsigned char source[4] = {1, 2, 3, 4};
    EXPECT_EQ(SYS_Memcpy(block, source, sizeof(source)), block);
    EXPECT_EQ(std::memcmp(block, source, sizeof(source)), 0);
    // A null source is accepted when the size is 0, and the destination still comes back.
    EXPECT_EQ(SYS_Memcpy(block, nullptr, 0), block);
    SYS_Free(block, 0);
    SYS_Free(nullptr, 0);
}
