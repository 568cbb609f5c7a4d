// A game state: one named page of the game (the play page, the level editor, a scripted page).
//
// States are driven only by their machine (GameState::SM), through the calls below and in this order:
// added (OnInitialized), then any number of visits (BeginState, Update and CameraUpdate while current,
// EndState), then OnDestructed and deletion when the machine ends. The machine owns the states it files.
// Every call has an empty default; pages override what they need.
#pragma once

#include "CF/ReflectedClass.h"
#include "System/TString.h"

namespace Entities
{
class Camera;
}

namespace GameState
{

class SM;

class ISMState : public CF::IPropContainer
{
    CF_DECLARE_ABSTRACT_CLASS(ISMState, CF::IPropContainer, 0xDE9A7F89)

public:
    // The key under which the machine files the state; set by the creator before AddState.
    System::TString Name;

    // The machine that holds the state; null until it is added.
    SM* GetSM() const { return m_SM; }
    void SetSM(SM* machine) { m_SM = machine; }

    // When false the machine does not forward step updates.
    const bool& GetNeedsUpdate() const { return m_NeedsUpdate; }
    void SetNeedsUpdate(const bool& needsUpdate) { m_NeedsUpdate = needsUpdate; }
    // When false the machine does not forward camera updates.
    const bool& GetNeedsCameraUpdate() const { return m_NeedsCameraUpdate; }
    void SetNeedsCameraUpdate(const bool& needsCameraUpdate) { m_NeedsCameraUpdate = needsCameraUpdate; }
    // A setting for the application's cheat-key handling; the machine never reads it.
    const bool& GetNeedsPauseForCheatCode() const { return m_NeedsPauseForCheatCode; }
    void SetNeedsPauseForCheatCode(const bool& needsPause) { m_NeedsPauseForCheatCode = needsPause; }

    // The state becomes current; previousName is the state current before (empty on the first change).
    virtual void BeginState(const System::TString& previousName);
    // The state stops being current; nextName is the state that follows.
    virtual void EndState(const System::TString& nextName);
    // One game step of `step` milliseconds.
    virtual void Update(float step, bool flag);
    // Once a drawn frame, for the scene camera.
    virtual void CameraUpdate(Entities::Camera& camera, unsigned value);
    // Changes the machine to the named state, recording this one as the previous state.
    virtual void Goto(const char* name);
    virtual void Goto(const System::TString& name);
    // Changes the machine back to its previous state.
    virtual void GotoPrevious();

private:
    SM* m_SM = nullptr;
    bool m_NeedsUpdate = true;
    bool m_NeedsCameraUpdate = true;
    bool m_NeedsPauseForCheatCode = true;
};

} // namespace GameState
