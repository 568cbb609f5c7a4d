#include "Sound/BlendPitchEffect.h"

#include "Sound/ISoundManager.h"

namespace Sound
{

void BlendPitchEffect::PlayEffect(EffectParams& params)
{
    PlayBlendSound(0, params);
    PlayBlendSound(1, params);
    ApplyPitches(params);
}

void BlendPitchEffect::UpdateEffect(EffectParams& params)
{
    BlendVolumeEffect::UpdateEffect(params);
    ApplyPitches(params);
}

void BlendPitchEffect::ApplyPitches(const EffectParams& params)
{
    ISoundManager* sounds = ISoundManager::Inst();
    for (int slot = 0; slot < 2; ++slot)
    {
        m_PitchFactors[slot] = params.sounds[slot].pitch;
        if (sounds && IsPlayingChannel(m_Sounds[slot].channel))
            sounds->SetPitch(m_Sounds[slot].channel,
                             static_cast<float>(sounds->GetSoundPitch(m_Sounds[slot].id)) *
                                 m_PitchFactors[slot]);
    }
}

} // namespace Sound
