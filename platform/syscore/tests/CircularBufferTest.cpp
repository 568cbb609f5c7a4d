/*
 * Checks a ring buffer whose index 0 is the oldest element and whose capacity is set at run time.
 * Contents reads through the index operator, so the tests compare the logical order, wherever the
 * elements lie in storage.
 */
#include "System/CircularBuffer.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

std::vector<int> Contents(const System::CircularBuffer<int>& ring)
{
    std::vector<int> values;
    for (unsigned k = 0; k < ring.GetSize(); ++k)
        values.push_back(ring[k]);
    return values;
}

} // namespace

TEST(CircularBuffer, ElementsCountFromTheOldest)
{
    System::CircularBuffer<int> ring(4);
    for (int value : {1, 2, 3})
        ring.PushBack(value);
    EXPECT_EQ(Contents(ring), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(ring.Front(), 1);
    EXPECT_FALSE(ring.IsFull());
}

TEST(CircularBuffer, APushWhenFullOverwritesTheOldest)
{
    System::CircularBuffer<int> ring(4);
    for (int value = 1; value <= 6; ++value)
        ring.PushBack(value);
    EXPECT_TRUE(ring.IsFull());
    EXPECT_EQ(ring.GetSize(), 4u);
    // Six pushes into four places: 5 and 6 have pushed out 1 and 2.
    EXPECT_EQ(Contents(ring), (std::vector<int>{3, 4, 5, 6}));
}

TEST(CircularBuffer, PoppingAndPushingWrapAroundTheStorage)
{
    System::CircularBuffer<int> ring(3);
    for (int value = 1; value <= 3; ++value)
        ring.PushBack(value);
    ring.PopFront();
    ring.PopFront();
    // After two pops only 3 is left, so 4 and 5 go into the freed places and the order runs on
    // past the end of the storage.
    ring.PushBack(4);
    ring.PushBack(5);
    EXPECT_EQ(Contents(ring), (std::vector<int>{3, 4, 5}));
    ring.PopFront();
    ring.PopFront();
    ring.PopFront();
    EXPECT_TRUE(ring.IsEmpty());
    ring.PopFront(); // nothing to drop
    EXPECT_TRUE(ring.IsEmpty());
    ring.PushBack(6);
    EXPECT_EQ(Contents(ring), (std::vector<int>{6}));
}

TEST(CircularBuffer, ThePushedSlotIsTheOneThatIsRead)
{
    System::CircularBuffer<int> ring(2);
    *ring.PushBack() = 7;
    *ring.PushBack() = 8;
    *ring.PushBack() = 9; // takes the slot of 7
    EXPECT_EQ(Contents(ring), (std::vector<int>{8, 9}));
}

TEST(CircularBuffer, ANewCapacityEmptiesIt)
{
    System::CircularBuffer<int> ring(2);
    ring.PushBack(1);
    ring.PushBack(2);
    // The elements are not carried over, even to a larger capacity.
    ring.SetCapacity(5);
    EXPECT_TRUE(ring.IsEmpty());
    EXPECT_EQ(ring.GetCapacity(), 5u);
    ring.PushBack(3);
    EXPECT_EQ(Contents(ring), (std::vector<int>{3}));
    // Clear drops the elements but keeps the capacity.
    ring.Clear();
    EXPECT_TRUE(ring.IsEmpty());
    EXPECT_EQ(ring.GetCapacity(), 5u);
}

TEST(CircularBuffer, CapacityZeroHoldsNothing)
{
    System::CircularBuffer<int> ring;
    // With no capacity there is no slot to hand out, so a caller that writes through the result
    // must check it for null.
    EXPECT_EQ(ring.PushBack(), nullptr);
    ring.PushBack(1);
    EXPECT_TRUE(ring.IsEmpty());
    // Size 0 equals capacity 0: empty and full at once.
    EXPECT_TRUE(ring.IsFull());
    ring.PopFront();
    EXPECT_EQ(ring.GetSize(), 0u);
}
