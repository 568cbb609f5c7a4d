// INI files: parsed, then every key of every section read as text and as a flag.
#include "FuzzSupport.h"

#include "INI/ConfigFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz::SilenceLog();
    INI::ConfigFile file;
    file.Parse(reinterpret_cast<const char*>(data), size, "fuzz.ini");
    for (const std::string& section : file.GetSectionNames())
    {
        file.SetCurrentSection(section);
        for (const INI::Variable& variable : file.GetVariables())
        {
            file.ReadString(variable.name, "");
            file.ReadBool(variable.name, false);
        }
    }
    return 0;
}
