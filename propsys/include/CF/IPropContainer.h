// The base of every reflected object: class identity, typed properties reachable by name
// or path, copying, defaults, serialization hooks, a dump, meta-data look-up and message
// dispatch through per-class response tables.
//
// A reflected class does not implement these by hand: it carries the per-class pattern
// (ReflectedClass.h), which adds its statics and combines its own property table with
// its base's, level by level. Objects come from the allocator of every library (Thenew),
// so one made in one library may be deleted in another. Owners end an object with
// Destruct(true): deleting it alone does not release the sub-objects its properties own.
#pragma once

#include "CF/IPropertyDesc.h"
#include "CF/ResponseTable.h"
#include "Math/Color.h"
#include "Math/Mat4.h"
#include "Math/Vec2.h"
#include "Math/Vec3.h"
#include "Msg/IMessageListener.h"
#include "System/ClassId.h"
#include "System/EntityId.h"
#include "System/IClonable.h"
#include "System/TString.h"

#include <cstddef>

namespace System
{
class IDataStream;
}

namespace CF
{

class ClassDescriptor;
class ILoader;
class ISerializer;
class MetaData;
class SerializeCallback;

class IPropContainer : public Msg::IMessageListener, public System::IClonable
{
public:
    // The end of every class chain, for the per-class pattern: a root class's base.
    static constexpr System::ClassId StaticClassId = 0;
    static void RegClass() {}
    static bool CanBeCopied() { return true; }
    static bool CanBeTested() { return true; }

    // Reflected objects live in the shared allocator; a failed allocation gives null.
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* memory, std::size_t size) noexcept;

    IPropContainer() = default;
    IPropContainer(const IPropContainer&) {}
    IPropContainer& operator=(const IPropContainer&) { return *this; }

    // Dispatches through the response tables of the object's class and its bases; an
    // object whose class is not registered receives nothing.
    void ProcessMessage(System::EntityId sender, const Msg::Message& message) override;
    // Destroys the object; does not touch property values (see Destruct).
    ~IPropContainer() override = default;

    virtual const ResponseTable* GetResponseTable() const { return nullptr; }
    virtual System::ClassId GetClassId() const { return 0; }
    // The object's size in bytes.
    virtual unsigned Size() const { return sizeof(IPropContainer); }
    virtual System::ClassId GetBaseId() const { return 0; }
    virtual void Serialize(ISerializer* /*serializer*/, SerializeCallback* /*callback*/) {}
    virtual void SerializeIn(ILoader* /*loader*/) {}
    // Reads custom data after the properties (binary object format).
    virtual void FinalizeDeserialization(System::IDataStream& /*stream*/, int /*size*/) {}
    // Writes custom data after the properties (binary object format).
    virtual void FinalizeSerialization(System::IDataStream& /*stream*/) {}
    // Called by the class's Inst after construction.
    virtual void OnCreated() {}
    // Called once the object's properties have been set (loaders, templates, state machines).
    virtual void OnInitialized() {}
    // Releases what the properties own (DestroyProperties).
    virtual void OnDestructed() { DestroyProperties(); }
    virtual void OnCopied(const IPropContainer& /*source*/) {}
    // Copies the property values of every level the source shares with this object.
    virtual void CopyFrom(const IPropContainer& /*source*/) {}
    // True for array properties.
    virtual bool GetIsIndexed() const { return false; }
    virtual bool GetIsStringOnly() const { return false; }
    virtual const ClassDescriptor* GetClassDescriptor() const { return nullptr; }

    // By name or path: false when no level knows it.
    virtual bool GetProperty(const System::TString& /*name*/, void* /*out*/) { return false; }
    virtual bool GetProperty(const System::TString& /*name*/, System::TString* /*out*/) { return false; }
    virtual bool SetProperty(const System::TString& name, char* text)
    {
        return SetProperty(name, System::TString(text));
    }
    virtual bool SetProperty(const System::TString& name, const char* text)
    {
        return SetProperty(name, System::TString(text));
    }
    virtual bool SetProperty(const System::TString& /*name*/, const void* /*value*/) { return false; }
    virtual bool SetProperty(const System::TString& /*name*/, const System::TString& /*text*/)
    {
        return false;
    }

