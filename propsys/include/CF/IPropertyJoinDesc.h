// The interface of a typed property descriptor (PropertyDesc.h): what every generic
// piece of code (copying, defaults, serialization, handles) calls. One descriptor
// describes one property of a class; every operation takes the object whose property
// is meant. Descriptors are owned by their class's property table (PropContainer).
#pragma once

#include "CF/PropType.h"
#include "System/IClonable.h"
#include "System/TString.h"

namespace CF
{

class IPropContainer;
class Meta;

class IPropertyJoinDesc : public System::IClonable
{
public:
    explicit IPropertyJoinDesc(const char* name) : m_Name(name) {}
    // Deletes the meta data when the descriptor owns it.
    ~IPropertyJoinDesc() override;

    const char* GetName() const { return m_Name; }
    virtual PropType GetType() const = 0;

    // Value forms by type: see PropertyDesc.h.
    virtual void GetValue(const IPropContainer* object, void* out) const = 0;
    virtual void GetValueString(const IPropContainer* object, System::TString& out) const = 0;
    virtual void SetValue(IPropContainer* object, const void* value) const = 0;
    virtual void SetValueString(IPropContainer* object, const System::TString& text) const = 0;
    virtual bool IsEqual(const IPropContainer* a, const IPropContainer* b) const = 0;
    virtual void ResetToDefault(IPropContainer* object) const = 0;
    virtual void GetDefault(void* out) const = 0;
    virtual void GetDefaultString(System::TString& out) const = 0;
    virtual void CopyValue(IPropContainer* destination, const IPropContainer* source) const = 0;
    // Releases what the property owns before the object goes.
    virtual void DestroyValue(IPropContainer* object) const = 0;
    // The embedded or pointed-to object, or null.
    virtual IPropContainer* GetContainer(const IPropContainer* object) const = 0;
    virtual bool IsOwnedPointer() const = 0;

    // The property's own meta data, or null.
    Meta* GetMeta() const { return m_Meta; }
    // The property's meta data, made (and owned) on first use.
    Meta& AccessMeta();

protected:
    IPropertyJoinDesc(const IPropertyJoinDesc& other);
    IPropertyJoinDesc& operator=(const IPropertyJoinDesc&) = delete;

private:
    Meta* m_Meta = nullptr;
    bool m_OwnsMeta = true;
    const char* m_Name;
};

} // namespace CF
