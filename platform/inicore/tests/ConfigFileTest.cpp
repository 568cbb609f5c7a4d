/*
 * Checks the parser and the typed reads on short INI texts, mostly by parsing a literal, choosing
 * a section and comparing what the reads give. Stream loading is checked with a memory stream and
 * with a subclass that delivers too few bytes. Defaults are mostly picked to differ from the
 * expected value, so a read that wrongly falls back fails the test. Where a fallback should be
 * reported, a log capture is searched for the message.
 */
#include "INI/ConfigFile.h"
#include "System/MemoryStream.h"
#include "TestSupport/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// The configuration can outlive the text, since names and values are copied into its own strings.
INI::ConfigFile ParseText(const std::string& text)
{
    INI::ConfigFile file;
    file.Parse(text.data(), text.size(), "test.ini");
    return file;
}

TEST(ConfigFile, SectionsAndKeysKeepFileOrder)
{
    // Neither the sections nor the keys of [alpha] are in alphabetical order, so sorted storage
    // would fail here. "rpm" stands in two sections to show that their keys stay apart.
    INI::ConfigFile file = ParseText("[effect]\ntype = carengine\n[zeta]\nrpm=1000\n[alpha]\nrpm=2000\n"
                                     "path=b\nusage3d=true\n");
    EXPECT_EQ(file.GetSectionNames(), (std::vector<std::string>{"effect", "zeta", "alpha"}));

    ASSERT_TRUE(file.SetCurrentSection("alpha"));
    const INI::Variables& variables = file.GetVariables();
    ASSERT_EQ(variables.size(), 3u);
    EXPECT_EQ(variables[0].name, "rpm");
    EXPECT_EQ(variables[1].name, "path");
    EXPECT_EQ(variables[2].name, "usage3d");
    EXPECT_EQ(variables[2].value, "true");
}

TEST(ConfigFile, ReadsTrimUnquoteAndFallBackToDefaults)
{
    INI::ConfigFile file = ParseText("; comment\n# comment\n[s]\n  key  =  some value  \nquoted = \" a b \"\n"
                                     "empty =\n");
    ASSERT_TRUE(file.SetCurrentSection("s"));
    EXPECT_EQ(file.ReadString("key", "x"), "some value");
    EXPECT_EQ(file.ReadString("quoted", "x"), " a b ");
    // "empty =" is a present key with no text, so the default must not appear.
    EXPECT_EQ(file.ReadString("empty", "x"), "");
    EXPECT_EQ(file.ReadString("missing", "x"), "x");
    EXPECT_EQ(file.ReadString("Key", "x"), "x") << "names are case-sensitive";

    EXPECT_FALSE(file.SetCurrentSection("nothere"));
    // "key" exists in [s], so the fallback shows that the failed choice also dropped the earlier
    // section.
    EXPECT_EQ(file.ReadString("key", "fallback"), "fallback");
    EXPECT_TRUE(file.GetVariables().empty());
}

TEST(ConfigFile, ReadBoolTexts)
{
    struct Case
    {
        const char* text;
        bool defaultValue;
        bool expected;
    };
    // The recognised words have a default opposite to the expected result, so falling back can't
    // pass for reading. "maybe" comes with both defaults to show that the default itself is
    // returned.
    const Case cases[] = {
        {"true", false, true}, {"TRUE", false, true},  {"yes", false, true},    {"on", false, true},
        {"1", false, true},    {"false", true, false}, {"No", true, false},     {"off", true, false},
        {"0", true, false},    {"maybe", true, true},  {"maybe", false, false}, {"", true, true},
    };
    for (const Case& c : cases)
    {
        INI::ConfigFile file = ParseText(std::string("[s]\nflag=") + c.text + "\n");
        file.SetCurrentSection("s");
        EXPECT_EQ(file.ReadBool("flag", c.defaultValue), c.expected) << "'" << c.text << "'";
    }
    INI::ConfigFile file = ParseText("[s]\n");
    file.SetCurrentSection("s");
    EXPECT_TRUE(file.ReadBool("absent", true));
    EXPECT_FALSE(file.ReadBool("absent", false));
}

