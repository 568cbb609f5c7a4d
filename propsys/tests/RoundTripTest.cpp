/*
 * Writes objects out in the binary and the XML form, reads them back and compares the texts of
 * their values before and after. RoundTrip picks the writer and reader for a form, and each test
 * runs its objects through both forms. The expected texts are taken from the object before the
 * first trip, so a difference points to the saving or the loading. The object read back is a
 * separate one, which the tests destroy themselves.
 */
#include "CF/ClassFactory.h"
#include "CF/StringConverter.h"
#include "support/FormatSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace PropTest;
using System::TString;

namespace
{

enum class Encoding
{
    Binary,
    XML
};

const Encoding Encodings[] = {Encoding::Binary, Encoding::XML};

const char* NameOf(Encoding format)
{
    return format == Encoding::Binary ? "binary" : "XML";
}

// The object written and read back in the format; null when nothing was read.
CF::IPropContainer* RoundTrip(CF::IPropContainer& object, Encoding format)
{
    return format == Encoding::Binary ? ReadBinary(WriteBinary(object)) : ReadXML(WriteXML(object));
}

class RoundTripTest : public ::testing::Test
{
protected:
    void SetUp() override { RegisterFormatClasses(); }

    // As a fixture member it is built before SetUp and destroyed after the test body, so it
    // outlives the objects that a test creates.
    FakeMeshManager meshes;
};

// Each element's text, then the default's.
System::TVector<TString> ElementTexts(CF::IArrayProperty& array)
{
    System::TVector<TString> texts;
    for (unsigned index = 0; index < array.GetSize(); ++index)
    {
        TString text;
        array.GetElementString(index, text);
        texts.push_back(text);
    }
    // The default goes last under a prefix of its own, so it cannot be taken for one more element.
    // An empty array still yields this one entry, which lets its default be compared.
    TString text;
    array.GetElementDefaultString(text);
    texts.push_back("default " + text);
    return texts;
}

TEST_F(RoundTripTest, EveryPropertyTypeNestedObjectsAndArrays)
{
    Crate* crate = MakeCrate();
    // Taken once, before the loop, so both forms are held to the same texts and writing the crate
    // in one form must not change what the next one saves.
    const std::string expected = ValueTexts(*crate);
    for (Encoding format : Encodings)
    {
        CF::IPropContainer* read = RoundTrip(*crate, format);
        ASSERT_NE(read, nullptr) << NameOf(format);
        EXPECT_EQ(read->GetClassId(), Crate::StaticClassId);
        EXPECT_EQ(ValueTexts(*read), expected) << NameOf(format);
        EXPECT_EQ(read->GetProp_Int("Parts[0].A"), 6);
        read->Destruct(true);
    }
    crate->Destruct(true);
    // With the original and both copies destroyed, no mesh instance may remain. A loaded object
    // that failed to release its mesh would show up here.
    EXPECT_EQ(meshes.InstanceCount(), 0u);
}

TEST_F(RoundTripTest, EveryArrayClass)
{
    CF::IPropContainer* dot = Dot::Inst();
    dot->SetProp_Int("A", 3);
    TString dotText;
    // FromVal takes the object itself for this type, not the address of a pointer to it. The text
    // is made before the object is destroyed and later serves as an array element that holds a
    // nested object.
    CF::StringConverter::FromVal(dot, &dotText, CF::StringConverter::Tag<CF::PRT_PropContainerPtr>());
    dot->Destruct(true);

    const struct
    {
        System::ClassId classId;
        std::vector<TString> elements;
    } rows[] = {
        {0xFFFFFF00, {"true", "false", "true"}},
        {0xFFFFFF01, {"-3", "2147483647"}},
        {0xFFFFFF02, {"-1", "2"}},
        {0xFFFFFF03, {"4294967295", "0"}},
        {0xFFFFFF04, {"0.375", "-12.5"}},
        {0xFFFFFF05, {"3", "Gadget"}},
        {0xFFFFFF06, {"42", "7"}},
        {0xFFFFFF07, {"(0.5,0.25,1,0)"}},
        {0xFFFFFF08, {"(1.5,-2)"}},
        {0xFFFFFF09, {"(1,0.5,-2)", "(0,0,0)"}},
        {0xFFFFFF0A, {"(1,2,3,4)"}},
        {0xFFFFFF0B, {"(1,0,0,0,1,0,0.5,0,1)"}},
        {0xFFFFFF0C, {"(1,0,0,0,0,1,0,0,0,0,1,0,5,6,7,1)"}},
        {0xFFFFFF0D, {"a", "b <&> c", ""}},
        {0xFFFFFF10, {"NULL", dotText}},
    };
    for (const auto& row : rows)
    {
        auto* array = dynamic_cast<CF::IArrayProperty*>(CF::ClassFactory::Inst().Create(row.classId));
        ASSERT_NE(array, nullptr) << row.classId;
        // The array gets its full size first, since the elements are then set by index.
        array->Resize(static_cast<unsigned>(row.elements.size()));
        for (unsigned index = 0; index < row.elements.size(); ++index)
            array->SetElementString(index, row.elements[index]);
        // Read back from the filled array and not taken from the table, so an element whose text
        // changes form when it is set does not count as a difference. The comparison covers the
        // trip alone.
        const System::TVector<TString> expected = ElementTexts(*array);
        for (Encoding format : Encodings)
        {
            CF::IPropContainer* read = RoundTrip(*array, format);
            ASSERT_NE(read, nullptr) << row.classId << " " << NameOf(format);
            EXPECT_EQ(read->GetClassId(), row.classId);
            EXPECT_EQ(ElementTexts(*dynamic_cast<CF::IArrayProperty*>(read)), expected)
                << row.classId << " " << NameOf(format);
            read->Destruct(true);
        }
        array->Destruct(true);
    }
}

TEST_F(RoundTripTest, EmptyArraysKeepTheirDefaults)
{
    // Factories and not finished arrays, so each array is created and destroyed inside its own
    // pass of the loop. The first three are given defaults, "x", 7 and 1, that must come back
    // although there is no element to carry them.
    const std::function<CF::IArrayProperty*()> makers[] = {
        [] { return new CF::ArrayOfStrings(TString("x")); },
        [] { return new CF::ArrayOfInts(7); },
        [] { return new CF::ArrayOfBools(1); },
        [] { return new CF::ArrayOfPropContainerPtrs(); },
    };
    for (const auto& make : makers)
    {
        CF::IArrayProperty* array = make();
        const System::TVector<TString> expected = ElementTexts(*array);
        for (Encoding format : Encodings)
        {
            auto* read = dynamic_cast<CF::IArrayProperty*>(RoundTrip(*array, format));
            ASSERT_NE(read, nullptr) << array->GetClassId() << " " << NameOf(format);
            EXPECT_EQ(read->GetSize(), 0u);
            EXPECT_EQ(ElementTexts(*read), expected) << array->GetClassId() << " " << NameOf(format);
            read->Destruct(true);
        }
        array->Destruct(true);
    }
}

} // namespace
