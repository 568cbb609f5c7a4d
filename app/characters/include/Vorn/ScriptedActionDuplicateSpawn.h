// Hides the owner at its first update (physics objects pinned in place, the actor invisible), then, once
// the delay has run out, spawns the owner's duplicate at its start transform; then done.
#pragma once

#include "Vorn/ScriptedAction.h"

namespace Vorn
{

class ScriptedActionDuplicateSpawn : public ScriptedAction
{
public:
    // Milliseconds.
    explicit ScriptedActionDuplicateSpawn(float delayMs) : m_Delay(delayMs) { m_StepFrequency = 0.0f; }

    void Step(float dtMs) override;
    int GetType() const override { return 4; }

    // Milliseconds left.
    float GetDelay() const { return m_Delay; }

private:
    void HideOwner(Animated& owner);

    float m_Delay;
    bool m_FirstStep = true;
};

} // namespace Vorn
