// Conversions between the library's levels (volumes and pans 0 to 255, 128 the middle pan) and
// the mixer's (volumes 0 to 128, a left and a right level for each pan).
#pragma once

#include <cstdint>

namespace Sound
{

// v x 128 / 255, clamped to 0..128, truncated toward zero.
int ToMixerVolume(float volume);
// m x 255 / 128, not truncated (64 gives 127.5).
float FromMixerVolume(int mixerVolume);

struct PanLevels
{
    std::uint8_t left;
    std::uint8_t right;
};

// The pan within 0..255 (NaN: the middle). Unclamped, a pan past either end would wrap around in
// the 8-bit levels.
float ClampPan(float pan);
// left = the clamped pan truncated, right = 255 - left.
PanLevels ToPanLevels(float pan);

} // namespace Sound
