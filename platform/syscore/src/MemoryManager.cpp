/*
 * Keeps a record of each block that Thenew makes while an instance exists, until Thedelete gives
 * it back. The two Track functions add and remove records by address, and the member functions
 * count or list them. One lock covers both the instance pointer and its records, so a hook cannot
 * meet an instance that is being destroyed. That lock is not recursive: code running under it must
 * not allocate or free through Thenew and Thedelete.
 */
#include "System/MemoryManager.h"

#include "MemoryTracking.h"

#include "System/Log.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace System
{

namespace
{

// Guards the instance's records: blocks may be made and given back on any thread. Constant-initialised,
// so allocations made by static initialisers find it ready.
std::mutex g_Lock;

} // namespace

MemoryManager& MemoryManager::CreateInst()
{
    std::lock_guard<std::mutex> lock(g_Lock);
    return CreateInstance();
}

void MemoryManager::DestroyInst()
{
    std::lock_guard<std::mutex> lock(g_Lock);
    DestroyInstance();
}

void MemoryManager::TagAll(bool tagged)
{
    std::lock_guard<std::mutex> lock(g_Lock);
    // No block is touched, only a boundary noted: if the next sequence number is 50, blocks
    // numbered below 50 lie before the mark and later ones after it. A mark of 0 has no block
    // before it.
    m_TagMark = tagged ? m_NextSequence : 0;
}

void MemoryManager::Dump(int maxBlocks, bool untaggedOnly) const
{
    // Records are copied here under the lock, so that sorting and printing can do without it.
    std::vector<Block> listed;
    {
        std::lock_guard<std::mutex> lock(g_Lock);
        for (const auto& entry : m_Blocks)
        {
            if (Counts(entry.second, untaggedOnly))
                listed.push_back(entry.second);
        }
    }
    // Logged outside the lock: the log sink may allocate.
    std::sort(listed.begin(), listed.end(),
              [](const Block& left, const Block& right) { return left.Sequence < right.Sequence; });
    std::size_t bytes = 0;
    // Every listed block enters the total, but only the oldest maxBlocks get a line: with 5 blocks
    // and a maximum of 2, two lines and a total for 5 appear.
    for (std::size_t i = 0; i < listed.size(); ++i)
    {
        const Block& block = listed[i];
        bytes += block.Size;
        // Compared as signed numbers, so a negative maximum prints no lines instead of turning
        // into a huge unsigned one.
        if (static_cast<long long>(i) < maxBlocks)
            Tprintf("MEMORY> %s line %d: %zu bytes\n", block.Tag ? block.Tag : "?", block.Line, block.Size);
    }
    Tprintf("MEMORY> %zu %s blocks, %zu bytes\n", listed.size(), untaggedOnly ? "untagged" : "live", bytes);
}

std::size_t MemoryManager::GetNumBlocks(bool untaggedOnly) const
{
    std::lock_guard<std::mutex> lock(g_Lock);
    return static_cast<std::size_t>(std::count_if(m_Blocks.begin(), m_Blocks.end(),
                                                  [&](const auto& entry)
                                                  { return Counts(entry.second, untaggedOnly); }));
}

std::size_t MemoryManager::GetNumBytes(bool untaggedOnly) const
{
    std::lock_guard<std::mutex> lock(g_Lock);
    std::size_t bytes = 0;
    for (const auto& entry : m_Blocks)
    {
        if (Counts(entry.second, untaggedOnly))
            bytes += entry.second.Size;
    }
    return bytes;
}

// Only the tag's pointer is kept, so the text must outlive the record. Sequence numbers are drawn
// under the lock, which gives blocks from different threads one common order.
void TrackAllocation(void* block, std::size_t size, const char* tag, int line)
{
    std::lock_guard<std::mutex> lock(g_Lock);
    MemoryManager* manager = MemoryManager::Inst();
    if (manager)
        manager->m_Blocks[block] = MemoryManager::Block{size, tag, line, manager->m_NextSequence++};
}

// Thedelete calls this before it frees the memory. Afterwards, another thread could be given the
// same address and its new record would be erased instead.
void TrackRelease(void* block)
{
    std::lock_guard<std::mutex> lock(g_Lock);
    // Erasing an unknown address does nothing, so blocks made before the instance existed can be
    // released too.
    if (MemoryManager* manager = MemoryManager::Inst())
        manager->m_Blocks.erase(block);
}

} // namespace System
