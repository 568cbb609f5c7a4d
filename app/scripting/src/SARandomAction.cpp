/*
 * Fires one randomly drawn target, naming itself as the source instead of passing on its own. With
 * no targets nothing is drawn; a drawn piece that is no script action fires nothing.
 */
#include "Vorn/SARandomAction.h"

#include "System/Random.h"

namespace Vorn
{

CF_IMPLEMENT_CLASS(SARandomAction, "SARandomAction", 1)

void SARandomAction::Describe(CF::ClassBuilder<SARandomAction>&)
{
    RegisterContainerChangedMessage(*m_EventTable);
}

void SARandomAction::Execute(ScriptPiece* /*source*/)
{
    EndRun();
    PieceList targets;
    GetTargetActions(targets);
    if (targets.empty())
        return;
    const std::uint32_t draw = Trand(0);
    Piece* chosen = targets[draw % static_cast<std::uint32_t>(targets.size())];
    if (IsOfClass(chosen, ScriptActionClassId))
        static_cast<ScriptAction*>(chosen)->Trigger(this);
}

} // namespace Vorn
