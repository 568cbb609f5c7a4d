// Runs with SDL's disk audio driver: what the mixer plays is written to a file, so the test can
// check what was really heard.
#include "Sound/SDLSoundManager.h"
#include "support/SoundTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

namespace
{

struct Loudness
{
    int left = 0;
    int right = 0;
};

// The loudest sample of each side of the 16-bit stereo output.
Loudness Measure(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Loudness loudness;
    for (std::size_t at = 0; at + 4 <= bytes.size(); at += 4)
    {
        std::int16_t left;
        std::int16_t right;
        std::memcpy(&left, bytes.data() + at, 2);
        std::memcpy(&right, bytes.data() + at + 2, 2);
        loudness.left = std::max(loudness.left, std::abs(static_cast<int>(left)));
        loudness.right = std::max(loudness.right, std::abs(static_cast<int>(right)));
    }
    return loudness;
}

class DiskAudioTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Output = data.Path() + "/output.raw";
        setenv("SDL_DISKAUDIOFILE", m_Output.c_str(), 1);
        // Right side loud, left side silent: a resampler that mixes up the two shows at once.
        data.WriteFile("sounds/right.wav",
                       MakeWav(4410, 2,
                               [](int frame, int channel) {
                                   return static_cast<std::int16_t>(
                                       channel == 0 ? 0 : ((frame / 20) % 2 ? 12000 : -12000));
                               }));
    }

    // Plays the sound, lets the mixer write it out and closes the audio.
    Loudness PlayAndMeasure(float pitch, float pan)
    {
        Sound::SDLSoundManager sounds;
        EXPECT_TRUE(sounds.IsOpened());
        System::EntityId id = sounds.LoadAndInstanciateBlocking("sounds/right", 0, 0);
        EXPECT_GE(sounds.PlaySound(id, 255.0f, pan, pitch, true, -1, false), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        sounds.Clear();
        return Measure(m_Output);
    }

    TestDataFolder data;

private:
    std::string m_Output;
};

TEST_F(DiskAudioTest, PlayedSamplesAreHeardOnTheirSide)
{
    struct Case
    {
        float pitch;
        float pan;
        bool rightHeard;
    };
    // Pan p gives the left side level p and the right side 255 - p.
    const Case cases[] = {
        {1.0f, 128.0f, true}, {2.0f, 128.0f, true}, {1.5f, 128.0f, true}, {1.0f, 255.0f, false}};
    for (const Case& c : cases)
    {
        Loudness loudness = PlayAndMeasure(c.pitch, c.pan);
        EXPECT_EQ(loudness.left, 0) << "pitch " << c.pitch << " pan " << c.pan;
        if (c.rightHeard)
            EXPECT_GT(loudness.right, 2000) << "pitch " << c.pitch << " pan " << c.pan;
        else
            EXPECT_EQ(loudness.right, 0) << "pitch " << c.pitch << " pan " << c.pan;
    }
}

} // namespace
