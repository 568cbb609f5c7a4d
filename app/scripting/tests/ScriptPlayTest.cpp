// Script pieces in play: the game hands itself over and the chain advances step by step; creators hand
// their created pieces over, directly and through a group; the listener is looked up at each call.
#include "Entities/EntitiesManager.h"
#include "TestSupport/LogCapture.h"
#include "Vorn/Game.h"
#include "Vorn/PieceRoles.h"
#include "Vorn/ScriptRelGroup.h"
#include "support/LevelPlay.h"
#include "support/ScriptKit.h"

#include <gtest/gtest.h>

namespace ScriptPlayTests
{

using ScriptTest::OriginatorEvent;
using ScriptTest::RecordingAction;
using ScriptTest::ScriptScene;
using ScriptTest::TestCreator;
using Vorn::ScriptPiece;

constexpr System::EntityId Event = 0x5C500001;
constexpr System::EntityId Plain = 0x5C500002;
constexpr System::EntityId Last = 0x5C500003;
constexpr System::EntityId Creator = 0x5C500004;
constexpr System::EntityId Group = 0x5C500005;
constexpr System::EntityId Crate = 0x5C500010;
constexpr System::EntityId Made = 0x5C500011;

// The cast is unchecked and the result is dereferenced at once, so the id must name a live entity
// that really is a T. Where an entity is expected to be gone, the test asks QueryEntity directly
// and compares with null.
template <class T> T& Find(System::EntityId id)
{
    return *static_cast<T*>(Entities::EntitiesManager::Inst().QueryEntity(id));
}

// An event, a plain action and a recording action in a chain.
void BuildChain(GameTest::LevelBuilder& builder)
{
    auto& event = static_cast<OriginatorEvent&>(
        builder.AddPiece(static_cast<Vorn::Piece*>(OriginatorEvent::Inst()), Event, {0, 10}));
    auto& plain = static_cast<Vorn::ScriptAction&>(
        builder.AddPiece(static_cast<Vorn::Piece*>(Vorn::ScriptAction::Inst()), Plain, {0, 20}));
    auto& last = static_cast<RecordingAction&>(
        builder.AddPiece(static_cast<Vorn::Piece*>(RecordingAction::Inst()), Last, {0, 30}));
    builder.Flush();
    event.Link(&plain);
    plain.Link(&last);
}

class ScriptPlayTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_Scene.Ok()); }

    ScriptScene m_Scene;
    TestSupport::LogCapture m_Log;
};

TEST_F(ScriptPlayTest, InPlayTheChainAdvancesOneStepAtATimeAndStopEndsIt)
{
    // BuildChain keeps its references to itself, so the test finds the three pieces again by id
    // once the level is playing.
    GameTest::LevelPlay play(m_Scene.Rig(), &BuildChain);
    play.Play();
    auto& event = Find<OriginatorEvent>(Event);
    auto& plain = Find<Vorn::ScriptAction>(Plain);
    auto& last = Find<RecordingAction>(Last);
    EXPECT_EQ(plain.GetGame(), &play.Game());
    play.Step();
    event.Fire();
    // Fire by itself reaches nothing further down the chain. The next step carries the firing
    // through the plain action to the last one, and three more steps must not run it again.
    EXPECT_TRUE(last.Runs.empty());
    play.Step();
    EXPECT_EQ(last.Runs.size(), 1u);
    play.Steps(3);
    EXPECT_EQ(last.Runs.size(), 1u);
    play.Stop();
    // After Stop the check goes by id and not through the reference, because the piece has left
    // the manager.
    EXPECT_EQ(Entities::EntitiesManager::Inst().QueryEntity(Plain), nullptr);
}

TEST_F(ScriptPlayTest, ALinkedCreatorHandsItsPiecesOverWhenTheLevelStarts)
{
    auto& creator = m_Scene.Add<TestCreator>(Creator);
    auto& action = m_Scene.Add<RecordingAction>(Last);
    // Only the creator answers to the role query. A crate, another script piece and null each give
    // null, so callers may ask about any piece without checking first.
    ASSERT_EQ(Vorn::AsPieceCreator(&creator), &creator);
    EXPECT_EQ(Vorn::AsPieceCreator(&m_Scene.AddCrate(Crate)), nullptr);
    EXPECT_EQ(Vorn::AsPieceCreator(&action), nullptr);
    EXPECT_EQ(Vorn::AsPieceCreator(nullptr), nullptr);
    // The creator starts as an ordinary relationship of the action. Loading the level turns that
    // link into a callback registered with the creator under the action's id, and drops the
    // creator from the list.
    action.Link(&creator);
    m_Scene.Start(action);
    action.OnLevelLoaded();
    EXPECT_TRUE(action.GetRelationshipIds().empty()) << "the creator is no longer a relationship";
    ASSERT_EQ(creator.Callbacks.size(), 1u);
    EXPECT_EQ(creator.Callbacks[0].second, Last);

    // Creating runs the registered callback, which links the new crate to the listener, so the
    // emptied list now holds just Made.
    creator.Create(&m_Scene.AddCrate(Made));
    EXPECT_EQ(action.GetRelationshipIds(), ScriptPiece::IdList({Made}));
}

TEST_F(ScriptPlayTest, ACreatorReachedThroughAGroupIsRegisteredAndStaysInTheGroup)
{
    auto& creator = m_Scene.Add<TestCreator>(Creator);
    auto& group = m_Scene.Add<Vorn::ScriptRelGroup>(Group);
    auto& action = m_Scene.Add<RecordingAction>(Last);
    group.Link(&creator);
    action.Link(&group);
    m_Log.Clear();
    action.OnLevelLoaded();
    // The whole log is compared, not a count, so one more or one different line fails here.
    EXPECT_EQ(m_Log.Text(), "WARNING> ScriptPiece is not linked to this RigidBody\n");
    // The action's load finds the creator behind the group but does not touch the group's own
    // list. Only the group's load, below, takes the creator out and registers the group as well.
    EXPECT_EQ(group.GetRelationshipIds(), ScriptPiece::IdList({Creator}));
    group.OnLevelLoaded();
    EXPECT_TRUE(group.GetRelationshipIds().empty());
    // One callback belongs to the action and one to the group, so a single creation reaches both
    // lists. The action keeps its link to Group and gains Made, while the group, emptied before,
    // holds only Made.
    ASSERT_EQ(creator.Callbacks.size(), 2u);

    creator.Create(&m_Scene.AddCrate(Made));
    EXPECT_EQ(action.GetRelationshipIds(), ScriptPiece::IdList({Group, Made}));
    EXPECT_EQ(group.GetRelationshipIds(), ScriptPiece::IdList({Made}));
}

TEST_F(ScriptPlayTest, ACallbackWhoseListenerIsGoneOrNoScriptPieceDoesNothing)
{
    auto& creator = m_Scene.Add<TestCreator>(Creator);
    auto& made = m_Scene.AddCrate(Made);
    m_Scene.AddCrate(Crate);
    // No piece with the id Last is made in this test, so the first callback finds nobody. The
    // second finds a crate, which is no script piece. Both must be passed over without a log line.
    creator.AddCreationCallback(&ScriptPiece::LinkCreatedPiece, Last);
    creator.AddCreationCallback(&ScriptPiece::LinkCreatedPiece, Crate);
    m_Log.Clear();
    creator.Create(&made);
    EXPECT_EQ(m_Log.Text(), "");
}

} // namespace ScriptPlayTests
