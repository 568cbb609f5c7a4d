/*
 * Feeds small XML texts to the material file reader and checks the pass data that comes out. Each
 * table row is written to a file in a data folder, read into an empty MaterialData, and then
 * judged by its return value, by a log line and by a check function of its own. Textures named in
 * the XML are loaded through the texture manager, so the fixture writes three small images and
 * opens the rig before a row runs. A separate test covers initial colours given by the caller,
 * which the table rows leave out.
 */
#include "AlphaBlend.h"
#include "MaterialFile.h"

#include "Math/Mat4.h"
#include "New3D/MaterialData.h"
#include "New3D/MaterialManager.h"
#include "New3D/TextureManager.h"
#include "support/RenderRig.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using New3D::MaterialData;
using New3D::MaterialPassData;
using RenderTest::DataFolder;
using RenderTest::RenderRig;
using RenderTest::Tga;
namespace RS = New3D::RenderStates;

namespace
{

// One row of the table. A row with reads set to false can leave check null, because the test
// returns before calling it; a row that reads must supply one.
struct MatCase
{
    const char* name;
    const char* text; // null: no file at all
    bool reads;
    const char* logLine; // expected in the log, or ""
    std::function<void(const MaterialData&)> check;
};

// GoogleTest finds this overload by argument lookup and uses it to print the parameter; without
// it, a failure would show the raw bytes of the struct.
void PrintTo(const MatCase& c, std::ostream* out)
{
    *out << c.name;
}

// Parameterised by table row, so each row gets a fixture, a folder and a rig of its own and can't
// see textures loaded by another.
class MaterialFileTest : public testing::TestWithParam<MatCase>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Rig.Open());
        m_Rig.AddResourceManagers();
        // Of the three images, this one alone has an alpha channel, with alpha 0x80. The blend
        // rows depend on that difference.
        m_Data.Write("glass.tga", Tga(2, 2, 0x80FFFFFF, true));
        m_Data.Write("wood.tga", Tga(2, 2, 0xFF804020, false));
        m_Data.Write("other.tga", Tga(2, 2, 0xFF000000, false));
    }

    TestSupport::LogCapture m_Log;
    DataFolder m_Data;
    RenderRig m_Rig;
};

TEST_P(MaterialFileTest, ReadsTheSnippet)
{
    const MatCase& c = GetParam();
    // With a null text no file is written, which is how the row for a missing file works.
    if (c.text)
        m_Data.Write("test.mat", c.text);
    // The name and id start out empty and zero, so the values checked below must have been written
    // by the reader.
    MaterialData data(0, 0, "");
    const bool read = New3D::ReadMaterialFile("test.mat", "filed", 77, data, nullptr);
    // Stops the test on a mismatch, because the checks below would otherwise look at passes that
    // were not filled.
    ASSERT_EQ(read, c.reads) << m_Log.Text();
    EXPECT_TRUE(m_Log.Contains(c.logLine)) << m_Log.Text();
    if (!read)
        return;
    EXPECT_EQ(data.name, "filed");
    EXPECT_EQ(data.id, 77u);
    ASSERT_GE(data.numPasses, 1);
    c.check(data);
}

// Looks up a loaded texture by id. The manager keeps ownership, so the result must not be deleted.
const New3D::DX8Texture* Texture(System::EntityId id)
{
    return New3D::TextureManager::Inst()->QueryInlined(id);
}

// Deep enough to overflow the stack of a parser that recurses once per level.
const std::string kDeeplyNested = []
{
    // The loop appends three characters per level, 150000 in all, and closes none of the elements.
    // The reader is expected to stop at its limit of 256 levels, well before the end of the text.
    std::string text;
    for (int level = 0; level < 50000; ++level)
        text += "<M>";
    return text;
}();

