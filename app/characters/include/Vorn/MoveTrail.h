// The base of the fast airborne states: the piece's trail is drawn while the state is current, and the
// piece drops out of the state ("falling", or "normal" without one) once its body is slower than
// MinFlySpeed. No animation of its own.
#pragma once

#include "Vorn/MoveState.h"

namespace Vorn
{

class MoveTrail : public MoveState
{
    CF_DECLARE_CLASS(MoveTrail, MoveState, 0x0D20D168)
public:
    void OnInitialized() override;
    // Switches the trail on.
    void OnEnter(const System::TString& previous) override;
    // Switches the trail off.
    void OnLeave(const System::TString& next) override;
    void Update(float dtMs) override;
};

} // namespace Vorn
