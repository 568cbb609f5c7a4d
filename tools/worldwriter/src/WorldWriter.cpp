/*
 * Turns a WorldDesc into the bytes of a world file: the model table, then the octree, then an
 * empty end chunk. Each step appends to one shared byte vector, so positions noted on the way are
 * offsets from the file's start. The optional layout collects those offsets for callers that need
 * to find a part again. Each cell's visibility is packed on its own into a stream of literal runs
 * and back references, which System::blz_depack unpacks.
 */
#include "WorldWriter/WorldWriter.h"

#include "MeshWriter/ChunkBytes.h"

namespace WorldWriter
{

namespace
{

using MeshWriter::ChunkBytes;

void WriteVec3(ChunkBytes& writer, const Math::Vec3& v)
{
    writer.F32(v.x);
    writer.F32(v.y);
    writer.F32(v.z);
}

void WriteBox(ChunkBytes& writer, const Math::AABB& box)
{
    WriteVec3(writer, box.min);
    WriteVec3(writer, box.max);
}

// The longest match a control byte and its extension bytes can say is not bounded; the offset is.
constexpr std::size_t MaxOffset = 65535;
// A match takes at least three bytes, one control byte and two of offset, so a shorter one could
// not save anything. The control byte stores the length less this minimum.
constexpr std::size_t MinMatch = 3;

// Writes runs of at most 128 bytes, each after a byte holding its length less one. That byte stays
// below 0x80, which tells it from a match. 300 bytes become runs of 128, 128 and 44; a count of
// zero writes nothing.
void Literals(std::vector<std::uint8_t>& out, const std::uint8_t* data, std::size_t count)
{
    while (count > 0)
    {
        const std::size_t run = count < 128 ? count : 128;
        out.push_back(static_cast<std::uint8_t>(run - 1));
        out.insert(out.end(), data, data + run);
        data += run;
        count -= run;
    }
}

// Writes a back reference; length must be at least MinMatch, or the unsigned subtraction wraps.
// The control byte holds up to 0x7E, and 0xFF announces extension bytes that are added up until
// one is below 0xFF. Length 389 leaves 386, written as 0xFF (127), 0xFF (255) and 4.
void Match(std::vector<std::uint8_t>& out, std::size_t length, std::size_t offset)
{
    std::size_t rest = length - MinMatch;
    if (rest < 0x7F)
    {
        out.push_back(static_cast<std::uint8_t>(0x80 | rest));
    }
    else
    {
        out.push_back(0xFF);
        rest -= 0x7F;
        while (rest >= 0xFF)
        {
            out.push_back(0xFF);
            rest -= 0xFF;
        }
        // Written even when it is 0, since a byte below 0xFF is what ends the extension: length
        // 130 gives 0xFF, 0x00.
        out.push_back(static_cast<std::uint8_t>(rest));
    }
    out.push_back(static_cast<std::uint8_t>(offset));
    out.push_back(static_cast<std::uint8_t>(offset >> 8));
}

} // namespace

// Scans once from the front and takes the first match of three bytes or more. Bytes passed over
// wait as literals from literalStart until a match or the end flushes them. Five bytes of 3 become
// one literal and a match of 4 at offset 1: 00 03 81 01 00.
std::vector<std::uint8_t> PackVisibility(const std::vector<std::uint8_t>& bytes)
{
    std::vector<std::uint8_t> out;
    // The last position of each 3-byte hash: greedy matching against one candidate.
    std::vector<std::int64_t> last(4096, -1);
    // Reads three bytes, which the loop condition guarantees are there. Different triples may
    // share a slot, so a candidate is only a hint until matchFrom compares the bytes.
    const auto hash = [&](std::size_t i)
    { return ((bytes[i] * 2654435761u) ^ (bytes[i + 1] * 40503u) ^ bytes[i + 2]) & 4095u; };
    std::size_t literalStart = 0;
    std::size_t i = 0;
    while (i + MinMatch <= bytes.size())
    {
        const std::size_t h = hash(i);
        const std::int64_t candidate = last[h];
        // Stored after the old entry is read, or the position would find itself. Positions inside
        // a match are skipped and never entered.
        last[h] = static_cast<std::int64_t>(i);
        const auto matchFrom = [&](std::size_t from)
        {
            std::size_t length = 0;
            // The source may run on past i into the bytes being matched. That is allowed, as
            // unpacking byte by byte will already have written them.
            while (i + length < bytes.size() && bytes[from + length] == bytes[i + length])
                ++length;
            return length;
        };
        std::size_t from = i;
        std::size_t length = 0;
        // The offset is stored in two bytes, so a candidate further back than MaxOffset cannot be
        // used.
        if (candidate >= 0 && i - static_cast<std::size_t>(candidate) <= MaxOffset)
        {
            from = static_cast<std::size_t>(candidate);
            length = matchFrom(from);
        }
        // A byte repeated matches itself one back: that finds runs whatever the hash held.
        if (length < MinMatch && i > 0)
        {
            from = i - 1;
            length = matchFrom(from);
        }
        if (length < MinMatch)
        {
            ++i;
            continue;
        }
        // The waiting literals must go out before the match, because its offset counts back from
        // everything unpacked so far.
        Literals(out, bytes.data() + literalStart, i - literalStart);
        Match(out, length, i - from);
        i += length;
        literalStart = i;
    }
    // Flushes the tail. Inputs under three bytes come out wholly as literals, and an empty input
    // gives an empty stream.
    Literals(out, bytes.data() + literalStart, bytes.size() - literalStart);
    return out;
}

// Four cells share a byte, the lowest cell in the lowest bits. The old two bits are cleared first,
// so a value can also be lowered. The array must already be long enough: cell 5 lies in byte 1,
// bits 2 and 3.
void SetVisibility(std::vector<std::uint8_t>& visibility, unsigned cell, unsigned value)
{
    std::uint8_t& byte = visibility[cell / 4];
    const unsigned shift = 2 * (cell % 4);
    byte = static_cast<std::uint8_t>((byte & ~(3u << shift)) | ((value & 3u) << shift));
}

std::size_t AppendChunk(std::vector<std::uint8_t>& out, System::FourCC tag,
                        const std::vector<std::uint8_t>& bytes)
{
    ChunkBytes writer(out);
    const std::size_t start = writer.BeginChunk(tag);
    writer.Raw(bytes.data(), bytes.size());
    writer.EndChunk(start);
    return start;
}

// Writes the model table. Layout entries are appended, so a layout used twice would hold both
// worlds' parts.
void AppendModels(std::vector<std::uint8_t>& out, const std::vector<ModelDesc>& models, WorldLayout* layout,
                  std::size_t trailingBytes)
{
    ChunkBytes writer(out);
    const std::size_t start = writer.BeginChunk(System::FourCC("MODL"));
    writer.U32(static_cast<std::uint32_t>(models.size()));
    for (const ModelDesc& model : models)
    {
        WorldLayout::Model parts;
        // These chunks are opened and closed at once, so each is a header without contents.
        for (System::FourCC tag : model.chunksBeforeLods)
            writer.EndChunk(writer.BeginChunk(tag));
        parts.lodsHeader = writer.BeginChunk(System::FourCC("LODS"));
        writer.U32(static_cast<std::uint32_t>(model.lods.size()));
        parts.name = writer.Size();
        writer.U16(static_cast<std::uint16_t>(model.name.size()));
        writer.Raw(model.name.data(), model.name.size());
        // AppendLevel appends to the same vector the writer fills, so the mesh lands right after
        // the name or the previous level, apart from any padding.
        for (const MeshWriter::LevelDesc& lod : model.lods)
            parts.lods.push_back(MeshWriter::AppendLevel(out, lod).start);
        if (layout)
            layout->modelParts.push_back(parts);
    }
    // The zero bytes go in before EndChunk, so they count as part of the model chunk.
    out.resize(out.size() + trailingBytes, 0);
    writer.EndChunk(start);
    if (layout)
        layout->models = start;
}

// Cells are written in vector order, because child numbers are indices into that order. Their
// records differ in length, so the layout notes where each one starts.
void AppendOctree(std::vector<std::uint8_t>& out, const WorldDesc& world, WorldLayout* layout)
{
    ChunkBytes writer(out);
    const std::size_t start = writer.BeginChunk(System::FourCC("WRLD"));
    writer.U32(static_cast<std::uint32_t>(world.cells.size()));
    writer.U32(static_cast<std::uint32_t>(world.occluders.size()));
    for (const CellDesc& cell : world.cells)
    {
        if (layout)
            layout->cells.push_back(writer.Size());
        WriteBox(writer, cell.box);
        writer.U16(static_cast<std::uint16_t>(cell.children.size()));
        for (std::uint32_t child : cell.children)
            writer.U32(child);
        writer.U16(static_cast<std::uint16_t>(cell.instances.size()));
        for (const InstanceDesc& instance : cell.instances)
        {
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c)
                    writer.F32(instance.transform(r, c));
            WriteBox(writer, instance.box);
            // A model of -1, meaning none, becomes 0xFFFFFFFF.
            writer.U32(static_cast<std::uint32_t>(instance.model));
            writer.U32(instance.flags);
        }
        writer.U16(static_cast<std::uint16_t>(cell.occluders.size()));
        for (std::uint16_t occluder : cell.occluders)
            writer.U16(occluder);
        const std::vector<std::uint8_t> packed = PackVisibility(cell.visibility);
        // The packed size says how many bytes follow; the second number is the size after
        // unpacking. A cell without visibility writes 0 for both and no data.
        writer.U32(static_cast<std::uint32_t>(packed.size()));
        writer.U16(static_cast<std::uint16_t>(cell.visibility.size()));
        writer.Raw(packed.data(), packed.size());
    }
    if (layout)
        layout->occluders = writer.Size();
    for (const OccluderDesc& occluder : world.occluders)
    {
        WriteVec3(writer, occluder.box.Center);
        for (const Math::Vec3& axis : occluder.box.Axis)
            WriteVec3(writer, axis);
        WriteVec3(writer, occluder.box.HalfExtents);
        WriteVec3(writer, occluder.center);
        writer.F32(occluder.area);
    }
    writer.EndChunk(start);
    if (layout)
        layout->world = start;
}

// The models come before the octree because the instances' model numbers refer to a table that is
// read first.
std::vector<std::uint8_t> WriteWorld(const WorldDesc& world, WorldLayout* layout)
{
    std::vector<std::uint8_t> out;
    AppendModels(out, world.models, layout);
    AppendOctree(out, world, layout);
    const std::size_t end = AppendChunk(out, System::FourCC("END."), {});
    if (layout)
        layout->end = end;
    return out;
}

bool WriteWorldFile(const std::string& path, const WorldDesc& world)
{
    return MeshWriter::WriteFileAtomically(path.c_str(), WriteWorld(world));
}

} // namespace WorldWriter
