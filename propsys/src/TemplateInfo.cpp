/*
 * Owns a template's editor data and its built instance, and releases the old one when another is
 * set.
 */
#include "CF/TemplateInfo.h"

#include "CF/IPropContainer.h"

namespace CF
{

TemplateInfo::~TemplateInfo()
{
    SetInst(nullptr);
    SetInfo(nullptr);
}

void TemplateInfo::SetInfo(MetaInfo* info)
{
    // Setting the held pointer again must not free it.
    if (info != m_Info)
        delete m_Info;
    m_Info = info;
}

void TemplateInfo::SetInst(IPropContainer* instance)
{
    if (m_Inst && m_Inst != instance)
        m_Inst->Destruct(true);
    m_Inst = instance;
}

} // namespace CF
