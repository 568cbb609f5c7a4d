// The level and death events with the real mini-level zone and the real creature, on the level kit and in
// the real game: a level event fires as its zone is switched on and off or as play starts, a death event
// as a watched creature dies or a watched piece goes; only copies (the pieces of a level) and pieces
// started in play take part.
#include "Entities/EntitiesManager.h"
#include "Entities/FSM.h"
#include "Msg/Message.h"
#include "TestSupport/LogCapture.h"
#include "Vorn/Character.h"
#include "Vorn/Enumerations.h"
#include "Vorn/Game.h"
#include "Vorn/MiniLevelZone.h"
#include "Vorn/MoveState.h"
#include "Vorn/PieceSkin.h"
#include "Vorn/SEDeath.h"
#include "Vorn/SELevel.h"
#include "support/LevelBuilder.h"
#include "support/LevelPlay.h"
#include "support/ScriptKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace ScriptLevelEventTests
{

using ScriptTest::RecordingAction;
using ScriptTest::ScriptScene;
using Vorn::SEDeath;
using Vorn::SELevel;

constexpr System::EntityId FirstEvent = 0x5C530001;
constexpr System::EntityId Target = 0x5C530010;
constexpr System::EntityId Counting = 0x5C530011;
constexpr System::EntityId FirstZone = 0x5C530020;
constexpr System::EntityId FirstCreature = 0x5C530030;
constexpr System::EntityId FirstCrate = 0x5C530040;
constexpr System::EntityId Creator = 0x5C530050;

// An action that notes, at each execution, how many deaths its game had counted.
class KilledCountAction : public Vorn::ScriptAction
{
    CF_DECLARE_CLASS(KilledCountAction, Vorn::ScriptAction, 0x7E57C5A1)
public:
    void Execute(Vorn::ScriptPiece* source) override
    {
        Vorn::ScriptAction::Execute(source);
        Vorn::Game* game = GetGame() ? GetGame()->GetGame() : nullptr;
        Seen.push_back(game ? game->GetNumKilled() : -1);
    }

    std::vector<int> Seen;
};

CF_IMPLEMENT_CLASS(KilledCountAction, "KilledCountAction", 1)

void KilledCountAction::Describe(CF::ClassBuilder<KilledCountAction>&) {}

// The real zone and creature take their class ids before the kit's stand-ins can.
struct RealClasses
{
    RealClasses()
    {
        Vorn::RegisterEnumerations();
        Vorn::RegisterPieceSkinEnum();
        Entities::FSM::RegClass();
        Vorn::MoveState::RegClass();
        Vorn::Character::RegClass();
        Vorn::MiniLevelZone::RegClass();
        KilledCountAction::RegClass();
    }
};

Vorn::MiniLevelZone* NewZone(int miniLevelId)
{
    auto* zone = static_cast<Vorn::MiniLevelZone*>(Vorn::MiniLevelZone::Inst());
    zone->SetMiniLevelId(miniLevelId);
    zone->SetWidth(200.0f);
    zone->SetHeight(100.0f);
    return zone;
}

// Zone 0 round a creature on the ground.
void BuildZoneLevel(GameTest::LevelBuilder& builder)
{
    builder.AddGround(0x5C53F001, {{-100, 0, 0}, {0, 0, 0}, {100, 0, 0}});
    builder.AddPiece(NewZone(0), FirstZone, Math::Vec2(-100.0f, -50.0f));
    builder.AddCharacter(FirstCreature, Math::Vec2(-10.0f, 1.5f), Vorn::CG_Male);
    builder.Flush();
}

class ScriptLevelEventTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_Scene.Ok()); }

    template <class T> static T& Find(System::EntityId id)
    {
        return *static_cast<T*>(Entities::EntitiesManager::Inst().QueryEntity(id));
    }
    Vorn::MiniLevelZone& AddZonePiece(int k, int miniLevelId)
    {
        return m_Scene.Add<Vorn::MiniLevelZone>(
            FirstZone + static_cast<System::EntityId>(k), Math::Vec2(0.0f, 0.0f),
            [miniLevelId](Vorn::MiniLevelZone& zone) { zone.SetMiniLevelId(miniLevelId); });
    }
    // A level event (a copy, as a level's) on the zones, firing the target.
    SELevel& AddLevelEvent(int k, bool onBegin, bool onEnd, std::vector<Vorn::Piece*> zones)
    {
        auto& event = m_Scene.AddCopy<SELevel>(FirstEvent + static_cast<System::EntityId>(k));
        event.SetTriggerOnBegin(onBegin);
        event.SetTriggerOnEnd(onEnd);
        for (Vorn::Piece* zone : zones)
            event.Link(zone);
        event.Link(&Recorder());
        return event;
    }
    RecordingAction& Recorder()
    {
        if (auto* found =
                static_cast<RecordingAction*>(Entities::EntitiesManager::Inst().QueryEntity(Target)))
            return *found;
        return m_Scene.Add<RecordingAction>(Target);
    }
    std::vector<Vorn::ScriptPiece*> Sources()
    {
        std::vector<Vorn::ScriptPiece*> sources;
        for (const RecordingAction::Run& run : Recorder().Runs)
            sources.push_back(run.Source);
        return sources;
    }

    RealClasses m_Classes;
    ScriptScene m_Scene;
};

