/*
 * Releases the owner through the entities manager on its first step and is then done, owner or
 * not.
 */
#include "Vorn/ScriptedActionReleaseEntity.h"

#include "Entities/EntitiesManager.h"
#include "Vorn/Animated.h"

namespace Vorn
{

void ScriptedActionReleaseEntity::Step(float /*dtMs*/)
{
    if (Animated* owner = GetOwner())
        Entities::EntitiesManager::Inst().Release(owner->GetId(), true);
    m_Done = true;
}

} // namespace Vorn
