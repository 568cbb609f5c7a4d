/*
 * Builds a LodContainer from mesh level files. Each level file is read whole into one
 * reference-counted block and walked chunk by chunk, with the readers for meshes, sub-meshes,
 * buffers and skin palettes nested below. Bounds, material records, skeletons, constraints and
 * skin palettes are used in place, so the block must outlive what points into it, and the mesh
 * holds the stream. Order matters: a mesh sees just the materials and skeleton read before it. The
 * readers get the absolute end of their chunk and test counts and sizes against it, so damage
 * costs a sub-mesh or the rest of a level.
 */
#include "New3D/Loading.h"

#include "Anim/AnimConstraints.h"
#include "Anim/Skeleton.h"
#include "New3D/DX8Material.h"
#include "New3D/DX8PrimitiveBatch.h"
#include "New3D/DX8RenderManager.h"
#include "New3D/DX8SubMesh.h"
#include "New3D/DX8VertexBuffer.h"
#include "New3D/LodContainer.h"
#include "New3D/MaterialManager.h"
#include "New3D/Mesh.h"
#include "New3D/MeshFormat.h"
#include "System/FileAccessor.h"
#include "System/IDataStream.h"
#include "System/Log.h"
#include "System/MemoryAllocator.h"
#include "System/RefCountedMemoryStream.h"

#include <cinttypes>
#include <cstdint>
#include <cstring>
#include <memory>

