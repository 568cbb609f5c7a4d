/*
 * Registers the script event class, which adds no properties of its own.
 */
#include "Vorn/ScriptEvent.h"

namespace Vorn
{

CF_IMPLEMENT_CLASS(ScriptEvent, "ScriptEvent", 1)

void ScriptEvent::Describe(CF::ClassBuilder<ScriptEvent>&)
{
    RegisterContainerChangedMessage(*m_EventTable);
}

} // namespace Vorn
