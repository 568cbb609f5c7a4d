/*
 * Tests array properties: element texts, handles, ownership, copies and both file formats. Most
 * checks turn an array into a list of texts and compare it whole. For arrays of embedded objects,
 * a Rack holds Slots by value and a Slot owns a Token, so a leak, a double release or a shallow
 * copy shows in the count of live Tokens. The fixtures register the classes before a test makes
 * objects of them.
 */
#include "CF/ClassFactory.h"
#include "support/FormatSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

using namespace PropTest;
using System::TString;

// Classes of the embedded-array tests.
namespace EmbeddedArrays
{

using System::TString;

// Counts its live objects, to tell deep copies and released contents apart.
class Token : public CF::IPropContainer
{
    CF_DECLARE_CLASS(Token, CF::IPropContainer, 0x7E570611)
public:
    ~Token() override { --Live; }
    const int& GetValue() const { return m_Value; }
    void SetValue(const int& value) { m_Value = value; }

    // Shared by all tests of a run, so they compare it with a count taken earlier in the same
    // test, not with 0.
    static int Live;

private:
    int m_Value = 0;
};

int Token::Live = 0;

CF_IMPLEMENT_CLASS_CUSTOM(Token, "Token", 1)
CF_GENERATE_SERIALIZE(Token)
CF_GENERATE_COPY_FROM(Token)

Token::Token() : IPropContainer()
{
    CF::ClassLevel<Token>::ConstructDefaults(*this);
    ++Live;
}

// A copy has to be counted too, since the destructor lowers the count for copies as well.
Token::Token(const Token& source) : IPropContainer(source)
{
    CF::ClassLevel<Token>::ConstructCopy(*this, source);
    ++Live;
}

void Token::Describe(CF::ClassBuilder<Token>& c)
{
    c.Property<CF::PRT_Int>("Value", &Token::GetValue, &Token::SetValue);
}

// An element held by value: a label and an owned token, which it releases when it ends.
class Slot : public CF::IPropContainer
{
    CF_DECLARE_CLASS(Slot, CF::IPropContainer, 0x7E570612)
public:
    // Uses the setter, which destroys the token held.
    ~Slot() override { SetContent(nullptr); }
    const TString& GetLabel() const { return m_Label; }
    void SetLabel(const TString& label) { m_Label = label; }
    Token* const& GetContent() const { return m_Content; }
    // Takes the given token over and destroys the one held before; null just empties the slot.
    void SetContent(Token* const& content)
    {
        // Without this, setting the held token again would destroy it and then keep the dead
        // pointer.
        if (content == m_Content)
            return;
        if (m_Content)
            m_Content->Destruct(true);
        m_Content = content;
    }

private:
    TString m_Label;
    Token* m_Content = nullptr;
};

CF_IMPLEMENT_CLASS(Slot, "Slot", 1)

void Slot::Describe(CF::ClassBuilder<Slot>& c)
{
    c.Property<CF::PRT_String>("Label", &Slot::GetLabel, &Slot::SetLabel, "slot");
    c.Property<CF::PRT_PropContainerPtr>("Content", &Slot::GetContent, &Slot::SetContent);
}

using ArrayOfSlots = CF::ArrayPropertyImpl<Slot, System::Int2Type<CF::PRT_PropContainer>, 0x7E570614>;
// Makes the array class known to the factory for as long as this object lives, here to the end of
// the run.
const CF::ArrayTemplateRegistry<ArrayOfSlots> SlotsRegistry("ArrayOfSlots");

class Rack : public CF::IPropContainer
{
    CF_DECLARE_CLASS(Rack, CF::IPropContainer, 0x7E570613)
public:
    const ArrayOfSlots& GetSlots() const { return m_Slots; }
    void SetSlots(const ArrayOfSlots& slots) { m_Slots = slots; }
    // Gives the array itself, so a test can change it in place where SetSlots would assign a whole
    // new one.
    ArrayOfSlots& Slots() { return m_Slots; }

private:
    ArrayOfSlots m_Slots;
};

CF_IMPLEMENT_CLASS(Rack, "Rack", 1)

void Rack::Describe(CF::ClassBuilder<Rack>& c)
{
    // Brings in the element class together with the rack, so the fixture does not register Slot
    // itself.
    Slot::RegClass();
    c.Property<CF::PRT_PropContainer>("Slots", &Rack::GetSlots, &Rack::SetSlots);
}

} // namespace EmbeddedArrays

