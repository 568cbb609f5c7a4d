/*
 * Checks the mode list that AdapterModes builds from a desktop mode, over nine desktop sizes. For
 * each it looks for the desktop's own size and the largest standard size that fits, then walks the
 * list for bounds, format, refresh rate and order.
 */
#include "d3d8/AdapterModes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

// Used as the trace text, so a failed check shows the whole list it was looking at.
std::string Sizes(const std::vector<D3DDISPLAYMODE>& modes)
{
    std::string text;
    for (const D3DDISPLAYMODE& mode : modes)
        text += std::to_string(mode.Width) + "x" + std::to_string(mode.Height) + " ";
    return text;
}

bool Lists(const std::vector<D3DDISPLAYMODE>& modes, UINT width, UINT height)
{
    return std::any_of(modes.begin(), modes.end(),
                       [=](const D3DDISPLAYMODE& mode)
                       { return mode.Width == width && mode.Height == height; });
}

TEST(AdapterModes, EveryDesktopListsTheStandardSizesThatFitAndItsOwn)
{
    const struct
    {
        // In the 1500x1000 row these differ from the desktop: 1440x900 is the largest that fits.
        // Zeros, as for 500x400, mean no standard size is expected and skip that check.
        UINT width, height;
        // The largest standard size listed below the desktop's own.
        UINT largestWidth, largestHeight;
    } desktops[] = {{1024, 768, 1024, 768},   {1280, 800, 1280, 800}, {1920, 1080, 1920, 1080},
                    {2560, 1440, 2560, 1440}, {1366, 768, 1366, 768}, {1500, 1000, 1440, 900},
                    {3000, 2000, 2560, 1600}, {800, 600, 800, 600},   {500, 400, 0, 0}};
    for (const auto& desktop : desktops)
    {
        // The rate and format given here must come back in every listed mode.
        const D3DDISPLAYMODE own{desktop.width, desktop.height, 60, D3DFMT_X8R8G8B8};
        const std::vector<D3DDISPLAYMODE> modes = D3D8::AdapterModes(own);
        SCOPED_TRACE(Sizes(modes));
        EXPECT_TRUE(Lists(modes, desktop.width, desktop.height));
        if (desktop.largestWidth)
        {
            EXPECT_TRUE(Lists(modes, desktop.largestWidth, desktop.largestHeight));
        }
        // The game's usual window fits every desktop of at least its size.
        EXPECT_EQ(Lists(modes, 1024, 768), desktop.width >= 1024 && desktop.height >= 768);
        for (size_t i = 0; i < modes.size(); ++i)
        {
            EXPECT_LE(modes[i].Width, desktop.width);
            EXPECT_LE(modes[i].Height, desktop.height);
            EXPECT_EQ(modes[i].Format, D3DFMT_X8R8G8B8);
            EXPECT_EQ(modes[i].RefreshRate, 60u);
            if (i > 0)
            {
                // The comparison is strict, so a repeated size fails just like a wrong order.
                // Equal widths are ordered by height: 1280x720 would have to come before 1280x800.
                EXPECT_TRUE(modes[i - 1].Width < modes[i].Width ||
                            (modes[i - 1].Width == modes[i].Width && modes[i - 1].Height < modes[i].Height))
                    << "smallest first, each size once, at " << i;
            }
        }
    }
}

} // namespace
