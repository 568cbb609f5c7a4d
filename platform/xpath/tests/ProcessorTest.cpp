#include "TestSupport/LogCapture.h"
#include "XPath/Processor.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>

namespace
{

// A cut-scene as the files hold them: settings, three actors (the last with a comment before its name
// and two TYPEs) and two events.
const char* const CutSceneText = R"(<?xml version="1.0"?>
<CUTSCENE>
  <NAME>intro</NAME>
  <SOUNDTRACK>music/intro.ogg</SOUNDTRACK>
  <ANIMBLOCK>anims/intro.anb</ANIMBLOCK>
  <LOOPS>2</LOOPS>
  <BGCOLOR>0.1 0.2 0.3 1</BGCOLOR>
  <TIMESCALE>1.5</TIMESCALE>
  <OFFSET>1 0 0 0 0 1 0 0 0 0 1 0 5 6 7 1</OFFSET>
  <ACTOR>
    <NAME>cam</NAME>
    <TYPE>camera</TYPE>
    <ANIMATION>camPath</ANIMATION>
    <MODEL></MODEL>
    <BACKGROUND>false</BACKGROUND>
  </ACTOR>
  <ACTOR>
    <NAME>hero</NAME>
    <TYPE>animated</TYPE>
    <ANIMATION>wave</ANIMATION>
    <MODEL>meshes/hero.msh</MODEL>
    <OFFSET>1 0 0 0 0 1 0 0 0 0 1 0 0 2 0 1</OFFSET>
    <HIDEMAT>GLASS</HIDEMAT>
    <HIDEMAT>SK</HIDEMAT>
  </ACTOR>
  <ACTOR>
    <NAME><!-- named later -->rock</NAME>
    <TYPE>static</TYPE>
    <TYPE>animated</TYPE>
  </ACTOR>
  <EVENT>
    <TIME>0.5</TIME>
    <TYPE>setcam</TYPE>
    <PARAM>cam</PARAM>
  </EVENT>
  <EVENT>
    <TIME>1</TIME>
    <TYPE>playeffect</TYPE>
    <PARAM>hero</PARAM>
    <PARAM>sparks</PARAM>
    <PARAM>3</PARAM>
    <PARAM>4</PARAM>
  </EVENT>
</CUTSCENE>
)";

const System::TString None = "<default>";

class ProcessorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Document.Parse(CutSceneText);
        ASSERT_FALSE(m_Document.Error()) << m_Document.ErrorDesc();
    }

    // The loader's context: the document's first element.
    const TiXmlNode* Context() const { return m_Document.FirstChildElement(); }
    System::TString Text(const std::string& expression, XPath::ChildIndex* index = nullptr) const
    {
        return XPath::Processor(Context(), expression.c_str(), index).GetText(None);
    }
    int Count(const std::string& expression, XPath::ChildIndex* index = nullptr) const
    {
        return XPath::Processor(Context(), expression.c_str(), index).GetInteger();
    }

    TiXmlDocument m_Document;
};

