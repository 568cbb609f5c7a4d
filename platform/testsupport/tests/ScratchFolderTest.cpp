/*
 * Checks that scratch folders are separate, hold files and vanish with their objects, and that a
 * folder that cannot be made ends the program. The second part runs as death tests, one for each
 * way the constructor can fail: finding the temporary folder and creating a folder in it.
 */
#include "TestSupport/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>

namespace
{

TEST(ScratchFolder, IsAFreshFolderOfItsOwnRemovedWithItsFiles)
{
    std::string kept;
    {
        TestSupport::ScratchFolder first;
        TestSupport::ScratchFolder second;
        kept = first.Path();
        ASSERT_FALSE(kept.empty());
        EXPECT_NE(first.Path(), second.Path());
        EXPECT_TRUE(std::filesystem::is_empty(kept));

        // The explicit length keeps the null byte and what follows; a plain literal would stop at
        // "one". The nested path also shows that parent folders are made.
        first.WriteFile("a/b/c.txt", std::string("one\0two", 7));
        EXPECT_EQ(first.ReadFile("a/b/c.txt"), std::string("one\0two", 7));
        EXPECT_EQ(first.ReadFile("missing.txt"), "");
        EXPECT_TRUE(std::filesystem::is_empty(second.Path()));
    }
    EXPECT_FALSE(std::filesystem::exists(kept));
}

struct FailureCase
{
    const char* name;
    const char* temporaryFolder;
    // The pattern expected in what the dying process writes to stderr.
    const char* logged;
};

// Found by GoogleTest through the argument's type, to show the parameter readably in its output.
void PrintTo(const FailureCase& c, std::ostream* out)
{
    *out << c.temporaryFolder;
}

class ScratchFolderFailure : public ::testing::TestWithParam<FailureCase>
{
};

TEST_P(ScratchFolderFailure, StopsTheProgramInsteadOfHandingOutAnEmptyPath)
{
    // The statement runs in a child process, so neither the changed TMPDIR nor the abort reaches
    // the other tests.
    EXPECT_DEATH(
        {
            setenv("TMPDIR", GetParam().temporaryFolder, 1);
            TestSupport::ScratchFolder folder;
        },
        GetParam().logged);
}

// "Missing" fails already at looking up the temporary folder; "Unwritable" names a real folder and
// so gets as far as mkdtemp, which is why its message carries the path.
INSTANTIATE_TEST_SUITE_P(
    Folders, ScratchFolderFailure,
    ::testing::Values(FailureCase{"Missing", "/nonexistent/vorn",
                                  "FATAL ERROR> Cannot make a scratch folder in the temporary folder: "},
                      // No folder can be made in it, not even by root.
                      FailureCase{"Unwritable", "/proc",
                                  "FATAL ERROR> Cannot make a scratch folder in /proc: "}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
