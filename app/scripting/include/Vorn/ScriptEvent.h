// The base of the event sources. An event watches something and, when it happens, fires its target
// actions with TriggerTargets (a null source: the event itself); one that knows which piece caused the
// firing appends it in GetOriginators. The class adds nothing: a plain event placed in a level never
// fires. Events are neither targets nor relationships of other script pieces.
#pragma once

#include "Vorn/ScriptPiece.h"

namespace Vorn
{

class ScriptEvent : public ScriptPiece
{
    CF_DECLARE_CLASS(ScriptEvent, ScriptPiece, 0x5131BC2E)
};

} // namespace Vorn
