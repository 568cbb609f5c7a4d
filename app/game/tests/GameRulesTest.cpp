/*
 * Tests the rules by which Vorn::Game keeps score and ends a level or moves it to the next
 * mini-level, using a small level assembled in code. The fixture puts zones, creatures and other
 * pieces on a page, then Start creates the game over them. Tests act through creature messages,
 * direct requests or the creatures' own save and kill calls, and read back the score, end states,
 * camera, log, callback calls and counter messages. Effects that need time appear only when Run
 * advances the game in fixed steps. The pieces must be in place before Start, and tables that
 * rebuild the level must tear it down after each case.
 */
#include "CF/ClassFactory.h"
#include "Cam/CameraManager.h"
#include "Entities/EntitiesManager.h"
#include "Msg/Message.h"
#include "New3D/DX8RenderManager.h"
#include "New3D/InputParam.h"
#include "TestSupport/LogCapture.h"
#include "Vorn/AutomaticCameraMode.h"
#include "Vorn/DynamicBody.h"
#include "Vorn/Game.h"
#include "Vorn/GameCameraMode.h"
#include "Vorn/PointOfInterest.h"
#include "Vorn/SharedConstants.h"
#include "support/CheckpointCounterPiece.h"
#include "support/LevelBuilder.h"
#include "support/LevelCreature.h"
#include "support/LevelRig.h"
#include "support/RecordingCallback.h"
#include "support/TestMiniLevelZone.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace GameRulesTest
{

using GameTest::CheckpointCounterPiece;
using GameTest::LevelBuilder;
using GameTest::LevelCreature;
using GameTest::LevelRig;
using GameTest::RecordingCallback;
using GameTest::TestMiniLevelZone;

// In milliseconds. Expected step counts are a delay divided by this value, so 3000 ms is 150
// steps; changing it shifts the counts in the tests below.
constexpr float Step = 20.0f;
// The zone with mini-level id k gets the entity id ZoneId + k. Ids 0 to 15 fit before MaleId
// begins at offset 0x10.
constexpr System::EntityId ZoneId = 0x7E57D000;
constexpr System::EntityId MaleId = 0x7E57D010;
constexpr System::EntityId FemaleId = 0x7E57D011;
constexpr System::EntityId CounterId = 0x7E57D020;
constexpr System::EntityId FirstSpawnerId = 0x7E57D030;
constexpr System::EntityId TriggerId = 0x7E57D040;
constexpr System::EntityId FloorId = 0x7E57D050;

// A body that will still release creatures: its counts by kind (0 any, 1 male, 2 female) and its
// mini-level are plain values.
class Spawner : public Vorn::DynamicBody
{
    CF_DECLARE_CLASS(Spawner, Vorn::DynamicBody, 0x7E57C0A1)
public:
    // The kind is the array index and is not checked, so it must be 0, 1 or 2. A negative entry
    // stands for an unlimited supply.
    int GetPendingCount(int kind) override { return Pending[kind]; }
    int GetMiniLevelId() override { return MiniLevel; }

    int Pending[3] = {0, 0, 0};
    int MiniLevel = 0;
};

CF_IMPLEMENT_CLASS(Spawner, "Spawner", 1)

void Spawner::Describe(CF::ClassBuilder<Spawner>& /*c*/) {}

// The end of a mini-level, known to the game by this class id alone.
class EndTrigger : public Vorn::Piece
{
    CF_DECLARE_CLASS(EndTrigger, Vorn::Piece, 0x0A5F20DC)
};

CF_IMPLEMENT_CLASS(EndTrigger, "EndTrigger", 1)

void EndTrigger::Describe(CF::ClassBuilder<EndTrigger>& /*c*/) {}

// The value the renderer's effects read under the name.
float RenderInput(const char* name)
{
    New3D::DX8RenderManager* renderer = New3D::DX8RenderManager::Inst();
    // The cast does not check the type, so the name must belong to a float input. An input without
    // a value reads as -1, which keeps it apart from a real value of 0.
    const auto* value = static_cast<const New3D::InputParam::Float*>(
        renderer->GetInputParamValue(renderer->GetInputParamId(name)));
    return value ? value->getValue() : -1.0f;
}

// One creature event as creatures send them: the kind as the bits of the float.
Msg::Message CreatureEvent(unsigned type, bool counts, std::int32_t kind)
{
    Msg::Message message(type);
    float bits = 0.0f;
    // Copies the bits instead of converting the number. Kind 1 travels as the pattern 0x00000001;
    // an assignment would store 1.0f, whose bits read back as the integer 1065353216.
    std::memcpy(&bits, &kind, sizeof(bits));
    message.SetFloatData(bits);
    message.SetBoolData(counts);
    return message;
}

// A level of zone 0 (two to save unless told) with a male, a female and a checkpoint counter in it, on the
// kit's page; the callback hears the game. The pieces go before the game, as on a page.
class GameRulesTest : public testing::Test
{
protected:
    // The builder takes the page from m_Rig, so m_Rig has to be declared, and thus constructed,
    // before m_Builder.
    GameRulesTest() : m_Builder(m_Rig.Page())
    {
        Spawner::RegClass();
        EndTrigger::RegClass();
        // Built once both local classes are registered, so that the table can take them in. The
        // destructor rebuilds it after unregistering them, leaving no trace of them for the next
        // test.
        CF::ClassFactory::Inst().BuildInheritanceTable();
    }

    ~GameRulesTest() override
    {
        // Teardown runs from users to owners: the pieces go first, then the page drops its raw
        // pointer to the game, and only then is the game destroyed. The classes are unregistered
        // last, when no piece of theirs is left in the level.
        m_Rig.ClearLevel();
        m_Rig.Page().SetGame(nullptr);
        m_Game.reset();
        CF::ClassFactory::Inst().UnRegClass(Spawner::StaticClassId);
        CF::ClassFactory::Inst().UnRegClass(EndTrigger::StaticClassId);
        CF::ClassFactory::Inst().BuildInheritanceTable();
    }

    // A fatal failure here makes gtest skip the test body, so no test runs on a rig that failed to
    // set up. The constructor could not do this, as ASSERT macros return from the function they
    // are in.
    void SetUp() override { ASSERT_TRUE(m_Rig.Ok()); }

    // Zone k spans (-100 + 200 k, -50) to (100 + 200 k, 150).
    TestMiniLevelZone& AddZone(int id, int numToSave)
    {
        // The second vector is a size, not the opposite corner. For id 1 the corner is (100, -50)
        // and the zone reaches 300 in x, touching zone 0 without overlapping it.
        return m_Builder.AddZone(ZoneId + static_cast<System::EntityId>(id), id,
                                 Math::Vec2(-100.0f + 200.0f * static_cast<float>(id), -50.0f),
                                 Math::Vec2(200.0f, 200.0f), numToSave);
    }

    // Places the pieces but creates no game; call Start afterwards. m_Male and m_Female are
    // assigned only when their creature is built, so after a build without one of them its pointer
    // must not be used.
    void BuildLevel(int numToSave = 2, bool male = true, bool female = true)
    {
        AddZone(0, numToSave);
        m_Builder.AddStaticBox(FloorId, Math::Vec2(0.0f, -2.0f), Math::Vec2(180.0f, 2.0f));
        if (male)
            m_Male = &m_Builder.AddCreature(MaleId, Math::Vec2(-20.0f, 3.0f), 1);
        if (female)
            m_Female = &m_Builder.AddCreature(FemaleId, Math::Vec2(20.0f, 3.0f), 2);
        m_Counter = &m_Builder.AddCounter(CounterId, 0);
    }

    // Builds a spawner by hand and puts it on the page, to be called before Start. The index sets
    // both id and place: index 1 gets 0x7E57D031 and x = -50. Indexes must differ within a level
    // and stay below 16, where the id would reach TriggerId.
    Spawner& AddSpawner(int index, int any, int males, int females, int miniLevel = 0)
    {
        auto* spawner = static_cast<Spawner*>(Spawner::Inst());
        spawner->SetId(FirstSpawnerId + static_cast<System::EntityId>(index));
        spawner->SetPosition(Math::Vec3(-60.0f + 10.0f * static_cast<float>(index), 40.0f, 0.0f));
        spawner->SetContext(&m_Rig.Page().GetContext());
        spawner->SetFixed(true);
        spawner->Pending[0] = any;
        spawner->Pending[1] = males;
        spawner->Pending[2] = females;
        spawner->MiniLevel = miniLevel;
        // The id, position, context and counts are all set before the manager and the page are
        // told of the piece, so neither meets a half-filled spawner.
        m_Rig.Manager().Register(spawner, true, CF::LoadingSessionHolder(), true, 0);
        m_Rig.Page().OnPieceCreated(spawner);
        return *spawner;
    }

    // Creates the game over the pieces already placed and starts the level. The reference it
    // returns is valid until m_Game is reset.
    Vorn::Game& Start()
    {
        m_Builder.Flush();
        m_Game = std::make_unique<Vorn::Game>(&m_Rig.Page().GetContext());
        m_Rig.Page().SetGame(m_Game.get());
        // Registered before StartLevel, so calls made while the level starts are recorded too.
        // Tests that count later calls clear the list first.
        m_Game->RegisterCallback(&m_Callback, false);
        m_Game->StartLevel(Vorn::DefaultLevelBox, Vorn::PlayBox, 1, false, 0, nullptr);
        return *m_Game;
    }

    // Advances rig and game together, with the game's update between the rig's begin and end of
    // the step. Start must have been called, since m_Game is used without a check.
    void Run(int steps)
    {
        for (int i = 0; i < steps; ++i)
        {
            m_Rig.BeginStep(Step);
            m_Game->Update(Step, false);
            m_Rig.EndStep(Step);
        }
    }

    // Steps until the end state changes; the number of steps, or -1 after `limit`.
    int StepsToEnd(int limit)
    {
        // The state is read after each step, so the step in which the level ends is counted and
        // the smallest result is 1. Steps run before the call are not included.
        for (int i = 1; i <= limit; ++i)
        {
            Run(1);
            if (m_Game->GetEndState() != Vorn::IGame::Playing)
                return i;
        }
        return -1;
    }

    // Counts what the checkpoint counter of the current level has received. BuildLevel replaces
    // m_Counter, so a case in a table counts from its own build.
    int CountMessages(unsigned type) const
    {
        return static_cast<int>(std::count(m_Counter->Messages.begin(), m_Counter->Messages.end(), type));
    }

    LevelRig m_Rig;
    LevelBuilder m_Builder;
    // The game is given this object's address, so it is declared before m_Game and outlives it.
    RecordingCallback m_Callback;
    std::unique_ptr<Vorn::Game> m_Game;
    LevelCreature* m_Male = nullptr;
    LevelCreature* m_Female = nullptr;
    CheckpointCounterPiece* m_Counter = nullptr;
};

TEST_F(GameRulesTest, CreatureEventsMoveTheCountersAndRunTheScoreUpdate)
{
    struct Case
    {
        const char* Name;
        unsigned Type;
        bool Counts;
        std::int32_t Kind;
        // The expected change in each field, given by position in the order the checks below go
        // through them. For "died, male" that is one more killed, one fewer alive and one fewer
        // male alive.
        Vorn::Game::Score Delta;
        const char* Logged;
        // Whether the event runs the score update at all. A death that does not count still runs
        // it, though no counter moves; an unknown type does neither.
        bool Scored;
    };
    using S = Vorn::Game::Score;
    // A save for good takes the creature out of the alive counts, while a save for the mini-level
    // leaves them alone. A kill after such a save only takes that save back: neither Killed nor
    // Alive moves.
    const Case cases[] = {
        {"died, male", Vorn::Game::DiedMessage, true, 1, S{0, 0, 0, 0, 1, -1, -1, 0}, nullptr, true},
        {"died, female", Vorn::Game::DiedMessage, true, 2, S{0, 0, 0, 0, 1, -1, 0, -1}, nullptr, true},
        {"died, not counted", Vorn::Game::DiedMessage, false, 1, S{}, nullptr, true},
        {"saved, male", Vorn::Game::SavedMessage, false, 1, S{1, 0, 0, 0, 0, -1, -1, 0}, nullptr, true},
        {"saved for the mini-level, female", Vorn::Game::MiniLevelSavedMessage, false, 2,
         S{0, 1, 0, 1, 0, 0, 0, 0}, "DEBUG> A character has been saved for current minilevel\n", true},
        {"killed while saved, male", Vorn::Game::KilledWhileSavedMessage, false, 1,
         S{0, -1, -1, 0, 0, 0, 0, 0},
         "WARNING> A character has been killed while it was saved for current mini level\n", true},
        {"another type", 0x12345678u, true, 1, S{}, nullptr, false},
    };
    // The saves in the table stay far below a target of 20, so none of them can win the level
    // partway through the cases.
    BuildLevel(20);
    Vorn::Game& game = Start();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        // A copy, because the event changes the game's score and the old values are needed for the
        // differences. One game serves all the cases, so absolute values would depend on their
        // order.
        const S before = game.GetScore();
        m_Callback.Calls.clear();
        TestSupport::LogCapture log;
        game.ProcessMessage(MaleId, CreatureEvent(c.Type, c.Counts, c.Kind));
        const S& after = game.GetScore();
        EXPECT_EQ(after.Saved - before.Saved, c.Delta.Saved);
        EXPECT_EQ(after.SavedForCurrent - before.SavedForCurrent, c.Delta.SavedForCurrent);
        EXPECT_EQ(after.MalesSavedForCurrent - before.MalesSavedForCurrent, c.Delta.MalesSavedForCurrent);
        EXPECT_EQ(after.FemalesSavedForCurrent - before.FemalesSavedForCurrent,
                  c.Delta.FemalesSavedForCurrent);
        EXPECT_EQ(after.Killed - before.Killed, c.Delta.Killed);
        EXPECT_EQ(after.Alive - before.Alive, c.Delta.Alive);
        EXPECT_EQ(after.AliveMales - before.AliveMales, c.Delta.AliveMales);
        EXPECT_EQ(after.AliveFemales - before.AliveFemales, c.Delta.AliveFemales);
        if (c.Logged)
            EXPECT_TRUE(log.Contains(c.Logged));
        EXPECT_EQ(log.Contains("DEBUG> score updated : "), c.Scored);
        EXPECT_EQ(m_Callback.Count("winstart"), c.Scored ? 1 : 0);
    }
}

