// A named set of relationship pieces: a script piece that has the group as a relationship acts on the
// group's relationships instead (nested groups expanded too). Groups take bodies and other groups without
// limit and have no targets. Spawners and item factories in a group hand their created pieces to it.
#pragma once

#include "Vorn/ScriptPiece.h"

namespace Vorn
{

class ScriptRelGroup : public ScriptPiece
{
    CF_DECLARE_CLASS(ScriptRelGroup, ScriptPiece, 0x21B0EC35)
public:
    bool IsRelationGroup() override { return true; }
    bool AcceptsTargetAction(System::ClassId /*classId*/) override { return false; }
};

} // namespace Vorn