namespace
{

class ArrayPropertyTest : public ::testing::Test
{
protected:
    void SetUp() override { RegisterFormatClasses(); }

    // Lets a test compare a whole array in one expectation, whatever its element type.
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
        // Sized first, because an element past the end cannot be set by its index. Old elements
        // beyond the new size are dropped.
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
    // The descriptor is that of the common array base, although the class id is the array's own.
    EXPECT_EQ(points.GetClassDescriptor(), CF::IArrayProperty::GetClassDescriptorStatic());
    EXPECT_EQ(points.GetSize(), 0u);
    EXPECT_TRUE(points.GetIsIndexed());
    EXPECT_STREQ(CF::ClassFactory::Inst().GetClassNameFromId(0xFFFFFF10), "ArrayOfPropContainerPtrs");
    EXPECT_TRUE(CF::ClassFactory::Inst().InheritsFrom(0xFFFFFF00, CF::IArrayProperty::StaticClassId));
    // The registered name has capitals in it: class names are found whatever their case.
    EXPECT_EQ(CF::ClassFactory::Inst().GetClassId("arrayofbools"), 0xFFFFFF00u);

    TextStream dump;
    points.DumpProperties(dump.Stream, "  ", "ignored");
    // The name handed to the dump does not appear in its text.
    EXPECT_EQ(dump.Text(), "  EMPTY\n");
    CF::ArrayOfInts numbers;
    Fill(numbers, {"4", "-1"});
    TextStream numbersDump;
    numbers.DumpProperties(numbersDump.Stream, "", "ignored");
    EXPECT_EQ(numbersDump.Text(), "\nArray of type 1 size 2\n[0] = 4\n[1] = -1\n");
}

TEST_F(ArrayPropertyTest, ResizeEraseAndDefaults)
{
    // The argument is the element default, not a size, so growing the empty array to 3 gives three
    // sevens.
    CF::ArrayOfInts numbers(7);
    numbers.Resize(3);
    EXPECT_EQ(TextsOf(numbers), (Texts{"7", "7", "7"}));
    numbers.Resize(1);
    // Resizing to the present size must change nothing.
    numbers.Resize(1);
    EXPECT_EQ(TextsOf(numbers), (Texts{"7"}));
    Fill(numbers, {"1", "2", "3"});
    // Puts the default into each element and keeps the size.
    numbers.SetDefaults(false);
    EXPECT_EQ(TextsOf(numbers), (Texts{"7", "7", "7"}));

    CF::ArrayOfStrings letters;
    Fill(letters, {"a", "b", "c"});
    letters.Erase("1");
    EXPECT_EQ(TextsOf(letters), (Texts{"a", "c"}));
    // Text without a number is read as index 0, so this removes "a".
    letters.Erase("no number");
    EXPECT_EQ(TextsOf(letters), (Texts{"c"}));
    // Neither index lies in the array of one element, so both calls leave it alone.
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
    // A number is kept, even a negative one, while the name of a constant reads as 0.
    EXPECT_EQ(TextsOf(modes), (Texts{"-3", "0"}));
    CF::ArrayOfClassIds kinds;
    Fill(kinds, {"Widget", "12", "Nothing"});
    // The name of a registered class becomes its id, a number stays as it is, and an unknown name
    // gives 0.
    EXPECT_EQ(TextsOf(kinds), (Texts{"2119630850", "12", "0"}));
    CF::ArrayOfBools switches;
    Fill(switches, {"FALSE", "false", "", "0"});
    // Case matters: "FALSE" is not "false" and so reads as true. An empty text and "0" read as
    // false.
    EXPECT_EQ(TextsOf(switches), (Texts{"true", "false", "false", "false"}));

    // Booleans travel as one byte, whatever the element holds.
    const unsigned char two = 2;
    switches.SetElement(3, &two);
    // Two bytes are offered to show how many are written: the first becomes 1, although 2 went in,
    // and the second must keep its 0xAA.
    unsigned char read[2] = {0xAA, 0xAA};
    switches.GetElement(3, read);
    EXPECT_EQ(read[0], 1);
    EXPECT_EQ(read[1], 0xAA);
}

TEST_F(ArrayPropertyTest, NamesAreIndices)
{
    CF::ArrayOfInts numbers;
    Fill(numbers, {"1", "2", "3"});
    // A plus sign before the index is accepted.
    EXPECT_TRUE(numbers.SetProperty("+2", "5"));
    EXPECT_EQ(TextsOf(numbers), (Texts{"1", "2", "5"}));
    int value = 0;
    // A name without a number means element 0, whose value is 1.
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
    // The array has only 2 elements, yet a handle for index 5 is given.
    CF::PropertyHandle fifth = numbers.FindProperty("5");
    ASSERT_TRUE(fifth);
    EXPECT_STREQ(fifth->GetName(), "5");
    EXPECT_TRUE(fifth->IsArrayElement());
    EXPECT_FALSE(fifth->IsOwnedPointer());
    int value = 0;
    // Reading through a handle past the end must not make the array grow.
    fifth->GetValue(&value);
    EXPECT_EQ(numbers.GetSize(), 2u);
    const int twelve = 12;
    // Writing through it does: the size goes from 2 to 6, and the gap at 2 to 4 gets the default
    // 0.
    fifth->SetValue(&twelve);
    EXPECT_EQ(TextsOf(numbers), (Texts{"10", "11", "0", "0", "0", "12"}));

    // The text the name points to is one per element type.
    CF::PropertyHandle first = numbers.FindProperty("1");
    const char* name = first->GetName();
    // Asking the other handle for its name overwrites the shared text, so the pointer taken before
    // now shows "5".
    fifth->GetName();
    EXPECT_STREQ(name, "5");

    // The elements behind the removed one move down by one place.
    numbers.FindProperty("0")->RemoveElement();
    EXPECT_EQ(TextsOf(numbers), (Texts{"11", "0", "0", "0", "12"}));

    // The leading number counts and ends at the first other character, so "2.5" gives 2. A number
    // in brackets is accepted as well. Without a number at the front the index is 0, even for
    // "Items[4]".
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
    // 65536 and above is refused, as is a negative index. The last value does not fit into 32 bits
    // and must not wrap round to some valid index.
    for (const char* refused : {"-1", "65536", "4294967295", "99999999999"})
        EXPECT_FALSE(numbers.FindProperty(refused)) << refused;

    CF::PropertyMap map = numbers.GetProperties();
    // Five entries, one for each element left after the removal, named by their indices.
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
    // The array takes the object over, so this test does not destroy it itself.
    parts.SetElement(0, dot);
    parts.SetElement(0, dot); // the same object: kept alive
    parts.SetElement(2, Settings::Inst());
    EXPECT_EQ(parts.GetElementContainer(0), dot);
    EXPECT_EQ(parts.GetElementContainer(1), nullptr);
    EXPECT_EQ(crate->GetProp_Int("Parts[0].A"), 4);
    // A path goes on through the element into the object it points to.
    EXPECT_TRUE(crate->FindProperty("Parts[2].Volume"));
    CF::PropertyHandle element = crate->FindProperty("Parts[0]");
    ASSERT_TRUE(element);
    // The opposite of the integer element in ElementHandles: this element owns what it points to.
    EXPECT_TRUE(element->IsOwnedPointer());
    EXPECT_EQ(element->GetContainer(), dot);

    // Copies clone: destroying the copy leaves the first's objects whole.
    auto* copy = static_cast<Crate*>(CF::CloneObject(*crate));
    ASSERT_NE(copy, nullptr);
    // Another address with the same value shows that the object was cloned and not shared.
    EXPECT_NE(copy->Parts().GetElementContainer(0), dot);
    EXPECT_EQ(copy->GetProp_Int("Parts[0].A"), 4);
    EXPECT_EQ(copy->Parts().GetElementContainer(1), nullptr);
    copy->Destruct(true);
    EXPECT_EQ(crate->GetProp_Int("Parts[0].A"), 4);
    // Copying an array onto itself must not destroy the objects that are being copied.
    parts.CopyFrom(parts);
    EXPECT_EQ(parts.GetElementContainer(0), dot);

    TextStream dump;
    parts.DumpProperties(dump.Stream, "", "Parts");
    // Searching backwards from position 0 can only match at the start, so this tests a prefix.
    // What the dump says about the Settings object is left open.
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
    // A null pointer is an element like the others and takes up a place.
    dots.Append(nullptr);
    dots.Append(second);
    EXPECT_EQ(dots.GetElements(), (System::TVector<Dot*>{first, nullptr, second}));

    // The released object lives on with the caller; the array no longer reaches it.
    EXPECT_EQ(dots.Release(0), first);
    EXPECT_EQ(dots.GetElements(), (System::TVector<Dot*>{nullptr, second}));
    EXPECT_EQ(first->GetA(), 1);
    // The size is 2 by now, so index 2 lies past the end.
    EXPECT_EQ(dots.Release(2), nullptr);
    // Null again, but for another reason: element 0 is the null appended above. It is removed,
    // which leaves only the second Dot.
    EXPECT_EQ(dots.Release(0), nullptr);
    EXPECT_EQ(dots.GetSize(), 1u);
    // The array gave the object up, so the test has to destroy it.
    first->Destruct(true);

    // An object of another class is refused, and destroyed, whatever the path it takes.
    TestSupport::LogCapture log;
    dots.SetElement(0, Settings::Inst());
    // The element keeps its old object: the refusal comes before anything is replaced.
    EXPECT_EQ(dots.GetElementContainer(0), second);
    EXPECT_NE(log.Text().find("ERROR> An array element cannot hold an object of class Settings"),
              TString::npos);

    // Value arrays hand the value over.
    CF::ArrayOfStrings letters;
    Fill(letters, {"a", "b"});
    EXPECT_EQ(letters.Release(1), "b");
    // Past the end there is nothing to hand over, so an empty value is returned and the array
    // stays as it is.
    EXPECT_EQ(letters.Release(5), "");
    EXPECT_EQ(TextsOf(letters), (Texts{"a"}));
}

// ---- arrays of embedded objects

using namespace EmbeddedArrays;

// Objects end through Destruct, not through delete, so unique_ptr needs a deleter of its own. It
// does not call the deleter for null.
struct ObjectDeleter
{
    void operator()(CF::IPropContainer* object) const { object->Destruct(true); }
};
using RackPtr = std::unique_ptr<Rack, ObjectDeleter>;

class EmbeddedArrayTest : public ArrayPropertyTest
{
protected:
    void SetUp() override
    {
        // The base fixture registers the shared format classes, which the embedded tests need too.
        ArrayPropertyTest::SetUp();
        Token::RegClass();
        Rack::RegClass();
        ArrayOfSlots::RegClass();
    }

