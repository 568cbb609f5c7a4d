/*
 * Saves a Spline with its decorations and a seed as one binary record, and loads records of the
 * current and earlier layouts back. WriteSplineRecord sends the fields through RecordWriter, which
 * swaps bytes where the stream asks for it and remembers a short write. ReadSplineRecord takes
 * them in the same order through RecordReader, which stops at the first failure, while the version
 * in the first word decides which fields are expected. A change of layout therefore has to be made
 * in the writer, the readers and the byte sizes together.
 */
#include "Vorn/SplineRecord.h"

#include "System/IDataStream.h"
#include "System/Log.h"
#include "Vorn/Spline.h"

#include <cstring>
#include <vector>

namespace Vorn
{

namespace
{

// The low 16 bits are zero so that the version fits there: version 8 gives 0xFB230008.
constexpr std::uint32_t RecordTag = 0xFB230000;
constexpr std::uint32_t EndMark = 0xFB2301C4;
constexpr std::uint64_t NodeAlignment = 16;

// Reverses the four bytes, so 0x11223344 becomes 0x44332211. Swapping twice restores the word,
// which lets writer and reader share this.
std::uint32_t SwapWord(std::uint32_t word)
{
    return (word >> 24) | ((word >> 8) & 0xFF00) | ((word << 8) & 0xFF0000) | (word << 24);
}

// The sizes of one node and one decoration in a record of a version.
std::uint64_t NodeBytes(std::uint32_t version)
{
    // Version 5 comes to 32 + 16 + 1 + 12 = 61 bytes, version 1 to 32. The padding after the
    // tangent modes is not counted, so the check in Count works with a lower bound.
    std::uint64_t bytes = 16 + 16; // position, handle towards the next node
    if (version >= 3)
        bytes += 16; // handle towards the previous node
    if (version >= 4)
        bytes += 1; // tangent mode
    if (version >= 5)
        bytes += 12; // scales and torsion
    return bytes;
}

std::uint64_t DecorationBytes(std::uint32_t version)
{
    // Version 6, the first with decorations, takes 8 bytes, version 7 takes 21 and version 8 takes
    // 29.
    std::uint64_t bytes = 8; // id, position
    if (version >= 7)
        bytes += 12 + 1; // scale, upright
    if (version >= 8)
        bytes += 8; // depth offset, rotation
    return bytes;
}

class RecordWriter
{
public:
    explicit RecordWriter(System::IDataStream& stream) : m_Stream(stream) {}

    void Bytes(const void* data, std::uint64_t size)
    {
        // The write stands before m_Whole because && would otherwise skip it after a failure. Once
        // false, m_Whole stays false.
        m_Whole = m_Stream.Write(data, size) == size && m_Whole;
    }
    void Word(std::uint32_t word)
    {
        if (m_Stream.IsByteSwapped())
            word = SwapWord(word);
        Bytes(&word, 4);
    }
    void Float(float value)
    {
        std::uint32_t word;
        // Copying the bits keeps the exact value and lets Word do the byte swap.
        std::memcpy(&word, &value, 4);
        Word(word);
    }
    // The w component is stored too, which makes a vector the 16 bytes that NodeBytes counts.
    void Vector(const Math::Vec3& v)
    {
        Float(v.x);
        Float(v.y);
        Float(v.z);
        Float(v.w);
    }
    // Zero bytes up to the position Align(16) moves a reader to.
    void Pad()
    {
        static const unsigned char Zeros[NodeAlignment] = {};
        // Counted from the stream's start, not the record's: at position 21 the rest is 5 and 11
        // zero bytes follow, at position 32 none do.
        const std::uint64_t rest = m_Stream.Tell() % NodeAlignment;
        if (rest != 0)
            Bytes(Zeros, NodeAlignment - rest);
    }
    bool IsWhole() const { return m_Whole; }

private:
    System::IDataStream& m_Stream;
    bool m_Whole = true;
};

// Reads fields until the first that does not come whole; that one logs the record's single ERROR line.
class RecordReader
{
public:
    explicit RecordReader(System::IDataStream& stream) : m_Stream(stream) {}

    bool Bytes(void* data, std::uint64_t size)
    {
        // After a failure the stream is left alone, so callers can chain reads with && and still
        // get a single message.
        if (m_Failed)
            return false;
        if (m_Stream.Read(data, size) != size)
            return Fail("it is cut short");
        return true;
    }
    bool Word(std::uint32_t& word)
    {
        if (!Bytes(&word, 4))
            return false;
        if (m_Stream.IsByteSwapped())
            word = SwapWord(word);
        return true;
    }
    bool Float(float& value)
    {
        std::uint32_t word;
        if (!Word(word))
            return false;
        std::memcpy(&value, &word, 4);
        return true;
    }
    bool Vector(Math::Vec3& v) { return Float(v.x) && Float(v.y) && Float(v.z) && Float(v.w); }
    bool Align()
    {
        if (m_Failed)
            return false;
        return m_Stream.Align(NodeAlignment) || Fail("it is cut short");
    }
    // A count of records of recordBytes each that the bytes left can hold.
    bool Count(std::uint32_t& count, std::uint64_t recordBytes, const char* what)
    {
        if (!Word(count))
            return false;
        const std::uint64_t size = m_Stream.GetSize();
        // A position at or past the end gives 0 here, where the unsigned subtraction could wrap to
        // a huge number.
        const std::uint64_t left = size > m_Stream.Tell() ? size - m_Stream.Tell() : 0;
        // The product is taken in 64 bits so that a large count cannot overflow it. With 100 bytes
        // left, 2 nodes of 61 bytes need 122 and are refused before the callers allocate memory
        // for them.
        if (std::uint64_t(count) * recordBytes > left)
        {
            Tprintf("ERROR> Spline record: %u %s ask for more than the %llu bytes left; reading stops\n",
                    count, what, static_cast<unsigned long long>(left));
            m_Failed = true;
            return false;
        }
        return true;
    }

private:
    bool Fail(const char* why)
    {
        Tprintf("ERROR> Spline record: %s; reading stops\n", why);
        m_Failed = true;
        return false;
    }

