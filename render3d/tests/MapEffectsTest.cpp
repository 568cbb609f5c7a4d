/*
 * Checks two material effects and the factories that build them, working on plain data and drawing
 * nothing. The colour blend is filled from XML or by hand, applied to shading data and judged by
 * the packed ARGB words it leaves. The scroll is filled from text, advanced in milliseconds and
 * judged by its offset and by the matrix row it writes. An effect is initialised first and then
 * updated or applied. The last group asks the material manager for effects by type name, so it
 * needs the rig's resource managers in place beforehand.
 */
#include "AlphaBlend.h"
#include "Scroll.h"

#include "Math/Mat4.h"
#include "New3D/MaterialData.h"
#include "New3D/MaterialManager.h"
#include "support/RenderRig.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <memory>

using New3D::AlphaBlend;
using New3D::MaterialShadingData;
using New3D::Scroll;
using RenderTest::RenderRig;

namespace
{

// Parses the element text and initialises the effect from it.
bool InitFromXml(New3D::IMapEffect& effect, const char* xml)
{
    // The document dies when this function returns, so an effect has to copy what it needs from
    // the element and must not keep a pointer into it.
    TiXmlDocument document;
    document.Parse(xml);
    return effect.InitFrom(document.RootElement());
}

TEST(AlphaBlend, BlendsTheTargetWordByTheFactor)
{
    // Each row gives the channel text, the factor and both words expected afterwards. Checking
    // both words means that a blend into the wrong channel fails as well.
    const struct
    {
        const char* target;
        float factor;
        std::uint32_t diffuse, emission;
    } cases[] = {
        {"DIFFUSECOLOR", 1.0f, 0x7FFF0000, 0x00000000},  // the word becomes Color (0.5 gives 127)
        {"DIFFUSECOLOR", 0.0f, 0xFF204060, 0x00000000},  // every byte unchanged
        {"EMISSIONCOLOR", 1.0f, 0xFF204060, 0x7FFF0000}, //
        {"RESULT", 1.0f, 0xFF204060, 0x00000000},        // no word changes
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.target << " " << c.factor);
        // A new effect for each row keeps the channel and factor of one row from reaching the
        // next.
        AlphaBlend effect;
        const std::string xml = std::string("<MapEffect><Color>(1,0,0,0.5)</Color><TargetChannel>") +
                                c.target + "</TargetChannel></MapEffect>";
        ASSERT_TRUE(InitFromXml(effect, xml.c_str()));
        // The XML has no BlendFactor element, so the factor is set by hand after parsing.
        effect.BlendFactor.setValue(c.factor);
        MaterialShadingData data;
        data.diffuseColor = 0xFF204060;
        effect.ApplyTo(data);
        EXPECT_EQ(data.diffuseColor, c.diffuse);
        EXPECT_EQ(data.emissionColor, c.emission);
    }
}

// Blending 0 towards 255 by one half gives 127.5 in each byte. The fraction is dropped, which
// leaves 0x7F; rounding to nearest would give 0x80.
TEST(AlphaBlend, HalfwayBlendTruncates)
{
    AlphaBlend effect;
    effect.Color = Math::Vec4(1.0f, 1.0f, 1.0f, 1.0f);
    effect.TargetChannel = AlphaBlend::DiffuseColor;
    effect.BlendFactor.setValue(0.5f);
    MaterialShadingData data;
    data.diffuseColor = 0x00000000;
    effect.ApplyTo(data);
    EXPECT_EQ(data.diffuseColor, 0x7F7F7F7Fu);
}

// A BlendFactor text that starts with a dollar sign binds the factor to a renderer parameter of
// that name. The value is set after the effect was parsed and still counts, so the factor is
// looked up when the effect is applied. At factor 1 the old diffuse word has no influence, which
// is why it isn't set here.
TEST(AlphaBlend, BlendFactorCanFollowAnInputParam)
{
    TestSupport::LogCapture log;
    RenderRig rig;
    AlphaBlend effect;
    ASSERT_TRUE(InitFromXml(effect, "<E><Color>(0,0,1,1)</Color><BlendFactor>$Fade</BlendFactor>"
                                    "<TargetChannel>DIFFUSECOLOR</TargetChannel></E>"));
    New3D::InputParam::Float fade;
    fade.setValue(1.0f);
    rig.Renderer().SetInputParamValue(rig.Renderer().GetInputParamId("Fade"), &fade);
    MaterialShadingData data;
    effect.ApplyTo(data);
    EXPECT_EQ(data.diffuseColor, 0xFF0000FFu);
}

