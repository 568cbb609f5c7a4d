// The link rules of script pieces, their refusals in the system's words, unlinking, and the groups'
// expansion (nested, refusing, cyclic) with the pruning of dead ids.
#include "TestSupport/LogCapture.h"
#include "Vorn/DynamicBody.h"
#include "Vorn/SAAInverter.h"
#include "Vorn/SAAToggle.h"
#include "Vorn/ScriptRelGroup.h"
#include "support/PieceRig.h"
#include "support/ScriptKit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ScriptLinkTests
{

using ScriptTest::RecordingAction;
using ScriptTest::ScriptScene;
using Vorn::Piece;
using Vorn::ScriptPiece;

constexpr System::EntityId Source = 0x5C000001;
constexpr System::EntityId Other = 0x5C000002;
constexpr System::EntityId CrateA = 0x5C000010;
constexpr System::EntityId CrateB = 0x5C000011;
constexpr System::EntityId CrateC = 0x5C000012;
constexpr System::EntityId Group = 0x5C000020;
constexpr System::EntityId Inner = 0x5C000021;

std::vector<System::EntityId> Ids(const ScriptPiece::PieceList& pieces)
{
    std::vector<System::EntityId> ids;
    for (Piece* piece : pieces)
        ids.push_back(piece->GetId());
    return ids;
}

class ScriptLinkTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_Scene.Ok()); }

    std::vector<System::EntityId> Relationships(ScriptPiece& piece)
    {
        ScriptPiece::PieceList out;
        piece.GetRelationships(out);
        return Ids(out);
    }

    ScriptScene m_Scene;
    TestSupport::LogCapture m_Log;
};

