/*
 * Copies a leaderboard's state as raw bytes to and from a caller's block, which must hold
 * SerializedSize bytes.
 */
#include "Save/Leaderboard.h"

#include <cstring>

namespace Save
{

Leaderboard::Leaderboard(const System::TString& name, int slot) : m_Name(name), m_Slot(slot) {}

void Leaderboard::Serialize(void* block) const
{
    std::memcpy(block, m_State, SerializedSize);
}

void Leaderboard::Deserialize(const void* block)
{
    std::memcpy(m_State, block, SerializedSize);
}

} // namespace Save
