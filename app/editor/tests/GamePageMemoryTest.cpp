// The play page's memory lines around level loading and unloading: their order and texts, the usage of
// each allocator with its share in floating point, and the differences between the records.
#include "System/MemoryAllocator.h"
#include "TestSupport/LogCapture.h"
#include "Vorn/GamePage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using Vorn::GamePage;

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    // A line feed that ends the text adds no empty last line, so "a\nb\n" gives two lines and the
    // line counts expected below are exact.
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The used bytes of "\tMemN : used/total (p%)".
unsigned UsedOf(const std::string& line)
{
    unsigned index = 0;
    unsigned used = 0;
    unsigned total = 0;
    float percent = 0.0f;
    // Fewer than four converted fields fails the test with the line shown, and the fields not
    // reached keep their zeros, so the helper still returns a defined value.
    EXPECT_EQ(std::sscanf(line.c_str(), "\tMem%u : %u/%u (%f%%)", &index, &used, &total, &percent), 4)
        << line;
    // The product is taken in double, so a large usage can't wrap in unsigned arithmetic, and an
    // empty allocator expects 0 instead of a division by zero. The tolerance below admits a
    // percentage rounded to one decimal, which is off by at most 0.05.
    const double expected = total ? used * 100.0 / total : 0.0;
    EXPECT_NEAR(percent, expected, 0.051) << line;
    return used;
}

double KiloOf(const std::string& line)
{
    unsigned index = 0;
    double kilo = 0.0;
    EXPECT_EQ(std::sscanf(line.c_str(), "\t\tMem%u : %lf Ko", &index, &kilo), 2) << line;
    return kilo;
}

// One log of the four: its title, the two usage lines, a heading and two difference lines (and, for the
// end of unloading, a second heading and pair).
struct Block
{
    std::vector<std::string> Lines;
    unsigned Used(unsigned allocator) const { return UsedOf(Lines[1 + allocator]); }
    double Kilo(unsigned pair, unsigned allocator) const { return KiloOf(Lines[4 + 3 * pair + allocator]); }
};

Block Logged(void (*log)(), size_t lineCount)
{
    TestSupport::LogCapture capture;
    log();
    Block block{Lines(capture.Text())};
    EXPECT_EQ(block.Lines.size(), lineCount) << capture.Text();
    // A log of the wrong length has already failed the test. Padding it with empty strings keeps
    // the fixed indices of Used and Kilo in range, so the test goes on to report further
    // mismatches.
    if (block.Lines.size() != lineCount)
        block.Lines.resize(lineCount);
    return block;
}

// Both counts become double before the subtraction, since an unsigned difference would wrap when
// usage falls: from 5000 to 1000 gives -4.0. A Ko here is 1000 bytes, not 1024.
double Difference(unsigned to, unsigned from)
{
    return (static_cast<double>(to) - static_cast<double>(from)) / 1000.0;
}

TEST(GamePageMemory, EachLogHasItsLinesAndDifferencesBetweenItsRecords)
{
    // The five logs must run in this order, as each difference refers to a record left by an
    // earlier one. The difference in this first log goes unchecked, because its reference was
    // recorded before the test.
    const Block firstBegin = Logged(&GamePage::LogBeginLevelLoading, 6);
    System::MemoryAllocator& allocator = System::MemoryAllocator::GetAllocator(0);
    std::vector<void*> kept;
    for (int i = 0; i < 64; ++i)
        kept.push_back(allocator.Allocate(4096));
    const Block endLoading = Logged(&GamePage::LogEndLevelLoading, 6);
    const Block beginUnloading = Logged(&GamePage::LogBeginLevelUnloading, 6);
    for (void* block : kept)
        allocator.Free(block);
    // The blocks were freed after the previous log, so their release falls into this log's first
    // difference.
    const Block endUnloading = Logged(&GamePage::LogEndLevelUnloading, 9);
    const Block secondBegin = Logged(&GamePage::LogBeginLevelLoading, 6);

    const struct
    {
        const Block* Log;
        const char* Title;
        const char* Heading;
    } titles[] = {
        {&firstBegin, "### Begin level loading ###", "\tDifference with previous level:"},
        {&endLoading, "### End level loading ###", "\tLoading memory usage:"},
        {&beginUnloading, "### Begin level unloading ###", "\tLevel memory usage:"},
        {&endUnloading, "### End level unloading ###", "\tUnloading memory usage:"},
        {&secondBegin, "### Begin level loading ###", "\tDifference with previous level:"},
    };
    for (const auto& entry : titles)
    {
        EXPECT_EQ(entry.Log->Lines[0], entry.Title);
        EXPECT_EQ(entry.Log->Lines[1].substr(0, 7), "\tMem1 :");
        EXPECT_EQ(entry.Log->Lines[2].substr(0, 7), "\tMem2 :");
        EXPECT_EQ(entry.Log->Lines[3], entry.Heading);
    }
    EXPECT_EQ(endUnloading.Lines[6], "\tDifference with memory used before level loading:");

    for (unsigned i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_NEAR(endLoading.Kilo(0, i), Difference(endLoading.Used(i), firstBegin.Used(i)), 0.006);
        EXPECT_NEAR(beginUnloading.Kilo(0, i), Difference(beginUnloading.Used(i), endLoading.Used(i)), 0.006);
        EXPECT_NEAR(endUnloading.Kilo(0, i), Difference(endUnloading.Used(i), beginUnloading.Used(i)), 0.006);
        EXPECT_NEAR(endUnloading.Kilo(1, i), Difference(endUnloading.Used(i), firstBegin.Used(i)), 0.006);
        // The next level's beginning is compared with the previous beginning, not with the end of
        // unloading.
        EXPECT_NEAR(secondBegin.Kilo(0, i), Difference(secondBegin.Used(i), firstBegin.Used(i)), 0.006);
    }
    // The blocks kept while loading show, and their release gives a negative difference.
    EXPECT_GE(endLoading.Used(0), firstBegin.Used(0) + 64 * 4096);
    // 64 blocks of 4096 bytes are 262.144 Ko, so the difference must lie below -261.644. The half
    // Ko leaves room for other small changes in usage.
    EXPECT_LT(endUnloading.Kilo(0, 0), -64 * 4.096 + 0.5);
}

} // namespace
