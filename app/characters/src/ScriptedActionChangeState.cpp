/*
 * Switches the owner's move state on start and finishes at once, owner or not.
 */
#include "Vorn/ScriptedActionChangeState.h"

#include "Vorn/Animated.h"

namespace Vorn
{

void ScriptedActionChangeState::Start()
{
    if (Animated* owner = GetOwner())
        owner->ChangeMoveState(m_State, true);
    m_Done = true;
}

} // namespace Vorn
