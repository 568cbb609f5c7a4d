/*
 * Tests property descriptors directly, below the level of handles: each call names the object it
 * works on. The tests cover sizes and byte order, equality, texts, defaults, and the form in which
 * each type passes its value through an untyped pointer. That form differs by type, and a wrong
 * one would not be caught by the compiler. Two gadgets serve as the sides of comparisons and
 * copies and are created afresh for each test.
 */
#include "CF/PropContainer.h"
#include "CF/PropType.h"
#include "support/TestClasses.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

using namespace PropTest;

namespace
{

class PropertyDescTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterTestClasses();
        a = static_cast<Gadget*>(Gadget::Inst());
        b = static_cast<Gadget*>(Gadget::Inst());
    }
    void TearDown() override
    {
        a->Destruct(true);
        b->Destruct(true);
    }

    // Searches the table of Gadget, whose keys are lower case, and returns a descriptor that is
    // bound to no object.
    static const CF::IPropertyJoinDesc* Desc(const char* lowerCaseName)
    {
        return Gadget::GetPropertyDescriptor()->Find(lowerCaseName);
    }

    Gadget* a = nullptr;
    Gadget* b = nullptr;
};

// Files and texts give an enum property any 32-bit number: only an enumeration fixed to std::int32_t
// holds every one as a value.
enum UnfixedEnum
{
    // With 0 as its one enumerator and no fixed type, this enum has the value range 0 to 1 in C++,
    // and converting a 7 to it is undefined.
    Unfixed_A
};
enum FixedEnum : std::int32_t
{
    Fixed_A
};
enum WideEnum : std::int64_t
{
    Wide_A
};
enum class ScopedEnum
{
    // An enum class without a stated type has int underneath, so it counts as fixed.
    Scoped_A
};
static_assert(CF::IsEnumPropertyValue<FixedEnum>() && CF::IsEnumPropertyValue<ScopedEnum>() &&
              CF::IsEnumPropertyValue<int>());
static_assert(!CF::IsEnumPropertyValue<UnfixedEnum>() && !CF::IsEnumPropertyValue<WideEnum>() &&
              !CF::IsEnumPropertyValue<unsigned>());

