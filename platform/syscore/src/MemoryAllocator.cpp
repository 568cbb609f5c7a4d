#include "System/MemoryAllocator.h"

#include "System/Failure.h"
#include "System/Log.h"
#include "System/Memory.h"

#include <cstdint>

namespace System
{

namespace
{

// Kept just before each block, so Free knows the size and the lender.
struct BlockHeader
{
    std::size_t Size;    // asked for
    std::size_t Padding; // bytes from the start of the system block to the block lent
    const MemoryAllocator* Owner;
};

// The bytes held from the system for a block of `size` bytes after `padding` bytes.
std::size_t HeldSize(std::size_t size, std::size_t padding)
{
    return padding + (size == 0 ? 1 : size);
}

} // namespace

MemoryAllocator& MemoryAllocator::GetAllocator(unsigned index)
{
    static MemoryAllocator s_Default(Default, 16);
    static MemoryAllocator s_Large(LargeBlocks, 32);
    VORN_ASSERT(index < Count && "allocator 0 or 1");
    return index == LargeBlocks ? s_Large : s_Default;
}

void* MemoryAllocator::Allocate(std::size_t size, std::size_t alignment)
{
    std::size_t effective = alignment > m_Alignment ? alignment : m_Alignment;
    // The header sits in front of the block, in a prefix that keeps the block aligned.
    std::size_t padding = effective;
    while (padding < sizeof(BlockHeader))
        padding += effective;
    if (size > SIZE_MAX - padding - 1)
    {
        Tprintf("ERROR> Memory allocator %u cannot lend %zu bytes\n", m_Index, size);
        return nullptr;
    }
    // A block of no bytes still gets one of its own, so it points into the memory held for it.
    auto* raw = static_cast<unsigned char*>(
        Thenew(HeldSize(size, padding), "MemoryAllocator", m_Index, effective, 0));
    if (!raw)
        return nullptr;
    unsigned char* block = raw + padding;
    auto* header = reinterpret_cast<BlockHeader*>(block - sizeof(BlockHeader));
    header->Size = size;
    header->Padding = padding;
    header->Owner = this;
    m_Used += size;
    m_Total += HeldSize(size, padding);
    return block;
}

void MemoryAllocator::Free(void* block)
{
    if (!block)
        return;
    auto* bytes = static_cast<unsigned char*>(block);
    const auto* header = reinterpret_cast<const BlockHeader*>(bytes - sizeof(BlockHeader));
    VORN_ASSERT(header->Owner == this && "a block goes back to the allocator that lent it");
    if (header->Owner != this)
        return;
    m_Used -= header->Size;
    const std::size_t held = HeldSize(header->Size, header->Padding);
    m_Total -= held;
    Thedelete(bytes - header->Padding, held);
}

} // namespace System
