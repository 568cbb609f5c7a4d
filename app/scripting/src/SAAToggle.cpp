/*
 * Keeps an on/off state that starts as StartOn at initialisation and flips on each execution, or
 * only on the first when ToggleOnce is set.
 */
#include "Vorn/SAAToggle.h"

#include "CF/MetaData.h"

namespace Vorn
{

CF_IMPLEMENT_CLASS(SAAToggle, "SAAToggle", 1)

void SAAToggle::Describe(CF::ClassBuilder<SAAToggle>& c)
{
    using T = SAAToggle;
    c.Property<CF::PRT_Bool>("StartOn", &T::GetStartOn, &T::SetStartOn, false)
        .AddMeta<CF::MetaEditable>(System::TString("editable"),
                                   System::TString("#props:ScriptToggleStartOn"));
    c.Property<CF::PRT_Bool>("ToggleOnce", &T::GetToggleOnce, &T::SetToggleOnce, false)
        .AddMeta<CF::MetaEditable>(System::TString("editable"), System::TString("#props:ScriptToggleOnce"));
    RegisterContainerChangedMessage(*m_EventTable);
}

void SAAToggle::OnInitialized()
{
    SAActivator::OnInitialized();
    m_ToggleState = m_StartOn;
    m_Toggled = false;
}

void SAAToggle::Execute(ScriptPiece* source)
{
    // The base part runs on every execution, even when ToggleOnce then refuses the flip: with
    // StartOn false the first run turns the state on, and it stays on until initialised again.
    SAActivator::Execute(source);
    if (m_ToggleOnce && m_Toggled)
        return;
    m_Toggled = true;
    m_ToggleState = !m_ToggleState;
}

} // namespace Vorn
