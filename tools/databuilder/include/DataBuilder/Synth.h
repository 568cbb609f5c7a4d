// The data builder's sound synthesis: tones that glide in pitch under an attack and release envelope.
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

} // namespace DataBuilder
