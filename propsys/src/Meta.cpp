#include "CF/Meta.h"

#include "CF/ClassFactory.h"
#include "CF/MetaData.h"

namespace CF
{

void Meta::AddMeta(MetaData* meta)
{
    if (!meta)
        return;
    meta->SetOrder(m_Order++);
    m_Entries.emplace(meta->GetClassId(), meta);
}

bool Meta::Accepts(System::ClassId key, System::ClassId id, bool exact) const
{
    return exact ? key == id : ClassFactory::Inst().InheritsFrom(key, id);
}

MetaData* Meta::FindFirstMeta(System::ClassId id, bool exact) const
{
    if (exact)
    {
        // Equal keys sit in insertion order: the lower bound is the first one added.
        auto found = m_Entries.lower_bound(id);
        return found == m_Entries.end() || found->first != id ? nullptr : found->second;
    }
    for (const auto& entry : m_Entries)
    {
        if (Accepts(entry.first, id, false))
            return entry.second;
    }
    return nullptr;
}

bool Meta::FindAllMetas(System::ClassId id, System::TVector<MetaData*>& out, bool exact) const
{
    for (const auto& entry : m_Entries)
    {
        if (Accepts(entry.first, id, exact))
            out.push_back(entry.second);
    }
    return !out.empty();
}

// Meta-data objects own nothing through their properties, so they are deleted without
// Destruct: a set may outlive the tables of its objects' classes while the factory clears.
void Meta::Clear()
{
    for (auto& entry : m_Entries)
        delete entry.second;
    m_Entries.clear();
}

} // namespace CF
