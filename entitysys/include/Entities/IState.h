// One named state of a finite-state machine (FSM). The machine owns its states; a state switches the
// machine with Goto and GotoPrevious.
#pragma once

#include "CF/ReflectedClass.h"
#include "System/TString.h"

namespace Entities
{

class FSM;

class IState : public CF::IPropContainer
{
    CF_DECLARE_ABSTRACT_CLASS(IState, CF::IPropContainer, 0xFE8A7F89)
public:
    // Called on the state that becomes current, with the name of the state left (empty for none).
    virtual void OnEnter(const System::TString& previous) = 0;
    // Called on the current state before a switch, with the name of the state entered.
    virtual void OnLeave(const System::TString& next) = 0;
    // Called by FSM::Update when NeedsUpdate is set.
    virtual void Update(float /*dtMs*/) {}
    // Switches the machine to the named state, remembering this one as the previous.
    virtual void Goto(const System::TString& name);
    virtual void GotoPrevious();

    const bool& GetNeedsUpdate() const { return m_NeedsUpdate; }
    void SetNeedsUpdate(const bool& needsUpdate) { m_NeedsUpdate = needsUpdate; }
    FSM* GetFSM() const { return m_FSM; }
    void SetFSM(FSM* machine) { m_FSM = machine; }
    const System::TString& GetName() const { return m_Name; }
    void SetName(const System::TString& name) { m_Name = name; }

    System::IClonable* Clone() const override { return nullptr; }

private:
    FSM* m_FSM = nullptr;
    bool m_NeedsUpdate = false;
    System::TString m_Name;
};

} // namespace Entities
