// A coloured piece that releases pieces made from templates while its mini-level is played: on a timer
// when it has no colour, while the trigger channel of its colour is full enough when it has one. Each
// release is a pass of its spawn animation: the "spawn" marker makes the next piece at the model tag
// "SPAW", the piece rides the tag until the "release" marker throws it out, and the end of the pass starts
// the next release or closes the spawner. The releases still to come count towards the creature score.
#pragma once

#include "CF/ArrayProperty.h"
#include "Math/Vec2.h"
#include "Math/Vec3.h"
#include "System/EntityId.h"
#include "System/TString.h"
#include "System/TVector.h"
#include "Vorn/Enumerations.h"
#include "Vorn/GroupPointOfInterest.h"
#include "Vorn/IPieceCreator.h"
#include "Vorn/Triggerable.h"

#include <cstdint>
#include <utility>

namespace Anim
{
class AnimLeafKeyFramedAnimation;
}
namespace Msg
{
class Message;
}

namespace Vorn
{

class Spawner : public Triggerable, public IPieceCreator
{
    CF_DECLARE_CLASS(Spawner, Triggerable, IPieceCreator::SpawnerClassId)
public:
    static constexpr unsigned StartMiniLevelMessage = 0x51E0B6D2;
    static constexpr unsigned SuccessMessage = 0x550C49A2;
    static constexpr unsigned GameOverMessage = 0x366C49A2;
    // The channel must be strictly above this to trigger the spawner.
    static constexpr float TriggerThreshold = 0.2f;

    enum Phase : std::int32_t
    {
        Resting = 0,
        Opening = 1,
        Spawning = 2,
        Closing = 3
    };

    void AddCreationCallback(PieceCreatedCallback callback, System::EntityId listener) override;

    // "OnSpecial": the markers of the spawner's own animations, by script label.
    void OnSpecial(System::EntityId sender, const Msg::Message& message);
    // "OnTouch": asks the two bodies about each other and keeps nothing (no damage reaction).
    void OnSpawnerTouch(System::EntityId sender, const Msg::Message& message);
    // "OnSuccess" and "OnGameOver": rests unless a piece is held.
    void OnGameFinished(System::EntityId sender, const Msg::Message& message);
    void OnStartMiniLevel(System::EntityId sender, const Msg::Message& message);

    bool IsTriggered() override { return IsChannelAbove(TriggerThreshold); }
    int GetPendingCount(int kind) override;
    void OnInitialized() override;
    void OnDestructed() override;
    void OnGameStart(IPhysicsWorld* world) override;
    // dt in milliseconds.
    void Update(float dt) override;
    void OnScriptedActionStarted(IScriptedAction* action) override;
    void OnScriptedActionEnded(IScriptedAction* action) override;
    bool NeedsBoneHook() override { return true; }
    // Moves the held piece onto the tag and creates the pending piece there.
    void ProcessBones(Anim::AnimationBuffer* pose, const JointMask& mask, float dt) override;

    Phase GetPhase() const { return m_Phase; }
    std::int32_t GetReleasedCount() const { return m_ReleasedCount; }
    float GetRestTimer() const { return m_RestTimer; }
    System::EntityId GetHeldPiece() const { return m_Held; }
    const System::TString& GetNextTemplate() const { return m_NextTemplate; }
    bool HasMiniLevelStarted() const { return m_MiniLevelStarted; }
    Anim::AnimLeafKeyFramedAnimation* GetSpawnAnimation() const { return m_SpawnNode; }
    const GroupPointOfInterest& GetGroupPointOfInterest() const { return m_PointOfInterest; }

    // ---- properties

