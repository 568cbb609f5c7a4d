/*
 * Parses a font description from an INI stream into a face name, a pixel size and ranges of code
 * points. A missing section or face fails the read, while a bad size or range only brings a
 * warning and is clamped, cut or left out. The ranges together hold at most MaxCodePoints code
 * points, with overlaps counted each time.
 */
#include "FontFile.h"

#include "INI/ConfigFile.h"
#include "System/Log.h"

#include <algorithm>
#include <cstdlib>

namespace Font
{

namespace
{

constexpr unsigned LastCodePoint = 0x10FFFF;

// One number of a range; false when the text is not all digits (or 0x and hex digits).
bool ReadCodePoint(const std::string& text, unsigned& out)
{
    // The length limit still admits the last code point in its padded form, 0x0010FFFF.
    if (text.empty() || text.size() > 10)
        return false;
    char* end = nullptr;
    const unsigned long value = std::strtoul(text.c_str(), &end, 0);
    // strtoul itself accepts a sign, so signs are refused here; `end` stops before the terminator
    // at a stray character, as in "12z".
    if (*end != '\0' || text[0] == '-' || text[0] == '+' || value > LastCodePoint)
        return false;
    out = static_cast<unsigned>(value);
    return true;
}

} // namespace

bool FontFile::Read(System::IDataStream& stream, const System::TString& name)
{
    INI::ConfigFile config;
    if (!config.LoadFrom(stream))
        return false;
    if (!config.SetCurrentSection("Font"))
    {
        Tprintf("ERROR> Font file '%s' has no [Font] section\n", name.c_str());
        return false;
    }
    Face = config.ReadString("Face", "");
    if (Face.empty())
    {
        Tprintf("ERROR> Font file '%s' names no face\n", name.c_str());
        return false;
    }

    const std::string sizeText = config.ReadString("PixelSize", "32");
    const long size = std::strtol(sizeText.c_str(), nullptr, 10);
    // Text without a leading number reads as 0 and goes through the same clamp.
    PixelSize = static_cast<unsigned>(std::clamp<long>(size, MinPixelSize, MaxPixelSize));
    if (size != long(PixelSize))
        Tprintf("WARNING> Font file '%s': pixel size '%s' is taken as %u (%u to %u)\n", name.c_str(),
                sizeText.c_str(), PixelSize, MinPixelSize, MaxPixelSize);

    Ranges.clear();
    std::string list = config.ReadString("Ranges", "32-126");
    std::replace(list.begin(), list.end(), ',', ' ');
    unsigned total = 0;
    size_t at = 0;
    while ((at = list.find_first_not_of(" \t", at)) != std::string::npos)
    {
        const size_t stop = std::min(list.find_first_of(" \t", at), list.size());
        const std::string item = list.substr(at, stop - at);
        at = stop;
        // The search starts at 1, so a leading '-' is no separator and "-5" is refused as a
        // number.
        const size_t dash = item.find('-', 1);
        CodePointRange range;
        const bool read = dash == std::string::npos
                              ? ReadCodePoint(item, range.First) && ReadCodePoint(item, range.Last)
                              : ReadCodePoint(item.substr(0, dash), range.First) &&
                                    ReadCodePoint(item.substr(dash + 1), range.Last);
        if (!read || range.Last < range.First)
        {
            Tprintf("WARNING> Font file '%s': range '%s' is left out\n", name.c_str(), item.c_str());
            continue;
        }
        const unsigned room = MaxCodePoints - total;
        // The difference is one less than the range's count, so a range that exactly fills the
        // room is still taken whole. With room for 50, 32-126 is cut to 32-81.
        if (range.Last - range.First >= room)
        {
            Tprintf(
                "WARNING> Font file '%s': only %u code points are baked, the rest of '%s' on is left out\n",
                name.c_str(), MaxCodePoints, item.c_str());
            if (room > 0)
                Ranges.push_back({range.First, range.First + room - 1});
            total = MaxCodePoints;
            break;
        }
        total += range.Last - range.First + 1;
        Ranges.push_back(range);
    }
    return true;
}

} // namespace Font
