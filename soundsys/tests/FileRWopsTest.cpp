/*
 * Checks the SDL_RWops that OpenFileRWops makes from a file, using a 100-byte file in which each
 * byte equals its offset, so a byte read tells where it came from. The tests cover seeking,
 * reading in whole items, reaching the end and a missing file.
 */
#include "TestSupport/LogCapture.h"
#include "sdl/FileRWops.h"
#include "support/SoundTestSupport.h"

#include <SDL_error.h>
#include <gtest/gtest.h>

#include <string>

namespace
{

class FileRWopsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::vector<std::uint8_t> bytes(100);
        for (int i = 0; i < 100; ++i)
            bytes[i] = static_cast<std::uint8_t>(i);
        data.WriteFile("bytes.bin", bytes);
    }

    TestDataFolder data;
};

TEST_F(FileRWopsTest, SeekOriginsMapToTheStreamsOwn)
{
    SDL_RWops* reader = Sound::OpenFileRWops("bytes.bin");
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(SDL_RWseek(reader, 10, RW_SEEK_SET), 10);
    EXPECT_EQ(SDL_RWseek(reader, 5, RW_SEEK_CUR), 15);
    EXPECT_EQ(SDL_RWtell(reader), 15);
    // Counted back from the end: 100 - 10 = 90, which is also the value of the byte there.
    EXPECT_EQ(SDL_RWseek(reader, -10, RW_SEEK_END), 90);
    std::uint8_t byte = 0;
    EXPECT_EQ(SDL_RWread(reader, &byte, 1, 1), 1);
    EXPECT_EQ(byte, 90);
    EXPECT_EQ(SDL_RWseek(reader, 1, RW_SEEK_END), -1) << "past the end is refused";
    EXPECT_EQ(SDL_RWtell(reader), 91) << "a refused seek keeps the position";
    // 7 is none of the three seek origins and has to be refused.
    EXPECT_EQ(SDL_RWseek(reader, 0, 7), -1);
    SDL_RWclose(reader);
}

TEST_F(FileRWopsTest, ReadsCountWholeItems)
{
    SDL_RWops* reader = Sound::OpenFileRWops("bytes.bin");
    ASSERT_NE(reader, nullptr);
    std::uint8_t buffer[64] = {};
    EXPECT_EQ(SDL_RWread(reader, buffer, 4, 5), 5);
    // Five items of 4 bytes fill indexes 0 to 19.
    EXPECT_EQ(buffer[19], 19);
    EXPECT_EQ(SDL_RWread(reader, buffer, 0, 5), 0);
    EXPECT_EQ(SDL_RWread(reader, buffer, 4, 0), 0);
    SDL_RWseek(reader, 90, RW_SEEK_SET);
    EXPECT_EQ(SDL_RWread(reader, buffer, 4, 5), 2) << "10 bytes left: two whole items";
    SDL_RWclose(reader);
}

TEST_F(FileRWopsTest, ReadingToTheEndOfAFileLogsNothing)
{
    // A music's decoder reads in blocks and meets the end at every loop.
    TestSupport::LogCapture log;
    SDL_RWops* reader = Sound::OpenFileRWops("bytes.bin");
    ASSERT_NE(reader, nullptr);
    std::uint8_t buffer[64] = {};
    for (int loop = 0; loop < 3; ++loop)
    {
        EXPECT_EQ(SDL_RWread(reader, buffer, 1, 64), 64);
        // 100 - 64 = 36 bytes remain, so the last one, 99, lands at index 35.
        EXPECT_EQ(SDL_RWread(reader, buffer, 1, 64), 36);
        EXPECT_EQ(buffer[35], 99);
        EXPECT_EQ(SDL_RWread(reader, buffer, 1, 64), 0);
        SDL_RWseek(reader, 0, RW_SEEK_SET);
    }
    SDL_RWclose(reader);
    EXPECT_EQ(log.Text(), "");
}

TEST_F(FileRWopsTest, MissingFileGivesNullWithAnError)
{
    // Clears older errors, so the text found below must come from this open.
    SDL_ClearError();
    EXPECT_EQ(Sound::OpenFileRWops("nothere.bin"), nullptr);
    EXPECT_NE(std::string(SDL_GetError()), "");
}

} // namespace
