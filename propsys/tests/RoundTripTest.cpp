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

enum class Format
{
    Binary,
    XML
};

const Format Formats[] = {Format::Binary, Format::XML};

const char* NameOf(Format format)
{
    return format == Format::Binary ? "binary" : "XML";
}

// The object written and read back in the format; null when nothing was read.
CF::IPropContainer* RoundTrip(CF::IPropContainer& object, Format format)
{
    return format == Format::Binary ? ReadBinary(WriteBinary(object)) : ReadXML(WriteXML(object));
}

class RoundTripTest : public ::testing::Test
{
protected:
    void SetUp() override { RegisterFormatClasses(); }

    // XML writes vector, colour and matrix components with six decimals: every value
    // here is exact at six decimals.
    Crate* MakeCrate()
    {
        auto* crate = static_cast<Crate*>(Crate::Inst());
        crate->SetActive(false);
        crate->SetCount(-9);
        crate->SetMode(Mode_Fly);
        crate->SetFlags(0xFFFFFFF0u);
        crate->SetSpeed(0.375f);
        crate->SetKind(Widget::StaticClassId);
        crate->SetTarget(42);
        crate->SetTint(Math::Color(0.5f, 0.25f, 0.125f, 1.0f));
        crate->SetOffset(Math::Vec2(1.5f, -2.0f));
        crate->SetPosition(Math::Vec3(0.5f, -0.75f, 8.0f));
        crate->SetPlane(Math::Vec4(1.0f, 2.0f, 3.0f, 0.5f));
        Math::Mat4 transform;
        transform(0, 1) = 0.25f;
        transform(2, 0) = -3.0f;
        transform(3, 0) = 5.0f;
        transform(3, 2) = 0.125f;
        crate->SetTransform(transform);
        crate->SetName("a <crate> & \"its\" 'name'");
        crate->SetProp_String("Mesh", "rock");
        crate->SetProp_Int("Settings.Volume", 11);
        auto* child = static_cast<Widget*>(Widget::Inst());
        child->SetLabel("kid");
        child->SetSpeed(2.5f);
        crate->SetChild(child);

        Math::Mat3 orientation;
        orientation(0, 1) = 0.5f;
        orientation(2, 2) = -1.0f;
        crate->SetOrientation(orientation);
        const unsigned char on = 1;
        const unsigned char off = 0;
        crate->Switches().Resize(3);
        crate->Switches().SetElement(0, &on);
        crate->Switches().SetElement(1, &off);
        crate->Switches().SetElement(2, &on);
        crate->Points().Resize(2);
        crate->Points().SetElementString(0, "(1,2,3)");
        crate->Points().SetElementString(1, "(0.5,0,-1.25)");
        crate->Labels().Resize(2);
        crate->Labels().SetElementString(0, "first");
        crate->Labels().SetElementString(1, "second <one>");
        auto* part = static_cast<Dot*>(Dot::Inst());
        part->SetA(6);
        crate->Parts().Resize(3);
        crate->Parts().SetElement(0, part);
        crate->Parts().SetElement(2, Settings::Inst());
        return crate;
    }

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
    TString text;
    array.GetElementDefaultString(text);
    texts.push_back("default " + text);
    return texts;
}

TEST_F(RoundTripTest, EveryPropertyTypeNestedObjectsAndArrays)
{
    Crate* crate = MakeCrate();
    const std::string expected = ValueTexts(*crate);
    for (Format format : Formats)
    {
        CF::IPropContainer* read = RoundTrip(*crate, format);
        ASSERT_NE(read, nullptr) << NameOf(format);
        EXPECT_EQ(read->GetClassId(), Crate::StaticClassId);
        EXPECT_EQ(ValueTexts(*read), expected) << NameOf(format);
        EXPECT_EQ(read->GetProp_Int("Parts[0].A"), 6);
        read->Destruct(true);
    }
    crate->Destruct(true);
    EXPECT_EQ(meshes.InstanceCount(), 0u);
}

TEST_F(RoundTripTest, EveryArrayClass)
{
    CF::IPropContainer* dot = Dot::Inst();
    dot->SetProp_Int("A", 3);
    TString dotText;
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
        array->Resize(static_cast<unsigned>(row.elements.size()));
        for (unsigned index = 0; index < row.elements.size(); ++index)
            array->SetElementString(index, row.elements[index]);
        const System::TVector<TString> expected = ElementTexts(*array);
        for (Format format : Formats)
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
        for (Format format : Formats)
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
