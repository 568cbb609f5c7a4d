// Property handles: one property of one object, reachable without knowing the object's
// class. Editors, loaders and scripts find handles by name or path (IPropContainer::
// FindProperty) or list them for a whole object (GetProperties, GetOrderedProperties).
// A handle is counted: whoever keeps one holds a System::RefCountedHolder on it.
#pragma once

#include "CF/PropType.h"
#include "System/IClonable.h"
#include "System/IRefCounted.h"
#include "System/RefCountedHolder.h"
#include "System/TMap.h"
#include "System/TString.h"
#include "System/TVector.h"

namespace CF
{

class IPropContainer;

// Text access to a value.
class IPropertyAccessor
{
public:
    virtual ~IPropertyAccessor() = default;
    virtual void GetValueString(System::TString& out) = 0;
    virtual void SetValueString(const System::TString& text) = 0;
};

class IPropertyDesc : public IPropertyAccessor, public System::IRefCounted, public System::IClonable
{
public:
    using IPropertyAccessor::SetValueString;

    // True for a handle on one element of an array property.
    virtual bool IsArrayElement() const { return false; }
    // An element handle erases its element; other handles do nothing.
    virtual void RemoveElement() {}
    // An element handle grows its array until its index exists; other handles do nothing.
    virtual void EnsureElement() {}

    // Copies the value to `out`, in the form of the property's type (PropertyDesc.h).
    virtual void GetValue(void* out) = 0;
    void SetValueString(const char* text) { SetValueString(System::TString(text)); }
    void SetValueString(char* text) { SetValueString(System::TString(text)); }
    virtual void SetValue(const void* value) = 0;
    virtual void ResetToDefault() = 0;
    virtual void GetDefault(void* out) = 0;
    virtual void GetDefaultString(System::TString& out) = 0;
    virtual PropType GetType() const = 0;
    virtual const char* GetName() const = 0;
    // The embedded or pointed-to object, or null.
    virtual IPropContainer* GetContainer() = 0;
    // True when the property owns the object it points to.
    virtual bool IsOwnedPointer() const = 0;
};

// A list of handles in order; the list owns them (releases each when it goes).
class VectorPropertiesDescImpl : public System::IRefCounted
{
public:
    System::TVector<IPropertyDesc*> Properties;

protected:
    ~VectorPropertiesDescImpl() override;
};

// Handles by lower-cased name; the map owns them.
class MapPropertiesDescImpl : public System::IRefCounted
{
public:
    System::TMap<System::TString, IPropertyDesc*> Properties;

protected:
    ~MapPropertiesDescImpl() override;
};

using PropertyHandle = System::RefCountedHolder<IPropertyDesc>;
using PropertyList = System::RefCountedHolder<VectorPropertiesDescImpl>;
using PropertyMap = System::RefCountedHolder<MapPropertiesDescImpl>;

} // namespace CF
