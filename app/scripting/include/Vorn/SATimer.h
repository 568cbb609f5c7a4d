// The action that runs for `Time` seconds after each execution (a new one restarts it) and then fires its
// targets through the action's update. It counts only during play; while idle its remaining time keeps
// falling below zero, which does nothing. It takes no relationships.
#pragma once

#include "Vorn/ScriptAction.h"

namespace Vorn
{

class SATimer : public ScriptAction
{
    CF_DECLARE_CLASS(SATimer, ScriptAction, 0x1F40CE0B)
public:
    int GetMaxRelationships() override { return 0; }
    // The remaining time is above 0.
    bool IsRunning() override;
    // Restarts from the full time.
    void Execute(ScriptPiece* source) override;
    // The action's update (which may fire), then the step in milliseconds is taken off.
    void Update(float dt) override;

    // Milliseconds.
    float GetRemaining() const { return m_Remaining; }

    // Seconds.
    const float& GetTime() const { return m_Time; }
    void SetTime(const float& seconds) { m_Time = seconds; }

private:
    float m_Time = 1.0f;
    float m_Remaining = 0.0f;
};

} // namespace Vorn