TEST(AlphaBlend, BadFieldsAreReportedAndSkipped)
{
    TestSupport::LogCapture log;
    AlphaBlend effect;
    effect.TargetChannel = AlphaBlend::EmissionColor;
    // Element names are case-sensitive: the misspelt one is logged as a warning, the call still
    // succeeds and the channel set above survives.
    EXPECT_TRUE(InitFromXml(effect, "<E><targetchannel>RESULT</targetchannel></E>"));
    EXPECT_TRUE(log.Contains("WARNING> Unknown AlphaBlend parameter: \"targetchannel\"\n"));
    EXPECT_EQ(effect.TargetChannel, AlphaBlend::EmissionColor);

    EXPECT_TRUE(InitFromXml(effect, "<E><TargetChannel>diffusecolor</TargetChannel><Color/></E>"));
    EXPECT_TRUE(
        log.Contains("ERROR> Bad value for field TargetChannel of an AlphaBlend effect: diffusecolor\n"));
    // A known field with a bad word behaves differently from an unknown field: the earlier
    // EmissionColor is not kept, and the channel becomes Result.
    EXPECT_EQ(effect.TargetChannel, AlphaBlend::Result);
    EXPECT_TRUE(InitFromXml(effect, "<E/>"));
    // This effect has no plain text form, so the text overload reports failure even for a
    // well-formed colour.
    EXPECT_FALSE(effect.InitFrom(System::TString("(1,0,0,1)")));
}

TEST(AlphaBlend, CloneCopiesTheParameters)
{
    AlphaBlend effect;
    effect.Color = Math::Vec4(0.1f, 0.2f, 0.3f, 0.4f);
    effect.TargetChannel = AlphaBlend::EmissionColor;
    effect.BlendFactor.setValue(0.75f);
    // Clone hands over a new object, which the caller has to delete.
    std::unique_ptr<AlphaBlend> copy(effect.Clone());
    EXPECT_EQ(copy->Color, effect.Color);
    EXPECT_EQ(copy->TargetChannel, AlphaBlend::EmissionColor);
    EXPECT_FLOAT_EQ(copy->BlendFactor.getValue(), 0.75f);
    EXPECT_STREQ(copy->GetTypeName(), "alphablend");
}

TEST(Scroll, OffsetMovesAndWrapsOncePerUpdate)
{
    Scroll scroll;
    ASSERT_TRUE(scroll.InitFrom(System::TString("(0.5,0)")));
    // Update takes milliseconds while the speed is per second: 0.5 * 500 / 1000 = 0.25.
    scroll.Update(500.0f);
    EXPECT_FLOAT_EQ(scroll.offset.x, 0.25f);
    for (int i = 0; i < 3; ++i)
        scroll.Update(500.0f);
    EXPECT_FLOAT_EQ(scroll.offset.x, 1.0f); // 1.0 itself stays
    // The fifth step reaches 1.25, which is above 1, so 1 is taken off.
    scroll.Update(500.0f);
    EXPECT_FLOAT_EQ(scroll.offset.x, 0.25f);
    EXPECT_FLOAT_EQ(scroll.offset.y, 0.0f);
}

TEST(Scroll, NegativeSpeedWrapsFromBelow)
{
    Scroll scroll;
    scroll.InitFrom(System::TString("(0,-0.1)"));
    // One second at -0.1 gives -0.1, and adding 1 brings it back to 0.9.
    scroll.Update(1000.0f);
    EXPECT_FLOAT_EQ(scroll.offset.y, 0.9f);
}

