/*
 * Bakes glyph coverage bitmaps into one square texture. Pack orders the glyphs by height and
 * repeats the shelf layout at doubled sizes until all fit or the limit is reached, then draws the
 * last layout. Drawing writes through m_Size and m_Texels, so both must be set for that layout
 * first.
 */
#include "Atlas.h"

#include <algorithm>
#include <numeric>

namespace Font
{

namespace
{

// Texels left empty between two glyphs, so filtering never reads a neighbour.
constexpr unsigned Gap = 1;

} // namespace

unsigned Atlas::Pack(const System::TVector<GlyphBitmap>& glyphs, unsigned outline)
{
    System::TVector<unsigned> order(glyphs.size());
    std::iota(order.begin(), order.end(), 0u);
    // Only indices are sorted, so Source still names the caller's glyph, and glyphs of equal
    // height keep their given order.
    std::stable_sort(order.begin(), order.end(),
                     [&](unsigned a, unsigned b) { return glyphs[a].Height > glyphs[b].Height; });
    unsigned size = 64;
    while (!Place(glyphs, order, outline, size) && size < MaxSize)
        size *= 2;
    m_Size = size;
    // Unused texels are white with zero alpha, so filtering at the edge of a plain glyph does not
    // darken it.
    m_Texels.assign(std::size_t(size) * size, 0x00FFFFFF);
    for (const Placed& placed : m_Placed)
        Draw(glyphs[placed.Source], placed, outline);
    return static_cast<unsigned>(glyphs.size() - m_Placed.size());
}

bool Atlas::Place(const System::TVector<GlyphBitmap>& glyphs, const System::TVector<unsigned>& order,
                  unsigned outline, unsigned size)
{
    m_Placed.clear();
    unsigned x = Gap, y = Gap, shelf = 0;
    bool all = true;
    for (unsigned index : order)
    {
        const unsigned width = glyphs[index].Width + 2 * outline;
        const unsigned height = glyphs[index].Height + 2 * outline;
        // At a size of 64, glyphs 20 wide start at 1, 22 and 43; the third ends at 63 with its gap
        // up to 64, and a fourth opens a new shelf.
        if (x + width + Gap > size)
        {
            x = Gap;
            y += shelf + Gap;
            shelf = 0;
        }
        if (width + 2 * Gap > size || y + height + Gap > size)
        {
            // A smaller glyph later in the order may still fit, so the rest are tried.
            all = false;
            continue;
        }
        m_Placed.push_back({index, x, y, width, height});
        x += width + Gap;
        shelf = std::max(shelf, height);
    }
    return all;
}

void Atlas::Draw(const GlyphBitmap& glyph, const Placed& placed, unsigned outline)
{
    auto coverage = [&](int gx, int gy) -> unsigned
    {
        if (gx < 0 || gy < 0 || gx >= int(glyph.Width) || gy >= int(glyph.Height))
            return 0;
        return glyph.Coverage[std::size_t(gy) * glyph.Width + gx];
    };
    const int radius = int(outline);
    for (unsigned y = 0; y < placed.Height; ++y)
    {
        for (unsigned x = 0; x < placed.Width; ++x)
        {
            const int gx = int(x) - radius, gy = int(y) - radius;
            const unsigned fill = coverage(gx, gy);
            // The rim is the most coverage within the outline's round reach.
            unsigned rim = fill;
            for (int dy = -radius; dy <= radius; ++dy)
                for (int dx = -radius; dx <= radius; ++dx)
                    if (dx * dx + dy * dy <= radius * radius)
                        rim = std::max(rim, coverage(gx + dx, gy + dy));
            // A fill of 128 under a rim of 255 gives alpha 255 and grey 128. Without an outline
            // the rim equals the fill, and grey comes out as 255.
            const unsigned alpha = std::max(fill, rim);
            // Under the outline the white fill shades into black.
            const unsigned grey = alpha ? (fill * 255 + alpha / 2) / alpha : 255;
            m_Texels[std::size_t(placed.Y + y) * m_Size + placed.X + x] =
                std::uint32_t(alpha) << 24 | std::uint32_t(grey) << 16 | std::uint32_t(grey) << 8 | grey;
        }
    }
}

} // namespace Font
