/*
 * Applies progress to an achievement: play can only raise the percent, a restore sets it outright,
 * and either change clears the synchronized mark.
 */
#include "Save/Achievement.h"

#include <algorithm>

namespace Save
{

Achievement::Achievement(const System::TString& name, int slot) : m_Name(name), m_Slot(slot) {}

Achievement Achievement::MakeInert()
{
    return Achievement(System::TString(), -1);
}

void Achievement::SetPercentComplete(int percent, bool fromPlay)
{
    if (IsInert())
        return;
    percent = std::clamp(percent, 0, 100);
    if (!fromPlay)
    {
        m_Percent = percent;
        m_Synchronized = false;
        return;
    }
    // An equal percent returns here too, so repeating 40 over 40 keeps the synchronized mark.
    if (percent <= m_Percent)
        return;
    m_Percent = percent;
    m_Synchronized = false;
}

void Achievement::SetSynchronized()
{
    if (!IsInert())
        m_Synchronized = true;
}

} // namespace Save