TEST_F(ProcessorTest, TextOfTheOneMatchOrTheDefault)
{
    struct Case
    {
        const char* Expression;
        System::TString Expected;
    };
    const Case cases[] = {
        {"/CUTSCENE/NAME", "intro"},
        {"/CUTSCENE/SOUNDTRACK", "music/intro.ogg"},
        {"/CUTSCENE/ANIMBLOCK", "anims/intro.anb"},
        {"/CUTSCENE/LOOPS", "2"},
        {"/CUTSCENE/BGCOLOR", "0.1 0.2 0.3 1"},
        {"/CUTSCENE/TIMESCALE", "1.5"},
        {"/CUTSCENE/OFFSET", "1 0 0 0 0 1 0 0 0 0 1 0 5 6 7 1"},
        // Predicates on inner steps, 1-based among same-named siblings.
        {"/CUTSCENE/ACTOR[1]/NAME", "cam"},
        {"/CUTSCENE/ACTOR[1]/TYPE", "camera"},
        {"/CUTSCENE/ACTOR[1]/ANIMATION", "camPath"},
        {"/CUTSCENE/ACTOR[1]/BACKGROUND", "false"},
        {"/CUTSCENE/ACTOR[2]/MODEL", "meshes/hero.msh"},
        {"/CUTSCENE/ACTOR[2]/OFFSET", "1 0 0 0 0 1 0 0 0 0 1 0 0 2 0 1"},
        {"/CUTSCENE/ACTOR[2]/HIDEMAT[1]", "GLASS"},
        {"/CUTSCENE/ACTOR[2]/HIDEMAT[2]", "SK"},
        {"/CUTSCENE/EVENT[1]/TIME", "0.5"},
        {"/CUTSCENE/EVENT[1]/TYPE", "setcam"},
        {"/CUTSCENE/EVENT[1]/PARAM[1]", "cam"},
        {"/CUTSCENE/EVENT[2]/PARAM[1]", "hero"},
        {"/CUTSCENE/EVENT[2]/PARAM[2]", "sparks"},
        {"/CUTSCENE/EVENT[2]/PARAM[3]", "3"},
        {"/CUTSCENE/EVENT[2]/PARAM[4]", "4"},
        // A predicate on the first step.
        {"/CUTSCENE[1]/NAME", "intro"},
        // An element without a child is an empty text, not a missing one.
        {"/CUTSCENE/ACTOR[1]/MODEL", ""},
        // The first child node is the comment: its value is the text.
        {"/CUTSCENE/ACTOR[3]/NAME", " named later "},
        // No match: the default.
        {"/CUTSCENE/ACTOR[1]/OFFSET", None},
        {"/CUTSCENE/ACTOR[4]/NAME", None},
        {"/CUTSCENE/EVENT[1]/PARAM[2]", None},
        {"/CUTSCENE/ACTOR[0]/NAME", None},
        {"/CUTSCENE/ACTOR[99999999999999999999]/NAME", None},
        {"/NAME", None},
        // Names keep their case.
        {"/cutscene/NAME", None},
        {"/CUTSCENE/Name", None},
        // Several matches: the default too.
        {"/CUTSCENE/ACTOR/NAME", None},
        {"/CUTSCENE/ACTOR[3]/TYPE", None},
        // The value of an element whose first child is an element: that element's name, as TinyXML
        // gives a node's value.
        {"/CUTSCENE/ACTOR[2]", "NAME"},
    };
    // Alone, and through one index that every query of the run shares, as the cut-scene loader does.
    XPath::ChildIndex index;
    for (const Case& c : cases)
    {
        EXPECT_EQ(Text(c.Expression), c.Expected) << c.Expression;
        EXPECT_EQ(Text(c.Expression, &index), c.Expected) << c.Expression << " through the index";
    }
}

TEST_F(ProcessorTest, CountsAsIntegers)
{
    EXPECT_EQ(Count("count(/CUTSCENE/ACTOR)"), 3);
    EXPECT_EQ(Count("count(/CUTSCENE/EVENT)"), 2);
    EXPECT_EQ(Count("count(/CUTSCENE/ACTOR[2]/HIDEMAT)"), 2);
    EXPECT_EQ(Count("count(/CUTSCENE/ACTOR[1]/HIDEMAT)"), 0);
    EXPECT_EQ(Count("count(/CUTSCENE/ACTOR/TYPE)"), 4);
    EXPECT_EQ(Count("count(/CUTSCENE/ACTOR[3])"), 1);
    EXPECT_EQ(Count("count(/CUTSCENE/actor)"), 0);
    XPath::ChildIndex index;
    EXPECT_EQ(Count("count(/CUTSCENE/ACTOR[2]/HIDEMAT)", &index), 2);
    EXPECT_EQ(Count("count(/CUTSCENE/ACTOR[4]/HIDEMAT)", &index), 0);
    // A path has no integer value; a count has no node set.
    EXPECT_EQ(Count("/CUTSCENE/LOOPS"), 0);
    const XPath::Processor counted(Context(), "count(/CUTSCENE/ACTOR)");
    EXPECT_TRUE(counted.GetNodeSet().empty());
    EXPECT_EQ(counted.GetFirstNode(), nullptr);
    EXPECT_EQ(counted.GetText(None), None);
}

