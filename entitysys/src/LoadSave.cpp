/*
 * Writes entities as a scene and reads them back, in an XML and a binary form. Saving is a fixed
 * sequence: BeginSaveScene, SaveRootTo for each root, then EndSaveScene; the binary form keeps its
 * chunk writer, entity count and count position in members between these calls. Loading builds the
 * objects, drops those that are not scene entities, and then registers the rest, hands them to the
 * caller, or does both. Entities that go to neither are destroyed. Each entity's own custom data
 * travels beside its serialized properties in both forms.
 */
#include "Entities/LoadSave.h"

#include "WalkStack.h"

#include "CF/BinFormat.h"
#include "CF/BinLoader.h"
#include "CF/BinSerializer.h"
#include "CF/ClassFactory.h"
#include "CF/XMLLoader.h"
#include "CF/XMLSerializer.h"
#include "Entities/EntitiesManager.h"
#include "Entities/SceneEntity.h"
#include "System/AutoMemStream.h"
#include "System/ChunkWriter.h"
#include "System/Failure.h"
#include "System/IDataStream.h"
#include "System/Log.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace Entities
{

namespace
{

constexpr unsigned ChunkAlignment = 4;
constexpr std::uint32_t ChunkVersion = 0x10000;
// No object record the binary loader takes is shorter: its header (tag, name length, class id) and one
// property record (type, size, name length, closing tag).
constexpr std::uint64_t MinObjectRecordBytes = 10 + 14;

// An XML entity's own data (what the binary form keeps in its custom-data block) as hexadecimal text in a
// "CustomData" element after its object, so that an XML scene loses none of it.
constexpr const char* XmlCustomDataElement = "CustomData";
// Each line of text then holds 64 digits.
constexpr std::size_t XmlCustomDataBytesPerLine = 32;

void WriteXmlCustomData(CF::XMLSerializer& serializer, SceneEntity& entity)
{
    // The entity writes to a memory stream first, because its data can only be turned into digits
    // once it is complete. An entity that writes nothing gets no element.
    System::AutoMemStream data(256);
    entity.FinalizeSerialization(data);
    const std::size_t size = static_cast<std::size_t>(data.GetSize());
    if (size == 0)
        return;
    static constexpr char Digits[] = "0123456789abcdef";
    const auto* bytes = static_cast<const unsigned char*>(data.GetMemory());
    std::string text = std::string("<") + XmlCustomDataElement + ">";
    for (std::size_t i = 0; i < size; ++i)
    {
        if (i % XmlCustomDataBytesPerLine == 0)
            text += "\n\t";
        // The high half of the byte comes first, as the reader expects: 0x4A becomes "4a".
        text += Digits[bytes[i] >> 4];
        text += Digits[bytes[i] & 0x0F];
    }
    text += std::string("\n</") + XmlCustomDataElement + ">\n";
    serializer.Write(text.data(), text.size());
}

// Takes both letter cases, although the writer uses lower case, and gives -1 for any other
// character.
int HexDigitValue(char digit)
{
    if (digit >= '0' && digit <= '9')
        return digit - '0';
    if (digit >= 'a' && digit <= 'f')
        return digit - 'a' + 10;
    if (digit >= 'A' && digit <= 'F')
        return digit - 'A' + 10;
    return -1;
}

// Hands the entity the data of the "CustomData" element after its object, when there is one; text that
// is not whole bytes of hexadecimal digits is refused with one ERROR line and hands nothing.
void ReadXmlCustomData(const TiXmlElement& object, SceneEntity& entity)
{
    const TiXmlElement* element = object.NextSiblingElement(XmlCustomDataElement);
    if (!element)
        return;
    std::string bytes;
    // Holds the first digit of an unfinished pair, -1 between pairs, or -2 after a bad character.
    // For "4a7", 4 and a make the byte 0x4A, then 7 stays pending, so the text is refused below.
    int high = -1;
    for (const char* c = element->GetText() ? element->GetText() : ""; *c; ++c)
    {
        if (*c == ' ' || *c == '\n' || *c == '\t' || *c == '\r')
            continue;
        const int value = HexDigitValue(*c);
        if (value < 0)
        {
            high = -2;
            break;
        }
        if (high < 0)
            high = value;
        else
        {
            bytes += static_cast<char>(high << 4 | value);
            high = -1;
        }
    }
    // Anything but -1 means a bad character or an odd number of digits. The size must also fit the
    // int that FinalizeDeserialization takes.
    if (high != -1 || bytes.size() > static_cast<std::size_t>(INT32_MAX))
    {
        Tprintf(
            "ERROR> The custom data of an entity in an XML scene is not hexadecimal bytes: it is not read\n");
        return;
    }
    System::AutoMemStream data(bytes.size());
    data.Write(bytes.data(), bytes.size());
    // Writing left the position at the end, and the entity reads from the current position.
    data.Seek(0, System::IDataStream::SeekStart);
    entity.FinalizeDeserialization(data, static_cast<int>(bytes.size()));
}

std::uint64_t BytesLeft(const System::IDataStream& stream)
{
    // The sizes are unsigned, so subtracting a position past the end would wrap to a huge number;
    // 0 is given instead.
    return stream.GetSize() > stream.Tell() ? stream.GetSize() - stream.Tell() : 0;
}

// Reads a chunk header whole at the next multiple of the alignment, without a read cut short; false when
// the stream ends first. Nothing in it is needed: the reader knows what comes next.
bool ReadChunkHeader(System::IDataStream& stream)
{
    stream.Align(ChunkAlignment);
    std::uint32_t header[System::ChunkWriter::HeaderSize / 4];
    if (BytesLeft(stream) < sizeof(header))
        return false;
    stream.Read(header, sizeof(header));
    // The tag, length and version words are put in this machine's order, as every field read is.
    if (stream.IsByteSwapped())
        std::transform(header, header + 3, header,
                       [](std::uint32_t word) { return __builtin_bswap32(word); });
    return true;
}

// Leaves count as it was when fewer than four bytes remain. The word is read unsigned for the byte
// swap and then taken as signed, so the caller has to handle a negative count.
bool ReadCount(System::IDataStream& stream, std::int32_t& count)
{
    if (BytesLeft(stream) < sizeof(count))
        return false;
    std::uint32_t word = 0;
    stream.Read(&word, sizeof(word));
    count = static_cast<std::int32_t>(stream.IsByteSwapped() ? __builtin_bswap32(word) : word);
    return true;
}

// True when an object record starts here (it is no chunk header, so nothing is aligned first).
bool AtObjectRecord(System::IDataStream& stream)
{
    std::uint32_t word = 0;
    if (BytesLeft(stream) < sizeof(word))
        return false;
    // The word is only peeked at: the position goes back, so that a chunk header can still be read
    // from the same place.
    const std::uint64_t at = stream.Tell();
    stream.Read(&word, sizeof(word));
    stream.Seek(static_cast<std::int64_t>(at), System::IDataStream::SeekStart);
    return (stream.IsByteSwapped() ? __builtin_bswap32(word) : word) == CF::BinObjectTag;
}

// Must hold before an object is cast to SceneEntity, since the loaders can build any registered
// class.
bool IsSceneEntity(const CF::IPropContainer* object)
{
    return CF::ClassFactory::Inst().InheritsFrom(object->GetClassId(), SceneEntity::StaticClassId);
}

void DestroyEntities(const LoadSave::EntityList& entities)
{
    for (SceneEntity* entity : entities)
        entity->Destruct(true);
}

// Calls save on the entity, and with recursive then on its subtree depth first and on its following
// siblings with theirs.
template <typename Save> void WalkSavingOrder(SceneEntity* entity, bool recursive, Save save)
{
    if (!recursive)
    {
        save(entity);
        return;
    }
    // An explicit stack replaces recursion, so long sibling chains do not deepen the call stack.
    // The sibling is pushed before the child and therefore comes out after the child's whole
    // subtree: for A with children B and C, D under B, and E beside A, the order is A, B, D, C, E.
    WalkStack<SceneEntity*> stack;
    stack.Push(entity);
    SceneEntity* next = nullptr;
    while (stack.Pop(next))
    {
        save(next);
        if (SceneEntity* sibling = next->GetSiblingPtr())
            stack.Push(sibling);
        if (SceneEntity* child = next->GetFirstChildPtr())
            stack.Push(child);
    }
}

} // namespace

LoadSave::LoadSave() = default;

LoadSave::~LoadSave() = default;

// ---- XML

void LoadSave::BeginSaveScene(CF::XMLSerializer* serializer, bool verbose)
{
    if (verbose && *serializer->GetStream()->GetName())
        Tprintf("DEBUG> LoadSave: saving xml scene %s...\n", serializer->GetStream()->GetName());
    serializer->Printf("<Scene version=\"1.0\">\n\n");
}

void LoadSave::SaveRootTo(SceneEntity* entity, CF::XMLSerializer* serializer, bool recursive,
                          CF::SerializeCallback* callback, bool)
{
    WalkSavingOrder(entity, recursive,
                    [&](SceneEntity* saved)
                    {
                        // The object's element must come first and its custom data after it: the
                        // loader takes the first child as the object and looks for the data among
                        // the following siblings.
                        serializer->Printf("<Entity>\n");
                        serializer->Open(saved, callback);
                        saved->Serialize(serializer, callback);
                        serializer->Close(saved);
                        WriteXmlCustomData(*serializer, *saved);
                        serializer->Printf("</Entity>\n\n");
                    });
}

void LoadSave::EndSaveScene(CF::XMLSerializer* serializer, bool)
{
    serializer->Printf("</Scene>");
}

bool LoadSave::LoadFullSceneFrom(CF::XMLLoader* loader, EntityList* out, bool replace, bool reg, bool verbose)
{
    const System::IDataStream* stream = loader->GetStream();
    if (verbose && stream && *stream->GetName())
        Tprintf("DEBUG> LoadSave: loading XML scene %s...\n", stream->GetName());
    std::unique_ptr<TiXmlDocument> document(loader->ParseDocument());
    // Only a document that cannot be parsed or has no root element fails the load. A bad entity is
    // skipped, and the result is still true.
    if (!document || !document->FirstChildElement())
        return false;

    EntityList entities;
    // Every child element of the root counts as an entity, whatever its name.
    for (TiXmlElement* child = document->FirstChildElement()->FirstChildElement(); child;
         child = child->NextSiblingElement())
    {
        TiXmlElement* element = child->FirstChildElement();
        if (!element)
        {
            if (verbose)
                Tprintf("ERROR> Could not read XML for an entity...\n");
            continue;
        }
        CF::IPropContainer* object = loader->LoadFromElement(element, nullptr, verbose);
        if (!object)
        {
            if (verbose)
                Tprintf("ERROR> Could not load an entity...\n");
            continue;
        }
        // Checked before the cast; an object of another class belongs to this function and is
        // destroyed here.
        if (!IsSceneEntity(object))
        {
            object->Destruct(true);
            if (verbose)
                Tprintf("ERROR> An entity was not a SceneEntity...\n");
            continue;
        }
        ReadXmlCustomData(*element, *static_cast<SceneEntity*>(object));
        entities.push_back(static_cast<SceneEntity*>(object));
    }
    document.reset();

    // Registration comes before the copy to the caller, because it can destroy entities and
    // shorten the list.
    if (reg)
        RegisterEntities(entities, replace);
    // Replaces what the caller's list held, whereas the binary loader appends to it. With neither
    // a list nor registration nobody would own the entities, so they are destroyed.
    if (out)
        *out = entities;
    else if (!reg)
        DestroyEntities(entities);
    return true;
}

// ---- binary

void LoadSave::BeginSaveScene(CF::BinSerializer* serializer, bool verbose)
{
    System::IDataStream& stream = *serializer->GetStream();
    if (verbose && *stream.GetName())
        Tprintf("DEBUG> LoadSave: saving binary scene %s...\n", stream.GetName());
    // Kept in a member because the object chunk opened below stays open across the SaveRootTo
    // calls, until EndSaveScene.
    m_ChunkWriter = std::make_unique<System::ChunkWriter>(stream, ChunkAlignment);
    serializer->Join(m_ChunkWriter->BeginChunk("HEAD", ChunkVersion));
    // The number of entities is not known yet, so a zero holds its place here and EndSaveScene
    // writes over it.
    m_CountPosition = stream.Tell();
    const std::int32_t none = 0;
    serializer->Write(&none, sizeof(none));
    m_Count = 0;
    serializer->Join(m_ChunkWriter->EndChunk());
    serializer->Join(m_ChunkWriter->BeginChunk("OBIN", ChunkVersion));
}

void LoadSave::SaveRootTo(SceneEntity* entity, CF::BinSerializer* serializer, bool recursive,
                          CF::SerializeCallback* callback, bool)
{
    System::IDataStream& stream = *serializer->GetStream();
    WalkSavingOrder(
        entity, recursive,
        [&](SceneEntity* saved)
        {
            serializer->Open(saved, callback);
            saved->Serialize(serializer, callback);
            serializer->Close(saved);

            // Room for the block's tag and length, filled in once the entity has written its data.
            const std::uint64_t blockStart = stream.Tell();
            // With the block at 100 and 20 bytes of data, the data fills 108 to 128. The writer
            // then goes back to 100, writes tag and length up to 108, and skips 20 bytes to 128.
            const std::uint32_t room[2] = {0, 0};
            serializer->Write(room, sizeof(room));
            const std::uint64_t dataStart = stream.Tell();
            saved->FinalizeSerialization(stream);
            const std::uint64_t length = stream.Tell() - dataStart;
            serializer->Join(
                stream.Seek(static_cast<std::int64_t>(blockStart), System::IDataStream::SeekStart));
            if (length > 0)
            {
                const std::uint32_t block[2] = {CF::BinCustomDataTag, static_cast<std::uint32_t>(length)};
                serializer->Write(block, sizeof(block));
                serializer->Join(
                    stream.Seek(static_cast<std::int64_t>(length), System::IDataStream::SeekCurrent));
            }
            else
            {
                // The length's 4 bytes of room are covered by what is written next.
                serializer->Write(&CF::BinNoCustomDataTag, sizeof(CF::BinNoCustomDataTag));
            }
            // Counts entities, not roots, as one recursive call can write many.
            ++m_Count;
        });
}

void LoadSave::EndSaveScene(CF::BinSerializer* serializer, bool)
{
    // Without a chunk writer there is neither an open chunk to close nor a count position to fill
    // in, so nothing is written.
    VORN_ASSERT(m_ChunkWriter && "EndSaveScene without BeginSaveScene");
    if (!m_ChunkWriter)
        return;
    System::IDataStream& stream = *serializer->GetStream();
    // The object chunk must be closed before the end marker is written, as the marker stands
    // outside it.
    serializer->Join(m_ChunkWriter->EndChunk());
    serializer->Join(m_ChunkWriter->WriteEnd("END."));
    // Saved so that the stream can return here after the count is filled in, leaving its position
    // behind the end marker.
    const std::uint64_t end = stream.Tell();
    serializer->Join(stream.Seek(static_cast<std::int64_t>(m_CountPosition), System::IDataStream::SeekStart));
    serializer->Write(&m_Count, sizeof(m_Count));
    serializer->Join(stream.Seek(static_cast<std::int64_t>(end), System::IDataStream::SeekStart));
    // Ends the sequence: another scene needs BeginSaveScene again, which also resets the count.
    m_ChunkWriter.reset();
}

// Returns false only when the entity count cannot be read. Other damage found here is logged and
// marked on the loader while the result stays true, so a caller that needs a complete scene has to
// ask the loader whether it was read whole.
bool LoadSave::LoadFullSceneFrom(CF::BinLoader* loader, EntityList* out, bool replace, bool reg, bool verbose,
                                 System::TVector<unsigned>* positions)
{
    System::IDataStream& stream = *loader->GetStream();
    if (verbose && *stream.GetName())
        Tprintf("DEBUG> LoadSave: loading Binary scene %s...\n", stream.GetName());
    std::int32_t count = 0;
    if (!ReadChunkHeader(stream) || !ReadCount(stream, count))
    {
        Tprintf("ERROR> Binary scene '%s' ends before its entity count\n", stream.GetName());
        loader->MarkReadInPart();
        return false;
    }
    // An empty scene ends here, without its remaining chunks being read and with the caller's
    // lists unchanged.
    if (count == 0)
        return true;
    if (count < 0)
    {
        Tprintf("ERROR> Binary scene '%s' gives a negative entity count (%d): no entity is read\n",
                stream.GetName(), count);
        loader->MarkReadInPart();
        return true;
    }
    if (!ReadChunkHeader(stream))
    {
        Tprintf("ERROR> Binary scene '%s' ends before its entities\n", stream.GetName());
        loader->MarkReadInPart();
        return true;
    }

    // A count above the records reserves no more than the bytes left could hold; the loader stops at
    // the end marker, which is no object record.
    const auto room = static_cast<std::size_t>(
        std::min<std::uint64_t>(static_cast<std::uint64_t>(count), BytesLeft(stream) / MinObjectRecordBytes));
    System::TVector<CF::IPropContainer*> objects;
    // Keeps a wrong count from reserving huge memory: a count of 1000000 with 2400 bytes left
    // reserves 2400 / 24 = 100 places.
    objects.reserve(room);
    // The caller's list may already hold positions from earlier loads, so those of this call start
    // here.
    const std::size_t firstPosition = positions ? positions->size() : 0;
    if (positions)
        positions->reserve(firstPosition + room);
    loader->Load(&objects, count, CF::LoadingSessionHolder(), verbose, positions);
    // After the counted records either another record or the end marker's header can follow, and
    // they are told apart by the first word. The test is skipped when the loader already stopped
    // early, as the position then need not lie between records.
    if (loader->WasReadWhole() && AtObjectRecord(stream))
    {
        Tprintf("ERROR> Binary scene '%s' holds more entities than its count (%d): the rest are not read\n",
                stream.GetName(), count);
        loader->MarkReadInPart();
    }
    else if (loader->WasReadWhole() && !ReadChunkHeader(stream))
    {
        Tprintf("ERROR> Binary scene '%s' ends before its end marker\n", stream.GetName());
        loader->MarkReadInPart();
    }

    EntityList entities;
    entities.reserve(objects.size());
    for (CF::IPropContainer* object : objects)
    {
        if (IsSceneEntity(object))
        {
            entities.push_back(static_cast<SceneEntity*>(object));
            continue;
        }
        object->Destruct(true);
        // Keeps positions in step with the entities. With firstPosition 3 and one entity accepted
        // so far, the rejected object's position is at index 4; erasing it moves the next object's
        // position there.
        if (positions)
            positions->erase(positions->begin() +
                             static_cast<std::ptrdiff_t>(firstPosition + entities.size()));
        if (verbose)
            Tprintf("ERROR> An entity was not a SceneEntity...\n");
    }

    // Must run before the list is handed out, since it removes the entities it destroys.
    if (reg)
        RegisterEntities(entities, replace);
    // Appends, so several scenes can be gathered in one list.
    if (out)
        out->insert(out->end(), entities.begin(), entities.end());
    else if (!reg)
        DestroyEntities(entities);
    return true;
}

// ---- both forms

void LoadSave::FixupEntity(SceneEntity* entity)
{
    // A parent id of 0 means that the entity has no parent, which makes it a root of the scene.
    if (entity->GetParent() == 0)
        entity->SetFlags(entity->GetFlags() | SceneEntity::FlagSceneRoot);
    // A raw dispenser id may already be in use: the manager's is free.
    if (entity->GetId() == 0)
        entity->SetId(EntitiesManager::Inst().GenerateUniqueEntityId(1));
}

void LoadSave::RegisterEntities(EntityList& entities, bool replace)
{
    EntitiesManager& manager = EntitiesManager::Inst();
    std::size_t kept = 0;
    for (SceneEntity* entity : entities)
    {
        // The id from the scene is compared before FixupEntity can assign a new one. Entities are
        // registered one at a time, so a later entity also meets the earlier ones of the same
        // list.
        if (manager.QueryEntity(entity->GetId()))
        {
            // Without replace the entity already registered wins, and the loaded one is destroyed
            // and left out of the list.
            if (!replace)
            {
                entity->Destruct(true);
                continue;
            }
            // The old entity is released and the manager flushed before the new one is registered
            // under the same id.
            manager.Release(entity->GetId(), true);
            manager.Flush();
        }
        FixupEntity(entity);
        manager.Register(entity, true, CF::LoadingSessionHolder(), true, 0);
        // Compacts the list in place: if the second of three is dropped, the third moves to index
        // 1 and the list is cut to two. The write index never passes the read index, so no unread
        // entry is overwritten.
        entities[kept++] = entity;
    }
    entities.resize(kept);
}

} // namespace Entities
