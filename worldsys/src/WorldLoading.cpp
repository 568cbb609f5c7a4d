// Reading the world file: the name rule, the chunk walk, the model table and the octree.
#include "Engine/WorldContainer.h"
#include "New3D/Loading.h"
#include "New3D/LodContainer.h"
#include "New3D/MeshManager.h"
#include "System/FileAccessor.h"
#include "System/FourCC.h"
#include "System/IDataStream.h"
#include "System/Log.h"
#include "System/MemoryAllocator.h"
#include "System/RefCountedMemoryStream.h"

#include <cinttypes>
#include <cstring>
#include <memory>

namespace Engine
{

namespace
{

using System::RefCountedMemoryStream;

// Has to equal sizeof(ChunkHeader), since ReadHeader checks for this many bytes and then reads the
// struct whole.
constexpr std::uint64_t HeaderSize = 16;
constexpr int MaxNameLength = 1023;
// A model takes at least its "LODS" header, its LOD count and its name's length.
constexpr std::uint64_t MinModelBytes = HeaderSize + 4 + 2;
// Every LOD starts on its own multiple of 16.
constexpr std::uint64_t MinLodBytes = 16;

// Filled straight from the file, so the order and sizes of the fields are the file's layout.
// Length counts from the start of the chunk and includes these 16 bytes.
struct ChunkHeader
{
    std::uint32_t Tag;
    std::uint32_t Length;
    std::uint32_t Reserved[2];
};

const System::FourCC ModelsTag("MODL");
const System::FourCC WorldTag("WRLD");
const System::FourCC EndTag("END.");
const System::FourCC LodsTag("LODS");

std::uint64_t Left(const RefCountedMemoryStream& stream, std::uint64_t end)
{
    const std::uint64_t position = stream.Tell();
    // Gives 0 once the position has passed the end, where the unsigned subtraction would wrap to a
    // huge number.
    return position < end ? end - position : 0;
}

bool ReadHeader(RefCountedMemoryStream& stream, std::uint64_t end, ChunkHeader& header)
{
    return Left(stream, end) >= HeaderSize && stream.Read(&header, sizeof(header)) == sizeof(header);
}

// The tag as text, for log lines.
System::TString TagText(std::uint32_t tag)
{
    char text[5];
    std::memcpy(text, &tag, 4);
    for (int i = 0; i < 4; ++i)
        text[i] = text[i] >= 32 && text[i] < 127 ? text[i] : '?';
    text[4] = 0;
    return text;
}

} // namespace

// Drops the extension, then a last underscore group made of digits, signs and dots, so numbered
// variants share one world file. "town_12.lvl" and "town_-3+4.lvl" both give "town.wrldx8", while
// "town_north.lvl" gives "town_north.wrldx8". A bare trailing underscore is dropped too.
System::TString WorldContainer::GetWorldPath(const System::TString& name)
{
    System::TString path = name;
    const std::size_t dot = path.rfind('.');
    if (dot != System::TString::npos)
        path.resize(dot);
    const std::size_t underscore = path.rfind('_');
    if (underscore != System::TString::npos &&
        path.find_first_not_of("0123456789+-.", underscore + 1) == System::TString::npos)
        path.resize(underscore);
    return path + "." + "wrl" + "dx8";
}

// Returns true once the file has been read into memory, whatever its chunks turn out to hold;
// m_ReadWhole tells whether the end chunk was reached. The failures return before Clear, so the
// previous world stays loaded.
bool WorldContainer::LoadFrom(const System::TString& name)
{
    const System::TString path = GetWorldPath(name);
    Tprintf("LOADING> Loading world '%s' ...\n", path.c_str());
    System::FileAccessor* files = System::FileAccessor::Inst();
    std::unique_ptr<System::IDataStream> file(files ? files->Open(path, System::FileAccessor::Read)
                                                    : nullptr);
    if (!file || !file->IsOpen())
    {
        Tprintf("LOADING> Failed loading world '%s', couldn't find or open file...\n", path.c_str());
        return false;
    }
    // Aligned as the mesh reader's own blocks: the meshes are used in place.
    System::MemoryAllocator& large =
        System::MemoryAllocator::GetAllocator(System::MemoryAllocator::LargeBlocks);
    const std::uint64_t size = file->GetSize();
    void* block = large.Allocate(static_cast<std::size_t>(size), 32);
    if (!block)
    {
        Tprintf("ERROR> No memory to read world '%s' (%" PRIu64 " bytes)\n", path.c_str(), size);
        return false;
    }
    const std::uint64_t read = file->Read(block, size);
    file->Close();
    // The stream gets the count actually read, not the file's size, so a short read looks like cut
    // data to the chunk walk.
    auto* stream = new RefCountedMemoryStream(block, read, large, false);
    LoadFrom(stream);
    // Drops this function's own reference; the one the other LoadFrom took keeps the block alive
    // until Clear.
    stream->Release();
    Tprintf("LOADING> DONE loading world '%s' ...\n", path.c_str());
    return true;
}

// Walks the chunks up to the end tag. The model table has to come before the world chunk, because
// ReadWorld turns model numbers into mesh ids through m_Models.
void WorldContainer::LoadFrom(RefCountedMemoryStream* stream)
{
    Clear();
    // With -1 here, the first draw from a real cell counts as a change and unpacks that cell's
    // visibility.
    m_LastCameraCell = -1;
    m_ReadWhole = false;
    if (!stream)
        return;
    stream->AddRef();
    m_Stream = stream;
    const std::uint64_t size = stream->GetSize();
    bool modelsRead = false, worldRead = false;
    for (;;)
    {
        const std::uint64_t start = stream->Tell();
        ChunkHeader header;
        if (!ReadHeader(*stream, size, header))
        {
            Tprintf("ERROR> World data ends at %" PRIu64 " without an \"END.\" chunk; what was read stays\n",
                    start);
            return;
        }
        const System::FourCC tag(header.Tag);
        if (tag == EndTag)
        {
            m_ReadWhole = true;
            return;
        }
        // A length below 16 would put the next seek inside this same header, and a length of 0
        // would repeat the chunk forever.
        if (header.Length < HeaderSize)
        {
            Tprintf("ERROR> World chunk '%s' at %" PRIu64 " has a length of %u, below its header; the world "
                    "ends there\n",
                    TagText(header.Tag).c_str(), start, header.Length);
            return;
        }
        // The subtraction cannot wrap, as a whole header was just read from start. With size 100
        // and start 40, a length of 80 exceeds the 60 left, so the chunk is cut and its end
        // becomes 100.
        const bool cut = header.Length > size - start;
        if (cut)
            Tprintf("ERROR> World chunk '%s' at %" PRIu64 " is cut: %u bytes long, %" PRIu64
                    " left; the world "
                    "ends after it\n",
                    TagText(header.Tag).c_str(), start, header.Length, size - start);
        const std::uint64_t end = cut ? size : start + header.Length;
        if (tag == ModelsTag || tag == WorldTag)
        {
            bool& read = tag == ModelsTag ? modelsRead : worldRead;
            if (read)
                Tprintf("WARNING> World has a second \"%s\" chunk at %" PRIu64 ", skipped\n",
                        TagText(header.Tag).c_str(), start);
            else if (tag == ModelsTag)
                ReadModels(*stream, end);
            else
                ReadWorld(*stream, end);
            // Set even if the reader gave up, so a later chunk with the same tag does not get a
            // second try.
            read = true;
        }
        if (cut)
            return;
        // Seeks from the header's length, not from where the reader stopped, so a reader that gave
        // up early does not upset the walk.
        stream->Seek(static_cast<std::int64_t>(end), System::IDataStream::SeekStart);
    }
}

void WorldContainer::ReadModels(RefCountedMemoryStream& stream, std::uint64_t end)
{
    std::uint32_t count = 0;
    if (Left(stream, end) < 4 || stream.Read(&count, 4) != 4)
    {
        Tprintf("ERROR> World model table is cut before its count\n");
        return;
    }
    // Keeps a bad count from causing a huge allocation. A model takes at least 16 + 4 + 2 = 22
    // bytes, so 220 bytes left allow at most 10. Dividing avoids the overflow a multiplication
    // could have.
    if (count > Left(stream, end) / MinModelBytes)
    {
        Tprintf("ERROR> World model table's %u models do not fit in its %" PRIu64 " bytes\n", count,
                Left(stream, end));
        return;
    }
    // Sized in advance so that a model's position equals the number instances refer to it by.
    m_Models.resize(count);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        if (!ReadModel(stream, end, m_Models[i]))
        {
            Tprintf("ERROR> World model table ends at model %u of %u\n", i, count);
            return;
        }
    }
}