TEST_F(ScriptLevelEventTest, ALevelEventFiresAsItsFlagsSayWhenItsZoneIsSwitchedOnAndOff)
{
    const struct
    {
        bool OnBegin;
        bool OnEnd;
        std::size_t FiredOn;
        std::size_t FiredOff;
    } rows[] = {{true, true, 1, 1}, {true, false, 1, 0}, {false, true, 0, 1}, {false, false, 0, 0}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.OnBegin << row.OnEnd);
        Vorn::MiniLevelZone& zone = AddZonePiece(0, 3);
        SELevel& event = AddLevelEvent(0, row.OnBegin, row.OnEnd, {&zone});
        EXPECT_EQ(event.GetMiniLevelId(), 3);
        zone.SetActive(true);
        zone.SetActive(true);
        EXPECT_EQ(Recorder().Runs.size(), row.FiredOn) << "a zone reports being switched on once";
        zone.SetActive(false);
        zone.SetActive(false);
        zone.SetActive(true);
        EXPECT_EQ(Recorder().Runs.size(), row.FiredOn + row.FiredOff) << "and off once, for good";
        for (System::EntityId id : {FirstZone, FirstEvent, Target})
            m_Scene.Release(id);
    }
}

TEST_F(ScriptLevelEventTest, EventsOnOneZoneFireInCreationOrderAndOnlyTheFirstZoneCounts)
{
    Vorn::MiniLevelZone& first = AddZonePiece(0, 1);
    Vorn::MiniLevelZone& second = AddZonePiece(1, 2);
    SELevel& one = AddLevelEvent(0, true, false, {&first, &second});
    SELevel& two = AddLevelEvent(1, true, false, {&first});
    second.SetActive(true);
    EXPECT_TRUE(Recorder().Runs.empty()) << "the second zone is ignored";
    first.SetActive(true);
    EXPECT_EQ(Sources(), std::vector<Vorn::ScriptPiece*>({&one, &two}));
}

TEST_F(ScriptLevelEventTest, AnEventWithoutALiveZoneMatchesMinusOneOnly)
{
    Vorn::MiniLevelZone& zone = AddZonePiece(0, 0);
    SELevel& event = AddLevelEvent(0, true, true, {&zone});
    m_Scene.Release(FirstZone);
    EXPECT_EQ(event.GetMiniLevelId(), -1);
    SELevel::OnMiniLevelChanged(0, true);
    EXPECT_TRUE(Recorder().Runs.empty());
    SELevel::OnMiniLevelChanged(-1, true);
    SELevel::OnMiniLevelChanged(-1, false);
    EXPECT_EQ(Recorder().Runs.size(), 2u);
    // A relationship that is no zone reads as none: only zones are accepted.
    m_Scene.AddCrate(FirstCrate);
    event.Link(&Find<Vorn::Piece>(FirstCrate));
    EXPECT_TRUE(event.GetRelationshipIds().empty());
}

TEST_F(ScriptLevelEventTest, TheStartOfPlayFiresTheEventsWaitingForItsMiniLevel)
{
    Vorn::MiniLevelZone& zone = AddZonePiece(0, 4);
    SELevel& onPlay = AddLevelEvent(0, false, false, {&zone});
    onPlay.SetTriggerOnPlay(true);
    AddLevelEvent(1, false, false, {&zone});
    Msg::Message start;
    start.SetType(Vorn::Game::StartMiniLevelMessage);
    for (int id : {3, 4})
    {
        start.SetIntData(id);
        for (System::EntityId event : {FirstEvent, FirstEvent + 1})
            Find<SELevel>(event).ProcessMessage(0, start);
    }
    EXPECT_EQ(Sources(), std::vector<Vorn::ScriptPiece*>({&onPlay}));
}

