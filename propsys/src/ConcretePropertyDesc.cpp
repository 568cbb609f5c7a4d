/*
 * Binds a property descriptor to one object, so that callers can use the property without passing
 * the object along. Calls about the value hand the stored object to the descriptor, while name,
 * type and defaults come from the descriptor alone. The object and the descriptor must outlive the
 * handle.
 */
#include "CF/ConcretePropertyDesc.h"

#include "CF/IPropertyJoinDesc.h"

namespace CF
{

ConcretePropertyDesc::ConcretePropertyDesc(const IPropertyJoinDesc* desc, IPropContainer* object, Meta* meta,
                                           const ClassDescriptor* classDesc)
    : m_Meta(meta), m_ClassDesc(classDesc), m_Desc(desc), m_Object(object)
{
}

// The clone gets the same pointers, so both handles read and write the same object; the object
// itself is not copied.
System::IClonable* ConcretePropertyDesc::Clone() const
{
    return new ConcretePropertyDesc(m_Desc, m_Object, m_Meta, m_ClassDesc);
}

void ConcretePropertyDesc::GetValueString(System::TString& out)
{
    m_Desc->GetValueString(m_Object, out);
}
void ConcretePropertyDesc::SetValueString(const System::TString& text)
{
    m_Desc->SetValueString(m_Object, text);
}
void ConcretePropertyDesc::GetValue(void* out)
{
    m_Desc->GetValue(m_Object, out);
}
void ConcretePropertyDesc::SetValue(const void* value)
{
    m_Desc->SetValue(m_Object, value);
}
void ConcretePropertyDesc::ResetToDefault()
{
    m_Desc->ResetToDefault(m_Object);
}
// The default is the same for all objects, so none is passed.
void ConcretePropertyDesc::GetDefault(void* out)
{
    m_Desc->GetDefault(out);
}
void ConcretePropertyDesc::GetDefaultString(System::TString& out)
{
    m_Desc->GetDefaultString(out);
}
PropType ConcretePropertyDesc::GetType() const
{
    return m_Desc->GetType();
}
const char* ConcretePropertyDesc::GetName() const
{
    return m_Desc->GetName();
}
IPropContainer* ConcretePropertyDesc::GetContainer()
{
    return m_Desc->GetContainer(m_Object);
}
bool ConcretePropertyDesc::IsOwnedPointer() const
{
    return m_Desc->IsOwnedPointer();
}

} // namespace CF
