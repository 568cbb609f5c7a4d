/*
 * Runs each text through both the scan and TinyXML itself, and takes the tree TinyXML built as the
 * measure of how deep its parse went. The table of awkward texts demands that the two agree, while
 * the random texts demand that the scan never comes out lower, since a low count would let a deep
 * document through to the recursing parser. The last test goes through ReadXMLDocument, to see its
 * limit refuse one level more than it accepts.
 */
#include "XMLDepth.h"

#include "System/MemoryStream.h"
#include "System/TString.h"
#include "System/XMLReader.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <random>
#include <vector>

namespace
{

// The deepest element TinyXML built: it links every node it began, also on an error, so
// this is as deep as its parse went.
int BuiltDepth(const TiXmlNode& node)
{
    int deepest = 0;
    for (const TiXmlNode* child = node.FirstChild(); child; child = child->NextSibling())
    {
        // Texts, comments and declarations add no level. For "<a><b/></a>" the call on b gives 0,
        // the one on a gives 1, and the one on the document gives 2.
        if (child->ToElement())
            deepest = std::max(deepest, 1 + BuiltDepth(*child));
    }
    return deepest;
}

struct Measured
{
    int Scanned;
    int Built;
};

Measured Measure(const std::string& text)
{
    std::vector<char> bytes(text.begin(), text.end());
    // The terminator and the four further zero bytes that MeasureXMLDepth asks for.
    bytes.resize(bytes.size() + 5, '\0');
    TiXmlDocument document;
    document.Parse(bytes.data(), nullptr, TIXML_ENCODING_UNKNOWN);
    // The limit lies far above what the texts here reach, so the scan counts to the end and does
    // not stop early.
    return {System::MeasureXMLDepth(bytes.data(), 100000), BuiltDepth(document)};
}

TEST(XMLDepthTest, FollowsTheParsersReading)
{
    // Both readings must give the row's depth. The last row stays at 2 although more elements open
    // after it: the parse stops at the mismatched "</c>".
    const struct
    {
        const char* text;
        int depth;
    } rows[] = {
        {"", 0},
        {"<a/>", 1},
        {"<a><b><c/></b><b/></a>", 3},
        {"<a x='<b><c>' y=\"&quot;>\"><b/></a>", 2},
        {"<a><!-- <b><c><d> --><b/></a>", 2},
        {"<a><![CDATA[<b><c>]]><b/></a>", 2},
        // A numeric entity reaches to the next ';': the "</a>" inside is text.
        {"<a>&#</a>#1;<a>&#</a>#1;<a/>", 3},
        {"<a>&#x</a>x2;<a/></a>", 2},
        // In UTF-8 a lead byte takes the bytes after it, '<' included.
        {"<?xml version='1.0'?><a>\xE0</a><a/></a>", 2},
        {"<?xml version='1.0' encoding='latin1'?><a>\xE0</a><a/>", 1},
        {"<a><b></c><b><b>", 2},
    };
    for (const auto& row : rows)
    {
        const Measured measured = Measure(row.text);
        EXPECT_EQ(measured.Built, row.depth) << row.text;
        EXPECT_EQ(measured.Scanned, row.depth) << row.text;
    }
}

TEST(XMLDepthTest, NeverCountsLessThanTheParserReaches)
{
    const char* const fragments[] = {
        "<a>",
        "</a>",
        "<b>",
        "</b>",
        "<a/>",
        "<a x='",
        "'",
        "\"",
        " y=\"1\"",
        ">",
        "<",
        "/",
        "&#",
        "&#x",
        ";",
        "1",
        "x",
        "f",
        "&amp;",
        "&",
        "<!--",
        "-->",
        "<![CDATA[",
        "]]>",
        "<!DOC",
        "<?xml",
        " encoding='UTF-8'",
        "?>",
        " ",
        "\n",
        "\xEF\xBB\xBF",
        "\xE0",
        "\xC3",
        "\xF0",
        "t",
        "=",
        "<_",
        "</_>",
        "<a:b>",
        "</a:b>",
        "</ a>",
        "</a >",
        "<?xml?>",
        "--",
        "]]",
    };
    // A fixed seed, so a failing text comes up again on the next run.
    std::mt19937 random(20240607);
    std::uniform_int_distribution<std::size_t> pick(0, sizeof(fragments) / sizeof(fragments[0]) - 1);
    std::uniform_int_distribution<int> length(1, 48);
    int exact = 0;
    const int documents = 20000;
    for (int i = 0; i < documents; ++i)
    {
        std::string text;
        for (int count = length(random); count > 0; --count)
            text += fragments[pick(random)];
        const Measured measured = Measure(text);
        // PrintToString escapes newlines and raw bytes, which keeps the failing text readable.
        ASSERT_GE(measured.Scanned, measured.Built) << ::testing::PrintToString(text);
        // Counts the equal pairs: more than 18000 of the 20000 must agree.
        exact += measured.Scanned == measured.Built;
    }
    // The scan may go on past a parse error the parser stops at, but not often.
    EXPECT_GT(exact, documents * 9 / 10);
}

TEST(XMLDepthTest, DeepDocumentsAreRefusedBeforeTheParse)
{
    System::TString text;
    for (int i = 0; i < 257; ++i)
        text += "<a>";
    for (int i = 0; i < 257; ++i)
        text += "</a>";
    System::MemoryStream stream(text.data(), text.size(), false);
    TiXmlDocument document;
    EXPECT_FALSE(System::ReadXMLDocument(document, stream));
    // The refusal comes after the document was cleared and before the parse, so no node may be
    // there.
    EXPECT_EQ(document.FirstChild(), nullptr);

    // Takes one "<a>" (3 characters) off the front and one "</a>" (4) off the end: 1799 - 7 = 1792
    // characters, which is 256 levels of 7.
    const System::TString fits = text.substr(3, text.size() - 7);
    System::MemoryStream fitting(const_cast<char*>(fits.data()), fits.size(), false);
    EXPECT_TRUE(System::ReadXMLDocument(document, fitting));
    EXPECT_EQ(BuiltDepth(document), 256);
}

} // namespace
