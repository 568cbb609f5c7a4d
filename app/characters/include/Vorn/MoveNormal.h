// "normal": the creature walks. The walk cycle plays at a rate that follows the mean horizontal speed;
// good creatures blend a left-facing and a right-facing cycle, kept in phase, by the way they face. It
// stands once the speed drops under IdleEnterSpeed and falls when the ground goes.
#pragma once

#include "Vorn/MoveState.h"

namespace Vorn
{

class MoveNormal : public MoveState
{
    CF_DECLARE_CLASS(MoveNormal, MoveState, 0x7A09D168)
public:
    // "walk_left" and "walk_right" at half weight each for a good creature, else the one "walk";
    // blend-out 0.5 s.
    void OnInitialized() override;
    void Update(float dtMs) override;
    void OnGroundStateChanges(System::EntityId sender, const Msg::Message& message);

    Anim::AnimLeafKeyFramedAnimation* GetFirstLeaf() const { return m_First; }
    // Null with a single walk cycle.
    Anim::AnimLeafKeyFramedAnimation* GetSecondLeaf() const { return m_Second; }

private:
    // Moves the left cycle's weight toward 1 while facing left, toward 0 otherwise, within about 200 ms.
    void BlendCycles(float targetYaw, float dtMs);

    Anim::AnimLeafKeyFramedAnimation* m_First = nullptr;
    Anim::AnimLeafKeyFramedAnimation* m_Second = nullptr;
};

} // namespace Vorn
