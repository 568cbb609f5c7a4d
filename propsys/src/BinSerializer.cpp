/*
 * Writes objects as the binary records that BinLoader reads. Open writes an object's header, the
 * object's own Serialize then calls back once per property, and Close marks the last record as the
 * end of the object. Sizes and the end mark are written by going back over bytes already there, so
 * the stream must be able to seek and must stand at the end of the last record between calls.
 * Nested objects pass through WriteObject, and m_RecordCounts holds one count per open object.
 */
#include "CF/BinSerializer.h"

#include "CF/BinFormat.h"
#include "CF/ClassFactory.h"
#include "CF/IPropContainer.h"
#include "CF/SerializeCallback.h"
#include "CF/StringConverter.h"
#include "System/Failure.h"
#include "System/IDataStream.h"
#include "System/Log.h"

namespace CF
{

namespace
{

// The custom record of an object that writes no property: the format needs one record
// to carry the end of the object.
const char* const EmptyRecordName = "Empty";

// The longest start of `text` that fits a text field without splitting a UTF-8 sequence.
std::size_t FittingLength(const System::TString& text)
{
    // Expects a text longer than the limit, as it looks at the byte just behind the cut. If a
    // three-byte character starts one byte before the limit, the length drops by one and the
    // character is left out whole.
    std::size_t length = BinMaxTextLength;
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
        --length;
    return length;
}

} // namespace

BinSerializer::BinSerializer(System::IDataStream& stream) : m_Stream(&stream) {}

void BinSerializer::Open(IPropContainer* object, SerializeCallback* callback)
{
    WriteWord(BinObjectTag);
    const System::TString templateName = callback ? callback->GetTemplateName(object) : System::TString();
    if (!templateName.empty())
    {
        WriteText(templateName);
        // Id 0 makes the loader go by the name, which is how it reaches the template.
        WriteWord(0);
    }
    else
    {
        WriteText(ClassFactory::Inst().GetClassNameFromId(object->GetClassId()));
        WriteWord(object->GetClassId());
    }
    m_RecordCounts.push_back(0);
}

void BinSerializer::Close(IPropContainer*)
{
    VORN_ASSERT(!m_RecordCounts.empty() && "Close without Open");
    // Done before the pop, so that the extra record is counted for this object and not for the one
    // around it.
    if (m_RecordCounts.back() == 0)
    {
        const bool none = false;
        SerializeCustom(EmptyRecordName, &none, PRT_Bool, nullptr);
    }
    m_RecordCounts.pop_back();
    // The last record's "CPRP" becomes "CCLA".
    SeekTo(m_Stream->Tell() - 4);
    WriteWord(BinLastPropertyTag);
}

void BinSerializer::Serialize(const System::TString& name, const void* value, PropType type,
                              SerializeCallback* callback)
{
    WriteWord(type);
    const std::uint64_t sizeField = m_Stream->Tell();
    // A placeholder, since the size is known only after the value is written. With this field at
    // byte 100 and the end at 118, 18 is written over it.
    WriteWord(0);
    WriteText(name);
    WriteValue(value, type, callback);
    WriteWord(BinPropertyTag);
    const std::uint64_t end = m_Stream->Tell();
    SeekTo(sizeField);
    WriteWord(static_cast<std::uint32_t>(end - sizeField));
    SeekTo(end);
    // Counted after the value: an object nested in it has pushed and popped its own count by then,
    // so back() is this object's again.
    if (!m_RecordCounts.empty())
        ++m_RecordCounts.back();
}

void BinSerializer::SerializeCustom(const System::TString& name, const void* value, PropType type,
                                    SerializeCallback* callback)
{
    Serialize(name + "_", value, type, callback);
}

void BinSerializer::WriteWord(std::uint32_t word)
{
    Write(&word, sizeof(word));
}

void BinSerializer::SeekTo(std::uint64_t position)
{
    Join(m_Stream->Seek(static_cast<std::int64_t>(position), System::IDataStream::SeekStart));
}

void BinSerializer::WriteText(const System::TString& text)
{
    std::size_t length = text.size();
    if (length > BinMaxTextLength)
    {
        length = FittingLength(text);
        Tprintf("ERROR> Binary object format: a text of %zu bytes is cut to %zu bytes: \"%.40s...\"\n",
                text.size(), length, text.c_str());
    }
    // The length takes two bytes and no terminator follows: "Box" fills five bytes, an empty text
    // two.
    const std::uint16_t fieldLength = static_cast<std::uint16_t>(length);
    Write(&fieldLength, sizeof(fieldLength));
    Write(text.data(), length);
}

void BinSerializer::WriteValue(const void* value, PropType type, SerializeCallback* callback)
{
    if (type <= PRT_LastBinaryType)
    {
        Write(value, GetPropSize(type));
        return;
    }
    auto* object = static_cast<IPropContainer*>(const_cast<void*>(value));
    if (type == PRT_PropContainerPtr)
    {
        WriteWord(object ? 0 : 1);
        if (object)
            WriteObject(object, callback);
    }
    else if (type == PRT_PropContainer)
    {
        VORN_ASSERT(object && "an embedded object is always there");
        WriteObject(object, callback);
    }
    else
    {
        System::TString text;
        StringConverter::FromValDyn(value, &text, type);
        WriteText(text);
    }
}

// The nested object lies inside the value of the record being written, whose size is filled in
// afterwards and so covers it.
void BinSerializer::WriteObject(IPropContainer* object, SerializeCallback* callback)
{
    Open(object, callback);
    object->Serialize(this, callback);
    Close(object);
}

} // namespace CF
