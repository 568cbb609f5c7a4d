/*
 * Checks the packed visibility format from both ends: streams written by hand against
 * System::blz_depack, and PackVisibility's output against the same unpacker. The tests go through
 * Unpack, which surrounds the output with guard bytes, so a write just outside it shows up even
 * where only the result is being tested. The last test covers the two-bit cell values by
 * themselves.
 */
#include "System/BriefLZ.h"
#include "WorldWriter/WorldWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace
{

using Bytes = std::vector<std::uint8_t>;

// Unpacks into an output of `length` bytes with guard bytes on both sides; -1 on failure. The guards
// must stay untouched whatever the stream says.
std::int64_t Unpack(const Bytes& packed, std::uint32_t length, Bytes* out)
{
    // 16 guard bytes, then the output, then 16 more.
    Bytes buffer(length + 32, 0xA5);
    // The packed bytes in a block of their own, so a read past them is the sanitizer's to see.
    std::vector<std::uint8_t> input(packed);
    const std::int64_t written =
        System::blz_depack(input.empty() ? nullptr : input.data(), static_cast<std::uint32_t>(input.size()),
                           buffer.data() + 16, length);
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ(buffer[i], 0xA5) << "before the output";
        EXPECT_EQ(buffer[length + 16 + i], 0xA5) << "past the output";
    }
    // A failure, reported as -1, leaves the result empty instead of forming a range with a
    // negative length.
    if (out)
        out->assign(buffer.begin() + 16, buffer.begin() + 16 + (written > 0 ? written : 0));
    return written;
}

struct HandMade
{
    const char* what;
    Bytes packed;
    Bytes expected;
};

TEST(PackedVisibility, HandMadeStreamsUnpack)
{
    // A control byte n below 0x80 is followed by n + 1 literals. From 0x80 up, the low seven bits
    // plus 3 give a match length, and the offset follows with its low byte first. So 0x82, 1, 0
    // after a single 7 copies five more, and 0x81, 2, 0 after 1, 2 copies four bytes from two
    // back.
    const HandMade cases[] = {
        {"empty stream", {}, {}},
        {"a literal run", {0x02, 'a', 'b', 'c'}, {'a', 'b', 'c'}},
        // Offset 1 copies the byte it has just written, again and again.
        {"a match overlapping its output", {0x00, 7, 0x82, 1, 0}, {7, 7, 7, 7, 7, 7}},
        {"a period of two", {0x01, 1, 2, 0x81, 2, 0}, {1, 2, 1, 2, 1, 2}},
        // 0x7F + 3 + 0xFF + 4 = 389 bytes.
        {"a long match with extension bytes", {0x00, 9, 0xFF, 0xFF, 0x04, 1, 0}, Bytes(390, 9)},
        {"an extension ending at exactly 0", {0x00, 9, 0xFF, 0x00, 1, 0}, Bytes(131, 9)},
    };
    for (const HandMade& c : cases)
    {
        Bytes out;
        // The output has exactly the expected size, so a stream must be able to fill it to the
        // last byte.
        EXPECT_EQ(Unpack(c.packed, static_cast<std::uint32_t>(c.expected.size()), &out),
                  static_cast<std::int64_t>(c.expected.size()))
            << c.what;
        EXPECT_EQ(out, c.expected) << c.what;
    }
}

