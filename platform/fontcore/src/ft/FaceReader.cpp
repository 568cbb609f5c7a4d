/*
 * Holds one FreeType face over bytes in memory and turns its glyphs into plain coverage bitmaps
 * and float pixel measures. Open is the way in: it checks the tables, starts the library, opens
 * the face and sets its size, in that order, and the other methods count on all of that having
 * worked. Loading a glyph overwrites the slot the face shares between its glyphs, so Render copies
 * the result out at once, and two threads must not use one reader together.
 */
#include "ft/FaceReader.h"

#include "System/Log.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstring>

namespace Font
{

namespace
{

std::uint32_t ReadBig32(const std::uint8_t* bytes)
{
    return std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 | std::uint32_t(bytes[2]) << 8 |
           bytes[3];
}

// FreeType reads a TrueType or OpenType face's tables only when it needs them, and a cut table may then
// read short without an error: every table of the directory must lie whole inside the bytes.
bool SfntTablesFit(const System::TVector<std::uint8_t>& bytes)
{
    // True here only means there is nothing to check; FreeType judges the bytes afterwards. The
    // same goes for the tags not listed below.
    if (bytes.size() < 12)
        return true;
    const std::uint32_t tag = ReadBig32(bytes.data());
    if (tag != 0x00010000 && tag != 0x4F54544F && tag != 0x74727565) // 1.0, "OTTO", "true"
        return true;
    const unsigned tables = unsigned(bytes[4]) << 8 | bytes[5];
    // The directory is a 12-byte header and 16 bytes for each table, so 10 tables need 172 bytes.
    // This check keeps the loop below inside the vector.
    if (12 + std::uint64_t(tables) * 16 > bytes.size())
        return false;
    for (unsigned i = 0; i < tables; ++i)
    {
        const std::uint8_t* record = bytes.data() + 12 + i * 16;
        // Offset and length are added in 64 bits: 0xFFFFFFF0 plus 0x20 would wrap to 0x10 in 32
        // bits and pass.
        if (std::uint64_t(ReadBig32(record + 8)) + ReadBig32(record + 12) > bytes.size())
            return false;
    }
    return true;
}

float FromFixed(FT_Pos value)
{
    // FreeType gives these measures in 64ths of a pixel: 96 is 1.5 pixels.
    return static_cast<float>(value) / 64.0f;
}

} // namespace

// Both start null, so the destructor can tell how far Open got.
struct FaceReader::Handles
{
    FT_Library Library = nullptr;
    FT_Face Face = nullptr;
};

FaceReader::FaceReader(System::TVector<std::uint8_t> bytes)
    : m_Bytes(std::move(bytes)), m_Handles(new Handles)
{
}

FaceReader::~FaceReader()
{
    // The face goes before its library, since closing the library also frees the faces still open
    // in it. The bytes are a member and outlive this body, as FreeType may read them until the
    // face is done.
    if (m_Handles->Face)
        FT_Done_Face(m_Handles->Face);
    if (m_Handles->Library)
        FT_Done_FreeType(m_Handles->Library);
}

std::unique_ptr<FaceReader> FaceReader::Open(System::TVector<std::uint8_t> bytes, unsigned pixelSize,
                                             const System::TString& name)
{
    std::unique_ptr<FaceReader> reader(new FaceReader(std::move(bytes)));
    Handles& handles = *reader->m_Handles;
    // The first step that fails names the reason and stops the chain; the reader's destructor then
    // releases what was made. FreeType does not copy the bytes, so it is given the reader's own
    // m_Bytes. A width of 0 in the size call means the same as the height.
    const char* failure = nullptr;
    if (!SfntTablesFit(reader->m_Bytes))
        failure = "a table runs past the end of the file";
    else if (FT_Init_FreeType(&handles.Library) != 0)
        failure = "FreeType does not start";
    else if (FT_New_Memory_Face(handles.Library, reader->m_Bytes.data(), FT_Long(reader->m_Bytes.size()), 0,
                                &handles.Face) != 0)
        failure = "it is no face FreeType reads";
    else if (FT_Set_Pixel_Sizes(handles.Face, 0, pixelSize) != 0)
        failure = "it has no size of that many pixels";
    if (failure)
    {
        Tprintf("ERROR> Face file '%s' cannot be read: %s\n", name.c_str(), failure);
        return nullptr;
    }
    // These are scaled to the pixel size, so they can be read only after it is set.
    const FT_Size_Metrics& metrics = handles.Face->size->metrics;
    reader->m_Metrics.Ascender = FromFixed(metrics.ascender);
    reader->m_Metrics.LineHeight = FromFixed(metrics.height);
    reader->m_HasKerning = FT_HAS_KERNING(handles.Face);
    return reader;
}

unsigned FaceReader::GetGlyphIndex(unsigned codePoint) const
{
    return FT_Get_Char_Index(m_Handles->Face, codePoint);
}

bool FaceReader::Render(unsigned glyphIndex, GlyphBitmap& out) const
{
    FT_Face face = m_Handles->Face;
    if (FT_Load_Glyph(face, glyphIndex, FT_LOAD_DEFAULT) != 0 ||
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
        return false;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    // A glyph without rows, such as a space, passes whatever its format, as it has nothing to
    // copy. Otherwise the copy needs one byte a pixel and rows running downwards; a negative pitch
    // fails the comparison too. On either false return the output is untouched.
    if (bitmap.rows > 0 && (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.pitch < int(bitmap.width)))
        return false;
    out.Left = slot->bitmap_left;
    out.Top = slot->bitmap_top;
    out.Advance = FromFixed(slot->advance.x);
    out.Width = bitmap.width;
    out.Height = bitmap.rows;
    // FreeType's rows may be padded, while Coverage is packed tight. With width 5 and pitch 8, row
    // 2 is read from byte 16 and written at byte 10.
    out.Coverage.assign(std::size_t(out.Width) * out.Height, 0);
    for (unsigned y = 0; y < out.Height; ++y)
        std::memcpy(out.Coverage.data() + std::size_t(y) * out.Width,
                    bitmap.buffer + std::ptrdiff_t(y) * bitmap.pitch, out.Width);
    return true;
}

float FaceReader::GetKerning(unsigned leftIndex, unsigned rightIndex) const
{
    // A face without kerning, or a pair FreeType cannot answer for, gives 0, so the pen just moves
    // by the advance.
    FT_Vector kerning{0, 0};
    if (!m_HasKerning ||
        FT_Get_Kerning(m_Handles->Face, leftIndex, rightIndex, FT_KERNING_DEFAULT, &kerning) != 0)
        return 0.0f;
    return FromFixed(kerning.x);
}

} // namespace Font
