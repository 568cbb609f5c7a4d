// The 32-bit identifier of an entity, a manager or a resource; 0 means none.
#pragma once

#include <cstdint>

namespace System
{

using EntityId = std::uint32_t;

} // namespace System
