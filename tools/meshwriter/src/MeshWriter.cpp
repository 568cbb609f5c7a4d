/*
 * Thin entry points over the three-argument AppendLevel: the default ChunkSequence gives the sound
 * layout, which WriteLevel returns as bytes of its own and WriteLodSet writes as one file a level.
 */
#include "MeshWriter/MeshWriter.h"

#include "LevelWriter.h"

#include "MeshWriter/ChunkBytes.h"
#include "System/Failure.h"

namespace MeshWriter
{

std::size_t LevelLayout::ChunkOffset(System::FourCC tag) const
{
    for (const Chunk& chunk : chunks)
    {
        if (chunk.tag == tag)
            return chunk.offset;
    }
    VORN_ASSERT(!"the level has a chunk of that tag");
    return 0;
}

LevelLayout AppendLevel(std::vector<std::uint8_t>& out, const LevelDesc& level)
{
    return AppendLevel(out, level, ChunkSequence{});
}

std::vector<std::uint8_t> WriteLevel(const LevelDesc& level)
{
    std::vector<std::uint8_t> out;
    AppendLevel(out, level);
    return out;
}

bool WriteLodSet(const System::TString& name, const std::vector<LevelDesc>& levels)
{
    for (unsigned level = 0; level < levels.size(); ++level)
    {
        const std::vector<std::uint8_t> bytes = WriteLevel(levels[level]);
        // Stops at the first failure; the files of earlier levels are not removed. An empty list
        // succeeds.
        if (!WriteFileAtomically(New3D::MeshFileName(name, level).c_str(), bytes))
            return false;
    }
    return true;
}

} // namespace MeshWriter
