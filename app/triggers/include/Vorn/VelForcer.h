// The velocity forcer: an animated piece that sets touching movers going along its own x axis at a multiple
// of their move speed (or damps them), and, with StoreCharacters, takes creatures in at its "SLOC" tag and
// carries them. A held creature is fixed to the forcer's main body by a joint, slides into an evenly spaced
// slot and leaves when the player taps the piece (one at a time, or all at once while the piece ejects), or
// breaks out when its joint is pulled too hard. Two hint buttons blink over a loaded piece to ask for the
// tap.
//
// Ownership: the forcer owns its two hint buttons (setting one deletes the one it replaces) and the joints
// of its held records; a held creature is named by its entity id only and looked up at each use. A creature
// releases itself (ReleaseCharacter) when it enters a zone, dies or is destroyed; a forcer that goes first
// lets its creatures go.
#pragma once

#include "Math/Mat4.h"
#include "Math/Vec2.h"
#include "Math/Vec3.h"
#include "System/EntityId.h"
#include "System/TString.h"
#include "Vorn/Animated.h"

#include <ode/ode.h>

#include <cstdint>
#include <map>
#include <vector>

namespace UI
{
class Button;
}

namespace Vorn
{

class Game;

class VelForcer : public Animated
{
    CF_DECLARE_CLASS(VelForcer, Animated, 0x02112345)
public:
    // One held creature.
    struct HeldRecord
    {
        dJointID Joint = nullptr;
        // From the game's pool; null when the pool was empty (the force then counts 0).
        dJointFeedback* Feedback = nullptr;
        float SmoothedForce = 0.0f;
        Math::Vec2 TargetOffset{0.0f, 0.0f};
        // Scratch flag of the re-spacing pass.
        bool Placed = false;
        // Waiting to be released; never cleared.
        bool Release = false;
    };
    // By the creature's entity id, ascending.
    using HeldMap = std::map<System::EntityId, HeldRecord>;

    static constexpr unsigned TouchMessage = 0x3787992A;
    // A grab released within this many grab ticks (times the game's speed factor) is a tap.
    static constexpr int TapTicks = 10;
    // Draw passes the hints stay down after they were hidden.
    static constexpr int HintHoldOff = 40;

    // The holder of the piece when it is a velocity forcer that still exists, else null.
    static VelForcer* FindHolder(const Animated& piece);
    // The holder lets the piece go; false, with the log line, when the holder id names no forcer.
    static bool ReleaseFromHolder(Animated& piece);

    ~VelForcer() override;

    // ---- operations added here, in slot order

    // A held creature reports a ground contact.
    virtual void OnHeldCharacterGrounded() {}
    // The speed the touching piece is forced at; negative: it is neither forced nor taken in.
    virtual float GetForcingSpeed(RigidBody* other);
    // The "OnTouch" response: the animated touch, then take-in, ride-along push and forcing.
    virtual void OnTouch(System::EntityId sender, const Msg::Message& message);
    // True while nothing waits for a release tap or a cursor holds the piece.
    virtual bool HandHintsHidden();
    virtual int GetBaseInteractionType();

    // ---- overrides

    void OnDestructed() override;
    void CameraUpdate(Entities::Camera& camera, unsigned flags) override;
    // dt in milliseconds.
    void Update(float dt) override;
    void OnGameStart(IPhysicsWorld* world) override;
    int GetInteractionType() override { return m_InteractionType; }
    Math::Vec2 ComputeDragMove(const Math::Vec2& target, const Math::Vec2& cursorMovement,
                               const Math::Vec2& dragReference) override;
    void OnGrabbed(int cursor) override;
    void OnGrabReleased() override;
    void OnPress(int cursor) override;
    bool AcceptsContactWith(RigidBody* other) override;
    bool CanTrigger() override { return !m_Held.empty(); }

    // ---- the store

    // Takes the creature in; the caller made the take-in tests.
    void StoreCharacter(Animated& creature);
    // Lets a held creature go where it is, keeping its velocity and move state; none held: nothing.
    void ReleaseCharacter(Animated& creature);
    // The grab so far is within the tap window.
    bool IsShortPress() const;
    // The hint buttons' state, placement and blinking; once per draw pass.
    void UpdateHandHints();

    const HeldMap& GetHeld() const { return m_Held; }
    const std::vector<System::EntityId>& GetRecentlyReleased() const { return m_RecentlyReleased; }
    float GetStoredVolume() const { return m_StoredVolume; }
    const Math::Mat4& GetStoreLocation() const { return m_StoreLocation; }
    float GetReleaseTimer() const { return m_ReleaseTimer; }
    void SetReleaseTimer(float ms) { m_ReleaseTimer = ms; }
    float GetEjectSpeed() const { return m_EjectSpeed; }
    std::int32_t GetGrabTicks() const { return m_GrabTicks; }
    int GetShownHint() const { return m_ShownHint; }
    int GetHoldOff() const { return m_HoldOff; }
    // 1.0 without a running game.
    float GetSpeedFactor() const;

    // ---- properties

