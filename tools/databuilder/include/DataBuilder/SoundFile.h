// Sounds the data builder makes, and their WAV files: 16-bit PCM, one channel, at the mixer's rate.
#pragma once

#include "System/TString.h"

#include <cstdint>
#include <vector>

namespace DataBuilder
{

constexpr int SoundRate = 22050; // frames a second, the rate the sound manager opens the mixer at

struct SoundClip
{
    std::vector<std::int16_t> samples; // one channel, SoundRate a second
};

std::vector<std::uint8_t> EncodeWav(const SoundClip& clip);
// Writes "<name>.wav" through the file accessor, whole or not at all; false on failure.
bool WriteWav(const System::TString& name, const SoundClip& clip);

} // namespace DataBuilder