// Skips sub-chunks until the "LODS" one, then reads the name and the LODs and registers the mesh.
// The length of "LODS" is not used: the next model starts where the last LOD's reader left the
// stream.
bool WorldContainer::ReadModel(RefCountedMemoryStream& stream, std::uint64_t end, Model& model)
{
    for (;;)
    {
        const std::uint64_t start = stream.Tell();
        ChunkHeader header;
        if (!ReadHeader(stream, end, header))
        {
            Tprintf("ERROR> World model at %" PRIu64 " is cut before its \"LODS\" header\n", start);
            return false;
        }
        if (System::FourCC(header.Tag) == LodsTag)
            break;
        if (header.Length < HeaderSize || header.Length > end - start)
        {
            Tprintf("ERROR> World model sub-chunk '%s' at %" PRIu64
                    " has a length of %u, outside its chunk\n",
                    TagText(header.Tag).c_str(), start, header.Length);
            return false;
        }
        stream.Seek(static_cast<std::int64_t>(start + header.Length), System::IDataStream::SeekStart);
    }
    std::uint32_t lodCount = 0;
    std::int16_t nameLength = 0;
    if (Left(stream, end) < 6 || stream.Read(&lodCount, 4) != 4 || stream.Read(&nameLength, 2) != 2)
    {
        Tprintf("ERROR> World model is cut before its name\n");
        return false;
    }
    if (nameLength < 0 || nameLength > MaxNameLength ||
        static_cast<std::uint64_t>(nameLength) > Left(stream, end))
    {
        Tprintf("ERROR> World model name length %d is outside 0 to %d or its chunk\n", nameLength,
                MaxNameLength);
        return false;
    }
    // The string gets its final size first, so the characters can be read straight into it.
    model.Name.resize(static_cast<std::size_t>(nameLength));
    stream.Read(model.Name.data(), static_cast<std::uint64_t>(nameLength));
    if (lodCount > Left(stream, end) / MinLodBytes)
    {
        Tprintf("ERROR> World model '%s' has %u LODs, more than its chunk holds\n", model.Name.c_str(),
                lodCount);
        return false;
    }
    New3D::MeshManager* meshes = New3D::MeshManager::Inst();
    if (!meshes)
    {
        Tprintf("ERROR> No mesh manager to take world model '%s'\n", model.Name.c_str());
        return false;
    }
    // Owned here until registration, so leaving early frees the LODs read so far.
    auto lods = std::make_unique<New3D::LodContainer>();
    lods->SetNumLods(lodCount);
    for (unsigned i = 0; i < lods->GetLodCount(); ++i)
    {
        // Rounds up to a multiple of 16 and keeps one already reached: 37 becomes 48, and 48 stays
        // 48.
        const std::uint64_t aligned = (stream.Tell() + 15) / 16 * 16;
        stream.Seek(static_cast<std::int64_t>(aligned), System::IDataStream::SeekStart);
        // Only the first LOD's reader is given the container.
        lods->SetLod(i, New3D::Loading::LoadLod(&stream, i == 0 ? lods.get() : nullptr));
    }
    // Taken before release() empties the pointer. It owns nothing; Clear deletes the mesh through
    // its resource id.
    model.Lods = lods.get();
    model.MeshResourceId = meshes->RegisterResource(lods.release(), model.Name, 0, 0);
    return true;
}

