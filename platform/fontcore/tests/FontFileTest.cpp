/*
 * Tests the reading of font descriptions from text in memory: what is refused, which defaults
 * apply and how sizes and ranges are brought within bounds. Each case checks the log as well as
 * the result, because a corrected value differs from an accepted one only by its warning.
 */
#include "FontFile.h"

#include "System/MemoryStream.h"
#include "TestSupport/LogCapture.h"

#include <gtest/gtest.h>

namespace
{

struct Read
{
    bool ok;
    Font::FontFile file;
};

// The stream is given the string's own buffer, so the text is taken by value and lives until the
// read is done.
Read ReadText(std::string text)
{
    System::MemoryStream stream(text.data(), text.size(), false);
    Read read{false, {}};
    read.ok = read.file.Read(stream, "test.fnt");
    return read;
}

TEST(FontFileTest, RefusesWhatNamesNoFace)
{
    // A missing section and a missing face have different messages. A Face key with no value
    // counts as naming none.
    const struct
    {
        const char* text;
        const char* logged;
    } rows[] = {
        {"", "ERROR> Font file 'test.fnt' has no [Font] section\n"},
        {"[Other]\nFace = a.ttf\n", "ERROR> Font file 'test.fnt' has no [Font] section\n"},
        {"[Font]\nPixelSize = 20\n", "ERROR> Font file 'test.fnt' names no face\n"},
        {"[Font]\nFace =\n", "ERROR> Font file 'test.fnt' names no face\n"},
    };
    for (const auto& row : rows)
    {
        // A capture for each row, so a line logged for an earlier row cannot satisfy this one.
        TestSupport::LogCapture log;
        EXPECT_FALSE(ReadText(row.text).ok) << row.text;
        EXPECT_TRUE(log.Contains(row.logged)) << log.Text();
    }
}

TEST(FontFileTest, DefaultsAndBoundedSizes)
{
    // With only a face given, the size is 32 and there is one range, 32 to 126.
    Read read = ReadText("[Font]\nFace = a.ttf\n");
    ASSERT_TRUE(read.ok);
    EXPECT_EQ(read.file.Face, "a.ttf");
    EXPECT_EQ(read.file.PixelSize, 32u);
    ASSERT_EQ(read.file.Ranges.size(), 1u);
    EXPECT_EQ(read.file.Ranges[0].First, 32u);
    EXPECT_EQ(read.file.Ranges[0].Last, 126u);

    // The limits 4 and 256 pass without a warning and their neighbours 3 and 257 do not. Negative
    // numbers and words end at the minimum, while a number too long for an integer ends at the
    // maximum.
    const struct
    {
        const char* size;
        unsigned taken;
        bool warned;
    } sizes[] = {{"48", 48, false},  {"4", 4, false}, {"3", 4, true},    {"0", 4, true},
                 {"257", 256, true}, {"-5", 4, true}, {"huge", 4, true}, {"99999999999999999999", 256, true}};
    for (const auto& row : sizes)
    {
        TestSupport::LogCapture log;
        read = ReadText(std::string("[Font]\nFace = a.ttf\nPixelSize = ") + row.size + "\n");
        ASSERT_TRUE(read.ok);
        EXPECT_EQ(read.file.PixelSize, row.taken) << row.size;
        EXPECT_EQ(log.Contains("WARNING> Font file 'test.fnt': pixel size"), row.warned) << row.size;
    }
}

TEST(FontFileTest, RangesReadWhatIsWellFormedAndLeaveTheRestOut)
{
    TestSupport::LogCapture log;
    // Commas and blanks both separate entries. Four are kept in their order, with single code
    // points as ranges of one. Five are dropped: -3, the backward 5-2, x-y, 0x110000, which is one
    // past the last code point, and 1-2-3.
    const Read read =
        ReadText("[Font]\nFace = a.ttf\nRanges = 65-90, 0xE9 97 -3 5-2 x-y 0x110000 1-2-3 48-57\n");
    ASSERT_TRUE(read.ok);
    const std::vector<std::pair<unsigned, unsigned>> expected = {{65, 90}, {0xE9, 0xE9}, {97, 97}, {48, 57}};
    ASSERT_EQ(read.file.Ranges.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(read.file.Ranges[i].First, expected[i].first) << i;
        EXPECT_EQ(read.file.Ranges[i].Last, expected[i].second) << i;
    }
    // One warning for each dropped entry, counted by the start of the line.
    EXPECT_EQ(log.Count("WARNING> Font file 'test.fnt': range"), 5) << log.Text();
}

TEST(FontFileTest, CodePointsAreBoundedWithOneWarning)
{
    TestSupport::LogCapture log;
    // The first range holds 65001 code points, which leaves 535 of the 65536: the second is cut to
    // 65001-65535 and the third vanishes. The limit is reported once, though it touches two
    // ranges.
    const Read read = ReadText("[Font]\nFace = a.ttf\nRanges = 0-65000 65001-70000 70001-80000\n");
    ASSERT_TRUE(read.ok);
    ASSERT_EQ(read.file.Ranges.size(), 2u);
    EXPECT_EQ(read.file.Ranges[1].First, 65001u);
    EXPECT_EQ(read.file.Ranges[1].Last, 65535u);
    EXPECT_EQ(log.Count("WARNING> Font file 'test.fnt': only 65536 code points are baked"), 1);
}

} // namespace
