// Making a font: its description, its face, the glyphs baked into an atlas and the atlas's material.
#include "Atlas.h"
#include "FontFile.h"

#include "Font/Font.h"
#include "Font/PixelMaterial.h"
#include "System/FileAccessor.h"
#include "System/IDataStream.h"
#include "System/Log.h"
#include "ft/FaceReader.h"

#include <algorithm>
#include <memory>

namespace Font
{

namespace
{

// Face files beyond this are refused rather than read into memory.
constexpr std::uint64_t MaxFaceBytes = 64u << 20;

// A stream on the file, or null with an ERROR line.
System::IDataStream* OpenFile(const System::TString& path)
{
    // With no FileAccessor instance the stream stays null too, so that case ends in the same
    // message as a missing file.
    System::FileAccessor* files = System::FileAccessor::Inst();
    System::IDataStream* stream = files ? files->Open(path, System::FileAccessor::Read) : nullptr;
    if (!stream)
        Tprintf("ERROR> Font file '%s' not found\n", path.c_str());
    return stream;
}

// The whole file, or false with an ERROR line when it is missing, too big or reads short.
bool ReadWholeFile(const System::TString& path, System::TVector<std::uint8_t>& bytes)
{
    // The caller owns what OpenFile returns; holding it here closes the stream on each return
    // below.
    std::unique_ptr<System::IDataStream> stream(OpenFile(path));
    if (!stream)
        return false;
    // The size is checked before the vector grows, so an oversized file costs no memory. A file of
    // exactly 64 MiB (67108864 bytes) still passes.
    const std::uint64_t size = stream->GetSize();
    if (size > MaxFaceBytes)
    {
        Tprintf("ERROR> Font file '%s' is over %llu bytes\n", path.c_str(),
                static_cast<unsigned long long>(MaxFaceBytes));
        return false;
    }
    bytes.resize(static_cast<size_t>(size));
    // A short read leaves the tail of the vector zeroed, which would look like face data, so the
    // count must match exactly.
    if (stream->Read(bytes.data(), size) != size)
    {
        Tprintf("ERROR> Font file '%s' reads short\n", path.c_str());
        return false;
    }
    return true;
}

// Distinct for every atlas made: a font loaded again under its name gets a texture of its own.
unsigned s_AtlasCount = 0;

} // namespace

// Goes from description to face, to bitmaps, to atlas, to material, and returns null at the first
// stage that fails. Trouble with single glyphs only makes the font smaller, unless no bitmap at
// all is left. The Font object is made last, so the caller gets a filled one or none.
std::unique_ptr<Font> Font::Load(const System::TString& path, const System::TString& folder, bool outlined,
                                 const System::TString& name)
{
    // The description outlives the inner block, while its stream closes there, before the face
    // file is opened.
    FontFile description;
    {
        std::unique_ptr<System::IDataStream> stream(OpenFile(path));
        if (!stream || !description.Read(*stream, path))
            return nullptr;
    }
    const System::TString facePath = folder + description.Face;
    System::TVector<std::uint8_t> faceBytes;
    if (!ReadWholeFile(facePath, faceBytes))
        return nullptr;
    // The bytes move into the reader, so faceBytes must not be used after this call.
    std::unique_ptr<FaceReader> face =
        FaceReader::Open(std::move(faceBytes), description.PixelSize, facePath);
    if (!face)
        return nullptr;

    // These three lists grow together: entry n of each belongs to the same glyph. The atlas names
    // a glyph by that n alone.
    System::TVector<unsigned> codePoints;
    System::TVector<GlyphBitmap> bitmaps;
    System::TVector<unsigned> indices;
    unsigned broken = 0;
    for (const CodePointRange& range : description.Ranges)
    {
        for (unsigned codePoint = range.First; codePoint <= range.Last; ++codePoint)
        {
            const unsigned index = face->GetGlyphIndex(codePoint);
            GlyphBitmap bitmap;
            // Index 0 means the face has no glyph for the code point. That is usual in a wide
            // range, so it is skipped without being counted as broken.
            if (index == 0)
                continue;
            if (!face->Render(index, bitmap))
            {
                ++broken;
                continue;
            }
            // Pushed only after Render has succeeded, which keeps the three lists the same length.
            codePoints.push_back(codePoint);
            indices.push_back(index);
            bitmaps.push_back(std::move(bitmap));
        }
    }
    if (broken > 0)
        Tprintf("WARNING> Font '%s': %u glyphs of '%s' cannot be rendered and are left out\n", name.c_str(),
                broken, facePath.c_str());
    if (bitmaps.empty())
    {
        Tprintf("ERROR> Font '%s': '%s' has no glyph in the ranges of '%s'\n", name.c_str(), facePath.c_str(),
                path.c_str());
        return nullptr;
    }

    // The rim grows with the size in whole pixels: size 32 gives 2, size 20 gives 1, and size 8
    // would divide to 0 but is raised to 1. Without an outline it is 0, which leaves the placement
    // sums below unchanged.
    const unsigned outline = outlined ? std::max(1u, description.PixelSize / 16) : 0;
    Atlas atlas;
    // Pack returns how many glyphs found no room. The font is still made from those that did.
    if (const unsigned leftOut = atlas.Pack(bitmaps, outline))
        Tprintf("WARNING> Font '%s': %u glyphs do not fit a %u x %u atlas and are left out\n", name.c_str(),
                leftOut, Atlas::MaxSize, Atlas::MaxSize);

    std::unique_ptr<Font> font(new Font);
    // CreatePixelMaterial refuses a name already in use, so the count is part of the name: a first
    // load may file "fonts/sans#1" and a reload "fonts/sans#2" while the old material still
    // exists.
    font->m_Material =
        CreatePixelMaterial(System::TString::Format("fonts/%s#%u", name.c_str(), ++s_AtlasCount),
                            atlas.GetWidth(), atlas.GetHeight(), atlas.GetTexels().data());
    if (!font->m_Material)
    {
        Tprintf("ERROR> Font '%s' has no atlas\n", name.c_str());
        return nullptr;
    }
    font->m_Name = name;
    font->m_PixelSize = description.PixelSize;
    font->m_Outlined = outlined;
    font->m_Ascender = face->GetMetrics().Ascender;
    font->m_LineHeight = face->GetMetrics().LineHeight;
    const float width = static_cast<float>(atlas.GetWidth());
    const float height = static_cast<float>(atlas.GetHeight());
    for (const Atlas::Placed& placed : atlas.GetPlaced())
    {
        // Placed holds only the glyphs that fitted, so its own position says nothing; Source leads
        // back to the three lists. When ranges overlap, a code point has several entries, and each
        // writes the same Glyph with an equally good picture.
        const GlyphBitmap& bitmap = bitmaps[placed.Source];
        Glyph& glyph = font->m_Glyphs[codePoints[placed.Source]];
        glyph.Index = indices[placed.Source];
        glyph.Advance = bitmap.Advance;
        // The rim adds outline pixels on each side, so the quad starts further left and higher to
        // keep the glyph itself in place. With an outline of 2, Left 1 and Top 23 become -1 and
        // 25.
        glyph.Left = static_cast<float>(bitmap.Left) - static_cast<float>(outline);
        glyph.Top = static_cast<float>(bitmap.Top) + static_cast<float>(outline);
        glyph.Width = static_cast<float>(placed.Width);
        glyph.Height = static_cast<float>(placed.Height);
        // Texture coordinates are fractions of the atlas: X 64 in a width of 256 gives 0.25.
        glyph.U0 = static_cast<float>(placed.X) / width;
        glyph.V0 = static_cast<float>(placed.Y) / height;
        glyph.U1 = static_cast<float>(placed.X + placed.Width) / width;
        glyph.V1 = static_cast<float>(placed.Y + placed.Height) / height;
    }
    // Moved last, since the metrics above are read through it.
    font->m_Face = std::move(face);
    return font;
}

} // namespace Font
