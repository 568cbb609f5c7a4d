/*
 * Tests a container whose properties are declared at run time instead of by its class. A property
 * is first declared with type and default text; SetDefaults then creates the value entries, and
 * only after that do values accept changes. The tests follow this order through direct access,
 * property handles, and a round trip in the binary and XML formats.
 */
#include "CF/BinLoader.h"
#include "CF/ClassFactory.h"
#include "CF/FlexContainer.h"
#include "CF/XMLLoader.h"
#include "System/MemoryStream.h"
#include "support/FormatSupport.h"

#include <gtest/gtest.h>

using namespace PropTest;
using System::TString;

namespace
{

// Every test starts with three declarations and no value entries, so a test that sets values has
// to call SetDefaults first.
class FlexContainerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterFormatClasses();
        CF::FlexContainer::RegClass();
        container = static_cast<CF::FlexContainer*>(CF::FlexContainer::Inst());
        container->AddProperty("Speed", CF::PRT_Float, "1.5");
        container->AddProperty("Title", CF::PRT_String, "none");
        container->AddProperty("Owner", CF::PRT_PropContainerPtr, "NULL");
    }
    void TearDown() override { container->Destruct(true); }

    // A container declared like `container`, with value entries, ready to be read into.
    CF::FlexContainer* Prepared() const
    {
        CF::IPropContainer* copy = CF::CloneObject(*container);
        copy->SetDefaults(false);
        return static_cast<CF::FlexContainer*>(copy);
    }

    CF::FlexContainer* container = nullptr;
};

TEST_F(FlexContainerTest, DeclarationsAndValues)
{
    // A name can be declared only once, even with another type: Speed stays a float with default
    // 1.5.
    EXPECT_FALSE(container->AddProperty("Speed", CF::PRT_Int, "7"));
    EXPECT_FALSE(container->SetProperty("Title", "early"));
    container->SetDefaults(false);
    EXPECT_TRUE(container->SetProperty("Title", "late"));
    const float speed = 2.25f;
    // The cast selects raw access, which takes the address of a float, rather than the form that
    // parses text.
    EXPECT_TRUE(container->SetProperty("Speed", static_cast<const void*>(&speed)));
    float read = 0.0f;
    EXPECT_TRUE(container->GetProperty("Speed", &read));
    EXPECT_EQ(read, 2.25f);

    // Only object pointers go back to their defaults with the flag.
    container->SetProperty("Owner", "something");
    container->SetDefaults(true);
    TString text;
    container->GetProperty("Title", &text);
    EXPECT_EQ(text, "late");
    container->GetProperty("Owner", &text);
    EXPECT_EQ(text, "NULL");

    EXPECT_TRUE(container->RemoveProperty("Title"));
    EXPECT_FALSE(container->RemoveProperty("Title"));
    TextStream dump;
    container->DumpProperties(dump.Stream, "", "Flex");
    // Removal takes away the declaration, so a second attempt fails, while the value entry is
    // still dumped. The dump runs in name order, not in order of declaration.
    EXPECT_EQ(dump.Text(), "\nClass Flex\n\tOwner = NULL\n\tSpeed = 2.25\n\tTitle = late\n");
}

TEST_F(FlexContainerTest, HandlesKeepTheDeclaredCase)
{
    container->SetDefaults(false);
    CF::PropertyMap map = container->GetProperties();
    EXPECT_EQ(map->Properties.count("Speed"), 1u);
    // Names are case-sensitive here, unlike in a class's own table, where "label" finds "Label".
    EXPECT_FALSE(container->FindProperty("speed"));
    CF::PropertyHandle speed = container->FindProperty("Speed");
    ASSERT_TRUE(speed);
    EXPECT_EQ(speed->GetType(), CF::PRT_Float);
    speed->SetValueString("4");
    float value = 0.0f;
    speed->GetValue(&value);
    EXPECT_EQ(value, 4.0f);
    // The default text "1.5" is kept apart from the value, so it can be restored after the change
    // to 4.
    speed->ResetToDefault();
    speed->GetValue(&value);
    EXPECT_EQ(value, 1.5f);
    CF::PropertyList list = container->GetOrderedProperties();
    ASSERT_EQ(list->Properties.size(), 3u);
    // The ordered list follows declaration order, Speed, Title, Owner, so index 1 is Title.
    EXPECT_STREQ(list->Properties[1]->GetName(), "Title");
    EXPECT_TRUE(CF::ClassFactory::Inst().InheritsFrom(CF::FlexContainer::StaticClassId,
                                                      CF::IFlexContainer::StaticClassId));
}

TEST_F(FlexContainerTest, ValuesTravelAsTextsInBothFormats)
{
    container->SetDefaults(false);
    // All at their defaults: nothing to write but the binary format's stand-in record.
    EXPECT_NE(WriteBinary(*container).find("Empty_"), TString::npos);
    EXPECT_EQ(WriteXML(*container).find("Speed"), TString::npos);

    // Both values differ from their defaults, otherwise they would not be written. The angle
    // brackets would break the XML if they were not escaped.
    container->SetProperty("Title", "a <b>");
    container->SetProperty("Speed", "0.5");
    for (bool binary : {true, false})
    {
        TString data = binary ? WriteBinary(*container) : WriteXML(*container);
        System::MemoryStream stream(data.data(), data.size(), false);
        // The target needs its own declarations and value entries before loading, as neither
        // loader is given the source container.
        CF::FlexContainer* target = Prepared();
        if (binary)
            CF::BinLoader(stream).LoadFromStream(target, false);
        else
        {
            System::TVector<CF::IPropContainer*> objects{target};
            CF::XMLLoader(stream).Load(&objects, 0, CF::LoadingSessionHolder(), false, nullptr);
        }
        TString text;
        target->GetProperty("Title", &text);
        EXPECT_EQ(text, "a <b>") << binary;
        target->GetProperty("Speed", &text);
        EXPECT_EQ(text, "0.5") << binary;
        target->Destruct(true);
    }
}

} // namespace