TEST_F(ScriptLevelEventTest, OnlyCopiesAndEventsStartedInPlayAreListedAndADestroyedOneLeaves)
{
    Vorn::MiniLevelZone& zone = AddZonePiece(0, 0);
    auto& prototype = m_Scene.Add<SELevel>(FirstEvent);
    prototype.Link(&zone);
    prototype.Link(&Recorder());
    const auto listed = [](SELevel* event)
    {
        const auto& list = SELevel::GetInstances();
        return std::count(list.begin(), list.end(), event);
    };
    EXPECT_EQ(listed(&prototype), 0);
    SELevel::OnMiniLevelChanged(0, true);
    EXPECT_TRUE(Recorder().Runs.empty()) << "a prototype never fires";
    prototype.OnGameStart(&m_Scene.Game());
    prototype.OnGameStart(&m_Scene.Game());
    EXPECT_EQ(listed(&prototype), 1) << "one made by class joins when play starts, once";
    SELevel::OnMiniLevelChanged(0, true);
    EXPECT_EQ(Recorder().Runs.size(), 1u);

    SELevel& copy = AddLevelEvent(1, true, false, {&zone});
    EXPECT_EQ(listed(&copy), 1);
    m_Scene.Release(FirstEvent + 1);
    EXPECT_EQ(listed(&copy), 0);
    SELevel::OnMiniLevelChanged(0, true);
    EXPECT_EQ(Recorder().Runs.size(), 2u);
}

TEST_F(ScriptLevelEventTest, ZoneZeroBeginsInsideTheLevelStartAndTheLevelEventFiresThere)
{
    static int s_BuiltEvents;
    GameTest::LevelPlay play(m_Scene.Rig(),
                             [](GameTest::LevelBuilder& builder)
                             {
                                 BuildZoneLevel(builder);
                                 auto* prototype = static_cast<SELevel*>(SELevel::Inst());
                                 auto* event = static_cast<SELevel*>(prototype->Clone());
                                 prototype->Destruct(true);
                                 builder.AddPiece(event, FirstEvent, Math::Vec2(0.0f, 20.0f));
                                 builder.AddPiece(static_cast<Vorn::Piece*>(RecordingAction::Inst()), Target,
                                                  Math::Vec2(0.0f, 30.0f));
                                 builder.Flush();
                                 event->Link(&Find<Vorn::Piece>(FirstZone));
                                 event->Link(&Find<Vorn::Piece>(Target));
                                 ++s_BuiltEvents;
                             });
    play.Play();
    ASSERT_EQ(s_BuiltEvents, 1);
    EXPECT_EQ(Recorder().Runs.size(), 1u);
    play.Stop();
}

// ---- death events

class ScriptDeathEventTest : public ScriptLevelEventTest
{
protected:
    void SetUp() override
    {
        ScriptLevelEventTest::SetUp();
        m_Play.Play();
    }
    void TearDown() override { m_Play.Stop(); }

    Vorn::Character& Creature() { return Find<Vorn::Character>(FirstCreature); }
    // A death event linked to the pieces and the target as in the editor, then handed to the running game
    // as a piece made during play is: its level loaded, it watches what it is linked to.
    SEDeath& AddDeathEvent(int k, bool onlyCreatures, std::vector<Vorn::Piece*> watched)
    {
        RecordingAction& target = Recorder();
        return m_Scene.Add<SEDeath>(FirstEvent + static_cast<System::EntityId>(k), Math::Vec2(0.0f, 40.0f),
                                    [&](SEDeath& event)
                                    {
                                        event.SetOnlyCharDeath(onlyCreatures);
                                        for (Vorn::Piece* piece : watched)
                                            event.Link(piece);
                                        event.Link(&target);
                                    });
    }
    void Kill(int kind) { Creature().Kill(kind, "", false, Math::Vec2(0.0f, 1.0f), true); }
    // Out of the game, then released, as the level lets a piece go.
    void ReleaseInPlay(System::EntityId id)
    {
        m_Play.Game().RemovePiece(&Find<Vorn::Piece>(id));
        Entities::EntitiesManager::Inst().Release(id, true);
    }

    GameTest::LevelPlay m_Play{m_Scene.Rig(), &BuildZoneLevel};
};

