/*
 * Checks the XML form of property objects in both directions, along with the string form built on
 * it. Tests write an object with WriteXML and compare literal text, or parse text with ReadXML or
 * the fixture's LoadAll and look at the resulting values. LoadAll fills a list that TearDown
 * destroys; objects a test holds outside that list it must destroy itself. Refused and odd
 * documents are judged by the log as well as by what was read.
 */
#include "CF/StringConverter.h"
#include "CF/XMLLoader.h"
#include "CF/XMLSerializer.h"
#include "System/MemoryStream.h"
#include "support/FormatSupport.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <memory>

using namespace PropTest;
using System::TString;

namespace
{

class XMLFormatTest : public ::testing::Test
{
protected:
    void SetUp() override { RegisterFormatClasses(); }
    void TearDown() override
    {
        // Destroys whatever the list holds at the end, so a test must not destroy those objects
        // too.
        for (CF::IPropContainer* object : objects)
            object->Destruct(true);
    }

    // Loads the Class elements of the text into the shared list. Objects already in the list are
    // reused, which some tests rely on by filling it first.
    bool LoadAll(const TString& text, bool verbose = false)
    {
        // The stream is given a pointer into this member, so the text is copied before the stream
        // is made.
        m_Text = text;
        System::MemoryStream stream(m_Text.data(), m_Text.size(), false);
        CF::XMLLoader loader(stream);
        return loader.Load(&objects, 0, CF::LoadingSessionHolder(), verbose, nullptr);
    }

    System::TVector<CF::IPropContainer*> objects;

private:
    TString m_Text;
};

TEST_F(XMLFormatTest, GoldenArrayElements)
{
    auto* hill = static_cast<Hill*>(Hill::Inst());
    // Setting an element by its path also makes room for it: no Resize is needed before P[0] and
    // P[1].
    hill->SetProp_Int("P[0]", 10);
    hill->SetProp_Int("P[1]", 20);
    // The array is written as a nested object: first the default value, then the elements from the
    // last to the first. Ids are printed as signed numbers, so the array's 0xFFFFFF01 appears as
    // -255.
    const TString golden = "<Scene>\n"
                           "<Class classid=\"2119632385\" classname=\"Hill\">\n"
                           "\t<P classid=\"-255\" classname=\"ArrayOfInts\">\n"
                           "\t\t<Default_> 0 </Default_>\n"
                           "\t\t<_1> 20 </_1>\n"
                           "\t\t<_0> 10 </_0>\n"
                           "\t</P>\n"
                           "\n"
                           "</Class>\n"
                           "</Scene>\n";
    EXPECT_EQ(WriteXML(*hill), golden);
    hill->Destruct(true);

    auto* read = static_cast<Hill*>(ReadXML(golden));
    ASSERT_NE(read, nullptr);
    // _1 is read before _0, so the index comes from the element's name and not from its position.
    EXPECT_EQ(read->GetP().GetSize(), 2u);
    EXPECT_EQ(read->GetProp_Int("P[0]"), 10);
    EXPECT_EQ(read->GetProp_Int("P[1]"), 20);
    read->Destruct(true);
}

TEST_F(XMLFormatTest, MarkupInValuesReadsBackAsText)
{
    auto* gadget = static_cast<Gadget*>(Gadget::Inst());
    gadget->SetName("</Name><Count>5</Count> & 'quotes' \"too\"");
    // With this callback the Class element carries only the given name and no class id. The quotes
    // and angle brackets in the name must be escaped inside the attribute.
    TemplateNaming naming(Gadget::StaticClassId, "a \"quoted\" <name>");
    const TString text = WriteXML(*gadget, &naming);
    EXPECT_NE(text.find("<Class classname=\"a &quot;quoted&quot; &lt;name&gt;\">"), TString::npos) << text;
    EXPECT_NE(
        text.find("<Name> &lt;/Name&gt;&lt;Count&gt;5&lt;/Count&gt; &amp; &apos;quotes&apos; &quot;too&quot; "
                  "</Name>"),
        TString::npos)
        << text;

    // Written again without the callback, because reading back needs the real class and not the
    // invented name.
    const TString plain = WriteXML(*gadget);
    gadget->Destruct(true);
    auto* read = static_cast<Gadget*>(ReadXML(plain));
    ASSERT_NE(read, nullptr);
    // The name contains what looks like a Count element of 5. It must come back as plain text and
    // leave Count alone.
    EXPECT_EQ(read->GetName(), "</Name><Count>5</Count> & 'quotes' \"too\"");
    EXPECT_EQ(read->GetCount(), 3); // the default: nothing else was set
    read->Destruct(true);
}

TEST_F(XMLFormatTest, WhiteSpaceIsCondensedAsStoredFilesExpect)
{
    // Runs of spaces, tabs and line breaks become one space and both ends are trimmed, so the
    // spacing of a string is not preserved by this format. The number is read from between line
    // breaks in the same way.
    ASSERT_TRUE(LoadAll("<Scene><Class classname=\"Gadget\">"
                        "<Name>  two   words\n\tand  more  </Name><Count>\n 8 \n</Count>"
                        "</Class></Scene>"));
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0]->GetProp_String("Name"), TString("two words and more"));
    EXPECT_EQ(objects[0]->GetProp_Int("Count"), 8);
}

