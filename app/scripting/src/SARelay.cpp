/*
 * Ends its own run and fires its targets at once, passing the source on.
 */
#include "Vorn/SARelay.h"

namespace Vorn
{

CF_IMPLEMENT_CLASS(SARelay, "SARelay", 1)

void SARelay::Describe(CF::ClassBuilder<SARelay>&)
{
    RegisterContainerChangedMessage(*m_EventTable);
}

void SARelay::Execute(ScriptPiece* source)
{
    EndRun();
    TriggerTargets(source);
}

} // namespace Vorn