TEST_F(ScriptDeathEventTest, KillsAndReleasesFireAsOnlyCharDeathSays)
{
    enum Ending
    {
        Killed,
        Saved,
        Released
    };
    const struct
    {
        const char* Name;
        bool OnlyCreatures;
        Ending End;
        std::size_t AtTheEnd;
        std::size_t AfterTheRelease;
    } rows[] = {
        {"killed, creatures only", true, Killed, 1, 1},     {"killed", false, Killed, 1, 1},
        {"saved, creatures only", true, Saved, 0, 0},       {"saved", false, Saved, 0, 1},
        {"released, creatures only", true, Released, 0, 0}, {"released", false, Released, 0, 1},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.Name);
        m_Play.Stop();
        m_Play.Play();
        SEDeath& event = AddDeathEvent(0, row.OnlyCreatures, {&Creature()});
        ASSERT_EQ(event.GetWatched(), Vorn::ScriptPiece::IdList({FirstCreature}));
        if (row.End != Released)
            Kill(row.End == Killed ? 1 : 6);
        m_Play.Step();
        EXPECT_EQ(Recorder().Runs.size(), row.AtTheEnd);
        ReleaseInPlay(FirstCreature);
        Entities::EntitiesManager::Inst().Flush();
        m_Play.Steps(2);
        EXPECT_EQ(Recorder().Runs.size(), row.AfterTheRelease);
        if (!Recorder().Runs.empty())
        {
            EXPECT_EQ(Recorder().Runs.front().Source, &event);
            EXPECT_TRUE(Recorder().Runs.front().Originators.empty());
        }
    }
}

TEST_F(ScriptDeathEventTest, ThreePiecesReleasedInOneStepFireThreeTimesInThatStep)
{
    std::vector<Vorn::Piece*> crates;
    for (int k = 0; k < 3; ++k)
    {
        crates.push_back(&m_Scene.AddCrate(FirstCrate + static_cast<System::EntityId>(k),
                                           Math::Vec2(20.0f + 5.0f * static_cast<float>(k), 20.0f)));
    }
    AddDeathEvent(0, false, crates);
    m_Play.Step();
    EXPECT_TRUE(Recorder().Runs.empty());
    for (int k = 0; k < 3; ++k)
        ReleaseInPlay(FirstCrate + static_cast<System::EntityId>(k));
    Entities::EntitiesManager::Inst().Flush();
    m_Play.Step();
    EXPECT_EQ(Recorder().Runs.size(), 3u);
    m_Play.Steps(2);
    EXPECT_EQ(Recorder().Runs.size(), 3u);
}

TEST_F(ScriptDeathEventTest, TwoEventsWatchingOneCreatureBothFireAtItsDeathBeforeTheGameCountsIt)
{
    SEDeath& first = AddDeathEvent(0, true, {&Creature()});
    SEDeath& second = AddDeathEvent(1, true, {&Creature()});
    auto& counting = m_Scene.Add<KilledCountAction>(Counting);
    second.Link(&counting);
    Kill(1);
    EXPECT_EQ(Sources(), std::vector<Vorn::ScriptPiece*>({&first, &second}));
    EXPECT_EQ(counting.Seen, std::vector<int>({0}))
        << "the events hear of the death before the game counts it";
    m_Play.Step();
    EXPECT_EQ(m_Play.Game().GetNumKilled(), 1);
}

TEST_F(ScriptDeathEventTest, APieceLinkedDuringPlayIsWatchedOnceAndACreatorsCreatureToo)
{
    auto& creator = m_Scene.Add<ScriptTest::TestCreator>(Creator, Math::Vec2(40.0f, 20.0f));
    SEDeath& event = AddDeathEvent(0, true, {&creator});
    ASSERT_EQ(creator.Callbacks.size(), 1u) << "the creator reports its pieces instead";
    EXPECT_TRUE(event.GetWatched().empty());
    creator.Create(&Creature());
    EXPECT_EQ(event.GetWatched(), Vorn::ScriptPiece::IdList({FirstCreature}));
    event.Link(&Creature());
    EXPECT_EQ(event.GetWatched(), Vorn::ScriptPiece::IdList({FirstCreature})) << "once";
    Kill(1);
    EXPECT_EQ(Recorder().Runs.size(), 1u);
    event.Link(&m_Scene.Add<RecordingAction>(Counting));
    EXPECT_TRUE(event.GetWatched().empty()) << "an action is no piece to watch";
}

} // namespace ScriptLevelEventTests
