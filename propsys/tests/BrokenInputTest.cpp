// Broken and crafted object files: every reader stops cleanly, logs one line, keeps what
// it read whole and never reads past its data, loops or grows without bound.
#include "CF/BinLoader.h"
#include "CF/XMLLoader.h"
#include "System/MemoryStream.h"
#include "support/FormatSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace PropTest;
using System::TString;

namespace
{

enum class Format
{
    Binary,
    XML
};

// Runs one loader over crafted data and keeps what came out: the objects, the result of Load and
// the loader's own report. The objects belong to the fixture and are destroyed by the next Load,
// by Clear or after the test.
class BrokenInputTest : public ::testing::Test
{
protected:
    void SetUp() override { RegisterFormatClasses(); }
    void TearDown() override { Clear(); }

    void Clear()
    {
        for (CF::IPropContainer* object : objects)
            object->Destruct(true);
        // Emptying the list keeps a second call, such as the one from TearDown, from destroying
        // the same objects again.
        objects.clear();
    }

    // Reads every object of the data (binary: up to `count` records), noting the loader's results.
    void Load(Format format, const TString& data, int count = 1)
    {
        Clear();
        // An exact copy: nothing after the data, not even a terminating zero.
        std::vector<char> bytes(data.begin(), data.end());
        // With the buffer ending at the last byte, one read too far leaves the vector's data
        // instead of landing on a string's final zero. Empty data gives size 0 and possibly a null
        // pointer.
        System::MemoryStream stream(bytes.data(), bytes.size(), false);
        const auto read = [&](CF::ILoader& loader)
        {
            loaded = loader.Load(&objects, count, CF::LoadingSessionHolder(), false, nullptr);
            // Asked here because the loader exists only within its branch below.
            readWhole = loader.WasReadWhole();
        };
        if (format == Format::Binary)
        {
            CF::BinLoader loader(stream);
            read(loader);
        }
        else
        {
            CF::XMLLoader loader(stream);
            read(loader);
        }
    }

    static int ErrorLines(const TString& log)
    {
        // Counts markers rather than lines, moving on by one byte after each hit, so two "ERROR> "
        // on one line count as 2.
        int count = 0;
        for (std::size_t at = log.find("ERROR> "); at != TString::npos; at = log.find("ERROR> ", at + 1))
            ++count;
        return count;
    }