namespace New3D
{

namespace
{

using System::RefCountedMemoryStream;

// A chunk's length counts its own header, so this is also the smallest length accepted.
constexpr std::uint64_t ChunkHeaderSize = sizeof(MeshChunkHeader);

// Reverses the byte order: 0x11223344 becomes 0x44332211, the four terms giving 0x11, 0x2200,
// 0x330000 and 0x44000000.
std::uint32_t Swapped(std::uint32_t value)
{
    return (value >> 24) | ((value >> 8) & 0xFF00) | ((value << 8) & 0xFF0000) | (value << 24);
}

// True when `bytes` more bytes lie between the position and `end`.
bool Has(const RefCountedMemoryStream& stream, std::uint64_t bytes, std::uint64_t end)
{
    const std::uint64_t position = stream.Tell();
    // An aligned or skipped position may lie past the end; testing that first keeps the unsigned
    // subtraction from wrapping. Subtracting also avoids a sum of position and bytes that could
    // overflow.
    return position <= end && end - position >= bytes;
}

unsigned char* Here(const RefCountedMemoryStream& stream)
{
    return static_cast<unsigned char*>(stream.GetMemory()) + stream.Tell();
}

// The record at the position, used in place: null when it does not fit before `end` or its
// address is not aligned for it.
template <typename T> T* InPlace(const RefCountedMemoryStream& stream, std::uint64_t end)
{
    if (!Has(stream, sizeof(T), end) || reinterpret_cast<std::uintptr_t>(Here(stream)) % alignof(T) != 0)
        return nullptr;
    return reinterpret_cast<T*>(Here(stream));
}

void Skip(RefCountedMemoryStream& stream, std::uint64_t bytes)
{
    stream.Seek(static_cast<std::int64_t>(bytes), System::IDataStream::SeekCurrent);
}

// Takes the four bytes as they lie, even on a byte-swapped stream; the material chunk's count and
// names are read this way.
std::uint32_t ReadUnswapped(RefCountedMemoryStream& stream)
{
    std::uint32_t value = 0;
    stream.Read(&value, sizeof(value));
    return value;
}

// A skeleton or constraints image at the position, checked (and turned to this machine's order) in
// place; null when it is refused.
template <typename Image>
Image* LoadImage(RefCountedMemoryStream& stream, std::uint64_t end, const char* what)
{
    if (reinterpret_cast<std::uintptr_t>(Here(stream)) % 4 != 0)
    {
        Tprintf("ERROR> Mesh %s image is not aligned to 4 bytes, ignored\n", what);
        return nullptr;
    }
    auto* image = reinterpret_cast<Image*>(Here(stream));
    // Runs before the reversal, so it is told whether the fields are still in the other byte
    // order; the rest of the chunk is its size limit.
    if (!image->Initialize(stream.IsByteSwapped(), static_cast<std::size_t>(end - stream.Tell())))
        return nullptr;
    if (stream.IsByteSwapped())
        image->ReverseEndianness();
    return image;
}

// Returns null so a caller can log and give up in one return statement; the caller's unique_ptr
// still owns the sub-mesh and destroys it.
DX8SubMesh* Drop(const DX8SubMesh& subMesh, const char* why)
{
    Tprintf("ERROR> Sub-mesh '%s' dropped: %s\n", FourCCText(subMesh.GetFourCC()).c_str(), why);
    return nullptr;
}

// Checks the cluster records after the batches and files them in the sub-mesh; for a damaged one,
// returns why.
const char* LoadSkinClusters(RefCountedMemoryStream& stream, DX8SubMesh& subMesh,
                             const Anim::Skeleton* skeleton, std::uint64_t end)
{
    if (!Has(stream, 4, end))
        return "its skin cluster count does not fit";
    const std::uint32_t count = Loading::ReadSwappedUInt32(stream);
    // Refuses a count the remaining bytes cannot hold before memory is reserved for it; dividing
    // avoids a product that could overflow.
    if (count > (end - stream.Tell()) / sizeof(SkinPalette))
        return "its skin cluster count runs past its chunk";
    auto& clusters = subMesh.AccessSkinClusters();
    clusters.reserve(count);
    std::uint64_t batches = 0;
    for (std::uint32_t c = 0; c < count; ++c)
    {
        stream.Align(4);
        const SkinPalette* palette = InPlace<const SkinPalette>(stream, end);
        // The order counts: the fixed part must fit before EntryCount may be read, and only
        // EntryCount tells the full size.
        if (!palette || !Has(stream, SkinPalette::SizeOf(palette->EntryCount), end))
            return "a skin palette runs past its chunk";
        if (palette->BonesPerVertex < 1 || palette->BonesPerVertex > 4)
            return "a skin palette's bones per vertex is outside 1 to 4";
        // The 64-bit total cannot wrap before it is tested. With 5 batches in the sub-mesh,
        // palettes of 3 and 2 pass, while 3 and 3 fail at the second with a total of 6.
        batches += palette->BatchCount;
        if (batches > subMesh.GetPrimitiveBatchCount())
            return "its skin palettes draw more batches than it has";
        for (std::uint32_t k = 0; k < palette->EntryCount; ++k)
        {
            // Without a skeleton any entry is refused, so only palettes with no entries pass.
            if (!skeleton || palette->GetEntry(k).Bone >= skeleton->GetNumJoints())
                return "a skin palette names a bone its level's skeleton does not have";
        }
        clusters.push_back(palette);
        Skip(stream, SkinPalette::SizeOf(palette->EntryCount));
    }
    return nullptr;
}

// Sets bit 0x2 of the mesh flags when a sub-mesh's material is transparent.
void MarkTransparency(Mesh& mesh)
{
    const MaterialManager* materials = MaterialManager::Inst();
    if (!materials)
        return;
    for (unsigned i = 0; i < mesh.GetSubMeshCount(); ++i)
    {
        const DX8Material* material = materials->QueryInlined(mesh.GetSubMesh(i)->GetMaterial());
        if (material && material->IsTransparent())
        {
            // Added to the flags the file gave: the bit is set here but not cleared when no
            // material is transparent. One such material settles it, so the search stops.
            mesh.SetFlags(mesh.GetFlags() | Mesh::HasTransparentMaterial);
            return;
        }
    }
}

// The whole file in a block of the large-block allocator, which the stream gives the block back to.
RefCountedMemoryStream* ReadWhole(System::IDataStream& file, const System::TString& path)
{
    System::MemoryAllocator& large =
        System::MemoryAllocator::GetAllocator(System::MemoryAllocator::LargeBlocks);
    const std::uint64_t size = file.GetSize();
    // On a 32-byte boundary, an offset that is a multiple of 4 or 16 is also an address aligned to
    // it, which the in-place reads depend on.
    void* block = large.Allocate(static_cast<std::size_t>(size), 32);
    if (!block)
    {
        Tprintf("ERROR> No memory to read '%s' (%" PRIu64 " bytes)\n", path.c_str(), size);
        return nullptr;
    }
    const std::uint64_t read = file.Read(block, size);
    // The stream is given the count actually read, so after a short read the chunk checks work
    // with the bytes that are there.
    return new RefCountedMemoryStream(block, read, large, false);
}

} // namespace

// Tries levels 0, 1, 2 and so on and stops at the first that is missing or fails: with files for
// 0, 1 and 3, the set has two levels. Returns null when level 0 fails; otherwise the caller owns
// the container.
LodContainer* Loading::LoadLods(const System::TString& name)
{
    Tprintf("LOADING> Loading lods set '%s'...\n", name.c_str());
    auto container = std::make_unique<LodContainer>();
    System::TVector<std::unique_ptr<Mesh>> levels;
    unsigned levelZeroTransforms = 1;
    System::FileAccessor* files = System::FileAccessor::Inst();
    for (unsigned i = 0; files; ++i)
    {
        const System::TString path = MeshFileName(name, i);
        if (!files->Exists(path))
            break;
        std::unique_ptr<System::IDataStream> file(files->Open(path, System::FileAccessor::Read));
        if (!file)
            break;
        Tprintf("LOADING>  Loading lod %d: '%s'...\n", static_cast<int>(i), path.c_str());
        RefCountedMemoryStream* stream = ReadWhole(*file, path);
        file.reset();
        if (!stream)
            break;
        // Only level 0 gets the container, so tags and constraints come from that level alone.
        std::unique_ptr<Mesh> mesh(LoadLod(stream, i == 0 ? container.get() : nullptr));
        // Gives up this function's reference; the block now lasts only as long as the mesh holds
        // the stream.
        stream->Release();
        if (!mesh)
            break;
        // A level without a skeleton counts as one transform. If level 0 has none, a level 1 with
        // 20 joints gives 20 against 1 and ends the set; if level 0 has 30, it is accepted.
        const unsigned transforms = mesh->GetSkeleton() ? mesh->GetSkeleton()->GetNumJoints() : 1;
        if (i == 0)
        {
            levelZeroTransforms = transforms;
        }
        else if (transforms > levelZeroTransforms)
        {
            // Instances size their transforms from level 0: this level's joints would lie past them.
            Tprintf("ERROR> Level %u of '%s' has %u joints, more than the %u transforms of level 0; the set "
                    "ends before it\n",
                    i, name.c_str(), transforms, levelZeroTransforms);
            break;
        }
        levels.push_back(std::move(mesh));
    }
    if (levels.empty())
    {
        Tprintf("ERROR> Failed loading lod set '%s'...\n", name.c_str());
        return nullptr;
    }
    // The slots must exist first, as SetLod asserts that its index is within them. Ownership of
    // each mesh then passes to the container.
    container->SetNumLods(static_cast<unsigned>(levels.size()));
    for (unsigned i = 0; i < levels.size(); ++i)
        container->SetLod(i, levels[i].release());
    FindMaterialSkins(container.get());
    return container.release();
}

// Reads one level from the stream's position. It stops just behind an end chunk's header, or moves
// to the stream's end when data runs out or a length is wrong. Returns null when no "HEAD" chunk
// was met; a level cut short after it still gives a mesh.
Mesh* Loading::LoadLod(RefCountedMemoryStream* stream, LodContainer* container)
{
    if (!stream)
        return nullptr;
    const bool swap = stream->IsByteSwapped();
    const std::uint64_t size = stream->GetSize();
    MaterialList materials;
    std::unique_ptr<Mesh> mesh;
    Anim::Skeleton* skeleton = nullptr;
    bool tookConstraints = false;
    for (;;)
    {
        const std::uint64_t start = stream->Tell();
        if (start > size || size - start < ChunkHeaderSize)
        {
            stream->Seek(0, System::IDataStream::SeekEnd);
            break;
        }
        MeshChunkHeader header;
        stream->Read(&header, sizeof(header));
        const System::FourCC tag(swap ? Swapped(header.Tag.GetValue()) : header.Tag.GetValue());
        const std::uint32_t length = swap ? Swapped(header.Length) : header.Length;
        // Tested before the length, which an end chunk therefore need not fill in.
        if (tag == MeshChunk::End)
            break;
        // A chunk at offset 100 of a 160-byte stream may have a length of at most 60. A length of
        // 0 would make the final seek return to this same header, and the loop would not end.
        if (length < ChunkHeaderSize || length > size - start)
        {
            Tprintf("ERROR> Mesh chunk '%s' at %" PRIu64 " has a length of %u, outside its data; the level "
                    "ends there\n",
                    FourCCText(tag).c_str(), start, length);
            stream->Seek(0, System::IDataStream::SeekEnd);
            break;
        }
        const std::uint64_t end = start + length;
        if (tag == MeshChunk::Materials)
        {
            LoadMaterials(*stream, &materials, end);
        }
        else if (tag == MeshChunk::Head)
        {
            if (mesh)
            {
                Tprintf("ERROR> Mesh level has a second \"HEAD\" chunk, ignored\n");
            }
            else
            {
                mesh = std::make_unique<Mesh>();
                // The display distance is optional; a shorter chunk leaves the mesh's own default.
                if (Has(*stream, 4, end))
                {
                    const std::uint32_t bits = ReadSwappedUInt32(*stream);
                    float distance;
                    // The value had to be swapped as an integer, so its bits are copied, not
                    // converted: 0x3F800000 becomes 1.0.
                    std::memcpy(&distance, &bits, sizeof(distance));
                    mesh->SetDisplayDist(distance);
                }
            }
        }
        else if (tag == MeshChunk::Mesh)
        {
            if (!mesh)
            {
                Tprintf("ERROR> Mesh chunk \"MESH\" comes before \"HEAD\", skipped\n");
            }
            else
            {
                // Set before LoadMesh, which checks skin palettes against the mesh's skeleton. A
                // skeleton chunk further on does not reach this mesh unless another "MESH" follows
                // it.
                mesh->SetSkeleton(skeleton);
                LoadMesh(mesh.get(), *stream, materials, end);
                // After LoadMesh, which overwrites the flags with those of the file.
                MarkTransparency(*mesh);
            }
        }
        else if (tag == MeshChunk::Skeleton)
        {
            // A refused image leaves null here, so the meshes after it have no skeleton, not the
            // earlier one.
            skeleton = LoadImage<Anim::Skeleton>(*stream, end, "skeleton");
        }
        else if (tag == MeshChunk::Constraints && container)
        {
            if (Anim::AnimConstraints* constraints =
                    LoadImage<Anim::AnimConstraints>(*stream, end, "constraints"))
            {
                container->SetConstraints(constraints);
                tookConstraints = true;
            }
        }
        else if (tag == MeshChunk::Tags && container)
        {
            LoadTags(*stream, container, end);
        }
        // Goes to the declared end whatever was read, which steps over unknown chunks, padding and
        // the rest of a refused one.
        stream->Seek(static_cast<std::int64_t>(end), System::IDataStream::SeekStart);
    }
    // The container's constraints lie in this stream: a level without "MESH" must keep it too.
    if (mesh && tookConstraints && !mesh->GetRefCountedMemoryStream())
        mesh->SetRefCountedMemoryStream(stream);
    return mesh.release();
}

// Fills the list with pairs of material name and pointer to the record in the stream. A refused
// chunk leaves the list empty, so later sub-meshes that number a material are dropped.
void Loading::LoadMaterials(RefCountedMemoryStream& stream, MaterialList* out, std::uint64_t end)
{
    out->clear();
    if (!Has(stream, 4, end))
    {
        Tprintf("ERROR> Mesh material chunk has no count\n");
        return;
    }
    const std::uint32_t count = ReadUnswapped(stream);
    if (count > (end - stream.Tell()) / sizeof(MeshMaterialRecord))
    {
        Tprintf("ERROR> Mesh material count %u runs past its chunk; no material is read\n", count);
        return;
    }
    // Only the first record is tested; the others follow at a fixed step of one MaterialSourceData
    // and a 4-byte name.
    if (count > 0 && !InPlace<const MaterialSourceData>(stream, end))
    {
        Tprintf("ERROR> Mesh material records are not aligned; no material is read\n");
        return;
    }
    out->resize(count);
    for (auto& entry : *out)
    {
        entry.second = reinterpret_cast<const MaterialSourceData*>(Here(stream));
        Skip(stream, sizeof(MaterialSourceData));
        entry.first = System::FourCC(ReadUnswapped(stream));
    }
}

void Loading::LoadMesh(Mesh* mesh, RefCountedMemoryStream& stream, const MaterialList& materials,
                       std::uint64_t end)
{
    // Taken first, because the bounds and skin palettes stored below point into this stream,
    // whichever way the function ends.
    mesh->SetRefCountedMemoryStream(&stream);
    // An early return then leaves a mesh without sub-meshes.
    mesh->SetNumSubMeshes(0);
    if (!Has(stream, 8, end))
    {
        Tprintf("ERROR> Mesh chunk too short for its header\n");
        return;
    }
    const std::uint32_t count = ReadSwappedUInt32(stream);
    mesh->SetFlags(ReadSwappedUInt32(stream));
    stream.Align(16);
    const BoundingInfo* bounds = InPlace<const BoundingInfo>(stream, end);
    if (!bounds)
    {
        Tprintf("ERROR> Mesh bounds run past its chunk\n");
        return;
    }
    mesh->SetBoundingInfo(bounds);
    Skip(stream, sizeof(BoundingInfo));
    // Each sub-mesh takes at least a chunk header, which limits a believable count before memory
    // is reserved.
    if (count > (end - stream.Tell()) / ChunkHeaderSize)
    {
        Tprintf("ERROR> Mesh sub-mesh count %u runs past its chunk; no sub-mesh is read\n", count);
        return;
    }

    // Sub-meshes that could not be read leave no empty slot.
    System::TVector<std::unique_ptr<DX8SubMesh>> loaded;
    loaded.reserve(count);
    // Counts the "SMSH" chunks met, dropped ones included. With a count of 3 and the second chunk
    // damaged, two sub-meshes load and a fourth chunk is still one too many.
    std::uint32_t seen = 0;
    for (;;)
    {
        const std::uint64_t start = stream.Tell();
        if (start > end || end - start < ChunkHeaderSize)
            break;
        MeshChunkHeader header;
        stream.Read(&header, sizeof(header));
        if (header.Tag == MeshChunk::End)
            break;
        if (header.Length < ChunkHeaderSize || header.Length > end - start)
        {
            Tprintf("ERROR> Mesh nested chunk '%s' has a length of %u, outside its chunk; the sub-meshes end "
                    "there\n",
                    FourCCText(header.Tag).c_str(), header.Length);
            break;
        }
        const std::uint64_t nestedEnd = start + header.Length;
        if (header.Tag == MeshChunk::SubMesh)
        {
            if (seen < count)
            {
                if (DX8SubMesh* subMesh = LoadSubMesh(stream, materials, mesh->GetSkeleton(), nestedEnd))
                    loaded.emplace_back(subMesh);
            }
            else if (seen == count)
            {
                Tprintf(
                    "ERROR> Mesh has more \"SMSH\" chunks than its %u sub-meshes; the others are ignored\n",
                    count);
            }
            ++seen;
        }
        // Starts the next chunk at its proper place, even when the sub-mesh was dropped half read.
        stream.Seek(static_cast<std::int64_t>(nestedEnd), System::IDataStream::SeekStart);
    }
    mesh->SetNumSubMeshes(static_cast<unsigned>(loaded.size()));
    for (unsigned i = 0; i < loaded.size(); ++i)
        mesh->SetSubMesh(i, loaded[i].release());
}

// Reads bounds, name, material, matrix index, vertex buffer, batches and skin palettes, in that
// fixed order. There is no partial result: a part that cannot be read returns null through Drop.
DX8SubMesh* Loading::LoadSubMesh(RefCountedMemoryStream& stream, const MaterialList& materials,
                                 const Anim::Skeleton* skeleton, std::uint64_t end)
{
    auto subMesh = std::make_unique<DX8SubMesh>();
    stream.Align(16);
    const BoundingInfo* bounds = InPlace<const BoundingInfo>(stream, end);
    // The 12 bytes are the name, the material number and the matrix index, read below without
    // further tests.
    if (!bounds || !Has(stream, sizeof(BoundingInfo) + 12, end))
        return Drop(*subMesh, "its header runs past its chunk");
    subMesh->SetBoundingInfo(bounds);
    Skip(stream, sizeof(BoundingInfo));
    subMesh->SetFourCC(System::FourCC(ReadSwappedUInt32(stream)));

    const std::uint32_t number = ReadSwappedUInt32(stream);
    // Must come before the range check, since this number stands for no record.
    if (number == NoMaterialNumber)
    {
        subMesh->SetMaterial(0);
        subMesh->SetMatFourCC(NoMaterialName);
    }
    else if (number >= materials.size())
    {
        return Drop(*subMesh, "its material number is past the material records");
    }
    else
    {
        subMesh->SetMatFourCC(materials[number].first);
        // Every sub-mesh holds an instance of its own, also when records are shared.
        if (MaterialManager* manager = MaterialManager::Inst())
            subMesh->SetMaterial(manager->Instanciate(manager->CreateMaterial(*materials[number].second)));
    }
    subMesh->SetMatrixIndex(ReadSwappedUInt32(stream));

    // Comes before the batches, which ask the buffer whether its vertices are skinned.
    DX8VertexBuffer* vertices = LoadVertexBuffer(stream, end);
    if (!vertices)
        return Drop(*subMesh, "its vertex buffer could not be read");
    subMesh->SetVertexBuffer(vertices);

    if (!Has(stream, 4, end))
        return Drop(*subMesh, "its batch count does not fit");
    const std::uint32_t batchCount = ReadSwappedUInt32(stream);
    if (batchCount > (end - stream.Tell()) / sizeof(MeshBatchHeader))
        return Drop(*subMesh, "its batch count runs past its chunk");
    auto& batches = subMesh->AccessPrimitiveBatches();
    batches.reserve(batchCount);
    for (std::uint32_t b = 0; b < batchCount; ++b)
    {
        DX8PrimitiveBatch* batch = LoadPrimitiveBatch(stream, vertices, end);
        if (!batch)
            return Drop(*subMesh, "a primitive batch could not be read");
        batches.push_back(batch);
    }

    // Comes last, because the palettes' batch totals are checked against the batches just filed.
    if (const char* why = LoadSkinClusters(stream, *subMesh, skeleton, end))
        return Drop(*subMesh, why);
    return subMesh.release();
}

// Reads header, vertex elements and vertices, then makes the device buffer from them. Returns null
// when a step fails; otherwise the caller owns the buffer.
DX8VertexBuffer* Loading::LoadVertexBuffer(RefCountedMemoryStream& stream, std::uint64_t end)
{
    DX8RenderManager* renderer = DX8RenderManager::Inst();
    if (!renderer || !renderer->GetDirect3DDevice())
    {
        Tprintf("ERROR> Mesh vertex buffer without a device\n");
        return nullptr;
    }
    stream.Align(4);
    const MeshVertexBufferHeader* header = InPlace<const MeshVertexBufferHeader>(stream, end);
    if (!header)
    {
        Tprintf("ERROR> Mesh vertex buffer header runs past its chunk\n");
        return nullptr;
    }
    Skip(stream, sizeof(MeshVertexBufferHeader));
    stream.Align(4);
    const VertexElement* elements = nullptr;
    if (header->ElementCount != 0)
    {
        if (!Has(stream, sizeof(VertexElement) * std::uint64_t(header->ElementCount), end))
        {
            Tprintf("ERROR> Mesh vertex elements (%u) run past their chunk\n", header->ElementCount);
            return nullptr;
        }
        elements = reinterpret_cast<const VertexElement*>(Here(stream));
        Skip(stream, sizeof(VertexElement) * std::uint64_t(header->ElementCount));
    }
    const unsigned char* data = nullptr;
    if (header->VertexCount != 0)
    {
        // Widened before multiplying: 64 bytes by 67108864 vertices is 4294967296, which 32 bits
        // would turn into 0 and let through.
        const std::uint64_t bytes = std::uint64_t(header->Stride) * header->VertexCount;
        if (!Has(stream, bytes, end))
        {
            Tprintf("ERROR> Mesh vertices (%u of %u bytes) run past their chunk\n", header->VertexCount,
                    header->Stride);
            return nullptr;
        }
        data = Here(stream);
        Skip(stream, bytes);
    }
    auto buffer = std::make_unique<DX8VertexBuffer>(renderer->GetDirect3DDevice());
    buffer->Init(elements, header->ElementCount, header->Stride, header->VertexCount, data,
                 renderer->IsSoftwareSkinning());
    if (!buffer->GetVB())
    {
        Tprintf("ERROR> Mesh vertex buffer got no device buffer\n");
        return nullptr;
    }
    return buffer.release();
}

DX8PrimitiveBatch* Loading::LoadPrimitiveBatch(RefCountedMemoryStream& stream,
                                               const DX8VertexBuffer* vertexBuffer, std::uint64_t end)
{
    DX8RenderManager* renderer = DX8RenderManager::Inst();
    if (!renderer || !renderer->GetDirect3DDevice())
    {
        Tprintf("ERROR> Mesh primitive batch without a device\n");
        return nullptr;
    }
    stream.Align(4);
    const MeshBatchHeader* header = InPlace<const MeshBatchHeader>(stream, end);
    if (!header)
    {
        Tprintf("ERROR> Mesh primitive batch header runs past its chunk\n");
        return nullptr;
    }
    Skip(stream, sizeof(MeshBatchHeader));
    stream.Align(4);
    const unsigned char* indices = nullptr;
    if (header->IndexCount != 0)
    {
        // Index size in bytes: 300 indices take 600 bytes as D3DFMT_INDEX16 and 1200 as
        // D3DFMT_INDEX32.
        const std::uint64_t size = header->IndexFormat == D3DFMT_INDEX16   ? 2
                                   : header->IndexFormat == D3DFMT_INDEX32 ? 4
                                                                           : 0;
        const std::uint64_t bytes = size * header->IndexCount;
        if (!Has(stream, bytes, end))
        {
            Tprintf("ERROR> Mesh indices (%u) run past their chunk\n", header->IndexCount);
            return nullptr;
        }
        indices = Here(stream);
        Skip(stream, bytes);
    }
    auto batch = std::make_unique<DX8PrimitiveBatch>(renderer->GetDirect3DDevice());
    // Asked for only when both hold: the vertices are skinned and the renderer skins in software.
    const bool systemMemory = vertexBuffer->IsSkinnedFVF() && renderer->IsSoftwareSkinning();
    batch->Init(static_cast<D3DPRIMITIVETYPE>(header->PrimitiveType), header->PrimitiveCount,
                static_cast<D3DFORMAT>(header->IndexFormat), header->IndexCount, indices, systemMemory);
    if (!batch->GetIB())
    {
        Tprintf("ERROR> Mesh primitive batch got no device buffer\n");
        return nullptr;
    }
    return batch.release();
}

void Loading::LoadTags(RefCountedMemoryStream& stream, LodContainer* container, std::uint64_t end)
{
    if (!Has(stream, 4, end))
    {
        Tprintf("ERROR> Mesh tag chunk has no count\n");
        return;
    }
    const std::uint32_t count = ReadSwappedUInt32(stream);
    if (count > (end - stream.Tell()) / sizeof(MeshTagRecord))
    {
        Tprintf("ERROR> Mesh tag count %u runs past its chunk; no tag is read\n", count);
        return;
    }
    for (std::uint32_t t = 0; t < count; ++t)
    {
        // The record is read as 32-bit words so that one loop can turn all of it, which needs its
        // fields to be made of 4-byte parts.
        std::uint32_t words[sizeof(MeshTagRecord) / 4];
        stream.Read(words, sizeof(words));
        if (stream.IsByteSwapped())
        {
            for (std::uint32_t& word : words)
                word = Swapped(word);
        }
        MeshTagRecord record;
        std::memcpy(&record, words, sizeof(record));
        container->AddTag(record.Name, LodContainer::Tag{record.Matrix, record.Joint});
    }
}

// A short read gives 0, which a caller cannot tell from a stored 0; the loaders here test the
// space with Has first.
std::uint32_t Loading::ReadSwappedUInt32(RefCountedMemoryStream& stream)
{
    std::uint32_t value = 0;
    if (stream.Read(&value, sizeof(value)) != sizeof(value))
        return 0;
    return stream.IsByteSwapped() ? Swapped(value) : value;
}

} // namespace New3D
