/*
 * Owns the display lists and the shadow textures, and gives each list a handle. Draw first renders
 * the shadow list into the shadow map, when shadows are cast and the pass can start, and then the
 * main list with that map bound. Lists from CreateDisplayList are cleared with the others but are
 * drawn only through their handle.
 */
#include "New3D/DX8DisplayManager.h"

#include "New3D/DX8DisplayList.h"
#include "New3D/DX8ShadowDisplayList.h"
#include "New3D/DX8TextureLoosable.h"

namespace New3D
{

DX8DisplayManager::DX8DisplayManager()
    : m_MainList(std::make_unique<DX8DisplayList>()), m_ShadowList(std::make_unique<DX8ShadowDisplayList>())
{
    for (DX8DisplayList* list : {m_MainList.get(), static_cast<DX8DisplayList*>(m_ShadowList.get())})
        m_HandleOfList.emplace_back(list, m_Handles.Add(list));
}

DX8DisplayManager::~DX8DisplayManager()
{
    // The lists are destroyed before the shadow textures.
    m_MainList.reset();
    m_ShadowList.reset();
    m_FurtherLists.clear();
    m_ColorTargetOwner.reset();
    m_DepthTextureOwner.reset();
    if (m_ShadowColorTexture)
        m_ShadowColorTexture->Release();
}

void DX8DisplayManager::Clear()
{
    m_MainList->Clear();
    m_ShadowList->Clear();
    for (const std::unique_ptr<DX8DisplayList>& list : m_FurtherLists)
        list->Clear();
}

// Returns 0 when no handle could be given, and the new list is then freed on return.
System::EntityId DX8DisplayManager::CreateDisplayList()
{
    auto list = std::make_unique<DX8DisplayList>();
    const System::EntityId handle = m_Handles.Add(list.get());
    if (handle == 0)
        return 0;
    m_HandleOfList.emplace_back(list.get(), handle);
    m_FurtherLists.push_back(std::move(list));
    return handle;
}

DX8DisplayList* DX8DisplayManager::GetDisplayList(System::EntityId handle) const
{
    return m_Handles.Get(handle);
}

// Searches the pairs recorded when the lists were made; 0 means an unknown list.
System::EntityId DX8DisplayManager::GetDisplayListHandle(const DX8DisplayList* list) const
{
    for (const auto& [known, handle] : m_HandleOfList)
    {
        if (known == list)
            return handle;
    }
    return 0;
}

void DX8DisplayManager::Draw()
{
    bool shadowed = false;
    if (GetCastShadow() && BeginShadowCasterPass())
    {
        m_ShadowList->Draw();
        EndShadowCasterPass();
        // The receiver stages are bound only after the caster pass has put the screen's render
        // target back, since a texture should not be sampled while it is being rendered to.
        BindShadowReceiverStages();
        shadowed = true;
    }
    m_MainList->Draw();
    if (shadowed)
        UnbindShadowReceiverStages();
}

void DX8DisplayManager::Draw(System::EntityId handle)
{
    if (DX8DisplayList* list = GetDisplayList(handle))
        list->Draw();
}

ShadowID DX8DisplayManager::GenerateShadowID(bool cast, bool receive)
{
    if (cast)
        return receive ? ShadowCastReceive : ShadowCast;
    return receive ? ShadowReceive : ShadowNone;
}

} // namespace New3D
