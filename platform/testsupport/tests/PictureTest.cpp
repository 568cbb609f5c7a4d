/*
 * Checks the picture measures and the PNG round trip against one small picture whose pixels are
 * known by hand. The shares are worked out while the case table is built, then compared in one
 * loop that names the failing case. Other tests cover pixel data of the wrong size and files that
 * cannot be read.
 */
#include "TestSupport/Picture.h"
#include "TestSupport/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{

// Four by two: the top row black, near black, dark grey and red; the bottom row green, blue, white and
// red again.
TestSupport::Picture EightPixels()
{
    const std::uint32_t colours[] = {0x000000, 0x141414, 0x303030, 0xd02010,
                                     0x10c020, 0x1020e0, 0xffffff, 0xd02010};
    std::vector<std::uint8_t> rgb;
    // The casts keep the low eight bits, so each colour is split into red, green and blue in the
    // order Picture stores them.
    for (std::uint32_t colour : colours)
        rgb.insert(rgb.end(), {std::uint8_t(colour >> 16), std::uint8_t(colour >> 8), std::uint8_t(colour)});
    return TestSupport::Picture(4, 2, rgb);
}

TEST(Picture, SharesOfAreasCountTheirPixelsOnly)
{
    const TestSupport::Picture picture = EightPixels();
    ASSERT_FALSE(picture.Empty());
    // Left, top, width, height; the zero width takes the full row.
    const TestSupport::PictureArea topRow{0, 0, 0, 1};
    // The zero height takes the full column, which is red in both rows.
    const TestSupport::PictureArea rightColumn{3, 0, 1, 0};
    // Starts beyond both edges, so it covers no pixel and its share must be 0.
    const TestSupport::PictureArea outside{9, 9, 2, 2};
    const struct
    {
        const char* what;
        double share;
        double expected;
    } cases[] = {
        {"near black, whole", picture.NearBlackShare(), 2.0 / 8},
        {"near black, top row", picture.NearBlackShare(topRow), 2.0 / 4},
        {"near black, level 48", picture.NearBlackShare({}, 48), 3.0 / 8},
        {"near black, outside", picture.NearBlackShare(outside), 0.0},
        {"near red, whole", picture.ShareNear(0xd02010, 8), 2.0 / 8},
        {"near red, right column", picture.ShareNear(0xd82818, 8, rightColumn), 1.0},
        {"near red, too far", picture.ShareNear(0xd02030, 8), 0.0},
        {"red dominates", picture.ShareDominated(0, 80), 2.0 / 8},
        {"green dominates", picture.ShareDominated(1, 80), 1.0 / 8},
        {"blue dominates", picture.ShareDominated(2, 80), 1.0 / 8},
        {"grey is no colour", picture.ShareDominated(0, 1, {2, 0, 1, 1}), 0.0},
    };
    for (const auto& entry : cases)
        EXPECT_DOUBLE_EQ(entry.share, entry.expected) << entry.what;
    // Eight pixels, with red there twice.
    EXPECT_EQ(picture.DistinctColours(), 7u);
    EXPECT_EQ(picture.DistinctColours(rightColumn), 1u);
}

TEST(Picture, PixelsOfTheWrongCountMakeNoPicture)
{
    // Four by two needs 24 bytes, one more than given.
    EXPECT_TRUE(TestSupport::Picture(4, 2, std::vector<std::uint8_t>(23)).Empty());
    EXPECT_TRUE(TestSupport::Picture(0, 0, {}).Empty());
}

TEST(Picture, SavedAsPngReadsBackTheSame)
{
    TestSupport::ScratchFolder folder;
    const TestSupport::Picture picture = EightPixels();
    const std::string path = folder.Path() + "/picture.png";
    ASSERT_TRUE(picture.WritePng(path));
    const TestSupport::Picture read = TestSupport::ReadPngPicture(path);
    // The sizes are asserted because At does not check its position; a smaller picture must end
    // the test before the loop.
    ASSERT_EQ(read.Width(), 4u);
    ASSERT_EQ(read.Height(), 2u);
    for (unsigned y = 0; y < 2; ++y)
        for (unsigned x = 0; x < 4; ++x)
            EXPECT_EQ(read.At(x, y), picture.At(x, y)) << x << "," << y;
    EXPECT_FALSE(TestSupport::Picture().WritePng(path));
    EXPECT_TRUE(TestSupport::ReadPngPicture(folder.Path() + "/missing.png").Empty());
}

} // namespace
