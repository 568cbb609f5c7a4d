/*
 * Tests the disk space helpers: the error code given to a failed write, the number of bytes
 * missing for a save, and the query of the file system itself. The first two work on made-up
 * FreeSpace values, so no full disk is needed.
 */
#include "SaveSpace.h"

#include "TestSupport/ScratchFolder.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>

namespace
{

struct FailureCase
{
    const char* Name;
    // False passes a null pointer to WriteFailureCode, for free space that could not be found out.
    bool Known;
    Save::FreeSpace Space;
    std::uint64_t FileSize;
    Save::ErrorCode Code;
};

TEST(SaveSpace, AFailedWriteIsNamedByWhatTheDiskHasLeft)
{
    // Inodes are checked before bytes, so a disk without either reports the inodes, but a count of
    // 0 matters only where the file system counts them. For a file of 100 bytes, 99 free are too
    // few and 100 are enough.
    const FailureCase cases[] = {
        {"space unknown", false, {}, 100, Save::EC_SystemFailure},
        {"no inode left", true, {1 << 20, 0, true}, 100, Save::EC_NotEnoughInode},
        {"inodes not counted", true, {1 << 20, 0, false}, 100, Save::EC_SystemFailure},
        {"too few bytes", true, {99, 10, true}, 100, Save::EC_NotEnoughMemory},
        {"just enough bytes", true, {100, 10, true}, 100, Save::EC_SystemFailure},
        {"no inode and no bytes", true, {0, 0, true}, 100, Save::EC_NotEnoughInode},
    };
    for (const FailureCase& c : cases)
        EXPECT_EQ(Save::WriteFailureCode(c.Known ? &c.Space : nullptr, c.FileSize), c.Code) << c.Name;
}

TEST(SaveSpace, MissingBytesAreWhatTheFreeSpaceLacks)
{
    EXPECT_EQ(Save::MissingBytes({1000, 1, true}, 400), 0u);
    EXPECT_EQ(Save::MissingBytes({1000, 1, true}, 1000), 0u);
    EXPECT_EQ(Save::MissingBytes({1000, 1, true}, 1001), 1u);
    EXPECT_EQ(Save::MissingBytes({0, 1, true}, 6185056), 6185056u);
    // 2 to the power of 40 doesn't fit the 32-bit result, which stops at UINT_MAX and doesn't wrap
    // round to 0.
    EXPECT_EQ(Save::MissingBytes({0, 1, true}, 1ull << 40), UINT_MAX);
}

TEST(SaveSpace, TheFreeSpaceComesFromTheFileSystem)
{
    TestSupport::ScratchFolder folder;
    Save::FreeSpace space;
    ASSERT_TRUE(Save::QueryFreeSpace(folder.Path(), space));
    const std::uint64_t available = std::filesystem::space(folder.Path()).available;
    // Other programs write meanwhile.
    EXPECT_NEAR(static_cast<double>(space.Bytes), static_cast<double>(available), 256.0 * (1 << 20));
    EXPECT_FALSE(Save::QueryFreeSpace(folder.Path() + "/missing", space));
}

} // namespace