TEST(Scroll, TextRestartsTheOffsetAndKeepsWhatDoesNotMatch)
{
    Scroll scroll;
    scroll.InitFrom(System::TString("(0.5,0.25)"));
    scroll.Update(1000.0f);
    // The x part is read as 2, but the letter stops the match, so y keeps its earlier speed of
    // 0.25. The offset gathered so far is cleared.
    EXPECT_TRUE(scroll.InitFrom(System::TString("(2,x)")));
    EXPECT_EQ(scroll.offset, Math::Vec2(0.0f, 0.0f));
    EXPECT_EQ(scroll.speed, Math::Vec2(2.0f, 0.25f));
    // Text that matches nothing still counts as success, whereas the XML form is refused.
    EXPECT_TRUE(scroll.InitFrom(System::TString("nothing")));
    EXPECT_FALSE(InitFromXml(scroll, "<E><Speed>1</Speed></E>"));
}

TEST(Scroll, MatrixGetsTheOffsetOnItsPositionRow)
{
    Scroll scroll;
    scroll.InitFrom(System::TString("(0.5,0.25)"));
    scroll.Update(1000.0f);
    Math::Mat4 source;
    // The source supplies row 3, to which the offset is added: 0.1 + 0.5 = 0.6 in x and 0 + 0.25
    // in y. The 2 at (0, 0) is there to show that other rows are not copied.
    source(3, 0) = 0.1f;
    source(3, 2) = 7.0f;
    source(0, 0) = 2.0f;
    Math::Mat4 destination;
    destination(1, 1) = 3.0f;
    scroll.ApplyToMatrix(source, destination);
    EXPECT_FLOAT_EQ(destination(3, 0), 0.6f);
    EXPECT_FLOAT_EQ(destination(3, 1), 0.25f);
    EXPECT_FLOAT_EQ(destination(3, 2), 7.0f);
    EXPECT_FLOAT_EQ(destination(0, 0), 1.0f); // the rest of the destination stays
    EXPECT_FLOAT_EQ(destination(1, 1), 3.0f);
    std::unique_ptr<Scroll> copy(scroll.Clone());
    // A clone carries the running offset too, so it continues from the same position instead of
    // starting at zero.
    EXPECT_EQ(copy->offset, scroll.offset);
}

class EffectFactoryTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The manager is fetched after this call because the call is what creates it.
        m_Rig.AddResourceManagers();
        m_Materials = New3D::MaterialManager::Inst();
    }

    TestSupport::LogCapture m_Log;
    RenderRig m_Rig;
    New3D::MaterialManager* m_Materials = nullptr;
};

// Registered below under names other than its own type, so that GetTypeName tells which factory
// answered. The caller owns the result.
New3D::IMapEffect* MakeAlphaBlend()
{
    return new AlphaBlend;
}

TEST_F(EffectFactoryTest, BuiltInTypesByExactName)
{
    std::unique_ptr<New3D::IMapEffect> blend(m_Materials->CreateEffect("alphablend"));
    ASSERT_NE(blend, nullptr);
    EXPECT_STREQ(blend->GetTypeName(), "alphablend");
    // The lookup is case-sensitive, so callers must pass the lower-case type name.
    EXPECT_EQ(m_Materials->CreateEffect("AlphaBlend"), nullptr);
    std::unique_ptr<New3D::IMapEffect> scroll(m_Materials->CreateEffect("scroll", "(1,0)"));
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(static_cast<Scroll*>(scroll.get())->speed.x, 1.0f);
    // Initialising from text fails for a colour effect: no effect.
    EXPECT_EQ(m_Materials->CreateEffect("alphablend", "(1,0,0,1)"), nullptr);
}

TEST_F(EffectFactoryTest, TheFirstFactoryOfATypeStays)
{
    // The name is already taken by the built-in factory, so this registration has no effect, as
    // the type name below shows.
    m_Materials->RegisterEffectFactory("scroll", MakeAlphaBlend);
    std::unique_ptr<New3D::IMapEffect> effect(m_Materials->CreateEffect("scroll"));
    EXPECT_STREQ(effect->GetTypeName(), "scroll");
    m_Materials->UnregisterEffectFactory("scroll");
    EXPECT_EQ(m_Materials->CreateEffect("scroll"), nullptr);
    // Removing a name that was not registered is accepted, and the manager still takes new
    // factories afterwards.
    m_Materials->UnregisterEffectFactory("never");
    m_Materials->RegisterEffectFactory("glow", MakeAlphaBlend);
    std::unique_ptr<New3D::IMapEffect> glow(m_Materials->CreateEffect("glow"));
    EXPECT_NE(glow, nullptr);
}

} // namespace