    // Handles on every property: by lower-cased name (a name present at two levels keeps
    // the base's handle), or in order from the object's own class up to the root.
    virtual PropertyMap GetProperties() { return {}; }
    virtual PropertyList GetOrderedProperties() { return {}; }

    // Every property to its default; with onlyOwnedPointers, only owned pointers.
    virtual void SetDefaults(bool /*onlyOwnedPointers*/) {}
    // Copies every property value of every level the source shares with this object;
    // owned sub-objects are cloned.
    virtual void CopyProperties(const IPropContainer& /*source*/) {}
    virtual void DestroyProperties() {}

    // A handle on the property at `path` ("Name", "Child.Name", "Array[2].Name"); an empty
    // holder when the path does not resolve.
    virtual PropertyHandle FindProperty(const System::TString& path)
    {
        return FindProperty(path.c_str(), path.c_str());
    }
    virtual PropertyHandle FindProperty(const char* /*path*/, const char* /*fullPath*/) { return {}; }

    virtual void DumpProperties(System::IDataStream& /*stream*/, const System::TString& /*indent*/,
                                const System::TString& /*label*/)
    {
    }
    virtual void* QueryInterface(System::ClassId /*id*/) { return nullptr; }
    virtual void Dump(System::IDataStream& stream);
    // The first class meta-data object of exactly that class, searched from the object's
    // class up to the root; null when none.
    virtual MetaData* FindFirstMeta(System::ClassId /*id*/) const { return nullptr; }
    // True for every class that carries the per-class pattern.
    virtual bool HasClassInfo() const { return false; }

    // OnDestructed, then, with deleteObject, the destructor.
    void Destruct(bool deleteObject);

    // The label of an event id, searched from the object's class up to the root; null
    // when no class of the chain declares it.
    const System::TString* GetEventLabel(unsigned eventId) const;

    // Typed access by name or path, through the text form of the value. A name that no
    // level knows reads as the value of an empty text (false, 0, a zero vector, the
    // identity) and is ignored by the setters.
    bool GetProp_Bool(const char* name);
    int GetProp_Int(const char* name);
    int GetProp_Enum(const char* name);
    unsigned GetProp_UInt(const char* name);
    float GetProp_Float(const char* name);
    System::ClassId GetProp_ClassId(const char* name);
    System::EntityId GetProp_EntityId(const char* name);
    Math::Color GetProp_Color(const char* name);
    Math::Vec2 GetProp_Vec2(const char* name);
    Math::Vec3 GetProp_Vec3(const char* name);
    Math::Mat4 GetProp_Mat4(const char* name);
    // Points into one string of the library that the next call overwrites.
    const char* GetProp_String(const char* name);

    void SetProp_Bool(const char* name, bool value);
    void SetProp_Int(const char* name, int value);
    void SetProp_Enum(const char* name, int value);
    void SetProp_UInt(const char* name, unsigned value);
    void SetProp_Float(const char* name, float value);
    void SetProp_ClassId(const char* name, System::ClassId value);
    void SetProp_EntityId(const char* name, System::EntityId value);
    void SetProp_Color(const char* name, const Math::Color& value);
    void SetProp_Vec2(const char* name, const Math::Vec2& value);
    void SetProp_Vec3(const char* name, const Math::Vec3& value);
    void SetProp_Mat4(const char* name, const Math::Mat4& value);
    void SetProp_String(const char* name, const char* value);

    // Moves the handles of both lists into a new one and empties and releases both.
    // Lists: the second list's handles, then the first's. Maps: a name in both keeps the
    // first list's handle. Either input may be empty.
    static PropertyList MergeProperties(PropertyList first, PropertyList second);
    static PropertyMap MergeProperties(PropertyMap first, PropertyMap second);

protected:
    // One step of the message dispatch: the handler of `classDesc`, else its base's.
    virtual void RecursProcessMessage(System::EntityId sender, const Msg::Message& message,
                                      const ClassDescriptor* classDesc);
    const System::TString* RecursGetEventLabel(unsigned eventId, const ClassDescriptor* classDesc) const;
};

// A copy of the object made by its Clone (properties copied, owned sub-objects cloned);
// null when the class cannot be instanced or memory ran out.
inline IPropContainer* CloneObject(const IPropContainer& object)
{
    return dynamic_cast<IPropContainer*>(object.Clone());
}

} // namespace CF
