// INI configuration files: "[section]" headers and "key = value" lines.
// Sections and keys keep the order of the file; names are matched exactly (case-sensitive).
// Keys before the first header belong to the section with the empty name. A repeated section
// continues the first one, and a repeated key replaces the earlier value in place.
// Lines starting with ';' or '#' are comments; a value may be wrapped in double quotes.
// Reads go to the current section, chosen with SetCurrentSection.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace System
{
class IDataStream;
}

namespace INI
{

// One "key = value" line of a section.
struct Variable
{
    std::string name;
    std::string value;
};

using Variables = std::vector<Variable>;

class ConfigFile
{
public:
    // How names compare. The system builds every configuration in the first mode, which is the only one.
    enum CaseMode
    {
        MatchCase = 0,
    };

    ConfigFile() = default;
    // A configuration as the system builds it, empty until Parse or LoadFrom: `writeBack` false (the file
    // is only read; writing it back is not supported) and a case mode.
    ConfigFile(bool writeBack, CaseMode caseMode);
    // The same, parsed from the whole stream as LoadFrom does.
    ConfigFile(System::IDataStream& stream, bool writeBack, CaseMode caseMode);

    // Replaces the contents with the parsed text. A line that is neither a header, a key nor a
    // comment is logged with sourceName and its line number, and skipped.
    void Parse(const char* text, std::size_t length, const char* sourceName);
    // Parses the whole stream from its start under the stream's name. False, with an ERROR line and
    // nothing parsed, when it cannot be read whole.
    bool LoadFrom(System::IDataStream& stream);

    // The section names in file order.
    std::vector<std::string> GetSectionNames() const;

    // False when the section does not exist; reads then answer their defaults.
    bool SetCurrentSection(const std::string& section);

    // The key's value in the current section, or the default when the key is absent.
    std::string ReadString(const std::string& key, const std::string& defaultValue) const;
    // "true", "yes", "on", "1" and "false", "no", "off", "0" (any case); any other text or an
    // absent key gives the default.
    bool ReadBool(const std::string& key, bool defaultValue) const;
    // A decimal integer (with an optional sign), or a float given as a decimal number. Text that is no
    // such number, or does not fit, gives the default with a WARNING naming the key; an absent key gives
    // the default.
    int ReadInt(const std::string& key, int defaultValue) const;
    float ReadFloat(const std::string& key, float defaultValue) const;

    // The current section's keys in file order; empty when there is no current section.
    const Variables& GetVariables() const;

private:
    struct Section
    {
        std::string name;
        Variables variables;
    };

    // The index of the named section, added at the end when new.
    int FindOrAddSection(const std::string& name);
    const Variable* FindVariable(const std::string& key) const;

    std::vector<Section> m_Sections;
    int m_CurrentSection = -1;
};

} // namespace INI
