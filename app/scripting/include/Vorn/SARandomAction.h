// The action that passes a firing on to one of its live targets, chosen with the clock-seeded generator 0
// (not the simulation's), inside its Execute and with itself as the source: the chosen target gets no
// originators. A target that refuses is not replaced by another draw.
#pragma once

#include "Vorn/ScriptAction.h"

namespace Vorn
{

class SARandomAction : public ScriptAction
{
    CF_DECLARE_CLASS(SARandomAction, ScriptAction, 0x51E0BD56)
public:
    void Execute(ScriptPiece* source) override;
};

} // namespace Vorn
