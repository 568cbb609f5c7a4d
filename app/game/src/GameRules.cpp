// The rules of a playing level: creature events and the score, the end of the level, mini-levels, the
// messages to every piece, abandoning and the debug words.
#include "CF/ClassFactory.h"
#include "Cam/CameraManager.h"
#include "Entities/EntitiesManager.h"
#include "Entities/MessagesManager.h"
#include "Math/AABB2.h"
#include "Msg/Message.h"
#include "System/Log.h"
#include "Vorn/AutomaticCameraMode.h"
#include "Vorn/DynamicBody.h"
#include "Vorn/Game.h"
#include "Vorn/GameCameraMode.h"
#include "Vorn/ICreature.h"
#include "Vorn/IMiniLevelZone.h"
#include "Vorn/IPieceOwner.h"
#include "Vorn/LevelContext.h"
#include "Vorn/PieceRoles.h"
#include "Vorn/PointOfInterest.h"

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstring>
#include <limits>

#ifndef VORN_WIN_WORD
#error "VORN_WIN_WORD: the build's three-letter debug word that wins a level"
#endif
#ifndef VORN_LOSE_WORD
#error "VORN_LOSE_WORD: the build's five-letter debug word that loses a level"
#endif

namespace Vorn
{

namespace
{

constexpr System::ClassId MiniLevelTriggerClassId = 0x0A5F20DC;
// Milliseconds.
constexpr float CloseUpBlend = 500.0f;
constexpr float AutomaticCameraBlend = 2000.0f;
// The longer delay leaves one second of close-up after its 500 ms blend. Without a victim to show,
// the end comes after half a second.
constexpr float DefeatDelayWithCloseUp = 1500.0f;
constexpr float DefeatDelay = 500.0f;
// Counts of creatures still to come that no target can meet.
constexpr int UnlimitedPending = 999;

// The sizes include the terminating zero, so three letters make 4 and five letters make 6.
static_assert(sizeof(VORN_WIN_WORD) == 4, "the win word has three letters");
static_assert(sizeof(VORN_LOSE_WORD) == 6, "the lose word has five letters");

// A creature event carries its kind as the bits of an integer in the float payload.
std::int32_t KindOf(const Msg::Message& message)
{
    // The payload must be copied bit for bit. Converting the float would give 0, since the bits of
    // the integer 1 read as a float of about 1.4e-45.
    const float payload = message.GetFloatData();
    std::int32_t kind = 0;
    std::memcpy(&kind, &payload, sizeof(kind));
    return kind;
}

// Counts by kind: 1 male, 2 female; other kinds count in neither.
void CountByKind(std::int32_t kind, std::int32_t delta, std::int32_t& males, std::int32_t& females)
{
    if (kind == 1)
        males += delta;
    else if (kind == 2)
        females += delta;
}

IPieceOwner* OwnerOf(const LevelContext* context)
{
    return context ? context->PieceOwner : nullptr;
}

// Null for an entity that is missing or is not a Piece, so the result of a query can be passed in
// directly. The class id is checked first because the static_cast itself verifies nothing.
Piece* PieceOf(Entities::SceneEntity* entity)
{
    if (!entity || !CF::ClassFactory::Inst().InheritsFrom(entity->GetClassId(), Piece::StaticClassId))
        return nullptr;
    return static_cast<Piece*>(entity);
}

// The close-up mode looks at the point from the offsets, blending over half a second.
void CloseUpOn(LevelContext* context, const Math::Vec3& point, const Math::Vec3& positionOffset,
               const Math::Vec3& lookatOffset)
{
    IPieceOwner* owner = OwnerOf(context);
    GameCameraMode* closeUp = owner ? owner->GetZoomCameraMode() : nullptr;
    if (!closeUp)
        return;
    closeUp->SetPosition(point + positionOffset);
    closeUp->SetLookat(point + lookatOffset);
    if (context->Cameras)
        context->Cameras->SetMode(closeUp, CloseUpBlend, true, 1.0f, Cam::CameraManager::DoneDelegate());
}

} // namespace

// ---- messages and creature events

void Game::PostMessage(System::EntityId sender, const Msg::Message& message, float delay)
{
    // By id: a receiver may add or remove pieces while it handles the message.
    System::TVector<System::EntityId> receivers;
    receivers.reserve(m_Pieces.size());
    for (const Piece* piece : m_Pieces)
        receivers.push_back(piece->GetId());
    Entities::MessagesManager& messages = Entities::MessagesManager::Inst();
    for (System::EntityId receiver : receivers)
    {
        // A delayed message is still waiting after this call returns, when the caller's message
        // may be gone, so every receiver gets its own heap copy. Without a delay the caller's
        // message itself is passed on.
        if (delay > 0.0f)
            messages.PostMessage(sender, receiver, new Msg::Message(message), delay, 0.0f, true,
                                 std::numeric_limits<float>::max(), false);
        else
            messages.PostMessage(sender, receiver, &message, 0.0f, 0.0f, false,
                                 std::numeric_limits<float>::max(), false);
    }
}

// Turns creature events into changes of m_Score and then lets UpdateScore judge the result.
// Message types not listed here return early and cause no new judgement.
void Game::ProcessMessage(System::EntityId sender, const Msg::Message& message)
{
    const std::int32_t kind = KindOf(message);
    switch (message.GetType())
    {
    case DiedMessage:
        // A death whose flag is false changes no counter and keeps the last victim, but the score
        // is still judged again below.
        if (message.GetBoolData())
        {
            ++m_Score.Killed;
            --m_Score.Alive;
            CountByKind(kind, -1, m_Score.AliveMales, m_Score.AliveFemales);
            Piece* piece = PieceOf(Entities::EntitiesManager::Inst().QueryEntity(sender));
            const ICreature* creature = AsCreature(piece);
            // Holds an id and not a pointer, so the creature may be gone by the time it is looked
            // up. A lost creature, or a sender that is no creature, stores 0, and a defeat that
            // follows gets no close-up.
            m_LastKilledCreature = creature && !creature->IsLost() ? sender : 0;
        }
        break;
    case SavedMessage:
        ++m_Score.Saved;
        --m_Score.Alive;
        CountByKind(kind, -1, m_Score.AliveMales, m_Score.AliveFemales);
        break;
    case MiniLevelSavedMessage:
        Tprintf("DEBUG> A character has been saved for current minilevel\n");
        // Alive stays unchanged here: a creature saved for the current mini-level still counts as
        // alive until its SavedMessage arrives. The defeat test in UpdateScore relies on this, as
        // it adds Alive but not SavedForCurrent.
        ++m_Score.SavedForCurrent;
        CountByKind(kind, 1, m_Score.MalesSavedForCurrent, m_Score.FemalesSavedForCurrent);
        break;
    case KilledWhileSavedMessage:
        Tprintf("WARNING> A character has been killed while it was saved for current mini level\n");
        // Takes back just the mini-level tally. Killed and Alive change in the DiedMessage case.
        --m_Score.SavedForCurrent;
        CountByKind(kind, -1, m_Score.MalesSavedForCurrent, m_Score.FemalesSavedForCurrent);
        break;
    default:
        return;
    }
    UpdateScore();
}

Piece* Game::GetLastKilledCreature() const
{
    if (m_LastKilledCreature == 0)
        return nullptr;
    return PieceOf(Entities::EntitiesManager::Inst().QueryEntity(m_LastKilledCreature));
}

// ---- score

int Game::GetTargetScore() const
{
    return m_CurrentZone ? m_CurrentZone->GetNumToSave() : 0;
}

int Game::GetTargetMales() const
{
    return m_CurrentZone ? m_CurrentZone->GetNumMaleToSave() : 0;
}

int Game::GetTargetFemales() const
{
    return m_CurrentZone ? m_CurrentZone->GetNumFemaleToSave() : 0;
}

// Judges the current mini-level after a change of score. With the target met, it allows abandoning
// while creatures remain or are pending, otherwise it declares victory on the last mini-level or
// moves to the next. With the target out of reach it declares defeat. In between, play goes on.
void Game::UpdateScore()
{
    const int pending = GetNumPending(0);
    const int pendingMales = GetNumPending(1);
    const int pendingFemales = GetNumPending(2);
    // Worked out afresh on each update, so the permission lapses as soon as its conditions no
    // longer hold.
    m_AbandonAllowed = false;

    // Once an end is reached or pending, later events still change the counters but cannot turn a
    // victory into a defeat or the reverse.
    if (m_EndState == Playing && m_PendingEndState == Playing)
    {
        if (!m_CurrentZone)
        {
            Tprintf("LEVEL DESIGN ERROR> Can't update score because their is no current mini level\n");
        }
        else if (m_CurrentZone->GetNumToSave() <= 0)
        {
            Tprintf("LEVEL DESIGN ERROR> Current mini level has a target score of 0\n");
        }
        else
        {
            const int target = m_CurrentZone->GetNumToSave();
            // The overall target counts creatures saved earlier in the level, while the male and
            // female quotas count the current mini-level alone. With a target of 10, Saved 6 and
            // SavedForCurrent 4 meet it, but a male quota of 2 needs two males among those 4.
            const bool reached = m_Score.Saved + m_Score.SavedForCurrent >= target &&
                                 m_Score.MalesSavedForCurrent >= m_CurrentZone->GetNumMaleToSave() &&
                                 m_Score.FemalesSavedForCurrent >= m_CurrentZone->GetNumFemaleToSave();
            if (reached)
            {
                // m_Score.Alive would not do here, since it includes creatures already saved for
                // this mini-level. CountLivingCreatures leaves out those whose destination is
                // another one.
                if (CountLivingCreatures() != 0 || pending != 0)
                {
                    m_AbandonAllowed = true;
                }
                else if (m_LastMiniLevelId == GetCurrentMiniLevelId())
                {
                    Tprintf("DEBUG> Success!\n");
                    SetPendingEnd(Victory, m_EndDelay);
                    for (Piece* piece : m_Pieces)
                    {
                        Tprintf("Testing Piece 0x%" PRIxPTR "\n", reinterpret_cast<std::uintptr_t>(piece));
                        if (!CF::ClassFactory::Inst().InheritsFrom(piece->GetClassId(),
                                                                   MiniLevelTriggerClassId))
                            continue;
                        CloseUpOn(m_Context, piece->GetWorldPosition(), Math::Vec3(9.0f, 12.0f, 20.0f),
                                  Math::Vec3(9.0f, 4.0f, 0.0f));
                        // One close-up is enough, so the first trigger found ends the search.
                        break;
                    }
                }
                else
                {
                    Tprintf("DEBUG> All characters saved for current minilevel\n");
                    // Cleared before the message goes out: a SavedMessage handled during delivery
                    // would otherwise raise Saved while the same creature still stood in
                    // SavedForCurrent.
                    m_Score.SavedForCurrent = m_Score.MalesSavedForCurrent = m_Score.FemalesSavedForCurrent =
                        0;
                    for (int i = 0; i < MaxCursors; ++i)
                        SetGrabbedPiece(i, nullptr);
                    Msg::Message next(NextMiniLevelMessage);
                    // This must come before ChangeMiniLevel, which overwrites the requested id.
                    // Leaving mini-level 2 sends 2 and then requests 3, or the last id if that is
                    // smaller.
                    next.SetIntData(m_RequestedMiniLevelId);
                    PostMessage(0, next, 0.0f);
                    ChangeMiniLevel(std::min(m_RequestedMiniLevelId + 1, m_LastMiniLevelId));
                }
            }
            else if (m_Score.Saved + AdjustScore(m_Score.Alive + pending) < target ||
                     AdjustScore(m_Score.AliveMales + pendingMales) < m_CurrentZone->GetNumMaleToSave() ||
                     AdjustScore(m_Score.AliveFemales + pendingFemales) < m_CurrentZone->GetNumFemaleToSave())
            {
                // Even saving everyone alive and everyone still to come would fall short. With a
                // target of 10, Saved 3 and an adjusted remainder of 6 give 9, so the level is
                // lost. Missing one of the two quotas in the same way is enough too.
                Tprintf("DEBUG> Game over!\n");
                const Piece* victim = GetLastKilledCreature();
                SetPendingEnd(Defeat, victim ? DefeatDelayWithCloseUp : DefeatDelay);
                if (victim)
                    CloseUpOn(m_Context, victim->GetWorldPosition(), Math::Vec3(6.0f, 3.0f, 25.0f),
                              Math::Vec3(6.0f, 1.0f, 0.0f));
            }
        }
    }

    // The zone may have gone with the steps above (a mini-level change keeps it, a removal does not).
    const int target = m_CurrentZone ? m_CurrentZone->GetNumToSave() : 0;
    Tprintf(
        "DEBUG> score updated : %d killed, %d alive, %d remaining, %d saved, %d saved for current minilevel; "
        "target score of current minilevel is %d (possibility to save %d)\n",
        m_Score.Killed, m_Score.Alive, pending, m_Score.Saved, m_Score.SavedForCurrent, target,
        std::min(UnlimitedPending, m_Score.Saved + AdjustScore(m_Score.Alive + pending)));

    // Called on every score update, whatever its outcome, and not just when a win begins.
    for (auto& entry : m_Callbacks)
        entry.first->OnWinStart();
}

// Adds up the creatures of a kind (0 for both) that bodies can still release in the current
// mini-level. A count of -1 from a body means an unlimited supply and normally yields
// UnlimitedPending.
int Game::GetNumPending(int kind)
{
    const int current = GetCurrentMiniLevelId();
    int sum = 0;
    for (DynamicBody* body : m_DynamicBodies)
    {
        if (sum < 0)
            return UnlimitedPending;
        const int miniLevel = body->GetMiniLevelId();
        // A body with mini-level -1 belongs to none in particular and counts in all of them.
        if (miniLevel != -1 && miniLevel != current)
            continue;
        const int count = body->GetPendingCount(kind);
        if (count != -1)
        {
            sum += count;
            continue;
        }
        // This return also bounds the recursion below: the nested calls ask for kind 1 or 2 and so
        // end here without calling again.
        if (kind != 0)
            return UnlimitedPending;
        // An unlimited source of any kind is unlimited only while both kinds can still come.
        const bool malesCanCome =
            m_Score.AliveMales - m_Score.MalesSavedForCurrent >= 1 || GetNumPending(1) >= 1;
        const bool femalesCanCome =
            m_Score.AliveFemales - m_Score.FemalesSavedForCurrent >= 1 || GetNumPending(2) >= 1;
        // Otherwise the unlimited source adds nothing to the sum. With two males alive, both
        // already saved for this mini-level, and none pending, no male can come, so the source
        // does not keep the level open.
        if (malesCanCome && femalesCanCome)
            return UnlimitedPending;
    }
    return sum < 0 ? UnlimitedPending : sum;
}

// Counts living good creatures that are in the current mini-level and also have it as their
// destination. One already bound for the next does not hold up the end of this one.
int Game::CountLivingCreatures()
{
    const int current = GetCurrentMiniLevelId();
    int count = 0;
    for (DynamicBody* body : m_DynamicBodies)
    {
        if (!body->IsGoodCreature())
            continue;
        const ICreature* creature = AsCreature(body);
        if (creature && creature->IsAlive() && creature->GetDestinationMiniLevelId() == current &&
            body->GetMiniLevelId() == current)
            ++count;
    }
    return count;
}

// ---- end of the level

void Game::OnVictory()
{
    // Held pieces are let go before the end is handled, so no cursor keeps a grip on a piece after
    // play stops.
    for (int i = 0; i < MaxCursors; ++i)
        SetGrabbedPiece(i, nullptr);
    IGame::OnVictory();
    ResetSpeed();
    m_LevelEnded = true;
    PostMessage(0, Msg::Message(SuccessMessage), 0.0f);
}

void Game::OnDefeat()
{
    for (int i = 0; i < MaxCursors; ++i)
        SetGrabbedPiece(i, nullptr);
    IGame::OnDefeat();
    ResetSpeed();
    m_LevelEnded = true;
    PostMessage(0, Msg::Message(GameOverMessage), 0.0f);
}

void Game::KillRemainingCharacters()
{
    // The request is used up even when abandoning is not allowed, so it cannot take effect later
    // by surprise.
    m_AbandonRequested = false;
    if (!m_AbandonAllowed)
        return;
    m_AbandonAllowed = false;
    Tprintf("Killing remaining characters...\n");
    const int current = GetCurrentMiniLevelId();
    // The creatures are gathered first and killed afterwards, because a kill may change
    // m_DynamicBodies while it is being walked.
    System::TVector<ICreature*> doomed;
    for (DynamicBody* body : m_DynamicBodies)
    {
        if (!body->IsGoodCreature() || body->GetMiniLevelId() != current)
            continue;
        ICreature* creature = AsCreature(body);
        if (creature && creature->GetDestinationMiniLevelId() == current)
            doomed.push_back(creature);
    }
    // Forced: a creature a zone protects must not outlive the abandon.
    for (ICreature* creature : doomed)
        creature->Kill(1, "death_blow", true, Math::Vec2(0.0f, 1.0f), true);
}

// The whole word must match. The end is set directly, without looking at the score, and a win
// waits for the same m_EndDelay as an earned victory.
void Game::ProcessCheatCode(const System::TString& word)
{
    std::int32_t state = Playing;
    if (word == VORN_WIN_WORD)
        state = Victory;
    else if (word == VORN_LOSE_WORD)
        state = Defeat;
    else
        return;
    Tprintf("DEBUG> received win cheat code\n");
    SetPendingEnd(state, m_EndDelay);
}

// ---- mini-levels

int Game::GetCurrentMiniLevelId()
{
    return m_CurrentZone ? m_CurrentZone->GetZoneId() : -1;
}

IMiniLevelZone* Game::GetMiniLevelZone(unsigned id)
{
    // A negative id cast to unsigned becomes huge and fails the range check, giving null. A slot
    // within range may be null as well.
    return id < m_MiniLevelZones.size() ? m_MiniLevelZones[id] : nullptr;
}

int Game::GetMiniLevelZoneAt(const Math::Vec2& point)
{
    int found = -1;
    for (std::size_t id = 0; id < m_MiniLevelZones.size(); ++id)
    {
        IMiniLevelZone* zone = m_MiniLevelZones[id];
        if (!zone)
            continue;
        Math::AABB2 rect;
        zone->GetRect(rect, false);
        // The rectangle includes its lower edges and excludes its upper ones, so neighbours do not
        // both claim a shared border. With zones from 0 to 10 and 10 to 20, x = 10 lies in the
        // second.
        if (rect.min.x > point.x || point.x >= rect.max.x || rect.min.y > point.y || point.y >= rect.max.y)
            continue;
        if (found != -1)
            Tprintf("LEVEL DESIGN ERROR> A point is contained in more than one MiniLevelZone\n");
        // Where zones overlap, the one latest in the table wins. With no match the result stays
        // -1.
        found = zone->GetZoneId();
    }
    return found;
}

// Requests a mini-level and prepares the move, but leaves m_CurrentZone alone. The switch happens
// in the next UpdateMiniLevel, and until then GetCurrentMiniLevelId gives the old id.
void Game::ChangeMiniLevel(int id)
{
    m_Score.SavedForCurrent = m_Score.MalesSavedForCurrent = m_Score.FemalesSavedForCurrent = 0;
    if (!m_WaitingForStart)
    {
        // The player has no control from here until StartMiniLevel gives it back.
        m_WaitingForStart = true;
        SetPlayerControl(false);
    }
    if (m_CurrentZone)
    {
        m_CurrentZone->SetActive(false);
        if (id >= 0)
            FrameMiniLevel(id);
        IPieceOwner* owner = OwnerOf(m_Context);
        AutomaticCameraMode* automatic = owner ? owner->GetReplayCameraMode() : nullptr;
        if (automatic)
        {
            automatic->SetExclusiveMode(true);
            Cam::CameraManager* cameras = m_Context->Cameras;
            if (cameras)
            {
                // A pending mode takes precedence over the current one, as it is what the screen
                // is heading for. The automatic camera takes over just from the game camera, so a
                // close-up or other mode is not interrupted.
                Cam::ICameraMode* shown =
                    cameras->GetPendingMode() ? cameras->GetPendingMode() : cameras->GetCurrentMode();
                if (shown && shown == owner->GetGameCameraMode())
                    cameras->SetMode(automatic, AutomaticCameraBlend, true, 1.0f,
                                     Cam::CameraManager::DoneDelegate());
            }
        }
        ResetSpeed();
    }
    Tprintf("DEBUG> Changing current minilevel to %d\n", id);
    m_RequestedMiniLevelId = id;
}

// Carries out the switch that ChangeMiniLevel requested, and tells the callbacks when the game
// starts waiting for the player.
void Game::UpdateMiniLevel()
{
    const bool waitingForPlayer = m_WaitingForStart && m_CheckpointedMiniLevelId == GetCurrentMiniLevelId() &&
                                  m_CurrentZone && m_CurrentZone->IsActive();
    // Acts on changes alone, so OnWaitPlayer comes once per wait and not on each call. The end of
    // a wait resets the flag silently and readies it for the next one.
    if (waitingForPlayer != m_WaitNotified)
    {
        if (waitingForPlayer)
            for (auto& entry : m_Callbacks)
                entry.first->OnWaitPlayer();
        m_WaitNotified = waitingForPlayer;
    }

    if (m_RequestedMiniLevelId == -1 ||
        (m_CurrentZone && m_CurrentZone->GetZoneId() == m_RequestedMiniLevelId))
        return;

    m_CurrentZone = m_RequestedMiniLevelId >= 0
                        ? GetMiniLevelZone(static_cast<unsigned>(m_RequestedMiniLevelId))
                        : nullptr;
    if (!m_CurrentZone)
    {
        Tprintf("LEVEL DESIGN ERROR> No MiniLevelZone with ID %d\n", m_RequestedMiniLevelId);
        // Dropping the request stops the failed lookup and its log line from repeating on later
        // calls.
        m_RequestedMiniLevelId = -1;
    }
    else
    {
        FrameMiniLevel(GetCurrentMiniLevelId());
        // Mini-level 0 is activated at once. For other zones this function leaves activation
        // alone, and the wait above does not begin until the zone is active.
        if (GetCurrentMiniLevelId() == 0)
            m_CurrentZone->SetActive(true);
    }
    // The new zone has its own targets, so the score must be judged against them even though no
    // creature event has arrived.
    UpdateScore();
}

void Game::FrameMiniLevel(int id)
{
    IMiniLevelZone* zone = id >= 0 ? GetMiniLevelZone(static_cast<unsigned>(id)) : nullptr;
    IPieceOwner* owner = OwnerOf(m_Context);
    GameCameraMode* scroll = owner ? owner->GetGameCameraMode() : nullptr;
    if (!zone || !scroll)
        return;
    Math::AABB2 rect;
    zone->GetRect(rect, false);
    scroll->FrameBox(
        Math::AABB(Math::Vec3(rect.min.x, rect.min.y, 0.0f), Math::Vec3(rect.max.x, rect.max.y, 0.0f)));
    // Must follow FrameBox, because the point of interest copies the position and look-at point
    // that the framing has just set.
    if (m_LevelPointOfInterest)
    {
        m_LevelPointOfInterest->SetPosition(scroll->GetPosition(), 0);
        m_LevelPointOfInterest->SetLookat(scroll->GetLookat(), 0);
    }
}

// Ends the wait begun by ChangeMiniLevel. Control is restored before the pieces hear of the start,
// and the message carries the id of the requested mini-level.
void Game::StartMiniLevel()
{
    m_WaitingForStart = false;
    SetPlayerControl(true);
    m_MiniLevelStarted = true;
    Msg::Message start(StartMiniLevelMessage);
    start.SetIntData(m_RequestedMiniLevelId);
    PostMessage(0, start, 0.0f);
}

} // namespace Vorn
