// The storage orders of scene roots: which of the entities manager's root lists holds a root, and so when
// in each step it is updated. Registered with the enums manager as "ClassOrder", so that files and the
// editor name the orders.
#pragma once

#include <cstdint>

namespace Entities
{

enum ClassOrder : std::int32_t
{
    EO_BeginUpdate = 0,
    EO_DuringUpdate = 1,
    EO_EndUpdate = 2,
    // Never walked by a pass: its roots are neither updated nor fed transforms.
    EO_Limbo = 3,
    // The number of root lists; as the expected order of a move, any order.
    EO_Last = 4
};

// Id of "ClassOrder" in System::EnumsManager.
constexpr std::uint32_t ClassOrderEnumId = 0x96B325DB;

// Registers "ClassOrder" with the enums manager (again, when it is there already).
void RegisterClassOrderEnum();

} // namespace Entities
