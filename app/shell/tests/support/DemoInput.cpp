#include "support/DemoInput.h"

namespace ShellTest
{

std::string ClickRecording(int x, int y, int at, int frames)
{
    std::string text = "size 1024 768\n";
    for (int frame = 0; frame < frames; ++frame)
    {
        text += "frame " + std::to_string(frame) + " 20\n";
        if (frame == at)
            text += "move " + std::to_string(x) + " " + std::to_string(y) + "\nbutton 0 down\n";
        else if (frame == at + 1)
            text += "button 0 up\n";
    }
    return text;
}

} // namespace ShellTest
