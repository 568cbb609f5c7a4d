/*
 * Holds a set of property descriptors and carries out whole-object work by running over them:
 * defaults, copying, destruction, dumping, serializing and lookup. The object is passed into each
 * operation, so the descriptors hold the layout and the object holds the values. m_Ordered keeps
 * the order of declaration and owns the descriptors, while m_ByName is an index to them by
 * lower-case name. Nested containers are reached through GetContainer and deal with their own
 * properties. The four string and value accessors go through FindProperty, which resolves a path
 * one name at a time.
 */
#include "CF/PropContainer.h"

#include "CF/ConcretePropertyDesc.h"
#include "CF/IArrayProperty.h"
#include "CF/IPropContainer.h"
#include "CF/IPropertyJoinDesc.h"
#include "CF/ISerializer.h"
#include "CF/SerializeCallback.h"
#include "System/IDataStream.h"
#include "System/IManagedPointer.h"
#include "System/MemoryStream.h"
#include "System/Tokenizer.h"

#include <cstring>

namespace CF
{

namespace
{

// An array receives the meta data of the property that holds it as its element meta data.
void HandElementMeta(IPropContainer* sub, const IPropertyJoinDesc* desc)
{
    // The indexed test keeps the dynamic_cast away from ordinary containers, and the cast passes
    // over indexed containers that are not arrays.
    if (sub && sub->GetIsIndexed())
    {
        if (auto* array = dynamic_cast<IArrayProperty*>(sub))
            array->SetElementMeta(desc->GetMeta());
    }
}

// Without a callback, values equal to their defaults are left out.
bool WritesDefaults(SerializeCallback* callback)
{
    return callback && callback->SerializeDefaults();
}

} // namespace

PropContainer::~PropContainer()
{
    // m_ByName holds the same pointers, so deleting through it as well would free each one twice.
    for (IPropertyJoinDesc* desc : m_Ordered)
        delete desc;
}

// Takes ownership of desc. The order of calls becomes the order of defaults, copying, dumping and
// serializing, and the reverse order of destruction.
void PropContainer::AddProperty(IPropertyJoinDesc* desc)
{
    System::TString name = desc->GetName();
    m_ByName.emplace(name.LowerCase(), desc);
    m_Ordered.push_back(desc);
}

// Does not fold case itself: a property added as "Order" is found by "order" only, so callers
// lower the name first.
const IPropertyJoinDesc* PropContainer::Find(const System::TString& lowerCaseName) const
{
    auto found = m_ByName.find(lowerCaseName);
    return found == m_ByName.end() ? nullptr : found->second;
}

void PropContainer::SetDefaults(IPropContainer* object, bool onlyOwnedPointers) const
{
    for (const IPropertyJoinDesc* desc : m_Ordered)
    {
        if (!onlyOwnedPointers)
        {
            // Reset comes before GetContainer because it can change which object an owned pointer
            // refers to; the defaults and element meta data must reach the one that is there
            // afterwards.
            desc->ResetToDefault(object);
            IPropContainer* sub = desc->GetContainer(object);
            if (sub)
                sub->SetDefaults(false);
            HandElementMeta(sub, desc);
        }
        else
        {
            // In this mode plain values keep what they hold. Only owned pointers are reset, and
            // embedded arrays still need their element meta data.
            if (desc->IsOwnedPointer())
                desc->ResetToDefault(object);
            else
                HandElementMeta(desc->GetContainer(object), desc);
        }
    }
}

void PropContainer::CopyProperties(IPropContainer* destination, const IPropContainer* source) const
{
    for (const IPropertyJoinDesc* desc : m_Ordered)
    {
        // An owned object is cloned, since copying the pointer would leave two owners of one
        // object. SetValue is given the clone itself here, not the address of a variable that
        // holds it. A null owned pointer has nothing to clone and goes through CopyValue.
        IPropContainer* sub = desc->GetContainer(source);
        if (sub && desc->IsOwnedPointer())
            desc->SetValue(destination, CloneObject(*sub));
        else
            desc->CopyValue(destination, source);
    }
}

void PropContainer::DestroyProperties(IPropContainer* object) const
{
    // Runs backwards, as C++ destroys members, so a later property goes before those declared
    // ahead of it.
    for (auto desc = m_Ordered.rbegin(); desc != m_Ordered.rend(); ++desc)
        (*desc)->DestroyValue(object);
}

void PropContainer::DumpProperties(IPropContainer* object, System::IDataStream& stream,
                                   const System::TString& indent, const System::TString& label) const
{
    stream.Printf("\n%sClass %s\n", indent.c_str(), label.c_str());
    const System::TString lineIndent = indent + "\t";
    for (const IPropertyJoinDesc* desc : m_Ordered)
    {
        if (IPropContainer* sub = desc->GetContainer(object))
        {
            // A nested container starts two tabs in, one deeper than the property line that names
            // it, and is dumped under the label of the outer object.
            stream.Printf("%s%s = \n", lineIndent.c_str(), desc->GetName());
            sub->DumpProperties(stream, indent + "\t\t", label);
        }
        else
        {
            System::TString value;
            desc->GetValueString(object, value);
            stream.Printf("%s%s = %s\n", lineIndent.c_str(), desc->GetName(), value.c_str());
        }
    }
}

void PropContainer::Serialize(IPropContainer* object, ISerializer* serializer,
                              SerializeCallback* callback) const
{
    for (const IPropertyJoinDesc* desc : m_Ordered)
    {
        if (callback && !callback->ShouldSerialize(object, desc))
            continue;
        const System::TString name = desc->GetName();
        const PropType type = desc->GetType();
        if (type == PRT_PropContainer || type == PRT_PropContainerPtr)
        {
            // Containers are not compared with a default; only a null one is left out.
            if (IPropContainer* sub = desc->GetContainer(object))
                serializer->Serialize(name, sub, type, nullptr);
        }
        else if (type == PRT_ManagedPtr)
        {
            // GetValue hands back the address of the managed pointer here, not a copy of its
            // content. Id 0 refers to nothing and is left out even when defaults are to be
            // written.
            System::IManagedPointer* pointer = nullptr;
            desc->GetValue(object, &pointer);
            if (pointer && pointer->GetId() != 0)
                serializer->Serialize(name, pointer, type, nullptr);
        }
        else if (type == PRT_String)
        {
            // Strings have no fixed size and cannot go through the byte buffers below, so they are
            // compared as text.
            System::TString value, defaultValue;
            desc->GetValueString(object, value);
            desc->GetDefaultString(defaultValue);
            if (WritesDefaults(callback) || value != defaultValue)
                serializer->Serialize(name, &value, type, nullptr);
        }
        else
        {
            // 64 bytes hold the largest fixed-size type, PRT_Mat4; a larger one would need bigger
            // buffers. Both start zeroed, so bytes that a getter does not write compare equal. The
            // comparison is by bits over the size of the type, so -0.0f counts as different from a
            // default of 0.0f and is written.
            alignas(16) unsigned char value[64] = {};
            alignas(16) unsigned char defaultValue[64] = {};
            desc->GetValue(object, value);
            desc->GetDefault(defaultValue);
            if (WritesDefaults(callback) || std::memcmp(value, defaultValue, GetPropSize(type)) != 0)
                serializer->Serialize(name, value, type, nullptr);
        }
    }
}

// Resolves the first name of path here and leaves the rest to that property's container, passing
// fullPath on unchanged. For "List[2].Size" this level looks up only "list". The handle is empty
// for an empty path, an unknown name, or a path that goes on past a property without a container.
PropertyHandle PropContainer::FindProperty(IPropContainer* object, const char* path, const char* fullPath,
                                           const ClassDescriptor* classDesc) const
{
    const std::size_t length = std::strlen(path);
    if (length == 0)
        return {};
    // A plain name, the common case (loaders look each record up by its name), needs no
    // tokenizer: it is its own only token.
    const bool plainName = std::strpbrk(path, "[.]") == nullptr;
    System::MemoryStream stream(const_cast<char*>(path), length, false);
    System::TString name;
    if (plainName)
        name.assign(path, length);
    else
        System::Tokenizer(stream, "[", ".]").GetNextToken(name);
    const IPropertyJoinDesc* desc = Find(name.LowerCase());
    if (!desc)
        return {};
    // plainName is tested first because the stream has not been read in that case, so AtEnd would
    // not report the end of a nonempty name.
    if (plainName || stream.AtEnd())
        return PropertyHandle(new ConcretePropertyDesc(desc, object, desc->GetMeta(), classDesc));
    IPropContainer* sub = desc->GetContainer(object);
    if (!sub)
        return {};
    return sub->FindProperty(path + stream.Tell(), fullPath);
}

// The entries refer to object and to this container's descriptors, so both must outlive the use of
// the list.
PropertyList PropContainer::GetOrderedProperties(IPropContainer* object,
                                                 const ClassDescriptor* classDesc) const
{
    auto* list = new VectorPropertiesDescImpl;
    for (const IPropertyJoinDesc* desc : m_Ordered)
        list->Properties.push_back(new ConcretePropertyDesc(desc, object, desc->GetMeta(), classDesc));
    return PropertyList(list);
}

PropertyMap PropContainer::GetProperties(IPropContainer* object, const ClassDescriptor* classDesc) const
{
    auto* map = new MapPropertiesDescImpl;
    // Runs over the name index, so the keys are lower-case names; use GetOrderedProperties where
    // the order of declaration matters.
    for (const auto& entry : m_ByName)
    {
        const IPropertyJoinDesc* desc = entry.second;
        map->Properties.emplace(entry.first,
                                new ConcretePropertyDesc(desc, object, desc->GetMeta(), classDesc));
    }
    return PropertyMap(map);
}

// When the path finds nothing the result is false and out keeps its old content; the same holds
// for GetPropertyValue.
bool PropContainer::GetPropertyString(IPropContainer* object, const System::TString& name,
                                      System::TString* out, const ClassDescriptor* classDesc) const
{
    PropertyHandle handle = FindProperty(object, name.c_str(), name.c_str(), classDesc);
    if (!handle)
        return false;
    handle->GetValueString(*out);
    return true;
}

// out is untyped: it must point to storage that fits the type of the property found.
bool PropContainer::GetPropertyValue(IPropContainer* object, const System::TString& name, void* out,
                                     const ClassDescriptor* classDesc) const
{
    PropertyHandle handle = FindProperty(object, name.c_str(), name.c_str(), classDesc);
    if (!handle)
        return false;
    handle->GetValue(out);
    return true;
}

bool PropContainer::SetPropertyString(IPropContainer* object, const System::TString& name,
                                      const System::TString& text, const ClassDescriptor* classDesc) const
{
    PropertyHandle handle = FindProperty(object, name.c_str(), name.c_str(), classDesc);
    if (!handle)
        return false;
    handle->SetValueString(text);
    return true;
}

// No conversion takes place, so value must already have the property's own type; SetPropertyString
// is the way in for text.
bool PropContainer::SetPropertyValue(IPropContainer* object, const System::TString& name, const void* value,
                                     const ClassDescriptor* classDesc) const
{
    PropertyHandle handle = FindProperty(object, name.c_str(), name.c_str(), classDesc);
    if (!handle)
        return false;
    handle->SetValue(value);
    return true;
}

} // namespace CF
