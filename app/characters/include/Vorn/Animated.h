// The dynamic piece with a skeleton: the creature's base and that of most active pieces. It owns an
// animation tree (a main blender with a sequential blender under it, where the move states' animations
// cross-fade), a move machine of Vorn::MoveState objects built from "States", and one slot for a scripted
// action that plays in place of or over the move animation. Its contacts become side timers, ground
// reports and "Touch" events; hits become "Damage" events and hit animations; it keeps particle effects on
// its skeleton's tags and can be parented to another entity.
//
// Ownership: the piece owns its machine, its blenders, the running scripted action, the nodes it fades out
// and its default leaf. A scripted action handed to SetScriptedAction belongs to the piece from then on.
#pragma once

#include "CF/ArrayProperty.h"
#include "Math/Mat4.h"
#include "Math/Vec2.h"
#include "Math/Vec3.h"
#include "System/BitFieldGeneric.h"
#include "System/EntityId.h"
#include "System/FourCC.h"
#include "System/TMap.h"
#include "System/TString.h"
#include "System/TVector.h"
#include "Vorn/DynamicBody.h"
#include "Vorn/FacingAngles.h"
#include "Vorn/TimedEntitySet.h"

#include <array>
#include <cstdint>

namespace Anim
{
class AnimBlender;
class AnimGroup;
class AnimLeafKeyFramedAnimation;
class AnimationBuffer;
class IAnimNode;
} // namespace Anim
namespace Entities
{
class EffectActor;
class FSM;
} // namespace Entities

namespace Vorn
{

class IScriptedAction;
class MoveState;
struct PointOfInterest;

class Animated : public DynamicBody
{
    CF_DECLARE_CLASS(Animated, DynamicBody, 0x00981233)
public:
    using JointMask = System::BitFieldGeneric<256>;

    // One hit animation of a damage table.
    struct HitAnimation
    {
        System::TString Name;
        bool RootOffset = false;
    };
    // Indexed by the sector the hit comes from.
    using HitTable = std::array<HitAnimation, 4>;

    struct OneShotEffect
    {
        System::TString Name;
        System::FourCC Tag;
        std::uint32_t CreationTime = 0;
    };
    struct AttachedEffect
    {
        System::TString Name;
        // "NULL": the piece's own transform.
        System::FourCC Tag;
        std::uint32_t CreationTime = 0;
        bool Visible = true;
        // Null until spawned.
        Entities::EffectActor* Entity = nullptr;
        Math::Mat4 Offset = Math::Mat4::Identity;
        // Set after the first placement, cleared when the offset changes.
        bool Positioned = false;
    };

    static constexpr unsigned TouchEvent = 0x3787992A;
    // "OnSpecial": a text message (its script label) that a piece sends itself from animation events.
    static constexpr unsigned SpecialMessage = 0x360C49CC;
    static constexpr unsigned DamageEvent = 0x3444792A;
    static constexpr unsigned LockMessage = 0x0156156F;
    static constexpr unsigned MoveChangedMessage = 0x360C49A2;
    // Milliseconds a side contact keeps its side blocked.
    static constexpr float SideContactTime = 200.0f;

    ~Animated() override;

    // Adds "Touch" and "Damage" to an event table; other pieces' classes reuse it.
    static void RegisterEvents(CF::EventTable& events);

    // ---- operations added here, in slot order

