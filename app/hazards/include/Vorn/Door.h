// A door driven by the trigger channel of its colour: while the channel is full enough it runs its open
// animation forward, and back when the channel empties (or the other way round when it rests open). An open
// door lets through the pieces that may pass open doors, and keeps letting each of them through for
// `PassThruTime` ms after its last touch, so that a piece caught in the doorway is not trapped.
#pragma once

#include "System/EntityId.h"
#include "System/TMap.h"
#include "System/TString.h"
#include "Vorn/Triggerable.h"

namespace Anim
{
class AnimLeafKeyFramedAnimation;
}

namespace Vorn
{

class Door : public Triggerable
{
    CF_DECLARE_CLASS(Door, Triggerable, 0x07612445)
public:
    // The channel's latch: on above the first, off below the second.
    static constexpr float LatchOn = 0.25f;
    static constexpr float LatchOff = 0.05f;
    // The open flag follows the openness with this band.
    static constexpr float CloseBelow = 0.25f;
    static constexpr float OpenAbove = 0.35f;

    // ---- operations added here, after Triggerable's

    virtual bool IsOpen() { return m_Open; }

    bool IsTriggered() override { return IsChannelAbove(LatchOn); }
    // Flips the open flag, wakes the door's bodies and sets the flags other pieces read.
    void Toggle(bool playSound);
    void RememberPassThrough(System::EntityId id) { m_PassThrough[id] = m_PassThruTime; }
    bool IsPassingThrough(System::EntityId id) const { return m_PassThrough.count(id) != 0; }

    void OnInitialized() override;
    void OnDestructed() override;
    void OnGameStart(IPhysicsWorld* world) override;
    // dt in milliseconds.
    void Update(float dt) override;
    bool AcceptsContactWith(RigidBody* other) override;

    float GetOpenness() const { return m_Openness; }
    bool IsLatched() const { return m_Latch; }
    Anim::AnimLeafKeyFramedAnimation* GetOpenAnimation() const { return m_OpenNode; }

    // ---- properties

    const bool& GetRestState() const { return m_RestState; }
    void SetRestState(const bool& open) { m_RestState = open; }
    const System::TString& GetOpenAnim() const { return m_OpenAnim; }
    void SetOpenAnim(const System::TString& name) { m_OpenAnim = name; }
    const float& GetPassThruTime() const { return m_PassThruTime; }
    void SetPassThruTime(const float& ms) { m_PassThruTime = ms; }

private:
    void ApplyFlags();
    void ShowOpenness();

    bool m_RestState = false;
    System::TString m_OpenAnim{"open"};
    float m_PassThruTime = 500.0f;

    bool m_Open = false;
    System::TMap<System::EntityId, float> m_PassThrough;
    Anim::AnimLeafKeyFramedAnimation* m_OpenNode = nullptr;
    float m_Openness = 0.0f;
    bool m_Latch = false;
};

} // namespace Vorn
