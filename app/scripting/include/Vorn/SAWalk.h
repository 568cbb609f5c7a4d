// The action that makes each linked creature walk again: it walks away from the side the action piece
// faces (its world z axis; turned half round, the other way), its scripted action is dropped and its AI
// goes back to the state "default". It finishes at once, passing the firing on at its next update. An
// originator that is not a creature is skipped; a creature without an AI controller still turns.
#pragma once

#include "Vorn/ScriptAction.h"

namespace Vorn
{

class SAWalk : public ScriptAction
{
    CF_DECLARE_CLASS(SAWalk, ScriptAction, 0x21C0E66C)
public:
    bool AcceptsRelationship(System::ClassId classId) override;
    void Execute(ScriptPiece* source) override;

    // +1, or -1 when the action piece's world z axis points to negative z.
    float GetWalkDirection();
};

} // namespace Vorn
