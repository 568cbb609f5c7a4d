/*
 * Pins down the binary object format from both sides: objects are written and compared byte for
 * byte with expected strings, and hand-built strings are loaded and the resulting objects
 * inspected. The byte builder puts an object header before its property records and can lay the
 * same fields out in the other byte order. Tests that need one object read it with ReadBinary and
 * destroy it themselves, while those that need several go through LoadAll. A log capture has to
 * exist before the call whose messages it checks.
 */
#include "StringStream.h"

#include "CF/BinLoader.h"
#include "CF/BinSerializer.h"
#include "System/MemoryStream.h"
#include "support/FormatSupport.h"

#include <gtest/gtest.h>

using namespace PropTest;
using System::TString;

namespace
{

// Holds the objects loaded through LoadAll, so that TearDown destroys them even when a failed
// ASSERT leaves the test early. Objects from Inst or ReadBinary are not in the list and must be
// destroyed by the test.
class BinFormatTest : public ::testing::Test
{
protected:
    void SetUp() override { RegisterFormatClasses(); }

    // Loads every object the bytes hold, up to `count`, into `objects`.
    bool LoadAll(const TString& bytes, int count, bool verbose = false,
                 System::TVector<unsigned>* positions = nullptr)
    {
        // The stream works on this member copy, so the buffer does not end with a temporary string
        // passed in as `bytes`.
        m_Bytes = bytes;
        System::MemoryStream stream(m_Bytes.data(), m_Bytes.size(), false);
        CF::BinLoader loader(stream);
        return loader.Load(&objects, count, CF::LoadingSessionHolder(), verbose, positions);
    }

    void TearDown() override
    {
        for (CF::IPropContainer* object : objects)
            object->Destruct(true);
    }

