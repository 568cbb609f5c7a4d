/*
 * Derives an adapter's display modes from its desktop mode: the table sizes that fit it in both
 * directions, plus the desktop's own size when the table lacks it.
 */
#include "d3d8/AdapterModes.h"

#include <algorithm>

namespace D3D8
{

namespace
{

// The usual monitor and television sizes, from VGA to 4K.
constexpr UINT kStandardSizes[][2] = {
    {640, 480},   {720, 480},   {720, 576},   {800, 600},   {1024, 576},  {1024, 768},  {1152, 864},
    {1280, 720},  {1280, 768},  {1280, 800},  {1280, 960},  {1280, 1024}, {1360, 768},  {1366, 768},
    {1440, 900},  {1600, 900},  {1600, 1200}, {1680, 1050}, {1920, 1080}, {1920, 1200}, {2048, 1152},
    {2560, 1080}, {2560, 1440}, {2560, 1600}, {3440, 1440}, {3840, 2160}};

} // namespace

std::vector<D3DDISPLAYMODE> AdapterModes(const D3DDISPLAYMODE& desktop)
{
    std::vector<D3DDISPLAYMODE> modes;
    // Every entry takes the desktop's refresh rate and format, and the table's order by width,
    // then height, carries over to the list.
    for (const auto& size : kStandardSizes)
        if (size[0] <= desktop.Width && size[1] <= desktop.Height)
            modes.push_back(D3DDISPLAYMODE{size[0], size[1], desktop.RefreshRate, desktop.Format});
    const bool listed = std::any_of(modes.begin(), modes.end(),
                                    [&desktop](const D3DDISPLAYMODE& mode)
                                    { return mode.Width == desktop.Width && mode.Height == desktop.Height; });
    // A desktop with a zero width or height adds nothing, so the list stays empty.
    if (!listed && desktop.Width > 0 && desktop.Height > 0)
    {
        // Keeps the order: an 1800x1000 desktop follows 1600x900, the largest table size that fits
        // it.
        const auto after =
            std::find_if(modes.begin(), modes.end(),
                         [&desktop](const D3DDISPLAYMODE& mode) {
                             return mode.Width > desktop.Width ||
                                    (mode.Width == desktop.Width && mode.Height > desktop.Height);
                         });
        modes.insert(after, desktop);
    }
    return modes;
}

} // namespace D3D8
