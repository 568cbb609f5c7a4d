/*
 * Checks that the texture loader turns TGA, PNG and JPEG bytes in memory into textures with the
 * right format, orientation and mip levels, and that it refuses bad input without leaking. Each
 * test builds a file as a byte vector, passes it through Load to the D3DX entry point on the
 * recording device, and reads single texels back through Texel. The failure tests also compare
 * captured stderr with the expected log line and ask the recorder whether managed resources are
 * still alive. A texture that loads must be released by the test, since the fixture checks the
 * device's references at the end.
 */
#include "RecordingFixture.h"

#include "d3d8/d3dx8.h"
#include "support/TestImages.h"

#include <cstring>

using D3D8Test::RecordingTest;
using D3D8Test::Rgba;

namespace
{

// The test picture, 2 x 2, top row first: red, green / blue, half-transparent white.
const Rgba kPixels[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 128}};
// The same four pixels as Direct3D packs them, alpha in the top byte: {255, 255, 255, 128} becomes
// 0x80FFFFFF. Both arrays must change together.
const DWORD kArgb[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x80FFFFFF};

// TGA stores a true-colour pixel as blue, green, red and then alpha, so red with alpha gives 0, 0,
// 255, 255.
std::vector<BYTE> Bgra(const Rgba& p, bool alpha)
{
    std::vector<BYTE> bytes{p.b, p.g, p.r};
    if (alpha)
        bytes.push_back(p.a);
    return bytes;
}

// Rows bottom first unless topFirst.
std::vector<BYTE> TrueColourTga(BYTE bits, bool topFirst)
{
    // The low four bits of the descriptor give the number of alpha bits and 0x20 marks the top row
    // as first, so a 32-bit top-down file gets 0x28.
    std::vector<BYTE> file =
        D3D8Test::TgaHeader(2, 2, 2, bits, BYTE((bits == 32 ? 8 : 0) | (topFirst ? 0x20 : 0)));
    // Bottom first swaps the two rows but not the pixels within them: the order 2, 3, 0, 1 writes
    // blue, white, red, green.
    const int order[4] = {topFirst ? 0 : 2, topFirst ? 1 : 3, topFirst ? 2 : 0, topFirst ? 3 : 1};
    for (int i : order)
    {
        const auto bytes = Bgra(kPixels[i], bits == 32);
        file.insert(file.end(), bytes.begin(), bytes.end());
    }
    return file;
}

class TextureLoaderTest : public RecordingTest
{
protected:
    // The two D3DX_DEFAULT sizes take width and height from the file. mipFilter is passed both as
    // the image filter and as the mip filter, and the 0 after them means no colour key.
    HRESULT Load(const std::vector<BYTE>& file, IDirect3DTexture8** texture, UINT levels = 1,
                 D3DFORMAT format = D3DFMT_UNKNOWN, DWORD mipFilter = D3DX_DEFAULT)
    {
        return D3DXCreateTextureFromFileInMemoryEx(m_Device, file.data(), UINT(file.size()), D3DX_DEFAULT,
                                                   D3DX_DEFAULT, levels, 0, format, D3DPOOL_MANAGED,
                                                   mipFilter, mipFilter, 0, nullptr, nullptr, texture);
    }

    // Texel (x, y) of a level as a DWORD (for 32-bit formats) or a WORD / BYTE widened.
    DWORD Texel(IDirect3DTexture8* texture, UINT level, UINT x, UINT y)
    {
        D3DSURFACE_DESC desc{};
        texture->GetLevelDesc(level, &desc);
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        // Bytes per texel, derived from the level's size: a 2 x 2 level of 16 bytes gives 4, a 2 x
        // 1 level of 4 bytes gives 2. This holds for uncompressed formats without padding in Size.
        const UINT size = desc.Size / (desc.Width * desc.Height);
        // Must start at 0, because a narrow format overwrites just the low bytes: the bytes 00 FC
        // read back as 0xFC00 on a little-endian machine.
        DWORD value = 0;
        // Rows are stepped by Pitch, which may be larger than the width times the texel size.
        std::memcpy(&value, static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch + x * size, size);
        texture->UnlockRect(level);
        return value;
    }