TEST(ConfigFile, RepeatsMergeIntoTheFirstOccurrence)
{
    // The second [a] changes x in place and appends w, so the section ends as x=9, y=2, w=4 and
    // [b] stays second.
    INI::ConfigFile file = ParseText("[a]\nx=1\ny=2\n[b]\nz=3\n[a]\nx=9\nw=4\n");
    EXPECT_EQ(file.GetSectionNames(), (std::vector<std::string>{"a", "b"}));
    ASSERT_TRUE(file.SetCurrentSection("a"));
    const INI::Variables& variables = file.GetVariables();
    ASSERT_EQ(variables.size(), 3u);
    EXPECT_EQ(variables[0].name, "x");
    EXPECT_EQ(variables[0].value, "9");
    EXPECT_EQ(variables[2].name, "w");
}

TEST(ConfigFile, BrokenLinesAreSkippedAndTheRestIsRead)
{
    // Line endings of every kind, a byte order mark, keys before any header, junk lines.
    INI::ConfigFile file = ParseText("\xEF\xBB\xBFtop=1\r\n[unclosed\r= novalue\rjunk line\n[s]\r\nk=v");
    // The text splits into "top=1", "[unclosed", "= novalue", "junk line", "[s]" and "k=v". The
    // unclosed header adds no section, and "top" brings in the one with the empty name.
    EXPECT_EQ(file.GetSectionNames(), (std::vector<std::string>{"", "s"}));
    ASSERT_TRUE(file.SetCurrentSection(""));
    // With the byte order mark left in, it would be part of the key's name and this read would
    // give "x".
    EXPECT_EQ(file.ReadString("top", "x"), "1");
    ASSERT_EQ(file.GetVariables().size(), 1u);
    ASSERT_TRUE(file.SetCurrentSection("s"));
    // The last line has no line break and must still be read.
    EXPECT_EQ(file.ReadString("k", "x"), "v");
}

TEST(ConfigFile, ParseReplacesEarlierContents)
{
    INI::ConfigFile file = ParseText("[old]\nk=1\n");
    file.SetCurrentSection("old");
    std::string text = "[new]\n";
    file.Parse(text.data(), text.size(), "second.ini");
    EXPECT_EQ(file.GetSectionNames(), (std::vector<std::string>{"new"}));
    // [new] exists but has not been chosen; an index kept from [old] would be 0 and point at it.
    EXPECT_TRUE(file.GetVariables().empty()) << "the current section is reset";
    // Empty text is a valid configuration without sections, and it still clears the earlier ones.
    file.Parse("", 0, "empty.ini");
    EXPECT_TRUE(file.GetSectionNames().empty());
}

// A stream that yields fewer bytes than its size, as a damaged package entry does.
class ShortStream : public System::MemoryStream
{
public:
    using MemoryStream::MemoryStream;
    std::uint64_t Read(void* buffer, std::uint64_t size) override
    {
        // Only Read is cut: the size still reports the full length, so the count returned falls
        // short of what LoadFrom asked for.
        return MemoryStream::Read(buffer, size / 2);
    }
    const char* GetName() const override { return "short.ini"; }
};

TEST(ConfigFile, LoadFromReadsTheWholeStreamFromItsStart)
{
    std::string text = "[s]\nkey = value\n";
    System::MemoryStream stream(text.data(), text.size(), false);
    // Starting at the end proves that LoadFrom rewinds; without that, no bytes would be left to
    // read.
    ASSERT_TRUE(stream.Seek(0, System::IDataStream::SeekEnd));
    INI::ConfigFile file;
    EXPECT_TRUE(file.LoadFrom(stream));
    ASSERT_TRUE(file.SetCurrentSection("s"));
    EXPECT_EQ(file.ReadString("key", "x"), "value");
}

