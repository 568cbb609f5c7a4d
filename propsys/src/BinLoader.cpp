/*
 * Rebuilds objects from binary records. LoadFromStream reads an object's header, makes the object
 * unless one was given, walks its property records, lets its SerializeIn fetch the custom ones,
 * then handles the custom data behind them; nested objects come back through the same method. The
 * reading helpers share m_Limit, the byte they may not pass, which is narrowed for each typed
 * record and restored afterwards. They also share m_Failed: once Fail has set it, reads and seeks
 * are refused and the calls unwind, destroying the objects that were still being made.
 */
#include "CF/BinLoader.h"

#include "ObjectNesting.h"

#include "CF/BinFormat.h"
#include "CF/ClassFactory.h"
#include "CF/IArrayProperty.h"
#include "CF/IPropContainer.h"
#include "CF/StringConverter.h"
#include "CF/TemplateFactory.h"
#include "System/IDataStream.h"
#include "System/Log.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace CF
{

namespace
{

bool IsRaw(PropType type)
{
    // Relies on the order of the PropType values: the types stored as plain bytes of a fixed size
    // come first, up to and including PRT_LastBinaryType.
    return type <= PRT_LastBinaryType;
}

} // namespace

BinLoader::BinLoader(System::IDataStream& stream) : m_Stream(&stream) {}

IPropContainer* BinLoader::LoadFromStream(IPropContainer* object, bool verbose)
{
    if (m_Failed)
        return nullptr;
    // Only the outermost call takes the stream's size as the limit; a nested call keeps the limit
    // of the record that holds it.
    if (m_Depth == 0)
        m_Limit = m_Stream->GetSize();
    ObjectNesting nesting;
    if (!nesting.Entered())
    {
        Fail("objects nest too deep");
        return nullptr;
    }
    ++m_Depth;
    std::uint32_t tag = 0;
    std::uint32_t classId = 0;
    System::TString name;
    IPropContainer* created = nullptr;
    // What follows the last record of a file (an end marker) is no object record.
    const bool atRecord = ReadWord(tag) && (tag == BinObjectTag || Fail("no object record begins here"));
    if (atRecord && ReadText(name) && ReadWord(classId))
    {
        // When no object can be made, the records are still read with a null object, so the stream
        // ends up behind this one and the next can be loaded.
        if (!object)
        {
            object = created = Instanciate(name, classId);
            if (!object)
            {
                Tprintf("Unable to instanciate a property container from class (or template) named '%s', or "
                        "from class Id '%u'\n",
                        name.c_str(), classId);
            }
        }
        // The custom records noted from here on are this object's; its parent's wait aside.
        DeferredCustoms parentCustoms;
        parentCustoms.swap(m_Customs);
        // SerializeIn runs after the last record, so it can ask for custom records in an order
        // other than the stored one.
        if (ReadRecords(object, verbose) && object && !m_Customs.empty())
            object->SerializeIn(this);
        m_Customs.swap(parentCustoms);
        if (!m_Failed)
            ReadCustomData(object);
    }
    --m_Depth;
    if (!m_Failed)
        return object;
    // Only an object made by this call is destroyed; one passed in still belongs to the caller.
    if (created)
        created->Destruct(true);
    return nullptr;
}

// The local list starts empty, so a true result means it holds an object and front() is valid.
bool BinLoader::Load(IPropContainer** object, LoadingSessionHolder, bool)
{
    System::TVector<IPropContainer*> objects;
    const bool loaded = Load(&objects, 1, LoadingSessionHolder(), true, nullptr);
    *object = loaded ? objects.front() : nullptr;
    return loaded;
}

bool BinLoader::Load(System::TVector<IPropContainer*>* objects, int count, LoadingSessionHolder, bool verbose,
                     System::TVector<unsigned>* positions)
{
    if (verbose && *m_Stream->GetName())
        Tprintf("LOADING> Loading BIN %s...\n", m_Stream->GetName());
    for (int i = 0; i < count && !m_Failed; ++i)
    {
        // Taken before the object is read, and stored only when one was made, so each call adds as
        // many positions as objects.
        const auto position = static_cast<unsigned>(m_Stream->Tell());
        if (IPropContainer* object = LoadFromStream(nullptr, verbose))
        {
            objects->push_back(object);
            if (positions)
                positions->push_back(position);
        }
        else if (!m_Failed)
            Tprintf("DEBUG> Warning, a binary entity could not be loaded...\n");
    }
    // Objects read before a failure stay in the list and still count as success, as do those the
    // list held on entry.
    return !objects->empty();
}

bool BinLoader::SerializeInCustom(const System::TString& name, void* value, PropType type)
{
    auto found = m_Customs.find(name);
    if (found == m_Customs.end() || m_Failed)
        return false;
    // Copied because reading an embedded object swaps m_Customs for that object's own records
    // while this call is still running.
    const DeferredCustom custom = found->second;
    const std::uint64_t resume = m_Stream->Tell();
    const std::uint64_t outerLimit = m_Limit;
    // Must come before SeekTo, which checks the target against m_Limit.
    m_Limit = custom.End;
    const bool read = SeekTo(custom.Position) && ReadCustomValue(custom.Type, value, type);
    m_Limit = outerLimit;
    // Seeks directly, since SeekTo refuses after a failure. ReadCustomData later goes on from this
    // position, so it must not depend on what SerializeIn asked for.
    m_Stream->Seek(static_cast<std::int64_t>(resume), System::IDataStream::SeekStart);
    return read;
}

IPropContainer* BinLoader::Instanciate(const System::TString& name, System::ClassId classId) const
{
    ClassFactory& classes = ClassFactory::Inst();
    // A nonzero id decides alone: when the class factory cannot make it, the name is not tried.
    // With id 0 the name is looked up among the classes first, then among the templates.
    if (classId != 0)
        return classes.Create(classId);
    if (name.empty())
        return nullptr;
    if (const System::ClassId namedClass = classes.GetClassId(name))
        return classes.Create(namedClass);
    return TemplateFactory::Inst().Create(name);
}

bool BinLoader::ReadRecords(IPropContainer* object, bool verbose)
{
    // An object has at least one record, because the end of the object is known only from a
    // record's closing tag.
    for (;;)
    {
        std::uint32_t type = 0;
        std::uint32_t size = 0;
        System::TString name;
        if (!ReadWord(type))
            return false;
        const std::uint64_t sizeField = m_Stream->Tell();
        if (!ReadWord(size) || !ReadText(name))
            return false;
        // The size runs from its own field to the end of the closing tag.
        const std::uint64_t end = sizeField + size;
        // Example: a size field at byte 100 holds 18 for the name "Size" and a 4-byte value (4 + 2
        // + 4 + 4 + 4). The end is 118, the closing tag is at 114, and after the name the stream
        // stands at 110. An empty value, where the tag follows the name at once, is accepted.
        if (m_Stream->Tell() + 4 > end)
            return Fail("a record is smaller than its header");
        if (end > m_Limit)
            return Fail("a record runs past its end");
        const std::uint64_t closing = end - 4;
        if (type >= PRT_Last)
            SkipUntyped(type, sizeField - 4);
        else
        {
            const std::uint64_t outerLimit = m_Limit;
            m_Limit = closing;
            ReadRecord(object, name, static_cast<PropType>(type), verbose);
            m_Limit = outerLimit;
        }
        std::uint32_t tag = 0;
        // Going to the closing tag by position lets ReadRecord return early or leave part of a
        // value unread without shifting the records that follow.
        if (m_Failed || !SeekTo(closing) || !ReadWord(tag))
            return false;
        if (tag == BinLastPropertyTag)
            return true;
    }
}

void BinLoader::ReadRecord(IPropContainer* object, const System::TString& name, PropType type, bool verbose)
{
    // A name ending in "_" is not looked up as a property: "Pos_" is noted as "Pos", with the
    // place of its value and the limit of its record.
    if (!name.empty() && name.back() == '_')
    {
        // Kept aside for the object's SerializeIn; the first of a name is served.
        m_Customs.emplace(name.substr(0, name.size() - 1), DeferredCustom{m_Stream->Tell(), m_Limit, type});
        return;
    }
    if (!object)
        return;
    PropertyHandle property = object->FindProperty(name);
    if (!property)
    {
        if (verbose)
            Tprintf("WARNING> Loading: cannot find property '%s'\n%s(%d)\n", name.c_str(), __FILE__,
                    __LINE__);
        return;
    }
    const PropType declared = property->GetType();
    if (type == PRT_PropContainer)
    {
        IPropContainer* embedded = nullptr;
        if (declared != PRT_PropContainer)
            return;
        property->EnsureElement();
        property->GetValue(&embedded);
        if (!embedded)
            return;
        // Loading replaces an array's whole content.
        if (auto* array = dynamic_cast<IArrayProperty*>(embedded))
            array->Resize(0);
        // The result can be ignored: ReadRecords checks m_Failed next, and the embedded object
        // stays with its owner either way.
        LoadFromStream(embedded, verbose);
    }
    else if (type == PRT_PropContainerPtr)
    {
        std::uint32_t marker = 0;
        if (declared != PRT_PropContainerPtr || !ReadWord(marker))
            return;
        property->EnsureElement();
        // Zero means an object record follows; another value stands for a null pointer, with
        // nothing behind it.
        if (marker != 0)
        {
            property->SetValue(nullptr);
            return;
        }
        IPropContainer* pointed = LoadFromStream(nullptr, verbose);
        // After a failure the nested call has already destroyed what it made, and the property
        // keeps its value.
        if (m_Failed)
            return;
        // The property is looked up again after the nested load instead of reusing the earlier
        // handle. If it is gone, nobody would own the loaded object, so it is destroyed here.
        if (PropertyHandle again = object->FindProperty(name))
            again->SetValue(pointed);
        else if (pointed)
            pointed->Destruct(true);
    }
    else if (IsRaw(type))
    {
        // Raw bytes cannot stand for a text, a resource or an object.
        if (!IsRaw(declared))
            return;
        // No raw type may be larger than this buffer, as ReadBytes checks the count against the
        // record only. The zeros fill what a stored type narrower than the declared one leaves
        // open; the bytes are not converted between types.
        alignas(16) unsigned char value[64] = {};
        if (!ReadBytes(value, GetPropSize(type)))
            return;
        if (m_Stream->IsByteSwapped())
            ReversePropEndianness(value, type);
        property->EnsureElement();
        property->SetValue(value);
    }
    else
    {
        System::TString text;
        if (!ReadText(text))
            return;
        property->EnsureElement();
        property->SetValueString(text);
    }
}

void BinLoader::ReadCustomData(IPropContainer* object)
{
    const std::uint64_t position = m_Stream->Tell();
    std::uint32_t tag = 0;
    // The room is tested first, so that data ending right after the object is a normal end and not
    // a failure. The object is then told -1, meaning no block.
    if (m_Limit - position < 4 || !ReadWord(tag))
    {
        if (object)
            object->FinalizeDeserialization(*m_Stream, -1);
        return;
    }
    if (tag == BinCustomDataTag)
    {
        std::uint32_t length = 0;
        if (!ReadWord(length))
            return;
        const std::uint64_t start = m_Stream->Tell();
        // The length is handed on as an int, hence the first test; the sum is made in 64 bits and
        // cannot wrap.
        if (length > static_cast<std::uint32_t>(INT_MAX) || start + length > m_Limit)
        {
            Fail("a custom-data block runs past its end");
            return;
        }
        if (object)
            object->FinalizeDeserialization(*m_Stream, static_cast<int>(length));
        // The block ends where its length says, whatever the object read.
        SeekTo(start + length);
    }
    else if (tag != BinNoCustomDataTag)
    {
        // Not a block: the next reader sees these bytes again.
        SeekTo(position);
        if (object)
            object->FinalizeDeserialization(*m_Stream, -1);
    }
}

// Reads one custom value into the caller's variable of type `asked`. A raw value serves only a raw
// request, while a stored text is converted to the requested type.
bool BinLoader::ReadCustomValue(PropType stored, void* value, PropType asked)
{
    // An embedded object's record is read into the caller's object, and only so.
    if (stored == PRT_PropContainer || asked == PRT_PropContainer)
        return stored == asked && LoadFromStream(static_cast<IPropContainer*>(value), false);
    if (IsRaw(stored))
    {
        if (!IsRaw(asked))
            return false;
        alignas(16) unsigned char bytes[64] = {};
        if (!ReadBytes(bytes, GetPropSize(stored)))
            return false;
        if (m_Stream->IsByteSwapped())
            ReversePropEndianness(bytes, stored);
        // Copies the smaller of the two sizes: with 4 bytes stored and 12 asked for, the caller's
        // last 8 bytes keep what they held.
        std::memcpy(value, bytes, std::min(GetPropSize(stored), GetPropSize(asked)));
        return true;
    }
    System::TString text;
    if (!ReadText(text))
        return false;
    // The text is converted for the value the caller holds, whatever type was stored.
    StringConverter::ToValDyn(text, value, asked);
    return true;
}

bool BinLoader::ReadBytes(void* out, std::uint64_t count)
{
    if (m_Failed)
        return false;
    const std::uint64_t position = m_Stream->Tell();
    // Comparing with the room left avoids an overflowing sum, and the first test keeps the
    // subtraction from wrapping. At byte 110 with limit 118, 8 bytes pass and 9 fail.
    if (position > m_Limit || count > m_Limit - position)
        return Fail("the data ends inside a record");
    return m_Stream->Read(out, count) == count || Fail("the stream cannot be read");
}

bool BinLoader::ReadHalf(std::uint16_t& out)
{
    if (!ReadBytes(&out, sizeof(out)))
        return false;
    if (m_Stream->IsByteSwapped())
        out = static_cast<std::uint16_t>((out >> 8) | (out << 8));
    return true;
}

bool BinLoader::ReadWord(std::uint32_t& out)
{
    if (!ReadBytes(&out, sizeof(out)))
        return false;
    if (m_Stream->IsByteSwapped())
        out = __builtin_bswap32(out);
    return true;
}

bool BinLoader::ReadText(System::TString& out)
{
    std::uint16_t length = 0;
    if (!ReadHalf(length))
        return false;
    // Read through a buffer of the format's limit; a longer text is cut there.
    char buffer[BinMaxTextLength];
    const std::uint16_t kept = std::min<std::uint16_t>(length, BinMaxTextLength);
    if (!ReadBytes(buffer, kept))
        return false;
    // The stream moves past the part that was cut, so the next field is read from its proper
    // place.
    if (kept < length && !SeekTo(m_Stream->Tell() + (length - kept)))
        return false;
    // The text ends at its first zero byte.
    const void* zero = std::memchr(buffer, 0, kept);
    out.assign(buffer, zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - buffer) : kept);
    return true;
}