    D3DFORMAT FormatOf(IDirect3DTexture8* texture)
    {
        D3DSURFACE_DESC desc{};
        texture->GetLevelDesc(0, &desc);
        return desc.Format;
    }
};

} // namespace

// Runs the same picture through four encodings and expects the same texels at the same places,
// whichever row the file stores first.
TEST_F(TextureLoaderTest, TrueColourTgaKeepsItsFormatAndOrientation)
{
    struct Case
    {
        const char* name;
        std::vector<BYTE> file;
        D3DFORMAT format;
        bool alpha;
    };
    // Type 10 is run-length true colour. In a packet's first byte a clear top bit means raw pixels
    // and the low seven bits hold the count less one, so 0x03 announces four.
    std::vector<BYTE> rle = D3D8Test::TgaHeader(10, 2, 2, 32, 0x28);
    // One repeated run of two reds would be wrong here, so: a raw packet of 4 pixels.
    rle.push_back(0x03);
    for (const Rgba& p : kPixels)
    {
        const auto bytes = Bgra(p, true);
        rle.insert(rle.end(), bytes.begin(), bytes.end());
    }
    const Case cases[] = {
        {"24-bit bottom-up", TrueColourTga(24, false), D3DFMT_X8R8G8B8, false},
        {"24-bit top-down", TrueColourTga(24, true), D3DFMT_X8R8G8B8, false},
        {"32-bit with alpha", TrueColourTga(32, true), D3DFMT_A8R8G8B8, true},
        {"32-bit run-length", rle, D3DFMT_A8R8G8B8, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        IDirect3DTexture8* texture = nullptr;
        ASSERT_EQ(Load(c.file, &texture), D3D_OK);
        EXPECT_EQ(FormatOf(texture), c.format);
        for (UINT i = 0; i < 4; ++i)
        {
            // Without alpha in the file the top byte is expected to read as opaque, so the
            // half-transparent white 0x80FFFFFF becomes 0xFFFFFFFF.
            const DWORD expected = c.alpha ? kArgb[i] : (kArgb[i] | 0xFF000000u);
            // Index i walks the picture row by row from the top: i = 2 is x = 0, y = 1, the blue
            // texel.
            EXPECT_EQ(Texel(texture, 0, i % 2, i / 2), expected) << "texel " << i;
        }
        texture->Release();
    }
}

TEST_F(TextureLoaderTest, OtherTgaKindsDecode)
{
    IDirect3DTexture8* texture = nullptr;

    // 16-bit with an alpha bit: opaque red, transparent blue; one row.
    std::vector<BYTE> sixteen = D3D8Test::TgaHeader(2, 2, 1, 16, 0x21);
    // Two little-endian words: 0xFC00 has the alpha bit and all five red bits set, 0x001F just the
    // five blue bits.
    sixteen.insert(sixteen.end(), {0x00, 0xFC, 0x1F, 0x00});
    ASSERT_EQ(Load(sixteen, &texture), D3D_OK);
    EXPECT_EQ(FormatOf(texture), D3DFMT_A1R5G5B5);
    EXPECT_EQ(Texel(texture, 0, 0, 0), 0xFC00u);
    EXPECT_EQ(Texel(texture, 0, 1, 0), 0x001Fu);
    texture->Release();

    // Grey, run-length: a run of three 0x40 then a raw 0xC0, top-down.
    std::vector<BYTE> grey = D3D8Test::TgaHeader(11, 2, 2, 8, 0x20);
    // 0x82 repeats the next byte three times and 0x00 announces one raw pixel. The run fills the
    // top row and goes on into the second, so it also tests a run that crosses a row end.
    grey.insert(grey.end(), {0x82, 0x40, 0x00, 0xC0});
    ASSERT_EQ(Load(grey, &texture), D3D_OK);
    EXPECT_EQ(FormatOf(texture), D3DFMT_L8);
    EXPECT_EQ(Texel(texture, 0, 1, 0), 0x40u);
    EXPECT_EQ(Texel(texture, 0, 1, 1), 0xC0u);
    texture->Release();

    // Colour-mapped, 24-bit map of two entries, written right to left.
    std::vector<BYTE> mapped = D3D8Test::TgaHeader(1, 2, 1, 8, 0x30, 2, 24);
    mapped.insert(mapped.end(), {0, 0, 255, 255, 0, 0}); // map: red, blue (BGR)
    mapped.insert(mapped.end(), {1, 0});                 // stored right to left: blue at the right
    ASSERT_EQ(Load(mapped, &texture), D3D_OK);
    EXPECT_EQ(FormatOf(texture), D3DFMT_X8R8G8B8);
    EXPECT_EQ(Texel(texture, 0, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(Texel(texture, 0, 1, 0), 0xFF0000FFu);
    texture->Release();
}

TEST_F(TextureLoaderTest, PngAndJpegDecode)
{
    IDirect3DTexture8* texture = nullptr;
    const std::vector<Rgba> pixels(kPixels, kPixels + 4);
    ASSERT_EQ(Load(D3D8Test::Png(2, 2, pixels, true), &texture), D3D_OK);
    EXPECT_EQ(FormatOf(texture), D3DFMT_A8R8G8B8);
    for (UINT i = 0; i < 4; ++i)
        EXPECT_EQ(Texel(texture, 0, i % 2, i / 2), kArgb[i]);
    texture->Release();

    ASSERT_EQ(Load(D3D8Test::Png(2, 2, pixels, false), &texture), D3D_OK);
    EXPECT_EQ(FormatOf(texture), D3DFMT_X8R8G8B8);
    // This pixel had alpha 128 in the source array, but the file was written without alpha, so it
    // must come back opaque.
    EXPECT_EQ(Texel(texture, 0, 1, 1), 0xFFFFFFFFu);
    texture->Release();

    ASSERT_EQ(Load(D3D8Test::Jpeg(8, 8, Rgba{200, 40, 90, 255}), &texture), D3D_OK);
    EXPECT_EQ(FormatOf(texture), D3DFMT_X8R8G8B8);
    const DWORD texel = Texel(texture, 0, 3, 3);
    // JPEG is lossy, so each channel may differ from the encoded colour by up to 4.
    EXPECT_NEAR(int((texel >> 16) & 0xFF), 200, 4);
    EXPECT_NEAR(int((texel >> 8) & 0xFF), 40, 4);
    EXPECT_NEAR(int(texel & 0xFF), 90, 4);
    texture->Release();
}

TEST_F(TextureLoaderTest, BuildsTheMipChainAndConvertsOnRequest)
{
    // 4 x 2: left half black, right half white.
    std::vector<Rgba> pixels;
    // Each row is black, black, white, white. Setting pixels[1] then makes the texel at x = 1, y =
    // 0 white, so that averaging and plain picking give different results.
    for (int i = 0; i < 8; ++i)
        pixels.push_back(i % 4 < 2 ? Rgba{0, 0, 0, 255} : Rgba{255, 255, 255, 255});
    pixels[1] = Rgba{255, 255, 255, 255}; // one white texel in the top-left block
    const std::vector<BYTE> file = D3D8Test::Png(4, 2, pixels, false);

    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(Load(file, &texture, D3DX_DEFAULT), D3D_OK);
    // 4 x 2, 2 x 1 and 1 x 1 make three levels.
    ASSERT_EQ(texture->GetLevelCount(), 3u);
    // The block holds one white and three black texels: 255 / 4 = 63.75, rounded to 64, which is
    // 0x40.
    EXPECT_EQ(Texel(texture, 1, 0, 0), 0xFF404040u) << "box filter: a quarter white";
    EXPECT_EQ(Texel(texture, 1, 1, 0), 0xFFFFFFFFu);
    // The last level averages the two texels of level 1: (64 + 255) / 2 = 159.5, rounded up to
    // 160, which is 0xA0.
    EXPECT_EQ(Texel(texture, 2, 0, 0), 0xFFA0A0A0u);
    texture->Release();

    ASSERT_EQ(Load(file, &texture, 0, D3DFMT_UNKNOWN, D3DX_FILTER_NONE), D3D_OK);
    EXPECT_EQ(texture->GetLevelCount(), 3u) << "0 levels: the whole chain";
    EXPECT_EQ(Texel(texture, 1, 0, 0), 0xFF000000u) << "no filter: the top-left texel";
    texture->Release();

    ASSERT_EQ(Load(file, &texture, 1, D3DFMT_A4R4G4B4), D3D_OK);
    EXPECT_EQ(FormatOf(texture), D3DFMT_A4R4G4B4);
    // Each channel keeps four bits with alpha on top, so opaque white is 0xFFFF and opaque black
    // 0xF000.
    EXPECT_EQ(Texel(texture, 0, 1, 0), 0xFFFFu);
    EXPECT_EQ(Texel(texture, 0, 0, 0), 0xF000u);
    texture->Release();
}

namespace
{

// Headers claiming 16384 x 16384, followed by as little as makes the decoders start: decoding them would
// allocate a gigabyte before finding the data missing.
const char kHugePng[] = "\x89PNG\r\n\x1A\n"                                                // signature
                        "\0\0\0\x0DIHDR\0\0\x40\0\0\0\x40\0\x08\x06\0\0\0\xA9\xC8\x10\x84" // 8-bit RGBA
                        "\0\0\0\0IDAT\x35\xAF\x06\x1E";                                    // no data
const char kHugeJpeg[] = "\xFF\xD8"                                                        // start
                         "\xFF\xDB\0\x43\0"
                         "\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01"
                         "\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01"
                         "\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01"
                         "\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01" // quantisation
                         "\xFF\xC0\0\x0B\x08\x40\0\x40\0\x01\x01\x11\0"                     // grey, baseline
                         "\xFF\xDA\0\x08\x01\x01\0\0\x3F\0"                                 // scan
                         "\xFF\xD9";                                                        // end

// The bytes of a literal, without its terminator.
template <size_t N> std::vector<BYTE> Bytes(const char (&text)[N])
{
    // The length comes from the array type and not from a search for a terminator, so the zero
    // bytes inside the literals are kept.
    return std::vector<BYTE>(text, text + N - 1);
}

} // namespace

// Each case must return D3DXERR_INVALIDDATA, set the texture pointer to null and log its own
// reason.
TEST_F(TextureLoaderTest, BrokenFilesFailWithALogLine)
{
    std::vector<BYTE> shortPixels = D3D8Test::TgaHeader(2, 64, 64, 24, 0);
    // 64 x 64 pixels of 3 bytes need 12288 bytes, and just 100 follow the header.
    shortPixels.resize(shortPixels.size() + 100);
    std::vector<BYTE> longRun = D3D8Test::TgaHeader(10, 2, 2, 24, 0);
    // 0x84 is a run of five pixels in an image that has four.
    longRun.insert(longRun.end(), {0x84, 1, 2, 3});
    std::vector<BYTE> badIndex = D3D8Test::TgaHeader(1, 1, 1, 8, 0, 1, 24);
    // The map holds a single red entry, so index 7 lies outside it.
    badIndex.insert(badIndex.end(), {0, 0, 255, 7});
    // The header promises 200 entries of 3 bytes, 600 in all, and nothing follows it.
    std::vector<BYTE> shortMap = D3D8Test::TgaHeader(1, 1, 1, 8, 0, 200, 24);
    std::vector<BYTE> png = D3D8Test::Png(16, 16, std::vector<Rgba>(256, Rgba{1, 2, 3, 4}), true);
    png.resize(png.size() / 2);
    std::vector<BYTE> jpeg = D3D8Test::Jpeg(32, 32, Rgba{10, 20, 30, 255});
    jpeg.resize(jpeg.size() / 2);

    struct Case
    {
        const char* name;
        std::vector<BYTE> file;
        const char* message;
    };
    // The 2048 x 2048 cases sit exactly on the size limit, so they must pass the size check and
    // fail for lack of data, while 4096 x 16 must fail on its size alone. For the cut PNG and JPEG
    // just the prefix of the message is compared.
    const Case cases[] = {
        {"truncated TGA header", {0, 0, 2, 0, 0}, "TGA header is truncated"},
        {"TGA of unknown type", D3D8Test::TgaHeader(5, 2, 2, 24, 0), "TGA image type 5 is not supported"},
        {"TGA of zero width", D3D8Test::TgaHeader(2, 0, 2, 24, 0), "TGA size 0 x 2 is not usable"},
        {"TGA of odd depth", D3D8Test::TgaHeader(2, 2, 2, 12, 0),
         "TGA pixel depth 12 does not fit its image type"},
        {"TGA shorter than its size", shortPixels, "TGA pixel data is truncated"},
        {"TGA claiming the device's largest size", D3D8Test::TgaHeader(2, 2048, 2048, 32, 8),
         "TGA pixel data is truncated"},
        {"run-length TGA claiming the device's largest size", D3D8Test::TgaHeader(10, 2048, 2048, 32, 8),
         "TGA pixel data is truncated"},
        {"TGA larger than the device's largest texture", D3D8Test::TgaHeader(2, 4096, 16, 32, 8),
         "TGA size 4096 x 16 is larger than the device's largest texture (2048 x 2048)"},
        {"PNG larger than the device's largest texture", Bytes(kHugePng),
         "PNG size 16384 x 16384 is larger than the device's largest texture (2048 x 2048)"},
        {"JPEG larger than the device's largest texture", Bytes(kHugeJpeg),
         "JPEG size 16384 x 16384 is larger than the device's largest texture (2048 x 2048)"},
        {"TGA run past the image", longRun, "TGA run passes the end of the image"},
        {"TGA index outside its map", badIndex, "TGA colour index is outside its colour map"},
        {"TGA with a short colour map", shortMap, "TGA colour map is truncated"},
        {"truncated PNG", png, "PNG: "},
        {"truncated JPEG", jpeg, "JPEG: "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A non-null start value, never dereferenced, so the null check below shows that the
        // loader itself cleared the pointer.
        IDirect3DTexture8* texture = reinterpret_cast<IDirect3DTexture8*>(1);
        testing::internal::CaptureStderr();
        EXPECT_EQ(Load(c.file, &texture), D3DXERR_INVALIDDATA);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(texture, nullptr);
        EXPECT_NE(log.find(std::string("ERROR> Can't decode texture data: ") + c.message), std::string::npos)
            << log;
    }
    // A texture created before decoding failed would still be counted here.
    EXPECT_EQ(m_Recorder->LiveResources(D3DPOOL_MANAGED), 0u);
}

TEST_F(TextureLoaderTest, TrueColourTgaSkipsAnyColourMap)
{
    // A map of one-byte entries in front of true-colour pixels is not used; it must only be skipped.
    for (BYTE mapBits : {BYTE(0), BYTE(8), BYTE(24)})
    {
        SCOPED_TRACE(int(mapBits));
        std::vector<BYTE> file = D3D8Test::TgaHeader(2, 1, 1, 24, 0, 3, mapBits);
        // The entry size is rounded up to whole bytes: 0 bits add nothing, 8 bits add 3 bytes and
        // 24 bits add 9. Were the map not skipped by exactly that much, the pixel would pick up
        // 0x55 or miss its place.
        file.insert(file.end(), size_t(3) * ((mapBits + 7) / 8), 0x55);
        file.insert(file.end(), {0x30, 0x20, 0x10});
        IDirect3DTexture8* texture = nullptr;
        ASSERT_EQ(Load(file, &texture), D3D_OK);
        EXPECT_EQ(Texel(texture, 0, 0, 0), 0xFF102030u);
        texture->Release();
    }
}

TEST_F(TextureLoaderTest, CutOrCorruptedFilesNeverReadPastTheirData)
{
    const std::vector<Rgba> pixels(kPixels, kPixels + 4);
    std::vector<BYTE> rle = D3D8Test::TgaHeader(10, 2, 2, 32, 0x28);
    // 0x81 repeats one pixel twice and 0x01 announces two raw pixels, which together fill the 2 x
    // 2 image.
    rle.insert(rle.end(), {0x81, 1, 2, 3, 4, 0x01, 5, 6, 7, 8, 9, 10, 11, 12});
    // Type 9 is run-length colour-mapped: six bytes of map, then a run of two pixels with index 1.
    std::vector<BYTE> mapped = D3D8Test::TgaHeader(9, 2, 1, 8, 0, 2, 24);
    mapped.insert(mapped.end(), {0, 0, 255, 255, 0, 0, 0x81, 1});
    const std::vector<std::vector<BYTE>> files = {
        TrueColourTga(24, false),
        TrueColourTga(32, true),
        rle,
        mapped,
        D3D8Test::Png(2, 2, pixels, true),
        D3D8Test::Jpeg(8, 8, Rgba{200, 40, 90, 255}),
    };
    // Each cut and each byte set to a few values must load or fail cleanly (the sanitizer build checks the
    // reads).
    const auto check = [this](const std::vector<BYTE>& file)
    {
        IDirect3DTexture8* texture = nullptr;
        const HRESULT result = Load(file, &texture);
        // Damage may still leave a loadable file, so success is accepted too, but no other error
        // code is.
        EXPECT_TRUE(result == D3D_OK || result == D3DXERR_INVALIDDATA) << std::hex << result;
        if (texture)
            texture->Release();
    };
    // Keeps the many expected error lines out of the test output; the captured text is dropped at
    // the end.
    testing::internal::CaptureStderr();
    for (size_t f = 0; f < files.size(); ++f)
    {
        SCOPED_TRACE("file " + std::to_string(f));
        const std::vector<BYTE>& whole = files[f];
        // Cuts the file at each length from one byte up to one short of the whole.
        for (size_t length = 1; length < whole.size(); ++length)
            check(std::vector<BYTE>(whole.begin(), whole.begin() + length));
        // Changes one byte at a time, to both extremes, with its top bit flipped, and one higher.
        // For 0x28 that is 0x00, 0xFF, 0xA8 and 0x29; 0xFF plus one wraps to 0.
        for (size_t at = 0; at < whole.size(); ++at)
            for (BYTE value : {BYTE(0x00), BYTE(0xFF), BYTE(whole[at] ^ 0x80), BYTE(whole[at] + 1)})
            {
                std::vector<BYTE> corrupted = whole;
                corrupted[at] = value;
                check(corrupted);
            }
    }
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(m_Recorder->LiveResources(D3DPOOL_MANAGED), 0u);
}

// Covers requests that fail although the file itself is good: a colour key, a size other than the
// file's, and device calls made to fail.
TEST_F(TextureLoaderTest, RefusesWhatItCannotHonour)
{
    const std::vector<BYTE> file = TrueColourTga(24, false);
    IDirect3DTexture8* texture = nullptr;
    EXPECT_EQ(D3DXCreateTextureFromFileInMemoryEx(
                  m_Device, file.data(), UINT(file.size()), D3DX_DEFAULT, D3DX_DEFAULT, 1, 0, D3DFMT_UNKNOWN,
                  D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0xFF000000, nullptr, nullptr, &texture),
              D3DERR_INVALIDCALL)
        << "colour keys are not supported";
    // The file is 2 x 2 but 4 x 4 is asked for, which would need scaling.
    testing::internal::CaptureStderr();
    EXPECT_EQ(D3DXCreateTextureFromFileInMemoryEx(m_Device, file.data(), UINT(file.size()), 4, 4, 1, 0,
                                                  D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT,
                                                  0, nullptr, nullptr, &texture),
              D3DERR_INVALIDCALL);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("resizing is not supported"), std::string::npos);
    // The failure must be used up by the next Load, because the one after it has to get past
    // CreateTexture to reach the failing Lock.
    D3D8::RecordingSetup::Inst().FailCall(D3D8::Call::CreateTexture, D3DERR_OUTOFVIDEOMEMORY, 1);
    EXPECT_EQ(Load(file, &texture), D3DERR_OUTOFVIDEOMEMORY);
    // Lock fails once the texture already exists, so the loader has to release it and return null,
    // which the last two checks confirm.
    D3D8::RecordingSetup::Inst().FailCall(D3D8::Call::Lock, D3DERR_INVALIDCALL, 1);
    EXPECT_EQ(Load(file, &texture), D3DERR_INVALIDCALL);
    EXPECT_EQ(texture, nullptr);
    EXPECT_EQ(m_Recorder->LiveResources(D3DPOOL_MANAGED), 0u);
}
