/*
 * Ties the life of one effect instance to an actor. SetEffect obtains the instance from the
 * effects manager, Update moves and ages it, and CameraUpdate queues its drawing. The actor holds
 * the instance through a handle and looks it up anew in each method, so a missing instance simply
 * means that nothing is done.
 */
#include "Entities/EffectActor.h"

#include "Effects/EffectFiles.h"
#include "Effects/EffectManager.h"
#include "Entities/EntitiesManager.h"

namespace Entities
{

CF_IMPLEMENT_CLASS(EffectActor, "EffectActor", 1)

void EffectActor::Describe(CF::ClassBuilder<EffectActor>& c)
{
    c.Property<CF::PRT_String>("Effect", &EffectActor::GetEffect, &EffectActor::SetEffect, "");
    c.Property<CF::PRT_Bool>("DestroyWhenFinished", &EffectActor::GetDestroyWhenFinished,
                             &EffectActor::SetDestroyWhenFinished, true);
}

void EffectActor::SetEffect(const System::TString& name)
{
    m_EffectName = name;
    // The old handle is dropped before the early return, so an empty name also takes away the
    // effect that was playing.
    m_Instance = EffectHandle();
    m_ReleaseQueued = false;
    Effects::EffectManager* effects = Effects::EffectManager::Inst();
    if (name.empty() || !effects)
        return;
    m_Instance.SetManager(effects);
    m_Instance.SetId(effects->LoadAndInstanciateBlocking(name, 0, Effects::EffectInstance::ResourceClassId));
    if (Effects::EffectInstance* instance = m_Instance.Get())
    {
        // The new instance starts with its own auto-stop default, so the actor's setting has to be
        // handed over; SetAutoStop may have been called before there was an effect.
        instance->SetAutoStop(m_AutoStop);
        instance->SetTransform(GetConcatTransform());
        instance->Restart();
    }
}

void EffectActor::SetAutoStop(bool autoStop)
{
    m_AutoStop = autoStop;
    if (Effects::EffectInstance* instance = m_Instance.Get())
        instance->SetAutoStop(autoStop);
}

void EffectActor::Play()
{
    if (Effects::EffectInstance* instance = m_Instance.Get())
        instance->Restart();
}

void EffectActor::Stop()
{
    if (Effects::EffectInstance* instance = m_Instance.Get())
        instance->Stop();
}

void EffectActor::Update(float dt)
{
    // The base update comes first, so a move it makes is already in the transform passed to the
    // effect below.
    Actor::Update(dt);
    Effects::EffectInstance* instance = m_Instance.Get();
    if (!instance)
        return;
    if (instance->GetFollowsOwner())
        instance->SetTransform(GetConcatTransform());
    instance->Update(dt);
    // The flag keeps a second release from being queued if the actor is updated again before the
    // first takes effect.
    if (m_DestroyWhenFinished && !m_ReleaseQueued && instance->IsFinished())
    {
        m_ReleaseQueued = true;
        EntitiesManager::Inst().Release(GetId(), true);
    }
}

void EffectActor::CameraUpdate(Camera& camera, unsigned flags)
{
    Actor::CameraUpdate(camera, flags);
    Effects::EffectInstance* instance = m_Instance.Get();
    if (instance && GetVisibleForRendering())
        instance->Draw(camera, flags,
                       GetBackground() ? New3D::DX8DisplayList::Layer0 : New3D::DX8DisplayList::Layer2);
}

void LoadStatics_Effects()
{
    Effects::RegisterEffectFileClasses();
    EffectActor::RegClass();
}

} // namespace Entities