bool BinLoader::SeekTo(std::uint64_t position)
{
    if (m_Failed)
        return false;
    // A position equal to the limit is allowed: it is the end of a block that fills its record.
    if (position > m_Limit)
        return Fail("the data ends inside a record");
    return m_Stream->Seek(static_cast<std::int64_t>(position), System::IDataStream::SeekStart) ||
           Fail("the stream cannot be read");
}

void BinLoader::SkipUntyped(std::uint32_t type, std::uint64_t recordStart)
{
    // Marks the result as incomplete without setting m_Failed, so reading goes on with the next
    // record.
    m_ReadWhole = false;
    Tprintf("ERROR> Binary objects of '%s' hold a record of no type (%u) at byte %llu: it is skipped\n",
            m_Stream->GetName(), type, static_cast<unsigned long long>(recordStart));
}

// Returns false so that callers can write "return Fail(...)" or "test || Fail(...)". Only the
// first reason is logged; later calls, made while the nested reads unwind, stay quiet.
bool BinLoader::Fail(const char* reason)
{
    if (!m_Failed)
    {
        m_Failed = true;
        m_ReadWhole = false;
        Tprintf("ERROR> Binary objects of '%s' are broken at byte %llu (%s): reading stops\n",
                m_Stream->GetName(), static_cast<unsigned long long>(m_Stream->Tell()), reason);
    }
    return false;
}

} // namespace CF
