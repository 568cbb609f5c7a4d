/*
 * Extends the volume blend with pitch: the volume step runs first, then each slot's pitch goes to
 * the channel it plays on.
 */
#include "Sound/BlendPitchEffect.h"

#include "Sound/ISoundManager.h"

namespace Sound
{

void BlendPitchEffect::PlayEffect(EffectParams& params)
{
    // Each sound gets its pitch as soon as it starts.
    for (int slot = 0; slot < 2; ++slot)
    {
        // Must come first: it stores the channel that ApplyPitch reads.
        PlayBlendSound(slot, params);
        ApplyPitch(slot, params);
    }
}

void BlendPitchEffect::UpdateEffect(EffectParams& params)
{
    BlendVolumeEffect::UpdateEffect(params);
    ApplyPitch(0, params);
    ApplyPitch(1, params);
}

void BlendPitchEffect::ApplyPitch(int slot, const EffectParams& params)
{
    ISoundManager* sounds = ISoundManager::Inst();
    m_PitchFactors[slot] = params.sounds[slot].pitch;
    // Channel -1 skips the call, though the factor stays stored; music on -2 passes.
    if (sounds && IsPlayingChannel(m_Sounds[slot].channel))
        sounds->SetPitch(m_Sounds[slot].channel,
                         static_cast<float>(sounds->GetSoundPitch(m_Sounds[slot].id)) * m_PitchFactors[slot]);
}

} // namespace Sound
