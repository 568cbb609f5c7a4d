// The switch of a trigger channel: a coloured piece that flips the game's switch of its colour and, while
// that switch is on, feeds the channel each step, so that every triggerable piece of the colour in the same
// mini-level sees it one step later. It switches at a touch, when a piece crosses it as a gate line along
// its local Y axis, at a click, and when its auto-off time runs out; as a manual generator it feeds the
// channel in proportion to a circular motion of the holding cursor's controller instead.
#pragma once

#include "CF/ArrayProperty.h"
#include "MotionDetection/Circle.h"
#include "MotionDetection/Smooth.h"
#include "System/EntityId.h"
#include "System/TString.h"
#include "System/TVector.h"
#include "Vorn/Colored.h"

#include <cstdint>

namespace Anim
{
class AnimLeafKeyFramedAnimation;
}
namespace Flatland
{
class ContactList;
}
namespace Msg
{
class Message;
}

namespace Vorn
{

class Game;

class Trigger : public Colored
{
    CF_DECLARE_CLASS(Trigger, Colored, 0x07612345)
public:
    // Sent to every piece when a trigger switches; the integer is the colour.
    static constexpr unsigned TriggerMessage = 0x82FFB0C2;
    // How long a touching piece is ignored after it switched the trigger, in milliseconds.
    static constexpr float TouchIgnoreTime = 120.0f;

    // ---- operations added here, after Colored's

    // The "OnTouch" handler: a piece touched the trigger.
    virtual void OnTriggerContact(System::EntityId sender, const Msg::Message& message);
    // The generator's output this step, 0 to 1; dt in milliseconds.
    virtual float UpdateManualGenerator(float dt);
    // Whether the trigger may switch by touch, crossing or click.
    virtual bool CanFireAgain() { return !m_Locked; }

    // Flips the switch of the colour in the trigger's mini-level, tells every piece, and shows the state.
    void Toggle();
    // Hides `hidden`, then shows `shown`, attaching it from the list at the model tag "WAVO" on first use.
    void ShowEffectSet(const CF::ArrayOfStrings& effects, std::uint32_t& shown, std::uint32_t hidden);
    // The idle-active animation while the trigger may fire, else the idle-disabled one when there is one.
    void PlayIdleAnim();
    // The gate-line test of a piece's last move; `current` picks the crossing list of this step.
    void ProcessCrossing(RigidBody* piece, bool current);
    // The physics contact callback of a crossing trigger that lets pieces through.
    static void CrossingContactCallback(Flatland::ContactList* contacts, bool responded, std::int32_t side);
    // "OnSpecial": "Startidle" plays the idle animation.
    void OnSpecial(System::EntityId sender, const Msg::Message& message);

    void OnInitialized() override;
    void OnDestructed() override;
    void OnGameStart(IPhysicsWorld* world) override;
    // dt in milliseconds.
    void Update(float dt) override;
    int GetInteractionType() override;
    void OnGrabbed(int cursor) override;
    void OnGrabReleased() override;
    bool AcceptsContactWith(RigidBody* /*other*/) override { return m_Physical; }

    // The switch of the colour in the trigger's mini-level; false outside a concrete game.
    bool IsSwitchOn() const;
    bool IsLocked() const { return m_Locked; }
    float GetAutoOffTimer() const { return m_AutoOffTimer; }
    int GetHoldingCursor() const { return m_HoldingCursor; }
    std::uint32_t GetIdleEffectId() const { return m_IdleEffect; }
    std::uint32_t GetTriggerEffectId() const { return m_TriggerEffect; }
    Anim::AnimLeafKeyFramedAnimation* GetOnAnimation() const { return m_OnNode; }
    Anim::AnimLeafKeyFramedAnimation* GetOffAnimation() const { return m_OffNode; }
    Anim::AnimLeafKeyFramedAnimation* GetIdleActiveAnimation() const { return m_IdleActiveNode; }
    Anim::AnimLeafKeyFramedAnimation* GetIdleDisabledAnimation() const { return m_IdleDisabledNode; }

    // ---- properties

