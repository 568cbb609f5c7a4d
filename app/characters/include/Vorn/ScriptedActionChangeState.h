// Switches the owner's move machine to a state when started, remembering the state left; done at once.
#pragma once

#include "System/TString.h"
#include "Vorn/ScriptedAction.h"

namespace Vorn
{

class ScriptedActionChangeState : public ScriptedAction
{
public:
    explicit ScriptedActionChangeState(const System::TString& state) : m_State(state) {}

    void Start() override;
    int GetType() const override { return 1; }

    const System::TString& GetState() const { return m_State; }

private:
    System::TString m_State;
};

} // namespace Vorn
