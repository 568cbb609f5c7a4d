/*
 * Makes the linked characters walk the way this piece faces and hands them back to their AI in its
 * "default" state.
 */
#include "Vorn/SAWalk.h"

#include "CF/ClassFactory.h"
#include "Math/Mat4.h"
#include "Vorn/AIController.h"
#include "Vorn/Character.h"
#include "Vorn/SAStop.h"

namespace Vorn
{

CF_IMPLEMENT_CLASS(SAWalk, "SAWalk", 1)

void SAWalk::Describe(CF::ClassBuilder<SAWalk>&)
{
    RegisterContainerChangedMessage(*m_EventTable);
}

bool SAWalk::AcceptsRelationship(System::ClassId classId)
{
    return CF::ClassFactory::Inst().InheritsFrom(classId, SAStop::CharacterClassId);
}

float SAWalk::GetWalkDirection()
{
    // The sign of z in the piece's third axis decides: unrotated it is 1, giving 1.0; a half turn
    // about y makes it -1, giving -1.0. Zero counts as forward.
    return GetConcatTransform().GetVector4(2).z < 0.0f ? -1.0f : 1.0f;
}

void SAWalk::Execute(ScriptPiece* source)
{
    ScriptAction::Execute(source);
    const float direction = GetWalkDirection();
    PieceList creatures;
    GetRelationships(creatures);
    for (Piece* piece : creatures)
    {
        // Originators can be in the list too, so the class is tested before the cast.
        if (!IsOfClass(piece, SAStop::CharacterClassId))
            continue;
        auto* creature = static_cast<Character*>(piece);
        creature->SetWalkDirection(direction);
        creature->SetScriptedAction(nullptr, false);
        if (AIController* controller = FindAIController(creature))
            controller->ChangeState("default");
    }
}

} // namespace Vorn
