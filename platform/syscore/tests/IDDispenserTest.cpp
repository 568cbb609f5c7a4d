/*
 * Checks that IDDispenser keeps a separate counter for each range and can also turn a text into a
 * fixed id. The tests share one instance, so each resets the ranges it counts in first.
 */
#include "System/IDDispenser.h"

#include <gtest/gtest.h>

using System::IDDispenser;

TEST(IDDispenser, EachRangeCountsOnItsOwn)
{
    IDDispenser& ids = IDDispenser::CreateInst();
    EXPECT_EQ(&ids, &IDDispenser::Inst());
    ids.Reset(5, 1);
    ids.Reset(6, 100);
    EXPECT_EQ(ids.GetDynamicId(5), 1u);
    EXPECT_EQ(ids.GetDynamicId(5), 2u);
    EXPECT_EQ(ids.GetDynamicId(6), 100u);
    // GetValue shows the next id without taking it: after 1 and 2 were given it is 3.
    EXPECT_EQ(ids.GetValue(5), 3);
    EXPECT_EQ(ids.GetValue(6), 101);
}

TEST(IDDispenser, ResetSetsTheNextIdAndNeverGivesZero)
{
    IDDispenser& ids = IDDispenser::Inst();
    // The counter is signed but the id is unsigned: -1048576 is -0x100000, which reads as
    // 0xFFF00000.
    ids.Reset(1, -1048576);
    EXPECT_EQ(ids.GetDynamicId(1), 0xFFF00000u);
    EXPECT_EQ(ids.GetValue(1), -1048575);

    ids.Reset(2, -1);
    EXPECT_EQ(ids.GetDynamicId(2), 0xFFFFFFFFu);
    EXPECT_EQ(ids.GetDynamicId(2), 1u); // 0 means no entity: it is passed over
    ids.Reset(2, 0);
    EXPECT_EQ(ids.GetDynamicId(2), 1u);
}

TEST(IDDispenser, FromStringIsAFixedIdOfTheText)
{
    const System::EntityId a = IDDispenser::FromString("~/templates/bouncer.tpl");
    EXPECT_EQ(a, IDDispenser::FromString("~/templates/bouncer.tpl"));
    // Upper and lower case count as different text, so a path must be spelled the same way
    // everywhere to give one id.
    EXPECT_NE(a, IDDispenser::FromString("~/Templates/bouncer.tpl"));
    EXPECT_NE(a, IDDispenser::FromString("~/templates/bouncer.tp"));
    EXPECT_NE(IDDispenser::FromString(""), 0u);
    EXPECT_EQ(IDDispenser::FromString("a"), 0xE40C292Cu); // 32-bit FNV-1a, stable across runs and builds
}
