// Recorded input files: parsed, and a recording read is written back to text.
#include "FuzzSupport.h"

#include "Input/Recording.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz::SilenceLog();
    Input::Recording recording;
    if (recording.Parse(Fuzz::Text(data, size), "fuzz.rec"))
        recording.ToText();
    return 0;
}
