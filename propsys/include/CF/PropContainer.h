// The property table of one reflected class: the typed descriptors of the properties the
// class itself declares, in registration order and by lower-cased name. One table exists
// per class; the per-class pattern calls it level by level. It owns its descriptors and
// is read-only once its class has registered. Every operation takes the object meant and,
// where handles are made, the descriptor of the class that owns the table.
#pragma once

#include "CF/IPropertyDesc.h"
#include "System/TMap.h"
#include "System/TString.h"
#include "System/TVector.h"

namespace System
{
class IDataStream;
}

namespace CF
{

class ClassDescriptor;
class IPropContainer;
class IPropertyJoinDesc;
class ISerializer;
class SerializeCallback;

class PropContainer
{
public:
    PropContainer() = default;
    ~PropContainer();
    PropContainer(const PropContainer&) = delete;
    PropContainer& operator=(const PropContainer&) = delete;

    // Takes ownership. A name already there (case ignored) keeps its first descriptor in
    // the name map; the new one is still listed in order.
    void AddProperty(IPropertyJoinDesc* desc);

    // The descriptor of that lower-cased name, or null.
    const IPropertyJoinDesc* Find(const System::TString& lowerCaseName) const;
    const System::TVector<IPropertyJoinDesc*>& GetOrdered() const { return m_Ordered; }

    void SetDefaults(IPropContainer* object, bool onlyOwnedPointers) const;
    void CopyProperties(IPropContainer* destination, const IPropContainer* source) const;
    // Releases owned values, in reverse registration order.
    void DestroyProperties(IPropContainer* object) const;
    void DumpProperties(IPropContainer* object, System::IDataStream& stream, const System::TString& indent,
                        const System::TString& label) const;
    // Writes the values that differ from their defaults (every value when the callback
    // asks for defaults), and every set resource and sub-object.
    void Serialize(IPropContainer* object, ISerializer* serializer, SerializeCallback* callback) const;

    // The handle of a name or path whose first name is in this table; empty when the path
    // does not resolve. `fullPath` is the path as the caller first gave it.
    PropertyHandle FindProperty(IPropContainer* object, const char* path, const char* fullPath,
                                const ClassDescriptor* classDesc) const;
    PropertyList GetOrderedProperties(IPropContainer* object, const ClassDescriptor* classDesc) const;
    PropertyMap GetProperties(IPropContainer* object, const ClassDescriptor* classDesc) const;

    // By name or path through FindProperty; false when it does not resolve.
    bool GetPropertyString(IPropContainer* object, const System::TString& name, System::TString* out,
                           const ClassDescriptor* classDesc) const;
    bool GetPropertyValue(IPropContainer* object, const System::TString& name, void* out,
                          const ClassDescriptor* classDesc) const;
    bool SetPropertyString(IPropContainer* object, const System::TString& name, const System::TString& text,
                           const ClassDescriptor* classDesc) const;
    bool SetPropertyValue(IPropContainer* object, const System::TString& name, const void* value,
                          const ClassDescriptor* classDesc) const;

private:
    System::TMap<System::TString, IPropertyJoinDesc*> m_ByName;
    System::TVector<IPropertyJoinDesc*> m_Ordered;
};

} // namespace CF
