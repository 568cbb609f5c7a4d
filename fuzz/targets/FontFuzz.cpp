// Font descriptions: the input loaded as a ".fnt" file by the font manager over the DejaVu Sans face, plain
// or outlined by the input's last bit, and the font made then measures, wraps and draws a text of a few
// scripts through the recording device.
#include "FontUse.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::Once<Fuzz::FontStage>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz::FontStage& stage = Fuzz::Once<Fuzz::FontStage>();
    stage.rig.Write("fonts/fuzz.fnt", Fuzz::Text(data, size));
    stage.LoadAndUse("fonts/fuzz.fnt", size != 0 && (data[size - 1] & 1) != 0);
    return 0;
}
