// Ids for the objects a manager hands out, in place of their addresses. An id is a slot index with the
// slot's generation count: it turns back into the object without a search, and an id whose slot has been
// freed (and maybe reused) or that was never handed out resolves to null. Ids are never 0.
#pragma once

#include "System/EntityId.h"
#include "System/Failure.h"
#include "System/TVector.h"

#include <cstdint>
#include <deque>

namespace System
{

template <typename T> class SlotTable
{
public:
    static constexpr unsigned IndexBits = 20;
    static constexpr std::uint32_t MaxSlots = 1u << IndexBits;

    // The id of the object (not owned, not null), or 0 when every slot is taken.
    EntityId Add(T* object)
    {
        VORN_ASSERT(object);
        std::uint32_t index;
        if (!m_Free.empty())
        {
            index = m_Free.front();
            m_Free.pop_front();
        }
        else if (m_Slots.size() < MaxSlots)
        {
            index = static_cast<std::uint32_t>(m_Slots.size());
            m_Slots.push_back(Slot{nullptr, 1});
        }
        else
        {
            return 0;
        }
        m_Slots[index].Object = object;
        return (m_Slots[index].Generation << IndexBits) | index;
    }

    // The object of a live id, else null.
    T* Get(EntityId id) const { return IsLive(id) ? m_Slots[id & IndexMask].Object : nullptr; }

    // Frees the id's slot and returns the object it held; null, changing nothing, for a dead id.
    T* Remove(EntityId id)
    {
        if (!IsLive(id))
            return nullptr;
        Slot& slot = m_Slots[id & IndexMask];
        T* object = slot.Object;
        slot.Object = nullptr;
        // Generation 0 is never used, so that no id is 0.
        slot.Generation = slot.Generation + 1 < (1u << (32 - IndexBits)) ? slot.Generation + 1 : 1;
        // Freed slots are reused oldest first, which keeps a stale id stale for as long as possible.
        m_Free.push_back(id & IndexMask);
        return object;
    }

private:
    struct Slot
    {
        T* Object;
        std::uint32_t Generation;
    };

    static constexpr std::uint32_t IndexMask = MaxSlots - 1;

    bool IsLive(EntityId id) const
    {
        const std::uint32_t index = id & IndexMask;
        return index < m_Slots.size() && m_Slots[index].Object &&
               m_Slots[index].Generation == (id >> IndexBits);
    }

    TVector<Slot> m_Slots;
    std::deque<std::uint32_t> m_Free;
};

} // namespace System
