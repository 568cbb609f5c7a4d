// The action that decides when a level shows its new tutorials: each execution raises the page script's
// "OnShowNewTutorials" (through the level editor page that holds the level; nothing without one). A level
// that holds one leaves that moment to it: the page raises nothing at Play. It runs as any action, so its
// targets fire at its next update.
#pragma once

#include "Vorn/ScriptAction.h"

namespace Vorn
{

class SAShowTuto : public ScriptAction
{
    CF_DECLARE_CLASS(SAShowTuto, ScriptAction, 0x51A0BD49)
public:
    void Execute(ScriptPiece* source) override;
};

} // namespace Vorn
