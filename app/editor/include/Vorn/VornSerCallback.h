// The saving policy of level files: a piece is written as its template's name plus the properties whose
// values differ from the template's instance, so files stay small and follow later template changes. A
// piece without a known template is written by class, with every property the type filter lets through.
// One callback serves one save.
#pragma once

#include "CF/SerializeCallback.h"

namespace CF
{
class TemplateInfo;
}

namespace Vorn
{

class VornSerCallback : public CF::SerializeCallback
{
public:
    // Never a managed pointer or an embedded or pointed-to object (types 14 and up); otherwise whether
    // the value differs from the template instance's, or true without a comparable instance.
    bool ShouldSerialize(CF::IPropContainer* object, const CF::IPropertyJoinDesc* desc) override;
    // A piece's "Template" when the template exists; empty (write by class) otherwise.
    System::TString GetTemplateName(CF::IPropContainer* object) override;
    // Values equal to the class default are written: they may still differ from the template.
    bool SerializeDefaults() override { return true; }

private:
    // The instance the object's properties are compared with: its template's, when that is of the
    // object's own class (another class's instance has other properties); else null.
    const CF::IPropContainer* TemplateInstance() const;

    CF::IPropContainer* m_LastObject = nullptr;
    const CF::TemplateInfo* m_TemplateData = nullptr;
};

} // namespace Vorn
