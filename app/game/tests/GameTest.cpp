#include "CF/ClassFactory.h"
#include "Entities/EntitiesManager.h"
#include "Math/AABB2.h"
#include "TestSupport/LogCapture.h"
#include "UI/Pointer.h"
#include "UI/WidgetManager.h"
#include "Vorn/DynamicBody.h"
#include "Vorn/Game.h"
#include "Vorn/GameCameraMode.h"
#include "Vorn/IMiniLevelZone.h"
#include "Vorn/SharedConstants.h"
#include "Vorn/VornObject.h"
#include "support/CheckpointCounterPiece.h"
#include "support/LevelBuilder.h"
#include "support/LevelCreature.h"
#include "support/LevelRig.h"
#include "support/TestMiniLevelZone.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace LevelPlayTest
{

using GameTest::LevelBuilder;
using GameTest::LevelRig;
using GameTest::TestMiniLevelZone;
namespace HeadlessLevel = GameTest::HeadlessLevel;

constexpr float Step = 20.0f;

bool SameBox(const Math::AABB& a, const Math::AABB& b)
{
    return a.min == b.min && a.max == b.max;
}

// Where the camera starts: a piece the game knows by this class id alone.
class StartMarker : public Vorn::Piece
{
    CF_DECLARE_CLASS(StartMarker, Vorn::Piece, 0x00046541)
};

CF_IMPLEMENT_CLASS(StartMarker, "StartMarker", 1)

void StartMarker::Describe(CF::ClassBuilder<StartMarker>& /*c*/) {}

// A level on the kit's page, and the game that plays it; the pieces go before the game, as on a page.
class LevelPlayTest : public testing::Test
{
protected:
    LevelPlayTest() : m_Builder(m_Rig.Page())
    {
        StartMarker::RegClass();
        CF::ClassFactory::Inst().BuildInheritanceTable();
    }

    ~LevelPlayTest() override
    {
        m_Rig.ClearLevel();
        m_Rig.Page().SetGame(nullptr);
        m_Game.reset();
        CF::ClassFactory::Inst().UnRegClass(StartMarker::StaticClassId);
        CF::ClassFactory::Inst().BuildInheritanceTable();
    }

    void SetUp() override { ASSERT_TRUE(m_Rig.Ok()); }

    Vorn::Game& Start(int cursorCount = 1)
    {
        m_Game = std::make_unique<Vorn::Game>(&m_Rig.Page().GetContext());
        m_Rig.Page().SetGame(m_Game.get());
        m_Game->StartLevel(Vorn::DefaultLevelBox, Vorn::PlayBox, cursorCount, false, 0, nullptr);
        return *m_Game;
    }

    void Run(int steps, float dt = Step)
    {
        for (int i = 0; i < steps; ++i)
        {
            m_Rig.BeginStep(dt);
            m_Game->Update(dt, false);
            m_Rig.EndStep(dt);
        }
    }

    StartMarker& AddMarker(System::EntityId id, const Math::Vec2& position)
    {
        auto* marker = static_cast<StartMarker*>(StartMarker::Inst());
        marker->SetId(id);
        marker->SetPosition(Math::Vec3(position.x, position.y, 0.0f));
        marker->SetContext(&m_Rig.Page().GetContext());
        m_Rig.Manager().Register(marker, true, CF::LoadingSessionHolder(), true, 0);
        m_Rig.Page().OnPieceCreated(marker);
        return *marker;
    }

    // Where the main object's engine body is now.
    static Math::Vec2 EnginePosition(Vorn::DynamicBody& body)
    {
        const dReal* p = dBodyGetPosition(body.GetMainObject()->GetBody());
        return Math::Vec2(p[0], p[1]);
    }

    LevelRig m_Rig;
    LevelBuilder m_Builder;
    std::unique_ptr<Vorn::Game> m_Game;
};

TEST_F(LevelPlayTest, OneGameIsCurrentFromItsConstructionToItsDestruction)
{
    EXPECT_EQ(Vorn::Game::GetCurrent(), nullptr);
    Vorn::Game& game = Start();
    EXPECT_EQ(Vorn::Game::GetCurrent(), &game);
    EXPECT_EQ(game.GetGame(), &game);
    EXPECT_FALSE(game.WantsExit());
    m_Rig.Page().SetGame(nullptr);
    m_Game.reset();
    EXPECT_EQ(Vorn::Game::GetCurrent(), nullptr);
}

TEST_F(LevelPlayTest, TheLevelStartTakesThePiecesIntoPlayAndRequestsMiniLevelZero)
{
    HeadlessLevel::Build(m_Builder);
    TestSupport::LogCapture log;
    Vorn::Game& game = Start();

    // Ground, two zones, two creatures, six crates, two counters.
    EXPECT_EQ(game.GetPieces().size(), 13u);
    EXPECT_EQ(game.GetRigidBodies().size(), 11u);
    ASSERT_EQ(game.GetDynamicBodies().size(), 8u);
    EXPECT_EQ(game.GetDynamicBodies().front()->GetId(), HeadlessLevel::Male);
    EXPECT_EQ(game.GetCheckpointPieces().size(), 2u);
    ASSERT_EQ(game.GetMiniLevelZones().size(), 2u);
    EXPECT_EQ(game.GetLastMiniLevelId(), 1);

    const Vorn::Game::Score& score = game.GetScore();
    EXPECT_EQ(score.Alive, 2);
    EXPECT_EQ(score.AliveMales, 1);
    EXPECT_EQ(score.AliveFemales, 1);
    EXPECT_TRUE(log.Contains("\tmales: 1 alive, 0 remaining\n"));
    EXPECT_TRUE(log.Contains("\tfemales: 1 alive, 0 remaining\n"));

    // Mini-level 0 is current and on at once; it waits for the player to start it.
    EXPECT_EQ(game.GetRequestedMiniLevelId(), 0);
    EXPECT_EQ(game.GetCurrentMiniLevelId(), 0);
    EXPECT_TRUE(game.GetCurrentZone()->IsActive());
    EXPECT_TRUE(game.IsWaitingForStart());
    EXPECT_FALSE(game.HasPlayerControl());
    EXPECT_EQ(game.GetCheckpointedMiniLevelId(), 0);
    EXPECT_EQ(game.GetGameTime(), 0);
    EXPECT_TRUE(SameBox(game.GetDeathBox(), Vorn::PlayBox));

    for (Vorn::Piece* piece : game.GetCheckpointPieces())
    {
        const auto& messages = static_cast<GameTest::CheckpointCounterPiece*>(piece)->Messages;
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages.front(), Vorn::Game::LevelStartedMessage);
    }
}

