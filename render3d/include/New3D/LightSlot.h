// The light set of a display list: what its entries are lit with.
#pragma once

#include "Math/Color.h"
#include "New3D/LightData.h"

namespace New3D
{

struct LightSlot
{
    static constexpr unsigned MaxLights = 8;

    LightData Lights[MaxLights];
    Math::Color Ambient;
    unsigned Count = 0; // valid records of Lights
};

} // namespace New3D
