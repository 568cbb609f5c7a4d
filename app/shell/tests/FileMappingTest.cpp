/*
 * Checks a mapping from names to files and ids, and its registration as an enumeration in a shared
 * registry. Entries added with -1 draw ids from a counter, lookups go by name or id, and iteration
 * runs in name order while the default stays with the first entry added. RegisterAsEnum hands the
 * present entries to the registry under a numeric id, and Registered reads them back as text. The
 * tests use different enumeration ids, so none reads another's registration.
 */
#include "System/EnumsManager.h"
#include "Vorn/FileMapping.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using Vorn::FileMapping;

// The registered enumeration as "name=value" in its registry order (by value).
std::vector<std::string> Registered(std::uint32_t enumId)
{
    std::vector<std::string> entries;
    const System::EnumDesc* desc = System::EnumsManager::Inst().GetEnum(enumId);
    // The marker keeps an id nobody registered apart from an enumeration registered without
    // entries, which gives an empty list.
    if (!desc)
        return {"<none>"};
    for (const auto& entry : desc->GetEntries())
        entries.push_back(entry.second + "=" + std::to_string(entry.first));
    return entries;
}

TEST(FileMapping, TheFirstEntryIsTheDefaultEvenWhenALaterOneSortsFirst)
{
    FileMapping mapping;
    EXPECT_EQ(mapping.GetDefaultName(), "");
    mapping.AddMapping("space", "scenes/space.xml", -1);
    mapping.AddMapping("ice", "scenes/ice.xml", -1);
    EXPECT_EQ(mapping.GetDefaultName(), "space");
    EXPECT_EQ(mapping.GetEntries().begin()->first, "ice");
}

TEST(FileMapping, IdsComeFromTheCounterUnlessGiven)
{
    FileMapping mapping;
    mapping.SetName("Test");
    mapping.AddMapping("b", "b.file", -1);
    mapping.AddMapping("a", "a.file", -1);
    mapping.AddMapping("b", "other.file", -1); // refused, yet it takes id 2
    mapping.AddMapping("c", "c.file", -1);
    mapping.AddMapping("x", "x.file", 5);
    // The counter stands at 4 here: b, a, the refused b and c took 0 to 3, and x brought its own
    // 5.
    mapping.AddMapping("y", "y.file", -1);
    ASSERT_NE(mapping.FindEntry("b"), nullptr);
    EXPECT_EQ(mapping.FindEntry("b")->File, "b.file");
    EXPECT_EQ(mapping.FindEntry("b")->Id, 0);
    EXPECT_EQ(mapping.FindEntry("a")->Id, 1);
    EXPECT_EQ(mapping.FindEntry("c")->Id, 3);
    EXPECT_EQ(mapping.FindEntry("x")->Id, 5);
    EXPECT_EQ(mapping.FindEntry("y")->Id, 4) << "an explicit id does not move the counter";
    EXPECT_TRUE(mapping.HasMapping("x"));
    EXPECT_FALSE(mapping.HasMapping("z"));
}

TEST(FileMapping, LookUpsByIdTakeTheFirstNameInOrder)
{
    FileMapping mapping;
    mapping.AddMapping("zeta", "z.file", 7);
    mapping.AddMapping("alpha", "a.file", 7);
    // Both entries keep id 7, so a lookup has to choose: alpha wins because it sorts before zeta,
    // though it was added second.
    ASSERT_NE(mapping.GetNameById(7), nullptr);
    EXPECT_EQ(*mapping.GetNameById(7), "alpha");
    EXPECT_EQ(*mapping.GetFileById(7), "a.file");
    EXPECT_EQ(mapping.GetNameById(8), nullptr);
    EXPECT_EQ(mapping.GetFileById(8), nullptr);
}

TEST(FileMapping, TheEnumerationListsNamesInSignedByteOrder)
{
    FileMapping mapping;
    mapping.SetName("Background");
    // "\xE9" is negative as a signed byte: it sorts before every ASCII letter; "ab" after its prefix "a".
    const char* names[] = {"b", "ab", "a", "\xE9t\xE9", "B"};
    // Ids follow the order of this list, so b gets 0 and B gets 4, while iteration follows the
    // names.
    for (const char* name : names)
        mapping.AddMapping(name, "file", -1);
    std::vector<std::string> order;
    for (const auto& entry : mapping.GetEntries())
        order.push_back(entry.first);
    EXPECT_EQ(order, (std::vector<std::string>{"\xE9t\xE9", "B", "a", "ab", "b"}));

    mapping.RegisterAsEnum(0x0F516165);
    // The registry keeps entries by value: equal values show the order they were registered in.
    FileMapping shared;
    shared.SetName("Shared");
    for (const char* name : names)
        shared.AddMapping(name, "file", 7);
    shared.RegisterAsEnum(0x5E11A0E0);
    EXPECT_EQ(Registered(0x5E11A0E0), (std::vector<std::string>{"\xE9t\xE9=7", "B=7", "a=7", "ab=7", "b=7"}));
    const System::EnumDesc* desc = System::EnumsManager::Inst().GetEnum(0x0F516165);
    ASSERT_NE(desc, nullptr);
    EXPECT_EQ(desc->GetName(), "Background");
    // Starts at -1, which no entry holds, so the 3 below can only come from the lookup.
    int value = -1;
    ASSERT_TRUE(System::EnumsManager::Inst().FindValue(0x0F516165, "\xE9t\xE9", value));
    EXPECT_EQ(value, 3);
    EXPECT_EQ(Registered(0x0F516165), (std::vector<std::string>{"b=0", "ab=1", "a=2", "\xE9t\xE9=3", "B=4"}));
}

TEST(FileMapping, EntriesAddedAfterRegistrationAreNotRegistered)
{
    FileMapping mapping;
    mapping.SetName("Music");
    mapping.AddMapping("b", "b.ogg", -1);
    mapping.AddMapping("a", "a.ogg", -1);
    mapping.RegisterAsEnum(0x0D516165);
    // Registration took the entries as they stood, so c joins the mapping with id 2 but does not
    // reach the enumeration.
    mapping.AddMapping("c", "c.ogg", -1);
    EXPECT_EQ(Registered(0x0D516165), (std::vector<std::string>{"b=0", "a=1"}));

    FileMapping empty;
    empty.SetName("Light");
    empty.RegisterAsEnum(0x0D516167);
    EXPECT_EQ(Registered(0x0D516167), std::vector<std::string>{});
}

} // namespace