    // A rack whose slots are labelled so, each but the last holding a token of its index.
    static RackPtr MakeRack(std::initializer_list<const char*> labels)
    {
        // Owned from the start, so a failure further on still destroys the rack.
        RackPtr rack(static_cast<Rack*>(Rack::Inst()));
        rack->Slots().Resize(static_cast<unsigned>(labels.size()));
        int index = 0;
        for (const char* label : labels)
        {
            // Sets the label by its path, which tests the way into an embedded element as well.
            rack->SetProp_String(("Slots[" + std::to_string(index) + "].Label").c_str(), label);
            // Leaves the last slot empty, so a rack of two or more has slots with and without a
            // token. Three labels give the tokens 0 and 1.
            if (index + 1 < static_cast<int>(labels.size()))
            {
                auto* token = static_cast<Token*>(Token::Inst());
                token->SetValue(index);
                // The slot owns the token from here on.
                static_cast<Slot*>(rack->Slots().GetElementContainer(index))->SetContent(token);
            }
            ++index;
        }
        return rack;
    }
    // "label:token value" per element, "label:-" without a token.
    static Texts Contents(const ArrayOfSlots& slots)
    {
        Texts texts;
        for (const Slot& slot : slots.GetElements())
            texts.push_back(slot.GetLabel() + ":" +
                            (slot.GetContent() ? TString::FromInt(slot.GetContent()->GetValue()) : "-"));
        return texts;
    }
};

TEST_F(EmbeddedArrayTest, ElementsAreObjectsOfTheArray)
{
    CF::ClassFactory& classes = CF::ClassFactory::Inst();
    EXPECT_STREQ(classes.GetClassNameFromId(0x7E570614), "ArrayOfSlots");
    EXPECT_TRUE(classes.InheritsFrom(0x7E570614, CF::IArrayProperty::StaticClassId));
    std::unique_ptr<CF::IPropContainer, ObjectDeleter> made(classes.Create(0x7E570614));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetClassId(), 0x7E570614u);

