// One leaderboard of the game: a name, a slot in the profile record and the state the platform keeps for
// it, which the profile stores as a block of SerializedSize bytes. This build has no leaderboard service,
// so the state is kept as the profile gave it.
#pragma once

#include "System/TString.h"

#include <cstddef>
#include <cstdint>

namespace Save
{

class Leaderboard
{
public:
    // The slots a profile record keeps.
    static constexpr int MaxSlots = 32;
    static constexpr std::size_t SerializedSize = 24;

    Leaderboard(const System::TString& name, int slot);

    const System::TString& GetName() const { return m_Name; }
    // 0 to MaxSlots - 1.
    int GetSlot() const { return m_Slot; }

    // Writes the state into `block` (SerializedSize bytes).
    void Serialize(void* block) const;
    // Takes the state from `block` (SerializedSize bytes).
    void Deserialize(const void* block);

private:
    System::TString m_Name;
    int m_Slot;
    std::uint8_t m_State[SerializedSize] = {};
};

} // namespace Save
