/*
 * Turns a recording into text and back. Parse cuts the text into lines and tokens, takes the size
 * first, then appends frames and adds each event to the newest one; the first problem stops it and
 * empties the recording. ToText writes the same grammar through EventText, so a change to an
 * event's form must be made in both ReadEvent and EventText. Load and Save only move the text
 * through the file accessor.
 */
#include "Input/Recording.h"

#include "System/FileAccessor.h"
#include "System/IDataStream.h"
#include "System/Log.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace Input
{

namespace
{

// Splits at spaces and tabs. A run of them counts as one separator and none yields an empty token,
// so a blank line gives an empty list.
std::vector<std::string> Tokens(const std::string& line)
{
    std::vector<std::string> tokens;
    size_t start = line.find_first_not_of(" \t");
    while (start != std::string::npos)
    {
        const size_t end = line.find_first_of(" \t", start);
        // For the last token `end` is npos, and the huge length that results is cut by substr to
        // the rest of the line.
        tokens.push_back(line.substr(start, end - start));
        start = end == std::string::npos ? end : line.find_first_not_of(" \t", end);
    }
    return tokens;
}

// Takes the whole token as a decimal number from `min` to `max`; `value` is left untouched on
// failure.
bool ReadInt(const std::string& token, long min, long max, int& value)
{
    if (token.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    const long read = std::strtol(token.c_str(), &end, 10);
    // errno catches numbers too large for a long, and the end check refuses trailing text, so
    // "12x" fails although strtol reads 12 from it. A token without digits also stops at its first
    // character and fails here.
    if (errno != 0 || *end != '\0' || read < min || read > max)
        return false;
    value = static_cast<int>(read);
    return true;
}

bool ReadFloat(const std::string& token, float min, float max, float& value)
{
    if (token.empty())
        return false;
    char* end = nullptr;
    const float read = std::strtof(token.c_str(), &end);
    // strtof accepts "nan" and "inf" and turns an overflow into infinity. NaN would slip through
    // both range comparisons, so the finite test is needed.
    if (*end != '\0' || !std::isfinite(read) || read < min || read > max)
        return false;
    value = read;
    return true;
}

// Anything but the two exact words fails, with `down` then set to false.
bool ReadDown(const std::string& token, bool& down)
{
    down = token == "down";
    return down || token == "up";
}

// One event line; false when it is not one.
bool ReadEvent(const std::vector<std::string>& tokens, InputEvent& event)
{
    // There must be at least one token; Parse skips blank lines before it calls this.
    const std::string& kind = tokens[0];
    const size_t count = tokens.size();
    int a = 0;
    int b = 0;
    bool down = false;
    if (kind == "key" && count == 3 && ReadInt(tokens[1], 1, 255, a) && ReadDown(tokens[2], down))
        event = InputEvent::Key(a, down);
    else if (kind == "move" && count == 3 && ReadInt(tokens[1], 0, 65535, a) &&
             ReadInt(tokens[2], 0, 65535, b))
        event = InputEvent::Move(a, b);
    else if (kind == "button" && count == 3 && ReadInt(tokens[1], 0, 2, a) && ReadDown(tokens[2], down))
        event = InputEvent::Button(a, down);
    else if (kind == "wheel" && count == 2 && ReadInt(tokens[1], -1000000, 1000000, a))
        event = InputEvent::Wheel(a);
    else if (kind == "char" && count == 2 && ReadInt(tokens[1], 1, 0x10FFFF, a))
        event = InputEvent::Character(static_cast<unsigned>(a));
    else if (kind == "joy" && count == 4)
    {
        float x = 0.0f;
        float y = 0.0f;
        // The stick's values are read into locals, and `event` is assigned only once all three
        // tokens are good.
        if (!ReadFloat(tokens[1], -1.0f, 1.0f, x) || !ReadFloat(tokens[2], -1.0f, 1.0f, y) ||
            !ReadInt(tokens[3], 0, 0xFFFF, a))
            return false;
        event = InputEvent::Joystick(x, y, static_cast<unsigned>(a));
    }
    else
        return false;
    return true;
}

// The words and the order of the values are those ReadEvent expects; text that differs would make
// Parse refuse the whole recording.
System::TString EventText(const InputEvent& event)
{
    const char* state = event.Down ? "down" : "up";
    switch (event.Kind)
    {
    case InputEvent::Type::Key:
        return TFormatString("key %d %s", event.Code, state);
    case InputEvent::Type::Move:
        return TFormatString("move %d %d", event.X, event.Y);
    case InputEvent::Type::Button:
        return TFormatString("button %d %s", event.Code, state);
    case InputEvent::Type::Wheel:
        return TFormatString("wheel %d", event.Code);
    case InputEvent::Type::Character:
        return TFormatString("char %d", event.Code);
    case InputEvent::Type::Joystick:
        return "joy " + System::TString::FromFloat(event.JoyX) + " " +
               System::TString::FromFloat(event.JoyY) + " " + System::TString::FromUInt(event.JoyButtons);
    }
    return {};
}

} // namespace

// Any earlier content is cleared first, so a recording object can be parsed into again.
bool Recording::Parse(const System::TString& text, const System::TString& name)
{
    Width = Height = 0;
    Frames.clear();
    int lineNumber = 0;
    const char* problem = nullptr;
    // `start` may equal the size, so a text ending in a newline gives one last empty line, which
    // is skipped. In "size 800 600\n" the newline is at 12, so `start` becomes 13, the size, and
    // then 14, which ends the loop. A problem also ends it, leaving lineNumber at the faulty line.
    for (size_t start = 0; start <= text.size() && !problem;)
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        // Lines ending in CR LF are accepted; otherwise the CR would stick to the last token and
        // make it unreadable.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::vector<std::string> tokens = Tokens(line);
        if (tokens.empty())
            continue;
        // A valid width is at least 1, so 0 doubles as the sign that the size line is still to
        // come. Once it is read, a second size line falls through to ReadEvent and is refused.
        if (Width == 0)
        {
            if (tokens[0] != "size" || tokens.size() != 3 || !ReadInt(tokens[1], 1, 65535, Width) ||
                !ReadInt(tokens[2], 1, 65535, Height))
            {
                Width = 0;
                problem = "a recording starts with \"size W H\"";
            }
        }
        else if (tokens[0] == "frame")
        {
            int number = 0;
            InputFrame frame;
            // The number must equal the count of frames so far, so a frame that is missing,
            // doubled or out of order is found at once: after frames 0 and 1 only 2 is accepted.
            if (tokens.size() != 3 || !ReadInt(tokens[1], 0, 0x7FFFFFFF, number) ||
                !ReadFloat(tokens[2], 0.0f, 3.6e6f, frame.ElapsedMs))
                problem = "a frame is \"frame N MS\" with MS from 0 to an hour";
            else if (static_cast<size_t>(number) != Frames.size())
                problem = "frames are numbered 0, 1, 2, ... in order";
            else
                Frames.push_back(frame);
        }
        else
        {
            InputEvent event;
            if (!ReadEvent(tokens, event))
                problem = "not an input event";
            else if (Frames.empty())
                problem = "an event before the first frame";
            else
                Frames.back().Events.push_back(event);
        }
    }
    if (!problem && Width == 0)
    {
        problem = "a recording starts with \"size W H\"";
        lineNumber = 1;
    }
    if (!problem)
        return true;
    Tprintf("ERROR> Input recording '%s', line %d: %s\n", name.c_str(), lineNumber, problem);
    // Frames read before the fault are dropped too, so a caller never plays half a recording.
    Width = Height = 0;
    Frames.clear();
    return false;
}

bool Recording::Load(const System::TString& path)
{
    System::FileAccessor* files = System::FileAccessor::Inst();
    std::unique_ptr<System::IDataStream> stream(files ? files->Open(path, System::FileAccessor::Read)
                                                      : nullptr);
    if (!stream || !stream->IsOpen())
    {
        Tprintf("ERROR> Cannot open the input recording '%s'\n", path.c_str());
        // Parse is not reached on this path, so the old content is cleared here to leave the
        // recording empty after a failed Load too.
        Width = Height = 0;
        Frames.clear();
        return false;
    }
    System::TString text(stream->GetSize(), '\0');
    // The text is cut to what was really read; a short read would otherwise leave NUL characters
    // at its end.
    text.resize(stream->Read(text.data(), text.size()));
    return Parse(text, path);
}

// Numbers the frames by their index and puts each one's events after its header, the order by
// which Parse assigns events to frames.
System::TString Recording::ToText() const
{
    System::TString text = TFormatString("size %d %d\n", Width, Height);
    for (size_t i = 0; i < Frames.size(); ++i)
    {
        text += "frame " + System::TString::FromUInt(static_cast<unsigned>(i)) + " " +
                System::TString::FromFloat(Frames[i].ElapsedMs) + "\n";
        for (const InputEvent& event : Frames[i].Events)
            text += EventText(event) + "\n";
    }
    return text;
}

bool Recording::Save(const System::TString& path) const
{
    System::FileAccessor* files = System::FileAccessor::Inst();
    if (!files)
    {
        Tprintf("ERROR> Cannot write the input recording '%s': no file accessor\n", path.c_str());
        return false;
    }
    const System::TString text = ToText();
    // A short write makes the callback return false, which marks the write as failed.
    return files->WriteAtomically(path, [&text](System::IDataStream& stream)
                                  { return stream.Write(text.data(), text.size()) == text.size(); });
}

} // namespace Input
