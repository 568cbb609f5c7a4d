// A move state without animation or decisions, for states such as "parented" in which another entity
// moves the piece: it only announces itself, and while it is current the move animation fades to nothing.
#pragma once

#include "Vorn/MoveState.h"

namespace Vorn
{

class MoveEmpty : public MoveState
{
    CF_DECLARE_CLASS(MoveEmpty, MoveState, 0x0D19D168)
};

} // namespace Vorn
