#include "CF/ClassFactory.h"
#include "support/FormatSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace PropTest;
using System::TString;

namespace
{

class ArrayPropertyTest : public ::testing::Test
{
protected:
    void SetUp() override { RegisterFormatClasses(); }

    static System::TVector<TString> TextsOf(CF::IArrayProperty& array)
    {
        System::TVector<TString> texts;
        for (unsigned index = 0; index < array.GetSize(); ++index)
        {
            TString text;
            array.GetElementString(index, text);
            texts.push_back(text);
        }
        return texts;
    }

    static void Fill(CF::IArrayProperty& array, std::initializer_list<const char*> texts)
    {
        array.Resize(static_cast<unsigned>(texts.size()));
        unsigned index = 0;
        for (const char* text : texts)
            array.SetElementString(index++, text);
    }
};

using Texts = System::TVector<TString>;

TEST_F(ArrayPropertyTest, ClassesAndIdentity)
{
    CF::ArrayOfVec3s points;
    EXPECT_EQ(points.GetClassId(), 0xFFFFFF09u);
    EXPECT_EQ(points.GetBaseId(), 0xA54A65A1u);
    EXPECT_EQ(points.GetClassDescriptor(), CF::IArrayProperty::GetClassDescriptorStatic());
    EXPECT_EQ(points.GetSize(), 0u);
    EXPECT_TRUE(points.GetIsIndexed());
    EXPECT_STREQ(CF::ClassFactory::Inst().GetClassNameFromId(0xFFFFFF10), "ArrayOfPropContainerPtrs");
    EXPECT_TRUE(CF::ClassFactory::Inst().InheritsFrom(0xFFFFFF00, CF::IArrayProperty::StaticClassId));
    EXPECT_EQ(CF::ClassFactory::Inst().GetClassId("arrayofbools"), 0xFFFFFF00u);

    TextStream dump;
    points.DumpProperties(dump.Stream, "  ", "ignored");
    EXPECT_EQ(dump.Text(), "  EMPTY\n");
    CF::ArrayOfInts numbers;
    Fill(numbers, {"4", "-1"});
    TextStream numbersDump;
    numbers.DumpProperties(numbersDump.Stream, "", "ignored");
    EXPECT_EQ(numbersDump.Text(), "\nArray of type 1 size 2\n[0] = 4\n[1] = -1\n");
}

TEST_F(ArrayPropertyTest, ResizeEraseAndDefaults)
{
    CF::ArrayOfInts numbers(7);
    numbers.Resize(3);
    EXPECT_EQ(TextsOf(numbers), (Texts{"7", "7", "7"}));
    numbers.Resize(1);
    numbers.Resize(1);
    EXPECT_EQ(TextsOf(numbers), (Texts{"7"}));
    Fill(numbers, {"1", "2", "3"});
    numbers.SetDefaults(false);
    EXPECT_EQ(TextsOf(numbers), (Texts{"7", "7", "7"}));

    CF::ArrayOfStrings letters;
    Fill(letters, {"a", "b", "c"});
    letters.Erase("1");
    EXPECT_EQ(TextsOf(letters), (Texts{"a", "c"}));
    letters.Erase("no number");
    EXPECT_EQ(TextsOf(letters), (Texts{"c"}));
    letters.Erase("-1");
    letters.EraseAt(5);
    EXPECT_EQ(TextsOf(letters), (Texts{"c"}));
    letters.EraseRange(0, letters.GetSize());
    EXPECT_EQ(letters.GetSize(), 0u);
}

TEST_F(ArrayPropertyTest, ElementTextsByType)
{
    CF::ArrayOfEnums modes;
    Fill(modes, {"-3", "Mode_Fly"});
    EXPECT_EQ(TextsOf(modes), (Texts{"-3", "0"}));
    CF::ArrayOfClassIds kinds;
    Fill(kinds, {"Widget", "12", "Nothing"});
    EXPECT_EQ(TextsOf(kinds), (Texts{"2119630850", "12", "0"}));
    CF::ArrayOfBools switches;
    Fill(switches, {"FALSE", "false", "", "0"});
    EXPECT_EQ(TextsOf(switches), (Texts{"true", "false", "false", "false"}));

    // Booleans travel as one byte, whatever the element holds.
    const unsigned char two = 2;
    switches.SetElement(3, &two);
    unsigned char read[2] = {0xAA, 0xAA};
    switches.GetElement(3, read);
    EXPECT_EQ(read[0], 1);
    EXPECT_EQ(read[1], 0xAA);
}

TEST_F(ArrayPropertyTest, NamesAreIndices)
{
    CF::ArrayOfInts numbers;
    Fill(numbers, {"1", "2", "3"});
    EXPECT_TRUE(numbers.SetProperty("+2", "5"));
    EXPECT_EQ(TextsOf(numbers), (Texts{"1", "2", "5"}));
    int value = 0;
    EXPECT_TRUE(numbers.GetProperty("abc", &value));
    EXPECT_EQ(value, 1);
    // Past the end: answered, and nothing happens.
    EXPECT_TRUE(numbers.SetProperty("9", "5"));
    EXPECT_EQ(numbers.GetSize(), 3u);
}

TEST_F(ArrayPropertyTest, ElementHandles)
{
    CF::ArrayOfInts numbers;
    Fill(numbers, {"10", "11"});
    CF::PropertyHandle fifth = numbers.FindProperty("5");
    ASSERT_TRUE(fifth);
    EXPECT_STREQ(fifth->GetName(), "5");
    EXPECT_TRUE(fifth->IsArrayElement());
    EXPECT_FALSE(fifth->IsOwnedPointer());
    int value = 0;
    fifth->GetValue(&value);
    EXPECT_EQ(numbers.GetSize(), 2u);
    const int twelve = 12;
    fifth->SetValue(&twelve);
    EXPECT_EQ(TextsOf(numbers), (Texts{"10", "11", "0", "0", "0", "12"}));

    // The text the name points to is one per element type.
    CF::PropertyHandle first = numbers.FindProperty("1");
    const char* name = first->GetName();
    fifth->GetName();
    EXPECT_STREQ(name, "5");

    numbers.FindProperty("0")->RemoveElement();
    EXPECT_EQ(TextsOf(numbers), (Texts{"11", "0", "0", "0", "12"}));

    const struct
    {
        const char* path;
        unsigned index;
    } paths[] = {{"2", 2}, {"+2", 2}, {"2.5", 2}, {"", 0}, {"[3]", 3}, {"Items[4]", 0}, {"abc", 0}};
    for (const auto& row : paths)
    {
        CF::PropertyHandle handle = numbers.FindProperty(row.path);
        ASSERT_TRUE(handle) << row.path;
        using IntDesc = CF::ArrayPropertyDesc<int, System::Int2Type<CF::PRT_Int>>;
        EXPECT_EQ(static_cast<IntDesc*>(handle.Get())->GetIndex(), row.index) << row.path;
    }
    for (const char* refused : {"-1", "65536", "4294967295", "99999999999"})
        EXPECT_FALSE(numbers.FindProperty(refused)) << refused;

    CF::PropertyMap map = numbers.GetProperties();
    EXPECT_EQ(map->Properties.size(), 5u);
    EXPECT_EQ(map->Properties.count("4"), 1u);
    EXPECT_EQ(map->Properties.at("4")->GetType(), CF::PRT_Int);
    CF::PropertyList list = numbers.GetOrderedProperties();
    ASSERT_EQ(list->Properties.size(), 5u);
    EXPECT_STREQ(list->Properties[3]->GetName(), "3");
}

TEST_F(ArrayPropertyTest, ObjectPointerArraysOwnTheirObjects)
{
    auto* crate = static_cast<Crate*>(Crate::Inst());
    CF::ArrayOfPropContainerPtrs& parts = crate->Parts();
    parts.Resize(3);
    CF::IPropContainer* dot = Dot::Inst();
    dot->SetProp_Int("A", 4);
    parts.SetElement(0, dot);
    parts.SetElement(0, dot); // the same object: kept alive
    parts.SetElement(2, Settings::Inst());
    EXPECT_EQ(parts.GetElementContainer(0), dot);
    EXPECT_EQ(parts.GetElementContainer(1), nullptr);
    EXPECT_EQ(crate->GetProp_Int("Parts[0].A"), 4);
    EXPECT_TRUE(crate->FindProperty("Parts[2].Volume"));
    CF::PropertyHandle element = crate->FindProperty("Parts[0]");
    ASSERT_TRUE(element);
    EXPECT_TRUE(element->IsOwnedPointer());
    EXPECT_EQ(element->GetContainer(), dot);

    // Copies clone: destroying the copy leaves the first's objects whole.
    auto* copy = static_cast<Crate*>(CF::CloneObject(*crate));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->Parts().GetElementContainer(0), dot);
    EXPECT_EQ(copy->GetProp_Int("Parts[0].A"), 4);
    EXPECT_EQ(copy->Parts().GetElementContainer(1), nullptr);
    copy->Destruct(true);
    EXPECT_EQ(crate->GetProp_Int("Parts[0].A"), 4);
    parts.CopyFrom(parts);
    EXPECT_EQ(parts.GetElementContainer(0), dot);

