// The one allocator of every library: memory taken with Thenew in one library may be given back with
// Thedelete in another. While a System::MemoryManager exists it records every block (MemoryManager.h).
#pragma once

#include <cstddef>

// Returns `size` bytes aligned to `alignment` (0 for the default of 16; otherwise a power of two), or null
// when there is no memory. `tag` (a literal) and `line` name the caller; `flags` is reserved, callers pass 0.
void* Thenew(std::size_t size, const char* tag, int line, std::size_t alignment, unsigned flags);

// Gives back memory from Thenew; null is allowed. `size` is the size asked for, or 0 when unknown.
void Thedelete(void* memory, std::size_t size);

// The allocator's raw entry points, for code that hands memory hooks to an outside engine.
// SYS_Malloc: `size` bytes aligned to `alignment` (as Thenew), or null. `flags` is reserved, callers pass 0.
void* SYS_Malloc(std::size_t size, std::size_t alignment, unsigned flags);
// Gives back memory from SYS_Malloc; null is allowed.
void SYS_Free(void* memory, unsigned flags);
// Copies `size` bytes between blocks that do not overlap; returns `dest`.
void* SYS_Memcpy(void* dest, const void* src, std::size_t size);

namespace System
{

// Keeps the memory a program frees in its heap instead of handing it back to the system, so that a level
// loaded after another reuses the pages the first one faulted in. Called once at start-up.
void KeepFreedMemory();

} // namespace System
