// Allocation tracking: while the manager exists, every block of Thenew is recorded with its tag, line and
// size until Thedelete gives it back. TagAll draws a line under what is live; Dump logs the blocks made
// after it, so a run can report what each phase allocated and kept. Any thread may allocate meanwhile.
//
// Rule of use: tags given to Thenew are texts of static storage (literals); the manager keeps the pointer.
#pragma once

#include "System/Singleton.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>

namespace System
{

class MemoryManager : public Singleton<MemoryManager>
{
public:
    // Makes the manager on the first call; blocks made before it are not tracked.
    static MemoryManager& CreateInst();
    // Null before CreateInst and after DestroyInst.
    static MemoryManager* Inst() { return Instance(); }
    // Stops the tracking and forgets every record.
    static void DestroyInst();

    // `tagged` true: every live block counts as tagged, so only later blocks are reported; false: none does.
    void TagAll(bool tagged);
    // Logs the live blocks in the order they were made, the untagged ones only when `untaggedOnly`: at most
    // `maxBlocks` lines of tag, line and size, then one line with the count and the bytes of them all.
    void Dump(int maxBlocks, bool untaggedOnly) const;

    // The live tracked blocks, and their bytes; the untagged ones only when `untaggedOnly`.
    std::size_t GetNumBlocks(bool untaggedOnly) const;
    std::size_t GetNumBytes(bool untaggedOnly) const;

private:
    friend class Singleton<MemoryManager>;
    friend void TrackAllocation(void* block, std::size_t size, const char* tag, int line);
    friend void TrackRelease(void* block);
    MemoryManager() = default;
    ~MemoryManager() = default;

    struct Block
    {
        std::size_t Size;
        const char* Tag;
        int Line;
        std::uint64_t Sequence;
    };

    bool Counts(const Block& block, bool untaggedOnly) const
    {
        return !untaggedOnly || block.Sequence >= m_TagMark;
    }

    std::unordered_map<void*, Block> m_Blocks;
    std::uint64_t m_NextSequence = 0;
    // Blocks made before this sequence number are tagged.
    std::uint64_t m_TagMark = 0;
};

} // namespace System