    TextStream dump;
    parts.DumpProperties(dump.Stream, "", "Parts");
    EXPECT_EQ(dump.Text().rfind(
                  "\nArray of type 16 size 3\n[0] = \n\n\tClass Dot\n\t\tA = 4\n[1] = NULL\n[2] = \n", 0),
              0u)
        << dump.Text();

    // An object handed over for an element past the end is destroyed; defaults destroy them all.
    parts.SetElement(7, Dot::Inst());
    EXPECT_EQ(parts.GetSize(), 3u);
    parts.SetDefaults(false);
    EXPECT_EQ(parts.GetSize(), 3u);
    EXPECT_EQ(parts.GetElementContainer(0), nullptr);
    crate->Destruct(true);
}

TEST_F(ArrayPropertyTest, ReleaseHandsTheElementOver)
{
    // An owner's array of one object class, as an entity keeps its controllers.
    using ArrayOfDots = CF::ArrayPropertyImpl<Dot*, System::Int2Type<CF::PRT_PropContainerPtr>>;
    ArrayOfDots dots;
    auto* first = static_cast<Dot*>(Dot::Inst());
    auto* second = static_cast<Dot*>(Dot::Inst());
    first->SetA(1);
    second->SetA(2);
    dots.Append(first);
    dots.Append(nullptr);
    dots.Append(second);
    EXPECT_EQ(dots.GetElements(), (System::TVector<Dot*>{first, nullptr, second}));

    // The released object lives on with the caller; the array no longer reaches it.
    EXPECT_EQ(dots.Release(0), first);
    EXPECT_EQ(dots.GetElements(), (System::TVector<Dot*>{nullptr, second}));
    EXPECT_EQ(first->GetA(), 1);
    EXPECT_EQ(dots.Release(2), nullptr);
    EXPECT_EQ(dots.Release(0), nullptr);
    EXPECT_EQ(dots.GetSize(), 1u);
    first->Destruct(true);

    // An object of another class is refused, and destroyed, whatever the path it takes.
    TestSupport::LogCapture log;
    dots.SetElement(0, Settings::Inst());
    EXPECT_EQ(dots.GetElementContainer(0), second);
    EXPECT_NE(log.Text().find("ERROR> An array element cannot hold an object of class Settings"),
              TString::npos);

    // Value arrays hand the value over.
    CF::ArrayOfStrings letters;
    Fill(letters, {"a", "b"});
    EXPECT_EQ(letters.Release(1), "b");
    EXPECT_EQ(letters.Release(5), "");
    EXPECT_EQ(TextsOf(letters), (Texts{"a"}));
}

