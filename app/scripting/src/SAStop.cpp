/*
 * Puts the AI controller of each related character into the state "wait"; characters without a
 * controller are left alone.
 */
#include "Vorn/SAStop.h"

#include "CF/ClassFactory.h"
#include "Vorn/AIController.h"

namespace Vorn
{

CF_IMPLEMENT_CLASS(SAStop, "SAStop", 1)

void SAStop::Describe(CF::ClassBuilder<SAStop>&)
{
    RegisterContainerChangedMessage(*m_EventTable);
}

bool SAStop::AcceptsRelationship(System::ClassId classId)
{
    return CF::ClassFactory::Inst().InheritsFrom(classId, CharacterClassId);
}

void SAStop::Execute(ScriptPiece* source)
{
    ScriptAction::Execute(source);
    PieceList creatures;
    GetRelationships(creatures);
    for (Piece* creature : creatures)
    {
        // The filter in AcceptsRelationship does not cover originators, which can be of other
        // classes.
        if (!IsOfClass(creature, CharacterClassId))
            continue;
        if (AIController* controller = FindAIController(creature))
            controller->ChangeState("wait");
    }
}

} // namespace Vorn