// Rows hold plain pointers to their texts. The nested text must therefore be defined above this
// table, since objects in one file are initialised in order, and it has to stay unchanged while
// the tests run.
const MatCase kCases[] = {
    {"EmptyText", "", false, "ERROR> Couldn't parse XML material file 'test.mat'...\n", nullptr},
    // A byte-order mark reads the text as UTF-8, where the last byte opens a four-byte character.
    {"EndsInsideACharacter", "\xEF\xBB\xBF<MATERIAL>\xF0", false,
     "ERROR> XML file 'test.mat' does not parse: Error reading Element value. (line 0, column 0)\n"
     "ERROR> Couldn't parse XML material file 'test.mat'...\n",
     nullptr},
    {"NestedTooDeep", kDeeplyNested.c_str(), false,
     "ERROR> XML file 'test.mat' nests its elements deeper than 256 levels\n"
     "ERROR> Couldn't parse XML material file 'test.mat'...\n",
     nullptr},
    {"Truncated", "<MATERIAL><PASS><MAP>wood</MA", false, "ERROR> Couldn't parse XML material file", nullptr},
    {"Missing", nullptr, false, "ERROR> Couldn't parse XML material file 'test.mat'...\n", nullptr},
    {"EmptyRoot", "<MATERIAL/>", true, "",
     [](const MaterialData& d)
     {
         // A root without PASS elements still gives one pass, built from the root itself. These
         // values are the defaults that other rows deviate from.
         const MaterialPassData& p = d.passes[0];
         EXPECT_EQ(d.numPasses, 1);
         EXPECT_EQ(p.texture, 0u);
         EXPECT_EQ(p.cullType, RS::CullType::CW);
         EXPECT_TRUE(p.receiveShadow);
         EXPECT_TRUE(p.noSpecular);
         EXPECT_EQ(p.shading.diffuseColor, 0xFFFFFFFFu);
         EXPECT_EQ(p.shading.emissionColor, 0u);
         EXPECT_EQ(p.zFunc, RS::Compare::LessOrEqual);
         EXPECT_EQ(p.sourceOp, RS::Operand::One);
         EXPECT_EQ(p.destOp, RS::Operand::Zero);
         EXPECT_FALSE(p.alphaBlendEnable);
     }},
    {"UnknownElementsAndWords",
     "<M><FOO>bar</FOO><pass/><MapEffect type='alphablend'/><PASS><ZFUNC>sometimes</ZFUNC>"
     "<DESTOP>plenty</DESTOP><BAR>1</BAR></PASS></M>",
     true, "",
     [](const MaterialData& d)
     {
         // The lower-case pass element is not counted as a PASS, and a MapEffect directly under
         // the root is ignored.
         EXPECT_EQ(d.numPasses, 1);
         // An unknown word is not treated like a missing one: ZFUNC falls to Never and DESTOP to
         // One, while empty elements give LessOrEqual and Zero.
         EXPECT_EQ(d.passes[0].zFunc, RS::Compare::Never);
         EXPECT_EQ(d.passes[0].destOp, RS::Operand::One);
         EXPECT_TRUE(d.passes[0].mapEffects.empty());
     }},
    {"EmptyTextGivesDefaults", "<M><RECEIVE_SHADOW/><DOUBLE_SIDED/><DIFFUSECOLOR/></M>", true, "",
     [](const MaterialData& d)
     {
         // An empty element acts as if it were absent. It isn't read as false, or shadows would be
         // switched off here.
         EXPECT_TRUE(d.passes[0].receiveShadow);
         EXPECT_EQ(d.passes[0].cullType, RS::CullType::CW);
         EXPECT_EQ(d.passes[0].shading.diffuseColor, 0xFFFFFFFFu);
     }},
    {"PassDefaults", "<M><PASS><ZFUNC/><DESTOP/><ALPHAFUNC/><ZBIAS/></PASS></M>", true, "",
     [](const MaterialData& d)
     {
         EXPECT_EQ(d.passes[0].zFunc, RS::Compare::LessOrEqual);
         EXPECT_EQ(d.passes[0].destOp, RS::Operand::Zero);
         // The default differs between the two comparisons: the alpha test starts at Never, the
         // depth test at LessOrEqual.
         EXPECT_EQ(d.passes[0].alphaFunc, RS::Compare::Never);
         EXPECT_EQ(d.passes[0].zBias, 0);
     }},
    {"BoolWords",
     "<M><PASS><ALPHATESTENABLE>Yes</ALPHATESTENABLE><ALPHABLENDENABLE>ON</ALPHABLENDENABLE>"
     "<ZDISABLE>1</ZDISABLE><ZWRITEDISABLE>2</ZWRITEDISABLE><LIGHTDISABLE>enabled</LIGHTDISABLE>"
     "<DITHERENABLE>TRUE</DITHERENABLE></PASS></M>",
     true, "",
     [](const MaterialData& d)
     {
         // Yes, ON, TRUE and 1 count as true in either letter case. Anything else is false,
         // including 2 and the word enabled, so a non-zero number is not enough.
         const MaterialPassData& p = d.passes[0];
         EXPECT_TRUE(p.alphaTestEnable);
         EXPECT_TRUE(p.alphaBlendEnable);
         EXPECT_TRUE(p.zDisable);
         EXPECT_FALSE(p.zWriteDisable);
         EXPECT_FALSE(p.lightDisable);
         EXPECT_TRUE(p.ditherEnable);
     }},
    {"Numbers",
     "<M><PASS><ALPHAREF> -12abc</ALPHAREF><ZBIAS>x</ZBIAS><MIPMAPLODBIAS>0.5</MIPMAPLODBIAS>"
     "<SPECULARCOEF>8</SPECULARCOEF></PASS></M>",
     true, "",
     [](const MaterialData& d)
     {
         // Leading space is skipped and reading stops at the first character that isn't part of
         // the number, so " -12abc" gives -12. Text with no digits gives 0.
         EXPECT_EQ(d.passes[0].alphaRef, -12);
         EXPECT_EQ(d.passes[0].zBias, 0);
         EXPECT_FLOAT_EQ(d.passes[0].mipMapLodBias, 0.5f);
         EXPECT_FLOAT_EQ(d.passes[0].shading.specularCoef, 8.0f);
     }},
    {"Colours",
     "<M><DIFFUSECOLOR>(1.0,0.5,0.0,1.0)</DIFFUSECOLOR><AMBIENTCOLOR>(1.5,0,0,1)</AMBIENTCOLOR>"
     "<EMISSIONCOLOR>(1,1)</EMISSIONCOLOR><RIMCOLOR>(0,0,1,1)</RIMCOLOR></M>",
     true, "",
     [](const MaterialData& d)
     {
         const New3D::MaterialShadingData& s = d.passes[0].shading;
         // Components are written as red, green, blue, alpha but packed with alpha on top. The
         // green 0.5 becomes 127.5, cut to 0x7F.
         EXPECT_EQ(s.diffuseColor, 0xFFFF7F00u);
         // 1.5 * 255 is cut to 382, or 0x17E. The value is not clamped, and the part above the
         // byte does not spill into alpha.
         EXPECT_EQ(s.ambientColor, 0xFF7E0000u);  // 1.5 keeps the low byte of 382
         EXPECT_EQ(s.emissionColor, 0x00FFFF00u); // missing components stay 0
         EXPECT_EQ(s.rimColor, 0xFF0000FFu);
     }},
    {"MultiPassResetsRootFlags",
     "<M><DOUBLE_SIDED>true</DOUBLE_SIDED><DISABLEZ>1</DISABLEZ><RECEIVE_SHADOW>no</RECEIVE_SHADOW>"
     "<DIFFUSECOLOR>(1,0,0,1)</DIFFUSECOLOR><PASS/><PASS><CULLTYPE>none</CULLTYPE></PASS></M>",
     true, "",
     [](const MaterialData& d)
     {
         // With several passes the root settings split up. Double-sided and depth-off are dropped,
         // while the shadow flag and the colour reach the first pass. The second pass starts from
         // the defaults again, hence its white diffuse colour.
         ASSERT_EQ(d.numPasses, 2);
         EXPECT_EQ(d.passes[0].cullType, RS::CullType::CW);
         EXPECT_FALSE(d.passes[0].zDisable);
         EXPECT_FALSE(d.passes[0].receiveShadow);
         EXPECT_EQ(d.passes[0].shading.diffuseColor, 0xFFFF0000u);
         EXPECT_EQ(d.passes[1].cullType, RS::CullType::None);
         EXPECT_EQ(d.passes[1].shading.diffuseColor, 0xFFFFFFFFu);
     }},
    {"SinglePassRootFlags", "<M><DOUBLE_SIDED>yes</DOUBLE_SIDED><DISABLEZ>on</DISABLEZ></M>", true, "",
     [](const MaterialData& d)
     {
         // The same root flags do take effect when the root is the only pass.
         EXPECT_EQ(d.passes[0].cullType, RS::CullType::None);
         EXPECT_TRUE(d.passes[0].zDisable);
     }},
    {"TransparentWithoutTextureAdds", "<M><TRANSPARENT>true</TRANSPARENT></M>", true, "",
     [](const MaterialData& d)
     {
         // Without a texture there is no alpha to blend by, so transparency becomes additive, One
         // and One. Depth writes go off along with it.
         const MaterialPassData& p = d.passes[0];
         EXPECT_EQ(p.sourceOp, RS::Operand::One);
         EXPECT_EQ(p.destOp, RS::Operand::One);
         EXPECT_TRUE(p.alphaBlendEnable);
         EXPECT_TRUE(p.zWriteDisable);
     }},
    {"ForcedAlphaBlend", "<M><TRANSPARENT>1</TRANSPARENT><FORCE_ALPHA_BLEND>1</FORCE_ALPHA_BLEND></M>", true,
     "",
     [](const MaterialData& d)
     {
         // FORCE_ALPHA_BLEND replaces the additive pair with the ordinary alpha pair, even though
         // no texture is present.
         EXPECT_EQ(d.passes[0].sourceOp, RS::Operand::SrcAlpha);
         EXPECT_EQ(d.passes[0].destOp, RS::Operand::InvSrcAlpha);
     }},
    {"RealAlphaTextureBlends", "<M><TEXTURE>Glass</TEXTURE></M>", true, "",
     [](const MaterialData& d)
     {
         const MaterialPassData& p = d.passes[0];
         // The alpha channel of the image is enough to turn blending on; the XML doesn't ask for
         // transparency.
         ASSERT_NE(p.texture, 0u);
         EXPECT_EQ(p.sourceOp, RS::Operand::SrcAlpha);
         EXPECT_EQ(p.destOp, RS::Operand::InvSrcAlpha);
         EXPECT_TRUE(p.zWriteDisable);
     }},
    {"TransparentOpaqueTextureAdds", "<M><TEXTURE>wood</TEXTURE><TRANSPARENT>yes</TRANSPARENT></M>", true, "",
     [](const MaterialData& d)
     {
         // The image has no alpha channel, so a transparent material with it adds, just as one
         // without a texture does.
         EXPECT_EQ(d.passes[0].sourceOp, RS::Operand::One);
         EXPECT_EQ(d.passes[0].destOp, RS::Operand::One);
     }},
    {"MissingTextureGoesOn", "<M><TEXTURE>nowhere</TEXTURE></M>", true,
     "ERROR> Failed loading texture 'nowhere', file not found...\n",
     [](const MaterialData& d) { EXPECT_EQ(d.passes[0].texture, 0u); }},
    {"DisableMipOnEveryPass",
     "<M><DISABLEMIP>true</DISABLEMIP><PASS><MIPFILTER>point</MIPFILTER></PASS><PASS/></M>", true, "",
     [](const MaterialData& d)
     {
         // The root's DISABLEMIP wins over the pass's own MIPFILTER and also reaches the pass that
         // sets nothing.
         EXPECT_EQ(d.passes[0].mipFilter, RS::Filter::None);
         EXPECT_EQ(d.passes[1].mipFilter, RS::Filter::None);
     }},
    {"DisableMipLoadsUnfiltered", "<M><TEXTURE>wood</TEXTURE><DISABLEMIP>1</DISABLEMIP></M>", true, "",
     [](const MaterialData& d)
     {
         ASSERT_NE(d.passes[0].texture, 0u);
         // DISABLEMIP stands after TEXTURE in the text, yet the texture was loaded with the flag.
         // The flag must therefore be known before the texture is loaded, whatever the order of
         // the elements.
         EXPECT_EQ(Texture(d.passes[0].texture)->GetFlags(), 0x10u);
         EXPECT_EQ(d.passes[0].mipFilter, RS::Filter::None);
     }},
    {"ShaderDecidesSpecular",
     "<M><PASS><SHADER>flat</SHADER></PASS><PASS><SHADER>flat</SHADER>"
     "<SHADER>blinn</SHADER></PASS></M>",
     true, "",
     [](const MaterialData& d)
     {
         // Flat shading turns specular off. In the second pass the later SHADER wins, so blinn
         // turns it on again and no trace of flat remains.
         EXPECT_TRUE(d.passes[0].noSpecular);
         EXPECT_EQ(d.passes[0].shading.shader, RS::ShadingType::Flat);
         EXPECT_FALSE(d.passes[1].noSpecular);
     }},
    {"PassStates",
     "<M><PASS><MAP>wood</MAP><UVGEN>envcamspacepos</UVGEN><ADDRESSU>clamp</ADDRESSU><ADDRESSV>border</"
     "ADDRESSV>"
     "<BORDERCOLOR>(0,0,0,1)</BORDERCOLOR><MAGFILTER>point</MAGFILTER><MINFILTER>anisotropic</MINFILTER>"
     "<FILLMODE>wire</FILLMODE><SOURCEOP>invdestalpha</SOURCEOP><CULLTYPE>ccw</CULLTYPE>"
     "<FOGDISABLE>yes</FOGDISABLE><EDGEANTIALIASENABLE>yes</EDGEANTIALIASENABLE></PASS></M>",
     true, "",
     [](const MaterialData& d)
     {
         // One word from each list of states is tried, all different from the defaults where the
         // first row pins them, so a word that isn't recognised shows up.
         const MaterialPassData& p = d.passes[0];
         EXPECT_NE(p.texture, 0u);
         EXPECT_EQ(p.uvGen, RS::UVGenerator::EnvCamSpacePos);
         EXPECT_EQ(p.addressU, RS::UVAddress::Clamp);
         EXPECT_EQ(p.addressV, RS::UVAddress::Border);
         EXPECT_EQ(p.borderColor, 0xFF000000u);
         EXPECT_EQ(p.magFilter, RS::Filter::Point);
         EXPECT_EQ(p.minFilter, RS::Filter::Anisotropic);
         EXPECT_EQ(p.fillMode, RS::FillMode::Wire);
         EXPECT_EQ(p.sourceOp, RS::Operand::InvDestAlpha);
         EXPECT_EQ(p.cullType, RS::CullType::CCW);
         EXPECT_TRUE(p.fogDisable);
         EXPECT_TRUE(p.edgeAntialiasEnable);
     }},
    {"LaterMapReplacesAndEmptyMapKeeps", "<M><PASS><MAP>other</MAP><MAP>wood</MAP><MAP/></PASS></M>", true,
     "",
     [](const MaterialData& d)
     {
         New3D::TextureManager* textures = New3D::TextureManager::Inst();
         // The empty MAP at the end neither clears nor replaces the texture set before it.
         EXPECT_EQ(d.passes[0].texture, textures->GetResourceIdFromName("wood"));
         EXPECT_EQ(textures->GetResourceIdFromName("other"), 0u); // its only instance was given back
     }},
    {"RootTextureIgnoredWithPasses", "<M><TEXTURE>wood</TEXTURE><PASS/><PASS/></M>", true, "",
     [](const MaterialData& d)
     {
         EXPECT_EQ(d.numPasses, 2);
         EXPECT_EQ(d.passes[0].texture, 0u);
         // The root texture isn't even loaded when PASS elements exist: the manager has no
         // resource of that name.
         EXPECT_EQ(New3D::TextureManager::Inst()->GetResourceIdFromName("wood"), 0u);
     }},
    {"UvMatrix",
     "<M><PASS><UVMATRIX>(2,0,0,0,0,3,0,0,0,0,1,0,0.5,0.25,0,1)</UVMATRIX></PASS>"
     "<PASS><UVMATRIX>(5,6)</UVMATRIX></PASS><PASS><UVMATRIX/></PASS></M>",
     true, "",
     [](const MaterialData& d)
     {
         // The sixteen numbers fill the matrix row by row, so the sixth lands at (1, 1) and the
         // thirteenth at (3, 0).
         ASSERT_NE(d.passes[0].uvMatrix, nullptr);
         EXPECT_FLOAT_EQ((*d.passes[0].uvMatrix)(1, 1), 3.0f);
         EXPECT_FLOAT_EQ((*d.passes[0].uvMatrix)(3, 0), 0.5f);
         ASSERT_NE(d.passes[1].uvMatrix, nullptr);
         // A short list fills what it has: 5 and 6 go to the first two cells, and the others keep
         // the identity values.
         EXPECT_FLOAT_EQ((*d.passes[1].uvMatrix)(0, 1), 6.0f);
         EXPECT_FLOAT_EQ((*d.passes[1].uvMatrix)(1, 1), 1.0f); // the rest of a new matrix
         // An empty element allocates no matrix, so code that uses a pass must expect null here.
         EXPECT_EQ(d.passes[2].uvMatrix, nullptr);
     }},
    {"TcEffects",
     "<M><PASS><TCEFFECT>(1,0)</TCEFFECT><TCEFFECT><Scroll>(0.5,0)</Scroll></TCEFFECT></PASS></M>", true, "",
     [](const MaterialData& d)
     {
         const MaterialPassData& p = d.passes[0];
         // Two TCEFFECT elements, one with bare text and one with a named child, leave a single
         // effect. The child is spelt Scroll, while the type name is in lower case.
         ASSERT_EQ(p.numTcEffects, 1u);
         EXPECT_STREQ(p.tcEffects[0]->GetTypeName(), "scroll");
         ASSERT_NE(p.tcMatrix, nullptr);
         EXPECT_EQ(*p.tcMatrix->m[0], 1.0f);
     }},
    {"UnknownTcEffect", "<M><PASS><TCEFFECT><wobble>1</wobble></TCEFFECT></PASS></M>", true,
     "ERROR> Couldn't create TC effect 'wobble' with parameters '1'...\n",
     [](const MaterialData& d)
     {
         EXPECT_EQ(d.passes[0].numTcEffects, 0u);
         // The matrix comes with an effect; when creation fails, the pass is left without one.
         EXPECT_EQ(d.passes[0].tcMatrix, nullptr);
     }},
    {"ColourEffectIsNoTcEffect", "<M><PASS><TCEFFECT><alphablend>1</alphablend></TCEFFECT></PASS></M>", true,
     "ERROR> Couldn't create TC effect 'alphablend' with parameters '1'...\n",
     [](const MaterialData& d) { EXPECT_EQ(d.passes[0].numTcEffects, 0u); }},
    {"MapEffectWithoutType", "<M><PASS><MapEffect/></PASS></M>", true,
     "ERROR> MapEffect: Missing MapEffect type attribute\n",
     [](const MaterialData& d) { EXPECT_TRUE(d.passes[0].mapEffects.empty()); }},
    {"MapEffectOfUnknownType", "<M><PASS><MapEffect type='Glow'/></PASS></M>", true,
     "ERROR> MapEffect: Can't instanciate a MapEffect of type \"glow\"\n",
     [](const MaterialData& d) { EXPECT_TRUE(d.passes[0].mapEffects.empty()); }},
    {"ScrollHasNoXmlForm", "<M><PASS><MapEffect type='scroll'><Speed>1</Speed></MapEffect></PASS></M>", true,
     "ERROR> MapEffect: Failed to initialize the MapEffect\n",
     [](const MaterialData& d) { EXPECT_TRUE(d.passes[0].mapEffects.empty()); }},
    {"AlphaBlendMapEffect",
     "<M><PASS><MapEffect type='AlphaBlend'><Color>(1,0,0,1)</Color><BlendFactor>0.5</BlendFactor>"
     "<TargetChannel>DIFFUSECOLOR</TargetChannel></MapEffect></PASS></M>",
     true, "",
     [](const MaterialData& d)
     {
         // The type attribute may use mixed case although the factory lookup is exact, because the
         // reader lowers it first; the row for Glow shows the lowered name in its message.
         ASSERT_EQ(d.passes[0].mapEffects.size(), 1u);
         // The pass data keeps the effect, so this pointer is borrowed and is not deleted here.
         const auto* effect = dynamic_cast<const New3D::AlphaBlend*>(d.passes[0].mapEffects[0]);
         ASSERT_NE(effect, nullptr);
         EXPECT_EQ(effect->TargetChannel, 1u);
         EXPECT_FLOAT_EQ(effect->BlendFactor.getValue(), 0.5f);
     }},
};