struct Rock
{
    static constexpr System::ClassId ResourceClassId = 0x7E57AE52;
};
using ArrayOfRocks =
    CF::ArrayPropertyImpl<System::ManagedPointer<Rock>, System::Int2Type<CF::PRT_ManagedPtr>>;

TEST_F(ArrayPropertyTest, TheFirstRegistrationOfAnIdStays)
{
    CF::ClassFactory& classes = CF::ClassFactory::Inst();
    EXPECT_FALSE(classes.Exists(ArrayOfRocks::StaticClassId));
    {
        CF::ArrayTemplateRegistry<ArrayOfRocks> registry("ArrayOfRocks");
        EXPECT_STREQ(classes.GetClassNameFromId(ArrayOfRocks::StaticClassId), "ArrayOfRocks");
        CF::IPropContainer* rocks = classes.Create(ArrayOfRocks::StaticClassId);
        ASSERT_NE(rocks, nullptr);
        rocks->Destruct(true);
        // Another library's registry of the same id changes nothing, now or when it goes.
        {
            CF::ArrayTemplateRegistry<ArrayOfRocks> later("ArrayOfStones");
        }
        EXPECT_STREQ(classes.GetClassNameFromId(ArrayOfRocks::StaticClassId), "ArrayOfRocks");
    }
    EXPECT_FALSE(classes.Exists(ArrayOfRocks::StaticClassId));
}

} // namespace
