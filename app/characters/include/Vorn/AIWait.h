// "wait": the piece stands still. Every think while the state is current stops the piece again, and a
// creature turns to face the viewer.
#pragma once

#include "Vorn/AIState.h"

namespace Vorn
{

class AIWait : public AIState
{
    CF_DECLARE_CLASS(AIWait, AIState, 0x1F2BC5E0)
public:
    void OnInitialized() override;
    void Update(float dtMs) override;
};

} // namespace Vorn
