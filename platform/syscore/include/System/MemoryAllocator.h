// Counted heaps over Thenew. Allocator 0 lends ordinary blocks, allocator 1 large ones (file images,
// uncompressed animations) aligned to 32. Each counts what it lends, so the shell can log memory use.
//
// Rule of use: a block goes back to the allocator that lent it.
#pragma once

#include <cstddef>

namespace System
{

class MemoryAllocator
{
public:
    static constexpr unsigned Default = 0;
    static constexpr unsigned LargeBlocks = 1;
    static constexpr unsigned Count = 2;

    // Allocator 0 or 1; another index is a programming error. The allocators live as long as the process.
    static MemoryAllocator& GetAllocator(unsigned index);

    // `size` bytes aligned to the larger of `alignment` (0 or a power of two) and the allocator's own, or
    // null with an ERROR line.
    void* Allocate(std::size_t size, std::size_t alignment = 0);
    // Gives back a block this allocator lent; null is allowed.
    void Free(void* block);

    // Bytes lent and not given back.
    std::size_t GetUsedMemory() const { return m_Used; }
    // Bytes held from the system for the blocks lent, headers and alignment included.
    std::size_t GetTotalMemory() const { return m_Total; }
    unsigned GetIndex() const { return m_Index; }

    MemoryAllocator(const MemoryAllocator&) = delete;
    MemoryAllocator& operator=(const MemoryAllocator&) = delete;

private:
    MemoryAllocator(unsigned index, std::size_t alignment) : m_Index(index), m_Alignment(alignment) {}

    unsigned m_Index;
    std::size_t m_Alignment;
    std::size_t m_Used = 0;
    std::size_t m_Total = 0;
};

} // namespace System
