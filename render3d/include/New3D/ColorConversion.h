// Unpacking of packed A8R8G8B8 colours into the four floats the device takes.
#pragma once

#include "d3d8/d3d8.h"

#include <cstdint>

namespace New3D
{

// Each byte divided by 255, or by -255 when negative (all four components then lie in -1..0).
D3DCOLORVALUE ConvertFromDXColor(std::uint32_t color, bool negative);

} // namespace New3D
