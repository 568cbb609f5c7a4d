// Text forms of the two object kinds: an object's text is its record in the XML object
// format between "<XML>\n" and "</XML>", escaped so that it can stand between quotes.
#include "StringStream.h"

#include "CF/ClassFactory.h"
#include "CF/IPropContainer.h"
#include "CF/StringConverter.h"
#include "CF/XMLLoader.h"
#include "CF/XMLSerializer.h"
#include "System/Log.h"
#include "System/MemoryStream.h"
#include "System/StringEscaper.h"

namespace CF
{

namespace
{

const char* const NullObjectText = "NULL";
const char Quote = '"';
const char Escape = '\\';
// What the object's text may take before its terminating zero.
constexpr std::uint64_t MaxObjectText = 0xFFFF - 1;

// A new object from an object text, or null when it holds none.
IPropContainer* ReadObjectText(const System::TString& text)
{
    if (text == NullObjectText)
        return nullptr;
    System::TString xml = System::StringEscaper::DeEscape(text, Quote, Escape);
    // Nothing to read (an object-pointer array's null default, for one): no document, and
    // nothing the file reader would call broken.
    if (xml.empty())
    {
        Tprintf("LOADING> Empty document.\n");
        return nullptr;
    }
    System::MemoryStream stream(xml.data(), xml.size(), false);
    XMLLoader loader(stream);
    IPropContainer* object = nullptr;
    loader.Load(&object, LoadingSessionHolder(), true);
    return object;
}

} // namespace

void StringConverter::ToVal(const System::TString& text, void* value, Tag<PRT_PropContainer>)
{
    IPropContainer* read = ReadObjectText(text);
    if (!read)
        return;
    static_cast<IPropContainer*>(value)->CopyFrom(*read);
    read->Destruct(true);
}

void StringConverter::FromVal(const void* value, System::TString* text, Tag<PRT_PropContainer>)
{
    FromVal(value, text, Tag<PRT_PropContainerPtr>());
}

void StringConverter::ToVal(const System::TString& text, void* value, Tag<PRT_PropContainerPtr>)
{
    if (text == NullObjectText)
        *static_cast<IPropContainer**>(value) = nullptr;
    else if (IPropContainer* read = ReadObjectText(text))
        *static_cast<IPropContainer**>(value) = read;
}

void StringConverter::FromVal(const void* value, System::TString* text, Tag<PRT_PropContainerPtr>)
{
    auto* object = static_cast<IPropContainer*>(const_cast<void*>(value));
    if (!object)
    {
        text->assign(NullObjectText);
        return;
    }
    StringStream stream(MaxObjectText);
    XMLSerializer serializer(stream);
    serializer.Write("<XML>\n", 6);
    serializer.Open(object, nullptr);
    object->Serialize(&serializer, nullptr);
    serializer.Close(object);
    serializer.Write("</XML>", 6);
    if (!serializer.WasWrittenWhole())
    {
        // A cut text would not read back: the object has no text at all.
        Tprintf(
            "ERROR> An object of class '%s' is too large for its text form (over %llu bytes): the text is "
            "left empty\n",
            ClassFactory::Inst().GetClassNameFromId(object->GetClassId()),
            static_cast<unsigned long long>(MaxObjectText));
        text->clear();
        return;
    }
    *text = System::StringEscaper::Escape(stream.Text(), Quote, Escape);
}

} // namespace CF
