/*
 * Turns INI text into an ordered list of sections, each with an ordered list of keys, and answers
 * typed reads from it. A stream is first read into one string and then takes the same path as text
 * in memory: split into lines, trim, and file each line under a header or key. Text is kept as
 * strings and converted at each read. Reads search the current section, held as an index that
 * every parse resets, so a section must be chosen after parsing or the reads give their defaults.
 */
#include "INI/ConfigFile.h"

#include "System/Failure.h"
#include "System/IDataStream.h"
#include "System/Log.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace INI
{

namespace
{

std::string Trim(const std::string& text)
{
    const char* blanks = " \t\r\n\f\v";
    std::size_t first = text.find_first_not_of(blanks);
    // Text of blanks alone has no first character to start from, and substr would throw on npos.
    if (first == std::string::npos)
        return std::string();
    std::size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

std::string Unquote(const std::string& value)
{
    // The size check keeps a lone quote as it is, since there the front and the back are the same
    // character. One pair is removed and there are no escapes: "" in quotes alone gives an empty
    // value.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        return value.substr(1, value.size() - 2);
    return value;
}

std::string LowerCase(std::string text)
{
    // The lambda takes unsigned char because std::tolower is undefined for negative char values,
    // which bytes above 0x7F can be.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Splits at \n, \r\n and \r.
std::vector<std::string> SplitLines(const char* text, std::size_t length)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < length; ++i)
    {
        if (text[i] != '\n' && text[i] != '\r')
            continue;
        // Empty lines are kept too, so a line's index plus one is its number in the file for the
        // warnings.
        lines.emplace_back(text + start, i - start);
        // Skipping the \n of a \r\n pair makes it one break; otherwise each such line would be
        // followed by an empty one and the numbers would drift.
        if (text[i] == '\r' && i + 1 < length && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    // A last line without a line break still counts, while text that ends in a break adds no empty
    // line.
    if (start < length)
        lines.emplace_back(text + start, length - start);
    return lines;
}

} // namespace

void ConfigFile::Parse(const char* text, std::size_t length, const char* sourceName)
{
    m_Sections.clear();
    // The old index would refer to the cleared list, so the choice of section goes with it.
    m_CurrentSection = -1;

    // Files saved by some editors start with a UTF-8 byte order mark.
    if (length >= 3 && static_cast<unsigned char>(text[0]) == 0xEF &&
        static_cast<unsigned char>(text[1]) == 0xBB && static_cast<unsigned char>(text[2]) == 0xBF)
    {
        text += 3;
        length -= 3;
    }

    // An index, not a pointer: adding a section moves the others.
    int section = -1;
    std::vector<std::string> lines = SplitLines(text, length);
    for (std::size_t number = 0; number < lines.size(); ++number)
    {
        std::string line = Trim(lines[number]);
        // A comment mark counts at the start of a line only: "k=1 ; x" gives k the value "1 ; x".
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;

        if (line[0] == '[')
        {
            // A lone "[" fails here as well, so the header below has at least two characters. The
            // section stays as it was, and keys after a skipped header go to the one before it.
            if (line.back() != ']')
            {
                Tprintf("WARNING> INI file '%s' line %zu: unclosed section header, skipped\n", sourceName,
                        number + 1);
                continue;
            }
            section = FindOrAddSection(Trim(line.substr(1, line.size() - 2)));
            continue;
        }

        // The first '=' divides the line, so "a=b=c" is key "a" with value "b=c". A line without
        // '=' and a line with nothing before it both end up with an empty key and are skipped.
        std::size_t equals = line.find('=');
        std::string key = equals == std::string::npos ? std::string() : Trim(line.substr(0, equals));
        if (key.empty())
        {
            Tprintf("WARNING> INI file '%s' line %zu: not a section or a key, skipped\n", sourceName,
                    number + 1);
            continue;
        }
        // The section with the empty name is added only once a key needs it, so a file that starts
        // with a header doesn't get one.
        if (section < 0)
            section = FindOrAddSection(std::string());

        // Trimming comes before unquoting, so blanks inside the quotes survive.
        std::string value = Unquote(Trim(line.substr(equals + 1)));
        // Taken after any section has been added, because adding one may move the list this refers
        // to.
        Variables& variables = m_Sections[section].variables;
        auto known = std::find_if(variables.begin(), variables.end(),
                                  [&key](const Variable& variable) { return variable.name == key; });
        if (known != variables.end())
            known->value = value;
        else
            variables.push_back({key, value});
    }
}

bool ConfigFile::LoadFrom(System::IDataStream& stream)
{
    std::string text(static_cast<std::size_t>(stream.GetSize()), '\0');
    // The stream may stand anywhere when it arrives, so it is rewound first; a failed seek skips
    // the read.
    const bool whole = stream.Seek(0, System::IDataStream::SeekStart) &&
                       stream.Read(text.data(), text.size()) == text.size();
    if (!whole)
        Tprintf("ERROR> INI file '%s' could not be read whole\n", stream.GetName());
    // Parse runs on failure too, with length 0, so that earlier contents are cleared and no partly
    // read text is taken in.
    Parse(text.data(), whole ? text.size() : 0, stream.GetName());
    return whole;
}

std::vector<std::string> ConfigFile::GetSectionNames() const
{
    std::vector<std::string> names;
    names.reserve(m_Sections.size());
    for (const Section& section : m_Sections)
        names.push_back(section.name);
    return names;
}

ConfigFile::ConfigFile(bool writeBack, CaseMode caseMode)
{
    // The string literal is never null, so it leaves the condition unchanged and just adds words
    // to it. Neither argument is stored.
    VORN_ASSERT(!writeBack && caseMode == MatchCase && "configurations are read-only and match case");
}

ConfigFile::ConfigFile(System::IDataStream& stream, bool writeBack, CaseMode caseMode)
    : ConfigFile(writeBack, caseMode)
{
    // The result is not passed on: after a failed read the object has no sections and the log has
    // the ERROR line.
    LoadFrom(stream);
}

bool ConfigFile::SetCurrentSection(const std::string& section)
{
    auto found = std::find_if(m_Sections.begin(), m_Sections.end(),
                              [&section](const Section& candidate) { return candidate.name == section; });
    // An unknown name drops the earlier choice instead of keeping it.
    m_CurrentSection = found == m_Sections.end() ? -1 : static_cast<int>(found - m_Sections.begin());
    return m_CurrentSection >= 0;
}

std::string ConfigFile::ReadString(const std::string& key, const std::string& defaultValue) const
{
    const Variable* variable = FindVariable(key);
    // A key with an empty value is present, so it gives the empty string and not the default.
    return variable ? variable->value : defaultValue;
}

bool ConfigFile::ReadBool(const std::string& key, bool defaultValue) const
{
    const Variable* variable = FindVariable(key);
    if (!variable)
        return defaultValue;
    std::string value = LowerCase(variable->value);
    if (value == "true" || value == "yes" || value == "on" || value == "1")
        return true;
    if (value == "false" || value == "no" || value == "off" || value == "0")
        return false;
    // Unknown text falls back without a warning, unlike the number reads.
    return defaultValue;
}

int ConfigFile::ReadInt(const std::string& key, int defaultValue) const
{
    const Variable* variable = FindVariable(key);
    if (!variable)
        return defaultValue;
    const char* text = variable->value.c_str();
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so an old ERANGE would look like a
    // failure of this call.
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    // In order: no digits at all (an empty value too), text left over ("2.5" stops at the point,
    // "0x10" at the x), too large for long, too large for int. The last test matters where long is
    // wider than int: 99999999999 fits a 64-bit long.
    if (end == text || *end != '\0' || errno == ERANGE || value < INT_MIN || value > INT_MAX)
    {
        Tprintf("WARNING> INI key '%s' is no integer ('%s'), using %d\n", key.c_str(), text, defaultValue);
        return defaultValue;
    }
    return static_cast<int>(value);
}

float ConfigFile::ReadFloat(const std::string& key, float defaultValue) const
{
    const Variable* variable = FindVariable(key);
    if (!variable)
        return defaultValue;
    const char* text = variable->value.c_str();
    char* end = nullptr;
    errno = 0;
    const float value = std::strtof(text, &end);
    // ERANGE catches "1e99"; the finite check is needed for "inf" and "nan", which strtof accepts
    // as valid text.
    if (end == text || *end != '\0' || errno == ERANGE || !std::isfinite(value))
    {
        Tprintf("WARNING> INI key '%s' is no number ('%s'), using %g\n", key.c_str(), text, defaultValue);
        return defaultValue;
    }
    return value;
}

const Variables& ConfigFile::GetVariables() const
{
    // Static, so the returned reference stays valid when no section is chosen. A reference to a
    // real section's keys lasts until the next Parse.
    static const Variables none;
    return m_CurrentSection < 0 ? none : m_Sections[m_CurrentSection].variables;
}

// Returning the existing entry for a known name is what merges repeated sections and keeps names
// unique in the list.
int ConfigFile::FindOrAddSection(const std::string& name)
{
    for (std::size_t i = 0; i < m_Sections.size(); ++i)
    {
        if (m_Sections[i].name == name)
            return static_cast<int>(i);
    }
    m_Sections.push_back({name, {}});
    return static_cast<int>(m_Sections.size()) - 1;
}

const Variable* ConfigFile::FindVariable(const std::string& key) const
{
    // Without a current section this loops over the empty list and gives null, which the reads
    // turn into their defaults. The pointer refers into the section list, so it must not be kept
    // across a Parse.
    for (const Variable& variable : GetVariables())
    {
        if (variable.name == key)
            return &variable;
    }
    return nullptr;
}

} // namespace INI