    const CF::ArrayOfStrings& GetSpawned() const { return m_Spawned; }
    void SetSpawned(const CF::ArrayOfStrings& templates) { m_Spawned = templates; }
    const bool& GetRandomSpawn() const { return m_RandomSpawn; }
    void SetRandomSpawn(const bool& on) { m_RandomSpawn = on; }
    const bool& GetSpawnsScore() const { return m_SpawnsScore; }
    void SetSpawnsScore(const bool& on) { m_SpawnsScore = on; }
    const CharacterScoreType& GetSpawnScoreType() const { return m_SpawnScoreType; }
    void SetSpawnScoreType(const CharacterScoreType& type) { m_SpawnScoreType = type; }
    const bool& GetPlayDamageAnims() const { return m_PlayDamageAnims; }
    void SetPlayDamageAnims(const bool& on) { m_PlayDamageAnims = on; }
    const float& GetInitialWait() const { return m_InitialWait; }
    void SetInitialWait(const float& ms) { m_InitialWait = ms; }
    const std::int32_t& GetSpawnCount() const { return m_SpawnCount; }
    void SetSpawnCount(const std::int32_t& count) { m_SpawnCount = count; }
    const float& GetSpawnFrequency() const { return m_SpawnFrequency; }
    void SetSpawnFrequency(const float& perSecond) { m_SpawnFrequency = perSecond; }
    const float& GetAvoidCollisionDuration() const { return m_AvoidCollisionDuration; }
    void SetAvoidCollisionDuration(const float& ms) { m_AvoidCollisionDuration = ms; }
    const float& GetAnimDamage() const { return m_AnimDamage; }
    void SetAnimDamage(const float& damage) { m_AnimDamage = damage; }
    const Math::Vec2& GetReleaseVelocity() const { return m_ReleaseVelocity; }
    void SetReleaseVelocity(const Math::Vec2& velocity) { m_ReleaseVelocity = velocity; }
    const System::TString& GetUserAnim() const { return m_UserAnim; }
    void SetUserAnim(const System::TString& name) { m_UserAnim = name; }
    const System::TString& GetIdleAnim() const { return m_IdleAnim; }
    void SetIdleAnim(const System::TString& name) { m_IdleAnim = name; }
    const System::TString& GetSpawnStartAnim() const { return m_SpawnStartAnim; }
    void SetSpawnStartAnim(const System::TString& name) { m_SpawnStartAnim = name; }
    const System::TString& GetSpawnAnim() const { return m_SpawnAnim; }
    void SetSpawnAnim(const System::TString& name) { m_SpawnAnim = name; }
    const System::TString& GetSpawnEndAnim() const { return m_SpawnEndAnim; }
    void SetSpawnEndAnim(const System::TString& name) { m_SpawnEndAnim = name; }
    const System::TString& GetVictoryAnim() const { return m_VictoryAnim; }
    void SetVictoryAnim(const System::TString& name) { m_VictoryAnim = name; }
    const System::TString& GetDefeatAnim() const { return m_DefeatAnim; }
    void SetDefeatAnim(const System::TString& name) { m_DefeatAnim = name; }
    const System::TString& GetIdleAddAnim() const { return m_IdleAddAnim; }
    void SetIdleAddAnim(const System::TString& name) { m_IdleAddAnim = name; }
    const bool& GetAddRandomOffset() const { return m_AddRandomOffset; }
    void SetAddRandomOffset(const bool& on) { m_AddRandomOffset = on; }
    const std::int32_t& GetPoiSpawnStartPriority() const { return m_PoiSpawnStartPriority; }
    void SetPoiSpawnStartPriority(const std::int32_t& priority) { m_PoiSpawnStartPriority = priority; }
    const std::int32_t& GetPoiSpawnEndPriority() const { return m_PoiSpawnEndPriority; }
    void SetPoiSpawnEndPriority(const std::int32_t& priority) { m_PoiSpawnEndPriority = priority; }
    const Math::Vec3& GetPoiSpawnPositionOffset() const { return m_PoiSpawnPositionOffset; }
    void SetPoiSpawnPositionOffset(const Math::Vec3& offset) { m_PoiSpawnPositionOffset = offset; }
    const Math::Vec3& GetPoiSpawnLookatOffset() const { return m_PoiSpawnLookatOffset; }
    void SetPoiSpawnLookatOffset(const Math::Vec3& offset) { m_PoiSpawnLookatOffset = offset; }
    const float& GetPoiSpawnFollowDistance() const { return m_PoiSpawnFollowDistance; }
    void SetPoiSpawnFollowDistance(const float& distance) { m_PoiSpawnFollowDistance = distance; }
    const Math::Vec3& GetPoiSpawnFollowPositionOffset() const { return m_PoiSpawnFollowPositionOffset; }
    void SetPoiSpawnFollowPositionOffset(const Math::Vec3& offset)
    {
        m_PoiSpawnFollowPositionOffset = offset;
    }
    const Math::Vec3& GetPoiSpawnFollowLookatOffset() const { return m_PoiSpawnFollowLookatOffset; }
    void SetPoiSpawnFollowLookatOffset(const Math::Vec3& offset) { m_PoiSpawnFollowLookatOffset = offset; }
    const float& GetPoiSpawnElapseTime() const { return m_PoiSpawnElapseTime; }
    void SetPoiSpawnElapseTime(const float& ms) { m_PoiSpawnElapseTime = ms; }

private:
    // The victory or defeat animation when the level has ended so, else the idle one; phase 0.
    void PlayRestingAnimation();
    void StartSpawnCycle();
    void EndSpawning();
    void PlaySpawnFromStart();
    // The spawn node's speed at a timer start: the frequency from 1 up, else 1.
    float TimerSpawnSpeed() const;
    // The spawn animation's length in ms; 0 without one.
    float SpawnLength() const;
    // Forgets the held piece once the entities manager no longer knows it.
    void ForgetLostHeldPiece();
    void Release();
    void CreateNextPiece(const Math::Mat4& at);
    // The loaded call of a created piece; the datum is the spawner's id.
    static void OnPieceLoaded(System::EntityId id, void* data);
    void TakeCreatedPiece(Piece* piece);

