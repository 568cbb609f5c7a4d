/*
 * Asks the page that owns the level to show its new tutorials; without a context, or with an owner
 * that is no LevelEditor, only the base action runs.
 */
#include "Vorn/SAShowTuto.h"

#include "Vorn/LevelContext.h"
#include "Vorn/LevelEditor.h"

namespace Vorn
{

CF_IMPLEMENT_CLASS(SAShowTuto, "SAShowTuto", 1)

void SAShowTuto::Describe(CF::ClassBuilder<SAShowTuto>&)
{
    RegisterContainerChangedMessage(*m_EventTable);
}

void SAShowTuto::Execute(ScriptPiece* source)
{
    ScriptAction::Execute(source);
    const LevelContext* context = GetContext();
    if (auto* page = dynamic_cast<LevelEditor*>(context ? context->PieceOwner : nullptr))
        page->ShowNewTutorials();
}

} // namespace Vorn
