/*
 * Decodes TGA data, plain or run-length coded, into RGBA rows from the top down. DecodeTga checks
 * type, size and depth from the header, then takes the image id, the colour map and the pixels in
 * file order through one Reader. Pixels are gathered in the order they are stored; a later pass
 * puts the top left one first, and the depth and alpha bits choose image.format. Failures return
 * false before image is changed.
 */
#include "d3dx/Image.h"

namespace D3D8
{

namespace
{

// Reads the file front to back; every read is checked against what is left.
class Reader
{
public:
    Reader(const BYTE* data, size_t size) : m_Data(data), m_Size(size) {}
    bool Skip(size_t count)
    {
        // m_At never passes m_Size, so the subtraction can't wrap, while m_At + count could for a
        // huge count.
        if (count > m_Size - m_At)
            return false;
        m_At += count;
        return true;
    }
    bool Read(BYTE* out, size_t count)
    {
        if (count > m_Size - m_At)
            return false;
        for (size_t i = 0; i < count; ++i)
            out[i] = m_Data[m_At + i];
        m_At += count;
        return true;
    }

    size_t Left() const { return m_Size - m_At; }

private:
    const BYTE* m_Data;
    size_t m_Size;
    size_t m_At = 0;
};

// Low byte first: 0x40, 0x01 gives 0x0140, or 320.
UINT Word(const BYTE* p)
{
    return p[0] | (p[1] << 8);
}

// One stored pixel (1 to 4 bytes, little-endian) to RGBA.
void ToRGBA(const BYTE* p, UINT bits, bool grey, BYTE* rgba)
{
    if (grey)
    {
        rgba[0] = rgba[1] = rgba[2] = p[0];
        rgba[3] = bits == 16 ? p[1] : 0xFF;
    }
    else if (bits == 15 || bits == 16)
    {
        const UINT w = Word(p);
        // Widens 5 bits to 8 by repeating the top bits below: 31 gives 255, 16 gives 132 and 0
        // stays 0.
        const auto five = [](UINT v) { return BYTE((v << 3) | (v >> 2)); };
        rgba[0] = five((w >> 10) & 0x1F);
        rgba[1] = five((w >> 5) & 0x1F);
        rgba[2] = five(w & 0x1F);
        // A 16-bit pixel is opaque when its top bit is set; a 15-bit one always is.
        rgba[3] = bits == 16 && !(w & 0x8000) ? 0 : 0xFF;
    }
    else
    {
        rgba[0] = p[2];
        rgba[1] = p[1];
        rgba[2] = p[0];
        rgba[3] = bits == 32 ? p[3] : 0xFF;
    }
}

} // namespace

bool DecodeTga(const BYTE* data, size_t size, const ImageLimit& limit, Image& image, std::string& error)
{
    Reader reader(data, size);
    BYTE header[18];
    if (!reader.Read(header, sizeof(header)))
        return error = "TGA header is truncated", false;
    const UINT idLength = header[0];
    const UINT mapType = header[1];
    const UINT type = header[2];
    const UINT mapFirst = Word(header + 3);
    const UINT mapLength = Word(header + 5);
    const UINT mapBits = header[7];
    const UINT width = Word(header + 12);
    const UINT height = Word(header + 14);
    const UINT bits = header[16];
    const UINT descriptor = header[17];
    const UINT alphaBits = descriptor & 0xF;
    // Types 9 to 11 are the run-length forms of 1 to 3, so 10 gives kind 2. Types 4 to 8 keep
    // their number and fail the test below.
    const bool rle = type >= 9;
    const UINT kind = rle ? type - 8 : type; // 1 colour-mapped, 2 true colour, 3 grey
    if (kind < 1 || kind > 3 || type > 11)
        return error = "TGA image type " + std::to_string(type) + " is not supported", false;
    if (!CheckImageSize("TGA", width, height, limit, error))
        return false;
    const bool mapped = kind == 1;
    const bool grey = kind == 3;
    if ((mapped && (mapType != 1 || (bits != 8 && bits != 16) ||
                    (mapBits != 15 && mapBits != 16 && mapBits != 24 && mapBits != 32) || mapLength == 0)) ||
        (kind == 2 && bits != 15 && bits != 16 && bits != 24 && bits != 32) ||
        (grey && bits != 8 && bits != 16))
        return error = "TGA pixel depth " + std::to_string(bits) + " does not fit its image type", false;
    // The id lies between the header and the colour map, so it has to be passed before the map or
    // the pixels are read.
    if (!reader.Skip(idLength))
        return error = "TGA image id is truncated", false;

    // Only colour-mapped images use their map (its entry depth is checked above); others skip it.
    const UINT entryBytes = (mapBits + 7) / 8;
    if (mapType == 1 && !mapped && !reader.Skip(size_t(mapLength) * entryBytes))
        return error = "TGA colour map is truncated", false;
    std::vector<BYTE> palette; // RGBA entries
    if (mapped)
    {
        std::vector<BYTE> stored(size_t(mapLength) * entryBytes);
        if (!reader.Read(stored.data(), stored.size()))
            return error = "TGA colour map is truncated", false;
        // The entries are converted once here, so store can copy four ready bytes for a pixel.
        palette.resize(size_t(mapLength) * 4);
        for (UINT i = 0; i < mapLength; ++i)
            ToRGBA(stored.data() + i * entryBytes, mapBits, false, palette.data() + i * 4);
    }

    // Rounds up to whole bytes: 15 bits take 2.
    const UINT pixelBytes = (bits + 7) / 8;
    const size_t count = size_t(width) * height;
    // A lying size is refused before its buffers are made: a run-length packet covers at most 128 pixels.
    const size_t leastBytes = rle ? (count + 127) / 128 * (1 + pixelBytes) : count * pixelBytes;
    // 640 x 480 at 24 bits needs 921600 bytes plain, but with run lengths at least 2400 packets of
    // 4 bytes, or 9600.
    if (leastBytes > reader.Left())
        return error = "TGA pixel data is truncated", false;
    std::vector<BYTE> pixels(count * 4);
    BYTE stored[4] = {};
    // Converts the bytes last read into stored and writes them as pixel number at, counted in file
    // order.
    auto store = [&](size_t at) -> bool
    {
        BYTE* out = pixels.data() + at * 4;
        if (!mapped)
        {
            ToRGBA(stored, bits, grey, out);
            return true;
        }
        const UINT index = (bits == 8 ? stored[0] : Word(stored));
        // Indexes count from mapFirst: with mapFirst 16 and mapLength 16, index 20 is entry 4,
        // while 15 and 32 are refused. The first test also keeps the subtraction from wrapping.
        if (index < mapFirst || index - mapFirst >= mapLength)
            return false;
        for (int c = 0; c < 4; ++c)
            out[c] = palette[(index - mapFirst) * 4 + c];
        return true;
    };
    for (size_t at = 0; at < count;)
    {
        UINT run = 1;
        bool repeat = false;
        if (rle)
        {
            BYTE packet;
            if (!reader.Read(&packet, 1))
                return error = "TGA pixel data is truncated", false;
            // 0x83 repeats one pixel 4 times; 0x03 is followed by 4 separate pixels.
            run = (packet & 0x7F) + 1u;
            repeat = (packet & 0x80) != 0;
            // Keeps store inside pixels, since the run can't carry at past count.
            if (run > count - at)
                return error = "TGA run passes the end of the image", false;
        }
        for (UINT i = 0; i < run; ++i, ++at)
        {
            // A repeating run reads its pixel once and reuses stored for the rest; otherwise there
            // is a read for each pixel.
            if ((i == 0 || !repeat) && !reader.Read(stored, pixelBytes))
                return error = "TGA pixel data is truncated", false;
            if (!store(at))
                return error = "TGA colour index is outside its colour map", false;
        }
    }

    // Rows are stored from the bottom unless bit 5 says top; bit 4 stores columns right to left.
    const bool topFirst = (descriptor & 0x20) != 0;
    const bool rightFirst = (descriptor & 0x10) != 0;
    image.width = width;
    image.height = height;
    image.rgba.resize(count * 4);
    for (UINT y = 0; y < height; ++y)
        for (UINT x = 0; x < width; ++x)
        {
            // With 4 rows stored bottom first, row 0 comes from stored row 3.
            const UINT sy = topFirst ? y : height - 1 - y;
            const UINT sx = rightFirst ? width - 1 - x : x;
            for (int c = 0; c < 4; ++c)
                image.rgba[(size_t(y) * width + x) * 4 + c] = pixels[(size_t(sy) * width + sx) * 4 + c];
        }

    const UINT colourBits = mapped ? mapBits : bits;
    // 32 bits count as having alpha if the descriptor names alpha bits or the pixels come from a
    // colour map; 16-bit colour needs the alpha bits in both cases.
    if (grey)
        image.format = bits == 16 ? D3DFMT_A8L8 : D3DFMT_L8;
    else if (colourBits == 32)
        image.format = alphaBits > 0 || mapped ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
    else if (colourBits == 16 && alphaBits > 0)
        image.format = D3DFMT_A1R5G5B5;
    else if (colourBits == 15 || colourBits == 16)
        image.format = D3DFMT_X1R5G5B5;
    else
        image.format = D3DFMT_X8R8G8B8;
    // These formats carry no alpha, so whatever ToRGBA took from the file for it is replaced by
    // opaque.
    if (image.format == D3DFMT_X8R8G8B8 || image.format == D3DFMT_X1R5G5B5)
        for (size_t i = 0; i < count; ++i)
            image.rgba[i * 4 + 3] = 0xFF;
    return true;
}

} // namespace D3D8
