// The switch among the activators: it starts in `StartOn` each time it is initialised and flips each time
// it runs, or only the first time with `ToggleOnce`. Its state is kept in no file and no checkpoint. It
// takes no relationships.
#pragma once

#include "Vorn/SAActivator.h"

namespace Vorn
{

class SAAToggle : public SAActivator
{
    CF_DECLARE_CLASS(SAAToggle, SAActivator, 0x31F0CE16)
public:
    bool IsActive() override { return m_ToggleState; }
    int GetMaxRelationships() override { return 0; }
    // Runs as any action, and flips the state unless it may flip once and did.
    void Execute(ScriptPiece* source) override;
    // The piece's own initialisation, then the state from StartOn.
    void OnInitialized() override;

    const bool& GetStartOn() const { return m_StartOn; }
    void SetStartOn(const bool& on) { m_StartOn = on; }
    const bool& GetToggleOnce() const { return m_ToggleOnce; }
    void SetToggleOnce(const bool& once) { m_ToggleOnce = once; }

private:
    bool m_StartOn = false;
    bool m_ToggleOnce = false;
    bool m_ToggleState = false;
    bool m_Toggled = false;
};

} // namespace Vorn
