// Plays one animation of the owner's group and is done when that animation's end event comes back while
// the leaf no longer plays (a looping leaf keeps playing, so it never finishes by itself).
#pragma once

#include "System/EntityId.h"
#include "System/TString.h"
#include "Vorn/ScriptedAction.h"

#include <cstdint>

namespace Vorn
{

class ScriptedActionPlayAnim : public ScriptedAction
{
public:
    // The message type and script label of the end event the action listens for.
    static constexpr unsigned AnimEndMessage = 0x360C49BB;
    static const char* const AnimEndLabel;

    // rootOffset keeps the root's translation within the model's joint constraints.
    ScriptedActionPlayAnim(const System::TString& animation, bool rootOffset, float speed);

    // Blend times become 0.1 s; the leaf is made, blended in and given its end event.
    void Start() override;
    void OnAnimEvent(System::EntityId sender, const Msg::Message& message) override;
    int GetType() const override { return 2; }

    // Another event on the leaf: a copy of message to listener when the leaf raises name, delayMs later.
    // Valid after Start.
    void AddAnimEvent(System::EntityId listener, const Msg::Message& message, float delayMs,
                      const System::TString& name);

    const System::TString& GetAnimation() const { return m_Animation; }
    // Null before Start.
    Anim::AnimLeafKeyFramedAnimation* GetLeaf() const { return m_Leaf; }
    // -1 before Start; then the number the end event carries.
    std::int32_t GetEventNumber() const { return m_EventNumber; }

private:
    void ExtractRootOffset(Animated& owner);

    System::TString m_Animation;
    Anim::AnimLeafKeyFramedAnimation* m_Leaf = nullptr;
    bool m_RootOffset;
    float m_Speed;
    std::int32_t m_EventNumber = -1;
};

} // namespace Vorn
