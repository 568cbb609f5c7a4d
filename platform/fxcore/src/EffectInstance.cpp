/*
 * Plays one effect as a group of particle emitters on a shared clock. Update steps the emitters
 * and the clock, then stops or restarts the effect once it has run out. SetTransform moves the
 * emitters through matrices they hold by pointer, and Draw queues them in the camera's display
 * list.
 */
#include "Effects/EffectInstance.h"

#include "Entities/Camera.h"
#include "New3D/DX8DisplayManager.h"

#include <algorithm>

namespace Effects
{

EffectInstance::EffectInstance(const EffectDescription& description)
{
    m_Offsets.reserve(description.emitters.size());
    // Sized in full before the loop because each emitter is given the address of its element;
    // growing the vector later could leave those pointers dangling.
    m_Matrices.resize(description.emitters.size());
    for (std::size_t i = 0; i < description.emitters.size(); ++i)
    {
        m_Offsets.push_back(description.emitters[i].offset);
        m_StartTimes.push_back(description.emitters[i].startTime);
        m_Matrices[i] = m_Offsets[i];
        m_Emitters.push_back(std::make_unique<New3D::DXParticleEmitter>(&m_Matrices[i], nullptr,
                                                                        description.emitters[i].properties));
    }
}

void EffectInstance::Restart()
{
    for (auto& emitter : m_Emitters)
        emitter->Reset();
    m_Elapsed = 0.0f;
    SetEmitting(true);
}

void EffectInstance::Start()
{
    SetEmitting(true);
}

void EffectInstance::Stop()
{
    SetEmitting(false);
}

void EffectInstance::SetEmitting(bool emitting)
{
    for (auto& emitter : m_Emitters)
    {
        emitter->GetPropertiesPtr()->isEmitting = emitting;
        emitter->IsEmittingModified();
    }
    m_Running = emitting;
}

bool EffectInstance::HasRunOut() const
{
    for (std::size_t i = 0; i < m_Emitters.size(); ++i)
    {
        // A delayed emitter may look idle before its start time, so a running effect waits for it.
        // A stopped one doesn't.
        const bool waiting = m_Running && m_Elapsed < m_StartTimes[i];
        if (waiting || m_Emitters[i]->IsActive() || !m_Emitters[i]->GetParticlesBuffer().IsEmpty())
            return false;
    }
    // Also reached with no emitters, so such an effect has run out at once.
    return true;
}

bool EffectInstance::IsFinished() const
{
    return !m_Running && HasRunOut();
}

void EffectInstance::SetTransform(const Math::Mat4& transform)
{
    m_Transform = transform;
    for (std::size_t i = 0; i < m_Offsets.size(); ++i)
        m_Matrices[i] = m_Offsets[i] * transform;
}

void EffectInstance::Update(float dtMs)
{
    // An emitter that starts later in the effect steps only over its own time.
    const float end = m_Elapsed + dtMs;
    for (std::size_t i = 0; i < m_Emitters.size(); ++i)
    {
        // With 90 ms elapsed, a 20 ms step and a start at 100, end is 110 and the emitter steps 10
        // ms.
        if (end > m_StartTimes[i])
            m_Emitters[i]->Update(std::min(dtMs, end - m_StartTimes[i]));
    }
    m_Elapsed = end;
    if (!m_Running || !HasRunOut())
        return;
    if (m_AutoStop)
        m_Running = false;
    else
        Restart();
}

void EffectInstance::Draw(Entities::Camera& camera, unsigned, New3D::DX8DisplayList::e_Layer layer)
{
    New3D::DX8DisplayManager* displays = New3D::DX8DisplayManager::Inst();
    New3D::DX8DisplayList* list = displays ? displays->GetDisplayList(camera.GetDisplayList()) : nullptr;
    if (!list)
        return;
    for (auto& emitter : m_Emitters)
        list->AddToLayer(layer, emitter.get(), New3D::ShadowNone);
}

} // namespace Effects
