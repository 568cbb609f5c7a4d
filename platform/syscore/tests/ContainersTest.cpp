/*
 * Checks which insertions a map accepts, in what order entries are visited and what an erase
 * leaves.
 */
#include "System/TMap.h"
#include "System/TString.h"
#include "System/TVector.h"

#include <gtest/gtest.h>

using System::TString;

TEST(TMap, InsertionNeverOverwrites)
{
    System::TMap<unsigned, TString> map;
    EXPECT_TRUE(map.insert({7, "first"}).second);
    EXPECT_FALSE(map.insert({7, "second"}).second);
    EXPECT_FALSE(map.emplace(7, "third").second);
    EXPECT_EQ(map[7], "first");
    EXPECT_EQ(map.size(), 1u);
}

TEST(TMap, IteratesInUnsignedKeyOrder)
{
    // Compared as signed numbers, the two keys from 0x80000000 up would come before 0.
    System::TMap<unsigned, int> map{{0xFFFFFFFFu, 3}, {1, 1}, {0x80000000u, 2}, {0, 0}};
    int expected = 0;
    for (const auto& entry : map)
        EXPECT_EQ(entry.second, expected++);
}

TEST(TMultiMap, EqualKeysKeepInsertionOrder)
{
    System::TMultiMap<unsigned, TString> map;
    // Key 2 comes three times with other keys between, and x, z, w must keep that order.
    const std::pair<unsigned, const char*> inserted[] = {{2, "x"}, {1, "y"}, {2, "z"},
                                                         {3, "u"}, {2, "w"}, {1, "v"}};
    for (const auto& entry : inserted)
        map.insert({entry.first, entry.second});
    TString order;
    for (const auto& entry : map)
        order += TString::FromUInt(entry.first) + entry.second + " ";
    EXPECT_EQ(order, "1y 1v 2x 2z 2w 3u ");
}

TEST(TVector, EraseKeepsTheOrderOfTheRest)
{
    System::TVector<int> values{0, 1, 2, 3, 4, 5};
    values.erase(values.begin() + 1, values.begin() + 3);
    // The first erase leaves 0, 3, 4, 5, so index 2 is now the 4.
    values.erase(values.begin() + 2);
    EXPECT_EQ(values, (System::TVector<int>{0, 3, 5}));
}
