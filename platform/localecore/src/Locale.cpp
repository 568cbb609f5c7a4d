/*
 * Reads a language's translation files into one map of names and texts per group and looks up
 * "#group:name" keys in them. LoadTranslationGroup drops the old group first and adds the new one
 * only after its file was read, so a failed reload leaves no stale texts. Find returns a pointer
 * into these maps, which reloading or unloading the group makes invalid.
 */
#include "Localization/Locale.h"

#include "LanguageFiles.h"

#include "INI/ConfigFile.h"
#include "System/FileAccessor.h"
#include "System/IDataStream.h"
#include "System/Log.h"

#include <memory>

namespace Localization
{

Locale::Locale(const System::TString& name) : m_Name(name) {}

bool Locale::LoadTranslationGroup(const System::TString& group, const System::TString& fileName)
{
    m_Groups.erase(group);
    const System::TString& file = fileName.empty() ? group : fileName;
    if (!IsPathPart(m_Name) || !IsPathPart(group) || !IsPathPart(file))
    {
        Tprintf("WARNING> Localization: no translation group \"%s\" from file \"%s\" of language \"%s\": "
                "names are letters, digits, '_' and '-'\n",
                group.c_str(), file.c_str(), m_Name.c_str());
        return false;
    }
    const System::TString path = LanguageFolder(m_Name) + "/" + file + ".ini";
    System::FileAccessor* files = System::FileAccessor::Inst();
    std::unique_ptr<System::IDataStream> stream(files ? files->Open(path, System::FileAccessor::Read)
                                                      : nullptr);
    INI::ConfigFile ini;
    if (!stream || !stream->IsOpen() || !ini.LoadFrom(*stream))
    {
        Tprintf("WARNING> Localization: no translation group \"%s\" for %s (%s)\n", group.c_str(),
                m_Name.c_str(), path.c_str());
        return false;
    }
    Group& texts = m_Groups[group];
    // The sections share one map, so a name that occurs in two of them keeps the text read last.
    for (const std::string& section : ini.GetSectionNames())
    {
        ini.SetCurrentSection(section);
        for (const INI::Variable& line : ini.GetVariables())
            texts[line.name] = line.value;
    }
    return true;
}

void Locale::UnloadAllTranslationGroups()
{
    m_Groups.clear();
}

const System::TString* Locale::Find(const System::TString& key) const
{
    // For "#menu:ok" the colon is at 5, so the group is the 4 characters from 1 on, "menu", and
    // the name is "ok". The first colon splits the key; later ones belong to the name.
    const std::size_t colon = key.find(':');
    if (key.empty() || key[0] != '#' || colon == System::TString::npos)
        return nullptr;
    const auto group = m_Groups.find(key.substr(1, colon - 1));
    if (group == m_Groups.end())
        return nullptr;
    const auto text = group->second.find(key.substr(colon + 1));
    return text == group->second.end() ? nullptr : &text->second;
}

} // namespace Localization