// The row name becomes part of the test name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Snippets, MaterialFileTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<MatCase>& info) { return info.param.name; });

TEST(MaterialFile, InitialColoursStartEveryPass)
{
    TestSupport::LogCapture log;
    DataFolder data;
    RenderRig rig;
    ASSERT_TRUE(rig.Open());
    rig.AddResourceManagers();
    data.Write("test.mat", "<M><PASS/><PASS><DIFFUSECOLOR>(0,0,1,1)</DIFFUSECOLOR></PASS></M>");
    // The caller's colours replace the usual defaults in every pass, not just in the first. An
    // element in a pass then overrides its own colour alone: the second pass takes blue as diffuse
    // but keeps the caller's ambient.
    New3D::MaterialShadingData colours;
    colours.ambientColor = 0xFF102030;
    colours.diffuseColor = 0xFF405060;
    MaterialData material(0, 0, "");
    ASSERT_TRUE(New3D::ReadMaterialFile("test.mat", "test", 1, material, &colours));
    EXPECT_EQ(material.passes[0].shading.diffuseColor, 0xFF405060u);
    EXPECT_EQ(material.passes[1].shading.ambientColor, 0xFF102030u);
    EXPECT_EQ(material.passes[1].shading.diffuseColor, 0xFF0000FFu);
}

} // namespace