    System::IDataStream& m_Stream;
    bool m_Failed = false;
};

bool ReadNodes(RecordReader& reader, std::uint32_t version, Spline& spline)
{
    std::uint32_t count = 0;
    if (!reader.Count(count, NodeBytes(version), "nodes"))
        return false;
    // The modes lie in one block ahead of the nodes, so they are held here until their node is
    // read. Before version 4 there is no block and each mode is 0.
    std::vector<std::int8_t> modes(count, 0);
    if (version >= 4 && !(reader.Bytes(modes.data(), count) && reader.Align()))
        return false;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        SplineNode node;
        node.TangentMode = modes[i];
        if (!reader.Vector(node.Position))
            return false;
        if (version >= 3 && !reader.Vector(node.InHandle))
            return false;
        if (!reader.Vector(node.OutHandle))
            return false;
        // Records before version 3 hold one handle per node; the other is its mirror image, which
        // keeps the curve smooth through the node.
        if (version < 3)
            node.InHandle = -node.OutHandle;
        if (version >= 5 && !(reader.Float(node.DepthScale) && reader.Float(node.ThicknessScale) &&
                              reader.Float(node.Torsion)))
            return false;
        // A node is added once it is complete, so after a failure the spline holds the whole nodes
        // read so far.
        spline.Nodes.push_back(node);
    }
    return true;
}

bool ReadDecorations(RecordReader& reader, std::uint32_t version, Spline& spline)
{
    std::uint32_t count = 0;
    if (!reader.Count(count, DecorationBytes(version), "decorations"))
        return false;
    spline.Decorations.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        SplineDecorationInstance decoration;
        if (!(reader.Word(decoration.MeshId) && reader.Float(decoration.ArcPosition)))
            return false;
        if (version >= 7 && !(reader.Float(decoration.Scale.x) && reader.Float(decoration.Scale.y) &&
                              reader.Float(decoration.Scale.z)))
            return false;
        if (version >= 8 && !(reader.Float(decoration.DepthOffset) && reader.Float(decoration.Rotation)))
            return false;
        std::uint8_t upright = 0;
        // The byte arrived with version 7 but lies behind the version 8 floats, so these reads
        // cannot be reordered by version.
        if (version >= 7 && !reader.Bytes(&upright, 1))
            return false;
        // Before version 7 the byte is still 0, so this sets false whatever the default was.
        decoration.KeepOrientation = upright != 0;
        spline.Decorations.push_back(decoration);
    }
    return true;
}

} // namespace

bool WriteSplineRecord(System::IDataStream& stream, const Spline& spline, std::uint32_t seed)
{
    RecordWriter writer(stream);
    writer.Word(RecordTag | SplineRecordVersion);
    writer.Word(static_cast<std::uint32_t>(spline.Nodes.size()));
    for (const SplineNode& node : spline.Nodes)
    {
        // One byte per mode, which is what ReadNodes takes in as a single block of count bytes.
        const std::int8_t mode = static_cast<std::int8_t>(node.TangentMode);
        writer.Bytes(&mode, 1);
    }
    writer.Pad();
    for (const SplineNode& node : spline.Nodes)
    {
        writer.Vector(node.Position);
        writer.Vector(node.InHandle);
        writer.Vector(node.OutHandle);
        writer.Float(node.DepthScale);
        writer.Float(node.ThicknessScale);
        writer.Float(node.Torsion);
    }
    writer.Word(static_cast<std::uint32_t>(spline.Decorations.size()));
    for (const SplineDecorationInstance& decoration : spline.Decorations)
    {
        writer.Word(decoration.MeshId);
        writer.Float(decoration.ArcPosition);
        writer.Float(decoration.Scale.x);
        writer.Float(decoration.Scale.y);
        writer.Float(decoration.Scale.z);
        writer.Float(decoration.DepthOffset);
        writer.Float(decoration.Rotation);
        const std::uint8_t upright = decoration.KeepOrientation ? 1 : 0;
        writer.Bytes(&upright, 1);
    }
    writer.Word(seed);
    writer.Word(EndMark);
    return writer.IsWhole();
}

bool ReadSplineRecord(System::IDataStream& stream, Spline& spline, std::uint32_t& seed)
{
    // Clearing first means a failed read leaves no old content, though it can leave part of the
    // new one.
    spline.Nodes.clear();
    spline.Decorations.clear();
    RecordReader reader(stream);
    std::uint32_t tagAndVersion = 0;
    if (!reader.Word(tagAndVersion))
        return false;
    std::uint32_t version = tagAndVersion & 0xFFFF;
    // A higher number is read with the newest layout known here.
    if (version > SplineRecordVersion)
        version = SplineRecordVersion;
    if (!ReadNodes(reader, version, spline))
        return false;
    if (version >= 6 && !ReadDecorations(reader, version, spline))
        return false;
    // Version 1 has no seed, so the caller's value stands in and is handed back unchanged.
    std::uint32_t storedSeed = seed;
    if (version >= 2 && !reader.Word(storedSeed))
        return false;
    std::uint32_t endMark = 0;
    if (!reader.Word(endMark))
        return false;
    // Set last, so the caller's seed is untouched on each failing path.
    seed = storedSeed;
    return true;
}

} // namespace Vorn
