/*
 * Tables of inputs and expected results for the conversions between the 0..255 scale and the
 * mixer's levels, including values out of range and NaN.
 */
#include "MixerLevels.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

TEST(MixerLevels, VolumeToMixer)
{
    struct Case
    {
        float volume;
        int mixer;
    };
    // Scaled by 128/255 and truncated: 1 gives 0.50 and so 0, while 2 gives 1.004 and so 1.
    const Case cases[] = {
        {0.0f, 0},     {1.0f, 0},     {2.0f, 1},     {10.0f, 5}, {127.5f, 64}, {200.0f, 100},
        {254.0f, 127}, {255.0f, 128}, {300.0f, 128}, {-5.0f, 0}, {NAN, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Sound::ToMixerVolume(c.volume), c.mixer) << c.volume;
}

TEST(MixerLevels, MixerToVolume)
{
    struct Case
    {
        int mixer;
        float volume;
    };
    // Not truncated: the way back keeps the fraction.
    const Case cases[] = {{0, 0.0f},    {1, 1.9921875f},     {50, 99.609375f},
                          {64, 127.5f}, {127, 253.0078125f}, {128, 255.0f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(Sound::FromMixerVolume(c.mixer), c.volume) << c.mixer;
}

TEST(MixerLevels, PanToLeftAndRightLevels)
{
    struct Case
    {
        float pan;
        int left;
        int right;
    };
    // Left is the truncated pan and right is 255 minus left: 100.7 gives 100 and 155. NaN falls
    // back to the middle.
    const Case cases[] = {
        {0.0f, 0, 255},   {128.0f, 128, 127}, {255.0f, 255, 0}, {100.7f, 100, 155},
        {-20.0f, 0, 255}, {400.0f, 255, 0},   {NAN, 128, 127},
    };
    for (const Case& c : cases)
    {
        Sound::PanLevels levels = Sound::ToPanLevels(c.pan);
        EXPECT_EQ(levels.left, c.left) << c.pan;
        EXPECT_EQ(levels.right, c.right) << c.pan;
    }
}

} // namespace
