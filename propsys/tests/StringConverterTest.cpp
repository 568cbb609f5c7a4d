/*
 * Converts values to text and back through StringConverter, one property type after another, and
 * pins down what odd input does. Read and Write wrap the two directions, and a tag type chooses
 * the conversion at compile time. Read begins from a value the caller supplies, so a test can tell
 * a result that was written from one that was left alone. That difference matters throughout: some
 * types turn unreadable text into zero, others keep the old value, and empty text often has a
 * meaning of its own. The later tests cover managed pointers, object pointers, enums and the
 * choice of type at run time.
 */
#include "CF/ClassFactory.h"
#include "CF/StringConverter.h"
#include "System/EnumsManager.h"
#include "support/TestClasses.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

using CF::StringConverter;
using namespace PropTest;

namespace
{

// Only the type of the pointer matters: it selects the overload for type number N, so null is
// enough.
template <int N> System::Int2Type<N>* Tag()
{
    return nullptr;
}

// start is a copy that ToVal may overwrite. If the conversion leaves its target alone, start
// itself comes back.
template <int N, typename T> T Read(const char* text, T start)
{
    StringConverter::ToVal(text, &start, Tag<N>());
    return start;
}

template <int N, typename T> System::TString Write(const T& value)
{
    System::TString text;
    StringConverter::FromVal(&value, &text, Tag<N>());
    return text;
}

class StringConverterTest : public ::testing::Test
{
protected:
    void SetUp() override { RegisterTestClasses(); }
};

TEST_F(StringConverterTest, Bool)
{
    const struct
    {
        const char* text;
        bool value;
    } rows[] = {{"false", false}, {"0", false},   {"", false}, {"FALSE", true}, {"False", true},
                {"no", true},     {"true", true}, {"1", true}, {" 0", true}};
    // Starting from the opposite value makes a conversion that writes nothing fail. Only the exact
    // texts "false" and "0" and the empty text give false: the match minds case and spaces, so
    // "FALSE" and " 0" are true.
    for (const auto& row : rows)
        EXPECT_EQ(Read<CF::PRT_Bool>(row.text, !row.value), row.value) << row.text;
    EXPECT_EQ(Write<CF::PRT_Bool>(true), "true");
    EXPECT_EQ(Write<CF::PRT_Bool>(false), "false");
}

TEST_F(StringConverterTest, SignedNumbers)
{
    const struct
    {
        const char* text;
        int value;
    } rows[] = {{"12", 12},
                {"-7", -7},
                {"  42", 42},
                {"+3", 3},
                {"12abc", 12},
                {"abc", 0},
                {"", 0},
                {"1.9", 1},
                {"99999999999", INT_MAX},
                {"-99999999999", INT_MIN}};
    // Parsing skips leading spaces and stops at the first character that does not fit, so "12abc"
    // gives 12 and "1.9" gives 1. Text without a number overwrites the 5 with 0, and values out of
    // range stop at the limits of int.
    for (const auto& row : rows)
    {
        EXPECT_EQ(Read<CF::PRT_Int>(row.text, 5), row.value) << row.text;
        EXPECT_EQ(Read<CF::PRT_Enum>(row.text, 5), row.value) << row.text;
    }
    // Written as a subtraction because 2147483648 does not fit an int, so the minimum cannot be
    // spelled as one negated int literal.
    EXPECT_EQ(Write<CF::PRT_Int>(-2147483647 - 1), "-2147483648");
    EXPECT_EQ(Write<CF::PRT_Enum>(2), "2");
}

TEST_F(StringConverterTest, UnsignedNumbers)
{
    const struct
    {
        const char* text;
        unsigned value;
    } rows[] = {{"abc", 0}, {"-1", 4294967295u},        {"12abc", 12}, {" 7", 7},
                {"", 0},    {"4294967295", 4294967295u}};
    // "-1" is accepted and wraps round to 4294967295, the largest 32-bit value. Text without
    // digits overwrites the 5 with 0, as for the signed types.
    for (const auto& row : rows)
    {
        EXPECT_EQ(Read<CF::PRT_UInt>(row.text, 5u), row.value) << row.text;
        EXPECT_EQ(Read<CF::PRT_EntityId>(row.text, 5u), row.value) << row.text;
    }
    EXPECT_EQ(Write<CF::PRT_UInt>(4294967295u), "4294967295");
    EXPECT_EQ(Write<CF::PRT_EntityId>(7u), "7");
}

TEST_F(StringConverterTest, Floats)
{
    EXPECT_EQ(Read<CF::PRT_Float>("1.5", 0.0f), 1.5f);
    EXPECT_EQ(Read<CF::PRT_Float>("-2e3", 0.0f), -2000.0f);
    EXPECT_EQ(Read<CF::PRT_Float>("abc", 4.0f), 0.0f);
    // One third has no exact decimal form, and the last two values lie at the upper and lower ends
    // of the normal float range. Equality is exact, so the text must carry enough digits to
    // restore the same float.
    for (float value : {0.1f, -1.0f / 3.0f, 3.4028235e38f, 1.1754944e-38f})
        EXPECT_EQ(Read<CF::PRT_Float>(Write<CF::PRT_Float>(value).c_str(), 0.0f), value);
}

TEST_F(StringConverterTest, ClassIdsAreNumbersOrClassNames)
{
    // A class whose name is "123" makes that text ambiguous. The first row then shows that the
    // number wins over the name.
    CF::ClassFactory::Inst().RegClass(0x7E570501, 0, 1, nullptr, "123", nullptr, nullptr, nullptr, nullptr,
                                      true, nullptr, nullptr);
    const struct
    {
        const char* text;
        System::ClassId value;
    } rows[] = {{"123", 123},
                {"1.5", 1},
                {"", 0},
                {"+", 0},
                {".", 0},
                {"Settings", Settings::StaticClassId},
                {"SETTINGS", Settings::StaticClassId},
                {"NoSuchClass", 0},
                {"12abc", 0}};
    // Text that is not wholly a number is looked up as a class name, without regard to case.
    // "12abc" therefore gives 0 and not 12: it is no number, and no class has that name.
    for (const auto& row : rows)
        EXPECT_EQ(Read<CF::PRT_ClassId>(row.text, 5u), row.value) << row.text;
    EXPECT_EQ(Write<CF::PRT_ClassId>(Settings::StaticClassId), "2119630864"); // a number, never a name
    CF::ClassFactory::Inst().UnRegClass(0x7E570501);
}

TEST_F(StringConverterTest, VectorsAndColours)
{
    const Math::Vec3 vector(1.0f, 0.5f, -2.0f);
    EXPECT_EQ(Write<CF::PRT_Vec3>(vector), "(1,0.5,-2)");
    EXPECT_EQ(Read<CF::PRT_Vec3>("(1,0.500000,-2)", Math::Vec3()), vector);
    EXPECT_EQ(Read<CF::PRT_Vec3>("", vector), Math::Vec3());

    EXPECT_EQ(Write<CF::PRT_Vec2>(Math::Vec2(-0.0f, 3.0f)), "(0,3)");
    EXPECT_EQ(Read<CF::PRT_Vec2>("", Math::Vec2(5.0f, 5.0f)), Math::Vec2());
    // Components are filled from the left and the missing ones keep their old value, so "(3)"
    // changes x and leaves y at 5. The empty text resets the whole vector, whereas "junk" changes
    // nothing.
    EXPECT_EQ(Read<CF::PRT_Vec2>("(3)", Math::Vec2(5.0f, 5.0f)), Math::Vec2(3.0f, 5.0f));
    EXPECT_EQ(Read<CF::PRT_Vec2>("junk", Math::Vec2(5.0f, 5.0f)), Math::Vec2(5.0f, 5.0f));

    const Math::Vec4 plane(0.25f, -1.0f, 0.0f, 100.0f);
    EXPECT_EQ(Write<CF::PRT_Vec4>(plane), "(0.25,-1,0,100)");
    EXPECT_EQ(Read<CF::PRT_Vec4>("(0.250000,-1,0,100)", Math::Vec4()), plane);

    const Math::Color tint(1.0f, 0.5f, 0.25f, 0.0f);
    EXPECT_EQ(Write<CF::PRT_Color>(tint), "(1,0.5,0.25,0)");
    EXPECT_EQ(Read<CF::PRT_Color>("(1,0.500000,0.250000,0)", Math::Color()), tint);
}

// A saved level must reopen unmoved: every component reads back as the float written, of any magnitude,
// and the six-decimal texts of older files still read.
TEST_F(StringConverterTest, ComponentsReadBackExactly)
{
    const float values[] = {0.1f,    1.0f / 3.0f, -2.7182817f,     1.0e-7f,       123456.789f,  16777215.5f,
                            3.0e38f, -1.0e30f,    1.17549435e-38f, 2147483648.0f, -0.30000001f, 1.0e-40f};
    for (const float value : values)
    {
        // The second component is the neighbouring float towards zero, so a text that is off by a
        // single step in the last place would be noticed. The list includes 1.0e-40f, which lies
        // below the normal range.
        const Math::Vec2 written(value, std::nextafter(value, 0.0f));
        const System::TString text = Write<CF::PRT_Vec2>(written);
        const Math::Vec2 read = Read<CF::PRT_Vec2>(text.c_str(), Math::Vec2());
        // Compares the bytes, which leaves no room for tolerance and would also tell -0 from 0.
        EXPECT_EQ(std::memcmp(&read, &written, sizeof(read)), 0) << text.c_str();
        // The limit comes to 2 + 2 * 15 = 32 characters for the whole text, brackets and comma
        // included.
        EXPECT_LE(text.size(), 2u + 2u * 15u) << text.c_str();
    }
    EXPECT_EQ(Write<CF::PRT_Vec2>(Math::Vec2(0.1f, -2147483648.0f)), "(0.1,-2147483648)");
    // Position 1 is directly after the opening bracket, so the component is written as "nan"
    // without a sign in front.
    EXPECT_EQ(Write<CF::PRT_Vec2>(Math::Vec2(std::nanf(""), 0.5f)).find("nan"), 1u);
    EXPECT_EQ(Read<CF::PRT_Vec2>("(0.100000,-12.345679)", Math::Vec2()), Math::Vec2(0.1f, -12.345679f));
}

TEST_F(StringConverterTest, MatricesRunDownTheColumns)
{
    Math::Mat3 rotation;
    // Element (1, 0) is second in the text and (0, 2) is seventh: the text gives column 0 as
    // 1,2,0, then column 1, then column 2 as 0.5,0,1.
    rotation(1, 0) = 2.0f;
    rotation(0, 2) = 0.5f;
    EXPECT_EQ(Write<CF::PRT_Mat3>(rotation), "(1,2,0,0,1,0,0.5,0,1)");
    const Math::Mat3 read = Read<CF::PRT_Mat3>("(1,2,0,0,1,0,0.500000,0,1)", Math::Mat3());
    EXPECT_EQ(std::memcmp(&read, &rotation, sizeof(read)), 0);

    // The arguments run along the rows, so the first column is 1,5,9,13, and the text begins with
    // exactly these.
    Math::Mat4 transform(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    const System::TString text = Write<CF::PRT_Mat4>(transform);
    EXPECT_EQ(text, "(1,5,9,13,2,6,10,14,3,7,11,15,4,8,12,16)");
    const Math::Mat4 back = Read<CF::PRT_Mat4>(text.c_str(), Math::Mat4());
    EXPECT_EQ(std::memcmp(&back, &transform, sizeof(back)), 0);
}

TEST_F(StringConverterTest, TwelveNumbersReadAsAFourByThreeTransform)
{
    // Starting from nines exposes an element that the conversion fails to write. The last three of
    // the twelve numbers land in row 3, columns 0 to 2, and column 3 is filled in as 0,0,0,1. In
    // the sixteen-number form, element (3, 0) is the fourth number instead.
    const Math::Mat4 m = Read<CF::PRT_Mat4>("(1,0,0,0,1,0,0,0,1,5,6,7)",
                                            Math::Mat4(9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9));
    EXPECT_EQ(m(3, 0), 5.0f);
    EXPECT_EQ(m(3, 1), 6.0f);
    EXPECT_EQ(m(3, 2), 7.0f);
    EXPECT_EQ(m(0, 0), 1.0f);
    EXPECT_EQ(m(0, 1), 0.0f);
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(m(row, 3), row == 3 ? 1.0f : 0.0f);

    // Any other count leaves the matrix as it was; the empty text is the identity.
    const Math::Mat4 start(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2);
    // These hold three, thirteen and no numbers. The start matrix has 2 on its diagonal, so a
    // matrix that was kept cannot be mistaken for the identity.
    for (const char* text : {"(1,2,3)", "(1,0,0,0,1,0,0,0,1,5,6,7,8)", "junk"})
    {
        const Math::Mat4 kept = Read<CF::PRT_Mat4>(text, start);
        EXPECT_EQ(std::memcmp(&kept, &start, sizeof(kept)), 0) << text;
    }
    const Math::Mat4 identity;
    const Math::Mat4 empty = Read<CF::PRT_Mat4>("", start);
    EXPECT_EQ(std::memcmp(&empty, &identity, sizeof(empty)), 0);
}

TEST_F(StringConverterTest, Strings)
{
    // Strings pass through unchanged in both directions: commas and spaces do not end the text,
    // and a quote is not escaped.
    EXPECT_EQ(Read<CF::PRT_String>("Hello, World", System::TString("x")), "Hello, World");
    EXPECT_EQ(Write<CF::PRT_String>(System::TString("a\"b")), "a\"b");
}

TEST_F(StringConverterTest, ManagedPointersByResourceName)
{
    FakeMeshManager manager;
    const System::EntityId rock = manager.AddResource("rock");
    System::ManagedPointer<FakeMesh> pointer;
    System::TString text;
    StringConverter::FromVal(static_cast<System::IManagedPointer*>(&pointer), &text,
                             Tag<CF::PRT_ManagedPtr>());
    EXPECT_EQ(text, "NULL");

    // Without a manager the pointer can only be cleared.
    StringConverter::ToVal("rock", static_cast<System::IManagedPointer*>(&pointer),
                           Tag<CF::PRT_ManagedPtr>());
    EXPECT_EQ(pointer.GetId(), 0u);

    pointer.SetManager(&manager);
    StringConverter::ToVal("rock", static_cast<System::IManagedPointer*>(&pointer),
                           Tag<CF::PRT_ManagedPtr>());
    // The pointer's id names an instance and not the resource, so the manager has to translate it
    // before it can be compared with rock.
    EXPECT_EQ(manager.GetResource(pointer.GetId()), rock);
    StringConverter::FromVal(static_cast<System::IManagedPointer*>(&pointer), &text,
                             Tag<CF::PRT_ManagedPtr>());
    EXPECT_EQ(text, "rock");

    // The pointer holds the rock at this point. An unknown name must release it and leave 0, not
    // keep the old resource.
    StringConverter::ToVal("unknown", static_cast<System::IManagedPointer*>(&pointer),
                           Tag<CF::PRT_ManagedPtr>());
    EXPECT_EQ(pointer.GetId(), 0u);
    // The same resource can be given by its number in place of its name.
    StringConverter::ToVal(System::TString::FromUInt(rock), static_cast<System::IManagedPointer*>(&pointer),
                           Tag<CF::PRT_ManagedPtr>());
    EXPECT_EQ(manager.GetResource(pointer.GetId()), rock);
    // A number is a resource id the manager resolves, never an address: an unknown one holds nothing.
    const auto address = static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(&manager));
    for (const System::TString& number : {System::TString("4096"), System::TString::FromUInt(address)})
    {
        StringConverter::ToVal(number, static_cast<System::IManagedPointer*>(&pointer),
                               Tag<CF::PRT_ManagedPtr>());
        EXPECT_EQ(pointer.GetId(), 0u) << number;
    }
    // Filled again first, so that "NULL" has something to clear. The instance count of 0 at the
    // end shows that each replaced or cleared instance was given back to the manager.
    StringConverter::ToVal(System::TString::FromUInt(rock), static_cast<System::IManagedPointer*>(&pointer),
                           Tag<CF::PRT_ManagedPtr>());
    StringConverter::ToVal("NULL", static_cast<System::IManagedPointer*>(&pointer),
                           Tag<CF::PRT_ManagedPtr>());
    EXPECT_EQ(pointer.GetId(), 0u);
    EXPECT_EQ(manager.InstanceCount(), 0u);
}

TEST_F(StringConverterTest, NullObjects)
{
    System::TString text;
    StringConverter::FromVal(nullptr, &text, Tag<CF::PRT_PropContainerPtr>());
    EXPECT_EQ(text, "NULL");

    CF::IPropContainer* settings = Settings::Inst();
    CF::IPropContainer* pointer = settings;
    // ToVal takes the address of the pointer, because it may replace it, while FromVal above takes
    // the object itself. Text that yields no object leaves the pointer as it was.
    StringConverter::ToVal("not an object", &pointer, Tag<CF::PRT_PropContainerPtr>());
    EXPECT_EQ(pointer, settings);
    // The empty text (a null pointer's record read as text) is an empty document, not a broken one.
    TestSupport::LogCapture log;
    StringConverter::ToVal("", &pointer, Tag<CF::PRT_PropContainerPtr>());
    EXPECT_EQ(pointer, settings);
    EXPECT_EQ(log.Text(), "LOADING> Empty document.\n");
    // Only the explicit "NULL" clears the pointer. The object it pointed to is not destroyed by
    // this, so the test still has to end settings itself.
    StringConverter::ToVal("NULL", &pointer, Tag<CF::PRT_PropContainerPtr>());
    EXPECT_EQ(pointer, nullptr);
    settings->Destruct(true);
}

TEST_F(StringConverterTest, DynamicDispatchOnTheTypeNumber)
{
    int number = 5;
    StringConverter::ToValDyn("12", &number, CF::PRT_Int);
    EXPECT_EQ(number, 12);
    // PRT_Last and -1 lie just outside the valid type numbers. Both calls must do nothing, so the
    // number stays 12 and becomes neither 13 nor 14.
    StringConverter::ToValDyn("13", &number, CF::PRT_Last);
    StringConverter::ToValDyn("14", &number, static_cast<CF::PropType>(-1));
    EXPECT_EQ(number, 12);

    System::TString text = "kept";
    // The same rule for writing: an invalid type leaves the target text as it was and does not
    // empty it.
    StringConverter::FromValDyn(&number, &text, CF::PRT_Last);
    EXPECT_EQ(text, "kept");
    StringConverter::FromValDyn(&number, &text, CF::PRT_Int);
    EXPECT_EQ(text, "12");
}

TEST_F(StringConverterTest, EnumTexts)
{
    const CF::Meta* modeMeta = Gadget::GetPropertyDescriptor()->Find("mode")->GetMeta();
    const CF::Meta* speedMeta = Gadget::GetPropertyDescriptor()->Find("speed")->GetMeta(); // no MetaEnumId
    const struct
    {
        const char* text;
        const CF::Meta* meta;
        int value;
    } rows[] = {
        {"-3", modeMeta, -3},     {"-3", nullptr, -3},        {"Mode_Fly", modeMeta, Mode_Fly},
        {"Mode_Fly", nullptr, 0}, {"Mode_Fly", speedMeta, 0}, {"", modeMeta, 0},
    };
    // Numbers are read with or without meta data, but a name needs meta data that leads to its
    // enum. Otherwise the result is 0, and starting from 99 shows that the 0 was really written.
    for (const auto& row : rows)
    {
        int value = 99;
        CF::GetEnumValue(row.text, row.meta, &value);
        EXPECT_EQ(value, row.value) << row.text;
    }
}

TEST_F(StringConverterTest, PropTypeEnumIsRegistered)
{
    const System::EnumDesc* types = System::EnumsManager::Inst().GetEnum(CF::PropTypeEnumId);
    ASSERT_NE(types, nullptr);
    EXPECT_EQ(types->GetName(), "PropType");
    EXPECT_EQ(types->GetEntries().size(), 20u);
    const System::EnumsManager& enums = System::EnumsManager::Inst();
    // Looks the entries up both ways, from value to name here and from name to value below. The
    // fixed numbers 14 and 16 would catch a type inserted ahead of them, which would shift the
    // values that follow.
    EXPECT_STREQ(enums.GetEnumEntryName(CF::PropTypeEnumId, CF::PRT_Mat4), "PRT_Mat4");
    EXPECT_STREQ(enums.GetEnumEntryName(CF::PropTypeEnumId, CF::PRT_ManagedPtr), "PRT_ManagedPtr");
    EXPECT_STREQ(enums.GetEnumEntryName(CF::PropTypeEnumId, CF::PRT_Last), "PRT_Last");
    EXPECT_EQ(enums.GetValue(CF::PropTypeEnumId, "PRT_LastStdType"), 14);
    EXPECT_EQ(enums.GetValue(CF::PropTypeEnumId, "PRT_PropContainerPtr"), 16);
}

} // namespace
