// The creature of the level kit: the test creature with the creature events the game listens to, the
// creature's answer to "OnKill", and the mini-level it was taken into. Saving and dying emit the events
// a real creature emits, so a level of these plays its score from events alone.
#pragma once

#include "support/TestCreature.h"

#include <cstdint>

namespace GameTest
{

class LevelCreature : public TestCreature
{
    CF_DECLARE_CLASS(LevelCreature, TestCreature, 0x7E57C001)
public:
    // The creature events, carrying the creature's kind as the bits of their float.
    static constexpr unsigned DiedEvent = 0x3444793A;
    static constexpr unsigned SavedEvent = 0x3445793A;
    static constexpr unsigned MiniLevelSavedEvent = 0x3446793A;
    static constexpr unsigned KilledWhileSavedEvent = 0xF7C05DE1;
    static constexpr unsigned OnKillMessage = 0xC216848A;

    // Saved for the mini-level it is in: its destination becomes the next one, "MiniLevelSaved" goes out.
    void SaveForMiniLevel();
    // Saved for good: no longer alive, "Saved" goes out.
    void SaveForGood();
    // Dies like the test creature; a death emits "Died" with `counts` as its bool.
    void Kill(int kind, const System::TString& animation, bool remove, const Math::Vec2& direction,
              bool forced) override;
    // Set by the game: the mini-level and the destination both become `id`.
    void SetMiniLevelId(std::int32_t id) override;
    // The id the game set, else the one the body found at level load.
    int GetMiniLevelId() override;

    // "OnKill": when alive, Kill(int, string, bool, (x, y), float > 0).
    void OnKill(System::EntityId sender, const Msg::Message& message);

    // The bool of the "Died" events this creature sends.
    bool DeathCounts = true;

private:
    void Emit(unsigned eventId, bool flag);

    bool m_HasAssignedMiniLevel = false;
    std::int32_t m_AssignedMiniLevelId = -1;
};

} // namespace GameTest