TEST_F(XMLFormatTest, ClassIdDecidesOverClassName)
{
    // The id names Widget, the name Gadget; a negative id wraps back to the same id.
    ASSERT_TRUE(LoadAll("<Scene>"
                        "<Class classid=\"2119630850\" classname=\"Gadget\"/>"
                        "<Class classid=\"-255\" classname=\"Gadget\"/>"
                        "<Class classname=\"widget\"/>"
                        "</Scene>"));
    ASSERT_EQ(objects.size(), 3u);
    EXPECT_EQ(objects[0]->GetClassId(), Widget::StaticClassId);
    // -255 read as an unsigned 32-bit number is 4294967041, which is 0xFFFFFF01.
    EXPECT_EQ(objects[1]->GetClassId(), 0xFFFFFF01u);
    // Without an id the name decides, and its case does not matter.
    EXPECT_EQ(objects[2]->GetClassId(), Widget::StaticClassId);
}

// Only the last of the four Class elements gives an object. An unknown id is not rescued by a
// valid class name, and an element with neither id nor name is skipped. The load still succeeds,
// and inside Dot the property after the unknown one is still read.
TEST_F(XMLFormatTest, UnknownClassesAndPropertiesArePassedOver)
{
    TestSupport::LogCapture log;
    ASSERT_TRUE(LoadAll("<Scene>"
                        "<Class classid=\"12345\" classname=\"Gadget\"><Count> 1 </Count></Class>"
                        "<Class classname=\"Nothing\"/>"
                        "<Class/>"
                        "<Class classname=\"Dot\"><Nowhere> 1 </Nowhere><A> 2 </A><_> 3 </_></Class>"
                        "</Scene>",
                        true));
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0]->GetProp_Int("A"), 2);
    EXPECT_NE(log.Text().find("Unable to instanciate a property container from class Id '12345'\n"),
              TString::npos);
    EXPECT_NE(log.Text().find("Unable to instanciate a property container from class 'Nothing'\n"),
              TString::npos);
    EXPECT_NE(log.Text().find(
                  "Unable to instanciate a property container (no class name and no class Id specified)\n"),
              TString::npos);
    EXPECT_NE(log.Text().find("WARNING> Loading: cannot find property 'Nowhere'\n"), TString::npos);
}

// Custom elements carry an underscore after their name, so asking the loader for "Parent" finds
// Parent_. Of two with the same name the first, 31, is served. SerializeIn runs once for the
// object, not once for each custom element, and Other_ is simply never asked for.
TEST_F(XMLFormatTest, CustomElementsComeFirstAndTheFirstOfANameIsServed)
{
    ASSERT_TRUE(LoadAll("<Scene><Class classname=\"Anchor\">"
                        "<Size> 4 </Size><Parent_> 31 </Parent_><Parent_> 32 </Parent_><Other_/>"
                        "</Class></Scene>"));
    auto* anchor = static_cast<Anchor*>(objects.at(0));
    EXPECT_EQ(anchor->Parent, 31u);
    EXPECT_EQ(anchor->GetSize(), 4);
    EXPECT_EQ(anchor->SerializeInCalls, 1);
}

TEST_F(XMLFormatTest, ObjectsLoadIntoAnObjectAlreadyThere)
{
    // Both elements load into this Dot, so the list keeps its size and the second value, 2,
    // remains. The second element names no class, which is enough when the object already exists.
    objects.push_back(Dot::Inst());
    ASSERT_TRUE(
        LoadAll("<Scene><Class classname=\"Dot\"><A> 1 </A></Class><Class><A> 2 </A></Class></Scene>"));
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0]->GetProp_Int("A"), 2);
}

// A document that does not parse is refused as a whole, even where a complete object comes before
// the error. The file name in the message is empty because the text comes from memory.
TEST_F(XMLFormatTest, RefusedDocumentsReadNothing)
{
    const struct
    {
        const char* text;
        const char* logged;
    } rows[] = {
        {"", "ERROR> XML file '' does not parse"},
        {"<Scene><Class classname=\"Dot\"><A> 1 </A>", "ERROR> XML file '' does not parse"},
        // TinyXML keeps the first element it read before the error: refused all the same.
        {"<Scene><Class classname=\"Dot\"><A> 1 </A></Class></Scene><b", "ERROR> XML file '' does not parse"},
    };
    for (const auto& row : rows)
    {
        TestSupport::LogCapture log;
        EXPECT_FALSE(LoadAll(row.text, true)) << row.text;
        EXPECT_TRUE(objects.empty());
        // The parse error must open the log; the remark about the empty document may follow
        // anywhere after it.
        EXPECT_EQ(log.Text().rfind(row.logged, 0), 0u) << log.Text();
        EXPECT_NE(log.Text().find("LOADING> Empty document.\n"), TString::npos) << row.text;
    }
}

