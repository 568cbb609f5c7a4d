#pragma once

#include "Sound/BlendEffect.h"

namespace Sound
{

// Cross-fades two sounds: the blend (0 to 100) moves the volume from sound 1 to sound 2.
class BlendVolumeEffect : public BlendEffect
{
public:
    void PlayEffect(EffectParams& params) override;
    // Stops both channels and forgets the sounds.
    void StopEffect() override;
    void UpdateEffect(EffectParams& params) override;

    // Starts the slot's sound (0 or 1) at its share of the blend and gives its channel, also
    // kept in the slot; -1 when nothing plays.
    virtual int PlayBlendSound(int slot, EffectParams& params);
};

} // namespace Sound
