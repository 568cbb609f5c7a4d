/*
 * Carries out the handle's reads and writes on the container by property name, converting typed
 * values to and from text. Because the declaration is a copy, type and default stay available even
 * if the container drops the property, but the container itself must outlive the handle.
 */
#include "FlexContainerPropertyDesc.h"

#include "CF/StringConverter.h"

namespace CF
{

FlexContainerPropertyDesc::FlexContainerPropertyDesc(FlexContainer* container,
                                                     const FlexPropDesc& declaration)
    : m_Container(container), m_Declaration(declaration)
{
}

void FlexContainerPropertyDesc::GetValueString(System::TString& out)
{
    // If the container has no value of this name, the output keeps its earlier content.
    m_Container->GetProperty(m_Declaration.GetName(), &out);
}

void FlexContainerPropertyDesc::SetValueString(const System::TString& text)
{
    m_Container->SetProperty(m_Declaration.GetName(), text);
}

void FlexContainerPropertyDesc::GetValue(void* out)
{
    System::TString text;
    m_Container->GetProperty(m_Declaration.GetName(), &text);
    StringConverter::ToValDyn(text, out, m_Declaration.GetType());
}

void FlexContainerPropertyDesc::SetValue(const void* value)
{
    System::TString text;
    StringConverter::FromValDyn(value, &text, m_Declaration.GetType());
    // The container ignores the write if it holds no value for this name yet.
    m_Container->SetProperty(m_Declaration.GetName(), text);
}

void FlexContainerPropertyDesc::ResetToDefault()
{
    m_Container->SetProperty(m_Declaration.GetName(), m_Declaration.GetDefaultValue());
}

void FlexContainerPropertyDesc::GetDefault(void* out)
{
    StringConverter::ToValDyn(m_Declaration.GetDefaultValue(), out, m_Declaration.GetType());
}

void FlexContainerPropertyDesc::GetDefaultString(System::TString& out)
{
    out = m_Declaration.GetDefaultValue();
}

} // namespace CF
