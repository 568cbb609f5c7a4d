// Where rotations expand from when no caller names an allocator: the manager's uncompression allocator,
// or allocator 0 without a manager.
#pragma once

namespace System
{
class MemoryAllocator;
}

namespace Anim
{

System::MemoryAllocator& CurrentUncompressionAllocator();

} // namespace Anim
