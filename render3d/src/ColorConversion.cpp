/*
 * Splits a packed A8R8G8B8 colour into four floats from 0 to 1, or from 0 to -1 when negative is
 * set, alpha included.
 */
#include "New3D/ColorConversion.h"

namespace New3D
{

D3DCOLORVALUE ConvertFromDXColor(std::uint32_t color, bool negative)
{
    // A channel of 128 gives 128 / 255, about 0.502, or -0.502 when negative is set.
    const float scale = negative ? -255.0f : 255.0f;
    return D3DCOLORVALUE{
        static_cast<float>((color >> 16) & 0xFF) / scale, static_cast<float>((color >> 8) & 0xFF) / scale,
        static_cast<float>(color & 0xFF) / scale, static_cast<float>((color >> 24) & 0xFF) / scale};
}

} // namespace New3D
