#include "CF/IPropertyJoinDesc.h"

#include "CF/Meta.h"

namespace CF
{

// A clone shares the meta data of the descriptor it was made from, without owning it.
IPropertyJoinDesc::IPropertyJoinDesc(const IPropertyJoinDesc& other)
    : System::IClonable(other), m_Meta(other.m_Meta), m_OwnsMeta(false), m_Name(other.m_Name)
{
}

IPropertyJoinDesc::~IPropertyJoinDesc()
{
    if (m_OwnsMeta)
        delete m_Meta;
}

Meta& IPropertyJoinDesc::AccessMeta()
{
    if (!m_Meta)
    {
        m_Meta = new Meta;
        m_OwnsMeta = true;
    }
    return *m_Meta;
}

} // namespace CF
