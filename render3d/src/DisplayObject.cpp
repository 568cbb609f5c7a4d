/*
 * Turns the queued entries of a display list into calls on the render manager. Light sets pass
 * through one process-wide memory of the last set applied, so consecutive entries with the same
 * set send it once. Building or reinitialising an entry clears that memory, and the next lit entry
 * drawn sends its lights again. A display unit sets up the manager's state, draws and puts part of
 * the state back; a custom unit sets the lights and hands over to its callback; a particle unit
 * passes its emitter on.
 */
#include "DisplayObject.h"

#include "New3D/DX8RenderManager.h"
#include "New3D/DX8SubMesh.h"
#include "New3D/IDisplayListElement.h"
#include "New3D/LightSlot.h"

#include <cstring>

namespace New3D
{

namespace
{

// Shared by every list of the process: lights are sent again only when the light set changes.
// None (null) stands for the lights being off.
const LightSlot* s_LastAppliedLights = nullptr;

// Sets are compared by address, not by content: a light set edited in place is not sent again
// until ForgetAppliedLights has run or another set came between.
void ApplyLights(const LightSlot* lights)
{
    if (lights == s_LastAppliedLights)
        return;
    s_LastAppliedLights = lights;
    DX8RenderManager* renderManager = DX8RenderManager::Inst();
    if (!renderManager)
        return;
    if (lights)
    {
        renderManager->SetAmbientColor(lights->Ambient);
        // The copy goes by Count alone, so Count must fit the manager's slots. Slots and count are
        // both in place before UpdateLights is called.
        std::memcpy(renderManager->GetLightSlots(), lights->Lights, lights->Count * sizeof(LightData));
        renderManager->SetNumUsedLightSlots(lights->Count);
        renderManager->UpdateLights();
    }
    else
    {
        // With no light slot in use, the ambient color is raised to full white.
        renderManager->SetNumUsedLightSlots(0);
        renderManager->SetAmbientColor(Math::Color(1.0f, 1.0f, 1.0f, 1.0f));
    }
}

} // namespace

DisplayObject::DisplayObject(const LightSlot* lights, std::uint32_t key, ShadowID shadowId)
    : m_Lights(lights), m_Key(key), m_ShadowID(shadowId)
{
    // The new entry's light set may sit at the address of the last one with other contents;
    // forgetting makes sure it is sent.
    ForgetAppliedLights();
}

void DisplayObject::Draw()
{
    ApplyLights(m_Lights);
}

void DisplayObject::Set(const LightSlot* lights, std::uint32_t key, ShadowID shadowId)
{
    m_Lights = lights;
    m_Key = key;
    m_ShadowID = shadowId;
    ForgetAppliedLights();
}

void DisplayObject::ForgetAppliedLights()
{
    s_LastAppliedLights = nullptr;
}

DisplayUnit::DisplayUnit(const DX8SubMesh* subMesh, const Math::Mat4* matrix, DX8Material* material,
                         const LightSlot* lights, float alpha, const Math::Vec3& scale, unsigned flags,
                         std::uint32_t key, ShadowID shadowId)
    : DisplayObject(lights, key, shadowId), m_SubMesh(subMesh), m_Matrix(matrix), m_Scale(scale),
      m_Material(material), m_Flags(flags), m_Alpha(alpha)
{
}

// Overwrites each field the constructor sets, so a pooled unit keeps nothing from its earlier use.
void DisplayUnit::Init(const DX8SubMesh* subMesh, const Math::Mat4* matrix, DX8Material* material,
                       const LightSlot* lights, float alpha, const Math::Vec3& scale, unsigned flags,
                       std::uint32_t key, ShadowID shadowId)
{
    Set(lights, key, shadowId);
    m_SubMesh = subMesh;
    m_Matrix = matrix;
    m_Scale = scale;
    m_Material = material;
    m_Flags = flags;
    m_Alpha = alpha;
}

// Expects a sub-mesh that is not null, and a matrix too when the sub-mesh is rigid. Material,
// shadow receiving and lights stay set after the call, so the next unit has to set its own.
void DisplayUnit::Draw()
{
    DX8RenderManager* renderManager = DX8RenderManager::Inst();
    if (!renderManager)
        return;
    renderManager->SetCurrentMaterial(m_Material, m_Alpha);
    const bool receive = m_ShadowID == ShadowReceive || m_ShadowID == ShadowCastReceive;
    renderManager->SetReceiveShadow(receive);
    DisplayObject::Draw();

    // Read before flag 2 can switch it off, so that the end of the method restores what the caller
    // had.
    const bool lighting = renderManager->GetLightingEnabled();
    if (m_Flags & 2)
        renderManager->SetLightingEnabled(false);
    // Saved for the same reason: the unit's own scale holds for this draw alone.
    const Math::Vec3 scale = renderManager->GetAdditionalScale();
    renderManager->SetAdditionalScale(m_Scale);

    const DX8VertexBuffer* buffer = m_SubMesh->GetVertexBuffer();
    const DX8PrimitiveBatch* const* batches = m_SubMesh->GetPrimitiveBatches();
    // A skinned sub-mesh takes the pointer as the start of its matrices, together with their
    // count; a rigid one uses the single matrix it points to.
    if (m_SubMesh->GetSkinClusterCount() > 0)
        renderManager->DrawSkinned(buffer, batches, m_SubMesh->GetPrimitiveBatchCount(),
                                   m_SubMesh->GetSkinClusters(), m_SubMesh->GetSkinClusterCount(), m_Matrix,
                                   m_SubMesh->GetTransformCount(), receive);
    else
        renderManager->DrawRigid(buffer, batches, m_SubMesh->GetPrimitiveBatchCount(), *m_Matrix, receive);

    renderManager->SetAdditionalScale(scale);
    renderManager->SetLightingEnabled(lighting);
}

CustomDisplayUnit::CustomDisplayUnit(IDisplayListElement* element, DisplayCallback callback, void* userData,
                                     const LightSlot* lights, std::uint32_t key, ShadowID shadowId,
                                     bool resetAfterFrame)
    : DisplayObject(lights, key, shadowId), m_Element(element), m_Callback(callback), m_UserData(userData),
      m_ResetAfterFrame(resetAfterFrame)
{
}

void CustomDisplayUnit::Init(IDisplayListElement* element, DisplayCallback callback, void* userData,
                             const LightSlot* lights, std::uint32_t key, ShadowID shadowId,
                             bool resetAfterFrame)
{
    Set(lights, key, shadowId);
    m_Element = element;
    m_Callback = callback;
    m_UserData = userData;
    m_ResetAfterFrame = resetAfterFrame;
}

void CustomDisplayUnit::Draw()
{
    // The lights go first so that whatever the callback draws is lit by this entry's set. With a
    // null callback this is all that happens.
    DisplayObject::Draw();
    if (m_Callback)
        m_Callback(m_Element, m_UserData);
}

void CustomDisplayUnit::Release()
{
    // The reset waits for the list to be cleared, because the element is still needed when the
    // callback runs.
    if (m_ResetAfterFrame && m_Element)
        m_Element->Reset();
}

ParticleDisplayUnit::ParticleDisplayUnit(DXParticleEmitter* emitter, const LightSlot* lights,
                                         std::uint32_t key, ShadowID shadowId)
    : DisplayObject(lights, key, shadowId), m_Emitter(emitter)
{
}

void ParticleDisplayUnit::Init(DXParticleEmitter* emitter, const LightSlot* lights, std::uint32_t key,
                               ShadowID shadowId)
{
    Set(lights, key, shadowId);
    m_Emitter = emitter;
}

// Skips DisplayObject::Draw, so the remembered light set also stays valid for the next entry.
void ParticleDisplayUnit::Draw()
{
    if (DX8RenderManager* renderManager = DX8RenderManager::Inst())
        renderManager->DrawParticles(m_Emitter);
}

} // namespace New3D
