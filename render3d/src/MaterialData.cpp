/*
 * Holds a material's passes in memory and the rules for what they own. A pass owns its texture
 * instance, effects and matrices and lets go of them in its destructor; MaterialData owns the
 * array of passes. ResetForFile returns a pass's render states to the defaults a file starts from,
 * while its shading colours stay.
 */
#include "New3D/MaterialData.h"

#include "Math/Color.h"
#include "Math/Mat4.h"
#include "New3D/IMapEffect.h"
#include "New3D/TextureManager.h"

#include <cstring>

namespace New3D
{

std::uint32_t ColorFromFloats(float red, float green, float blue, float alpha)
{
    return Math::Color(red, green, blue, alpha).ToARGB();
}

MaterialPassData::~MaterialPassData()
{
    SetTexture(0);
    for (std::uint32_t i = 0; i < numTcEffects; ++i)
        delete tcEffects[i];
    delete[] tcEffects;
    for (IMapEffect* effect : mapEffects)
        delete effect;
    delete uvMatrix;
    delete tcMatrix;
}

// Takes over the given instance and gives back the one held before, so pass an id that nothing
// else will release; 0 just lets go.
void MaterialPassData::SetTexture(System::EntityId instance)
{
    if (texture != 0)
    {
        if (TextureManager* textures = TextureManager::Inst())
            textures->RemoveInstance(texture);
    }
    texture = instance;
}

bool MaterialPassData::ShadingHasNoSpecular(RenderStates::ShadingType shader)
{
    return shader != RenderStates::ShadingType::Phong && shader != RenderStates::ShadingType::Blinn;
}

void MaterialPassData::ResetForFile()
{
    SetTexture(0);
    uvGen = RenderStates::UVGenerator::UV0;
    addressU = RenderStates::UVAddress::Wrap;
    addressV = RenderStates::UVAddress::Wrap;
    borderColor = 0;
    magFilter = RenderStates::Filter::Linear;
    minFilter = RenderStates::Filter::Linear;
    mipFilter = RenderStates::Filter::Linear;
    mipMapLodBias = 0.0f;
    delete uvMatrix;
    uvMatrix = nullptr;
    alphaTestEnable = false;
    alphaBlendEnable = false;
    alphaRef = 0;
    alphaFunc = RenderStates::Compare::Never;
    zDisable = false;
    zWriteDisable = false;
    zBias = 0;
    zFunc = RenderStates::Compare::LessOrEqual;
    fillMode = RenderStates::FillMode::Solid;
    lightDisable = false;
    edgeAntialiasEnable = false;
    ditherEnable = false;
    fogDisable = false;
    // Worked out from the shading, which the reset leaves as it is.
    noSpecular = ShadingHasNoSpecular(shading.shader);
    sourceOp = RenderStates::Operand::One;
    destOp = RenderStates::Operand::Zero;
    cullType = RenderStates::CullType::CW;
}

MaterialData::MaterialData(System::EntityId id_, std::int32_t numPasses_, const System::TString& name_)
    : name(name_), id(id_)
{
    if (numPasses_ > 0)
        AllocatePasses(numPasses_);
}

MaterialData::~MaterialData()
{
    delete[] passes;
}

void MaterialData::AllocatePasses(std::int32_t count)
{
    // The old passes go with all they own, so pointers to them are dead after this.
    delete[] passes;
    passes = new MaterialPassData[count];
    numPasses = count;
}

System::TString MaterialSourceData::GetName() const
{
    // A name that fills the whole array has no terminator, so the search stays inside it.
    const void* end = std::memchr(name, '\0', sizeof(name));
    const std::size_t length = end ? static_cast<const char*>(end) - name : sizeof(name);
    return System::TString(name, length);
}

void MaterialSourceData::SetName(const System::TString& text)
{
    std::memset(name, 0, sizeof(name));
    // Longer text is cut at the array's size and then has no terminator, which GetName allows for.
    std::memcpy(name, text.data(), text.size() < sizeof(name) ? text.size() : sizeof(name));
}

} // namespace New3D
