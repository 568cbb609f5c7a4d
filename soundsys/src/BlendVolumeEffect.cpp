/*
 * Plays two sounds together and crossfades them by one blend value from 0 to 100. PlayEffect
 * starts both slots and keeps the resulting channels in m_Sounds; UpdateEffect then rewrites the
 * volumes of the channels still playing, and StopEffect halts them and forgets the sounds. Start
 * and update share one volume calculation, so they agree for the same parameters.
 */
#include "Sound/BlendVolumeEffect.h"

#include "Math/Vec3.h"
#include "Sound/ISoundManager.h"

#include <algorithm>

namespace Sound
{

namespace
{

float ClampedBlend(const EffectParams& params)
{
    return std::clamp(params.blend, 0.0f, 100.0f);
}

// The slot's volume at the blend: slot 0 fades out as the blend rises, slot 1 fades in.
float BlendVolume(int slot, const EffectParams& params)
{
    float blend = ClampedBlend(params);
    // With blend 25 and both volumes at 200, slot 0 gets 75 x 200 / 100 = 150 and slot 1 gets 50.
    float share = slot == 0 ? 100.0f - blend : blend;
    return share * params.sounds[slot].volume / 100.0f;
}

} // namespace

void BlendVolumeEffect::PlayEffect(EffectParams& params)
{
    PlayBlendSound(0, params);
    PlayBlendSound(1, params);
}

void BlendVolumeEffect::StopEffect()
{
    ISoundManager* sounds = ISoundManager::Inst();
    for (const BlendSound& sound : m_Sounds)
    {
        if (sounds && IsPlayingChannel(sound.channel))
            sounds->StopChannel(sound.channel);
    }
    ForgetSounds();
}

void BlendVolumeEffect::UpdateEffect(EffectParams& params)
{
    ISoundManager* sounds = ISoundManager::Inst();
    for (int slot = 0; slot < 2; ++slot)
    {
        if (sounds && IsPlayingChannel(m_Sounds[slot].channel))
            sounds->SetVolume(m_Sounds[slot].channel, BlendVolume(slot, params));
    }
}

int BlendVolumeEffect::PlayBlendSound(int slot, EffectParams& params)
{
    ISoundManager* sounds = ISoundManager::Inst();
    const EffectSoundParams& fields = params.sounds[slot];
    float volume = BlendVolume(slot, params);
    int channel = kNoChannel;
    if (sounds && fields.is3D == 0.0f)
        channel = sounds->PlaySound(m_Sounds[slot].id, volume, fields.pan, fields.pitch, fields.loop != 0.0f,
                                    -1, false);
    else if (sounds)
        channel = sounds->PlaySound3D(m_Sounds[slot].id, volume,
                                      Math::Vec3(fields.position[0], fields.position[1], 0.0f), fields.pitch,
                                      fields.loop != 0.0f, -1);
    // Stored even when nothing was started, so later updates do not drive a channel left over from
    // an earlier play.
    m_Sounds[slot].channel = channel;
    return channel;
}

} // namespace Sound
