// Template files: the input split at its first zero bytes into four files "t0.tpl" to "t3.tpl" (empty
// when the input has fewer parts), so templates can name each other as parents; each template loaded
// then makes one object.
#include "FuzzSupport.h"
#include "ObjectClasses.h"

#include "CF/IPropContainer.h"
#include "CF/TemplateFactory.h"

#include <string>

namespace
{

constexpr int FileCount = 4;

struct Rig
{
    Fuzz::ObjectClasses classes;
    Fuzz::Folders folders;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::Once<Rig>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Rig& rig = Fuzz::Once<Rig>();
    const std::string input = Fuzz::Text(data, size);
    std::size_t start = 0;
    for (int i = 0; i < FileCount; ++i)
    {
        std::size_t end = input.find('\0', start);
        if (end == std::string::npos || i + 1 == FileCount)
            end = input.size();
        const std::string part = start < input.size() ? input.substr(start, end - start) : std::string();
        rig.folders.WriteGameFile("templates/t" + std::to_string(i) + ".tpl", part);
        start = end + 1;
    }

    CF::TemplateFactory& factory = CF::TemplateFactory::Inst();
    factory.LoadTemplates("~/templates/", true, false);
    for (const auto& entry : factory.GetTemplates())
    {
        if (CF::IPropContainer* object = factory.Create(entry.first))
            object->Destruct(true);
    }
    factory.ClearTemplates();
    return 0;
}
