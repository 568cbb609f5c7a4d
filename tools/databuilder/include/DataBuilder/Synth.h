// The data builder's sound synthesis: tones that glide in pitch under an attack and release envelope,
// laid one after another or mixed together into clips.
#pragma once

#include "DataBuilder/SoundFile.h"

namespace DataBuilder
{

enum class Wave
{
    Sine,
    Square,
    Triangle,
    Noise, // a fixed pseudo-random sequence, the same on every run
};

struct Tone
{
    Wave wave = Wave::Sine;
    float startHz = 440.0f;
    float endHz = 440.0f; // the pitch glides linearly from start to end
    int milliseconds = 100;
    float volume = 0.5f; // of full scale
    int attackMilliseconds = 5;
    int releaseMilliseconds = 20;
};

SoundClip Synthesize(const Tone& tone);
// The clips one after another.
SoundClip Sequence(const std::vector<SoundClip>& clips);
// `top` added onto `base` from `offsetMilliseconds` on, clipped to full scale; the result is as long as
// both need.
SoundClip Mix(const SoundClip& base, const SoundClip& top, int offsetMilliseconds);
// The frequency of a note counted in semitones from the A at 440 Hz.
float NoteHz(int semitonesFromA4);

} // namespace DataBuilder
