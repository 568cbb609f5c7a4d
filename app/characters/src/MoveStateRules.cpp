/*
 * Takes a message's new ground state from its second integer, or gives -1 when there are fewer
 * than two.
 */
#include "Vorn/MoveStateRules.h"

#include "Msg/Message.h"

namespace Vorn
{

int NewGroundState(const Msg::Message& message)
{
    const System::TVector<int>& states = message.GetIntArrayData();
    return states.size() >= 2 ? states[1] : -1;
}

} // namespace Vorn
