// The conditions of level scripting. An activator linked to an action becomes that action's guard, not its
// target: the action runs only while every guard passes its Check. Activators can guard activators, so
// conditions chain; a loop of guards fails after 20 nested checks. The plain activator never passes; its
// subclasses (the toggle, the inverter) answer IsActive. In play each activator's box shows its Check in
// green or red.
#pragma once

#include "Vorn/ScriptAction.h"

namespace Vorn
{

class SAActivator : public ScriptAction
{
    CF_DECLARE_CLASS(SAActivator, ScriptAction, 0x1E0C95BA)
public:
    // The deepest Check nesting that still evaluates.
    static constexpr int MaxNesting = 20;

    // ---- virtual operations added here, in slot order

    virtual bool IsActive() { return false; }
    // True: Check asks IsActive alone, without the activator's own guards first.
    virtual bool EvaluatesAlone() { return false; }

    // The own guards (unless evaluated alone), then IsActive.
    bool Check();

    // An action (activators included) takes this activator as its guard; anything else is linked as by
    // the script piece.
    void Link(Piece* other) override;
    // The action's arrows, then, in play, the box in the colour of Check.
    void CameraUpdate(Entities::Camera& camera, unsigned flags) override;

private:
    static int s_CheckCounter;
};

} // namespace Vorn
