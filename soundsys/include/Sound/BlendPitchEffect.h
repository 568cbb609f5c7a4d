#pragma once

#include "Sound/BlendVolumeEffect.h"

namespace Sound
{

// A volume blend that also sets the pitch of each channel. With the SDL sound manager the
// pitch of a playing channel cannot change, so each sound keeps the pitch it started with.
class BlendPitchEffect : public BlendVolumeEffect
{
public:
    void PlayEffect(EffectParams& params) override;
    void UpdateEffect(EffectParams& params) override;

protected:
    // Takes the slot's pitch factor from the parameters and applies it to the slot's channel.
    void ApplyPitch(int slot, const EffectParams& params);

    float m_PitchFactors[2] = {1.0f, 1.0f};
};

} // namespace Sound
