/*
 * Finds a state's controller as the owner of its machine, null without a machine; the cast relies
 * on that owner being an AIController.
 */
#include "Vorn/AIState.h"

#include "Entities/FSM.h"
#include "Vorn/AIController.h"

namespace Vorn
{

CF_IMPLEMENT_ABSTRACT_CLASS(AIState, "AIState", 1)

void AIState::Describe(CF::ClassBuilder<AIState>& /*c*/) {}

AIController* AIState::GetController() const
{
    Entities::FSM* machine = GetFSM();
    return machine ? static_cast<AIController*>(machine->GetOwner()) : nullptr;
}

} // namespace Vorn
