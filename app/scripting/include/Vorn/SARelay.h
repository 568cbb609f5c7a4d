// The action that passes a firing on to all its targets at once, inside its Execute, with its own source:
// the targets take their originators from that source, so the relay is transparent to them. It takes no
// relationships and never stays running.
#pragma once

#include "Vorn/ScriptAction.h"

namespace Vorn
{

class SARelay : public ScriptAction
{
    CF_DECLARE_CLASS(SARelay, ScriptAction, 0xECF50A98)
public:
    int GetMaxRelationships() override { return 0; }
    void Execute(ScriptPiece* source) override;
};

} // namespace Vorn