    System::TVector<CF::IPropContainer*> objects;

private:
    TString m_Bytes;
};

// The owner of an "ArrayOfInts" with default 0 and elements 10 and 20, as the format lays
// it out: the array's object record inside the owner's record of type 15.
TString HillBytes(bool otherOrder)
{
    // A record's size runs from the size field itself to the closing tag: 4 + 2 + 8 + 4 + 4 = 22
    // for "Default_". The owner's record comes to 4 + 2 + 1 + 85 + 4 = 96, the 85 being the whole
    // array object, so another name or element changes both sizes. Elements are laid out from the
    // last index down.
    return Bytes(otherOrder)
        .Header("Hill", Hill::StaticClassId)
        .Word(CF::PRT_PropContainer)
        .Word(96)
        .Text("P")
        .Header("ArrayOfInts", 0xFFFFFF01)
        .Word(CF::PRT_Int)
        .Word(22)
        .Text("Default_")
        .Word(0)
        .Tag("CPRP")
        .Word(CF::PRT_Int)
        .Word(15)
        .Text("1")
        .Word(20)
        .Tag("CPRP")
        .Word(CF::PRT_Int)
        .Word(15)
        .Text("0")
        .Word(10)
        .Tag("CCLA")
        .Tag("CCLA")
        .Data();
}

TEST_F(BinFormatTest, GoldenObjectAndItsByteSwappedTwin)
{
    auto* dot = static_cast<Dot*>(Dot::Inst());
    dot->SetA(5);
    // The length is passed because the text holds zero bytes, at which a plain literal would end.
    // It adds up as 13 bytes of header, 4 of type and a record size of 15.
    const TString golden("OCLA\x03\x00"
                         "Dot"
                         "\x10\x00\x00\x00"
                         "\x01\x00\x00\x00"
                         "\x0F\x00\x00\x00"
                         "\x01\x00"
                         "A"
                         "\x05\x00\x00\x00"
                         "CCLA",
                         32);
    EXPECT_EQ(WriteBinary(*dot), golden);
    dot->Destruct(true);

    // Written on a machine of the other byte order: every field reversed, names as they are.
    const TString twin("ALCO\x00\x03"
                       "Dot"
                       "\x00\x00\x00\x10"
                       "\x00\x00\x00\x01"
                       "\x00\x00\x00\x0F"
                       "\x00\x01"
                       "A"
                       "\x00\x00\x00\x05"
                       "ALCC",
                       32);
    for (bool swap : {false, true})
    {
        CF::IPropContainer* read = ReadBinary(swap ? twin : golden, swap);
        ASSERT_NE(read, nullptr) << swap;
        EXPECT_EQ(read->GetClassId(), 16u);
        EXPECT_EQ(read->GetProp_Int("A"), 5);
        read->Destruct(true);
    }
}

TEST_F(BinFormatTest, GoldenArrayRecordsAndTheirByteSwappedTwin)
{
    auto* hill = static_cast<Hill*>(Hill::Inst());
    CF::ArrayOfInts heights;
    const int elements[] = {10, 20};
    heights.Resize(2);
    heights.SetElement(0, &elements[0]);
    heights.SetElement(1, &elements[1]);
    hill->SetP(heights);
    EXPECT_EQ(WriteBinary(*hill), HillBytes(false));
    hill->Destruct(true);

    for (bool swap : {false, true})
    {
        auto* read = static_cast<Hill*>(ReadBinary(HillBytes(swap), swap));
        ASSERT_NE(read, nullptr) << swap;
        ASSERT_EQ(read->GetP().GetSize(), 2u);
        int value = 0;
        const_cast<CF::ArrayOfInts&>(read->GetP()).GetElement(1, &value);
        EXPECT_EQ(value, 20);
        // Record "1" comes before record "0" in the data, so 10 at index 0 shows that the name
        // places an element, not its turn in the file.
        EXPECT_EQ(read->GetProp_Int("P[0]"), 10);
        read->Destruct(true);
    }
}

TEST_F(BinFormatTest, AnObjectThatWritesNoPropertyKeepsItsClassId)
{
    // Every property at its default and no callback: nothing to write but the stand-in.
    CF::IPropContainer* settings = Settings::Inst();
    const TString bytes = WriteBinary(*settings);
    settings->Destruct(true);
    // The closing tag CCLA is the end of the last record, so an object without properties still
    // needs one record to carry it.
    const TString expected = Bytes()
                                 .Header("Settings", Settings::StaticClassId)
                                 .Record(CF::PRT_Bool, "Empty_", TString(1, '\0'), "CCLA")
                                 .Data();
    EXPECT_EQ(bytes, expected);

    CF::IPropContainer* read = ReadBinary(bytes);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetClassId(), Settings::StaticClassId);
    EXPECT_EQ(read->GetProp_Int("Volume"), 5);
    read->Destruct(true);
}

TEST_F(BinFormatTest, CustomRecordsAreKeptAsideForSerializeIn)
{
    // Only a custom record, written twice: the first is served, after the properties.
    const TString bytes = Bytes()
                              .Header("Anchor", Anchor::StaticClassId)
                              .Record(CF::PRT_EntityId, "Parent_", WordBytes(77), "CPRP")
                              .Record(CF::PRT_EntityId, "Parent_", WordBytes(88), "CCLA")
                              .Data();
    auto* anchor = static_cast<Anchor*>(ReadBinary(bytes));
    ASSERT_NE(anchor, nullptr);
    EXPECT_EQ(anchor->SerializeInCalls, 1);
    EXPECT_TRUE(anchor->HadParent);
    EXPECT_EQ(anchor->Parent, 77u);
    anchor->Destruct(true);

    // Written the way a scene writes it: the properties, then the custom value.
    auto* written = static_cast<Anchor*>(Anchor::Inst());
    written->SetSize(3);
    CF::StringStream stream(1024);
    CF::BinSerializer serializer(stream);
    serializer.Open(written, nullptr);
    written->Serialize(&serializer, nullptr);
    const System::EntityId parent = 9;
    // Custom values go between Serialize and Close, as Close ends the object. The name is "Parent"
    // here, while the hand-built records above carry it as "Parent_".
    serializer.SerializeCustom("Parent", &parent, CF::PRT_EntityId, nullptr);
    serializer.Close(written);
    written->Destruct(true);
    anchor = static_cast<Anchor*>(ReadBinary(stream.Text()));
    ASSERT_NE(anchor, nullptr);
    EXPECT_EQ(anchor->GetSize(), 3);
    EXPECT_EQ(anchor->Parent, 9u);
    anchor->Destruct(true);

    // No custom record: SerializeIn is not called at all.
    anchor = static_cast<Anchor*>(ReadBinary(
        Bytes().Header("Anchor", Anchor::StaticClassId).Record(1, "Size", WordBytes(2), "CCLA").Data()));
    ASSERT_NE(anchor, nullptr);
    EXPECT_EQ(anchor->SerializeInCalls, 0);
    anchor->Destruct(true);
}