TEST(ConfigFile, LoadFromAStreamCutShortParsesNothing)
{
    TestSupport::LogCapture log;
    std::string text = "[s]\nkey = value\n";
    ShortStream stream(text.data(), text.size(), false);
    // The earlier section makes the empty list below meaningful: a failed load must clear old
    // contents too.
    INI::ConfigFile file = ParseText("[old]\n");
    EXPECT_FALSE(file.LoadFrom(stream));
    // Half of the 16 bytes is "[s]" with its line break and "key ", so parsing the partial text
    // would show up as a section "s".
    EXPECT_TRUE(file.GetSectionNames().empty());
    EXPECT_TRUE(log.Contains("ERROR> INI file 'short.ini' could not be read whole")) << log.Text();
}

// One text read both ways. An asInt of 11 or an asFloat of 0.5 is the default passed by the test
// and means that the text is refused.
struct NumberCase
{
    const char* value;
    int asInt;
    float asFloat;
    bool warns; // as an integer
};

TEST(ConfigFile, ReadIntAndReadFloatTakeWholeNumbersOnly)
{
    // The two reads disagree on purpose in places: "2.5" and 99999999999 are refused as int but
    // fit a float, and "0x10" stops the decimal integer read at the x while strtof takes it as
    // hexadecimal 16.
    const NumberCase cases[] = {
        {"1024", 1024, 1024.0f, false}, {"-7", -7, -7.0f, false},         {"+3", 3, 3.0f, false},
        {"2.5", 11, 2.5f, true},        {"12abc", 11, 0.5f, true},        {"abc", 11, 0.5f, true},
        {"", 11, 0.5f, true},           {"99999999999", 11, 1e11f, true}, {"0x10", 11, 16.0f, true},
    };
    for (const NumberCase& entry : cases)
    {
        SCOPED_TRACE(entry.value);
        TestSupport::LogCapture log;
        INI::ConfigFile file = ParseText(std::string("[3d]\nkey = ") + entry.value + "\n");
        ASSERT_TRUE(file.SetCurrentSection("3d"));
        EXPECT_EQ(file.ReadInt("key", 11), entry.asInt);
        // The message is particular to ReadInt, so a refusal by ReadFloat can't be mistaken for
        // it.
        EXPECT_EQ(log.Contains("WARNING> INI key 'key' is no integer"), entry.warns) << log.Text();
        EXPECT_FLOAT_EQ(file.ReadFloat("key", 0.5f), entry.asFloat);
        EXPECT_EQ(file.ReadInt("absent", 11), 11);
        EXPECT_EQ(file.ReadFloat("absent", 0.5f), 0.5f);
    }
}

TEST(ConfigFile, ReadFloatRefusesInfinityAndNotANumber)
{
    // "inf" and "nan" convert without a range error and are refused for not being finite; "1e99"
    // is too large for a float.
    for (const char* value : {"inf", "nan", "1e99"})
    {
        SCOPED_TRACE(value);
        TestSupport::LogCapture log;
        INI::ConfigFile file = ParseText(std::string("[s]\nkey = ") + value + "\n");
        ASSERT_TRUE(file.SetCurrentSection("s"));
        EXPECT_EQ(file.ReadFloat("key", 0.25f), 0.25f);
        EXPECT_TRUE(log.Contains("WARNING> INI key 'key' is no number")) << log.Text();
    }
}

TEST(ConfigFile, TheStreamConstructorParsesTheWholeStream)
{
    std::string text = "[3d]\nWidth = 800\n";
    System::MemoryStream stream(text.data(), text.size(), false);
    INI::ConfigFile file(stream, false, INI::ConfigFile::MatchCase);
    ASSERT_TRUE(file.SetCurrentSection("3d"));
    // The default is 0, so 800 can only come from the parsed stream.
    EXPECT_EQ(file.ReadInt("Width", 0), 800);
    // This constructor parses nothing, so the configuration starts without sections.
    INI::ConfigFile empty(false, INI::ConfigFile::MatchCase);
    EXPECT_TRUE(empty.GetSectionNames().empty());
}

} // namespace
