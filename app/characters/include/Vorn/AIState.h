// The base of the AI states: the states of an AIController's machine. A state reaches the controlled
// piece through its controller; entering and leaving do nothing unless a state says otherwise.
#pragma once

#include "Entities/IState.h"

namespace Vorn
{

class AIController;

class AIState : public Entities::IState
{
    CF_DECLARE_ABSTRACT_CLASS(AIState, Entities::IState, 0xBBC9D167)
public:
    void OnEnter(const System::TString& /*previous*/) override {}
    void OnLeave(const System::TString& /*next*/) override {}

    // The controller that owns the state's machine; null while the state is in no machine.
    AIController* GetController() const;
};

} // namespace Vorn
