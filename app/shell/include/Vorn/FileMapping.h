// A catalogue of short names for data files ("space" for a background scene, a music or a light setup),
// each with a whole-number id. The names can be registered as an enumeration under the mapping's name, so
// that reflected properties hold them and the editor lists them. Names are ordered by signed bytes; the
// first name ever added is the default. Filled at start-up, registered once, then only read.
#pragma once

#include "System/TMap.h"
#include "System/TString.h"

#include <cstdint>

namespace Vorn
{

class FileMapping
{
public:
    struct Entry
    {
        System::TString Name;
        System::TString File;
        std::int32_t Id = 0;
    };

    // Byte by byte as signed characters; a name sorts before a longer one that begins with it.
    struct SignedLess
    {
        bool operator()(const System::TString& a, const System::TString& b) const;
    };
    using Entries = System::TMap<System::TString, Entry, SignedLess>;

    FileMapping() = default;
    FileMapping(const FileMapping&) = delete;
    FileMapping& operator=(const FileMapping&) = delete;
    virtual ~FileMapping() = default;

    // Adds an entry; id -1 takes the next id (0, 1, ...). A name already present keeps its first entry,
    // although an id may have been taken for the refused one.
    virtual void AddMapping(const System::TString& name, const System::TString& file, std::int32_t id);
    virtual bool HasMapping(const System::TString& name) const;
    // Registers every entry name with its id, in name order, as the enumeration `enumId` named by the
    // mapping's name. Entries added afterwards are not part of it.
    virtual void RegisterAsEnum(std::uint32_t enumId);

    // The file, or the name, of the first entry in name order with that id; null when none has it.
    const System::TString* GetFileById(std::int32_t id) const;
    const System::TString* GetNameById(std::int32_t id) const;
    // The entry of that name, or null.
    const Entry* FindEntry(const System::TString& name) const;

    const System::TString& GetName() const { return m_Name; }
    void SetName(const System::TString& name) { m_Name = name; }
    // The first name ever added; empty before.
    const System::TString& GetDefaultName() const { return m_DefaultName; }
    const Entries& GetEntries() const { return m_Entries; }

private:
    const Entry* FindById(std::int32_t id) const;

    System::TString m_Name;
    System::TString m_DefaultName;
    Entries m_Entries;
    std::int32_t m_NextId = 0;
};

} // namespace Vorn
