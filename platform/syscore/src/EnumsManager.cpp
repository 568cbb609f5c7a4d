/*
 * Keeps a table of values and names for each enum id and looks entries up in either direction.
 * Both ways of registering build the whole table first and then replace the one the id had.
 */
#include "System/EnumsManager.h"

#include "System/Log.h"

#include <cstdarg>

namespace System
{

void EnumsManager::RegisterEnum(const char* name, std::uint32_t enumId, int count, ...)
{
    EnumDesc::Entries entries;
    va_list args;
    va_start(args, count);
    // The arguments are count pairs, name before value. va_arg can't check them, so a wrong count
    // or type is undefined behaviour.
    for (int i = 0; i < count; ++i)
    {
        const char* entryName = va_arg(args, const char*);
        const int value = va_arg(args, int);
        entries.emplace(value, entryName);
    }
    va_end(args);
    // emplace alone would keep a table already there. The erase also ends the life of any pointer
    // GetEnum gave out for this id.
    m_Enums.erase(enumId);
    m_Enums.emplace(enumId, EnumDesc(name, entries));
}

void EnumsManager::RegisterEnumArrays(const char* name, std::uint32_t enumId, int count,
                                      const char* const* names, const int* values)
{
    EnumDesc::Entries entries;
    for (int i = 0; i < count; ++i)
        entries.emplace(values[i], names[i]);
    m_Enums.erase(enumId);
    m_Enums.emplace(enumId, EnumDesc(name, entries));
}

const EnumDesc* EnumsManager::GetEnum(std::uint32_t enumId) const
{
    auto found = m_Enums.find(enumId);
    return found == m_Enums.end() ? nullptr : &found->second;
}

bool EnumsManager::FindValue(std::uint32_t enumId, const TString& entryName, int& value) const
{
    const EnumDesc* desc = GetEnum(enumId);
    if (!desc)
        return false;
    // Entries come in order of value, so a name registered under two values gives the smaller.
    // Without a match, value stays untouched, which GetValue needs for its 0.
    for (const auto& entry : desc->GetEntries())
    {
        if (entry.second == entryName)
        {
            value = entry.first;
            return true;
        }
    }
    return false;
}

int EnumsManager::GetValue(std::uint32_t enumId, const TString& entryName) const
{
    int value = 0;
    if (!FindValue(enumId, entryName, value))
        Tprintf("WARNING> Enumeration 0x%08X has no entry '%s', using 0\n", enumId, entryName.c_str());
    return value;
}

const char* EnumsManager::GetEnumEntryName(std::uint32_t enumId, int value) const
{
    const EnumDesc* desc = GetEnum(enumId);
    if (!desc)
        return nullptr;
    // lower_bound, not find: of equal values a multimap's find may give any.
    auto found = desc->GetEntries().lower_bound(value);
    // lower_bound may stop at a larger value: with entries 1 and 4, asking for 3 finds 4, hence
    // the comparison.
    return found == desc->GetEntries().end() || found->first != value ? nullptr : found->second.c_str();
}

} // namespace System
