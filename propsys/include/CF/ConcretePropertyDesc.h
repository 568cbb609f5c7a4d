// The handle of a class property: a typed descriptor bound to one object.
#pragma once

#include "CF/IPropertyDesc.h"

namespace CF
{

class ClassDescriptor;
class IPropertyJoinDesc;
class Meta;

class ConcretePropertyDesc : public IPropertyDesc
{
public:
    // `classDesc` is the class level that declares the property; nothing is owned.
    ConcretePropertyDesc(IPropertyJoinDesc const* desc, IPropContainer* object, Meta* meta,
                         ClassDescriptor const* classDesc);

    System::IClonable* Clone() const override;

    void GetValueString(System::TString& out) override;
    void SetValueString(const System::TString& text) override;
    void GetValue(void* out) override;
    void SetValue(const void* value) override;
    void ResetToDefault() override;
    void GetDefault(void* out) override;
    void GetDefaultString(System::TString& out) override;
    PropType GetType() const override;
    const char* GetName() const override;
    IPropContainer* GetContainer() override;
    bool IsOwnedPointer() const override;

    // The property's own meta data, or null.
    Meta* GetMeta() const { return m_Meta; }
    ClassDescriptor const* GetClassDescriptor() const { return m_ClassDesc; }
    IPropertyJoinDesc const* GetDesc() const { return m_Desc; }
    IPropContainer* GetObject() const { return m_Object; }

private:
    Meta* m_Meta;
    ClassDescriptor const* m_ClassDesc;
    IPropertyJoinDesc const* m_Desc;
    IPropContainer* m_Object;
};

} // namespace CF