    RackPtr rack = MakeRack({"a", "b"});
    EXPECT_EQ(Contents(rack->GetSlots()), (Texts{"a:0", "b:-"}));
    // Growth gives element defaults; paths reach into the elements.
    rack->Slots().Resize(3);
    // The new element carries the default label from Slot's description.
    EXPECT_STREQ(rack->GetProp_String("Slots[2].Label"), "slot");
    CF::PropertyHandle element = rack->FindProperty("Slots[0]");
    ASSERT_TRUE(element);
    EXPECT_EQ(element->GetType(), CF::PRT_PropContainer);
    // The element lies in the array itself, so no pointer is owned, unlike in an array of object
    // pointers.
    EXPECT_FALSE(element->IsOwnedPointer());
    EXPECT_EQ(element->GetContainer(), rack->Slots().GetElementContainer(0));
    CF::IPropContainer* address = nullptr;
    element->GetValue(&address);
    // The value of an embedded element is its address in the array. XMLLoader relies on this to
    // read a record into the element in place.
    EXPECT_EQ(address, &rack->Slots().GetElements()[0]);
    EXPECT_EQ(rack->GetProp_Int("Slots[0].Content.Value"), 0);

    // Values come in as objects of the element class or as their text.
    Slot given = Slot::Default();
    given.SetLabel("given");
    // The array takes a copy: the local object stays the test's own and ends with it.
    rack->Slots().SetElement(2, &given);
    TString text;
    // The text of an element includes the token it owns. Setting it on element 1 therefore turns
    // "b:-" into "a:0", with a token of its own.
    rack->Slots().GetElementString(0, text);
    rack->Slots().SetElementString(1, text);
    EXPECT_EQ(Contents(rack->GetSlots()), (Texts{"a:0", "a:0", "given:-"}));
    Slot fallback = Slot::Default();
    rack->Slots().GetElementDefault(&fallback);
    EXPECT_EQ(fallback.GetLabel(), "slot");

