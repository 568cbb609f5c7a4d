// The profile record of the profile target and its seeds: 60 bytes and a modified flag, as the profiles
// manager stores any record type.
#pragma once

#include "Save/ProfilesManagerT.h"

#include <cstdint>
#include <cstring>

namespace Fuzz
{

struct ProfileRecord
{
    std::uint8_t Bytes[60];
    std::uint8_t Modified;

    void Reset() { std::memset(this, 0, sizeof(*this)); }
    bool IsModified() const { return Modified != 0; }
    void SetModified(bool modified) { Modified = modified ? 1 : 0; }
};

using ProfilesManager = Save::ProfilesManagerT<ProfileRecord>;

// Profile 0 of this player is the file "@/Profiles/fuzz/profile0.sav".
inline constexpr char ProfilePlayer[] = "fuzz";
inline constexpr char ProfileFile[] = "Profiles/fuzz/profile0.sav";

} // namespace Fuzz
