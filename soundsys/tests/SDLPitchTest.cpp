/*
 * Checks how SDLPitch makes resampled copies and hands out its buffers. Sources hold predictable
 * values, such as samples equal to their index, so each output sample shows which source sample it
 * was taken from. The fixture opens a small pool, which lets the tests reach both limits: the size
 * of a buffer and the number of buffers. A copy keeps its buffer until Release is called with its
 * index.
 */
#include "sdl/SDLPitch.h"
#include "support/SoundTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

// Mono 16-bit samples whose value is their index.
std::vector<std::uint8_t> CountingSamples(int count)
{
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count) * 2);
    for (int i = 0; i < count; ++i)
    {
        std::int16_t value = static_cast<std::int16_t>(i);
        std::memcpy(bytes.data() + i * 2, &value, 2);
    }
    return bytes;
}

std::int16_t SampleAt(const std::uint8_t* data, int index)
{
    std::int16_t value;
    // Copied rather than cast, since the byte buffer need not be aligned for 16-bit reads.
    std::memcpy(&value, data + index * 2, 2);
    return value;
}

class SDLPitchTest : public ::testing::Test
{
protected:
    // Four buffers of 4096 bytes, that is 2048 mono 16-bit samples each.
    void SetUp() override { pitch.Open(4, 4096); }

    Sound::SDLPitch pitch;
};

TEST_F(SDLPitchTest, CopyLengthsFollowThePitch)
{
    struct Case
    {
        float pitch;
        std::uint32_t length;
        std::int16_t sample3; // the fourth output sample
    };
    // 1000 mono 16-bit samples: 2000 bytes.
    const Case cases[] = {
        {2.0f, 1000, 6}, {0.5f, 4000, 1}, {1.5f, 1332, 4},
        {1.0f, 2000, 3}, {0.3f, 4096, 0}, // cut at the buffer size
    };
    std::vector<std::uint8_t> source = CountingSamples(1000);
    for (const Case& c : cases)
    {
        Sound::SDLPitch::PitchedCopy copy = pitch.MakePitchedCopy(7, source.data(), 2000, 2, 1, c.pitch);
        ASSERT_GE(copy.bufferIndex, 0) << c.pitch;
        EXPECT_EQ(copy.length, c.length) << c.pitch;
        EXPECT_EQ(SampleAt(copy.data, 3), c.sample3) << c.pitch;
        // There are five cases and four buffers: without the release the last case would get none.
        pitch.Release(copy.bufferIndex);
    }
}

TEST_F(SDLPitchTest, LowPitchIsLoggedAndPlaysAtHalfSpeed)
{
    std::vector<std::uint8_t> source = CountingSamples(100);
    TestSupport::LogCapture log;
    Sound::SDLPitch::PitchedCopy copy = pitch.MakePitchedCopy(7, source.data(), 200, 2, 1, 0.2f);
    EXPECT_EQ(log.Count("WARNING> pitch above 0.3\n"), 1);
    // The pitch of 0.2 is replaced by 0.5, so 200 bytes become 400.
    EXPECT_EQ(copy.length, 400u);
    EXPECT_FLOAT_EQ(pitch.GetBuffer(copy.bufferIndex).pitch, 0.5f);
}

