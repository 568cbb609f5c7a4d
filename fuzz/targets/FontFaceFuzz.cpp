// Font faces: the input read by FreeType through the font manager as the face of a ".fnt" file that bakes
// the printable ASCII letters and a symbol at 16 pixels, plain or outlined by the input's last bit, and the
// font made then measures, wraps and draws a text through the recording device.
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
    stage.rig.Write("fonts/face.fnt", "[Font]\nFace = face.ttf\nPixelSize = 16\nRanges = 32-126 0x263A\n");
    stage.rig.Write("fonts/face.ttf", Fuzz::Text(data, size));
    stage.LoadAndUse("fonts/face.fnt", size != 0 && (data[size - 1] & 1) != 0);
    return 0;
}
