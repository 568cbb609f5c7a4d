/*
 * Makes sound clips from arithmetic alone: a tone is a wave shape swept between two pitches under
 * a fade in and out, and finished clips can be joined end to end or laid over one another. Both
 * synthesis and mixing work in floats around -1 to 1 and return to 16 bits through the same clamp.
 * Nothing is kept between calls, so equal input gives equal samples.
 */
#include "DataBuilder/Synth.h"

#include <algorithm>
#include <cmath>

namespace DataBuilder
{

namespace
{

constexpr float SynthPi = 3.14159265358979f;

int FramesOf(int milliseconds)
{
    return std::max(0, milliseconds) * SoundRate / 1000;
}

float WaveAt(Wave wave, float phase, std::uint32_t& noise)
{
    switch (wave)
    {
    case Wave::Sine:
        return std::sin(2.0f * SynthPi * phase);
    case Wave::Square:
        return phase < 0.5f ? 1.0f : -1.0f;
    case Wave::Triangle:
        return phase < 0.5f ? 4.0f * phase - 1.0f : 3.0f - 4.0f * phase;
    case Wave::Noise:
        // Unsigned arithmetic wraps by definition; the top 24 bits fit a float exactly and scale
        // to -1 up to just below 1.
        noise = noise * 1664525u + 1013904223u;
        return static_cast<float>(noise >> 8) / 8388608.0f - 1.0f;
    }
    return 0.0f;
}

std::int16_t ToSample(float value)
{
    return static_cast<std::int16_t>(std::clamp(value, -1.0f, 1.0f) * 32767.0f);
}

} // namespace

SoundClip Synthesize(const Tone& tone)
{
    SoundClip clip;
    const int frames = FramesOf(tone.milliseconds);
    // At least one frame, since the envelope divides by both lengths.
    const int attack = std::max(1, FramesOf(tone.attackMilliseconds));
    const int release = std::max(1, FramesOf(tone.releaseMilliseconds));
    std::uint32_t noise = 0x2545F491u;
    float phase = 0.0f;
    clip.samples.reserve(frames);
    for (int frame = 0; frame < frames; ++frame)
    {
        const float along = frames > 1 ? float(frame) / float(frames - 1) : 0.0f;
        const float hz = tone.startHz + (tone.endHz - tone.startHz) * along;
        // The lowest of full level, rise and fall wins, so the first and last frames are silent
        // and a short tone may never reach full volume. With an attack of 100 frames, frame 25 is
        // at a quarter.
        const float envelope =
            std::min({1.0f, float(frame) / float(attack), float(frames - 1 - frame) / float(release)});
        clip.samples.push_back(ToSample(WaveAt(tone.wave, phase, noise) * tone.volume * envelope));
        // Adding up the phase keeps the wave unbroken while the pitch slides; the wrap below holds
        // it within the one cycle that the square and triangle shapes expect.
        phase += hz / float(SoundRate);
        phase -= std::floor(phase);
    }
    return clip;
}

SoundClip Sequence(const std::vector<SoundClip>& clips)
{
    SoundClip whole;
    for (const SoundClip& clip : clips)
        whole.samples.insert(whole.samples.end(), clip.samples.begin(), clip.samples.end());
    return whole;
}

SoundClip Mix(const SoundClip& base, const SoundClip& top, int offsetMilliseconds)
{
    SoundClip mixed = base;
    const std::size_t offset = static_cast<std::size_t>(FramesOf(offsetMilliseconds));
    // Grows to hold a late `top`, with silence in any gap, but never cuts `base` short.
    mixed.samples.resize(std::max(mixed.samples.size(), offset + top.samples.size()), 0);
    for (std::size_t i = 0; i < top.samples.size(); ++i)
        mixed.samples[offset + i] =
            ToSample((float(mixed.samples[offset + i]) + float(top.samples[i])) / 32767.0f);
    return mixed;
}

float NoteHz(int semitonesFromA4)
{
    return 440.0f * std::pow(2.0f, float(semitonesFromA4) / 12.0f);
}

} // namespace DataBuilder
