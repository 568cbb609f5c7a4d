// The exit gate of a mini-level: an animated piece that its mini-level trigger spawns at its far end when
// the level starts. It waits for the trigger's "MiniLevelTriggerOpen" and then plays its opening animation;
// it has no other behaviour of its own.
#pragma once

#include "System/TString.h"
#include "Vorn/Animated.h"

namespace Anim
{
class AnimLeafKeyFramedAnimation;
}

namespace Vorn
{

class MiniLevelTriggerOut : public Animated
{
    CF_DECLARE_CLASS(MiniLevelTriggerOut, Animated, 0xF1642B5B)
public:
    // The one text of Animated::SpecialMessage that opens the gate.
    static const char* const OpenText;

    // Plays the opening animation when the message's text is exactly OpenText.
    virtual void HandleSpecial(System::EntityId sender, const Msg::Message& message);

    void OnInitialized() override;
    void OnDestructed() override;

    // Owned; null before initialisation.
    Anim::AnimLeafKeyFramedAnimation* GetOpenAnimation() const { return m_OpenAnimation; }

    const System::TString& GetOpenAnim() const { return m_OpenAnim; }
    void SetOpenAnim(const System::TString& name) { m_OpenAnim = name; }

private:
    System::TString m_OpenAnim;
    Anim::AnimLeafKeyFramedAnimation* m_OpenAnimation = nullptr;
};

} // namespace Vorn
