// The level writer behind WriteLevel and WriteDamagedLevel: the same layout, with switches for the
// damages that change the chunk sequence itself.
#pragma once

#include "MeshWriter/MeshWriter.h"

#include <cstdint>
#include <vector>

namespace MeshWriter
{

struct ChunkSequence
{
    bool head = true;
    bool meshBeforeHead = false;
    bool nestedEnd = true;
    bool end = true;
};

LevelLayout AppendLevel(std::vector<std::uint8_t>& out, const LevelDesc& level,
                        const ChunkSequence& sequence);

// Overwrites four bytes at `offset` with a little-endian value.
void Patch32(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value);

} // namespace MeshWriter