void WorldContainer::ReadWorld(RefCountedMemoryStream& stream, std::uint64_t end)
{
    auto octree = std::make_unique<World::Octree>();
    // The octree is handed over only after a successful load. On refusal m_World stays null, and
    // Draw returns early.
    if (!octree->Load(stream, end))
    {
        Tprintf("ERROR> World octree refused; no world is loaded\n");
        return;
    }
    m_World = octree.release();
    unsigned unknownModels = 0;
    for (unsigned c = 0; c < m_World->GetCellCount(); ++c)
    {
        World::Cell& cell = m_World->GetCell(c);
        for (unsigned i = 0; i < cell.InstanceCount; ++i)
        {
            World::Instance& instance = cell.Instances[i];
            // The file keeps a model number in Mesh, which this loop replaces with a resource id,
            // so it must run just once per octree. With 3 models, 2 becomes that model's id, 3
            // becomes 0 and is counted as unknown, and -1 becomes 0 without being counted.
            const auto model = static_cast<std::int32_t>(instance.Mesh);
            if (model >= 0 && static_cast<std::uint32_t>(model) < m_Models.size())
            {
                instance.Mesh = m_Models[static_cast<std::size_t>(model)].MeshResourceId;
            }
            else
            {
                unknownModels += model != -1;
                instance.Mesh = 0;
            }
            instance.DrawTransform = instance.Transform;
        }
    }
    if (unknownModels > 0)
        Tprintf("ERROR> World has %u instances of models outside its %u models; they draw no mesh\n",
                unknownModels, static_cast<unsigned>(m_Models.size()));
    // Both arrays are sized from the cell count. UnpackVisibility later compares each camera
    // cell's unpacked size with this one.
    const unsigned bytes = World::Octree::GetVisibilityBytes(m_World->GetCellCount());
    m_Visibility.assign(bytes, 0);
    m_PreviousVisibility.assign(bytes, 0);
}

} // namespace Engine
