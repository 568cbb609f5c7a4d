/*
 * Holds named files, each with a numeric id, and finds them by name or by id. AddMapping fills the
 * table; RegisterAsEnum publishes its names and ids as an enumeration, and so covers only what was
 * added before it.
 */
#include "Vorn/FileMapping.h"

#include "System/EnumsManager.h"
#include "System/TVector.h"

namespace Vorn
{

// Bytes compare as signed, so those above 127 sort before ASCII: 0xE9 counts as -23 and precedes
// 'a' at 97. When one name begins the other, the shorter comes first.
bool FileMapping::SignedLess::operator()(const System::TString& a, const System::TString& b) const
{
    const size_t common = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < common; ++i)
    {
        const signed char left = static_cast<signed char>(a[i]);
        const signed char right = static_cast<signed char>(b[i]);
        if (left != right)
            return left < right;
    }
    return a.size() < b.size();
}

void FileMapping::AddMapping(const System::TString& name, const System::TString& file, std::int32_t id)
{
    // -1 draws the next id from m_NextId; a given id leaves that counter alone.
    if (id == -1)
        id = m_NextId++;
    m_Entries.emplace(name, Entry{name, file, id});
    if (m_Entries.size() == 1)
        m_DefaultName = name;
}

bool FileMapping::HasMapping(const System::TString& name) const
{
    return m_Entries.count(name) != 0;
}

void FileMapping::RegisterAsEnum(std::uint32_t enumId)
{
    // The registry copies the names and values it is given.
    System::TVector<const char*> names;
    System::TVector<int> values;
    for (const auto& entry : m_Entries)
    {
        // The entry must stay a reference: the pointer has to lead into the stored name, not into
        // a loop copy.
        names.push_back(entry.second.Name.c_str());
        values.push_back(entry.second.Id);
    }
    System::EnumsManager::Inst().RegisterEnumArrays(m_Name.c_str(), enumId, static_cast<int>(names.size()),
                                                    names.data(), values.data());
}

// Walks the whole table; if two entries share an id, the first in table order is found.
const FileMapping::Entry* FileMapping::FindById(std::int32_t id) const
{
    for (const auto& entry : m_Entries)
    {
        if (entry.second.Id == id)
            return &entry.second;
    }
    return nullptr;
}

const System::TString* FileMapping::GetFileById(std::int32_t id) const
{
    const Entry* entry = FindById(id);
    return entry ? &entry->File : nullptr;
}

const System::TString* FileMapping::GetNameById(std::int32_t id) const
{
    const Entry* entry = FindById(id);
    return entry ? &entry->Name : nullptr;
}

const FileMapping::Entry* FileMapping::FindEntry(const System::TString& name) const
{
    auto found = m_Entries.find(name);
    return found == m_Entries.end() ? nullptr : &found->second;
}

} // namespace Vorn
