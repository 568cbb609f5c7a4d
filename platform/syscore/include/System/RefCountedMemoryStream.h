// A memory stream shared by counted references (IRefCounted): meshes and worlds keep the file they were
// read from alive this way. When it owns its block, the block came from Thenew and is given back with
// Thedelete when the last reference goes; a block lent by a MemoryAllocator goes back to that allocator.
#pragma once

#include "System/IRefCounted.h"
#include "System/MemoryStream.h"

namespace System
{

class MemoryAllocator;

class RefCountedMemoryStream : public MemoryStream, public IRefCounted
{
public:
    RefCountedMemoryStream(void* block, std::uint64_t size, bool ownsBlock, bool byteSwap);
    // Owns a block that `allocator` lent, and frees it there.
    RefCountedMemoryStream(void* block, std::uint64_t size, MemoryAllocator& allocator, bool byteSwap);
    RefCountedMemoryStream(const RefCountedMemoryStream&) = delete;
    RefCountedMemoryStream& operator=(const RefCountedMemoryStream&) = delete;
    ~RefCountedMemoryStream() override;

private:
    void* m_OwnedBlock;
    MemoryAllocator* m_Allocator = nullptr;
};

} // namespace System