    System::TVector<CF::IPropContainer*> objects;
    // The result of the last Load. It is true as soon as one object is kept, even when damage
    // after that object makes readWhole false.
    bool loaded = false;
    bool readWhole = false;
};

// A dot whose single record "A" can have any type, value or size. A size other than -1 is a forged
// one; 64 bits keep 0xFFFFFFF0 a positive number that cannot be mistaken for -1.
TString DotWith(std::uint32_t type, const TString& value, std::int64_t size = -1)
{
    return Bytes().Header("Dot", Dot::StaticClassId).Record(type, "A", value, "CCLA", size).Data();
}

TString HillWithElement(const TString& name)
{
    // An element's index is the text of its record's name, so a caller can put any index there.
    // The array is a whole object, with its own closing tag before that of the owner.
    const TString array =
        Bytes().Header("ArrayOfInts", 0xFFFFFF01).Record(CF::PRT_Int, name, WordBytes(5), "CCLA").Data();
    return Bytes()
        .Header("Hill", Hill::StaticClassId)
        .Record(CF::PRT_PropContainer, "P", array, "CCLA")
        .Data();
}

TString AnchorWithParent(std::uint32_t type, const TString& value)
{
    return Bytes().Header("Anchor", Anchor::StaticClassId).Record(type, "Parent_", value, "CCLA").Data();
}

// A gadget whose child has a child, and so on, `depth` objects in all.
TString NestedGadgets(int depth)
{
    // Built from the inside out: the innermost gadget has a plain property, and each turn wraps
    // the object so far in a new owner, two turns for depth 3. The word 0 before the child says
    // that an object follows, where 1 would mean null.
    TString object = Bytes()
                         .Header("Gadget", Gadget::StaticClassId)
                         .Record(CF::PRT_Int, "Count", WordBytes(1), "CCLA")
                         .Data();
    for (int level = 1; level < depth; ++level)
        object = Bytes()
                     .Header("Gadget", Gadget::StaticClassId)
                     .Record(CF::PRT_PropContainerPtr, "Child", WordBytes(0) + object, "CCLA")
                     .Data();
    return object;
}

TString NestedXMLGadgets(int depth)
{
    // The outermost object is the Class element and the others are Child elements, so depth 100
    // gives 99 of those.
    TString text = "<Scene><Class classname=\"Gadget\">";
    for (int level = 1; level < depth; ++level)
        text += "<Child classname=\"Gadget\">";
    for (int level = 1; level < depth; ++level)
        text += "</Child>";
    return text + "</Class></Scene>";
}

TString Repeated(const TString& part, int count)
{
    TString text;
    for (int i = 0; i < count; ++i)
        text += part;
    return text;
}

TEST_F(BrokenInputTest, CraftedFiles)
{
    const TString dotHeader = Bytes().Header("Dot", Dot::StaticClassId).Data();
    const TString settings =
        Bytes().Header("Settings", Settings::StaticClassId).Record(1, "Volume", WordBytes(9), "CCLA").Data();
    const TString gadgetHeader = Bytes().Header("Gadget", Gadget::StaticClassId).Data();
    const TString anchor =
        Bytes().Header("Anchor", Anchor::StaticClassId).Record(1, "Size", WordBytes(1), "CCLA").Data();
    // A record starts with 4 bytes of type and 4 of size. One row below replaces the size with 29,
    // which leaves 10 bytes for a settings object whose header alone takes 4 + 2 + 8 + 4 = 18.
    const TString nestedChild =
        Bytes().Record(CF::PRT_PropContainerPtr, "Child", WordBytes(0) + settings, "CCLA").Data();

    // Where binary sizes or tags are broken, the object is dropped with one error. A record of an
    // invalid type also logs an error but costs only itself, and one that merely does not suit its
    // property, like a number for a text, is passed over without an error.
    const struct
    {
        const char* what;
        Format format;
        TString data;
        // A record size of 3, for example, gives 0 objects, because the size field counts itself
        // and already takes 4 bytes.
        std::size_t objectCount;
        int errorLines;
        // Null in the rows that expect no object. Elsewhere it shows what was kept or left alone:
        // of a 64-byte value read for an id, the first word 77 arrives and the 60 bytes of 0xFF do
        // not.
        std::function<void(CF::IPropContainer&)> check;
    } rows[] = {
        {"an empty stream", Format::Binary, "", 0, 1, nullptr},
        {"a record size smaller than its header", Format::Binary, DotWith(1, WordBytes(5), 3), 0, 1, nullptr},
        {"a record size past the stream", Format::Binary, DotWith(1, WordBytes(5), 0xFFFFFFF0), 0, 1,
         nullptr},
        {"an object record without its tag", Format::Binary, "OCLX" + settings.substr(4), 0, 1, nullptr},
        {"a name longer than the stream", Format::Binary, Bytes().Tag("OCLA").Half(5000).Data() + "Dot", 0, 1,
         nullptr},
        {"a raw value larger than its record", Format::Binary, DotWith(CF::PRT_Mat4, WordBytes(5)), 0, 1,
         nullptr},
        {"a text longer than its record", Format::Binary,
         gadgetHeader +
             Bytes().Record(CF::PRT_String, "Name", Bytes().Half(500).Data() + "abc", "CCLA").Data(),
         0, 1, nullptr},
        {"a nested object longer than the record that holds it", Format::Binary,
         gadgetHeader + nestedChild.substr(0, 4) + WordBytes(4 + 2 + 5 + 4 + 10 + 4) + nestedChild.substr(8),
         0, 1, nullptr},
        {"a custom-data block longer than the stream", Format::Binary,
         anchor + Bytes().Tag("HaCD").Word(100).Data() + "abc", 0, 1, nullptr},
        {"objects nested 100 deep", Format::Binary, NestedGadgets(100), 0, 1, nullptr},
        {"a text over 1023 bytes is cut there", Format::Binary,
         gadgetHeader +
             Bytes().Record(CF::PRT_String, "Name", Bytes().Text(TString(2000, 'b')).Data(), "CCLA").Data(),
         1, 0,
         [](CF::IPropContainer& object)
         { EXPECT_EQ(static_cast<Gadget&>(object).GetName(), TString(1023, 'b')); }},
        {"array index -1 grows nothing", Format::Binary, HillWithElement("-1"), 1, 0,
         [](CF::IPropContainer& object) { EXPECT_EQ(static_cast<Hill&>(object).GetP().GetSize(), 0u); }},
        {"a huge array index grows nothing", Format::Binary, HillWithElement("4000000000"), 1, 0,
         [](CF::IPropContainer& object) { EXPECT_EQ(static_cast<Hill&>(object).GetP().GetSize(), 0u); }},
        {"the index after the last one grows nothing", Format::Binary, HillWithElement("65536"), 1, 0,
         [](CF::IPropContainer& object) { EXPECT_EQ(static_cast<Hill&>(object).GetP().GetSize(), 0u); }},
        {"a raw record for a text property is passed over", Format::Binary,
         gadgetHeader + Bytes().Record(CF::PRT_Int, "Name", WordBytes(0x41414141), "CCLA").Data(), 1, 0,
         [](CF::IPropContainer& object) { EXPECT_EQ(static_cast<Gadget&>(object).GetName(), "gadget"); }},
        {"an object record for a number is passed over", Format::Binary,
         DotWith(CF::PRT_PropContainer, settings), 1, 0,
         [](CF::IPropContainer& object) { EXPECT_EQ(object.GetProp_Int("A"), 0); }},
        {"a custom raw value larger than the value asked for", Format::Binary,
         AnchorWithParent(CF::PRT_Mat4, WordBytes(77) + TString(60, '\xFF')), 1, 0,
         [](CF::IPropContainer& object) { EXPECT_EQ(static_cast<Anchor&>(object).Parent, 77u); }},
        {"a custom text read as a number", Format::Binary,
         AnchorWithParent(CF::PRT_String, Bytes().Text("123").Data()), 1, 0,
         [](CF::IPropContainer& object) { EXPECT_EQ(static_cast<Anchor&>(object).Parent, 123u); }},
        {"a record of no type is skipped", Format::Binary,
         gadgetHeader + Bytes().Record(0xFFFFFFFF, "Count", WordBytes(5), "CCLA").Data(), 1, 1,
         [](CF::IPropContainer& object) { EXPECT_EQ(static_cast<Gadget&>(object).GetCount(), 3); }},
        {"a record of the type count is skipped, the next one read", Format::Binary,
         gadgetHeader + Bytes().Record(CF::PRT_Last, "Count", WordBytes(5), "CPRP").Data() +
             Bytes().Record(CF::PRT_UInt, "Flags", WordBytes(7), "CCLA").Data(),
         1, 1,
         [](CF::IPropContainer& object)
         {
             // 3 is the gadget's own default, so the 5 of the skipped record was not stored. Flags
             // shows that the reader still found the start of the next record.
             EXPECT_EQ(static_cast<Gadget&>(object).GetCount(), 3);
             EXPECT_EQ(static_cast<Gadget&>(object).GetFlags(), 7u);
         }},
        {"a custom record of no type is skipped", Format::Binary, AnchorWithParent(0xFFFFFFFF, WordBytes(7)),
         1, 1, [](CF::IPropContainer& object) { EXPECT_FALSE(static_cast<Anchor&>(object).HadParent); }},
        {"an enum number past the enumeration's names", Format::Binary,
         gadgetHeader + Bytes().Record(CF::PRT_Enum, "Mode", WordBytes(5), "CCLA").Data(), 1, 0,
         [](CF::IPropContainer& object) { EXPECT_EQ(static_cast<Gadget&>(object).GetMode(), 5); }},
        {"an enum number past the enumeration's names in XML", Format::XML,
         "<Scene><Class classname=\"Gadget\"><Mode>5</Mode></Class></Scene>", 1, 0,
         [](CF::IPropContainer& object) { EXPECT_EQ(static_cast<Gadget&>(object).GetMode(), 5); }},
        {"elements nested 60 000 deep", Format::XML, Repeated("<a>", 60000), 0, 1, nullptr},
        {"nesting hidden in entities that swallow end tags", Format::XML,
         "<Scene>" + Repeated("<a>&#</a>#1;", 300), 0, 1, nullptr},
        {"an error after a whole first element", Format::XML,
         "<Scene><Class classname=\"Dot\"><A> 1 </A></Class></Scene><b", 0, 1, nullptr},
        {"objects nested 100 deep", Format::XML, NestedXMLGadgets(100), 1, 1,
         [](CF::IPropContainer& object)
         {
             // The path ends up with 63 steps, which together with the outermost object makes 64
             // levels. Level 64 must exist and level 65 must not. Unlike the binary loader, which
             // drops such an object whole, the XML loader keeps it down to that level.
             TString path = "Child";
             for (int level = 1; level < 63; ++level)
                 path += ".Child";
             EXPECT_TRUE(object.FindProperty(path + ".Count"));
             EXPECT_FALSE(object.FindProperty(path + ".Child.Count"));
         }},
        {"array index -1 in XML grows nothing", Format::XML,
         "<Scene><Class classname=\"Hill\"><P><_-1> 5 </_-1><_99999999> 6 </_99999999></P></Class></Scene>",
         1, 0,
         [](CF::IPropContainer& object) { EXPECT_EQ(static_cast<Hill&>(object).GetP().GetSize(), 0u); }},
    };
    for (const auto& row : rows)
    {
        TestSupport::LogCapture log;
        Load(row.format, row.data);
        EXPECT_EQ(objects.size(), row.objectCount) << row.what;
        EXPECT_EQ(ErrorLines(log.Text()), row.errorLines) << row.what << "\n" << log.Text().substr(0, 400);
        // Whatever is logged as broken was not read whole, and the other way round.
        EXPECT_EQ(readWhole, row.errorLines == 0) << row.what;
        // A loader has to notice short data itself, before the stream has reason to complain.
        EXPECT_EQ(log.Text().find("WARNING> Stream"), TString::npos) << row.what;
        if (row.check && !objects.empty())
            row.check(*objects.front());
    }
}

TEST_F(BrokenInputTest, EveryTruncationOfAGoldenFileIsClean)
{
    // Has to outlive the objects loaded here. As a local it is gone before TearDown runs, hence
    // the Clear at the end of the test.
    FakeMeshManager meshes;
    auto* crate = static_cast<Crate*>(Crate::Inst());
    crate->SetName("golden");
    crate->SetProp_String("Mesh", "rock");
    crate->SetChild(static_cast<Gadget*>(Widget::Inst()));
    crate->Labels().Resize(2);
    crate->Parts().Resize(2);
    // Slot 0 gets no object, so the crate has an unset slot as well as a filled one.
    crate->Parts().SetElement(1, Dot::Inst());
    const std::string expected = ValueTexts(*crate);
    const TString files[] = {WriteBinary(*crate), WriteXML(*crate)};
    crate->Destruct(true);

    for (Format format : {Format::Binary, Format::XML})
    {
        const TString& file = files[format == Format::Binary ? 0 : 1];
        for (std::size_t length = 0; length <= file.size(); ++length)
        {
            TestSupport::LogCapture log;
            Load(format, file.substr(0, length));
            // Two outcomes are allowed: no object and exactly one error, or an object with the
            // same value texts as the crate. One that carries only part of the values fails the
            // test.
            if (objects.empty())
                EXPECT_EQ(ErrorLines(log.Text()), 1) << length << "[" << log.Text() << "]";
            else
                EXPECT_EQ(ValueTexts(*objects.front()), expected) << length;
            EXPECT_EQ(readWhole, !objects.empty()) << length;
            EXPECT_EQ(log.Text().find("WARNING> Stream"), TString::npos) << length;
        }
        // The last turn read the uncut file, so an object is due. Without this check, a loader
        // that refuses everything would pass.
        EXPECT_EQ(objects.size(), 1u);
    }
    Clear(); // while the meshes' manager lives
}

TString DotRecord(std::uint32_t value)
{
    return Bytes()
        .Header("Dot", Dot::StaticClassId)
        .Record(CF::PRT_Int, "A", WordBytes(value), "CCLA")
        .Data();
}

TString XMLDot(int value)
{
    return "<Class classname=\"Dot\"><A> " + TString::FromInt(value) + " </A></Class>";
}

TEST_F(BrokenInputTest, PartialLoadsKeepWhatCameBeforeTheDamageAndSaySo)
{
    // Two records of 32 bytes each. Cutting 3 bytes leaves one letter of the last closing tag, and
    // that is enough to lose the second dot although its value is complete.
    const TString twoDots = DotRecord(1) + DotRecord(2);
    const TString unknownClass =
        Bytes().Header("Nowhere", 0x7E57DEAD).Record(CF::PRT_Int, "A", WordBytes(9), "CCLA").Data();
    const struct
    {
        const char* what;
        Format format;
        TString data;
        // Limits the binary rows, where an unknown class uses up one of the count: 3 asked for, 2
        // kept. The XML rows pass 0 and are not limited by it.
        int count;
        // Objects kept, the Load result (true whenever one is kept) and the loader's report.
        std::size_t objectCount;
        // False when data is damaged or runs out, while an unknown class leaves it true. The
        // formats differ on a cut: the binary loader keeps the first dot, the XML loader refuses a
        // document without its last end tag and keeps none.
        bool whole;
    } rows[] = {
        {"two records", Format::Binary, twoDots, 2, 2, true},
        {"the second record cut short", Format::Binary, twoDots.substr(0, twoDots.size() - 3), 2, 1, false},
        {"a third record asked for past the end", Format::Binary, twoDots, 3, 2, false},
        {"the second record with a size past its end", Format::Binary,
         DotRecord(1) + DotWith(CF::PRT_Int, WordBytes(2), 0xFFFF), 2, 1, false},
        {"an unknown class passed over", Format::Binary, DotRecord(1) + unknownClass + DotRecord(2), 3, 2,
         true},
        {"two objects", Format::XML, "<Scene>" + XMLDot(1) + XMLDot(2) + "</Scene>", 0, 2, true},
        {"objects nested too deep after a whole one", Format::XML,
         "<Scene>" + XMLDot(1) + NestedXMLGadgets(100).substr(7), 0, 2, false},
        {"an unknown class in XML passed over", Format::XML,
         "<Scene>" + XMLDot(1) + "<Class classname=\"Nowhere\"/>" + XMLDot(2) + "</Scene>", 0, 2, true},
        {"a cut document, refused whole", Format::XML, "<Scene>" + XMLDot(1) + XMLDot(2), 0, 0, false},
    };
    for (const auto& row : rows)
    {
        TestSupport::LogCapture log;
        Load(row.format, row.data, row.count);
        ASSERT_EQ(objects.size(), row.objectCount) << row.what;
        EXPECT_EQ(loaded, row.objectCount > 0) << row.what;
        EXPECT_EQ(readWhole, row.whole) << row.what;
        if (!objects.empty())
        {
            // The first object must be the dot with 1, so neither the order nor the content of
            // what came before the damage has suffered.
            EXPECT_EQ(objects.front()->GetProp_Int("A"), 1) << row.what;
        }
    }
}

} // namespace