TEST(PropType, SizesAndByteOrder)
{
    // Indexed by type number: 0 is bool with one byte and 12 is the matrix with 64. A new type
    // needs an entry at its own place.
    const unsigned sizes[] = {1,  4,  4,  4,  4,          4,          4,          16, 8,
                              16, 16, 48, 64, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 4};
    for (int type = 0; type < CF::PRT_Last; ++type)
        EXPECT_EQ(CF::GetPropSize(static_cast<CF::PropType>(type)), sizes[type]) << type;
    EXPECT_EQ(CF::GetPropSize(CF::PRT_Last), 0u);

    unsigned char bytes[64];
    for (int i = 0; i < 64; ++i)
        bytes[i] = static_cast<unsigned char>(i);
    for (int type = 0; type < CF::PRT_Last; ++type)
    {
        unsigned char value[64];
        std::memcpy(value, bytes, sizeof(value));
        CF::ReversePropEndianness(value, static_cast<CF::PropType>(type));
        // Bool has one byte and nothing to swap, and the types after the last binary one are left
        // alone. All 64 bytes differ, so a swap cannot go unnoticed.
        const bool swapped = type >= CF::PRT_Int && type <= CF::PRT_LastBinaryType;
        EXPECT_EQ(std::memcmp(value, bytes, sizeof(value)) != 0, swapped) << type;
        CF::ReversePropEndianness(value, static_cast<CF::PropType>(type));
        EXPECT_EQ(std::memcmp(value, bytes, sizeof(value)), 0) << type;
    }
    unsigned char vec2[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    CF::ReversePropEndianness(vec2, CF::PRT_Vec2);
    // Each four-byte word is reversed in its own place; the two floats do not change places.
    const unsigned char expected[8] = {4, 3, 2, 1, 8, 7, 6, 5};
    EXPECT_EQ(std::memcmp(vec2, expected, 8), 0);
    unsigned char mat4[65] = {};
    // A guard byte just behind the 64 bytes of the matrix, which must survive the swap.
    mat4[64] = 0xAA;
    CF::ReversePropEndianness(mat4, CF::PRT_Mat4); // sixteen words and no more
    EXPECT_EQ(mat4[64], 0xAA);
}

TEST_F(PropertyDescTest, TypedEquality)
{
    struct Row
    {
        const char* property;
        void (*setA)(Gadget&);
        void (*setB)(Gadget&);
        bool equal;
    };
    // A NaN differs even from itself, so a property holding one never counts as unchanged here.
    // Floats and Vec2 compare as numbers, which makes 0 and -0 equal.
    const Row rows[] = {
        {"speed", [](Gadget& g) { g.SetSpeed(0.0f); }, [](Gadget& g) { g.SetSpeed(-0.0f); }, true},
        {"speed", [](Gadget& g) { g.SetSpeed(std::nanf("")); }, [](Gadget& g) { g.SetSpeed(std::nanf("")); },
         false},
        {"count", [](Gadget& g) { g.SetCount(2); }, [](Gadget& g) { g.SetCount(3); }, false},
        {"name", [](Gadget& g) { g.SetName("a"); }, [](Gadget& g) { g.SetName("A"); }, false},
        {"offset",
         [](Gadget& g) {
             g.SetOffset({0.0f, 1.0f});
         },
         [](Gadget& g) {
             g.SetOffset({-0.0f, 1.0f});
         },
         true},
        // Vectors of four words compare all 16 bytes: the padding and the sign of zero count.
        {"position",
         [](Gadget& g)
         {
             Math::Vec3 v(1.0f, 2.0f, 3.0f);
             v.w = 1.0f;
             g.SetPosition(v);
         },
         [](Gadget& g) { g.SetPosition(Math::Vec3(1.0f, 2.0f, 3.0f)); }, false},
        {"plane",
         [](Gadget& g) {
             g.SetPlane({0.0f, 0, 0, 0});
         },
         [](Gadget& g) {
             g.SetPlane({-0.0f, 0, 0, 0});
         },
         false},
        {"child", [](Gadget&) {}, [](Gadget&) {}, true},
    };
    for (const Row& row : rows)
    {
        // The gadgets are not reset between rows. That does no harm, as each row sets and compares
        // a single property.
        row.setA(*a);
        row.setB(*b);
        EXPECT_EQ(Desc(row.property)->IsEqual(a, b), row.equal) << row.property;
    }
}

TEST_F(PropertyDescTest, ManagedPointersCompareByBeingSet)
{
    FakeMeshManager meshes;
    a->SetProperty("Mesh", "rock");
    EXPECT_FALSE(Desc("mesh")->IsEqual(a, b));
    b->SetProperty("Mesh", "stone");
    EXPECT_TRUE(Desc("mesh")->IsEqual(a, b)); // different resources, both set
    System::TString name;
    Desc("mesh")->GetValueString(a, name);
    EXPECT_EQ(name, "rock");

    // The generic value form is the address of the object's own managed pointer.
    System::IManagedPointer* pointer = nullptr;
    Desc("mesh")->GetValue(a, &pointer);
    EXPECT_EQ(pointer, &a->GetMesh());
    // Both directions pass the address of a pointer variable here, unlike an object pointer, which
    // SetValue takes directly.
    Desc("mesh")->SetValue(b, &pointer);
    Desc("mesh")->GetValueString(b, name);
    EXPECT_EQ(name, "rock");
    a->SetProperty("Mesh", "NULL");
    b->SetProperty("Mesh", "NULL");
    // Both gadgets outlive the local manager, so they let go of their resources before it goes,
    // and none may remain.
    EXPECT_EQ(meshes.InstanceCount(), 0u);
}

TEST_F(PropertyDescTest, EnumPropertiesTakeNumbersAndEntryNames)
{
    // Each row asks for a different mode than the one before, so a text that was ignored would
    // show.
    const struct
    {
        const char* text;
        GadgetMode mode;
    } rows[] = {{"Mode_Fly", Mode_Fly}, {"0", Mode_Idle}, {"1", Mode_Run}, {"Mode_Idle", Mode_Idle}};
    for (const auto& row : rows)
    {
        a->SetProperty("Mode", row.text);
        EXPECT_EQ(a->GetMode(), row.mode) << row.text;
    }
    a->SetMode(Mode_Fly);
    EXPECT_STREQ(a->GetProp_String("Mode"), "2"); // written as a number
}

TEST_F(PropertyDescTest, TextsThatDoNotParseGiveTheFallback)
{
    const struct
    {
        const char* property;
        const char* text;
        const char* read;
    } rows[] = {
        {"Flags", "-1", "4294967295"}, {"Flags", "abc", "0"},
        {"Target", "12abc", "12"},     {"Count", "12abc", "12"},
        {"Count", "abc", "0"},         {"Speed", "fast", "0"},
        {"Kind", "123", "123"},        {"Kind", "settings", "2119630864"},
        {"Kind", "Unknown", "0"},      {"Active", "FALSE", "true"},
        {"Active", "", "false"},       {"Offset", "(3)", "(3,0)"},
        {"Offset", "", "(0,0)"},       {"Position", "(9,8)", "(9,8,3)"},
    };
    for (const auto& row : rows)
    {
        // A new gadget for each row, because missing parts keep their old value: "(9,8)" on the
        // default (1,2,3) gives "(9,8,3)". For "Flags", -1 wraps to 4294967295. For "Kind",
        // 2119630864 is 0x7E570010, the id found by the class name whatever its case.
        Gadget* fresh = static_cast<Gadget*>(Gadget::Inst());
        // True means that the property exists, not that the text could be parsed.
        EXPECT_TRUE(fresh->SetProperty(row.property, row.text));
        EXPECT_STREQ(fresh->GetProp_String(row.property), row.read) << row.property << " " << row.text;
        fresh->Destruct(true);
    }
}

TEST_F(PropertyDescTest, BoolValuesFromAnyByte)
{
    // A byte of 2 is no valid bool in C++, so the setter has to test it against zero instead of
    // reading it as one.
    const unsigned char two = 2;
    Desc("active")->SetValue(a, &two);
    EXPECT_TRUE(a->GetActive());
    const unsigned char zero = 0;
    Desc("active")->SetValue(a, &zero);
    EXPECT_FALSE(a->GetActive());
}

TEST_F(PropertyDescTest, EmbeddedObjectValueForms)
{
    CF::IPropContainer* embedded = nullptr;
    Desc("settings")->GetValue(a, &embedded);
    EXPECT_EQ(embedded, &a->GetSettings());

    Settings volume11 = Settings::Default();
    volume11.SetVolume(11);
    // The contents are copied into the gadget's own Settings, and volume11 stays a separate
    // object.
    Desc("settings")->SetValue(a, static_cast<CF::IPropContainer*>(&volume11));
    EXPECT_EQ(a->GetSettings().GetVolume(), 11);

    // Fills the object it is given. The gadget still holds 11 at this point, so the reset below
    // has something to change.
    Desc("settings")->GetDefault(static_cast<CF::IPropContainer*>(&volume11));
    EXPECT_EQ(volume11.GetVolume(), 5);
    Desc("settings")->ResetToDefault(a);
    EXPECT_EQ(a->GetSettings().GetVolume(), 5);
    EXPECT_EQ(Desc("settings")->GetContainer(a), &a->GetSettings());
    // The object lives on the stack, so its memory must not be freed; objects from Inst() get
    // true.
    volume11.Destruct(false);
}

TEST_F(PropertyDescTest, DefaultsInTheirValueForms)
{
    float speed = 0.0f;
    Desc("speed")->GetDefault(&speed);
    EXPECT_EQ(speed, 1.5f);
    System::TString name;
    Desc("name")->GetDefault(&name);
    EXPECT_EQ(name, "gadget");
    // Starts as a non-null pointer, so that the null can only have come from GetDefault.
    CF::IPropContainer* child = a;
    Desc("child")->GetDefault(&child);
    EXPECT_EQ(child, nullptr);
    System::TString text;
    Desc("position")->GetDefaultString(text);
    EXPECT_EQ(text, "(1,2,3)");
}

TEST_F(PropertyDescTest, CopyValueOfAnOwnedPointerClonesIt)
{
    auto* child = static_cast<Gadget*>(Gadget::Inst());
    child->SetCount(44);
    a->SetChild(child);
    // The target comes first and the source second. Sharing the child instead of cloning it would
    // have both gadgets destroy it in TearDown.
    Desc("child")->CopyValue(b, a);
    ASSERT_NE(b->GetChild(), nullptr);
    EXPECT_NE(b->GetChild(), child);
    EXPECT_EQ(b->GetChild()->GetCount(), 44);
    Desc("child")->DestroyValue(a);
    // DestroyValue also clears the pointer, which keeps TearDown from releasing the child again.
    EXPECT_EQ(a->GetChild(), nullptr);
}

} // namespace
