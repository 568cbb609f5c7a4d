// "idle": the creature stands. It starts walking once its mean horizontal speed rises above
// IdleExitSpeed (unless a velocity forcer holds it), faces the viewer meanwhile, and falls when the ground
// goes.
#pragma once

#include "Vorn/MoveState.h"

namespace Vorn
{

class MoveIdle : public MoveState
{
    CF_DECLARE_CLASS(MoveIdle, MoveState, 0x9A09D168)
public:
    // The "idle" leaf; blend-in 0.5 s.
    void OnInitialized() override;
    // Restarts the idle cycle at a random point.
    void OnEnter(const System::TString& previous) override;
    void Update(float dtMs) override;
    void OnGroundStateChanges(System::EntityId sender, const Msg::Message& message);

    Anim::AnimLeafKeyFramedAnimation* GetIdleLeaf() const { return m_Idle; }

private:
    Anim::AnimLeafKeyFramedAnimation* m_Idle = nullptr;
};

} // namespace Vorn
