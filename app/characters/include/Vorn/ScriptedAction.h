// The plain scripted action (type 0) and the base of the action kinds: a blender of its own as the
// animation node, a step frequency, blend times and the done and failed flags. Alone it does nothing and
// never finishes.
#pragma once

#include "Vorn/IScriptedAction.h"

namespace Vorn
{

class ScriptedAction : public IScriptedAction
{
public:
    ScriptedAction();

    void Start() override {}
    void Step(float /*dtMs*/) override {}
    float GetStepFrequency() const override { return m_StepFrequency; }
    bool IsDone() const override { return m_Done; }
    bool HasFailed() const override { return m_Failed; }
    void OnAnimEvent(System::EntityId /*sender*/, const Msg::Message& /*message*/) override {}
    float GetBlendInTime() const override { return m_BlendInTime; }
    float GetBlendOutTime() const override { return m_BlendOutTime; }
    int GetType() const override { return 0; }

protected:
    // Steps per second; -1 never.
    float m_StepFrequency = -1.0f;
    // Seconds.
    float m_BlendInTime = 1.0f;
    float m_BlendOutTime = 1.0f;
    bool m_Done = false;
    bool m_Failed = false;
};

} // namespace Vorn
