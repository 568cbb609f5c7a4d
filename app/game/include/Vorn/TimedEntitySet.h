// A set of entity ids that each expire after a time of their own, in milliseconds: a piece remembers
// whom it touched lately, and can be told when an entry nears its end and when it runs out.
#pragma once

#include "System/EntityId.h"
#include "System/TMap.h"

namespace Entities
{
class SceneEntity;
}

namespace Vorn
{

class TimedEntitySet
{
public:
    // Told about an entity whose time went down through 100 ms or ran out.
    using Callback = void (*)(Entities::SceneEntity* entity, void* data);

    TimedEntitySet() = default;
    ~TimedEntitySet() { Clear(); }

    // A negative time means the 120 ms default. False, with the time replaced, when the id is present.
    bool Add(System::EntityId id, float timeMs);
    bool Contains(System::EntityId id) const { return m_Entries.count(id) != 0; }
    // Counts every entry down, drops those that ran out, then calls back once per entry that went
    // through 100 ms or ran out, in id order, for the entities still registered. The calls come after the
    // walk, so the callback may add and remove entries.
    void Update(float dtMs, Callback callback, void* data);
    void Clear() { m_Entries.clear(); }

    const System::TMap<System::EntityId, float>& GetEntries() const { return m_Entries; }

private:
    System::TMap<System::EntityId, float> m_Entries;
};

} // namespace Vorn
