/*
 * Checks that an id finds its object only while that entry is in the table. A reused slot gets a
 * new generation, so ids of earlier entries stay dead. The table holds the caller's pointers
 * without owning them, which is why the tests can add addresses of locals.
 */
#include "System/SlotTable.h"

#include <gtest/gtest.h>

using System::EntityId;

TEST(SlotTable, LiveIdsResolveAndDeadOnesDoNot)
{
    System::SlotTable<int> table;
    int a = 1, b = 2, c = 3;
    const EntityId idA = table.Add(&a);
    const EntityId idB = table.Add(&b);
    EXPECT_NE(idA, 0u);
    EXPECT_NE(idA, idB);
    EXPECT_EQ(table.Get(idA), &a);
    EXPECT_EQ(table.Get(idB), &b);

    EXPECT_EQ(table.Remove(idA), &a);
    EXPECT_EQ(table.Get(idA), nullptr);
    EXPECT_EQ(table.Remove(idA), nullptr);

    // The slot is used again under a new generation: the old id stays dead.
    const EntityId idC = table.Add(&c);
    EXPECT_NE(idC, idA);
    EXPECT_EQ(table.Get(idA), nullptr);
    EXPECT_EQ(table.Get(idC), &c);
    // Removing by the old id must not take out c, which now sits in the same slot.
    EXPECT_EQ(table.Remove(idA), nullptr);
    EXPECT_EQ(table.Get(idC), &c);
}

TEST(SlotTable, ForgedIdsResolveToNothing)
{
    System::SlotTable<int> table;
    int value = 0;
    const EntityId id = table.Add(&value);
    // Zero, near misses of the real id in low, middle and top bits, all ones, and an address cast
    // to an id.
    const EntityId forged[] = {0u,
                               id + 1,
                               id ^ 0x80000000u,
                               id + (1u << 20),
                               0xFFFFFFFFu,
                               static_cast<EntityId>(reinterpret_cast<std::uintptr_t>(&value))};
    for (EntityId bad : forged)
    {
        SCOPED_TRACE(bad);
        EXPECT_EQ(table.Get(bad), nullptr);
        EXPECT_EQ(table.Remove(bad), nullptr);
    }
    // The failed removals must have left the real entry in place.
    EXPECT_EQ(table.Get(id), &value);
}

TEST(SlotTable, AReusedSlotNeverRepeatsARecentId)
{
    System::SlotTable<int> table;
    int value = 0;
    std::vector<EntityId> seen;
    // At most one entry is live at a time, so slots come round again quickly, and still no id may
    // repeat within 1000 passes.
    for (int i = 0; i < 1000; ++i)
    {
        const EntityId id = table.Add(&value);
        EXPECT_EQ(std::count(seen.begin(), seen.end(), id), 0);
        seen.push_back(id);
        table.Remove(id);
    }
}