TEST_F(SDLPitchTest, StereoFramesKeepLeftAndRightApart)
{
    // Left samples are 1000 + frame, right samples -1000 - frame.
    std::vector<std::uint8_t> source =
        MakeWav(100, 2,
                [](int frame, int channel)
                { return static_cast<std::int16_t>(channel == 0 ? 1000 + frame : -1000 - frame); });
    // Skips the 44-byte WAV header to reach the samples.
    const std::uint8_t* samples = source.data() + 44;
    for (float value : {2.0f, 0.5f, 1.5f, 3.0f})
    {
        Sound::SDLPitch::PitchedCopy copy = pitch.MakePitchedCopy(7, samples, 400, 2, 2, value);
        ASSERT_GT(copy.length, 0u);
        // A stereo frame is 4 bytes; a cut inside one would swap the sides from there on.
        EXPECT_EQ(copy.length % 4, 0u) << "whole frames";
        for (std::uint32_t frame = 0; frame < copy.length / 4; ++frame)
        {
            std::int16_t left = SampleAt(copy.data, static_cast<int>(frame * 2));
            std::int16_t right = SampleAt(copy.data, static_cast<int>(frame * 2 + 1));
            ASSERT_GE(left, 1000) << value << " frame " << frame;
            ASSERT_EQ(right, -left) << value << " frame " << frame;
            // No interpolation: output frame 3 at pitch 1.5 is source frame 4, so left is 1004.
            ASSERT_EQ(left, 1000 + static_cast<int>(frame * value)) << value << " frame " << frame;
        }
        pitch.Release(copy.bufferIndex);
    }
}

TEST_F(SDLPitchTest, CopyIsCutAtTheBufferSize)
{
    std::vector<std::uint8_t> source = CountingSamples(3000);
    Sound::SDLPitch::PitchedCopy copy = pitch.MakePitchedCopy(7, source.data(), 6000, 2, 1, 0.5f);
    EXPECT_EQ(copy.length, 4096u);
    // The last sample that fits has index 2047 and comes from 2047 * 0.5 = 1023.5, truncated.
    EXPECT_EQ(SampleAt(copy.data, 2047), 1023);
}

TEST_F(SDLPitchTest, BuffersAreTakenFromTheTopAndNeverShared)
{
    std::vector<std::uint8_t> source = CountingSamples(10);
    int taken[4];
    for (int i = 0; i < 4; ++i)
    {
        taken[i] = pitch.MakePitchedCopy(10 + i, source.data(), 20, 2, 1, 2.0f).bufferIndex;
        // The highest free index goes first: 3, 2, 1, 0.
        EXPECT_EQ(taken[i], 3 - i);
        EXPECT_EQ(pitch.GetBuffer(taken[i]).owner, static_cast<System::EntityId>(10 + i));
    }
    // With the four buffers taken, the result is index -1 without data, and no older copy is
    // overwritten.
    Sound::SDLPitch::PitchedCopy none = pitch.MakePitchedCopy(20, source.data(), 20, 2, 1, 2.0f);
    EXPECT_EQ(none.bufferIndex, -1);
    EXPECT_EQ(none.data, nullptr);
    EXPECT_EQ(none.length, 0u);
    // Buffer 0 was taken last, by owner 10 + 3.
    EXPECT_EQ(pitch.GetBuffer(0).owner, 13u) << "a taken buffer keeps its owner";

    pitch.Release(taken[1]);
    EXPECT_EQ(pitch.GetBuffer(taken[1]).owner, 0u);
    // The freed buffer is the only one available, so it must come back.
    EXPECT_EQ(pitch.MakePitchedCopy(21, source.data(), 20, 2, 1, 2.0f).bufferIndex, taken[1]);
}

TEST_F(SDLPitchTest, EightBitAndTinySources)
{
    const std::uint8_t bytes[] = {10, 20, 30, 40, 50, 60};
    // With one byte per sample, pitch 2 takes offsets 0, 2 and 4.
    Sound::SDLPitch::PitchedCopy copy = pitch.MakePitchedCopy(7, bytes, 6, 1, 1, 2.0f);
    ASSERT_EQ(copy.length, 3u);
    EXPECT_EQ(copy.data[0], 10);
    EXPECT_EQ(copy.data[1], 30);
    EXPECT_EQ(copy.data[2], 50);
    pitch.Release(copy.bufferIndex);

    // Less than one stereo frame gives an empty copy, never a read past the source.
    copy = pitch.MakePitchedCopy(7, bytes, 3, 2, 2, 0.5f);
    EXPECT_EQ(copy.length, 0u);
}

} // namespace
