/*
 * Registers ScriptRelGroup, which adds no properties, just a container-changed message.
 */
#include "Vorn/ScriptRelGroup.h"

namespace Vorn
{

CF_IMPLEMENT_CLASS(ScriptRelGroup, "ScriptRelGroup", 1)

void ScriptRelGroup::Describe(CF::ClassBuilder<ScriptRelGroup>&)
{
    RegisterContainerChangedMessage(*m_EventTable);
}

} // namespace Vorn
