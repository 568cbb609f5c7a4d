// What an effect file gives: the emitters of the effect, each with its place relative to the effect.
#pragma once

#include "Math/Mat4.h"
#include "New3D/ParticleEmitterProperties.h"
#include "System/TVector.h"

namespace Effects
{

struct EffectDescription
{
    struct Emitter
    {
        New3D::ParticleEmitterProperties properties;
        // Applied before the instance's transform.
        Math::Mat4 offset;
        // Milliseconds after the effect's start at which the emitter starts.
        float startTime = 0.0f;
    };

    System::TVector<Emitter> emitters;
};

} // namespace Effects
