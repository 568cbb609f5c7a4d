// "attached_trolley": the creature rides a trolley or another velocity forcer, facing the viewer, and sways
// with the ride: two still leaves ("trolley" forward and back, "trolley_add" sideways) are scrubbed toward
// points that follow the filtered acceleration and jerk in the piece's own frame. Each ride draws its own
// filter factor, so riders do not sway in step.
#pragma once

#include "Math/Vec2.h"
#include "Vorn/MoveState.h"

namespace Vorn
{

class MoveAttachedTrolley : public MoveState
{
    CF_DECLARE_CLASS(MoveAttachedTrolley, MoveState, 0x50E14F9A)
public:
    void OnInitialized() override;
    // Starts the filters from the body's velocity and draws the factor.
    void OnEnter(const System::TString& previous) override;
    void Update(float dtMs) override;

    Anim::AnimLeafKeyFramedAnimation* GetTrolleyLeaf() const { return m_Trolley; }
    Anim::AnimLeafKeyFramedAnimation* GetLateralLeaf() const { return m_Lateral; }
    // Drawn on entering, 0 to 2.
    float GetFactor() const { return m_Factor; }
    void SetFactor(float factor) { m_Factor = factor; }

private:
    Anim::AnimLeafKeyFramedAnimation* m_Trolley = nullptr;
    Anim::AnimLeafKeyFramedAnimation* m_Lateral = nullptr;
    Math::Vec2 m_FilteredVelocity;
    Math::Vec2 m_FilteredAcceleration;
    float m_Factor = 0.0f;
};

} // namespace Vorn
