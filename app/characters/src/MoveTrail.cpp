/*
 * Shows a trail while the piece is in this state and ends the state once the piece is too slow.
 * Entering turns the trail on and leaving turns it off. Update compares the speed with the minimum
 * fly speed; at exactly that speed the piece stays.
 */
#include "Vorn/MoveTrail.h"

#include "Vorn/Animated.h"

namespace Vorn
{

CF_IMPLEMENT_CLASS(MoveTrail, "MoveTrail", 1)

void MoveTrail::Describe(CF::ClassBuilder<MoveTrail>& /*c*/) {}

void MoveTrail::OnInitialized()
{
    Base::OnInitialized();
    SetNeedsUpdate(true);
}

void MoveTrail::OnEnter(const System::TString& previous)
{
    Base::OnEnter(previous);
    if (Animated* piece = GetAnimated())
        piece->SetTrailActive(true);
}

void MoveTrail::OnLeave(const System::TString& next)
{
    if (Animated* piece = GetAnimated())
        piece->SetTrailActive(false);
    Base::OnLeave(next);
}

void MoveTrail::Update(float /*dtMs*/)
{
    Animated* piece = GetAnimated();
    if (!piece || !(piece->GetMinFlySpeed() > piece->GetLinearVelocity().Length()))
        return;
    // A piece may lack a falling state, so normal is the fallback.
    piece->ChangeMoveState(piece->HasMoveState("falling") ? "falling" : "normal", true);
}

} // namespace Vorn