TEST_F(GameRulesTest, EventsAfterAPendingEndStillCountButStartNoSecondEnd)
{
    BuildLevel();
    Vorn::Game& game = Start();
    TestSupport::LogCapture log;
    game.ProcessMessage(MaleId, CreatureEvent(Vorn::Game::DiedMessage, true, 1));
    // Two creatures must be saved and only one is left after the death, so the target is out of
    // reach and the defeat is pending at once.
    ASSERT_EQ(game.GetPendingEndState(), Vorn::IGame::Defeat);
    game.ProcessMessage(FemaleId, CreatureEvent(Vorn::Game::SavedMessage, false, 2));
    EXPECT_EQ(game.GetScore().Saved, 1);
    EXPECT_EQ(game.GetScore().Alive, 0);
    EXPECT_EQ(log.Count("DEBUG> Game over!\n"), 1);
    EXPECT_EQ(log.Count("DEBUG> score updated : 1 killed, 0 alive, 0 remaining, 1 saved, 0 saved for current "
                        "minilevel; target score of current minilevel is 2 (possibility to save 1)\n"),
              1);
    // A request after the pending end changes nothing either.
    game.RequestVictory();
    // No step has run, so the end is still only pending and the level itself counts as playing.
    EXPECT_EQ(game.GetEndState(), Vorn::IGame::Playing);
    EXPECT_EQ(game.GetPendingEndState(), Vorn::IGame::Defeat);
}