    // A hit from direction at position: the "Damage" event, then the animation for hits from above or
    // the table entry of the hit's sector (upper or lower by "UpPosRatio").
    virtual void Damage(const Math::Vec2& direction, const Math::Vec2& position,
                        const System::TString& fromAbove, const HitTable& upper, const HitTable& lower);
    virtual void OnScriptedActionStarted(IScriptedAction* /*action*/) {}
    virtual void OnScriptedActionEnded(IScriptedAction* /*action*/) {}
    // The avoid-collision entry of the piece fell to 100 ms or ran out.
    virtual void OnAvoidCollisionEnded(RigidBody* /*piece*/) {}
    // Fading nodes, the move machine and the scripted action; dt in milliseconds.
    virtual void UpdateMoves(float dt);
    virtual void UpdateWhileParented(float /*dt*/) {}
    // The actor's animation pass: evaluates the tree, applies the pose and places the piece.
    virtual void ProcessAnimation(const JointMask& mask, float dt);
    // Cross-fades the sequential blender to the node over "SequencialBlendDuration" / blendSpeed ms.
    virtual void PlayAnimation(Anim::AnimLeafKeyFramedAnimation* node, float blendSpeed, float playSpeed);
    // Parent 0 detaches. With switchState the machine goes "parented", or "falling" when detached.
    virtual void AttachToParent(System::EntityId parent, bool switchState);
    // The slot a canon fills with its point of interest; none here.
    virtual PointOfInterest** GetLaunchParams() { return nullptr; }
    // A copy of the piece at its start transform.
    virtual void SpawnDuplicate();
    // Called on the copy once it has loaded.
    virtual void OnDuplicateLoaded() {}
    virtual bool NeedsBoneHook() { return false; }
    virtual void ProcessBones(Anim::AnimationBuffer* /*pose*/, const JointMask& /*mask*/, float /*dt*/) {}
    virtual bool UsesRootMotion() { return false; }
    // The end of a contact pass: whether a ground contact was seen and the summed ground normal.
    virtual void TryGrab(bool /*groundContact*/, const Math::Vec2& /*normal*/) {}
    // Places the piece after an animation pass.
    virtual void AfterAnimation();

    // ---- overrides

    void ProcessMessage(System::EntityId sender, const Msg::Message& message) override;
    void OnInitialized() override;
    void OnDestructed() override;
    void CameraUpdate(Entities::Camera& camera, unsigned flags) override;
    // While parented the piece rides its parent: the world frame of its resting body is no local transform.
    void FeedTransform() override;
    void Update(float dt) override;
    void OnGameStart(IPhysicsWorld* world) override;
    void OnLevelLoaded() override;
    bool UsesStoreVolume() override { return m_StoreVolume >= 0.0f; }
    const bool& GetUsesObjects() const override { return m_UsesObjects; }
    bool IsAvailable() override { return !m_Locked; }
    bool IsAttached() override { return m_AttachedTo != 0 || GetParent() != 0; }
    void OnVelocitySet(std::int32_t cause) override;
    bool CanBeLaunched() override;
    bool AcceptsContactWith(RigidBody* other) override;
    bool CanTrigger() override;
    void ProcessContacts(Flatland::ContactList& contacts, bool responded, std::int32_t side) override;

    // ---- the scripted action slot

    // Ends the running action and starts the new one (null: none), blending its node into the main or the
    // sequential blender. The piece owns the action from here on.
    void SetScriptedAction(IScriptedAction* action, bool onMainBlender);
    IScriptedAction* GetScriptedAction() const { return m_ScriptedAction; }
    // Plays the animation as a scripted sequence, then switches to the state (none when empty).
    void PlayAnimThenState(const System::TString& animation, bool rootOffset, bool onMainBlender,
                           const System::TString& state, bool keepMoveAnimationSuppressed);
    void PlayOnMainBlender(Anim::IAnimNode* node, float seconds);
    // Takes the current move state's blender out of the sequential blender and locks the piece.
    void StopMoveAnimation();
    // Blends the current move state's blender back in and unlocks the piece.
    void RestoreMoveAnimation();
    // Locked, or a running action that suppresses the move animation.
    bool IsAnimationScripted();
    bool IsLocked() const { return m_Locked; }

    // ---- the move machine

    // Switches by name; a name the machine lacks changes nothing.
    void ChangeMoveState(const System::TString& name, bool recordPrevious);
    bool HasMoveState(const System::TString& name) const;
    // Empty without a current state.
    const System::TString& GetMoveStateName() const;
    MoveState* GetCurrentMoveState() const;
    Entities::FSM* GetMoves() const { return m_Moves; }
    Anim::AnimBlender* GetMainBlender() const { return m_MainBlender; }
    Anim::AnimBlender* GetSequentialBlender() const { return m_SequentialBlender; }
    // The node PlayAnimation last played, or null.
    Anim::AnimLeafKeyFramedAnimation* GetCurrentMoveNode() const { return m_CurrentMoveNode; }
    Anim::AnimLeafKeyFramedAnimation* GetDefaultLeaf() const { return m_DefaultLeaf; }
    // Null when none.
    Anim::AnimGroup* GetAnimGroupPtr() const { return m_AnimGroup; }

    // ---- touches, holders and parenting