TEST_F(LevelPlayTest, TheZoneTableIsIndexedByIdAndTheLevelStartReportsItsFaults)
{
    struct ZoneSpec
    {
        int Id;
        Math::Vec2 Min;
    };
    struct Case
    {
        const char* Name;
        std::vector<ZoneSpec> Zones;
        std::size_t TableSize;
        std::vector<std::string> Logged;
        int RequestedAfterStart;
    };
    const Math::Vec2 extent(50.0f, 50.0f);
    const Case cases[] = {
        {"no zones", {}, 0, {"LEVEL DESIGN ERROR> No MiniLevelZone with ID 0\n"}, -1},
        {"zone 3 alone",
         {{3, {0, 0}}},
         4,
         {"LEVEL DESIGN ERROR> Missing mini-level with ID 0\n",
          "LEVEL DESIGN ERROR> Missing mini-level with ID 1\n",
          "LEVEL DESIGN ERROR> Missing mini-level with ID 2\n",
          "LEVEL DESIGN ERROR> No MiniLevelZone with ID 0\n"},
         -1},
        {"one id twice",
         {{0, {0, 0}}, {0, {100, 0}}},
         1,
         {"LEVEL DESIGN ERROR> More than one mini-level zone have ID 0\n"},
         0},
        {"zones 9 apart",
         {{0, {0, 0}}, {1, {59, 0}}},
         2,
         {"LEVEL DESIGN ERROR> Death zone (red) of mini-level 0 intersects normal zone (blue) of mini-level "
          "1\n",
          "LEVEL DESIGN ERROR> Death zone (red) of mini-level 1 intersects normal zone (blue) of mini-level "
          "0\n"},
         0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        System::EntityId id = 0x7E57A000;
        for (const ZoneSpec& zone : c.Zones)
            m_Builder.AddZone(id++, zone.Id, zone.Min, extent, 1);
        m_Builder.Flush();
        TestSupport::LogCapture log;
        Vorn::Game& game = Start();
        EXPECT_EQ(game.GetMiniLevelZones().size(), c.TableSize);
        for (const std::string& line : c.Logged)
            EXPECT_EQ(log.Count(line), 1) << line;
        EXPECT_EQ(game.GetRequestedMiniLevelId(), c.RequestedAfterStart);
        EXPECT_EQ(game.GetMiniLevelZone(static_cast<unsigned>(c.TableSize)), nullptr);
        m_Rig.ClearLevel();
        m_Rig.Page().SetGame(nullptr);
        m_Game.reset();
    }
}

TEST_F(LevelPlayTest, TheLaterOfTwoZonesWithOneIdHoldsTheEntry)
{
    m_Builder.AddZone(0x7E57A000, 0, Math::Vec2(0.0f, 0.0f), Math::Vec2(50.0f, 50.0f), 1);
    TestMiniLevelZone& later =
        m_Builder.AddZone(0x7E57A001, 0, Math::Vec2(100.0f, 0.0f), Math::Vec2(50.0f, 50.0f), 1);
    m_Builder.Flush();
    Vorn::Game& game = Start();
    EXPECT_EQ(game.GetMiniLevelZone(0), &later);
}

TEST_F(LevelPlayTest, DynamicBodiesStayInEntityIdOrderWhateverTheOrderOfAddition)
{
    m_Builder.AddZone(0x7E57A000, 0, Math::Vec2(-100.0f, -100.0f), Math::Vec2(200.0f, 200.0f), 1);
    for (System::EntityId id : {0x7E57B030u, 0x7E57B010u, 0x7E57B020u})
        m_Builder.AddCrate(id, Math::Vec2(static_cast<float>(id & 0xFF) - 30.0f, 10.0f),
                           Math::Vec2(2.0f, 2.0f));
    m_Builder.Flush();
    Vorn::Game& game = Start();
    // One more while the level plays, lower than all.
    m_Builder.AddCrate(0x7E57B005, Math::Vec2(-40.0f, 10.0f), Math::Vec2(2.0f, 2.0f));
    m_Builder.Flush();

    std::vector<System::EntityId> order;
    for (const Vorn::DynamicBody* body : game.GetDynamicBodies())
        order.push_back(body->GetId());
    EXPECT_EQ(order, (std::vector<System::EntityId>{0x7E57B005, 0x7E57B010, 0x7E57B020, 0x7E57B030}));
}

TEST_F(LevelPlayTest, TheCursorCountIsOneToFourAndSetsTheMaximumGameTime)
{
    struct Case
    {
        int Given;
        int Count;
        bool Warned;
    };
    const Case cases[] = {{0, 1, true},  {1, 1, false}, {2, 2, false},
                          {4, 4, false}, {7, 4, true},  {-3, 1, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Given);
        TestSupport::LogCapture log;
        Vorn::Game& game = Start(c.Given);
        EXPECT_EQ(game.GetCursorCount(), c.Count);
        EXPECT_FLOAT_EQ(game.GetMaximumGameTime(), 900.0f / static_cast<float>(c.Count));
        EXPECT_EQ(log.Contains("WARNING> A level is played with 1 to 4 cursors"), c.Warned);
        m_Rig.Page().SetGame(nullptr);
        m_Game.reset();
    }
}

TEST_F(LevelPlayTest, ARemovedPieceLeavesEveryListOfTheGame)
{
    HeadlessLevel::Build(m_Builder);
    Vorn::Game& game = Start();
    auto* zone = static_cast<TestMiniLevelZone*>(m_Rig.Manager().QueryEntity(HeadlessLevel::FirstZone));
    ASSERT_EQ(static_cast<Vorn::IMiniLevelZone*>(zone), game.GetCurrentZone());
    const std::size_t pieces = game.GetPieces().size();

    struct Case
    {
        System::EntityId Id;
        std::size_t RigidBodies, DynamicBodies, CheckpointPieces;
    };
    const Case cases[] = {
        {HeadlessLevel::FirstCrate, 10, 7, 2},
        {HeadlessLevel::FirstCounter, 10, 7, 1},
        {HeadlessLevel::FirstZone, 9, 7, 1},
    };
    std::size_t removed = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Id);
        Vorn::Piece* piece = static_cast<Vorn::Piece*>(m_Rig.Manager().QueryEntity(c.Id));
        ASSERT_NE(piece, nullptr);
        char address[32];
        std::snprintf(address, sizeof(address), "0x%llx",
                      static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(piece)));
        TestSupport::LogCapture log;
        m_Rig.Manager().Release(c.Id, true);
        m_Rig.Manager().Flush();
        ++removed;
        EXPECT_TRUE(log.Contains(std::string("Removing piece ") + address + " from Game::m_Pieces\n"));
        EXPECT_EQ(game.GetPieces().size(), pieces - removed);
        EXPECT_EQ(game.GetRigidBodies().size(), c.RigidBodies);
        EXPECT_EQ(game.GetDynamicBodies().size(), c.DynamicBodies);
        EXPECT_EQ(game.GetCheckpointPieces().size(), c.CheckpointPieces);
    }
    // The zone's entry is emptied, and with it the current zone.
    ASSERT_EQ(game.GetMiniLevelZones().size(), 2u);
    EXPECT_EQ(game.GetMiniLevelZones()[0], nullptr);
    EXPECT_EQ(game.GetCurrentZone(), nullptr);
    EXPECT_EQ(game.GetCurrentMiniLevelId(), -1);
    Run(1);
}