TEST_F(XMLFormatTest, TheStreamNeedsNoTerminatingZero)
{
    // The bytes end with the closing '>': the reader copies them before parsing.
    TString text = "<Scene><Class classname=\"Dot\"><A> 7 </A></Class></Scene>";
    // The buffer is exactly as long as the text, so nothing the test owns follows the last '>' and
    // a parser relying on a terminating zero would run past the end.
    std::unique_ptr<char[]> exact(new char[text.size()]);
    std::copy(text.begin(), text.end(), exact.get());
    System::MemoryStream stream(exact.get(), text.size(), false);
    CF::XMLLoader loader(stream);
    // This form of Load fills a single pointer. It starts as null, so the loader has to create the
    // object.
    CF::IPropContainer* object = nullptr;
    ASSERT_TRUE(loader.Load(&object, CF::LoadingSessionHolder(), false));
    EXPECT_EQ(object->GetProp_Int("A"), 7);
    object->Destruct(true);
}

TEST_F(XMLFormatTest, NullPointersAndNestedObjects)
{
    auto* gadget = static_cast<Gadget*>(Gadget::Inst());
    const TString none = WriteXML(*gadget);
    EXPECT_EQ(none.find("<Child>"), TString::npos); // a null child is not written by the table

    auto* child = static_cast<Widget*>(Widget::Inst());
    child->SetLabel("kid");
    // From here the child goes with the gadget: the test destroys only the gadget.
    gadget->SetChild(child);
    // A dotted path reaches into the embedded object, and the same path reads the value back
    // below.
    gadget->SetProp_Int("Settings.Volume", 9);
    const TString text = WriteXML(*gadget);
    gadget->Destruct(true);
    // The child is written with its own class, so reading can create a Widget for the pointer. Its
    // content is indented one tab deeper.
    EXPECT_NE(text.find("\t<Child classid=\"2119630850\" classname=\"Widget\">\n"), TString::npos) << text;
    EXPECT_NE(text.find("\t\t<Label> kid </Label>\n"), TString::npos) << text;
    EXPECT_NE(text.find("\t</Child>\n\n"), TString::npos) << text;

    auto* read = static_cast<Gadget*>(ReadXML(text));
    ASSERT_NE(read, nullptr);
    ASSERT_NE(read->GetChild(), nullptr);
    EXPECT_EQ(read->GetChild()->GetClassId(), Widget::StaticClassId);
    EXPECT_EQ(read->GetProp_String("Child.Label"), TString("kid"));
    EXPECT_EQ(read->GetProp_Int("Settings.Volume"), 9);

    // "NULL" in place of the child clears it, with the message of an element without class.
    TestSupport::LogCapture log;
    // Hands the object to TearDown and also makes it the target of the next load, which is why
    // that Class element needs no name.
    objects.push_back(read);
    ASSERT_TRUE(LoadAll("<Scene><Class><Child> NULL </Child></Class></Scene>"));
    EXPECT_EQ(read->GetChild(), nullptr);
    EXPECT_EQ(log.Text(),
              "Unable to instanciate a property container (no class name and no class Id specified)\n");
}

TEST_F(XMLFormatTest, ObjectTextForms)
{
    CF::IPropContainer* settings = Settings::Inst();
    settings->SetProp_Int("Volume", 2);
    TString text;
    CF::StringConverter::FromVal(settings, &text, CF::StringConverter::Tag<CF::PRT_PropContainerPtr>());
    // The text form has an XML root in place of Scene, puts a backslash before each quote and ends
    // without a line break.
    EXPECT_EQ(text,
              "<XML>\n<Class classid=\\\"2119630864\\\" classname=\\\"Settings\\\">\n\t<Volume> 2 </Volume>\n"
              "</Class>\n</XML>");

    // Converting to a pointer creates a new object, which the test then has to destroy.
    CF::IPropContainer* read = nullptr;
    CF::StringConverter::ToVal(text, &read, CF::StringConverter::Tag<CF::PRT_PropContainerPtr>());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetProp_Int("Volume"), 2);

    // Into an embedded object: its values are copied in.
    CF::IPropContainer* target = Settings::Inst();
    CF::StringConverter::ToVal(text, target, CF::StringConverter::Tag<CF::PRT_PropContainer>());
    EXPECT_EQ(target->GetProp_Int("Volume"), 2);
    // An embedded object cannot be null, so "NULL" leaves its values as they were.
    CF::StringConverter::ToVal("NULL", target, CF::StringConverter::Tag<CF::PRT_PropContainer>());
    EXPECT_EQ(target->GetProp_Int("Volume"), 2);
    target->Destruct(true);
    read->Destruct(true);

    // An object whose text would pass the limit has none: a cut text would not read back.
    auto* big = static_cast<Gadget*>(Gadget::Inst());
    big->SetName(TString(70000, 'x'));
    TestSupport::LogCapture log;
    // Filled beforehand to show that a refused conversion empties the text and does not leave the
    // old content in place.
    text = "kept";
    CF::StringConverter::FromVal(big, &text, CF::StringConverter::Tag<CF::PRT_PropContainerPtr>());
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(log.Text().rfind("ERROR> An object of class 'Gadget' is too large for its text form", 0), 0u)
        << log.Text();
    big->Destruct(true);
    settings->Destruct(true);
}

} // namespace