    CF::ArrayOfStrings m_Spawned;
    bool m_RandomSpawn = false;
    bool m_SpawnsScore = false;
    CharacterScoreType m_SpawnScoreType = CST_Other;
    bool m_PlayDamageAnims = true;
    float m_InitialWait = 0.0f;
    std::int32_t m_SpawnCount = 8;
    float m_SpawnFrequency = 1.0f;
    float m_AvoidCollisionDuration = 1000.0f;
    float m_AnimDamage = 50.0f;
    Math::Vec2 m_ReleaseVelocity{0.0f, -10.0f};
    System::TString m_UserAnim{"spawn"};
    System::TString m_IdleAnim{"idle"};
    System::TString m_SpawnStartAnim{"spawnstart"};
    System::TString m_SpawnAnim{"spawn_vorn"};
    System::TString m_SpawnEndAnim{"spawnend"};
    System::TString m_VictoryAnim{"victory"};
    System::TString m_DefeatAnim{"defeat"};
    System::TString m_IdleAddAnim;
    bool m_AddRandomOffset = false;
    std::int32_t m_PoiSpawnStartPriority = 2;
    std::int32_t m_PoiSpawnEndPriority = 1;
    Math::Vec3 m_PoiSpawnPositionOffset{20.0f, 0.0f, 30.0f};
    Math::Vec3 m_PoiSpawnLookatOffset{0.0f, -5.0f, 0.0f};
    float m_PoiSpawnFollowDistance = 50.0f;
    Math::Vec3 m_PoiSpawnFollowPositionOffset{-20.0f, 10.0f, 30.0f};
    Math::Vec3 m_PoiSpawnFollowLookatOffset{0.0f, 0.0f, 0.0f};
    float m_PoiSpawnElapseTime = -1.0f;

    System::TString m_NextTemplate;
    float m_RestTimer = 0.0f;
    std::int32_t m_ReleasedCount = 0;
    Phase m_Phase = Resting;
    System::EntityId m_Held = 0;
    Anim::AnimLeafKeyFramedAnimation* m_IdleNode = nullptr;
    Anim::AnimLeafKeyFramedAnimation* m_SpawnStartNode = nullptr;
    Anim::AnimLeafKeyFramedAnimation* m_SpawnNode = nullptr;
    Anim::AnimLeafKeyFramedAnimation* m_SpawnEndNode = nullptr;
    Anim::AnimLeafKeyFramedAnimation* m_DefeatNode = nullptr;
    Anim::AnimLeafKeyFramedAnimation* m_VictoryNode = nullptr;
    Anim::AnimLeafKeyFramedAnimation* m_IdleAddNode = nullptr;
    bool m_MiniLevelStarted = false;
    GroupPointOfInterest m_PointOfInterest;
    System::TVector<std::pair<PieceCreatedCallback, System::EntityId>> m_Listeners;
};

} // namespace Vorn