    TextStream dump;
    rack->Slots().DumpProperties(dump.Stream, "", "Slots");
    EXPECT_EQ(dump.Text().rfind("\nArray of type 15 size 3\n[0] = \n\n\tClass Slot\n\t\tLabel = a\n", 0), 0u)
        << dump.Text();
}

TEST_F(EmbeddedArrayTest, CopiesAreDeepAndRemovedElementsReleaseWhatTheyOwn)
{
    const int before = Token::Live;
    {
        RackPtr rack = MakeRack({"a", "b", "c", "d"});
        // Four labels give three tokens, as the last slot stays empty.
        EXPECT_EQ(Token::Live - before, 3);
        RackPtr copy(static_cast<Rack*>(CF::CloneObject(*rack)));
        ASSERT_NE(copy, nullptr);
        // The clone brings three tokens of its own.
        EXPECT_EQ(Token::Live - before, 6);
        copy->SetProp_Int("Slots[0].Content.Value", 9);
        // The 9 went into the copy's token, so the first rack still shows 0.
        EXPECT_EQ(Contents(rack->GetSlots()), (Texts{"a:0", "b:1", "c:2", "d:-"}));
        copy.reset();
        EXPECT_EQ(Token::Live - before, 3);

        // Growth moves the elements to new storage: their tokens come along, none is lost or doubled.
        rack->Slots().Resize(64);
        EXPECT_EQ(Token::Live - before, 3);
        EXPECT_EQ(rack->GetProp_Int("Slots[2].Content.Value"), 2);
        // Drops only elements without a token, so the count stays at 3 until the next step.
        rack->Slots().Resize(4);
        rack->Slots().EraseAt(1);
        EXPECT_EQ(Contents(rack->GetSlots()), (Texts{"a:0", "c:2", "d:-"}));
        // The erased slot "b" took its token along.
        EXPECT_EQ(Token::Live - before, 2);
        rack->Slots().SetDefaults(false);
        EXPECT_EQ(Contents(rack->GetSlots()), (Texts{"slot:-", "slot:-", "slot:-"}));
        // The default slot has no token, so replacing the elements releases the last two.
        EXPECT_EQ(Token::Live - before, 0);
        // The temporary rack ends with this statement, so the array must hold clones of its tokens
        // by then.
        rack->Slots() = MakeRack({"x", "y"})->GetSlots();
        rack->Slots().CopyFrom(rack->Slots());
        EXPECT_EQ(Contents(rack->GetSlots()), (Texts{"x:0", "y:-"}));
    }
    // The rack has left its block, and each token made in the test must be gone with it.
    EXPECT_EQ(Token::Live, before);
}

