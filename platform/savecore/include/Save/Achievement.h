// One achievement of the game: a name, a slot in the profile record and how far the player got.
#pragma once

#include "System/TString.h"

namespace Save
{

class Achievement
{
public:
    // The slots a profile record keeps.
    static constexpr int MaxSlots = 128;

    Achievement(const System::TString& name, int slot);
    // The achievement that stands for an unknown name: it ignores every write and reads as nothing done.
    static Achievement MakeInert();

    const System::TString& GetName() const { return m_Name; }
    // 0 to MaxSlots - 1; -1 for the inert achievement.
    int GetSlot() const { return m_Slot; }
    bool IsInert() const { return m_Slot < 0; }

    // 0 to 100.
    int GetPercentComplete() const { return m_Percent; }
    // Clamps `percent` to 0..100. From play (`fromPlay` true) the percent only rises, and a rise leaves
    // the achievement unsynchronised (the platform has not seen it yet). Otherwise a saved state is
    // restored: the percent is taken as it is and the achievement is unsynchronised until SetSynchronized.
    void SetPercentComplete(int percent, bool fromPlay);

    // True once the platform has been told the current percent.
    bool IsSynchronized() const { return m_Synchronized; }
    void SetSynchronized();

private:
    System::TString m_Name;
    int m_Slot;
    int m_Percent = 0;
    bool m_Synchronized = false;
};

} // namespace Save
