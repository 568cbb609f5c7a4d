// "falling": the creature walked off an edge, was dropped or let go. It turns a little toward where it
// is carried and lands (Character::Land) when the ground comes back; entered while standing on
// something, it goes straight back to the state it came from.
#pragma once

#include "Vorn/MoveState.h"

namespace Vorn
{

class MoveFalling : public MoveState
{
    CF_DECLARE_CLASS(MoveFalling, MoveState, 0x0B09D168)
public:
    // The "fall" leaf from a random point; blend-in 0.5 s.
    void OnInitialized() override;
    void OnEnter(const System::TString& previous) override;
    void Update(float dtMs) override;
    void OnGroundStateChanges(System::EntityId sender, const Msg::Message& message);

    Anim::AnimLeafKeyFramedAnimation* GetFallLeaf() const { return m_Fall; }

private:
    Anim::AnimLeafKeyFramedAnimation* m_Fall = nullptr;
};

// The target yaw after one falling step: the old target shrunk by a quarter, pulled toward a side-on
// facing by how far the horizontal speed x exceeds 4 x minSpeedForYawChange.
float FallingTargetYaw(float targetYaw, float x, float minSpeedForYawChange, float dtMs);

} // namespace Vorn
