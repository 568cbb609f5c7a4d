/*
 * Registers a move state with no message responses of its own.
 */
#include "Vorn/MoveEmpty.h"

namespace Vorn
{

CF_IMPLEMENT_CLASS(MoveEmpty, "MoveEmpty", 1)

void MoveEmpty::Describe(CF::ClassBuilder<MoveEmpty>& /*c*/) {}

} // namespace Vorn
