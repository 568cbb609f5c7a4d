/*
 * Releases a set number of pieces, made from templates, at the pace of its spawn animation. After
 * the mini-level's start message, Update begins a cycle when the rest timer runs out or, for a
 * coloured spawner, when its channel is above the threshold. Markers on the animations send labels
 * back to the spawner, and OnSpecial uses them to move through the phases Resting, Opening,
 * Spawning and Closing. The "spawn" marker merely counts and picks a template; ProcessBones then
 * creates the piece at the tag, and the load callback attaches it. The "release" marker lets it
 * go. Pieces are held by id, because they can vanish between these steps.
 */
#include "Vorn/Spawner.h"

#include "Anim/AnimLeafKeyFramedAnimation.h"
#include "CF/ClassFactory.h"
#include "CF/MetaData.h"
#include "Entities/EntitiesManager.h"
#include "Math/Mat4.h"
#include "Msg/Message.h"
#include "New3D/MeshInstance.h"
#include "System/Deterministic.h"
#include "System/FourCC.h"
#include "System/Log.h"
#include "Vorn/IGame.h"
#include "Vorn/LevelContext.h"
#include "Vorn/OwnedLeaf.h"
#include "Vorn/PieceCreation.h"
#include "Vorn/PointOfInterestManager.h"
#include "Vorn/ScriptedActionPlayAnim.h"
#include "Vorn/SoundPlayer.h"
#include "Vorn/VornObject.h"

#include <cstdint>
#include <limits>

