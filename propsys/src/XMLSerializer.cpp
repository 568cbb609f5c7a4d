/*
 * Writes objects in the XML form that XMLLoader reads. Open and Close frame a top-level object,
 * and between them the object's own Serialize sends its properties here one by one. A nested
 * object is written by calling its Serialize from this one, with m_Depth raised for the indent.
 */
#include "CF/XMLSerializer.h"

#include "CF/ClassFactory.h"
#include "CF/IPropContainer.h"
#include "CF/SerializeCallback.h"
#include "CF/StringConverter.h"
#include "System/IDataStream.h"

namespace CF
{

namespace
{

// Goes over the source once, so the ampersand of an entity just added is not escaped again.
void AppendEscaped(System::TString& out, const char* text)
{
    for (; *text; ++text)
    {
        switch (*text)
        {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            out += *text;
            break;
        }
    }
}

// ` classid="..." classname="...">` of an object written with its class.
void AppendClassAttributes(System::TString& out, const IPropContainer& object)
{
    out += " classid=\"";
    // Ids from 0x80000000 up come out negative: 0xFFFFFF10 is written as -240, and the loader's
    // unsigned reading wraps it back.
    out += System::TString::FromInt(static_cast<int>(object.GetClassId()));
    out += "\" classname=\"";
    AppendEscaped(out, ClassFactory::Inst().GetClassNameFromId(object.GetClassId()));
    out += "\">\n";
}

} // namespace

XMLSerializer::XMLSerializer(System::IDataStream& stream) : m_Stream(&stream) {}

void XMLSerializer::Open(IPropContainer* object, SerializeCallback* callback)
{
    // Serialize indents by this depth and Close lowers it, so each Open needs its Close.
    ++m_Depth;
    // A template's name is written without a class id, because the loader would follow the id and
    // never look at the name.
    const System::TString templateName = callback ? callback->GetTemplateName(object) : System::TString();
    System::TString line = "<Class";
    if (!templateName.empty())
    {
        line += " classname=\"";
        AppendEscaped(line, templateName.c_str());
        line += "\">\n";
    }
    else
        AppendClassAttributes(line, *object);
    WriteText(line);
}

void XMLSerializer::Close(IPropContainer*)
{
    WriteText("</Class>\n");
    --m_Depth;
}

void XMLSerializer::Serialize(const System::TString& name, const void* value, PropType type,
                              SerializeCallback* callback)
{
    const System::TString indent(m_Depth > 0 ? static_cast<std::size_t>(m_Depth) : 0, '\t');
    // Array elements are named by their index, and an XML name cannot start with a digit: "3"
    // becomes "_3".
    const System::TString element = IsNumberLike(name) ? System::TString("_" + name) : name;
    System::TString line = indent + "<" + element;
    if (type == PRT_PropContainer || type == PRT_PropContainerPtr)
    {
        // For both object types the value is the object's address, not the address of a pointer to
        // it.
        auto* nested = static_cast<IPropContainer*>(const_cast<void*>(value));
        if (!nested)
        {
            // Has no class attributes, so the loader makes no object and stores null.
            WriteText(line + "> NULL </" + element + ">\n");
            return;
        }
        AppendClassAttributes(line, *nested);
        WriteText(line);
        ++m_Depth;
        nested->Serialize(this, callback);
        --m_Depth;
        WriteText(indent + "</" + element + ">\n\n");
        return;
    }
    System::TString text;
    StringConverter::FromValDyn(value, &text, type);
    line += "> ";
    AppendEscaped(line, text.c_str());
    line += " </" + element + ">\n";
    WriteText(line);
}

void XMLSerializer::SerializeCustom(const System::TString& name, const void* value, PropType type,
                                    SerializeCallback* callback)
{
    // The suffix keeps the loader from taking the record for an ordinary property;
    // SerializeInCustom looks for the same one.
    Serialize(name + "_", value, type, callback);
}

void XMLSerializer::WriteText(const System::TString& text)
{
    Write(text.data(), text.size());
}

} // namespace CF
