/*
 * Makes a texture from a block of ARGB pixels and an alpha-blended material that draws it, both
 * filed under the lower-case form of the name. It gives back the material's id, or 0 when a
 * manager is absent, the name is taken or a step fails.
 */
#include "Font/PixelMaterial.h"

#include "New3D/MaterialData.h"
#include "New3D/MaterialManager.h"
#include "New3D/TextureManager.h"
#include "System/IDDispenser.h"
#include "System/Log.h"

namespace Font
{

System::EntityId CreatePixelMaterial(const System::TString& name, unsigned width, unsigned height,
                                     const std::uint32_t* argb)
{
    New3D::TextureManager* textures = New3D::TextureManager::Inst();
    New3D::MaterialManager* materials = New3D::MaterialManager::Inst();
    System::TString filed = name;
    filed.LowerCase();
    if (!textures || !materials)
    {
        Tprintf("ERROR> No texture or material manager for the material '%s'\n", filed.c_str());
        return 0;
    }
    // The name has to be free beforehand, because the check after CreateMaterial looks the
    // material up by it.
    if (materials->GetResourceIdFromName(filed))
    {
        Tprintf("ERROR> A material named '%s' exists already\n", filed.c_str());
        return 0;
    }
    const System::EntityId texture = textures->CreateTexture(filed, width, height, argb);
    if (!texture)
        return 0;
    auto* data = new New3D::MaterialData(System::IDDispenser::Inst().GetDynamicId(0), 1, filed);
    New3D::MaterialPassData& pass = data->passes[0];
    pass.SetTexture(texture);
    pass.alphaBlendEnable = true;
    // Ordinary transparency: a texel of alpha 128 shows about half its own colour and half of what
    // lies behind.
    pass.sourceOp = New3D::RenderStates::Operand::SrcAlpha;
    pass.destOp = New3D::RenderStates::Operand::InvSrcAlpha;
    // Without this, the clear parts of a quad would fill the depth buffer and hide what is drawn
    // behind them later.
    pass.zWriteDisable = true;
    pass.lightDisable = true;
    pass.noSpecular = true;
    // Both faces are drawn, so a quad seen from behind or mirrored by its matrix still shows.
    pass.cullType = New3D::RenderStates::CullType::None;
    // Clamping keeps filtering at the border from mixing in texels of the opposite edge.
    pass.addressU = pass.addressV = New3D::RenderStates::UVAddress::Clamp;
    pass.mipFilter = New3D::RenderStates::Filter::None;
    const System::EntityId material = materials->CreateMaterial(data);
    // A material that could not be filed comes back as the default one.
    if (material == 0 || materials->GetResourceIdFromName(filed) != material ||
        !materials->Instanciate(material))
    {
        Tprintf("ERROR> Couldn't make the material '%s'\n", filed.c_str());
        return 0;
    }
    return material;
}

} // namespace Font