TEST_F(BinFormatTest, UnknownPropertiesAndClassesArePassedOver)
{
    // Unknown records stand before and after "A", and the last one carries the closing tag.
    // Skipping must therefore find the next record and still notice the end of the object.
    const TString dot = Bytes()
                            .Header("Dot", Dot::StaticClassId)
                            .Record(CF::PRT_Mat4, "Nowhere", TString(64, 'x'), "CPRP")
                            .Record(CF::PRT_Int, "A", WordBytes(6), "CPRP")
                            .Record(CF::PRT_String, "Ghost", Bytes().Text("boo").Data(), "CCLA")
                            .Data();
    // A class that is not registered, and a known name under an unknown non-zero id.
    const TString ghost = Bytes()
                              .Header("Ghost", 0x7E57DEAD)
                              .Record(CF::PRT_Int, "A", WordBytes(1), "CCLA")
                              .Raw(Bytes().Tag("HaCD").Word(3).Data() + "abc")
                              .Data();
    // The non-zero id decides alone: the known name "Dot" does not rescue the record. The log
    // shows ids in decimal, 0x7E57BEEF being 2119679727.
    const TString misnamed =
        Bytes().Header("Dot", 0x7E57BEEF).Record(CF::PRT_Int, "A", WordBytes(1), "CCLA").Data();

    TestSupport::LogCapture log;
    System::TVector<unsigned> positions;
    // The count covers records, not objects made: four are read and two yield nothing. The custom
    // data after the ghost has to be passed over with it, or the next header would be missed.
    ASSERT_TRUE(LoadAll(dot + ghost + misnamed + dot, 4, true, &positions));
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0]->GetProp_Int("A"), 6);
    EXPECT_EQ(objects[1]->GetProp_Int("A"), 6);
    // Only objects that were made get a position, the offset of their header in the stream.
    EXPECT_EQ(positions, (System::TVector<unsigned>{
                             0, static_cast<unsigned>(dot.size() + ghost.size() + misnamed.size())}));
    EXPECT_NE(log.Text().find("WARNING> Loading: cannot find property 'Nowhere'\n"), TString::npos);
    EXPECT_NE(log.Text().find(
                  "Unable to instanciate a property container from class (or template) named 'Ghost', or "
                  "from class Id '2119687853'\n"),
              TString::npos);
    EXPECT_NE(log.Text().find("from class (or template) named 'Dot', or from class Id '2119679727'"),
              TString::npos);
    EXPECT_NE(log.Text().find("DEBUG> Warning, a binary entity could not be loaded...\n"), TString::npos);
    EXPECT_EQ(log.Text().find("ERROR>"), TString::npos) << log.Text();
}