TEST_F(LevelPlayTest, TheCameraStartsAtTheLastMarkerElseAtZoneZeroElseAtTheOrigin)
{
    struct Case
    {
        const char* Name;
        std::vector<Math::Vec2> Markers;
        std::vector<int> Zones;
        Math::Vec2 Expected;
    };
    // Zone k spans (-100 + 40 k, -100) to (200 + 40 k, 100).
    const Case cases[] = {
        {"nothing", {}, {}, {0.0f, 0.0f}},
        {"zone 0", {}, {0}, {50.0f, 0.0f}},
        {"zone 1 alone", {}, {1}, {0.0f, 0.0f}},
        {"two markers", {{-20.0f, 10.0f}, {30.0f, -15.0f}}, {0}, {30.0f, -15.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        System::EntityId id = 0x7E57A000;
        for (int zone : c.Zones)
            m_Builder.AddZone(id++, zone, Math::Vec2(-100.0f + 40.0f * static_cast<float>(zone), -100.0f),
                              Math::Vec2(300.0f, 200.0f), 1);
        for (const Math::Vec2& marker : c.Markers)
            AddMarker(id++, marker);
        m_Builder.Flush();
        Vorn::Game& game = Start();
        Vorn::GameCameraMode* mode = m_Rig.Page().GetGameCameraMode();
        mode->SetZoom(0.5f);
        game.PlaceCameraAtStart(mode);
        EXPECT_NEAR(mode->GetScrollPosition().x, c.Expected.x, 1e-4f);
        EXPECT_NEAR(mode->GetScrollPosition().y, c.Expected.y, 1e-4f);
        EXPECT_EQ(mode->GetZoom(), 0.0f);
        game.PlaceCameraAtStart(nullptr);
        m_Rig.ClearLevel();
        m_Rig.Page().SetGame(nullptr);
        m_Game.reset();
    }
}

TEST_F(LevelPlayTest, EachPauseStopsItsPartOfTheStep)
{
    m_Builder.AddZone(0x7E57A000, 0, Math::Vec2(-100.0f, -100.0f), Math::Vec2(200.0f, 200.0f), 1);
    Vorn::DynamicBody& ball = m_Builder.AddBall(0x7E57B000, Math::Vec2(0.0f, 50.0f), 1.0f);
    m_Builder.Flush();
    Vorn::Game& game = Start();
    Run(1);

    struct Case
    {
        const char* Name;
        bool Master;
        bool Game;
        bool Counts;  // game time and play time
        bool Physics; // the world steps, contact effects fade
    };
    const Case cases[] = {
        {"none", false, false, true, true},
        {"game pause", false, true, true, false},
        {"master pause", true, false, false, false},
        {"both", true, true, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        m_Rig.Manager().SetMasterPause(c.Master);
        game.SetGamePause(c.Game);
        const std::int32_t time = game.GetGameTime();
        const float played = game.GetElapsedPlayTime();
        const float intensity = game.GetContactEffect(0).Intensity;
        const Math::Vec2 before = EnginePosition(ball);
        Run(1);
        EXPECT_EQ(game.GetGameTime(), c.Counts ? time + 1 : time);
        EXPECT_FLOAT_EQ(game.GetElapsedPlayTime(), c.Counts ? played + 0.02f : played);
        EXPECT_EQ(EnginePosition(ball).y < before.y, c.Physics);
        // Intensities go on below 0.
        EXPECT_FLOAT_EQ(game.GetContactEffect(0).Intensity, c.Physics ? intensity - 0.02f : intensity);
    }
    m_Rig.Manager().SetMasterPause(false);
    game.SetGamePause(false);
}

TEST_F(LevelPlayTest, AStepOfNoTimeStepsNoPhysics)
{
    m_Builder.AddZone(0x7E57A000, 0, Math::Vec2(-100.0f, -100.0f), Math::Vec2(200.0f, 200.0f), 1);
    Vorn::DynamicBody& ball = m_Builder.AddBall(0x7E57B000, Math::Vec2(0.0f, 50.0f), 1.0f);
    m_Builder.Flush();
    Vorn::Game& game = Start();
    Run(2);
    const Math::Vec2 before = EnginePosition(ball);
    Run(1, 0.0f);
    const Math::Vec2 after = EnginePosition(ball);
    EXPECT_TRUE(std::isfinite(after.x) && std::isfinite(after.y));
    EXPECT_EQ(after, before);
    EXPECT_EQ(game.GetGameTime(), 3);
}

TEST_F(LevelPlayTest, EndingTheLevelRestoresControlAndGivesThePreloadsBack)
{
    HeadlessLevel::Build(m_Builder);
    const int liveSounds = m_Rig.Sounds().LiveInstances;
    Vorn::Game& game = Start();
    ASSERT_TRUE(game.IsWaitingForStart());
    EXPECT_GT(m_Rig.Sounds().LiveInstances, liveSounds);
    for (int slot = 0; slot < Vorn::Game::ContactEffectSlots; ++slot)
        EXPECT_NE(game.GetContactEffect(slot).Actor, nullptr);

    TestSupport::LogCapture log;
    m_Rig.ClearLevel();
    m_Rig.Page().SetGame(nullptr);
    m_Game.reset();
    EXPECT_TRUE(log.Contains("DEBUG> player control restored\n"));
    EXPECT_EQ(m_Rig.Sounds().LiveInstances, liveSounds);
    EXPECT_EQ(Vorn::Game::GetCurrent(), nullptr);
}

// ---- the scroll mode in play

TEST_F(LevelPlayTest, TheScrollModeKeepsToTheCurrentZoneLessTheInterface)
{
    m_Builder.AddZone(0x7E57A000, 0, Math::Vec2(-100.0f, -50.0f), Math::Vec2(300.0f, 200.0f), 1);
    m_Builder.AddZone(0x7E57A001, 1, Math::Vec2(300.0f, -50.0f), Math::Vec2(100.0f, 100.0f), 1);
    m_Builder.Flush();
    Vorn::GameCameraMode* mode = m_Rig.Page().GetGameCameraMode();
    mode->UpdateBounds(1.0f);
    const Math::AABB withoutGame = mode->GetBounds();

    Vorn::Game& game = Start();
    unsigned width = 0;
    unsigned height = 0;
    UI::WidgetManager::Inst()->GetDim(&width, &height);
    ASSERT_GT(width, height);
    mode->UpdateBounds(1.0f);
    EXPECT_TRUE(SameBox(mode->GetBounds(),
                        Math::AABB(Math::Vec3(-89.5f, -65.75f, 0.0f), Math::Vec3(189.5f, 165.75f, 0.0f))));
    mode->UpdateBounds(0.5f);
    EXPECT_TRUE(SameBox(mode->GetBounds(),
                        Math::AABB(Math::Vec3(-19.75f, -7.875f, 0.0f), Math::Vec3(119.75f, 107.875f, 0.0f))));

    // Without a current mini-level the bounds are the base pose's.
    m_Rig.Manager().Release(0x7E57A000, true);
    m_Rig.Manager().Flush();
    ASSERT_EQ(game.GetCurrentMiniLevelId(), -1);
    mode->UpdateBounds(1.0f);
    EXPECT_TRUE(SameBox(mode->GetBounds(), withoutGame));
}

TEST_F(LevelPlayTest, APointerWhoseCursorHoldsAPieceTakesNoAnchorUntilLifted)
{
    m_Builder.AddZone(0x7E57A000, 0, Math::Vec2(-100.0f, -100.0f), Math::Vec2(200.0f, 200.0f), 1);
    Vorn::DynamicBody& crate = m_Builder.AddCrate(0x7E57B000, Math::Vec2(0.0f, 0.0f), Math::Vec2(2.0f, 2.0f));
    m_Builder.Flush();
    Vorn::Game& game = Start();
    Vorn::GameCameraMode* mode = m_Rig.Page().GetGameCameraMode();
    UI::Pointer* pointer = UI::WidgetManager::Inst()->GetPointer(0);
    pointer->SetActive(true);
    pointer->SetPixelPosition(Math::Vec2(100.0f, 100.0f));

    // Down while the cursor holds the crate: busy.
    game.SetGrabbedPiece(0, &crate);
    pointer->SetButtonDown(0, true);
    mode->Update(Step);
    EXPECT_EQ(mode->GetAnchor(0).Pointer, -1);
    // Letting go of the crate does not free the pointer while it stays down.
    game.SetGrabbedPiece(0, nullptr);
    mode->Update(Step);
    EXPECT_EQ(mode->GetAnchor(0).Pointer, -1);
    // Lifted and down again: free.
    pointer->SetButtonDown(0, false);
    mode->Update(Step);
    pointer->SetButtonDown(0, true);
    mode->Update(Step);
    EXPECT_EQ(mode->GetAnchor(0).Pointer, 0);
    // Grabbing releases the anchor.
    game.SetGrabbedPiece(0, &crate);
    mode->Update(Step);
    EXPECT_EQ(mode->GetAnchor(0).Pointer, -1);

    game.SetGrabbedPiece(0, nullptr);
    pointer->SetButtonDown(0, false);
    pointer->SetActive(false);
    mode->Update(Step);
}

} // namespace LevelPlayTest
