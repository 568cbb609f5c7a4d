/*
 * A memory stream that can own the block it works on; the destructor hands an owned block back to
 * the allocator or to Thedelete, as the constructor settled.
 */
#include "System/RefCountedMemoryStream.h"

#include "System/Memory.h"
#include "System/MemoryAllocator.h"

namespace System
{

// With ownsBlock false m_OwnedBlock is null, so the destructor never releases the caller's block.
RefCountedMemoryStream::RefCountedMemoryStream(void* block, std::uint64_t size, bool ownsBlock, bool byteSwap)
    : MemoryStream(block, size, byteSwap), m_OwnedBlock(ownsBlock ? block : nullptr)
{
}

RefCountedMemoryStream::RefCountedMemoryStream(void* block, std::uint64_t size, MemoryAllocator& allocator,
                                               bool byteSwap)
    : MemoryStream(block, size, byteSwap), m_OwnedBlock(block), m_Allocator(&allocator)
{
}

RefCountedMemoryStream::~RefCountedMemoryStream()
{
    if (m_Allocator)
        m_Allocator->Free(m_OwnedBlock);
    else
        Thedelete(m_OwnedBlock, GetSize());
}

} // namespace System
