/*
 * Hands out ids that are never 0, either counted up separately for each range or hashed from text.
 */
#include "System/IDDispenser.h"

namespace System
{

EntityId IDDispenser::GetDynamicId(unsigned range)
{
    // emplace leaves an existing counter alone, so only a range's first request starts at 1.
    int& counter = m_Counters.emplace(range, 1).first->second;
    // Reset or a wrap can leave 0 here, which is skipped: after Reset(range, 0) the next ids are 1
    // and 2.
    if (counter == 0)
        counter = 1;
    const EntityId id = static_cast<EntityId>(counter);
    // Wraps like the unsigned id it stands for.
    counter = static_cast<int>(static_cast<unsigned>(counter) + 1u);
    return id;
}

void IDDispenser::Reset(unsigned range, int value)
{
    m_Counters[range] = value;
}

int IDDispenser::GetValue(unsigned range) const
{
    auto found = m_Counters.find(range);
    return found == m_Counters.end() ? 1 : found->second;
}

EntityId IDDispenser::FromString(const TString& text)
{
    // 32-bit FNV-1a.
    EntityId hash = 2166136261u;
    // Taken as unsigned, so bytes above 127 are not sign-extended into the upper bits of the hash.
    for (unsigned char c : text)
    {
        hash ^= c;
        hash *= 16777619u;
    }
    return hash ? hash : 1;
}

} // namespace System
