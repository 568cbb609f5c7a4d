/*
 * Keeps a texture and chosen surfaces of it in pointers that belong to the caller, across the loss
 * of the device. Remove releases them and sets them to null; Restore creates the texture again and
 * refills them. Those pointers must therefore outlive this object.
 */
#include "New3D/DX8TextureLoosable.h"

#include "New3D/DX8RenderManager.h"

namespace New3D
{

DX8TextureLoosable::DX8TextureLoosable(unsigned width, unsigned height, unsigned levels, unsigned usage,
                                       D3DFORMAT format, D3DPOOL pool, IDirect3DTexture8** texture)
    : m_Width(width), m_Height(height), m_Levels(levels), m_Usage(usage), m_Format(format), m_Pool(pool),
      m_Texture(texture)
{
    // The constructor reports no error; the caller tests its own texture pointer for null.
    Restore();
    if (DX8RenderManager* renderManager = DX8RenderManager::Inst())
        renderManager->Register(this);
}

DX8TextureLoosable::~DX8TextureLoosable()
{
    if (DX8RenderManager* renderManager = DX8RenderManager::Inst())
        renderManager->Unregister(this);
    Remove();
}

void DX8TextureLoosable::AddSurfaceLevel(unsigned level, IDirect3DSurface8** surface)
{
    *surface = nullptr;
    if (*m_Texture)
        (*m_Texture)->GetSurfaceLevel(level, surface);
    // Recorded even when there is no texture now, so a later Restore can still fill the pointer.
    m_Surfaces.emplace_back(level, surface);
}

// Nulls the texture pointer without releasing it, so Remove must come first when a texture is
// held.
void DX8TextureLoosable::Restore()
{
    *m_Texture = nullptr;
    const DX8RenderManager* renderManager = DX8RenderManager::Inst();
    IDirect3DDevice8* device = renderManager ? renderManager->GetDirect3DDevice() : nullptr;
    if (!device)
        return;
    unsigned backWidth = 0, backHeight = 0;
    renderManager->GetDisplayDim(&backWidth, &backHeight);
    // A width or height of 0 follows the back buffer, read anew at each restore.
    device->CreateTexture(m_Width ? m_Width : backWidth, m_Height ? m_Height : backHeight, m_Levels, m_Usage,
                          m_Format, m_Pool, m_Texture);
    if (!*m_Texture)
        return;
    for (auto& surface : m_Surfaces)
        (*m_Texture)->GetSurfaceLevel(surface.first, surface.second);
}

void DX8TextureLoosable::Remove()
{
    for (auto& surface : m_Surfaces)
    {
        if (*surface.second)
            (*surface.second)->Release();
        *surface.second = nullptr;
    }
    if (*m_Texture)
        (*m_Texture)->Release();
    *m_Texture = nullptr;
}

} // namespace New3D