    // The touch reaction; velocity forcers call it directly.
    void OnTouch(System::EntityId sender, const Msg::Message& message);
    // The piece's touches are ignored for the set's default time (120 ms).
    void AvoidCollisionWith(Piece* piece);
    void ClearAvoidedCollisions() { m_AvoidedCollisions.Clear(); }
    const TimedEntitySet& GetAvoidedCollisions() const { return m_AvoidedCollisions; }
    // Whether ended avoid-collision entries reach OnAvoidCollisionEnded.
    void SetReportAvoidCollisionEnd(bool on) { m_ReportAvoidCollisionEnd = on; }
    // The velocity forcer holding the piece, or 0; set by that forcer.
    System::EntityId GetHolder() const { return m_Holder; }
    void SetHolder(System::EntityId holder) { m_Holder = holder; }
    System::EntityId GetAttachedTo() const { return m_AttachedTo; }
    // Side contact timers in milliseconds; a side is blocked while its timer is above 0.
    float GetLeftContactTimer() const { return m_LeftContactTimer; }
    float GetRightContactTimer() const { return m_RightContactTimer; }
    void SetLeftContactTimer(float ms) { m_LeftContactTimer = ms; }
    void SetRightContactTimer(float ms) { m_RightContactTimer = ms; }
    const Math::Mat4& GetStartTransform() const { return m_StartTransform; }
    const Math::Mat4& GetRootMotion() const { return m_RootMotion; }
    // Whether the level has finished loading since the piece's game started.
    bool IsLevelLoaded() const { return m_LevelLoaded; }

    // ---- effects

    // A new record under a fresh dynamic id; the effect spawns at the next animation pass.
    std::uint32_t AddEffect(const System::TString& effect, System::FourCC tag, const Math::Mat4& offset,
                            bool visible);
    // Unknown ids do nothing.
    void SetEffectMatrix(std::uint32_t id, const Math::Mat4& offset);
    void SetEffectVisible(std::uint32_t id, bool visible);
    void QueueOneShotEffect(const System::TString& effect, System::FourCC tag);
    const System::TMap<std::uint32_t, AttachedEffect>& GetAttachedEffects() const { return m_Effects; }
    const System::TVector<OneShotEffect>& GetOneShotEffects() const { return m_OneShotEffects; }

    // ---- properties

    const System::TString& GetAnimGroup() const;
    // Looks the group up without making one; an unknown name leaves none.
    void SetAnimGroup(const System::TString& name);
    Entities::FSM* const& GetMovesProperty() const { return m_Moves; }
    void SetMovesProperty(Entities::FSM* const& moves);
    const CF::ArrayOfStrings& GetStates() const { return m_States; }
    void SetStates(const CF::ArrayOfStrings& states) { m_States = states; }
    const float& GetAnimSpeedScale() const { return m_AnimSpeedScale; }
    void SetAnimSpeedScale(const float& scale) { m_AnimSpeedScale = scale; }
    void SetUsesObjects(const bool& on) { m_UsesObjects = on; }
    const bool& GetUsesAnimations() const { return m_UsesAnimations; }
    void SetUsesAnimations(const bool& on) { m_UsesAnimations = on; }
    const float& GetMinFlySpeed() const { return m_MinFlySpeed; }
    void SetMinFlySpeed(const float& speed) { m_MinFlySpeed = speed; }
    const float& GetSequencialBlendDuration() const { return m_SequencialBlendDuration; }
    void SetSequencialBlendDuration(const float& ms) { m_SequencialBlendDuration = ms; }
    const float& GetUpPosRatio() const { return m_UpPosRatio; }
    void SetUpPosRatio(const float& ratio) { m_UpPosRatio = ratio; }
    const std::int32_t& GetPoiCanonAddPriority() const { return m_PoiCanonAddPriority; }
    void SetPoiCanonAddPriority(const std::int32_t& priority) { m_PoiCanonAddPriority = priority; }
    const bool& GetNeedOnContact() const { return m_NeedOnContact; }
    void SetNeedOnContact(const bool& on) { m_NeedOnContact = on; }
    const bool& GetCollideWithKiller() const { return m_CollideWithKiller; }
    void SetCollideWithKiller(const bool& on) { m_CollideWithKiller = on; }
    const std::int32_t& GetPoiTouchPriority() const { return m_PoiTouchPriority; }
    void SetPoiTouchPriority(const std::int32_t& priority) { m_PoiTouchPriority = priority; }
    const Math::Vec2& GetPoiTouchInitialSize() const { return m_PoiTouchInitialSize; }
    void SetPoiTouchInitialSize(const Math::Vec2& size) { m_PoiTouchInitialSize = size; }
    const float& GetPoiTouchElapseTime() const { return m_PoiTouchElapseTime; }
    void SetPoiTouchElapseTime(const float& ms) { m_PoiTouchElapseTime = ms; }
    const float& GetStoreVolume() const { return m_StoreVolume; }
    void SetStoreVolume(const float& volume) { m_StoreVolume = volume; }
    const System::TString& GetEffect() const { return m_Effect; }
    void SetEffect(const System::TString& effect) { m_Effect = effect; }
    const System::TString& GetDefaultAnimName() const { return m_DefaultAnimName; }
    void SetDefaultAnimName(const System::TString& name) { m_DefaultAnimName = name; }

protected:
    // The actor's animation callback: ProcessAnimation of the piece.
    static void AnimationCallback(Entities::Actor* actor, const JointMask& mask, float dt, void* userData);