namespace Vorn
{

namespace
{

const System::FourCC SpawnTag("SPAW");
// These labels join the markers set in OnInitialized to the branches of OnSpecial.
const System::TString StartSpawnLabel("Startspawn");
const System::TString SpawnLabel("Spawn");
const System::TString ReleaseLabel("Release");
const System::TString SpawnFinishedLabel("Currentspawnfinished");
const System::TString EndSpawnLabel("Endspawn");
// A rest that never runs out, for a frequency of 0 or less (a hand-written file).
constexpr float EndlessRest = std::numeric_limits<float>::max();

// The marker `marker` of the node sends the label to the spawner itself.
void SendAtMarker(Anim::AnimLeafKeyFramedAnimation* node, System::EntityId spawner, const char* marker,
                  const System::TString& label)
{
    // A stage without an animation has no node and so sends no label; the code that would start it
    // has to go on without it.
    if (!node)
        return;
    Msg::Message message(Animated::SpecialMessage);
    message.SetScriptLabel(label);
    node->AddEvent(spawner, message, 0.0f, marker);
}

Animated* AnimatedOrNull(Piece* piece)
{
    // The class is checked through the factory first; null and pieces of other classes both give
    // null.
    if (!piece || !CF::ClassFactory::Inst().InheritsFrom(piece->GetClassId(), Animated::StaticClassId))
        return nullptr;
    return dynamic_cast<Animated*>(piece);
}

Piece* FindSpawnerPiece(System::EntityId id)
{
    // Id 0 stands for no piece and is not looked up.
    return id == 0 ? nullptr : dynamic_cast<Piece*>(Entities::EntitiesManager::Inst().QueryEntity(id));
}

} // namespace

CF_IMPLEMENT_CLASS(Spawner, "Spawner", 1)

void Spawner::Describe(CF::ClassBuilder<Spawner>& c)
{
    using S = Spawner;
    c.Property<CF::PRT_PropContainer>("Spawned", &S::GetSpawned, &S::SetSpawned);
    c.Property<CF::PRT_Bool>("RandomSpawn", &S::GetRandomSpawn, &S::SetRandomSpawn, false);
    c.Property<CF::PRT_Bool>("SpawnsScore", &S::GetSpawnsScore, &S::SetSpawnsScore, false);
    c.Property<CF::PRT_Enum>("SpawnScoreType", &S::GetSpawnScoreType, &S::SetSpawnScoreType, CST_Other)
        .AddMeta<CF::MetaEnumId>(CharacterScoreTypeEnumId);
    c.Property<CF::PRT_Bool>("PlayDamageAnims", &S::GetPlayDamageAnims, &S::SetPlayDamageAnims, true);
    c.Property<CF::PRT_Float>("InitialWait", &S::GetInitialWait, &S::SetInitialWait, 0.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 10000.0f)
        .AddMeta<CF::MetaEditable>(System::TString("editable"), System::TString("#props:ACTIONDELAYNAME"))
        .AddMeta<CF::MetaEditable>(System::TString("simpleproperty"), System::TString("false"));
    c.Property<CF::PRT_Int>("SpawnCount", &S::GetSpawnCount, &S::SetSpawnCount, 8)
        .AddMeta<CF::MetaMinMaxInt>(1, 32)
        .AddMeta<CF::MetaEditable>(System::TString("editable"), System::TString("#props:SPAWNCOUNTNAME"))
        .AddMeta<CF::MetaEditable>(System::TString("displayvalue"), System::TString("true"));
    c.Property<CF::PRT_Float>("SpawnFrequency", &S::GetSpawnFrequency, &S::SetSpawnFrequency, 1.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.05f, 2.0f)
        .AddMeta<CF::MetaEditable>(System::TString("editable"), System::TString("#props:SPAWNFREQNAME"));
    c.Property<CF::PRT_Float>("AvoidCollisionDuration", &S::GetAvoidCollisionDuration,
                              &S::SetAvoidCollisionDuration, 1000.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 10000.0f);
    c.Property<CF::PRT_Float>("AnimDamage", &S::GetAnimDamage, &S::SetAnimDamage, 50.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 1000.0f);
    c.Property<CF::PRT_Vec2>("ReleaseVelocity", &S::GetReleaseVelocity, &S::SetReleaseVelocity,
                             Math::Vec2(0.0f, -10.0f))
        .AddMeta<CF::MetaMinMaxVec2>(Math::Vec2::Min, Math::Vec2::Max);
    c.Property<CF::PRT_String>("UserAnim", &S::GetUserAnim, &S::SetUserAnim, System::TString("spawn"));
    c.Property<CF::PRT_String>("IdleAnim", &S::GetIdleAnim, &S::SetIdleAnim, System::TString("idle"));
    c.Property<CF::PRT_String>("SpawnStartAnim", &S::GetSpawnStartAnim, &S::SetSpawnStartAnim,
                               System::TString("spawnstart"));
    c.Property<CF::PRT_String>("SpawnAnim", &S::GetSpawnAnim, &S::SetSpawnAnim,
                               System::TString("spawn_vorn"));
    c.Property<CF::PRT_String>("SpawnEndAnim", &S::GetSpawnEndAnim, &S::SetSpawnEndAnim,
                               System::TString("spawnend"));
    c.Property<CF::PRT_String>("VictoryAnim", &S::GetVictoryAnim, &S::SetVictoryAnim,
                               System::TString("victory"));
    c.Property<CF::PRT_String>("DefeatAnim", &S::GetDefeatAnim, &S::SetDefeatAnim, System::TString("defeat"));
    c.Property<CF::PRT_String>("IdleAddAnim", &S::GetIdleAddAnim, &S::SetIdleAddAnim);
    c.Property<CF::PRT_Bool>("AddRandomOffset", &S::GetAddRandomOffset, &S::SetAddRandomOffset, false);
    c.Property<CF::PRT_Int>("PoiSpawnStartPriority", &S::GetPoiSpawnStartPriority,
                            &S::SetPoiSpawnStartPriority, 2)
        .AddMeta<CF::MetaMinMaxInt>(1, 100);
    c.Property<CF::PRT_Int>("PoiSpawnEndPriority", &S::GetPoiSpawnEndPriority, &S::SetPoiSpawnEndPriority, 1)
        .AddMeta<CF::MetaMinMaxInt>(1, 100);
    c.Property<CF::PRT_Vec3>("PoiSpawnPositionOffset", &S::GetPoiSpawnPositionOffset,
                             &S::SetPoiSpawnPositionOffset, Math::Vec3(20.0f, 0.0f, 30.0f))
        .AddMeta<CF::MetaMinMaxVec3>(Math::Vec3::Min, Math::Vec3::Max);
    c.Property<CF::PRT_Vec3>("PoiSpawnLookatOffset", &S::GetPoiSpawnLookatOffset, &S::SetPoiSpawnLookatOffset,
                             Math::Vec3(0.0f, -5.0f, 0.0f))
        .AddMeta<CF::MetaMinMaxVec3>(Math::Vec3::Min, Math::Vec3::Max);
    c.Property<CF::PRT_Float>("PoiSpawnFollowDistance", &S::GetPoiSpawnFollowDistance,
                              &S::SetPoiSpawnFollowDistance, 50.0f)
        .AddMeta<CF::MetaMinMaxFloat>(-1.0f, std::numeric_limits<float>::max());
    c.Property<CF::PRT_Vec3>("PoiSpawnFollowPositionOffset", &S::GetPoiSpawnFollowPositionOffset,
                             &S::SetPoiSpawnFollowPositionOffset, Math::Vec3(-20.0f, 10.0f, 30.0f))
        .AddMeta<CF::MetaMinMaxVec3>(Math::Vec3::Min, Math::Vec3::Max);
    c.Property<CF::PRT_Vec3>("PoiSpawnFollowLookatOffset", &S::GetPoiSpawnFollowLookatOffset,
                             &S::SetPoiSpawnFollowLookatOffset, Math::Vec3(0.0f, 0.0f, 0.0f))
        .AddMeta<CF::MetaMinMaxVec3>(Math::Vec3::Min, Math::Vec3::Max);
    c.Property<CF::PRT_Float>("PoiSpawnElapseTime", &S::GetPoiSpawnElapseTime, &S::SetPoiSpawnElapseTime,
                              -1.0f)
        .AddMeta<CF::MetaMinMaxFloat>(-1.0f, 20000.0f);
    c.Response(SpecialMessage, &S::OnSpecial, "OnSpecial");
    c.Response(TouchEvent, &S::OnSpawnerTouch, "OnTouch");
    c.Response(SuccessMessage, &S::OnGameFinished, "OnSuccess");
    c.Response(GameOverMessage, &S::OnGameFinished, "OnGameOver");
    c.Response(StartMiniLevelMessage, &S::OnStartMiniLevel, "OnStartMiniLevel");
}

void Spawner::AddCreationCallback(PieceCreatedCallback callback, System::EntityId listener)
{
    // Listeners are appended without a check for duplicates, so one added twice is called twice
    // for a piece.
    m_Listeners.emplace_back(callback, listener);
}

int Spawner::GetPendingCount(int kind)
{
    // A spawner that does not score counts as having nothing pending, as does one asked about
    // another type. Otherwise 8 to spawn with 3 counted gives 5. The count rises at the "spawn"
    // marker, before the piece exists.
    if (!m_SpawnsScore || (kind != CST_All && kind != m_SpawnScoreType))
        return 0;
    return m_SpawnCount - m_ReleasedCount;
}

// ---- set-up

void Spawner::OnInitialized()
{
    Colored::OnInitialized();
    Anim::AnimGroup* group = GetAnimGroupPtr();
    m_IdleNode = NewLeafUnlessEmpty(group, m_IdleAnim);
    m_IdleAddNode = NewLeafUnlessEmpty(group, m_IdleAddAnim);
    m_SpawnStartNode = NewLeafUnlessEmpty(group, m_SpawnStartAnim);
    m_VictoryNode = NewLeafUnlessEmpty(group, m_VictoryAnim);
    m_DefeatNode = NewLeafUnlessEmpty(group, m_DefeatAnim);
    // Made without the check for an empty name that the other nodes get, because the whole cycle
    // runs on this one. Update does nothing without it.
    m_SpawnNode = new Anim::AnimLeafKeyFramedAnimation(group, m_SpawnAnim, false);
    m_SpawnEndNode = NewLeafUnlessEmpty(group, m_SpawnEndAnim);
    const System::EntityId self = GetId();
    // Each end marker leads to the next step: the opening's end starts the spawn animation, the
    // spawn animation's end decides between resting and closing, and the closing's end returns to
    // rest.
    SendAtMarker(m_SpawnStartNode, self, Anim::IAnimNode::EventAnimationEnd, StartSpawnLabel);
    SendAtMarker(m_SpawnNode, self, "spawn", SpawnLabel);
    SendAtMarker(m_SpawnNode, self, "release", ReleaseLabel);
    SendAtMarker(m_SpawnNode, self, Anim::IAnimNode::EventAnimationEnd, SpawnFinishedLabel);
    SendAtMarker(m_SpawnEndNode, self, Anim::IAnimNode::EventAnimationEnd, EndSpawnLabel);
    m_MiniLevelStarted = false;
}

void Spawner::OnDestructed()
{
    // The list holds the addresses of the members, so the helper works on the members themselves
    // and not on copies. A node added in OnInitialized has to be added here too.
    for (Anim::AnimLeafKeyFramedAnimation** node :
         {&m_IdleNode, &m_SpawnStartNode, &m_SpawnNode, &m_SpawnEndNode, &m_DefeatNode, &m_VictoryNode,
          &m_IdleAddNode})
        DeleteLeafUnlessHeld(*node);
    Colored::OnDestructed();
}

void Spawner::OnGameStart(IPhysicsWorld* world)
{
    Triggerable::OnGameStart(world);
    // A random starting point keeps several spawners from idling in step. It comes from the
    // deterministic generator, so the draw is part of the repeatable sequence.
    if (m_IdleNode)
        m_IdleNode->SetNormalizedTime(System::Deterministic::RandFloat(), 0.0f);
    // The first rest is the initial wait; later ones come from the frequency. Update counts it
    // down once the mini-level has started.
    m_RestTimer = m_InitialWait;
    if (m_SpawnNode)
        m_SpawnNode->SetSpeed(TimerSpawnSpeed());
    PlayRestingAnimation();
    if (m_IdleAddNode)
        PlayOnMainBlender(m_IdleAddNode, 0.0f);
}

// ---- play

float Spawner::TimerSpawnSpeed() const
{
    // From 1 upwards the frequency speeds up the animation itself, so 2 plays it at double speed.
    // Below 1 the animation keeps its normal speed and the rest timer adds the delay, so 0.5 still
    // gives 1.
    return m_SpawnFrequency >= 1.0f ? m_SpawnFrequency : 1.0f;
}

float Spawner::SpawnLength() const
{
    return m_SpawnNode ? m_SpawnNode->GetLength() : 0.0f;
}

void Spawner::Update(float dt)
{
    Triggerable::Update(dt);
    m_PointOfInterest.Update(dt);
    // The point of interest is updated above this test, so it runs on even while no spawning is
    // allowed.
    if (!IsInGame() || !m_MiniLevelStarted || !IsInPlayedMiniLevel() || !m_SpawnNode)
        return;
    // A coloured spawner is driven by its channel and leaves before the timer code below.
    if (GetColorIndex() > 0)
    {
        const float value = GetChannelValue();
        // A cycle under way is not cut off here: it plays on, and OnSpecial closes it when the
        // animation ends.
        if (value <= TriggerThreshold)
            return;
        // A spawn animation without length cannot set a pace: it runs at its own.
        const float length = SpawnLength();
        m_SpawnNode->SetSpeed(length > 0.0f ? value * m_SpawnFrequency * 1000.0f / length : 1.0f);
        if (m_ReleasedCount < m_SpawnCount && m_Phase == Resting)
            StartSpawnCycle();
        return;
    }
    // The timer runs while resting and with pieces left, so the time spent in a cycle is not taken
    // off the rest.
    if (m_Phase != Resting || m_ReleasedCount >= m_SpawnCount)
        return;
    m_RestTimer -= dt;
    if (m_RestTimer > 0.0f)
        return;
    // Needed for each cycle, since OnSpecial sets the speed to 0 when it goes to rest between two
    // pieces.
    m_SpawnNode->SetSpeed(TimerSpawnSpeed());
    StartSpawnCycle();
    // Provisional value, 2000 at a frequency of 0.5; the "Spawn" label replaces it during the
    // cycle.
    m_RestTimer = m_SpawnFrequency > 0.0f ? 1000.0f / m_SpawnFrequency : EndlessRest;
}

void Spawner::StartSpawnCycle()
{
    const std::int32_t priority = m_PointOfInterest.GetPriority();
    // The end priority marks a point of interest left over from a finished run. If both priorities
    // are equal this cannot be told, so it is not set up again. With the defaults 2 and 1, the
    // first cycle sets it up, later cycles of the run leave it alone, and a cycle after
    // EndSpawning sets it up anew.
    const bool ending = priority == m_PoiSpawnEndPriority && m_PoiSpawnEndPriority != m_PoiSpawnStartPriority;
    if ((priority == -1 || ending) && PointOfInterestManager::Inst())
        m_PointOfInterest.Init(static_cast<std::uint32_t>(m_PoiSpawnStartPriority), GetId(),
                               m_PoiSpawnPositionOffset, m_PoiSpawnLookatOffset, m_PoiSpawnFollowDistance,
                               m_PoiSpawnFollowPositionOffset, m_PoiSpawnFollowLookatOffset);
    // Renewed at each cycle; the default of -1 leaves the remaining time alone.
    if (m_PoiSpawnElapseTime > 0.0f)
        m_PointOfInterest.SetRemainingTime(m_PoiSpawnElapseTime);
    // With an opening animation the cycle stops here in Opening, and its end marker carries it on
    // through OnSpecial. Without one, spawning starts at once.
    if (m_SpawnStartNode && m_Phase == Resting)
    {
        PlayAnimation(m_SpawnStartNode, 1.0f, 1.0f);
        m_Phase = Opening;
        return;
    }
    m_Phase = Spawning;
    PlaySpawnFromStart();
}

void Spawner::PlaySpawnFromStart()
{
    // The same node serves each cycle, so it has to go back to its start for the "spawn" and
    // "release" markers to be passed again.
    m_SpawnNode->Rewind();
    PlayAnimation(m_SpawnNode, 1.0f, 1.0f);
}

void Spawner::EndSpawning()
{
    if (m_SpawnEndNode)
    {
        PlaySound("closing", SG_Decoration);
        PlayAnimation(m_SpawnEndNode, 1.0f, 1.0f);
        m_Phase = Closing;
    }
    else
    {
        PlayRestingAnimation();
    }
    // Lowers the interest now that nothing more is coming, and is the mark by which
    // StartSpawnCycle knows the run has ended.
    m_PointOfInterest.SetPriority(static_cast<std::uint32_t>(m_PoiSpawnEndPriority));
}

// Picks the victory or defeat animation if the game has ended that way and the node exists, and
// idle otherwise; without a game it counts as still playing. It also sets the phase to Resting, so
// calling it in mid-cycle ends that cycle.
void Spawner::PlayRestingAnimation()
{
    IGame* game = GetGame();
    const std::int32_t end = game ? game->GetEndState() : IGame::Playing;
    if (m_VictoryNode && end == IGame::Victory)
        PlayAnimation(m_VictoryNode, 1.0f, 1.0f);
    else if (m_DefeatNode && end == IGame::Defeat)
        PlayAnimation(m_DefeatNode, 1.0f, 1.0f);
    else
        PlayAnimation(m_IdleNode, 1.0f, 1.0f);
    m_Phase = Resting;
}

// The held piece can be removed from outside while it is still attached. Clearing the id keeps a
// lost piece from being taken for one in hand.
void Spawner::ForgetLostHeldPiece()
{
    if (m_Held != 0 && !Entities::EntitiesManager::Inst().QueryEntity(m_Held))
        m_Held = 0;
}

// ---- messages

void Spawner::OnSpecial(System::EntityId /*sender*/, const Msg::Message& message)
{
    ForgetLostHeldPiece();
    const System::TString& label = message.GetScriptLabel();
    if (label == StartSpawnLabel)
    {
        PlaySound("opening", SG_Decoration);
        m_Phase = Spawning;
        PlaySpawnFromStart();
    }
    else if (label == SpawnLabel && m_Phase == Spawning)
    {
        // Counted at the marker, before it is known whether a piece can be made, so an empty list
        // or a missing template still uses up one of the count.
        ++m_ReleasedCount;
        // Counted down after the return to rest: a length of 800 at a frequency of 0.5 gives 1600.
        m_RestTimer = m_SpawnFrequency > 0.0f ? SpawnLength() / m_SpawnFrequency : EndlessRest;
        const System::TVector<System::TString>& templates = m_Spawned.GetElements();
        if (!templates.empty())
        {
            // In turn unless random: the count has already gone up, hence the - 1. With three
            // templates the first four releases take 0, 1, 2 and 0 again.
            const std::size_t pick = m_RandomSpawn
                                         ? System::Deterministic::Rand() % templates.size()
                                         : static_cast<std::size_t>(m_ReleasedCount - 1) % templates.size();
            // Only noted here; ProcessBones creates the piece, because the tag's place can be read
            // from the pose there.
            m_NextTemplate = templates[pick];
        }
    }
    else if (label == ReleaseLabel && m_Phase == Spawning && m_Held != 0)
    {
        Release();
    }
    else if (label == SpawnFinishedLabel)
    {
        // Closes when the count is used up or a coloured spawner's channel has dropped to the
        // threshold. If neither holds and the frequency is 1 or more, the phase stays Spawning, so
        // a further pass of the animation brings the next piece without a rest.
        if (m_Phase == Spawning &&
            (m_ReleasedCount >= m_SpawnCount || (GetColorIndex() > 0 && !IsChannelAbove(TriggerThreshold))))
        {
            EndSpawning();
        }
        else if (m_SpawnFrequency < 1.0f)
        {
            // The rest timer set at "Spawn" counts the pause before the next release.
            m_SpawnNode->SetSpeed(0.0f);
            PlayRestingAnimation();
        }
    }
    else if (label == EndSpawnLabel)
    {
        PlayRestingAnimation();
    }
}

void Spawner::OnSpawnerTouch(System::EntityId /*sender*/, const Msg::Message& /*message*/)
{
    // The spawner has no touch reaction of its own; this entry takes the place of the animated piece's.
}

void Spawner::OnGameFinished(System::EntityId /*sender*/, const Msg::Message& /*message*/)
{
    // With a piece in hand the cycle goes on, so that the "release" marker can still let it go.
    if (m_Held == 0)
        PlayRestingAnimation();
}

void Spawner::OnStartMiniLevel(System::EntityId /*sender*/, const Msg::Message& message)
{
    // The message carries the id of the mini-level that starts; those meant for other mini-levels
    // are ignored.
    if (message.GetIntData() == GetMiniLevelId())
        m_MiniLevelStarted = true;
}

void Spawner::OnScriptedActionStarted(IScriptedAction* /*action*/)
{
    // Clears the spawner's own animation for the scripted action; OnScriptedActionEnded brings
    // back the resting one.
    PlayAnimation(nullptr, 1.0f, 1.0f);
}

void Spawner::OnScriptedActionEnded(IScriptedAction* /*action*/)
{
    if (m_Phase == Resting)
        PlayRestingAnimation();
}

// ---- the pieces

void Spawner::Release()
{
    Animated* held = AnimatedOrNull(FindSpawnerPiece(m_Held));
    // Cleared before the test, so that an id whose piece is gone is forgotten as well.
    m_Held = 0;
    if (!held)
        return;
    // With the state switched the piece leaves "parented" for "falling".
    held->AttachToParent(0, true);
    // The piece starts out at the spawner, so collisions between the two are put off while it
    // leaves.
    held->SetAvoidCollision(GetId(), m_AvoidCollisionDuration);
    // The release velocity is given in the spawner's own space: the default (0, -10) becomes (0,
    // 10) for a spawner turned upside down.
    const Math::Vec3 velocity =
        GetConcatTransform().RotateVector(Math::Vec3(m_ReleaseVelocity.x, m_ReleaseVelocity.y, 0.0f));
    held->SetLinearVelocity(Math::Vec2(velocity.x, velocity.y), PR_None);
    if (m_AddRandomOffset)
    {
        if (VornObject* body = held->GetMainObject())
        {
            // Centred on zero: a draw of 0.8 moves the piece by 0.3, one of 0.2 by -0.3. Two
            // separate statements fix the order of the draws, which the arguments of a single call
            // would not.
            const float dx = System::Deterministic::RandFloat() - 0.5f;
            const float dy = System::Deterministic::RandFloat() - 0.5f;
            body->SetPosition(body->GetPosition() + Math::Vec2(dx, dy));
        }
    }
}

void Spawner::ProcessBones(Anim::AnimationBuffer* pose, const JointMask& /*mask*/, float /*dt*/)
{
    ForgetLostHeldPiece();
    const New3D::MeshInstance* model = GetModel().Get();
    if (Piece* held = FindSpawnerPiece(m_Held))
    {
        // The held piece is the spawner's child: the tag in the spawner's own space is its place.
        Math::Mat4 tag = Math::Mat4::Identity;
        // Without a model the tag stays the identity, which puts the piece at the spawner's
        // origin.
        if (model)
            model->EvaluateTagBeforePrepare(SpawnTag, pose, Math::Mat4::Identity, &tag);
        held->SetTransform(tag);
    }
    if (!m_NextTemplate.empty())
    {
        // A new piece is not a child yet, so its place is needed in world space; without a model
        // it is the spawner's own place.
        Math::Mat4 at = GetConcatTransform();
        if (model)
            model->EvaluateTagBeforePrepare(SpawnTag, pose, GetConcatTransform(), &at);
        CreateNextPiece(at);
    }
}

void Spawner::CreateNextPiece(const Math::Mat4& at)
{
    // The name is copied and cleared before the attempt, so a missing template is reported once
    // and not tried again at the next pose.
    const System::TString name = m_NextTemplate;
    m_NextTemplate.clear();
    LevelContext* context = GetContext();
    Piece* piece =
        SpawnFromTemplate(context ? context->PieceOwner : nullptr, name, at, context, &OnPieceLoaded,
                          reinterpret_cast<void*>(static_cast<std::uintptr_t>(GetId())));
    if (!piece)
    {
        Tprintf("LEVEL DESIGN ERROR> Spawner 0x%08X: no template '%s' to spawn\n",
                static_cast<unsigned>(GetId()), name.c_str());
        return;
    }
    PlaySound("spawns", SG_Last);
}

// The datum is the spawner's id, not its address: the spawner may be gone before its piece loads, and the
// piece then stays free.
void Spawner::OnPieceLoaded(System::EntityId id, void* data)
{
    const auto spawnerId = static_cast<System::EntityId>(reinterpret_cast<std::uintptr_t>(data));
    Piece* spawner = FindSpawnerPiece(spawnerId);
    Piece* piece = FindSpawnerPiece(id);
    // Either piece may be gone by now, and the id must still belong to a Spawner. This check is
    // what allows the static_cast below.
    if (!spawner || !piece || !CF::ClassFactory::Inst().InheritsFrom(spawner->GetClassId(), StaticClassId))
        return;
    static_cast<Spawner*>(spawner)->TakeCreatedPiece(piece);
}

void Spawner::TakeCreatedPiece(Piece* piece)
{
    // Only an animated piece can ride the tag; any other is let go where it was made.
    if (Animated* animated = AnimatedOrNull(piece))
    {
        // From here on ProcessBones moves the piece with the tag until Release detaches it.
        animated->AttachToParent(GetId(), true);
        m_Held = piece->GetId();
        if (animated->GetUsesAnimations())
        {
            auto* action = new ScriptedActionPlayAnim(m_UserAnim, false, 1.0f);
            animated->SetScriptedAction(action, false);
            action->RestoreMoveAnimation();
        }
    }
    // Listeners hear of pieces that could not be attached too, and of attached ones after the
    // attachment. A callback must not add listeners, as that would change the list during this
    // loop.
    for (const auto& [callback, listener] : m_Listeners)
        callback(this, piece, listener);
    m_PointOfInterest.AddEntity(piece->GetId());
}

} // namespace Vorn
