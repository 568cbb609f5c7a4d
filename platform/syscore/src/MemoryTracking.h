// The hooks through which Thenew and Thedelete tell the memory manager about blocks; nothing happens while
// there is no manager.
#pragma once

#include <cstddef>

namespace System
{

void TrackAllocation(void* block, std::size_t size, const char* tag, int line);
void TrackRelease(void* block);

} // namespace System
