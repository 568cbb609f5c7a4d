// The skins a piece can force ("Skin"); PS_Default lets the level's world decide. The values are stored in
// level files and never change.
#pragma once

#include <cstdint>

namespace Vorn
{

constexpr std::uint32_t PieceSkinEnumId = 0x13E0C5A4;

enum PieceSkin : std::int32_t
{
    PS_Default = 0,
    PS_Mountain = 1,
    PS_Ice = 2,
    PS_Volcano = 3,
    PS_Space = 4,
    PS_Candy = 5,
    PS_FO_pilier = 6,
    PS_IC_pilier = 7,
    PS_SP_pilier = 8,
    PS_Spikes = 9,
    PS_Last = 10,
};

// Registers "PieceSkin" with the enums manager; also run before main.
void RegisterPieceSkinEnum();

} // namespace Vorn
