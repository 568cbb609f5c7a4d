// The 32-bit identifier of a reflected class or of a resource kind; 0 means no class.
#pragma once

#include <cstdint>

namespace System
{

using ClassId = std::uint32_t;

} // namespace System
