// The property handle of one property of a FlexContainer: the container (not owned),
// the name and a copy of the declaration. Values go through the container's texts.
#pragma once

#include "CF/FlexContainer.h"
#include "CF/IPropertyDesc.h"

namespace CF
{

class ClassDescriptor;
class Meta;

class FlexContainerPropertyDesc : public IPropertyDesc
{
public:
    FlexContainerPropertyDesc(FlexContainer* container, const FlexPropDesc& declaration);

    System::IClonable* Clone() const override { return new FlexContainerPropertyDesc(*this); }

    void GetValueString(System::TString& out) override;
    void SetValueString(const System::TString& text) override;
    void GetValue(void* out) override;
    void SetValue(const void* value) override;
    void ResetToDefault() override;
    void GetDefault(void* out) override;
    void GetDefaultString(System::TString& out) override;
    PropType GetType() const override { return m_Declaration.GetType(); }
    const char* GetName() const override { return m_Declaration.GetName().c_str(); }
    IPropContainer* GetContainer() override { return nullptr; }
    bool IsOwnedPointer() const override { return false; }

private:
    FlexContainer* m_Container;
    FlexPropDesc m_Declaration;
};

} // namespace CF
