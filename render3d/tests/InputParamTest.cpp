/*
 * Checks float parameters that hold either a literal or a "$name" looked up through the renderer.
 * Parsing a name registers it and keeps its index; reading follows the value object stored at that
 * index, which may itself be a name. A missing value or a loop reads as zero and logs an error.
 */
#include "New3D/InputParam.h"
#include "support/RenderRig.h"

#include <gtest/gtest.h>

using New3D::InputParam::Float;
using RenderTest::RenderRig;

namespace
{

class InputParamTest : public testing::Test
{
protected:
    New3D::DX8RenderManager& Renderer() { return m_Rig.Renderer(); }

    // Declared before the rig, so it captures from the rig's construction until after its
    // destruction.
    TestSupport::LogCapture m_Log;
    RenderRig m_Rig;
};

TEST_F(InputParamTest, LiteralsNeedNoRegistry)
{
    Float value;
    EXPECT_FLOAT_EQ(value.getValue(), 0.0f);
    value.parse("0.5");
    EXPECT_TRUE(value.IsLiteral());
    EXPECT_FLOAT_EQ(value.getValue(), 0.5f);
    value.parse("fast"); // not a number: the value stays
    EXPECT_FLOAT_EQ(value.getValue(), 0.5f);
    value.setValue(2.0f);
    EXPECT_FLOAT_EQ(value.getValue(), 2.0f);
    EXPECT_EQ(Renderer().GetInputParamCount(), 0u);
    EXPECT_EQ(value.GetTypeCode(), 0x42C45D9Au);
}

TEST_F(InputParamTest, NamesAreRegisteredOnce)
{
    Float first, second;
    first.parse("$FadeInAfterVictory");
    EXPECT_EQ(m_Log.Count("Creating input param \"FadeInAfterVictory\"\n"), 1);
    EXPECT_FALSE(first.IsLiteral());
    EXPECT_EQ(first.GetIndex(), 0);
    second.parse("$FadeInAfterVictory");
    EXPECT_EQ(m_Log.Count("Creating input param"), 1);
    EXPECT_EQ(second.GetIndex(), 0);
    // Asking for an unknown name registers it too, under the next free index.
    EXPECT_EQ(Renderer().GetInputParamId("Other"), 1);
}

TEST_F(InputParamTest, NamedValuesFollowTheGamesObject)
{
    Float named;
    named.parse("$FadeInAfterVictory");
    Float stored;
    stored.setValue(0.25f);
    // The registry keeps the pointer, so the later change to stored is seen through the name;
    // stored must outlive such reads.
    Renderer().SetInputParamValue(0, &stored);
    EXPECT_FLOAT_EQ(named.getValue(), 0.25f);
    stored.setValue(1.0f);
    EXPECT_FLOAT_EQ(named.getValue(), 1.0f);
}

TEST_F(InputParamTest, ChainsOfNamedValuesLeadToTheLiteral)
{
    Float reader, link, end;
    reader.parse("$A");
    link.parse("$B");
    end.setValue(2.0f);
    // Index 0 is $A and 1 is $B, in order of parsing: reader leads to link, link to end.
    Renderer().SetInputParamValue(0, &link);
    Renderer().SetInputParamValue(1, &end);
    EXPECT_FLOAT_EQ(reader.getValue(), 2.0f);
}

TEST_F(InputParamTest, AChainThatLoopsIsRefused)
{
    Float reader, a, b;
    reader.parse("$A");
    a.parse("$B");
    b.parse("$A");
    Renderer().SetInputParamValue(0, &a);
    Renderer().SetInputParamValue(1, &b);
    EXPECT_FLOAT_EQ(reader.getValue(), 0.0f);
    EXPECT_TRUE(m_Log.Contains("ERROR> Input param chain loops back on itself\n"));
}

TEST_F(InputParamTest, AValueNotStoredReadsZero)
{
    Float named;
    // Parsing registers the name but stores no value for it.
    named.parse("$Missing");
    EXPECT_FLOAT_EQ(named.getValue(), 0.0f);
    EXPECT_TRUE(m_Log.Contains("ERROR> Trying to use an input param that is not initialized\n"));
}

TEST_F(InputParamTest, IndicesAreChecked)
{
    Float stored;
    EXPECT_EQ(Renderer().GetInputParamValue(-1), nullptr);
    EXPECT_EQ(Renderer().GetInputParamValue(3), nullptr);
    // Storing never creates an entry: the index must already be registered.
    Renderer().SetInputParamValue(3, &stored);
    EXPECT_TRUE(m_Log.Contains("ERROR> No input param has the index 3\n"));
    EXPECT_EQ(Renderer().GetInputParamCount(), 0u);
}

} // namespace
