// The registry of enumerations: named sets of (entry name, int value) under a 32-bit enumeration id, so
// that enumerated properties can be read and shown by entry name. Libraries register theirs from static
// initialisers: Inst works before main runs.
#pragma once

#include "System/Singleton.h"
#include "System/TMap.h"
#include "System/TString.h"

#include <cstdint>

namespace System
{

class EnumDesc
{
public:
    using Entries = TMultiMap<int, TString>;

    EnumDesc(const TString& name, const Entries& entries) : m_Name(name), m_Entries(entries) {}

    const TString& GetName() const { return m_Name; }
    // Value to entry name, in value order; entries sharing a value keep their registration order.
    const Entries& GetEntries() const { return m_Entries; }

private:
    TString m_Name;
    Entries m_Entries;
};

class EnumsManager : public Singleton<EnumsManager>
{
public:
    // Made on the first call.
    static EnumsManager& Inst() { return CreateInstance(); }

    // Registers `count` pairs of (const char* entry name, int value) under the id; registering an id again
    // replaces the enumeration.
    void RegisterEnum(const char* name, std::uint32_t enumId, int count, ...);
    // The same from arrays of `count` names and values; both are copied.
    void RegisterEnumArrays(const char* name, std::uint32_t enumId, int count, const char* const* names,
                            const int* values);

    // The enumeration of the id, or null.
    const EnumDesc* GetEnum(std::uint32_t enumId) const;
    // True, setting `value`, when the enumeration has an entry of that name (exact comparison).
    bool FindValue(std::uint32_t enumId, const TString& entryName, int& value) const;
    // The value of the entry, or 0 with a warning when the enumeration or the entry is unknown.
    int GetValue(std::uint32_t enumId, const TString& entryName) const;
    // The name of the first entry registered with that value, or null.
    const char* GetEnumEntryName(std::uint32_t enumId, int value) const;

private:
    friend class Singleton<EnumsManager>;
    EnumsManager() = default;

    TMap<std::uint32_t, EnumDesc> m_Enums;
};

} // namespace System