    const Math::Vec2& GetForcedVelocity() const { return m_ForcedVelocity; }
    void SetForcedVelocity(const Math::Vec2& velocity) { m_ForcedVelocity = velocity; }
    const bool& GetForceOnlyAlongXAxis() const { return m_ForceOnlyAlongXAxis; }
    void SetForceOnlyAlongXAxis(const bool& on) { m_ForceOnlyAlongXAxis = on; }
    const float& GetCurrentVelocityAttenuation() const { return m_CurrentVelocityAttenuation; }
    void SetCurrentVelocityAttenuation(const float& factor) { m_CurrentVelocityAttenuation = factor; }
    const std::int32_t& GetVelReason() const { return m_VelReason; }
    void SetVelReason(const std::int32_t& reason) { m_VelReason = reason; }
    const bool& GetPhysical() const { return m_Physical; }
    void SetPhysical(const bool& on) { m_Physical = on; }
    const bool& GetStoreCharacters() const { return m_StoreCharacters; }
    void SetStoreCharacters(const bool& on) { m_StoreCharacters = on; }
    const float& GetStoreMaxDistance() const { return m_StoreMaxDistance; }
    void SetStoreMaxDistance(const float& distance) { m_StoreMaxDistance = distance; }
    const float& GetStoreReleaseFrequency() const { return m_StoreReleaseFrequency; }
    void SetStoreReleaseFrequency(const float& frequency) { m_StoreReleaseFrequency = frequency; }
    const float& GetStoreMaxForce() const { return m_StoreMaxForce; }
    void SetStoreMaxForce(const float& force) { m_StoreMaxForce = force; }
    const float& GetStoreMaxReleaseVelocity() const { return m_StoreMaxReleaseVelocity; }
    void SetStoreMaxReleaseVelocity(const float& velocity) { m_StoreMaxReleaseVelocity = velocity; }
    const float& GetMaxStoreVolume() const { return m_MaxStoreVolume; }
    void SetMaxStoreVolume(const float& volume) { m_MaxStoreVolume = volume; }
    const float& GetStoreLeaveDistance() const { return m_StoreLeaveDistance; }
    void SetStoreLeaveDistance(const float& distance) { m_StoreLeaveDistance = distance; }
    const bool& GetHelpObjectManipulation() const { return m_HelpObjectManipulation; }
    void SetHelpObjectManipulation(const bool& on) { m_HelpObjectManipulation = on; }
    const System::TString& GetAttachedMoveName() const { return m_AttachedMoveName; }
    void SetAttachedMoveName(const System::TString& name) { m_AttachedMoveName = name; }
    UI::Button* const& GetRightHandClick() const { return m_RightHandClick; }
    void SetRightHandClick(UI::Button* const& button);
    UI::Button* const& GetLeftHandClick() const { return m_LeftHandClick; }
    void SetLeftHandClick(UI::Button* const& button);
    const bool& GetShowBothHand() const { return m_ShowBothHand; }
    void SetShowBothHand(const bool& on) { m_ShowBothHand = on; }

protected:
    // The piece's running game, or null.
    Game* GetRunningGame() const;
    // The world point in interface fractions (0 to 1, y down) as the widgets are placed; false without a
    // running game or an interface.
    bool ProjectToInterface(const Math::Vec3& point, Math::Vec2& out) const;
    HeldMap& Held() { return m_Held; }
    // Every held record waits for release.
    void FlagAllForRelease();

    // Written by vehicles.
    float m_ExtraTakeInDistance = 0.0f;
    float m_TakeInHeightLimit = 0.1f;
    float m_EjectSpeed = 0.0f;
    // Negative: the forced velocity's world x is mirrored.
    std::int32_t m_DriveDirection = 0;

private:
    // The held piece of the id when it still exists.
    static Animated* FindHeldPiece(System::EntityId id);
    void RegisterHandWidgets();
    // Gives the record's feedback back and destroys its joint.
    void DropJoint(HeldRecord& record);
    void Respace();
    void UpdateRunningSound();
    void ForgetFarReleased();
    // The held pass of the update; dt in milliseconds.
    void UpdateHeld(float dt);
    // Both end with the common release; the record is erased. The "eject" cue plays once per pass.
    void Eject(Animated& creature, HeldMap::iterator record, bool& sounded);
    void BreakOut(Animated& creature, HeldMap::iterator record);
    HeldMap::iterator ReleaseRecord(Animated& creature, HeldMap::iterator record, bool listAsReleased);
    // Take-in (true: the touch ends there) and the ride-along push of a touch.
    bool TryTakeIn(RigidBody& other, float speed);
    void PushAlong(RigidBody& other);
    void Force(RigidBody& other, float speed);
    void HideHints();
    void ShowHints();
    void PlaceHint(UI::Button& button, const Math::Vec3& anchor, bool right);

    Math::Vec2 m_ForcedVelocity{0.0f, 0.0f};
    bool m_ForceOnlyAlongXAxis = true;
    float m_CurrentVelocityAttenuation = 1.0f;
    std::int32_t m_VelReason = 0;
    bool m_Physical = true;
    bool m_StoreCharacters = false;
    float m_StoreMaxDistance = 5.0f;
    float m_StoreReleaseFrequency = 1.0f;
    float m_StoreMaxForce = 300000.0f;
    float m_StoreMaxReleaseVelocity = 3.0f;
    float m_MaxStoreVolume = 1.0f;
    float m_StoreLeaveDistance = 6.0f;
    bool m_HelpObjectManipulation = false;
    System::TString m_AttachedMoveName;
    UI::Button* m_RightHandClick = nullptr;
    UI::Button* m_LeftHandClick = nullptr;
    bool m_ShowBothHand = false;

    HeldMap m_Held;
    std::vector<System::EntityId> m_RecentlyReleased;
    float m_StoredVolume = 0.0f;
    Math::Mat4 m_StoreLocation = Math::Mat4::Identity;
    float m_ReleaseTimer = 0.0f;
    int m_BlinkCounter = 0;
    int m_AlternationCounter = 0;
    int m_ShownHint = 0;
    int m_InteractionType = 0;
    int m_HoldOff = 0;
    std::int32_t m_GrabTicks = 0;
};

} // namespace Vorn
