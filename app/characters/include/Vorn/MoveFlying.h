// "flying": the creature was thrown, launched, blown or ejected. Besides the trail's slow-down test it
// lands once it rests on the ground no faster than StopFlyingVelocity, and meanwhile faces where it flies.
#pragma once

#include "Vorn/MoveTrail.h"

namespace Vorn
{

class MoveFlying : public MoveTrail
{
    CF_DECLARE_CLASS(MoveFlying, MoveTrail, 0x0B10D168)
public:
    // The "flying" leaf.
    void OnInitialized() override;
    // The trail's test, then landing or turning, in the same update even when the test switched state.
    void Update(float dtMs) override;

    Anim::AnimLeafKeyFramedAnimation* GetFlyingLeaf() const { return m_Flying; }

private:
    Anim::AnimLeafKeyFramedAnimation* m_Flying = nullptr;
};

} // namespace Vorn
