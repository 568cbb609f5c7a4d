// Asks the entities manager to release the owner with its children at its first update; then done.
#pragma once

#include "Vorn/ScriptedAction.h"

namespace Vorn
{

class ScriptedActionReleaseEntity : public ScriptedAction
{
public:
    ScriptedActionReleaseEntity() { m_StepFrequency = 0.0f; }

    void Step(float dtMs) override;
    int GetType() const override { return 3; }
};

} // namespace Vorn
