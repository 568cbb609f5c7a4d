// The parameters of a sound effect: what the caller sets before PlayEffect and changes before
// each UpdateEffect. Owned by the caller; the car engine writes its blend and pitches back.
#pragma once

namespace Sound
{

// The fields of one of the effect's two sounds.
struct EffectSoundParams
{
    float volume = 0.0f;    // full volume, 0 to 255
    float is3D = 0.0f;      // non-zero: played as a 3D sound
    float pan = 128.0f;     // 0 to 255
    float position[2] = {}; // used only for 3D play
    float pitch = 1.0f;     // ratio
    float loop = 0.0f;      // non-zero: loop
};

struct EffectParams
{
    float blend = 0.0f; // 0 plays only sound 1, 100 only sound 2; clamped when used
    EffectSoundParams sounds[2];
    float rpm = 0.0f; // engine speed, car engine only
};

static_assert(sizeof(EffectParams) == 16 * sizeof(float), "sixteen 32-bit floats");

} // namespace Sound