TEST_F(BinFormatTest, TemplateNamesStandInTheHeaderWithClassIdZero)
{
    auto* dot = static_cast<Dot*>(Dot::Inst());
    dot->SetA(4);
    TemplateNaming naming(Dot::StaticClassId, "dot");
    const TString bytes = WriteBinary(*dot, &naming);
    dot->Destruct(true);
    // The header takes 4 bytes of tag, 2 of length, 3 of name and 4 of id, 13 in all. With id 0
    // the reader goes by the name, and "dot" finds the class Dot despite its small letter.
    EXPECT_EQ(bytes.substr(0, 13), Bytes().Header("dot", 0).Data());

    // A template name that is also a class name makes the class.
    CF::IPropContainer* read = ReadBinary(bytes);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetClassId(), Dot::StaticClassId);
    EXPECT_EQ(read->GetProp_Int("A"), 4);
    read->Destruct(true);
}

TEST_F(BinFormatTest, NullPointersAndCustomData)
{
    // A null child is the marker 1 alone; reading it clears the child the object had.
    const TString bytes = Bytes()
                              .Header("Gadget", Gadget::StaticClassId)
                              .Record(CF::PRT_PropContainerPtr, "Child", WordBytes(1), "CCLA")
                              .Data();
    auto* gadget = static_cast<Gadget*>(Gadget::Inst());
    // Without a child beforehand, the null result below would prove nothing.
    gadget->SetChild(static_cast<Gadget*>(Gadget::Inst()));
    TString copy = bytes;
    System::MemoryStream stream(copy.data(), copy.size(), false);
    CF::BinLoader loader(stream);
    EXPECT_EQ(loader.LoadFromStream(gadget, false), gadget);
    EXPECT_EQ(gadget->GetChild(), nullptr);
    gadget->Destruct(true);

    // A record at the end of the stream, a block of custom data, a block of none, and
    // bytes that are no block at all (left for the next reader).
    const TString anchor =
        Bytes().Header("Anchor", Anchor::StaticClassId).Record(1, "Size", WordBytes(1), "CCLA").Data();
    const TString data = anchor + Bytes().Tag("HaCD").Word(3).Data() + "xyz" + anchor +
                         Bytes().Tag("NoCD").Data() + anchor + anchor;
    ASSERT_TRUE(LoadAll(data, 4));
    ASSERT_EQ(objects.size(), 4u);
    // The sizes each object was told: 3 for "xyz", no call for the tag of no data, and -1 where no
    // block follows. The third object's look ahead meets the fourth header and must give those
    // bytes back, or the fourth could not load.
    const System::TVector<int> sizes[] = {{3}, {}, {-1}, {-1}};
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(static_cast<Anchor*>(objects[i])->CustomDataSizes, sizes[i]) << i;
    EXPECT_EQ(static_cast<Anchor*>(objects[0])->CustomData, "xyz");
}

TEST_F(BinFormatTest, CountsOfZeroReadNothing)
{
    // The record itself is valid; the count of 0 alone makes Load return false.
    EXPECT_FALSE(
        LoadAll(Bytes().Header("Dot", Dot::StaticClassId).Record(1, "A", WordBytes(1), "CCLA").Data(), 0));
    EXPECT_TRUE(objects.empty());
}

TEST_F(BinFormatTest, LongTextsAreCutAtACharacterBoundary)
{
    // 1022 bytes, then a two-byte character that would straddle the limit.
    auto* gadget = static_cast<Gadget*>(Gadget::Inst());
    // 1022 + 2 + 4 makes the 1028 bytes in the log. A cut at 1023 would fall between the two bytes
    // of the character, so it moves back to 1022.
    gadget->SetName(TString(1022, 'a') + "\xC3\xA9" + "tail");
    TestSupport::LogCapture log;
    const TString bytes = WriteBinary(*gadget);
    gadget->Destruct(true);
    EXPECT_NE(log.Text().find("ERROR> Binary object format: a text of 1028 bytes is cut to 1022 bytes"),
              TString::npos);

    auto* read = static_cast<Gadget*>(ReadBinary(bytes));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetName(), TString(1022, 'a'));
    read->Destruct(true);
}

} // namespace
