#include "System/Memory.h"

#include "MemoryTracking.h"

#include "System/Log.h"

#include <cstdlib>
#include <cstring>
#include <malloc.h>

void* Thenew(std::size_t size, const char* tag, int line, std::size_t alignment, unsigned /*flags*/)
{
    // posix_memalign wants a power of two of at least the pointer size; free() then releases any alignment.
    std::size_t effective = alignment < 16 ? 16 : alignment;
    if ((effective & (effective - 1)) != 0)
    {
        Tprintf("ERROR> Bad alignment %zu asked by %s line %d\n", alignment, tag ? tag : "?", line);
        return nullptr;
    }
    void* memory = nullptr;
    if (posix_memalign(&memory, effective, size ? size : 1) != 0)
    {
        Tprintf("ERROR> Out of memory: %zu bytes asked by %s line %d\n", size, tag ? tag : "?", line);
        return nullptr;
    }
    System::TrackAllocation(memory, size, tag, line);
    return memory;
}

void Thedelete(void* memory, std::size_t /*size*/)
{
    if (!memory)
        return;
    System::TrackRelease(memory);
    std::free(memory);
}

void* SYS_Malloc(std::size_t size, std::size_t alignment, unsigned flags)
{
    return Thenew(size, "SYS_Malloc", 0, alignment, flags);
}

void SYS_Free(void* memory, unsigned /*flags*/)
{
    Thedelete(memory, 0);
}

void* SYS_Memcpy(void* dest, const void* src, std::size_t size)
{
    return size ? std::memcpy(dest, src, size) : dest;
}

namespace System
{

void KeepFreedMemory()
{
    // The heap's top is trimmed only past this much free memory, and blocks below the mapping threshold
    // (glibc's largest) come from the heap, so that they too stay when freed.
    constexpr int TrimThreshold = 512 << 20;
    constexpr int MapThreshold = 32 << 20;
    mallopt(M_TRIM_THRESHOLD, TrimThreshold);
    mallopt(M_MMAP_THRESHOLD, MapThreshold);
}

} // namespace System
