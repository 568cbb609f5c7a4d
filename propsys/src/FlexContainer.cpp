/*
 * Implements containers whose properties are declared at run time. IFlexContainer keeps each
 * declaration twice, by name for lookup and in the order of adding for ordered lists, and
 * FlexContainer keeps the values as texts under the same names. Declaring a property creates no
 * value: until SetDefaults or CopyProperties supplies one, the getters and setters return false.
 * Typed access converts the text by the declared type.
 */
#include "CF/FlexContainer.h"

#include "FlexContainerPropertyDesc.h"

#include "CF/ClassFactory.h"
#include "CF/ISerializer.h"
#include "CF/StringConverter.h"
#include "System/IDataStream.h"

#include <algorithm>

namespace CF
{

void IFlexContainer::RegClass()
{
    ClassFactory& classes = ClassFactory::CreateInst();
    // The check makes repeated calls harmless, since registering again would replace the
    // descriptor. The factory function is null because the class is abstract.
    if (!classes.Exists(StaticClassId))
        classes.RegClass(StaticClassId, 0, 1, nullptr, "IFlexContainer", nullptr, nullptr, nullptr, nullptr,
                         true, &CanBeCopied, &CanBeTested);
}

void IFlexContainer::UnRegClass()
{
    // At shutdown the factory may already be gone, and then there is nothing left to unregister.
    if (ClassFactory::IsAlive())
        ClassFactory::Inst().UnRegClass(StaticClassId);
}

const ClassDescriptor* IFlexContainer::GetClassDescriptor() const
{
    return ClassFactory::Inst().GetDescriptor(StaticClassId);
}

// Takes over the declarations only. A source that isn't an IFlexContainer changes nothing.
void IFlexContainer::CopyProperties(const IPropContainer& source)
{
    if (const auto* flexible = dynamic_cast<const IFlexContainer*>(&source))
    {
        m_ByName = flexible->m_ByName;
        m_Ordered = flexible->m_Ordered;
    }
}

bool IFlexContainer::AddProperty(const System::TString& name, PropType type,
                                 const System::TString& defaultValue)
{
    // A duplicate name fails here, before the ordered list is touched, so the two collections keep
    // the same names and the first declaration stays in force.
    if (!m_ByName.emplace(name, FlexPropDesc(name, type, defaultValue)).second)
        return false;
    m_Ordered.emplace_back(name, type, defaultValue);
    return true;
}

bool IFlexContainer::RemoveProperty(const System::TString& name)
{
    if (m_ByName.erase(name) == 0)
        return false;
    // The search can't come up empty, because a name found in the map is also in the ordered list;
    // erasing the end iterator would be undefined.
    m_Ordered.erase(std::find_if(m_Ordered.begin(), m_Ordered.end(),
                                 [&](const FlexPropDesc& declaration)
                                 { return declaration.GetName() == name; }));
    return true;
}

// The pointer leads into the map, so it must not be used after the property is removed or the
// declarations are replaced.
const FlexPropDesc* IFlexContainer::FindDeclaration(const System::TString& name) const
{
    auto found = m_ByName.find(name);
    return found == m_ByName.end() ? nullptr : &found->second;
}

void FlexContainer::RegClass()
{
    // The base goes first, so that its descriptor exists when this class looks up its parent.
    IFlexContainer::RegClass();
    ClassFactory& classes = ClassFactory::CreateInst();
    if (!classes.Exists(StaticClassId))
        classes.RegClass(StaticClassId, IFlexContainer::StaticClassId, 1, &Inst, "FlexContainer", nullptr,
                         nullptr, nullptr, nullptr, false, &CanBeCopied, &CanBeTested);
}

void FlexContainer::UnRegClass()
{
    if (ClassFactory::IsAlive())
        ClassFactory::Inst().UnRegClass(StaticClassId);
}

IPropContainer* FlexContainer::Inst()
{
    FlexContainer* container = new FlexContainer;
    // The operator new of IPropContainer is noexcept, so a failed allocation gives null instead of
    // throwing.
    if (container)
        container->OnCreated();
    return container;
}

const ClassDescriptor* FlexContainer::GetClassDescriptor() const
{
    return ClassFactory::Inst().GetDescriptor(StaticClassId);
}

// Writes just the values that differ from their defaults, as strings whatever the declared type.
// Texts are compared, not values: with the default "1", the text "1.0" is written.
void FlexContainer::Serialize(ISerializer* serializer, SerializeCallback*)
{
    for (const auto& entry : GetDeclarations())
    {
        auto value = m_Values.find(entry.first);
        if (value == m_Values.end())
            continue;
        const System::TString& text = value->second;
        // A managed pointer is judged without its default: it is written whenever it names a
        // resource, and skipped when it is empty or "NULL".
        const bool changed = entry.second.GetType() == PRT_ManagedPtr
                                 ? !text.empty() && text != "NULL"
                                 : text != entry.second.GetDefaultValue();
        if (changed)
            serializer->Serialize(entry.first, &text, PRT_String, nullptr);
    }
}

// The typed form needs the declaration too, because it tells how to convert the text. When it
// returns false, the output is untouched.
bool FlexContainer::GetProperty(const System::TString& name, void* out)
{
    auto value = m_Values.find(name);
    const FlexPropDesc* declaration = FindDeclaration(name);
    if (value == m_Values.end() || !declaration)
        return false;
    StringConverter::ToValDyn(value->second, out, declaration->GetType());
    return true;
}

bool FlexContainer::GetProperty(const System::TString& name, System::TString* out)
{
    auto value = m_Values.find(name);
    if (value == m_Values.end())
        return false;
    *out = value->second;
    return true;
}

bool FlexContainer::SetProperty(const System::TString& name, const void* value)
{
    auto entry = m_Values.find(name);
    const FlexPropDesc* declaration = FindDeclaration(name);
    if (entry == m_Values.end() || !declaration)
        return false;
    StringConverter::FromValDyn(value, &entry->second, declaration->GetType());
    return true;
}

// Changes an existing value but doesn't create one. The text is stored as given, without a check
// against the declared type.
bool FlexContainer::SetProperty(const System::TString& name, const System::TString& text)
{
    auto entry = m_Values.find(name);
    if (entry == m_Values.end())
        return false;
    entry->second = text;
    return true;
}

// The returned map owns the new handles and releases them. They point back at this container, so
// they must not be used after it is destroyed.
PropertyMap FlexContainer::GetProperties()
{
    auto* map = new MapPropertiesDescImpl;
    for (const auto& entry : GetDeclarations())
        map->Properties.emplace(entry.first, new FlexContainerPropertyDesc(this, entry.second));
    return PropertyMap(map);
}

PropertyList FlexContainer::GetOrderedProperties()
{
    auto* list = new VectorPropertiesDescImpl;
    for (const FlexPropDesc& declaration : GetOrderedDeclarations())
        list->Properties.push_back(new FlexContainerPropertyDesc(this, declaration));
    return PropertyList(list);
}

void FlexContainer::SetDefaults(bool onlyOwnedPointers)
{
    for (const auto& entry : GetDeclarations())
    {
        // With onlyOwnedPointers set, other values are kept and just the PRT_PropContainerPtr
        // entries are reset.
        if (!onlyOwnedPointers || entry.second.GetType() == PRT_PropContainerPtr)
            m_Values[entry.first] = entry.second.GetDefaultValue();
    }
}

// Copies the values but not the declarations, so the target should already declare the same
// properties.
void FlexContainer::CopyProperties(const IPropContainer& source)
{
    if (const auto* flexible = dynamic_cast<const FlexContainer*>(&source))
        m_Values = flexible->m_Values;
}

// The path is looked up as one plain name, without splitting it. An unknown name gives an empty
// handle.
PropertyHandle FlexContainer::FindProperty(const char* path, const char*)
{
    const FlexPropDesc* declaration = FindDeclaration(path);
    return declaration ? PropertyHandle(new FlexContainerPropertyDesc(this, *declaration)) : PropertyHandle();
}

void FlexContainer::DumpProperties(System::IDataStream& stream, const System::TString& indent,
                                   const System::TString& label)
{
    stream.Printf("\n%sClass %s\n", indent.c_str(), label.c_str());
    for (const auto& entry : m_Values)
        stream.Printf("%s\t%s = %s\n", indent.c_str(), entry.first.c_str(), entry.second.c_str());
}

} // namespace CF
