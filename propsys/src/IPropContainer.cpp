/*
 * Supplies what property containers share: typed access by name, allocation, destruction and the
 * merging of property collections. The GetProp and SetProp methods go through ReadTyped and
 * WriteTyped, which convert to or from text and use the container's text forms of GetProperty and
 * SetProperty; strings skip the conversion. Both merges move the handles into a new collection and
 * empty the inputs, so that each handle is released once.
 */
#include "CF/IPropContainer.h"

#include "CF/StringConverter.h"
#include "System/Memory.h"

namespace CF
{

namespace
{

// Typed access goes through the value's text form, as the editor and scripts see it.
template <int N, typename T> T ReadTyped(IPropContainer& object, const char* name)
{
    // The result of GetProperty is not checked, so a name without a value has the text converted
    // as it stands, still empty.
    System::TString text;
    object.GetProperty(System::TString(name), &text);
    T value{};
    // The null pointer is a tag whose type alone selects the conversion. The C++ type wouldn't be
    // enough, since PRT_Int and PRT_Enum both use int.
    StringConverter::ToVal(text, &value, static_cast<System::Int2Type<N>*>(nullptr));
    return value;
}

// Callers name only N; T follows from the value, so the value's type has to fit the conversion
// that N selects. Whether the container accepted the text is not reported.
template <int N, typename T> void WriteTyped(IPropContainer& object, const char* name, const T& value)
{
    System::TString text;
    StringConverter::FromVal(&value, &text, static_cast<System::Int2Type<N>*>(nullptr));
    object.SetProperty(System::TString(name), text);
}

} // namespace

// Because of noexcept, a null result makes the new expression yield null without running the
// constructor, so callers have to test the pointer.
void* IPropContainer::operator new(std::size_t size) noexcept
{
    return Thenew(size, "CF::IPropContainer", __LINE__, 0, 0);
}

// Gives back memory obtained from Thenew above, so the two operators must change together.
void IPropContainer::operator delete(void* memory, std::size_t size) noexcept
{
    Thedelete(memory, size);
}

void IPropContainer::Dump(System::IDataStream& stream)
{
    DumpProperties(stream, System::TString(), System::TString());
}

void IPropContainer::Destruct(bool deleteObject)
{
    // The notification has to come before the delete, while the whole object still exists. Without
    // deleteObject the caller keeps the object and its memory.
    OnDestructed();
    if (deleteObject)
        delete this;
}

bool IPropContainer::GetProp_Bool(const char* name)
{
    return ReadTyped<PRT_Bool, bool>(*this, name);
}
int IPropContainer::GetProp_Int(const char* name)
{
    return ReadTyped<PRT_Int, int>(*this, name);
}
int IPropContainer::GetProp_Enum(const char* name)
{
    return ReadTyped<PRT_Enum, int>(*this, name);
}
unsigned IPropContainer::GetProp_UInt(const char* name)
{
    return ReadTyped<PRT_UInt, unsigned>(*this, name);
}
float IPropContainer::GetProp_Float(const char* name)
{
    return ReadTyped<PRT_Float, float>(*this, name);
}
System::ClassId IPropContainer::GetProp_ClassId(const char* name)
{
    return ReadTyped<PRT_ClassId, System::ClassId>(*this, name);
}
System::EntityId IPropContainer::GetProp_EntityId(const char* name)
{
    return ReadTyped<PRT_EntityId, System::EntityId>(*this, name);
}
Math::Color IPropContainer::GetProp_Color(const char* name)
{
    return ReadTyped<PRT_Color, Math::Color>(*this, name);
}
Math::Vec2 IPropContainer::GetProp_Vec2(const char* name)
{
    return ReadTyped<PRT_Vec2, Math::Vec2>(*this, name);
}
Math::Vec3 IPropContainer::GetProp_Vec3(const char* name)
{
    return ReadTyped<PRT_Vec3, Math::Vec3>(*this, name);
}
Math::Mat4 IPropContainer::GetProp_Mat4(const char* name)
{
    return ReadTyped<PRT_Mat4, Math::Mat4>(*this, name);
}

const char* IPropContainer::GetProp_String(const char* name)
{
    // One buffer serves all containers, so the pointer is good only until the next call. Two
    // results used in the same expression would show the same text; copy the first before asking
    // for the second.
    static System::TString text;
    // Without this, a property that isn't found would return the text of the previous call.
    text.clear();
    GetProperty(System::TString(name), &text);
    return text.c_str();
}

void IPropContainer::SetProp_Bool(const char* name, bool value)
{
    WriteTyped<PRT_Bool>(*this, name, value);
}
void IPropContainer::SetProp_Int(const char* name, int value)
{
    WriteTyped<PRT_Int>(*this, name, value);
}
void IPropContainer::SetProp_Enum(const char* name, int value)
{
    WriteTyped<PRT_Enum>(*this, name, value);
}
void IPropContainer::SetProp_UInt(const char* name, unsigned value)
{
    WriteTyped<PRT_UInt>(*this, name, value);
}
void IPropContainer::SetProp_Float(const char* name, float value)
{
    WriteTyped<PRT_Float>(*this, name, value);
}
void IPropContainer::SetProp_ClassId(const char* name, System::ClassId value)
{
    WriteTyped<PRT_ClassId>(*this, name, value);
}
void IPropContainer::SetProp_EntityId(const char* name, System::EntityId value)
{
    WriteTyped<PRT_EntityId>(*this, name, value);
}
void IPropContainer::SetProp_Color(const char* name, const Math::Color& value)
{
    WriteTyped<PRT_Color>(*this, name, value);
}
void IPropContainer::SetProp_Vec2(const char* name, const Math::Vec2& value)
{
    WriteTyped<PRT_Vec2>(*this, name, value);
}
void IPropContainer::SetProp_Vec3(const char* name, const Math::Vec3& value)
{
    WriteTyped<PRT_Vec3>(*this, name, value);
}
void IPropContainer::SetProp_Mat4(const char* name, const Math::Mat4& value)
{
    WriteTyped<PRT_Mat4>(*this, name, value);
}
void IPropContainer::SetProp_String(const char* name, const char* value)
{
    SetProperty(System::TString(name), System::TString(value));
}

// The second list's handles come first: {a, b} merged with {c} gives {c, a, b}. Names in both
// lists stay twice, unlike in the map version. Either list may be null.
PropertyList IPropContainer::MergeProperties(PropertyList first, PropertyList second)
{
    auto* merged = new VectorPropertiesDescImpl;
    // The swap leaves the second list empty, so its destructor has nothing to release.
    if (second)
        merged->Properties.swap(second->Properties);
    if (first)
    {
        merged->Properties.insert(merged->Properties.end(), first->Properties.begin(),
                                  first->Properties.end());
        // The handles now belong to the merged list; leaving them here would release them twice.
        first->Properties.clear();
    }
    return PropertyList(merged);
}

// On a name clash the first map wins, which is why its entries are moved in before the second
// map's. Either map may be null.
PropertyMap IPropContainer::MergeProperties(PropertyMap first, PropertyMap second)
{
    auto* merged = new MapPropertiesDescImpl;
    if (first)
        merged->Properties.swap(first->Properties);
    if (second)
    {
        for (auto& entry : second->Properties)
        {
            // A name the first list has keeps the first list's handle.
            if (!merged->Properties.emplace(entry.first, entry.second).second)
                entry.second->Release();
        }
        // Clearing drops the bare pointers without releasing them; the handles that lost a clash
        // were already released in the loop.
        second->Properties.clear();
    }
    return PropertyMap(merged);
}

} // namespace CF
