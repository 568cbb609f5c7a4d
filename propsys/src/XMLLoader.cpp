/*
 * Reads objects from the XML object format. Load parses the stream and hands the children of the
 * root to LoadFromElement, which fills a given object or makes the one the record names, and calls
 * itself for nested objects. There the object first reads its custom records: SerializeIn gets
 * this loader and can ask SerializeInCustom for them. The remaining child elements then set
 * properties by name. m_Current carries the element being read from LoadFromElement to
 * SerializeInCustom.
 */
#include "CF/XMLLoader.h"

#include "ObjectNesting.h"

#include "CF/ClassFactory.h"
#include "CF/IArrayProperty.h"
#include "CF/IPropContainer.h"
#include "CF/StringConverter.h"
#include "CF/TemplateFactory.h"
#include "CF/XMLStream.h"
#include "System/IDataStream.h"
#include "System/Log.h"

#include <tinyxml.h>

#include <memory>

namespace CF
{

namespace
{

// The text of the element's first child node, as TinyXML condensed it.
System::TString ElementText(const TiXmlElement& element)
{
    const TiXmlNode* child = element.FirstChild();
    return child ? System::TString(child->ValueStr()) : System::TString();
}

// Makes the object a record asks for, or null with a message. An id that fails is not tried again
// by name. A name is looked up among the classes before the templates.
IPropContainer* Instanciate(const TiXmlElement& element)
{
    ClassFactory& classes = ClassFactory::Inst();
    // The class id decides when there is one; negative ids wrap back to the same id.
    if (const char* classIdText = element.Attribute("classid"))
    {
        System::ClassId classId = 0;
        StringConverter::ToVal(classIdText, &classId, StringConverter::Tag<PRT_UInt>());
        // Id 0 counts as no class and is not passed to the factory.
        IPropContainer* object = classId ? classes.Create(classId) : nullptr;
        if (!object)
            Tprintf("Unable to instanciate a property container from class Id '%s'\n", classIdText);
        return object;
    }
    const char* className = element.Attribute("classname");
    if (!className)
    {
        Tprintf("Unable to instanciate a property container (no class name and no class Id specified)\n");
        return nullptr;
    }
    const System::ClassId classId = classes.GetClassId(className);
    IPropContainer* object = classId ? classes.Create(classId) : TemplateFactory::Inst().Create(className);
    if (!object)
        Tprintf("Unable to instanciate a property container from class '%s'\n", className);
    return object;
}

} // namespace

XMLLoader::XMLLoader(System::IDataStream& stream) : m_Stream(&stream) {}

// Returns the document even when parsing failed, so that whatever was parsed can still be loaded;
// m_ReadWhole notes the damage. Null means that there is no stream. The caller owns the document.
TiXmlDocument* XMLLoader::ParseDocument()
{
    if (!m_Stream)
        return nullptr;
    auto* document = new TiXmlDocument;
    if (!LoadFromStream(*document, *m_Stream))
        m_ReadWhole = false;
    return document;
}

// The caller has a new object to own only if it passed null. Null comes back when no object could
// be made or the nesting is too deep.
IPropContainer* XMLLoader::LoadFromElement(TiXmlElement* element, IPropContainer* object, bool verbose)
{
    ObjectNesting nesting;
    // Tested before anything is made, so a refused record leaves no object behind.
    if (!nesting.Entered())
    {
        m_ReadWhole = false;
        if (ObjectNesting::FirstRefusal())
            Tprintf("ERROR> Objects nest deeper than %d levels: the deeper ones are not read\n",
                    ObjectNesting::MaxDepth);
        return nullptr;
    }
    if (!object && !(object = Instanciate(*element)))
        return nullptr;

    // Custom values come first, then the ordinary properties.
    m_Current = element;
    object->SerializeIn(this);
    // Cleared so that SerializeInCustom answers false outside SerializeIn.
    m_Current = nullptr;

    for (TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement())
    {
        const std::string& value = child->ValueStr();
        // A trailing underscore marks a custom record, which SerializeIn has had its chance to
        // read.
        if (value.empty() || value.back() == '_')
            continue;
        // XMLSerializer puts an underscore before number-like names, so "_3" is the property "3",
        // an array's element.
        const System::TString name = value[0] == '_' ? value.substr(1) : value;
        PropertyHandle property = object->FindProperty(name);
        if (!property)
        {
            if (verbose)
                Tprintf("WARNING> Loading: cannot find property '%s'\n%s(%d)\n", name.c_str(), __FILE__,
                        __LINE__);
            continue;
        }
        // An array can give a handle for an index past its end, and its elements are read while it
        // grows from empty. The element has to be there before its address is asked for.
        property->EnsureElement();
        const PropType type = property->GetType();
        if (type == PRT_PropContainer)
        {
            // GetValue gives the address of the embedded object itself, so the nested call fills
            // it in place.
            IPropContainer* embedded = nullptr;
            property->GetValue(&embedded);
            if (!embedded)
                continue;
            // Loading replaces an array's whole content.
            if (auto* array = dynamic_cast<IArrayProperty*>(embedded))
                array->Resize(0);
            LoadFromElement(child, embedded, verbose);
        }
        else if (type == PRT_PropContainerPtr)
        {
            IPropContainer* pointed = LoadFromElement(child, nullptr, verbose);
            // The name is looked up again after the nested load instead of using the earlier
            // handle. A record without a class, such as the serializer's NULL, gives null, and
            // storing that clears the pointer. An object that finds no property is destroyed, as
            // nothing else would own it.
            if (PropertyHandle again = object->FindProperty(name))
                again->SetValue(pointed);
            else if (pointed)
                pointed->Destruct(true);
        }
        else
            property->SetValueString(ElementText(*child));
    }
    return object;
}

// Keeps the first object and destroys the others, so the caller owns one at most. On failure the
// result is set to null.
bool XMLLoader::Load(IPropContainer** object, LoadingSessionHolder, bool)
{
    System::TVector<IPropContainer*> objects;
    const bool loaded = Load(&objects, 0, LoadingSessionHolder(), true, nullptr);
    *object = loaded ? objects.front() : nullptr;
    for (std::size_t i = 1; i < objects.size(); ++i)
        objects[i]->Destruct(true);
    return loaded;
}

bool XMLLoader::Load(System::TVector<IPropContainer*>* objects, int, LoadingSessionHolder, bool verbose,
                     System::TVector<unsigned>*)
{
    if (verbose && m_Stream && *m_Stream->GetName())
        Tprintf("LOADING> Loading XML %s...\n", m_Stream->GetName());
    std::unique_ptr<TiXmlDocument> document(ParseDocument());
    if (!document)
    {
        if (verbose)
            Tprintf("LOADING> Invalid document.\n");
        return false;
    }
    TiXmlElement* root = document->FirstChildElement();
    if (!root)
    {
        if (verbose)
            Tprintf("LOADING> Empty document.\n");
        return false;
    }
    std::size_t count = 0;
    for (TiXmlElement* child = root->FirstChildElement(); child; child = child->NextSiblingElement())
        ++count;
    objects->reserve(objects->size() + count);
    // A list that comes in with an object changes the meaning of the call: each record is read
    // into that first object, and nothing is added.
    IPropContainer* target = objects->empty() ? nullptr : objects->front();
    for (TiXmlElement* child = root->FirstChildElement(); child; child = child->NextSiblingElement())
    {
        IPropContainer* object = LoadFromElement(child, target, verbose);
        if (object && !target)
            objects->push_back(object);
    }
    return !objects->empty();
}

// Reads the first child whose name is the given one plus an underscore: "Points" looks for
// "Points_". Without such a child the value stays untouched.
bool XMLLoader::SerializeInCustom(const System::TString& name, void* value, PropType type)
{
    if (!m_Current)
        return false;
    const System::TString wanted = name + "_";
    for (TiXmlElement* child = m_Current->FirstChildElement(); child; child = child->NextSiblingElement())
    {
        if (child->ValueStr() != wanted)
            continue;
        if (type == PRT_PropContainer)
        {
            // The embedded object's own records are read into it; the object being read resumes after.
            TiXmlElement* current = m_Current;
            // Not verbose: unknown properties directly in the embedded record give no warning.
            LoadFromElement(child, static_cast<IPropContainer*>(value), false);
            m_Current = current;
        }
        else if (child->FirstChild())
            StringConverter::ToValDyn(ElementText(*child), value, type);
        // An element without content counts as found, though the value keeps what it had.
        return true;
    }
    return false;
}

} // namespace CF
