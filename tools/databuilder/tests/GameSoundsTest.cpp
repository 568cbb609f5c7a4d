#include "DataBuilder/GameSounds.h"
#include "Sound/SDLSoundManager.h"
#include "System/FileAccessor.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace
{

// The sounds written into a game-data folder, and the sound manager that plays them.
class GameSoundsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        System::FileAccessor::CreateInst().Mount("~", folder.Path(),
                                                 System::FileAccessor::Read | System::FileAccessor::Write);
        ASSERT_TRUE(DataBuilder::WriteGameSounds());
        sounds = std::make_unique<Sound::SDLSoundManager>();
        ASSERT_TRUE(sounds->IsOpened());
    }

    void TearDown() override
    {
        sounds.reset();
        System::FileAccessor::DestroyInst();
    }

    TestSupport::ScratchFolder folder;
    TestSupport::LogCapture log;
    std::unique_ptr<Sound::SDLSoundManager> sounds;
};

TEST_F(GameSoundsTest, EverySoundLoadsWhole)
{
    // Without a default sound, a file that cannot be loaded gives no sound at all.
    for (const DataBuilder::NamedSound& sound : DataBuilder::GameSounds())
    {
        SCOPED_TRACE(sound.name);
        EXPECT_FALSE(sound.clip.samples.empty());
        const System::EntityId id = sounds->LoadAndInstanciateBlocking(sound.name, 0, 0);
        ASSERT_NE(id, 0u);
        EXPECT_TRUE(sounds->IsLoaded(id));
        EXPECT_FALSE(sounds->IsStreamingSound(id));
    }
    EXPECT_FALSE(log.Contains("ERROR>")) << log.Text();
}

TEST_F(GameSoundsTest, EveryMusicLoadsAsAStream)
{
    constexpr unsigned Streamed = 2; // the sound player's flag for musics
    for (const DataBuilder::NamedSound& music : DataBuilder::GameMusics())
    {
        SCOPED_TRACE(music.name);
        // Half a minute at least before it loops, and silent where the loop joins its end to its start.
        EXPECT_GE(music.clip.samples.size(),
                  std::size_t(DataBuilder::MusicMilliseconds / 1000 * DataBuilder::SoundRate));
        EXPECT_LT(std::abs(int(music.clip.samples.front())), 64);
        EXPECT_LT(std::abs(int(music.clip.samples.back())), 64);
        const System::EntityId id = sounds->LoadAndInstanciateBlocking(music.name, Streamed, 0);
        ASSERT_NE(id, 0u);
        EXPECT_TRUE(sounds->IsStreamingSound(id));
    }
    EXPECT_FALSE(log.Contains("ERROR>")) << log.Text();
}

} // namespace