TEST_F(GameRulesTest, OnlyTheDeathOfAFoundCreatureNotLostIsKeptForTheCloseUp)
{
    BuildLevel(20);
    Vorn::Game& game = Start();
    struct Case
    {
        const char* Name;
        System::EntityId Sender;
        bool Lost;
        Vorn::Piece* Expected;
    };
    // The order matters. The first case leaves the male kept, so the null expected next shows that
    // a death which does not qualify clears the earlier victim instead of leaving it in place.
    const Case cases[] = {
        {"creature", MaleId, false, m_Male},
        {"lost creature", FemaleId, true, nullptr},
        {"not a creature", CounterId, false, nullptr},
        {"no such entity", 0x7E57DFFF, false, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        m_Female->Lost = c.Lost;
        game.ProcessMessage(c.Sender, CreatureEvent(Vorn::Game::DiedMessage, true, 1));
        EXPECT_EQ(game.GetLastKilledCreature(), c.Expected);
    }
    // Held by id: once released the creature is gone from the close-up too.
    game.ProcessMessage(MaleId, CreatureEvent(Vorn::Game::DiedMessage, true, 1));
    // Destroys the male, so m_Male must not be used from here on. The null below shows that the
    // game looks the creature up again and keeps no pointer to it.
    m_Rig.Manager().Release(MaleId, true);
    m_Rig.Manager().Flush();
    EXPECT_EQ(game.GetLastKilledCreature(), nullptr);
}

TEST_F(GameRulesTest, SavingEveryCreatureOfTheLastMiniLevelWinsAfterTheEndDelay)
{
    BuildLevel();
    auto* trigger = static_cast<EndTrigger*>(EndTrigger::Inst());
    trigger->SetId(TriggerId);
    trigger->SetPosition(Math::Vec3(50.0f, 10.0f, 0.0f));
    trigger->SetContext(&m_Rig.Page().GetContext());
    m_Rig.Manager().Register(trigger, true, CF::LoadingSessionHolder(), true, 0);
    // The trigger has to be on the page before Start, like the other pieces, for the victory
    // close-up to find it.
    m_Rig.Page().OnPieceCreated(trigger);
    Vorn::Game& game = Start();
    m_Rig.Page().GetCameras().SetMode(m_Rig.Page().GetGameCameraMode(), 0.0f, false, 1.0f,
                                      Cam::CameraManager::DoneDelegate());
    // Exactly 0 also proves that the input exists, since RenderInput gives -1 for a missing one.
    EXPECT_EQ(RenderInput("FadeInAfterVictory"), 0.0f);

    TestSupport::LogCapture log;
    // One save of the two needed leaves the level undecided; the second reaches the target with no
    // creature remaining, and the victory becomes pending without a step.
    m_Male->SaveForGood();
    EXPECT_EQ(game.GetPendingEndState(), Vorn::IGame::Playing);
    m_Female->SaveForGood();
    EXPECT_TRUE(log.Contains("DEBUG> Success!\n"));
    EXPECT_EQ(game.GetPendingEndState(), Vorn::IGame::Victory);
    EXPECT_EQ(game.GetNumTotalSaved(), 2);

    // The close-up looks at the end trigger.
    Vorn::GameCameraMode* closeUp = m_Rig.Page().GetZoomCameraMode();
    // Offsets from the trigger at (50, 10, 0): the camera stands at +(9, 12, 20) and looks at +(9,
    // 4, 0).
    EXPECT_EQ(closeUp->GetPosition(), Math::Vec3(59.0f, 22.0f, 20.0f));
    EXPECT_EQ(closeUp->GetLookat(), Math::Vec3(59.0f, 14.0f, 0.0f));
    EXPECT_EQ(m_Rig.Page().GetCameras().GetPendingMode(), closeUp);

    // The screen fades in over the first 500 ms of the 3000.
    Run(1);
    EXPECT_FLOAT_EQ(RenderInput("FadeInAfterVictory"), 20.0f / 500.0f);
    Run(24);
    EXPECT_FLOAT_EQ(RenderInput("FadeInAfterVictory"), 1.0f);
    EXPECT_EQ(m_Callback.Count("win"), 0);
    // The 25 steps already run count towards the delay: 25 + 125 = 150 steps of 20 ms, which is
    // the full 3000 ms.
    EXPECT_EQ(StepsToEnd(200), 125);
    EXPECT_EQ(game.GetEndState(), Vorn::IGame::Victory);
    EXPECT_EQ(m_Callback.Count("win"), 1);
    EXPECT_EQ(CountMessages(Vorn::Game::SuccessMessage), 1);
    EXPECT_TRUE(game.IsLevelEnded());
}

TEST_F(GameRulesTest, ADefeatEndsSoonerWithoutAVictimToLookAt)
{
    struct Case
    {
        const char* Name;
        bool Lost;
        int Steps;
    };
    // With a victim to show, the defeat takes 75 steps, or 1500 ms. A lost creature gives the
    // camera nothing to look at and the wait drops to 25 steps, or 500 ms.
    const Case cases[] = {{"killed", false, 75}, {"lost", true, 25}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        BuildLevel();
        Vorn::Game& game = Start();
        m_Callback.Calls.clear();
        Vorn::GameCameraMode* closeUp = m_Rig.Page().GetZoomCameraMode();
        // A known starting place, so that the lost case can show that the camera was not moved.
        closeUp->SetPosition(Math::Vec3(0.0f, 0.0f, 100.0f));
        m_Male->Lost = c.Lost;
        // Read before the kill, so the close-up offset is measured from where the male stood when
        // it died.
        const Math::Vec3 at = m_Male->GetWorldPosition();
        m_Male->Kill(1, "death", false, Math::Vec2(0.0f, 1.0f), false);
        EXPECT_EQ(game.GetPendingEndState(), Vorn::IGame::Defeat);
        EXPECT_EQ(closeUp->GetPosition(),
                  c.Lost ? Math::Vec3(0.0f, 0.0f, 100.0f) : at + Math::Vec3(6.0f, 3.0f, 25.0f));
        EXPECT_EQ(StepsToEnd(200), c.Steps);
        EXPECT_EQ(game.GetEndState(), Vorn::IGame::Defeat);
        EXPECT_EQ(m_Callback.Count("loose"), 1);
        EXPECT_EQ(CountMessages(Vorn::Game::GameOverMessage), 1);
        // The next case builds pieces under the same ids, so the level must be emptied first. The
        // page then lets go of the game before it is destroyed, as in the destructor.
        m_Rig.ClearLevel();
        m_Rig.Page().SetGame(nullptr);
        m_Game.reset();
    }
}

TEST_F(GameRulesTest, TheImmediateRequestsEndOnlyALevelStillPlaying)
{
    struct Case
    {
        const char* Name;
        bool Before;  // a request before the one tested
        bool Victory; // the request tested
        std::int32_t Expected;
    };
    // The last case shows that the first request stands: the victory asked for after a defeat
    // changes neither state.
    const Case cases[] = {
        {"victory", false, true, Vorn::IGame::Victory},
        {"defeat", false, false, Vorn::IGame::Defeat},
        {"victory after a defeat", true, true, Vorn::IGame::Defeat},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        BuildLevel();
        Vorn::Game& game = Start();
        m_Callback.Calls.clear();
        if (c.Before)
            game.RequestDefeat();
        if (c.Victory)
            game.RequestVictory();
        else
            game.RequestDefeat();
        // No step is run, so unlike an end brought on by the score these requests set both states
        // at once.
        EXPECT_EQ(game.GetEndState(), c.Expected);
        EXPECT_EQ(game.GetPendingEndState(), c.Expected);
        // The sum covers both outcomes, so it also fails if the second request in the last case
        // sends a call of its own.
        EXPECT_EQ(m_Callback.Count("win") + m_Callback.Count("loose"), 1);
        EXPECT_TRUE(game.IsLevelEnded());
        m_Rig.ClearLevel();
        m_Rig.Page().SetGame(nullptr);
        m_Game.reset();
    }
}

TEST_F(GameRulesTest, PendingCountsAddUpUnlessASourceIsUnlimited)
{
    struct SpawnerSpec
    {
        int Any, Males, Females, MiniLevel;
    };
    struct Case
    {
        const char* Name;
        bool Female; // a female in the level (a male always is)
        std::vector<SpawnerSpec> Spawners;
        int Kind;
        int Expected;
    };
    // Kind 0 asks for any creature, 1 for males. Finite sources add up, as in 2 + 3 = 5, and an
    // unlimited one makes the total 999. Without a female in the level, an unlimited source of any
    // kind adds nothing, not even its -1, so 3 remains. Sources of another mini-level are left
    // out, but mini-level -1 is counted along with the current one, giving 1.
    const Case cases[] = {
        {"none", true, {}, 0, 0},
        {"two sources", true, {{2, 1, 1, 0}, {3, 2, 0, 0}}, 0, 5},
        {"males", true, {{2, 1, 1, 0}, {3, 2, 0, 0}}, 1, 3},
        {"unlimited males", true, {{0, -1, 0, 0}, {3, 2, 0, 0}}, 1, 999},
        {"unlimited, both kinds can come", true, {{-1, 0, 0, 0}, {3, 0, 0, 0}}, 0, 999},
        {"unlimited, no female can come", false, {{-1, 0, 0, 0}, {3, 0, 0, 0}}, 0, 3},
        {"negative before a body", true, {{-5, 0, 0, 0}, {2, 0, 0, 0}}, 0, 999},
        {"negative at the end", true, {{2, 0, 0, 0}, {-5, 0, 0, 0}}, 0, 999},
        {"another mini-level", true, {{4, 0, 0, 1}, {1, 0, 0, -1}}, 0, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        BuildLevel(20, true, c.Female);
        for (std::size_t i = 0; i < c.Spawners.size(); ++i)
        {
            const SpawnerSpec& s = c.Spawners[i];
            AddSpawner(static_cast<int>(i), s.Any, s.Males, s.Females, s.MiniLevel);
        }
        Vorn::Game& game = Start();
        EXPECT_EQ(game.GetNumPending(c.Kind), c.Expected);
        m_Rig.ClearLevel();
        m_Rig.Page().SetGame(nullptr);
        m_Game.reset();
    }
}

TEST_F(GameRulesTest, AbandoningKillsTheRemainingCreaturesOfTheMiniLevelForcibly)
{
    BuildLevel(1);
    // One creature still to come keeps the mini-level from being complete when the male is saved,
    // so there is something left to abandon.
    AddSpawner(0, 1, 0, 0);
    Vorn::Game& game = Start();
    // Makes the female refuse ordinary kills, so her death below depends on the forced flag.
    m_Female->Protected = true;

    // Not allowed yet: nothing happens.
    game.AbandonVorns();
    // A step runs before the check so that a kill put off until the next update would still be
    // noticed.
    Run(1);
    EXPECT_TRUE(m_Female->Kills.empty());

    // Meets the target of 1 while the female remains, which is the point at which abandoning
    // becomes allowed.
    m_Male->SaveForMiniLevel();
    EXPECT_TRUE(game.IsAbandonAllowed());
    EXPECT_EQ(game.GetPendingEndState(), Vorn::IGame::Playing);
    TestSupport::LogCapture log;
    game.AbandonVorns();
    Run(1);
    EXPECT_TRUE(log.Contains("Killing remaining characters...\n"));
    // Fatal on failure, because front() on an empty list is undefined.
    ASSERT_EQ(m_Female->Kills.size(), 1u);
    const GameTest::TestCreature::KillCall& kill = m_Female->Kills.front();
    EXPECT_EQ(kill.Kind, 1);
    EXPECT_EQ(kill.Animation, "death_blow");
    EXPECT_TRUE(kill.Remove);
    EXPECT_EQ(kill.Direction, Math::Vec2(0.0f, 1.0f));
    EXPECT_TRUE(kill.Forced);
    EXPECT_FALSE(m_Female->Alive);
    // The male saved for the mini-level travels on.
    EXPECT_TRUE(m_Male->Kills.empty());
    // Only the female counts as killed; the saved male does not.
    EXPECT_EQ(game.GetNumKilled(), 1);
}

TEST_F(GameRulesTest, ACompletedMiniLevelAsksForTheNextAndShowsTheWay)
{
    BuildLevel(1);
    AddZone(1, 1);
    Vorn::Game& game = Start();
    Vorn::GameCameraMode* scroll = m_Rig.Page().GetGameCameraMode();
    m_Rig.Page().GetCameras().SetMode(scroll, 0.0f, false, 1.0f, Cam::CameraManager::DoneDelegate());
    game.StartMiniLevel();
    // Control is confirmed here so that its absence further down can be put down to the completed
    // mini-level.
    ASSERT_TRUE(game.HasPlayerControl());
    // The female dies first and the male alone can still meet the target of 1, so there is no
    // defeat. His save then leaves no creature behind and completes the mini-level at once.
    m_Female->Kill(1, "death", false, Math::Vec2(0.0f, 1.0f), true);

    TestSupport::LogCapture log;
    m_Male->SaveForMiniLevel();
    EXPECT_TRUE(log.Contains("DEBUG> All characters saved for current minilevel\n"));
    EXPECT_TRUE(log.Contains("DEBUG> Changing current minilevel to 1\n"));
    // Completion only requests the next mini-level; the current id changes in the step run below.
    EXPECT_EQ(game.GetRequestedMiniLevelId(), 1);
    EXPECT_EQ(game.GetNumSaveNeeded(), 0);
    EXPECT_EQ(CountMessages(Vorn::Game::NextMiniLevelMessage), 1);
    EXPECT_FALSE(game.HasPlayerControl());
    EXPECT_TRUE(game.IsWaitingForStart());
    EXPECT_EQ(m_Rig.Page().GetCameras().GetPendingMode(), m_Rig.Page().GetReplayCameraMode());
    // Zone 0 is done; zone 1 becomes current at the next step, off until a creature walks in.
    auto* zone0 = static_cast<TestMiniLevelZone*>(m_Rig.Manager().QueryEntity(ZoneId));
    EXPECT_FALSE(zone0->Active);
    Run(1);
    EXPECT_EQ(game.GetCurrentMiniLevelId(), 1);
    EXPECT_FALSE(game.GetCurrentZone()->IsActive());
    // The point of interest takes over the position and look-at of the scrolling camera.
    EXPECT_EQ(game.GetLevelPointOfInterest()->PositionOffset, scroll->GetPosition());
    EXPECT_EQ(game.GetLevelPointOfInterest()->LookatOffset, scroll->GetLookat());
    EXPECT_EQ(game.GetEndState(), Vorn::IGame::Playing);
}

TEST_F(GameRulesTest, TheMiniLevelWaitsForThePlayerOnceItsCheckpointIsTaken)
{
    BuildLevel();
    Vorn::Game& game = Start();
    m_Callback.Calls.clear();
    Run(3);
    // Three steps of waiting give one call, so the player is asked once and not on every update.
    EXPECT_EQ(m_Callback.Count("waitplayer"), 1);

    game.StartMiniLevel();
    EXPECT_TRUE(game.HasPlayerControl());
    EXPECT_TRUE(game.IsMiniLevelStarted());
    // Fatal on failure, because back() on an empty list is undefined.
    ASSERT_FALSE(m_Counter->Messages.empty());
    EXPECT_EQ(m_Counter->Messages.back(), Vorn::Game::StartMiniLevelMessage);
    Run(1);
    // The started flag lasts only until the next step, whereas player control stays.
    EXPECT_FALSE(game.IsMiniLevelStarted());

    // A change while waiting takes control away once; one start gives it back.
    game.ChangeMiniLevel(0);
    // The repeated change must not take control away a second time, or the single start below
    // would not bring it back.
    game.ChangeMiniLevel(0);
    EXPECT_FALSE(game.HasPlayerControl());
    game.StartMiniLevel();
    EXPECT_TRUE(game.HasPlayerControl());
    EXPECT_EQ(m_Callback.Count("waitplayer"), 1);
}

TEST_F(GameRulesTest, AZoneHoldsItsLowerAndLeftBordersButNotItsUpperAndRight)
{
    // Zone 0 spans (-100, -50) to (100, 150), zone 1 from x = 100 on.
    BuildLevel();
    AddZone(1, 1);
    // Covers (80, 130) to (120, 170), so it overlaps the top right corner of zone 0.
    m_Builder.AddZone(ZoneId + 2, 2, Math::Vec2(80.0f, 130.0f), Math::Vec2(40.0f, 40.0f), 1);
    Vorn::Game& game = Start();
    struct Case
    {
        Math::Vec2 Point;
        int Zone;
        int Overlaps;
    };
    // A point at x = 100 belongs to zone 1 alone, as zone 0 stops just short of it, and -1 means
    // no zone. The point (90, 140) lies in zones 0 and 2: the answer is 2 and the overlap is
    // logged once.
    const Case cases[] = {
        {{-100.0f, -50.0f}, 0, 0}, {{99.99f, 0.0f}, 0, 0},    {{100.0f, 0.0f}, 1, 0},
        {{0.0f, 150.0f}, -1, 0},   {{-100.01f, 0.0f}, -1, 0}, {{90.0f, 140.0f}, 2, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.Point.x << ", " << c.Point.y);
        TestSupport::LogCapture log;
        EXPECT_EQ(game.GetMiniLevelZoneAt(c.Point), c.Zone);
        EXPECT_EQ(log.Count("LEVEL DESIGN ERROR> A point is contained in more than one MiniLevelZone\n"),
                  c.Overlaps);
    }
}

TEST_F(GameRulesTest, TheDebugWordsEndTheLevelAfterTheEndDelay)
{
    struct Case
    {
        const char* Word;
        std::int32_t Pending;
    };
    // The word must match as a whole: a letter in front of the winning word makes it do nothing.
    // Joining the two that way needs the macro to be a string literal.
    const Case cases[] = {
        {VORN_WIN_WORD, Vorn::IGame::Victory},
        {VORN_LOSE_WORD, Vorn::IGame::Defeat},
        {"", Vorn::IGame::Playing},
        {"x" VORN_WIN_WORD, Vorn::IGame::Playing},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Word);
        BuildLevel();
        Vorn::Game& game = Start();
        TestSupport::LogCapture log;
        game.ProcessCheatCode(c.Word);
        EXPECT_EQ(game.GetPendingEndState(), c.Pending);
        EXPECT_EQ(log.Contains("DEBUG> received win cheat code\n"), c.Pending != Vorn::IGame::Playing);
        // Both words wait the full 150 steps, or 3000 ms, even for a defeat, where a creature's
        // death led to an end after 75 or 25.
        if (c.Pending != Vorn::IGame::Playing)
            EXPECT_EQ(StepsToEnd(200), 150);
        m_Rig.ClearLevel();
        m_Rig.Page().SetGame(nullptr);
        m_Game.reset();
    }
}

TEST_F(GameRulesTest, ATargetOfZeroIsALevelDesignFault)
{
    BuildLevel(0);
    // Opened before Start, because the error is logged while the level starts.
    TestSupport::LogCapture log;
    Vorn::Game& game = Start();
    EXPECT_TRUE(log.Contains("LEVEL DESIGN ERROR> Current mini level has a target score of 0\n"));
    game.ProcessMessage(MaleId, CreatureEvent(Vorn::Game::DiedMessage, true, 1));
    // The death cannot put a target of 0 out of reach, and having saved 0 creatures does not count
    // as a victory either, so the level plays on.
    EXPECT_EQ(game.GetPendingEndState(), Vorn::IGame::Playing);
    EXPECT_EQ(game.GetTargetScore(), 0);
}

} // namespace GameRulesTest
