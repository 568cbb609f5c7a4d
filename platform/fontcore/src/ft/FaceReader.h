// The FreeType back-end of the fonts: one face read from the bytes of its file, at one pixel size.
// Nothing of FreeType shows through this header.
#pragma once

#include "System/TString.h"
#include "System/TVector.h"

#include <cstdint>
#include <memory>

namespace Font
{

// A glyph as FreeType renders it: 8-bit coverage rows, top first, and its place on the pen.
struct GlyphBitmap
{
    int Left = 0;      // pixels from the pen to the bitmap's left edge
    int Top = 0;       // pixels from the baseline up to the bitmap's top edge
    float Advance = 0; // pixels the pen moves on
    unsigned Width = 0;
    unsigned Height = 0;
    System::TVector<std::uint8_t> Coverage;
};

class FaceReader
{
public:
    struct Metrics
    {
        float Ascender = 0;   // pixels above the baseline
        float LineHeight = 0; // pixels from one baseline to the next
    };

    ~FaceReader();
    FaceReader(const FaceReader&) = delete;
    FaceReader& operator=(const FaceReader&) = delete;

    // The face in `bytes` (kept by the reader) set to `pixelSize` pixels to the em. Null, with an ERROR
    // line naming `name`, when the bytes are no face FreeType reads or a table runs past their end.
    static std::unique_ptr<FaceReader> Open(System::TVector<std::uint8_t> bytes, unsigned pixelSize,
                                            const System::TString& name);

    const Metrics& GetMetrics() const { return m_Metrics; }
    // The face's glyph of the code point; 0 when it has none.
    unsigned GetGlyphIndex(unsigned codePoint) const;
    // Renders the glyph; false when FreeType cannot load or render it.
    bool Render(unsigned glyphIndex, GlyphBitmap& out) const;
    // Pixels the pen moves between the two glyphs beyond their advances (negative draws them closer).
    float GetKerning(unsigned leftIndex, unsigned rightIndex) const;

private:
    struct Handles;

    explicit FaceReader(System::TVector<std::uint8_t> bytes);

    System::TVector<std::uint8_t> m_Bytes;
    std::unique_ptr<Handles> m_Handles;
    Metrics m_Metrics;
    bool m_HasKerning = false;
};

} // namespace Font
