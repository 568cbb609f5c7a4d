// One light slot of the render manager, as the display lists fill it.
#pragma once

#include <cstdint>

namespace New3D
{

struct LightData
{
    enum Flags : std::uint32_t
    {
        HasDirection = 0x01,
        HasPosition = 0x02,
        Negative = 0x20, // the light's colours subtract
    };

    float Direction[4] = {0.0f, 0.0f, 0.0f, 0.0f}; // x, y, z; the fourth travels into the shader constant
    float Position[3] = {0.0f, 0.0f, 0.0f};
    std::uint32_t Flags = 0;
    std::uint32_t Diffuse = 0;                 // A8R8G8B8
    std::uint32_t Specular = 0;                // A8R8G8B8
    std::uint32_t Ambient = 0;                 // A8R8G8B8
    float Attenuation[3] = {0.0f, 0.0f, 0.0f}; // constant, linear, quadratic
    float ConeCosine = 0.0f;                   // cosine of a spot light's half-angle
    float Reserved = 0.0f;
};

static_assert(sizeof(LightData) == 64, "a light slot is 64 bytes");

} // namespace New3D