TEST_F(ScriptLinkTest, EachRuleAcceptsOrRefusesInTheSystemsWords)
{
    // The source's class, its limit and refused class, what it holds before, what it is linked to, the
    // log, and the lists after.
    enum SourceKind
    {
        Recording,
        Toggle,
        Inverter,
        PlainPiece,
        RelGroup
    };
    enum OtherKind
    {
        Itself,
        ACrate,
        AGroup,
        AnAction,
        AnEvent,
        APlainPiece,
        ACreator
    };
    const struct Case
    {
        const char* Name;
        SourceKind Kind;
        int Max;
        bool RefuseBodies;
        int HeldCrates;
        OtherKind Linked;
        const char* Log;
        std::size_t Relationships;
        std::size_t Targets;
    } cases[] = {
        {"self, no limit", Recording, -1, false, 0, Itself,
         "WARNING> Connecting a script piece to itself is not allowed\n", 0, 0},
        {"self, limit 0", Toggle, 0, false, 0, Itself,
         "WARNING> Connecting a script piece to itself is not allowed\n", 0, 0},
        {"self, a group", RelGroup, -1, false, 0, Itself,
         "WARNING> Connecting a script piece to itself is not allowed\n", 0, 0},
        {"limit 0", Recording, 0, false, 0, ACrate,
         "WARNING> Connecting more than 0 piece as relationship of a script piece of class "
         "\"RecordingAction\" "
         "is not allowed\n",
         0, 0},
        {"toggle", Toggle, 0, false, 0, ACrate,
         "WARNING> Connecting more than 0 piece as relationship of a script piece of class \"SAAToggle\" is "
         "not allowed\n",
         0, 0},
        {"inverter", Inverter, 0, false, 0, ACrate,
         "WARNING> Connecting more than 0 piece as relationship of a script piece of class \"SAAInverter\" "
         "is "
         "not allowed\n",
         0, 0},
        {"limit 1, one held", Recording, 1, false, 1, ACrate,
         "WARNING> Connecting more than 1 piece as relationship of a script piece of class "
         "\"RecordingAction\" "
         "is not allowed\n",
         1, 0},
        {"limit 1, a group counts", Recording, 1, false, 1, AGroup,
         "WARNING> Connecting more than 1 piece as relationship of a script piece of class "
         "\"RecordingAction\" "
         "is not allowed\n",
         1, 0},
        {"limit 2, two held", Recording, 2, false, 2, ACrate,
         "WARNING> Connecting more than 2 pieces as relationships of a script piece of class "
         "\"RecordingAction\" is not allowed\n",
         2, 0},
        {"limit 2, one held", Recording, 2, false, 1, ACrate, "", 2, 0},
        {"refused class", Recording, -1, true, 0, ACrate,
         "WARNING> Connecting a piece of class \"DynamicBody\" as a relationship of a script piece of class "
         "\"RecordingAction\" is not allowed\n",
         0, 0},
        {"a group past a refusing class", Recording, -1, true, 0, AGroup, "", 1, 0},
        {"a creator past a refusing class", Recording, -1, true, 0, ACreator, "", 1, 0},
        {"an action", Recording, -1, false, 0, AnAction, "", 0, 1},
        {"an action of a group", RelGroup, -1, false, 0, AnAction,
         "WARNING> Connecting a piece of class \"RecordingAction\" as a target action of a piece of class "
         "\"ScriptRelGroup\" is not allowed\n",
         0, 0},
        {"an event", Recording, -1, false, 0, AnEvent,
         "WARNING> Trying to link a ScriptPiece to a piece that can not be linked to\n", 0, 0},
        {"a plain script piece", PlainPiece, -1, false, 0, APlainPiece,
         "WARNING> Trying to link a ScriptPiece to a piece that can not be linked to\n", 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        ScriptPiece* source = nullptr;
        switch (c.Kind)
        {
        case Recording:
        {
            auto& action = m_Scene.Add<RecordingAction>(Source);
            action.MaxRelationships = -1;
            action.RefusedClass = c.RefuseBodies ? Vorn::DynamicBody::StaticClassId : 0;
            source = &action;
            break;
        }
        case Toggle:
            source = &m_Scene.Add<Vorn::SAAToggle>(Source);
            break;
        case Inverter:
            source = &m_Scene.Add<Vorn::SAAInverter>(Source);
            break;
        case PlainPiece:
            source = &m_Scene.Add<ScriptPiece>(Source);
            break;
        case RelGroup:
            source = &m_Scene.Add<Vorn::ScriptRelGroup>(Source);
            break;
        }
        for (int k = 0; k < c.HeldCrates; ++k)
            source->Link(&m_Scene.AddCrate(CrateA + k));
        if (c.Kind == Recording)
            static_cast<RecordingAction*>(source)->MaxRelationships = c.Max;

        Piece* other = nullptr;
        switch (c.Linked)
        {
        case Itself:
            other = source;
            break;
        case ACrate:
            other = &m_Scene.AddCrate(CrateC);
            break;
        case AGroup:
            other = &m_Scene.Add<Vorn::ScriptRelGroup>(Other);
            break;
        case AnAction:
            other = &m_Scene.Add<RecordingAction>(Other);
            break;
        case AnEvent:
            other = &m_Scene.Add<Vorn::ScriptEvent>(Other);
            break;
        case APlainPiece:
            other = &m_Scene.Add<ScriptPiece>(Other);
            break;
        case ACreator:
            other = &m_Scene.Add<ScriptTest::TestCreator>(Other);
            break;
        }
        m_Log.Clear();
        source->Link(other);
        EXPECT_EQ(m_Log.Text(), c.Log);
        EXPECT_EQ(source->GetRelationshipIds().size(), c.Relationships);
        EXPECT_EQ(source->GetTargetIds().size(), c.Targets);
        m_Scene.Rig().ClearLevel();
    }
}

TEST_F(ScriptLinkTest, LinkingTwiceKeepsOneIdAndUnlinkingWarnsWhatIsMissing)
{
    auto& action = m_Scene.Add<RecordingAction>(Source);
    auto& crate = m_Scene.AddCrate(CrateA);
    auto& target = m_Scene.Add<RecordingAction>(Other);
    auto& event = m_Scene.Add<Vorn::ScriptEvent>(Group);

    action.Link(&crate);
    action.Link(&target);
    m_Log.Clear();
    action.Link(&crate);
    action.Link(&target);
    EXPECT_EQ(m_Log.Text(), "WARNING> ScriptPiece is already linked to this RigidBody\n"
                            "WARNING> ScriptPiece is already linked to this ScriptAction\n");
    EXPECT_EQ(action.GetRelationshipIds(), ScriptPiece::IdList({CrateA}));
    EXPECT_EQ(action.GetTargetIds(), ScriptPiece::IdList({Other}));

    m_Log.Clear();
    action.Unlink(&crate);
    action.Unlink(&target);
    EXPECT_TRUE(action.GetRelationshipIds().empty());
    EXPECT_TRUE(action.GetTargetIds().empty());
    EXPECT_EQ(m_Log.Text(), "");
    action.Unlink(&crate);
    action.Unlink(&target);
    action.Unlink(&event);
    EXPECT_EQ(m_Log.Text(), "WARNING> ScriptPiece is not linked to this RigidBody\n"
                            "WARNING> ScriptPiece is not linked to this ScriptAction\n"
                            "WARNING> Trying to unlink a ScriptPiece from a piece that can not have been "
                            "linked to\n");
}

TEST_F(ScriptLinkTest, UnlinkingKeepsTheOrderOfTheOthers)
{
    auto& action = m_Scene.Add<RecordingAction>(Source);
    Piece* crates[] = {&m_Scene.AddCrate(CrateA), &m_Scene.AddCrate(CrateB), &m_Scene.AddCrate(CrateC)};
    for (Piece* crate : crates)
        action.Link(crate);
    action.Unlink(crates[1]);
    EXPECT_EQ(action.GetRelationshipIds(), ScriptPiece::IdList({CrateA, CrateC}));
}

TEST_F(ScriptLinkTest, AGuardIsLinkedOnceAndUnlinkedSilentlyThenWarns)
{
    auto& action = m_Scene.Add<RecordingAction>(Source);
    auto& toggle = m_Scene.Add<Vorn::SAAToggle>(Other);
    toggle.Link(&action);
    m_Log.Clear();
    toggle.Link(&action);
    EXPECT_EQ(m_Log.Text(), "WARNING> ScriptAction is already linked to this ScriptActivator\n");
    EXPECT_EQ(action.GetActivatorIds(), ScriptPiece::IdList({Other}));
    EXPECT_TRUE(toggle.GetTargetIds().empty()) << "an activator has no targets";

    m_Log.Clear();
    action.Unlink(&toggle);
    EXPECT_TRUE(action.GetActivatorIds().empty());
    EXPECT_EQ(m_Log.Text(), "");
    action.Unlink(&toggle);
    EXPECT_EQ(m_Log.Text(), "WARNING> ScriptPiece is not linked to this ScriptAction\n");
}

TEST_F(ScriptLinkTest, ADeadIdIsPrunedAtTheNextResolutionWithOneDebugLine)
{
    auto& action = m_Scene.Add<RecordingAction>(Source);
    action.Link(&m_Scene.AddCrate(CrateA));
    action.Link(&m_Scene.AddCrate(CrateB));
    action.Link(&m_Scene.AddCrate(CrateC));
    m_Scene.Release(CrateB);
    m_Log.Clear();
    EXPECT_EQ(Relationships(action), std::vector<System::EntityId>({CrateA, CrateC}));
    EXPECT_EQ(m_Log.Count("DEBUG> removing a link from a ScriptPiece because target entity doesn't exist "
                          "anymore\n"),
              1);
    EXPECT_EQ(action.GetRelationshipIds(), ScriptPiece::IdList({CrateA, CrateC}));
    m_Log.Clear();
    Relationships(action);
    EXPECT_EQ(m_Log.Text(), "") << "pruned once";
}

TEST_F(ScriptLinkTest, GroupsExpandNestedAndReportRefusedMembersAtEveryExpansion)
{
    auto& action = m_Scene.Add<RecordingAction>(Source);
    auto& group = m_Scene.Add<Vorn::ScriptRelGroup>(Group);
    auto& inner = m_Scene.Add<Vorn::ScriptRelGroup>(Inner);
    auto& refusedCreator = m_Scene.Add<ScriptTest::TestCreator>(Other);
    group.Link(&m_Scene.AddCrate(CrateA));
    group.Link(&inner);
    inner.Link(&m_Scene.AddCrate(CrateB));
    inner.Link(&refusedCreator);
    action.Link(&group);
    action.Link(&m_Scene.AddCrate(CrateC));

    EXPECT_EQ(Relationships(action), std::vector<System::EntityId>({CrateA, CrateB, Other, CrateC}));

    action.RefusedClass = ScriptTest::TestCreator::StaticClassId;
    const char* const refused =
        "ERROR> A script piece of class \"RecordingAction\" has a relationship of class "
        "\"TestCreator\", which is not allowed\n";
    for (int pass = 0; pass < 2; ++pass)
    {
        m_Log.Clear();
        EXPECT_EQ(Relationships(action), std::vector<System::EntityId>({CrateA, CrateB, CrateC}));
        EXPECT_EQ(m_Log.Text(), refused);
    }
    EXPECT_EQ(inner.GetRelationshipIds().size(), 2u) << "the group keeps what a user refuses";
}

TEST_F(ScriptLinkTest, GroupsThatContainEachOtherAreExpandedOnce)
{
    auto& action = m_Scene.Add<RecordingAction>(Source);
    auto& group = m_Scene.Add<Vorn::ScriptRelGroup>(Group);
    auto& inner = m_Scene.Add<Vorn::ScriptRelGroup>(Inner);
    group.Link(&m_Scene.AddCrate(CrateA));
    group.Link(&inner);
    inner.Link(&m_Scene.AddCrate(CrateB));
    inner.Link(&group);
    action.Link(&group);

    m_Log.Clear();
    EXPECT_EQ(Relationships(action), std::vector<System::EntityId>({CrateA, CrateB}));
    EXPECT_EQ(m_Log.Text(),
              "ERROR> Relation groups of a script piece of class \"ScriptRelGroup\" contain each other\n");

    m_Log.Clear();
    EXPECT_EQ(Relationships(group), std::vector<System::EntityId>({CrateA, CrateB}));
    EXPECT_EQ(m_Log.Count("contain each other"), 1);
}

TEST_F(ScriptLinkTest, AGroupInTwoBranchesCountsTwice)
{
    auto& action = m_Scene.Add<RecordingAction>(Source);
    auto& left = m_Scene.Add<Vorn::ScriptRelGroup>(Group);
    auto& right = m_Scene.Add<Vorn::ScriptRelGroup>(Other);
    auto& shared = m_Scene.Add<Vorn::ScriptRelGroup>(Inner);
    shared.Link(&m_Scene.AddCrate(CrateA));
    left.Link(&shared);
    right.Link(&shared);
    action.Link(&left);
    action.Link(&right);
    m_Log.Clear();
    EXPECT_EQ(Relationships(action), std::vector<System::EntityId>({CrateA, CrateA}));
    EXPECT_EQ(m_Log.Text(), "");
}

TEST_F(ScriptLinkTest, ACopyHasNoLinks)
{
    auto& action = m_Scene.Add<RecordingAction>(Source);
    auto& toggle = m_Scene.Add<Vorn::SAAToggle>(Other);
    action.Link(&m_Scene.AddCrate(CrateA));
    action.Link(&m_Scene.Add<RecordingAction>(Group));
    toggle.Link(&action);
    action.SetRunOnOriginators(true);

    PieceTest::Owned<Vorn::ScriptAction> copy(static_cast<Vorn::ScriptAction*>(action.Clone()));
    EXPECT_TRUE(copy->GetRunOnOriginators()) << "the properties are copied";
    EXPECT_TRUE(copy->GetRelationshipIds().empty());
    EXPECT_TRUE(copy->GetTargetIds().empty());
    EXPECT_TRUE(copy->GetActivatorIds().empty());
    EXPECT_EQ(copy->GetGame(), nullptr);
}

} // namespace ScriptLinkTests
