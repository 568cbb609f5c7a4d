/*
 * Checks what the memory manager counts and reports for blocks made with Thenew or a
 * MemoryAllocator. The fixture creates the manager before each of its tests and destroys it
 * afterwards; the last test drives that lifetime by hand. Other blocks may already be tracked, so
 * tests compare with a count taken at the start, or call TagAll first so that Dump sees only what
 * they make themselves.
 */
#include "System/Memory.h"
#include "System/MemoryAllocator.h"
#include "System/MemoryManager.h"
#include "TestSupport/LogCapture.h"

#include <gtest/gtest.h>

namespace
{

using System::MemoryManager;

class MemoryManagerTest : public ::testing::Test
{
protected:
    void SetUp() override { m_Manager = &MemoryManager::CreateInst(); }
    void TearDown() override { MemoryManager::DestroyInst(); }

    MemoryManager* m_Manager = nullptr;
};

TEST_F(MemoryManagerTest, CountsTheBlocksOfThenewUntilTheyAreGivenBack)
{
    const std::size_t before = m_Manager->GetNumBlocks(false);
    const std::size_t beforeBytes = m_Manager->GetNumBytes(false);
    void* first = Thenew(100, "First", 1, 0, 0);
    void* second = Thenew(28, "Second", 2, 64, 0);
    EXPECT_EQ(m_Manager->GetNumBlocks(false), before + 2);
    // 100 + 28 = 128: the sizes asked for are counted, without padding for the second block's
    // 64-byte alignment.
    EXPECT_EQ(m_Manager->GetNumBytes(false), beforeBytes + 128);
    Thedelete(first, 100);
    EXPECT_EQ(m_Manager->GetNumBlocks(false), before + 1);
    Thedelete(second, 28);
    Thedelete(nullptr, 0);
    EXPECT_EQ(m_Manager->GetNumBlocks(false), before);
    EXPECT_EQ(m_Manager->GetNumBytes(false), beforeBytes);
}

TEST_F(MemoryManagerTest, DumpListsWhatWasMadeSinceTheLastTagInOrder)
{
    void* old = Thenew(10, "Old", 5, 0, 0);
    // Tags Old and whatever else is live, so the untagged counts below start from zero.
    m_Manager->TagAll(true);
    void* kept = Thenew(48, "Loader", 12, 0, 0);
    void* large =
        System::MemoryAllocator::GetAllocator(System::MemoryAllocator::LargeBlocks).Allocate(1000, 32);
    void* gone = Thenew(7, "Gone", 3, 0, 0);
    Thedelete(gone, 7);
    // Loader and the allocator's block remain: Old is tagged and Gone has been freed.
    EXPECT_EQ(m_Manager->GetNumBlocks(true), 2u);

    TestSupport::LogCapture log;
    m_Manager->Dump(2147483647, true);
    const std::string text = log.Text();
    const auto loader = text.find("MEMORY> Loader line 12: 48 bytes\n");
    // The search text stops before the size, so the test does not fix how many bytes the allocator
    // takes for a request of 1000.
    const auto allocator = text.find("MEMORY> MemoryAllocator line 1: ");
    EXPECT_NE(loader, std::string::npos) << text;
    EXPECT_NE(allocator, std::string::npos) << text;
    EXPECT_LT(loader, allocator);
    EXPECT_FALSE(log.Contains("Old")) << text;
    EXPECT_FALSE(log.Contains("Gone")) << text;
    EXPECT_TRUE(log.Contains("MEMORY> 2 untagged blocks, ")) << text;

    // Tagging again leaves nothing to report; untagging reports every live block.
    m_Manager->TagAll(true);
    log.Clear();
    m_Manager->Dump(2147483647, true);
    EXPECT_EQ(log.Text(), "MEMORY> 0 untagged blocks, 0 bytes\n");
    m_Manager->TagAll(false);
    EXPECT_EQ(m_Manager->GetNumBlocks(true), m_Manager->GetNumBlocks(false));
    // Old, Loader and the large block make three; blocks from elsewhere may add to them.
    EXPECT_GE(m_Manager->GetNumBlocks(true), 3u);

    System::MemoryAllocator::GetAllocator(System::MemoryAllocator::LargeBlocks).Free(large);
    Thedelete(kept, 48);
    Thedelete(old, 10);
}

TEST_F(MemoryManagerTest, DumpStopsListingAtTheLimitButCountsEveryBlock)
{
    m_Manager->TagAll(true);
    void* blocks[3] = {Thenew(1, "A", 1, 0, 0), Thenew(2, "B", 2, 0, 0), Thenew(3, "C", 3, 0, 0)};
    TestSupport::LogCapture log;
    m_Manager->Dump(1, true);
    // The limit of 1 lists only A, yet the total covers all three blocks: 1 + 2 + 3 = 6 bytes.
    EXPECT_EQ(log.Text(), "MEMORY> A line 1: 1 bytes\nMEMORY> 3 untagged blocks, 6 bytes\n");
    for (void* block : blocks)
        Thedelete(block, 0);
}

TEST(MemoryManagerLifetime, BlocksOutsideTheManagersLifetimeAreNotTracked)
{
    void* before = Thenew(16, "Before", 1, 0, 0);
    MemoryManager& manager = MemoryManager::CreateInst();
    // A second CreateInst must hand back the running manager, or the counts so far would be lost.
    EXPECT_EQ(&MemoryManager::CreateInst(), &manager);
    const std::size_t start = manager.GetNumBlocks(false);
    // A block the manager never saw may be given back while it runs.
    Thedelete(before, 16);
    EXPECT_EQ(manager.GetNumBlocks(false), start);
    void* during = Thenew(16, "During", 2, 0, 0);
    MemoryManager::DestroyInst();
    EXPECT_EQ(MemoryManager::Inst(), nullptr);
    // The block outlives the manager that counted it and must still be accepted.
    Thedelete(during, 16);
}

} // namespace
