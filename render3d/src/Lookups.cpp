/*
 * Reaches the current device and textures through their managers, giving null when the manager is
 * absent or the texture id is 0.
 */
#include "Lookups.h"

#include "New3D/DX8RenderManager.h"
#include "New3D/TextureManager.h"

namespace New3D
{

IDirect3DDevice8* CurrentDevice()
{
    const DX8RenderManager* renderManager = DX8RenderManager::Inst();
    return renderManager ? renderManager->GetDirect3DDevice() : nullptr;
}

const DX8Texture* FindTexture(System::EntityId instance)
{
    const TextureManager* textures = TextureManager::Inst();
    return textures && instance ? textures->QueryInlined(instance) : nullptr;
}

} // namespace New3D
