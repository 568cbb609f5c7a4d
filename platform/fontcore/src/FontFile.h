// The ".fnt" description of a font, an INI file of ours:
//
//   [Font]
//   Face = DejaVuSans.ttf     the face file, in the folder LoadFont is given
//   PixelSize = 32            pixels to the em on a screen 768 pixels high (4 to 256)
//   Ranges = 32-126 160-255   the code points to bake, decimal or 0x hex, single ones or a-b
//
// PixelSize and Ranges may be left out (32; 32-126). At most MaxCodePoints code points are baked.
#pragma once

#include "System/TString.h"
#include "System/TVector.h"

namespace System
{
class IDataStream;
}

namespace Font
{

struct CodePointRange
{
    unsigned First = 0;
    unsigned Last = 0;
};

struct FontFile
{
    static constexpr unsigned MinPixelSize = 4;
    static constexpr unsigned MaxPixelSize = 256;
    static constexpr unsigned MaxCodePoints = 65536;

    System::TString Face;
    unsigned PixelSize = 32;
    System::TVector<CodePointRange> Ranges;

    // Reads the description. False, with an ERROR line naming `name`, when it cannot be read or names no
    // face; a size or range out of bounds is brought inside them with a WARNING.
    bool Read(System::IDataStream& stream, const System::TString& name);
};

} // namespace Font