// The offset of 40 000 is above 32 767, so it would turn negative if the two bytes were read as a
// signed number.
TEST(PackedVisibility, AFarOffsetReachesBackToTheStart)
{
    // 40 000 literal bytes, then 5 bytes copied from the very first ones.
    Bytes original(40000);
    // i * 7 alone would repeat every 256 bytes; adding i / 256 shifts each block, so a copy from a
    // wrong multiple of 256 is noticed.
    for (std::size_t i = 0; i < original.size(); ++i)
        original[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
    Bytes packed;
    // Packs the literals by hand in runs of 128: 312 full ones and a last one of 64.
    for (std::size_t i = 0; i < original.size(); i += 128)
    {
        const std::size_t run = std::min<std::size_t>(128, original.size() - i);
        packed.push_back(static_cast<std::uint8_t>(run - 1));
        packed.insert(packed.end(), original.begin() + i, original.begin() + i + run);
    }
    // 0x82 asks for five bytes, and 40 000 is 0x9C40, stored as 0x40, 0x9C.
    packed.insert(packed.end(), {0x82, 40000 & 0xFF, 40000 >> 8});
    Bytes expected = original;
    expected.insert(expected.end(), original.begin(), original.begin() + 5);
    Bytes out;
    EXPECT_EQ(Unpack(packed, static_cast<std::uint32_t>(expected.size()), &out), 40005);
    EXPECT_EQ(out, expected);
}

TEST(PackedVisibility, ForgedStreamsFailWithoutTouchingOutsideTheOutput)
{
    // Where the offset or a cut is at fault, the length leaves ample room, so running out of
    // output cannot be the cause of the failure. The cut extension, for one, has reached only 1 +
    // 130 + 255 = 386 of 8000 bytes. The long match asks for 127 + 3 + 3 * 255 + 16 = 911 bytes
    // where 600 are allowed.
    const struct
    {
        const char* what;
        Bytes packed;
        std::uint32_t length;
    } cases[] = {
        {"offset 0", {0x00, 1, 0x80, 0, 0}, 8},
        {"offset before the start", {0x00, 1, 0x80, 2, 0}, 8},
        {"a match before any output", {0x80, 1, 0}, 8},
        {"a literal past the output", {0x03, 1, 2, 3, 4}, 3},
        {"a match past the output", {0x00, 1, 0x85, 1, 0}, 4},
        {"a long match past the output", {0x00, 1, 0xFF, 0xFF, 0xFF, 0xFF, 0x10, 1, 0}, 600},
        {"a literal run cut", {0x05, 1, 2}, 8},
        {"a match without its offset", {0x00, 1, 0x81, 1}, 8},
        {"an extension cut", {0x00, 1, 0xFF, 0xFF}, 8000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Unpack(c.packed, c.length, nullptr), -1) << c.what;
}

// The same seed gives the same bytes, so a failure can be repeated.
Bytes RandomVisibility(unsigned bytes, unsigned seed)
{
    std::mt19937 random(seed);
    Bytes visibility(bytes);
    // Long runs of one value, as a cell sees its neighbours and not the far ones.
    for (unsigned i = 0; i < bytes;)
    {
        const unsigned run = 1 + random() % 40;
        // About a third of the runs repeat a random byte. The others are 0x00 or 0xAA, which is
        // four cells of value 0 or four of value 2.
        const auto value = static_cast<std::uint8_t>(random() % 3 == 0 ? random() : (random() % 2) * 0xAA);
        for (unsigned k = 0; k < run && i < bytes; ++k)
            visibility[i++] = value;
    }
    return visibility;
}

TEST(PackedVisibility, PackedArraysComeBackWhole)
{
    std::mt19937 noise(5);
    Bytes incompressible(3000);
    for (std::uint8_t& b : incompressible)
        b = static_cast<std::uint8_t>(noise());
    // The shortest inputs have no room for a match, and the noise leads to long literal runs. 65
    // 535 is the largest size the file's 16-bit field can hold. That input packs to a literal of 2
    // bytes and a match of 65 534, which takes 1 control, 257 extension and 2 offset bytes: 262 in
    // all.
    const Bytes inputs[] = {{},
                            {1},
                            {1, 2},
                            {3, 3, 3},
                            Bytes(65535, 0xFF),
                            RandomVisibility(1171, 1),
                            RandomVisibility(20000, 2),
                            incompressible};
    for (const Bytes& input : inputs)
    {
        const Bytes packed = WorldWriter::PackVisibility(input);
        Bytes out;
        ASSERT_EQ(Unpack(packed, static_cast<std::uint32_t>(input.size()), &out),
                  static_cast<std::int64_t>(input.size()));
        EXPECT_EQ(out, input);
    }
    // Runs pack small.
    EXPECT_LT(WorldWriter::PackVisibility(Bytes(65535, 0xFF)).size(), 300u);
}

// Tries each proper prefix of a packed array, the empty one included, and then the whole stream
// with outputs that are too short.
TEST(PackedVisibility, EveryCutOfAPackedArrayFailsOrStopsShort)
{
    const Bytes input = RandomVisibility(600, 3);
    const Bytes packed = WorldWriter::PackVisibility(input);
    for (std::size_t cut = 0; cut < packed.size(); ++cut)
    {
        const Bytes head(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(cut));
        Bytes out;
        // Passes both for -1, when the cut falls inside a token, and for a smaller count.
        const std::int64_t written = Unpack(head, static_cast<std::uint32_t>(input.size()), &out);
        // A cut between tokens is a shorter stream; it can never give the whole array.
        EXPECT_LT(written, static_cast<std::int64_t>(input.size())) << cut;
        if (written > 0)
        {
            // What was unpacked before the cut must still be the true beginning of the input.
            EXPECT_TRUE(std::equal(out.begin(), out.end(), input.begin())) << cut;
        }
    }
    // Every output length below the array's is too small for it.
    for (std::uint32_t length = 0; length < input.size(); length += 37)
        EXPECT_EQ(Unpack(packed, length, nullptr), -1) << length;
}

TEST(PackedVisibility, SetVisibilityWritesTwoBitsACell)
{
    Bytes visibility(2, 0);
    WorldWriter::SetVisibility(visibility, 0, 1);
    WorldWriter::SetVisibility(visibility, 3, 2);
    WorldWriter::SetVisibility(visibility, 5, 3);
    // Cell 0 adds 0x01 and cell 3 adds 2 << 6 = 0x80. Cell 5 is the second cell of the next byte,
    // so it gives 3 << 2 = 0x0C.
    EXPECT_EQ(visibility[0], 0x81);
    EXPECT_EQ(visibility[1], 0x0C);
    // Writing 0 must clear cell 3's bits and leave cell 0, in the same byte, as it was.
    WorldWriter::SetVisibility(visibility, 3, 0);
    EXPECT_EQ(visibility[0], 0x01);
}

} // namespace
