// A memory stream shared by counted references (IRefCounted): meshes and worlds keep the file they were
// read from alive this way. When it owns its block, the block came from Thenew and is given back with
// Thedelete when the last reference goes.
#pragma once

#include "System/IRefCounted.h"
#include "System/MemoryStream.h"

namespace System
{

class RefCountedMemoryStream : public MemoryStream, public IRefCounted
{
public:
    RefCountedMemoryStream(void* block, std::uint64_t size, bool ownsBlock, bool byteSwap);
    RefCountedMemoryStream(const RefCountedMemoryStream&) = delete;
    RefCountedMemoryStream& operator=(const RefCountedMemoryStream&) = delete;
    ~RefCountedMemoryStream() override;

private:
    void* m_OwnedBlock;
};

} // namespace System