TEST_F(EmbeddedArrayTest, BothFormatsRoundTripTheElementsAndTheDefault)
{
    // The angle brackets in the second label have to be escaped in the XML form and come back
    // unchanged.
    RackPtr rack = MakeRack({"first", "second <one>", "last"});
    // Setting the array takes its element default too.
    Slot blank = Slot::Default();
    blank.SetLabel("blank");
    // The blank slot becomes the default for new elements; it is not itself an element.
    ArrayOfSlots slots(blank);
    for (const Slot& slot : rack->GetSlots().GetElements())
        slots.Append(slot);
    rack->SetSlots(slots);
    // Taken when the rack and the local array already hold their tokens, so within the loop only
    // the object read back adds to it.
    const int before = Token::Live;
    for (bool binary : {true, false})
    {
        SCOPED_TRACE(binary ? "binary" : "XML");
        std::unique_ptr<CF::IPropContainer, ObjectDeleter> read(binary ? ReadBinary(WriteBinary(*rack))
                                                                       : ReadXML(WriteXML(*rack)));
        auto* copy = dynamic_cast<Rack*>(read.get());
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(Contents(copy->GetSlots()), (Texts{"first:0", "second <one>:1", "last:-"}));
        // Growth shows which default was read back: a default that got lost on the way would give
        // "slot" instead of "blank".
        copy->Slots().Resize(4);
        EXPECT_STREQ(copy->GetProp_String("Slots[3].Label"), "blank");
        // Three labels make two tokens, and the object read back has to own its own pair.
        EXPECT_EQ(Token::Live - before, 2);
    }
    EXPECT_EQ(Token::Live, before);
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
    // Naming the array type does not register it; only a living registry does.
    EXPECT_FALSE(classes.Exists(ArrayOfRocks::StaticClassId));
    {
        // The class is known while this object lives, and the end of the block takes it away.
        CF::ArrayTemplateRegistry<ArrayOfRocks> registry("ArrayOfRocks");
        EXPECT_STREQ(classes.GetClassNameFromId(ArrayOfRocks::StaticClassId), "ArrayOfRocks");
        CF::IPropContainer* rocks = classes.Create(ArrayOfRocks::StaticClassId);
        ASSERT_NE(rocks, nullptr);
        rocks->Destruct(true);
        // Another library's registry of the same id changes nothing, now or when it goes.
        {
            CF::ArrayTemplateRegistry<ArrayOfRocks> later("ArrayOfStones");
        }
        // Still the first name: the second registry has neither replaced the class nor removed it
        // when it ended.
        EXPECT_STREQ(classes.GetClassNameFromId(ArrayOfRocks::StaticClassId), "ArrayOfRocks");
    }
    EXPECT_FALSE(classes.Exists(ArrayOfRocks::StaticClassId));
}

} // namespace
