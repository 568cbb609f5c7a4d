// What a queued entry does in the shadow passes.
#pragma once

#include <cstdint>

namespace New3D
{

enum ShadowID : std::int32_t
{
    ShadowNone = -1,
    ShadowReceive = 0,
    ShadowCast = 1,
    ShadowCastReceive = 2
};

} // namespace New3D
