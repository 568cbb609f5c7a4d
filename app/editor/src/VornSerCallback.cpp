/*
 * Keeps saved objects short: a property is written only where it differs from the object's
 * template instance, and a piece's template is named only if the factory knows it. With no usable
 * instance, everything below PRT_ManagedPtr in the type order is written.
 */
#include "Vorn/VornSerCallback.h"

#include "CF/ClassFactory.h"
#include "CF/IPropContainer.h"
#include "CF/IPropertyJoinDesc.h"
#include "CF/TemplateFactory.h"
#include "CF/TemplateInfo.h"
#include "Vorn/Piece.h"

namespace Vorn
{

bool VornSerCallback::ShouldSerialize(CF::IPropContainer* object, const CF::IPropertyJoinDesc* desc)
{
    if (desc->GetType() >= CF::PRT_ManagedPtr)
        return false;
    // The template is looked up once per run of properties on the same object.
    if (object != m_LastObject)
    {
        m_LastObject = object;
        System::TString name;
        object->GetProperty("Template", &name);
        m_TemplateData = CF::TemplateFactory::Inst().GetTemplateData(name);
    }
    const CF::IPropContainer* instance = TemplateInstance();
    return !instance || !desc->IsEqual(object, instance);
}

System::TString VornSerCallback::GetTemplateName(CF::IPropContainer* object)
{
    if (!CF::ClassFactory::Inst().InheritsFrom(object->GetClassId(), Piece::StaticClassId))
        return System::TString();
    // A name no template bears would not read back: such a piece is written by class.
    const System::TString& name = static_cast<Piece*>(object)->GetTemplate();
    return CF::TemplateFactory::Inst().TemplateExists(name) ? name : System::TString();
}

const CF::IPropContainer* VornSerCallback::TemplateInstance() const
{
    if (!m_TemplateData || !m_TemplateData->GetInst())
        return nullptr;
    const CF::IPropContainer* instance = m_TemplateData->GetInst();
    // The descriptor compares the same property on both objects, so they must be of one class.
    return instance->GetClassId() == m_LastObject->GetClassId() ? instance : nullptr;
}

} // namespace Vorn
