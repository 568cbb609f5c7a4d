// The action that puts each linked creature's AI into its state "wait"; it finishes at once, passing the
// firing on at its next update. An originator that is not a creature is skipped.
#pragma once

#include "Vorn/ScriptAction.h"

namespace Vorn
{

class SAStop : public ScriptAction
{
    CF_DECLARE_CLASS(SAStop, ScriptAction, 0x311F0CBE)
public:
    static constexpr System::ClassId CharacterClassId = 0x00881233;

    bool AcceptsRelationship(System::ClassId classId) override;
    void Execute(ScriptPiece* source) override;
};

} // namespace Vorn
