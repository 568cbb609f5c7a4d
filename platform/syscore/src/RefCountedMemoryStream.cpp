#include "System/RefCountedMemoryStream.h"

#include "System/Memory.h"

namespace System
{

RefCountedMemoryStream::RefCountedMemoryStream(void* block, std::uint64_t size, bool ownsBlock, bool byteSwap)
    : MemoryStream(block, size, byteSwap), m_OwnedBlock(ownsBlock ? block : nullptr)
{
}

RefCountedMemoryStream::~RefCountedMemoryStream()
{
    Thedelete(m_OwnedBlock, GetSize());
}

} // namespace System
