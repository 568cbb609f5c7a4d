// An actor that plays one effect at its world transform: scenes, cut-scenes and pieces place effects
// through it. By default it releases itself once its effect has finished.
#pragma once

#include "Effects/EffectInstance.h"
#include "Entities/Actor.h"
#include "System/ManagedPointer.h"

namespace Entities
{

class EffectActor : public Actor
{
    CF_DECLARE_CLASS(EffectActor, Actor, 0x4750B145)
public:
    using EffectHandle = System::ManagedPointer<Effects::EffectInstance>;

    // The effect file, as given to SetEffect.
    const System::TString& GetEffect() const { return m_EffectName; }
    // Makes an instance of the effect file through the effects manager and plays it; an empty name or
    // no manager leaves the actor without an effect.
    void SetEffect(const System::TString& name);
    const bool& GetDestroyWhenFinished() const { return m_DestroyWhenFinished; }
    void SetDestroyWhenFinished(const bool& destroy) { m_DestroyWhenFinished = destroy; }
    // Off: the effect starts again each time it has run out instead of finishing.
    bool GetAutoStop() const { return m_AutoStop; }
    void SetAutoStop(bool autoStop);

    // Plays the effect from its start.
    void Play();
    // No more particles; those alive age out.
    void Stop();
    // Null without an effect.
    Effects::EffectInstance* GetInstance() const { return m_Instance.Get(); }

    // The actor's update, then the effect at the world transform; a finished effect with
    // DestroyWhenFinished queues the actor's release.
    void Update(float dt) override;
    // The actor's drawing, then, visible, the effect: layer 0 for a background actor, else 2.
    void CameraUpdate(Camera& camera, unsigned flags) override;

private:
    System::TString m_EffectName;
    EffectHandle m_Instance;
    bool m_DestroyWhenFinished = true;
    bool m_AutoStop = true;
    bool m_ReleaseQueued = false;
};

// Registers the effect actor and the effect file classes with the class factory.
void LoadStatics_Effects();

} // namespace Entities
