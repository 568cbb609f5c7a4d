// A coloured piece switched by the trigger channel of its colour in its own mini-level: triggers feed the
// channel, the piece reads it through IsTriggered. Its look follows the answer: an idle effect while off,
// a trigger effect while on (one name per colour, at the model tag "WAVI"), and a one-shot effect at every
// change. The camera settings are stored for the derived pieces; nothing here makes a point of interest.
#pragma once

#include "CF/ArrayProperty.h"
#include "Math/Vec3.h"
#include "System/TString.h"
#include "Vorn/Colored.h"

#include <cstdint>

namespace Vorn
{

struct PointOfInterest;

class Triggerable : public Colored
{
    CF_DECLARE_CLASS(Triggerable, Colored, 0x03612345)
public:
    // ---- operations added here, after Colored's

    // Whether the piece is switched on now; the base never is.
    virtual bool IsTriggered() { return false; }

    // Shows the look of the state; the one-shot effect plays when the state changes.
    void UpdateTriggerLook(bool triggered);

    // Animated's, then the look of the off state.
    void OnGameStart(IPhysicsWorld* world) override;
    // dt in milliseconds. Once in play: drops an ended point of interest, and follows IsTriggered.
    void Update(float dt) override;

    bool WasTriggered() const { return m_LastTriggered; }
    std::uint32_t GetIdleEffectId() const { return m_IdleEffect; }
    std::uint32_t GetTriggerEffectId() const { return m_TriggerEffect; }
    PointOfInterest*& GetPointOfInterest() { return m_PointOfInterest; }

    // ---- properties

    const CF::ArrayOfStrings& GetIdleEffects() const { return m_IdleEffects; }
    void SetIdleEffects(const CF::ArrayOfStrings& effects) { m_IdleEffects = effects; }
    const CF::ArrayOfStrings& GetTriggerEffects() const { return m_TriggerEffects; }
    void SetTriggerEffects(const CF::ArrayOfStrings& effects) { m_TriggerEffects = effects; }
    const System::TString& GetOneShotTriggerEffect() const { return m_OneShotTriggerEffect; }
    void SetOneShotTriggerEffect(const System::TString& effect) { m_OneShotTriggerEffect = effect; }
    const System::TString& GetOneShotTriggerEffectTag() const { return m_OneShotTriggerEffectTag; }
    void SetOneShotTriggerEffectTag(const System::TString& tag) { m_OneShotTriggerEffectTag = tag; }
    const std::int32_t& GetPoiTriggerPriority() const { return m_PoiTriggerPriority; }
    void SetPoiTriggerPriority(const std::int32_t& priority) { m_PoiTriggerPriority = priority; }
    const Math::Vec3& GetPoiTriggerPositionOffset() const { return m_PoiTriggerPositionOffset; }
    void SetPoiTriggerPositionOffset(const Math::Vec3& offset) { m_PoiTriggerPositionOffset = offset; }
    const Math::Vec3& GetPoiTriggerLookatOffset() const { return m_PoiTriggerLookatOffset; }
    void SetPoiTriggerLookatOffset(const Math::Vec3& offset) { m_PoiTriggerLookatOffset = offset; }
    const float& GetPoiTriggerElapseTime() const { return m_PoiTriggerElapseTime; }
    void SetPoiTriggerElapseTime(const float& ms) { m_PoiTriggerElapseTime = ms; }
    const float& GetPoiTriggerZoomFactor() const { return m_PoiTriggerZoomFactor; }
    void SetPoiTriggerZoomFactor(const float& factor) { m_PoiTriggerZoomFactor = factor; }

private:
    CF::ArrayOfStrings m_IdleEffects;
    CF::ArrayOfStrings m_TriggerEffects;
    System::TString m_OneShotTriggerEffect;
    System::TString m_OneShotTriggerEffectTag;
    std::int32_t m_PoiTriggerPriority = 4;
    Math::Vec3 m_PoiTriggerPositionOffset{20.0f, 10.0f, 50.0f};
    Math::Vec3 m_PoiTriggerLookatOffset{0.0f, 0.0f, 0.0f};
    float m_PoiTriggerElapseTime = 4000.0f;
    float m_PoiTriggerZoomFactor = 1.2f;

    std::uint32_t m_IdleEffect = 0;
    std::uint32_t m_TriggerEffect = 0;
    bool m_LastTriggered = false;
    PointOfInterest* m_PointOfInterest = nullptr;
};

// The effect of a per-colour list for the colour index (1 for the first entry); empty for no colour or a
// colour beyond the list's end.
System::TString EffectOfColor(const CF::ArrayOfStrings& effects, std::int32_t colorIndex);

} // namespace Vorn
