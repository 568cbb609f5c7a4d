/*
 * Converts volumes and pans between the library's scale and the mixer's, keeping NaN and
 * out-of-range input away from the integer casts.
 */
#include "MixerLevels.h"

#include <algorithm>
#include <cmath>

namespace Sound
{

int ToMixerVolume(float volume)
{
    if (!(volume > 0.0f)) // also catches NaN
        return 0;
    // Volume 100 gives 50.2, truncated to 50.
    return static_cast<int>(std::min(volume * 128.0f / 255.0f, 128.0f));
}

float FromMixerVolume(int mixerVolume)
{
    return static_cast<float>(mixerVolume) * 255.0f / 128.0f;
}

float ClampPan(float pan)
{
    return std::isnan(pan) ? 128.0f : std::clamp(pan, 0.0f, 255.0f);
}

PanLevels ToPanLevels(float pan)
{
    std::uint8_t left = static_cast<std::uint8_t>(ClampPan(pan));
    return {left, static_cast<std::uint8_t>(255 - left)};
}

} // namespace Sound
