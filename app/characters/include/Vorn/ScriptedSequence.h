// Scripted actions run one after the other under one cross-fading blender: each starts once the one
// before it is done, and the sequence is done after the last (at once when it holds none). One failed
// action fails the sequence.
//
// Ownership: the sequence owns its actions and deletes them when it stops.
#pragma once

#include "System/TVector.h"
#include "Vorn/IScriptedAction.h"

namespace Vorn
{

class ScriptedSequence : public IScriptedAction
{
public:
    ScriptedSequence();
    ~ScriptedSequence() override;

    void Start() override;
    // Deletes every action, with the nodes no blender holds any more.
    void Stop() override;
    // Updates the current action and moves on when it is done.
    void Step(float dtMs) override;
    float GetStepFrequency() const override { return 0.0f; }
    bool IsDone() const override { return m_Done; }
    bool HasFailed() const override { return m_Failed; }
    void OnAnimEvent(System::EntityId sender, const Msg::Message& message) override;
    // The first action's; 0 without actions.
    float GetBlendInTime() const override;
    // The last action's, kept once Stop has deleted it (its owner may fade the sequence out afterwards); 0
    // without actions.
    float GetBlendOutTime() const override;
    int GetType() const override { return 5; }
    void RestoreMoveAnimationAll() override;
    // The current action's, else the sequence's own flag.
    bool SuppressesMoveAnimation() const override;

    // Appends the action (not null); the sequence owns it.
    void AddAction(IScriptedAction* action);
    // Ends the current action and starts the next (null: none).
    void SetCurrent(IScriptedAction* next);

    const System::TVector<IScriptedAction*>& GetActions() const { return m_Actions; }
    IScriptedAction* GetCurrent() const { return m_Current; }
    // -1 before Start.
    int GetCurrentIndex() const { return m_CurrentIndex; }
    bool IsStarted() const { return m_Started; }

private:
    void DeleteActions();

    System::TVector<IScriptedAction*> m_Actions;
    IScriptedAction* m_Current = nullptr;
    int m_CurrentIndex = -1;
    bool m_Done = false;
    bool m_Failed = false;
    bool m_Started = false;
    float m_StoppedBlendOutTime = 0.0f;
};

} // namespace Vorn