    void OnLock(System::EntityId sender, const Msg::Message& message);
    void OnMoveChanged(System::EntityId sender, const Msg::Message& message);
    // Drawing refreshes the pose of a piece updated in the current frame.
    void MarkUpdated();
    // Counts the avoid-collision set down, telling OnAvoidCollisionEnded when the report flag is set.
    void UpdateAvoidedCollisions(float dt);
    // Places the attached effects and spawns the one-shot ones; the pose may be null.
    void UpdateEffects(const Anim::AnimationBuffer* pose);

private:
    static void AvoidCollisionEnded(Entities::SceneEntity* entity, void* data);
    // The copy's spawn callback: OnDuplicateLoaded on it.
    static void DuplicateLoaded(System::EntityId id, void* data);
    void ClearAnimGroup(const System::TString& name);
    void BuildMoves();
    // The pose of a pass without an evaluated tree: the bone hook's or the bind pose.
    void PoseWithoutTree(const JointMask& mask, float dt);
    // Releases and deletes the fading nodes no blender holds any more.
    void DeleteUnusedFadingNodes();
    // Deletes the tree and the fading nodes; the default leaf when no blender holds it.
    void ReleaseTree();

    CF::ArrayOfStrings m_States;
    Anim::AnimGroup* m_AnimGroup = nullptr;
    Entities::FSM* m_Moves = nullptr;
    Anim::AnimBlender* m_MainBlender = nullptr;
    Anim::AnimBlender* m_SequentialBlender = nullptr;
    float m_AnimSpeedScale = 1.0f;
    IScriptedAction* m_ScriptedAction = nullptr;
    System::TVector<Anim::IAnimNode*> m_FadingNodes;
    bool m_UsesObjects = true;
    bool m_UsesAnimations = true;
    float m_MinFlySpeed = 10.0f;
    Math::Mat4 m_RootMotion = Math::Mat4::Identity;
    System::EntityId m_AttachedTo = 0;
    float m_UpPosRatio = 0.5f;
    float m_SequencialBlendDuration = 250.0f;
    std::int32_t m_PoiCanonAddPriority = 0;
    bool m_NeedOnContact = true;
    bool m_CollideWithKiller = true;
    std::int32_t m_PoiTouchPriority = 4;
    float m_PoiTouchElapseTime = 5000.0f;
    Math::Vec2 m_PoiTouchInitialSize{50.0f, 50.0f};
    float m_StoreVolume = -1.0f;
    System::EntityId m_Holder = 0;
    TimedEntitySet m_AvoidedCollisions;
    bool m_ReportAvoidCollisionEnd = false;
    System::TString m_Effect;
    Math::Mat4 m_StartTransform = Math::Mat4::Identity;
    bool m_Locked = false;
    bool m_LevelLoaded = false;
    System::TVector<OneShotEffect> m_OneShotEffects;
    System::TMap<std::uint32_t, AttachedEffect> m_Effects;
    System::TString m_DefaultAnimName;
    Anim::AnimLeafKeyFramedAnimation* m_DefaultLeaf = nullptr;
    Anim::AnimLeafKeyFramedAnimation* m_CurrentMoveNode = nullptr;
    float m_LeftContactTimer = 0.0f;
    float m_RightContactTimer = 0.0f;
    // The entities manager's update count of the piece's last update.
    unsigned m_UpdateStamp = ~0u;
};

} // namespace Vorn