TEST_F(ProcessorTest, NodeSetInDocumentOrder)
{
    const XPath::Processor types(Context(), "/CUTSCENE/ACTOR/TYPE");
    ASSERT_EQ(types.GetNodeSet().size(), 4u);
    const char* const expected[] = {"camera", "animated", "static", "animated"};
    for (unsigned i = 0; i < 4; ++i)
    {
        EXPECT_STREQ(types.GetNodeSet()[i]->Value(), "TYPE");
        EXPECT_STREQ(types.GetNodeSet()[i]->FirstChild()->Value(), expected[i]);
    }
    EXPECT_EQ(types.GetFirstNode(), types.GetNodeSet().front());

    // The first node of an actor's path is the actor's element, the one its own queries start under.
    const XPath::Processor actor(Context(), TFormatString("/CUTSCENE/ACTOR[%d]", 2).c_str());
    ASSERT_NE(actor.GetFirstNode(), nullptr);
    EXPECT_STREQ(actor.GetFirstNode()->FirstChildElement("NAME")->GetText(), "hero");
    const System::TString hidden = TFormatString("%s/HIDEMAT[%d]", "/CUTSCENE/ACTOR[2]", 1);
    EXPECT_EQ(Text(hidden), "GLASS");

    EXPECT_EQ(XPath::Processor(Context(), "/CUTSCENE/NOTHING").GetFirstNode(), nullptr);
}

TEST_F(ProcessorTest, PathsAreAbsoluteFromAnyContext)
{
    const TiXmlNode* deep = Context()->FirstChildElement("EVENT")->FirstChildElement("PARAM");
    EXPECT_EQ(XPath::Processor(deep, "/CUTSCENE/NAME").GetText(None), "intro");
    EXPECT_EQ(XPath::Processor(&m_Document, "count(/CUTSCENE/EVENT)").GetInteger(), 2);

    // A tree outside a document: its topmost element stands for the document.
    TiXmlElement scene("CUTSCENE");
    TiXmlElement name("NAME");
    name.InsertEndChild(TiXmlText("loose"));
    scene.InsertEndChild(name);
    EXPECT_EQ(XPath::Processor(scene.FirstChildElement(), "/CUTSCENE/NAME").GetText(None), None);
    EXPECT_EQ(XPath::Processor(scene.FirstChildElement(), "/NAME").GetText(None), "loose");
}

TEST_F(ProcessorTest, MalformedExpressionsMatchNothingWithOneError)
{
    const char* const malformed[] = {
        "",
        "CUTSCENE/NAME",
        "/",
        "/CUTSCENE/",
        "//NAME",
        "/CUTSCENE//NAME",
        "/CUTSCENE/ACTOR[",
        "/CUTSCENE/ACTOR[]/NAME",
        "/CUTSCENE/ACTOR[1/NAME",
        "/CUTSCENE/ACTOR[x]/NAME",
        "/CUTSCENE/ACTOR[-1]/NAME",
        "/CUTSCENE/ACTOR[1]]",
        "/CUTSCENE/ACTOR [1]",
        "/CUTSCENE/*",
        "/CUTSCENE/1NAME",
        "/CUTSCENE/@name",
        "count(/CUTSCENE/ACTOR",
        "count()",
        "count(/CUTSCENE/ACTOR))",
        "count(count(/CUTSCENE))",
        "count(/CUTSCENE/ACTOR) ",
        "COUNT(/CUTSCENE/ACTOR)",
    };
    for (const char* expression : malformed)
    {
        TestSupport::LogCapture log;
        const XPath::Processor processor(Context(), expression);
        EXPECT_TRUE(processor.GetNodeSet().empty()) << expression;
        EXPECT_EQ(processor.GetFirstNode(), nullptr) << expression;
        EXPECT_EQ(processor.GetInteger(), 0) << expression;
        EXPECT_EQ(processor.GetText(None), None) << expression;
        EXPECT_EQ(log.Count("ERROR> "), 1) << expression;
        EXPECT_TRUE(log.Contains("'" + std::string(expression) + "'")) << expression;
    }
}

TEST_F(ProcessorTest, WellFormedExpressionsLogNothing)
{
    TestSupport::LogCapture log;
    Text("/CUTSCENE/ACTOR[7]/NAME");
    Count("count(/CUTSCENE/NOTHING)");
    Text("/CUTSCENE/_x.y-z:w");
    EXPECT_EQ(log.Text(), "");
}

} // namespace
