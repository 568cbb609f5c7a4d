/*
 * Plays a gate's opening animation when a special message arrives that carries the OpenText label.
 */
#include "Vorn/MiniLevelTriggerOut.h"

#include "Msg/Message.h"
#include "Vorn/OwnedLeaf.h"

namespace Vorn
{

CF_IMPLEMENT_CLASS(MiniLevelTriggerOut, "MiniLevelTriggerOut", 1)

const char* const MiniLevelTriggerOut::OpenText = "MiniLevelTriggerOpen";

void MiniLevelTriggerOut::Describe(CF::ClassBuilder<MiniLevelTriggerOut>& c)
{
    using G = MiniLevelTriggerOut;
    c.Property<CF::PRT_String>("OpenAnim", &G::GetOpenAnim, &G::SetOpenAnim);
    c.Response(SpecialMessage, &G::HandleSpecial, "OnSpecial");
    RegisterEvents(*m_EventTable);
}

void MiniLevelTriggerOut::OnInitialized()
{
    Animated::OnInitialized();
    // Made after the base is initialised, since it is built on the animation group; OnDestructed
    // disposes of it.
    m_OpenAnimation = new Anim::AnimLeafKeyFramedAnimation(GetAnimGroupPtr(), m_OpenAnim, false);
}

void MiniLevelTriggerOut::OnDestructed()
{
    // Runs before the base's own teardown, the reverse of the order in OnInitialized.
    DeleteLeafUnlessHeld(m_OpenAnimation);
    Animated::OnDestructed();
}

void MiniLevelTriggerOut::HandleSpecial(System::EntityId /*sender*/, const Msg::Message& message)
{
    if (message.GetScriptLabel() == OpenText)
        PlayAnimation(m_OpenAnimation, 1.0f, 1.0f);
}

} // namespace Vorn
