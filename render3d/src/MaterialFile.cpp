/*
 * Reads an XML material file into a MaterialData. ReadMaterialFile counts the "PASS" elements,
 * allocates that many passes or else one, and applies the root's own elements to the first pass.
 * Without "PASS" elements, the root's texture and flags then decide the blending; with them,
 * ReadPass resets each pass and fills it from its own element. The root's colours are set before
 * that and survive the reset. A bad value does not fail the file; only a document that cannot be
 * read does.
 */
#include "MaterialFile.h"

#include "Lookups.h"

#include "Math/Mat4.h"
#include "New3D/DX8Texture.h"
#include "New3D/IMapEffect.h"
#include "New3D/MaterialData.h"
#include "New3D/MaterialManager.h"
#include "New3D/TextureManager.h"
#include "System/FileAccessor.h"
#include "System/IDataStream.h"
#include "System/Log.h"
#include "System/XMLReader.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <strings.h>

namespace New3D
{

namespace
{

using System::TString;

// One XML word and the number of the enum value it stands for; the tables below must keep step
// with the enums in RenderStates.
struct Word
{
    const char* text;
    int value;
};

const Word kShadingWords[] = {{"lambert", 0}, {"phong", 1}, {"blinn", 2}, {"flat", 3}};
// The numbers need not run without gaps: no word here gives 1.
const Word kFilterWords[] = {
    {"linear", 0}, {"point", 2}, {"anisotropic", 3}, {"flatcubic", 4}, {"gaussiancubic", 5}};
const Word kAddressWords[] = {{"wrap", 0}, {"mirror", 1}, {"clamp", 2}, {"border", 3}};
const Word kCompareWords[] = {{"never", 0},   {"always", 1},         {"less", 2},  {"lessorequal", 3},
                              {"greater", 4}, {"greaterorequal", 5}, {"equal", 6}, {"notequal", 7}};
const Word kFillWords[] = {{"point", 1}, {"wire", 2}, {"solid", 0}};
const Word kCullWords[] = {{"cw", 0}, {"none", 1}, {"ccw", 2}};
const Word kBlendWords[] = {{"one", 0},         {"zero", 1},         {"destcolor", 2}, {"srccolor", 3},
                            {"invsrccolor", 4}, {"invdestcolor", 5}, {"srcalpha", 6},  {"destalpha", 7},
                            {"invsrcalpha", 8}, {"invdestalpha", 9}};
const Word kCoordinateWords[] = {{"uv0", 0},
                                 {"uv1", 1},
                                 {"uv2", 2},
                                 {"envcamspacenorm", 3},
                                 {"envcamspacepos", 4},
                                 {"envcamspacereflect", 5}};

// The text of an element: the value of its first child node, empty without children.
const char* TextOf(const TiXmlElement& element)
{
    const TiXmlNode* child = element.FirstChild();
    return child ? child->Value() : "";
}

// Empty text gives the fallback; any other text not listed is false, even when the fallback is
// true.
bool ReadBool(const char* text, bool fallback)
{
    if (*text == '\0')
        return fallback;
    return strcasecmp(text, "true") == 0 || strcasecmp(text, "on") == 0 || strcasecmp(text, "yes") == 0 ||
           std::strcmp(text, "1") == 0;
}

std::int32_t ReadInt(const char* text, std::int32_t fallback)
{
    // Text that is no number gives 0, not the fallback, as strtol finds no digits.
    return *text == '\0' ? fallback : static_cast<std::int32_t>(std::strtol(text, nullptr, 10));
}

float ReadFloat(const char* text, float fallback)
{
    return *text == '\0' ? fallback : std::strtof(text, nullptr);
}

// Components the text does not give stay 0, as in a new vector.
std::uint32_t ReadColor(const char* text, std::uint32_t fallback)
{
    if (*text == '\0')
        return fallback;
    float c[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // sscanf stops at the first mismatch and keeps what it has: "(1,0.5)" gives red 1, green 0.5,
    // blue and alpha 0, and text without the opening bracket gives all 0.
    std::sscanf(text, "(%f,%f,%f,%f)", &c[0], &c[1], &c[2], &c[3]);
    return ColorFromFloats(c[0], c[1], c[2], c[3]);
}

// Words must match exactly, case included. Empty text gives the fallback, but an unknown word
// gives the value 0: for an address, "clamp" gives 2, while "Clamp" gives 0, the same as "wrap".
template <typename Enum, std::size_t N> Enum ReadWord(const char* text, const Word (&words)[N], Enum fallback)
{
    if (*text == '\0')
        return fallback;
    for (const Word& word : words)
    {
        if (std::strcmp(text, word.text) == 0)
            return static_cast<Enum>(word.value);
    }
    return static_cast<Enum>(0);
}

void Report(const TiXmlElement* element, const TString& message)
{
    Tprintf("ERROR> %s: %s\n", element ? element->Value() : "unknown XML Node", message.c_str());
}

// The returned instance is the caller's to pass on to SetTexture, which gives it back later; 0
// without a texture manager.
System::EntityId RequestTexture(const TString& name, unsigned flags)
{
    TextureManager* textures = TextureManager::Inst();
    return textures ? textures->LoadAndInstanciateBlocking(name, flags, 0) : 0;
}

// The colour elements, offered every element of the root and of a "PASS".
void ApplyColorElement(const TiXmlElement& element, MaterialPassData& pass)
{
    const char* name = element.Value();
    const char* text = TextOf(element);
    MaterialShadingData& shading = pass.shading;
    // The current value is the fallback, so an empty element keeps the colour as it was.
    if (std::strcmp(name, "EMISSIONCOLOR") == 0)
        shading.emissionColor = ReadColor(text, shading.emissionColor);
    else if (std::strcmp(name, "AMBIENTCOLOR") == 0)
        shading.ambientColor = ReadColor(text, shading.ambientColor);
    else if (std::strcmp(name, "DIFFUSECOLOR") == 0)
        shading.diffuseColor = ReadColor(text, shading.diffuseColor);
    else if (std::strcmp(name, "SPECULARCOLOR") == 0)
        shading.specularColor = ReadColor(text, shading.specularColor);
    else if (std::strcmp(name, "SPECULARCOEF") == 0)
        shading.specularCoef = ReadFloat(text, shading.specularCoef);
    else if (std::strcmp(name, "RIMCOLOR") == 0)
        shading.rimColor = ReadColor(text, shading.rimColor);
    else if (std::strcmp(name, "SHADER") == 0)
    {
        shading.shader = ReadWord(text, kShadingWords, shading.shader);
        // Follows from the shader just read, so it is worked out again whenever that changes.
        pass.noSpecular = MaterialPassData::ShadingHasNoSpecular(shading.shader);
    }
}

// The element's first child names the effect type and its text holds the parameters: a child Foo
// with the text "1,2" asks for type "foo" with "1,2". A child without content is ignored without a
// message.
void ReadTcEffect(const TiXmlElement& element, System::TVector<TCEffect*>& effects)
{
    const TiXmlNode* typeNode = element.FirstChild();
    if (!typeNode || !typeNode->FirstChild())
        return;
    TString type = typeNode->Value();
    type.LowerCase();
    const TString parameters = typeNode->FirstChild()->Value();
    const MaterialManager* materials = MaterialManager::Inst();
    IMapEffect* effect = materials ? materials->CreateEffect(type, parameters) : nullptr;
    // Only texture-coordinate effects can compute a texture matrix.
    TCEffect* tcEffect = dynamic_cast<TCEffect*>(effect);
    // Also true when an effect was made but is of another kind, so it is deleted; deleting null
    // does nothing.
    if (!tcEffect)
    {
        delete effect;
        Tprintf("ERROR> Couldn't create TC effect '%s' with parameters '%s'...\n", type.c_str(),
                parameters.c_str());
        return;
    }
    effects.push_back(tcEffect);
}

void ReadMapEffect(TiXmlElement& element, MaterialPassData& pass)
{
    const char* typeText = element.Attribute("type");
    if (!typeText)
    {
        Report(&element, "Missing MapEffect type attribute");
        return;
    }
    TString type = typeText;
    type.LowerCase();
    const MaterialManager* materials = MaterialManager::Inst();
    IMapEffect* effect = materials ? materials->CreateEffect(type) : nullptr;
    if (!effect)
    {
        Report(&element, TString::Format("Can't instanciate a MapEffect of type \"%s\"", type.c_str()));
        return;
    }
    const TiXmlNode* first = element.FirstChild();
    // Text inside the element is tried first; when there is none or the effect refuses it, the
    // same effect is given the whole element to read for itself.
    bool initialised = first && first->ToText() && effect->InitFrom(TString(first->Value()));
    if (!initialised)
        initialised = effect->InitFrom(&element);
    if (!initialised)
    {
        Report(&element, "Failed to initialize the MapEffect");
        delete effect;
        return;
    }
    pass.mapEffects.push_back(effect);
}

void ReadPass(TiXmlElement& passElement, MaterialPassData& pass)
{
    // Resets first, so an element the file leaves out has its default; colours stay as the root or
    // the caller set them.
    pass.ResetForFile();
    System::TVector<TCEffect*> tcEffects;
    for (TiXmlElement* child = passElement.FirstChildElement(); child; child = child->NextSiblingElement())
    {
        const char* name = child->Value();
        const char* text = TextOf(*child);
        if (std::strcmp(name, "MAP") == 0)
        {
            // An empty "MAP" does not remove a texture that an earlier one set. SetTexture gives
            // back the old instance, so with two filled ones the last counts.
            if (*text != '\0' || pass.texture == 0)
                pass.SetTexture(*text != '\0' ? RequestTexture(text, 0) : 0);
        }
        else if (std::strcmp(name, "UVGEN") == 0)
            pass.uvGen = ReadWord(text, kCoordinateWords, RenderStates::UVGenerator::UV0);
        else if (std::strcmp(name, "ADDRESSU") == 0)
            pass.addressU = ReadWord(text, kAddressWords, RenderStates::UVAddress::Wrap);
        else if (std::strcmp(name, "ADDRESSV") == 0)
            pass.addressV = ReadWord(text, kAddressWords, RenderStates::UVAddress::Wrap);
        else if (std::strcmp(name, "BORDERCOLOR") == 0)
            pass.borderColor = ReadColor(text, 0);
        else if (std::strcmp(name, "MAGFILTER") == 0)
            pass.magFilter = ReadWord(text, kFilterWords, RenderStates::Filter::Linear);
        else if (std::strcmp(name, "MINFILTER") == 0)
            pass.minFilter = ReadWord(text, kFilterWords, RenderStates::Filter::Linear);
        else if (std::strcmp(name, "MIPFILTER") == 0)
            pass.mipFilter = ReadWord(text, kFilterWords, RenderStates::Filter::Linear);
        else if (std::strcmp(name, "MIPMAPLODBIAS") == 0)
            pass.mipMapLodBias = ReadFloat(text, 0.0f);
        else if (std::strcmp(name, "UVMATRIX") == 0)
        {
            if (*text != '\0')
            {
                auto* matrix = new Math::Mat4;
                float(&m)[4][4] = matrix->m;
                // Fills the matrix row by row, the first four numbers being row 0.
                std::sscanf(text, "(%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f)", &m[0][0], &m[0][1],
                            &m[0][2], &m[0][3], &m[1][0], &m[1][1], &m[1][2], &m[1][3], &m[2][0], &m[2][1],
                            &m[2][2], &m[2][3], &m[3][0], &m[3][1], &m[3][2], &m[3][3]);
                // A repeated element replaces the matrix instead of leaking the first.
                delete pass.uvMatrix;
                pass.uvMatrix = matrix;
            }
        }
        else if (std::strcmp(name, "ALPHATESTENABLE") == 0)
            pass.alphaTestEnable = ReadBool(text, false);
        else if (std::strcmp(name, "ALPHABLENDENABLE") == 0)
            pass.alphaBlendEnable = ReadBool(text, false);
        else if (std::strcmp(name, "ALPHAREF") == 0)
            pass.alphaRef = ReadInt(text, 0);
        else if (std::strcmp(name, "ALPHAFUNC") == 0)
            pass.alphaFunc = ReadWord(text, kCompareWords, RenderStates::Compare::Never);
        else if (std::strcmp(name, "ZDISABLE") == 0)
            pass.zDisable = ReadBool(text, false);
        else if (std::strcmp(name, "ZWRITEDISABLE") == 0)
            pass.zWriteDisable = ReadBool(text, false);
        else if (std::strcmp(name, "ZBIAS") == 0)
            pass.zBias = ReadInt(text, 0);
        else if (std::strcmp(name, "ZFUNC") == 0)
            pass.zFunc = ReadWord(text, kCompareWords, RenderStates::Compare::LessOrEqual);
        else if (std::strcmp(name, "FILLMODE") == 0)
            pass.fillMode = ReadWord(text, kFillWords, RenderStates::FillMode::Solid);
        else if (std::strcmp(name, "LIGHTDISABLE") == 0)
            pass.lightDisable = ReadBool(text, false);
        else if (std::strcmp(name, "EDGEANTIALIASENABLE") == 0)
            pass.edgeAntialiasEnable = ReadBool(text, false);
        else if (std::strcmp(name, "DITHERENABLE") == 0)
            pass.ditherEnable = ReadBool(text, false);
        else if (std::strcmp(name, "FOGDISABLE") == 0)
            pass.fogDisable = ReadBool(text, false);
        else if (std::strcmp(name, "SOURCEOP") == 0)
            pass.sourceOp = ReadWord(text, kBlendWords, RenderStates::Operand::One);
        else if (std::strcmp(name, "DESTOP") == 0)
            pass.destOp = ReadWord(text, kBlendWords, RenderStates::Operand::Zero);
        else if (std::strcmp(name, "CULLTYPE") == 0)
            pass.cullType = ReadWord(text, kCullWords, RenderStates::CullType::CW);
        else if (std::strcmp(name, "TCEFFECT") == 0)
            ReadTcEffect(*child, tcEffects);
        else if (std::strcmp(name, "MapEffect") == 0)
            ReadMapEffect(*child, pass);
        // Runs for every child; the names it knows are none of those above, so at most one of the
        // two acts.
        ApplyColorElement(*child, pass);
    }
    if (!tcEffects.empty())
    {
        // Count and array are set together, as the pass's destructor walks the array by that
        // count. The matrix is made only for passes with effects.
        pass.numTcEffects = static_cast<std::uint32_t>(tcEffects.size());
        pass.tcEffects = new TCEffect*[tcEffects.size()];
        std::copy(tcEffects.begin(), tcEffects.end(), pass.tcEffects);
        pass.tcMatrix = new Math::Mat4;
    }
}

// Reads the whole file through the file accessor, so the game's package and mounts are honoured.
bool LoadDocument(const TString& path, TiXmlDocument& document)
{
    System::FileAccessor* files = System::FileAccessor::Inst();
    std::unique_ptr<System::IDataStream> stream(files ? files->Open(path, System::FileAccessor::Read)
                                                      : nullptr);
    // A missing accessor, a file that does not open and a document that does not parse all come
    // out as false.
    return stream && System::ReadXMLDocument(document, *stream);
}

} // namespace

// Returns false, with data untouched, when the document cannot be read. Otherwise the passes data
// held before are replaced.
bool ReadMaterialFile(const TString& path, const TString& name, System::EntityId id, MaterialData& data,
                      const MaterialShadingData* initialColors)
{
    TiXmlDocument document;
    if (!LoadDocument(path, document))
    {
        Tprintf("ERROR> Couldn't parse XML material file '%s'...\n", path.c_str());
        return false;
    }
    TiXmlElement* root = document.RootElement();

    // Counted first because the passes are allocated in one go; a second AllocatePasses would
    // throw away filled ones.
    int passCount = 0;
    for (TiXmlElement* pass = root->FirstChildElement("PASS"); pass; pass = pass->NextSiblingElement("PASS"))
        ++passCount;
    const bool multiPass = passCount > 0;

    data.name = name;
    data.id = id;
    data.AllocatePasses(multiPass ? passCount : 1);
    if (initialColors)
    {
        // Comes before the elements are read, so colours in the file win over these and empty
        // colour elements keep them.
        for (std::int32_t i = 0; i < data.numPasses; ++i)
            data.passes[i].shading = *initialColors;
    }

    // With "PASS" elements, what the root sets here for culling and depth is reset again by
    // ReadPass; receiveShadow and the root's colours last, for this first pass alone.
    MaterialPassData& first = data.passes[0];
    first.cullType = RenderStates::CullType::CW;
    first.zDisable = false;
    first.receiveShadow = true;
    first.noSpecular = MaterialPassData::ShadingHasNoSpecular(first.shading.shader);
    bool disableMip = false;
    bool transparent = false;
    bool forceAlphaBlend = false;
    // Only noted in the loop: the request needs the mip flag, and "DISABLEMIP" may come after
    // "TEXTURE".
    TString textureName;

    for (TiXmlElement* child = root->FirstChildElement(); child; child = child->NextSiblingElement())
    {
        const char* element = child->Value();
        const char* text = TextOf(*child);
        if (std::strcmp(element, "DOUBLE_SIDED") == 0)
            first.cullType =
                ReadBool(text, false) ? RenderStates::CullType::None : RenderStates::CullType::CW;
        else if (std::strcmp(element, "DISABLEZ") == 0)
            first.zDisable = ReadBool(text, false);
        else if (std::strcmp(element, "RECEIVE_SHADOW") == 0)
            first.receiveShadow = ReadBool(text, true);
        else if (std::strcmp(element, "DISABLEMIP") == 0)
            disableMip = ReadBool(text, false);
        else if (std::strcmp(element, "TRANSPARENT") == 0)
            transparent = ReadBool(text, false);
        else if (std::strcmp(element, "FORCE_ALPHA_BLEND") == 0)
            forceAlphaBlend = ReadBool(text, false);
        else if (std::strcmp(element, "TEXTURE") == 0)
            textureName = text;
        ApplyColorElement(*child, first);
    }

    if (!multiPass)
    {
        first.SetTexture(
            textureName.empty()
                ? 0
                : RequestTexture(textureName, disableMip ? unsigned(DX8Texture::NoFiltering) : 0u));
        // Looked up after the request, since the texture's own alpha takes part in the choice
        // below.
        const DX8Texture* texture = FindTexture(first.texture);
        const bool realAlpha = texture && texture->HasAlphaChannel() && texture->HasRealAlpha();
        // Blending comes from "TRANSPARENT" or from real alpha in the texture. "TRANSPARENT" alone
        // gives One and One, which adds the colours; with "FORCE_ALPHA_BLEND" or real alpha it is
        // SrcAlpha and InvSrcAlpha. "FORCE_ALPHA_BLEND" by itself changes nothing.
        if (transparent || realAlpha)
        {
            const bool alpha = forceAlphaBlend || realAlpha;
            first.sourceOp = alpha ? RenderStates::Operand::SrcAlpha : RenderStates::Operand::One;
            first.destOp = alpha ? RenderStates::Operand::InvSrcAlpha : RenderStates::Operand::One;
            first.alphaBlendEnable = true;
            // A blended surface that wrote depth would hide what is drawn behind it later.
            first.zWriteDisable = true;
        }
    }
    else
    {
        // Each pass names its own texture through "MAP"; the root's "TEXTURE" is not used here.
        first.SetTexture(0);
        int index = 0;
        // The same walk as the count above, so index stays below numPasses.
        for (TiXmlElement* pass = root->FirstChildElement("PASS"); pass;
             pass = pass->NextSiblingElement("PASS"))
            ReadPass(*pass, data.passes[index++]);
    }

    if (disableMip)
    {
        // Has to follow ReadPass, which sets mipFilter; here it overrides any "MIPFILTER".
        for (std::int32_t i = 0; i < data.numPasses; ++i)
            data.passes[i].mipFilter = RenderStates::Filter::None;
    }
    return true;
}

} // namespace New3D
