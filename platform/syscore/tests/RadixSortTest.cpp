/*
 * Compares the ranks from RadixSort with those of std::stable_sort on the same keys, in unsigned
 * and signed order. Ranks are key indices in sorted order, and equal keys must keep their input
 * order. Tests run several sorts on one sorter, so anything left over from an earlier sort would
 * show as a wrong result.
 */
#include "System/RadixSort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

namespace
{

std::vector<std::uint32_t> Ranks(System::RadixSort& sorter, const std::vector<std::uint32_t>& keys,
                                 System::RadixHint hint)
{
    sorter.Sort(keys.data(), static_cast<unsigned>(keys.size()), hint);
    // Copies the ranks out of the sorter, so its next sort cannot change a result already taken.
    return std::vector<std::uint32_t>(sorter.GetRanks(), sorter.GetRanks() + keys.size());
}

// The rank order a stable sort gives.
std::vector<std::uint32_t> Expected(const std::vector<std::uint32_t>& keys, bool isSigned)
{
    std::vector<std::uint32_t> ranks(keys.size());
    std::iota(ranks.begin(), ranks.end(), 0u);
    std::stable_sort(ranks.begin(), ranks.end(),
                     [&](std::uint32_t a, std::uint32_t b) {
                         // 0xFFFFFFFF comes last as an unsigned key, but as a signed one it is -1
                         // and comes before 0.
                         return isSigned ? std::int32_t(keys[a]) < std::int32_t(keys[b]) : keys[a] < keys[b];
                     });
    return ranks;
}

} // namespace

TEST(RadixSort, RanksFollowTheKeysStably)
{
    struct Case
    {
        const char* name;
        std::vector<std::uint32_t> keys;
    };
    // For example, keys {3, 1, 2, 1} give ranks {1, 3, 2, 0}: the two ones stay in input order.
    const Case cases[] = {
        {"one key", {7}},
        {"equal keys keep their order", {5, 5, 5, 5}},
        {"only the low byte differs", {3, 1, 2, 1}},
        {"only the high byte differs", {0x03000000, 0x01000000, 0x02000000}},
        {"mixed bytes", {0x0A0000FF, 0x01FFFFFF, 0x0A000001, 0, 0xFFFFFFFF, 0x0A000001, 0x80000000}},
    };
    System::RadixSort sorter;
    for (const Case& c : cases)
    {
        EXPECT_EQ(Ranks(sorter, c.keys, System::RADIX_UNSIGNED), Expected(c.keys, false)) << c.name;
        EXPECT_EQ(Ranks(sorter, c.keys, System::RADIX_SIGNED), Expected(c.keys, true)) << c.name;
    }
}

TEST(RadixSort, ARandomLayerSortsLikeAStableSortAndTheSorterIsReused)
{
    std::mt19937 random(11);
    System::RadixSort sorter;
    // The count shrinks and then grows past the first, so the sorter must cope with both.
    for (unsigned count : {4096u, 10u, 5000u})
    {
        std::vector<std::uint32_t> keys(count);
        // Few distinct values, so that stability is tested.
        for (std::uint32_t& key : keys)
            key = (random() % 64) << 20 | (random() % 4);
        EXPECT_EQ(Ranks(sorter, keys, System::RADIX_UNSIGNED), Expected(keys, false)) << count;
    }
}

TEST(RadixSort, NothingToSort)
{
    System::RadixSort sorter;
    // A null key pointer is allowed with count 0; the test passes if the call returns.
    sorter.Sort(nullptr, 0, System::RADIX_UNSIGNED);
    SUCCEED();
}