    const bool& GetPushOnce() const { return m_PushOnce; }
    void SetPushOnce(const bool& on) { m_PushOnce = on; }
    const bool& GetManualGenerator() const { return m_ManualGenerator; }
    void SetManualGenerator(const bool& on) { m_ManualGenerator = on; }
    const System::TString& GetOnAnim() const { return m_OnAnim; }
    void SetOnAnim(const System::TString& name) { m_OnAnim = name; }
    const System::TString& GetOffAnim() const { return m_OffAnim; }
    void SetOffAnim(const System::TString& name) { m_OffAnim = name; }
    const System::TString& GetIdleActiveAnim() const { return m_IdleActiveAnim; }
    void SetIdleActiveAnim(const System::TString& name) { m_IdleActiveAnim = name; }
    const System::TString& GetIdleDisabledAnim() const { return m_IdleDisabledAnim; }
    void SetIdleDisabledAnim(const System::TString& name) { m_IdleDisabledAnim = name; }
    const bool& GetPhysical() const { return m_Physical; }
    void SetPhysical(const bool& on) { m_Physical = on; }
    const float& GetAutoOffDuration() const { return m_AutoOffDuration; }
    void SetAutoOffDuration(const float& ms) { m_AutoOffDuration = ms; }
    const CF::ArrayOfStrings& GetIdleEffects() const { return m_IdleEffects; }
    void SetIdleEffects(const CF::ArrayOfStrings& effects) { m_IdleEffects = effects; }
    const CF::ArrayOfStrings& GetTriggerEffects() const { return m_TriggerEffects; }
    void SetTriggerEffects(const CF::ArrayOfStrings& effects) { m_TriggerEffects = effects; }
    const bool& GetClickable() const { return m_Clickable; }
    void SetClickable(const bool& on) { m_Clickable = on; }
    const bool& GetTriggerOnEnter() const { return m_TriggerOnEnter; }
    void SetTriggerOnEnter(const bool& on) { m_TriggerOnEnter = on; }
    const bool& GetTriggerOnExit() const { return m_TriggerOnExit; }
    void SetTriggerOnExit(const bool& on) { m_TriggerOnExit = on; }
    const bool& GetTriggerOnTouch() const { return m_TriggerOnTouch; }
    void SetTriggerOnTouch(const bool& on) { m_TriggerOnTouch = on; }

protected:
    // Null outside a concrete game.
    Game* GetConcreteGame() const;
    // Whether the trigger's mini-level is being played (or the trigger moves play between mini-levels).
    bool AnswersInPlayedMiniLevel();

private:
    void PlayOffOrIdle();

    bool m_PushOnce = false;
    bool m_ManualGenerator = false;
    System::TString m_OnAnim{"on"};
    System::TString m_OffAnim{"off"};
    System::TString m_IdleActiveAnim;
    System::TString m_IdleDisabledAnim;
    bool m_Physical = true;
    float m_AutoOffDuration = 0.0f;
    CF::ArrayOfStrings m_IdleEffects;
    CF::ArrayOfStrings m_TriggerEffects;
    bool m_Clickable = true;
    bool m_TriggerOnEnter = false;
    bool m_TriggerOnExit = false;
    bool m_TriggerOnTouch = false;

    std::uint32_t m_IdleEffect = 0;
    std::uint32_t m_TriggerEffect = 0;
    float m_AutoOffTimer = 0.0f;
    bool m_Locked = false;
    MotionDetection::Detector::Circle m_Detector;
    MotionDetection::Filter::Smooth m_Filter;
    int m_HoldingCursor = -1;
    System::TVector<System::EntityId> m_Crossings[2];
    int m_CurrentCrossings = 0;
    Anim::AnimLeafKeyFramedAnimation* m_OnNode = nullptr;
    Anim::AnimLeafKeyFramedAnimation* m_OffNode = nullptr;
    Anim::AnimLeafKeyFramedAnimation* m_IdleActiveNode = nullptr;
    Anim::AnimLeafKeyFramedAnimation* m_IdleDisabledNode = nullptr;
};

} // namespace Vorn
