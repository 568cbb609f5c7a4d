/*
 * Checks the registry that turns the entry names of an enumeration into values and back. The
 * registry is a single instance and keeps what earlier tests registered, so each test registers
 * under an id of its own.
 */
#include "System/EnumsManager.h"
#include "TestSupport/LogCapture.h"

#include <gtest/gtest.h>

using System::EnumsManager;

namespace
{

constexpr std::uint32_t StaticEnumId = 0x96B325DB;

// Libraries register their enumerations from static initialisers, before main runs.
const bool registeredStatically = []
{
    // Runs before main, so Inst must work whatever the order in which static objects are built.
    // The 5 counts the name and value pairs that follow.
    EnumsManager::Inst().RegisterEnum("ClassOrder", StaticEnumId, 5, "EO_BeginUpdate", 0, "EO_DuringUpdate",
                                      1, "EO_EndUpdate", 2, "EO_Limbo", 3, "EO_Last", 4);
    return true;
}();

} // namespace

TEST(EnumsManager, WorksDuringStaticInitialisation)
{
    ASSERT_TRUE(registeredStatically);
    const System::EnumDesc* desc = EnumsManager::Inst().GetEnum(StaticEnumId);
    ASSERT_NE(desc, nullptr);
    EXPECT_EQ(desc->GetName(), "ClassOrder");
    EXPECT_EQ(EnumsManager::Inst().GetValue(StaticEnumId, "EO_Limbo"), 3);
}

TEST(EnumsManager, NamesAndValuesBothWays)
{
    EnumsManager& enums = EnumsManager::Inst();
    // Two entries share the value 12, and PRT_Bool has the lowest value but comes last, so value
    // order and registration order differ.
    enums.RegisterEnum("PropType", 0xB14EC256, 5, "PRT_Mat3", 11, "PRT_Mat4", 12, "PRT_LastBinaryType", 12,
                       "PRT_String", 13, "PRT_Bool", 0);

    // Of two entries with one value, the first registered names it.
    EXPECT_STREQ(enums.GetEnumEntryName(0xB14EC256, 12), "PRT_Mat4");
    EXPECT_STREQ(enums.GetEnumEntryName(0xB14EC256, 0), "PRT_Bool");
    // An unknown value and an unknown enumeration both give null.
    EXPECT_EQ(enums.GetEnumEntryName(0xB14EC256, 99), nullptr);
    EXPECT_EQ(enums.GetEnumEntryName(0x12345678, 0), nullptr);

    EXPECT_EQ(enums.GetValue(0xB14EC256, "PRT_LastBinaryType"), 12);
    EXPECT_EQ(enums.GetValue(0xB14EC256, "PRT_String"), 13);
    // FindValue can tell a missing entry from one whose value is 0; GetValue returns 0 for both.
    int value = -1;
    EXPECT_TRUE(enums.FindValue(0xB14EC256, "PRT_Mat3", value));
    EXPECT_EQ(value, 11);
    // Names match only in their exact case.
    EXPECT_FALSE(enums.FindValue(0xB14EC256, "prt_mat3", value));

    // Entries come in value order, equal values in registration order.
    std::string order;
    for (const auto& entry : enums.GetEnum(0xB14EC256)->GetEntries())
        order += entry.second + " ";
    EXPECT_EQ(order, "PRT_Bool PRT_Mat3 PRT_Mat4 PRT_LastBinaryType PRT_String ");
}

TEST(EnumsManager, UnknownEntryGivesZeroAndAWarning)
{
    EnumsManager& enums = EnumsManager::Inst();
    enums.RegisterEnum("Small", 0x1111, 1, "One", 1);
    TestSupport::LogCapture log;
    EXPECT_EQ(enums.GetValue(0x1111, "Two"), 0);
    EXPECT_EQ(enums.GetValue(0x2222, "One"), 0);
    // The id is logged as eight hex digits.
    EXPECT_TRUE(log.Contains("WARNING> Enumeration 0x00001111 has no entry 'Two'"));
}

TEST(EnumsManager, ArraysAreCopiedAndASecondRegistrationReplaces)
{
    EnumsManager& enums = EnumsManager::Inst();
    const char* names[] = {"No color", "Red", "Green"};
    int values[] = {0, 1, 2};
    enums.RegisterEnumArrays("GameColors", 0x51651651, 3, names, values);
    values[1] = 42; // the caller frees or reuses its arrays
    // Still 1, so the registry holds its own copy of the value.
    EXPECT_EQ(enums.GetValue(0x51651651, "Red"), 1);

    enums.RegisterEnum("GameColors", 0x51651651, 1, "Wind", 5);
    // One entry, not four: the second registration drops the earlier three.
    EXPECT_EQ(enums.GetEnum(0x51651651)->GetEntries().size(), 1u);
    EXPECT_STREQ(enums.GetEnumEntryName(0x51651651, 5), "Wind");
}
