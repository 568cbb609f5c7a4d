// Effect files: the input is read both as an emitter file and as a sequence (which may name itself or
// the emitter file), and the emitters of what was read run a few steps, so that the sizes the reader
// lets through are used.
#include "FuzzSupport.h"

#include "Effects/EffectFiles.h"
#include "Effects/EffectInstance.h"

namespace
{

struct Rig
{
    Rig() { Fuzz::SilenceLog(); }

    Fuzz::Folders folders;
};

void Run(const char* name)
{
    Effects::EffectDescription description;
    Effects::ReadEffectFile(name, description);
    Effects::EffectInstance instance(description);
    for (float step : {20.0f, 500.0f, 20.0f})
        instance.Update(step);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::Once<Rig>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Rig& rig = Fuzz::Once<Rig>();
    const std::string text = Fuzz::Text(data, size);
    rig.folders.WriteGameFile("fuzz.emt", text);
    rig.folders.WriteGameFile("fuzz.seq", text);
    Run("fuzz.emt");
    Run("fuzz.seq");
    return 0;
}
