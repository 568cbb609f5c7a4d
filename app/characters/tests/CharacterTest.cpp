/*
 * Checks how a creature moves, lands, dies, gets saved and points back to itself when off screen.
 * The fixtures build on each other: the base owns the rig, the play fixture adds a piece of static
 * ground, and the achievement and arrow fixtures extend that one. A test typically places
 * creatures through the rig, drives them with hand-made contacts, messages, kills or 20 ms
 * updates, and then reads their state, their scripted action or the events a recorder collected.
 * Table tests mostly build a new creature for each row, because timers, ground state and death
 * stay on a creature. The profile counters and the manager singletons live outside the fixtures,
 * so tests that use them compare with an earlier value or set the counters first.
 */
#include "CF/LoadingSession.h"
#include "Entities/Camera.h"
#include "Entities/EntitiesManager.h"
#include "Flatland/ContactList.h"
#include "Msg/Message.h"
#include "New3D/MaterialManager.h"
#include "Save/Achievement.h"
#include "Save/PlayerManager.h"
#include "TestSupport/LogCapture.h"
#include "Vorn/Character.h"
#include "Vorn/DynamicBody.h"
#include "Vorn/GameManager.h"
#include "Vorn/IScriptedAction.h"
#include "Vorn/ProfileSaveData.h"
#include "Vorn/ScriptedActionPlayAnim.h"
#include "Vorn/ScriptedSequence.h"
#include "Vorn/StaticBody.h"
#include "Vorn/VornObject.h"
#include "support/CharacterRig.h"
#include "support/RenderRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{

using CharacterTest::CharacterPtr;
using Vorn::Character;

constexpr float CreaturePi = 3.14159265358979f;

// The types of the actions of the creature's running sequence.
std::vector<int> ActionTypes(const Character& creature)
{
    std::vector<int> types;
    // The cast gives null both for a creature without an action and for an action that is no
    // sequence, so both come back as an empty list. The death table relies on this for kind 5,
    // which expects no actions.
    if (auto* sequence = dynamic_cast<Vorn::ScriptedSequence*>(creature.GetScriptedAction()))
        for (const Vorn::IScriptedAction* action : sequence->GetActions())
            types.push_back(action->GetType());
    return types;
}

// Reads an integer whose bits travel in the message's float slot, as the score type does in the
// death and save events. The bytes are copied because a conversion by value would lose them: the
// bits of the integer 1 read as a float are about 1.4e-45, which converts to 0.
std::int32_t FloatSlotAsInteger(const Msg::Message& message)
{
    const float bits = message.GetFloatData();
    std::int32_t value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

class CharacterTestBase : public testing::Test
{
protected:
    // Held in the base so that it is built before the members of the derived fixtures and
    // destroyed after them. Those members take the game from it or are registered with it.
    CharacterTest::CharacterRig m_Rig;
};

// ---- the class

TEST_F(CharacterTestBase, TheGroupRelationsAreTheTableAndGroupsOutsideItRelateByZero)
{
    // The row is the first group and the column the second. The two named checks below pin the
    // order of the arguments: CG_BadGuy toward CG_Baby is row 3, column 2, which is -32, and the
    // reverse is row 2, column 3, which is 32.
    const std::int32_t expected[5][5] = {
        {0, 16, 8, -16, 0}, {8, 0, 16, -16, 0}, {8, 16, 8, 32, 0}, {-16, -24, -32, 0, 0}, {0, 0, 0, -32, 0},
    };
    for (int first = 0; first < 5; ++first)
        for (int second = 0; second < 5; ++second)
            EXPECT_EQ(Character::GetGroupRelation(static_cast<Vorn::CharacterGroup>(first),
                                                  static_cast<Vorn::CharacterGroup>(second)),
                      expected[first][second])
                << first << " " << second;
    EXPECT_EQ(Character::GetGroupRelation(Vorn::CG_BadGuy, Vorn::CG_Baby), -32);
    EXPECT_EQ(Character::GetGroupRelation(Vorn::CG_Baby, Vorn::CG_BadGuy), 32) << "not symmetric";
    // 5 is the first value past the table and -1 lies before it, so both bounds are tried. Each
    // value is passed once as the first and once as the second argument, since either index alone
    // could leave the table.
    for (int outside : {5, 7, -1})
    {
        const auto group = static_cast<Vorn::CharacterGroup>(outside);
        EXPECT_EQ(Character::GetGroupRelation(group, Vorn::CG_Male), 0) << outside;
        EXPECT_EQ(Character::GetGroupRelation(Vorn::CG_BadGuy, group), 0) << outside;
    }
}

TEST_F(CharacterTestBase, ACreatureCountsForTheScoreOfItsTypeAndForAll)
{
    struct Row
    {
        bool Scores;
        Vorn::CharacterScoreType Type;
        Vorn::CharacterScoreType Asked;
        bool Expected;
    };
    // The scoring flag comes first: without it even CST_All gives false. With it, the asked type
    // has to be CST_All or the creature's own type.
    const Row rows[] = {
        {true, Vorn::CST_Male, Vorn::CST_All, true},     {true, Vorn::CST_Male, Vorn::CST_Male, true},
        {true, Vorn::CST_Female, Vorn::CST_Male, false}, {false, Vorn::CST_Male, Vorn::CST_All, false},
        {false, Vorn::CST_Male, Vorn::CST_Male, false},  {true, Vorn::CST_Other, Vorn::CST_Other, true},
    };
    // One creature serves all rows here because each row overwrites both inputs of the answer.
    CharacterPtr creature = m_Rig.NewCharacter();
    for (const Row& row : rows)
    {
        creature->SetScores(row.Scores);
        creature->SetScoreType(row.Type);
        EXPECT_EQ(creature->CountsForScore(row.Asked), row.Expected) << row.Scores << row.Type << row.Asked;
    }
}

TEST_F(CharacterTestBase, ConstructionLeavesTheGroundUndeterminedAndInitialisationAirborne)
{
    // Created straight from the class, without the rig's set-up, so the values below are those the
    // constructor leaves. The creature from NewCharacter further down shows what initialisation
    // changes.
    CharacterPtr fresh(static_cast<Character*>(Character::Inst()));
    EXPECT_EQ(fresh->GetGroundState(), Character::Undetermined);
    EXPECT_EQ(fresh->GetReportedGroundState(), Character::Undetermined);
    EXPECT_TRUE(fresh->IsAlive());
    EXPECT_FLOAT_EQ(fresh->GetWinAnimationCountdown(), -1.0f);
    EXPECT_EQ(fresh->GetRenderFlags() & 2, 0) << "the dynamic body's flag is cleared again";
    EXPECT_FLOAT_EQ(fresh->GetRespawnTime(), 0.5f);
    EXPECT_EQ(fresh->GetScoreType(), Vorn::CST_Other);
    EXPECT_TRUE(fresh->IsCharacter());
    EXPECT_FALSE(fresh->CanBeCarried());

    CharacterPtr creature = m_Rig.NewCharacter();
    EXPECT_EQ(creature->GetGroundState(), Character::Airborne);
    // Initialisation changes the actual state but not the reported one. This gap is why the first
    // change announced to listeners goes from Undetermined to Airborne.
    EXPECT_EQ(creature->GetReportedGroundState(), Character::Undetermined);
    EXPECT_EQ(creature->GetMiniLevelId(), -1);
    EXPECT_EQ(creature->GetDestinationMiniLevelId(), 0);
}

TEST_F(CharacterTestBase, ReadingWalkSpeedGivesTheSpeedTimesTheFactorAndKeepsIt)
{
    CharacterPtr creature = m_Rig.NewCharacter();
    creature->SetSpeedFactor(0.5f);
    System::TString text;
    // The read is asserted before the text is parsed, because std::stof throws on text that holds
    // no number. With the factor 0.5 a result of 3.5 means a stored speed of 7.
    ASSERT_TRUE(creature->GetProperty(System::TString("WalkSpeed"), &text));
    EXPECT_FLOAT_EQ(std::stof(text), 3.5f);
    EXPECT_FLOAT_EQ(creature->GetEffectiveWalkSpeed(), 3.5f);
    ASSERT_TRUE(creature->SetProperty(System::TString("WalkSpeed"), System::TString("10")));
    EXPECT_FLOAT_EQ(creature->GetBaseWalkSpeed(), 10.0f) << "writing sets the stored speed";
    // The stored speed of 10 times the factor 0.5 gives 5. The effective speed is looked at only
    // after this call, so the test does not fix what it is between the write and the call.
    EXPECT_FLOAT_EQ(creature->GetMoveSpeed(), 5.0f);
    EXPECT_FLOAT_EQ(creature->GetEffectiveWalkSpeed(), 5.0f);
}

// ---- contacts and ground states

class CharacterPlayTest : public CharacterTestBase
{
protected:
    // The fifth argument is the piece the shape belongs to. It is null here, so touching this
    // ground can never find a piece that kills; the test of killing ground passes its StaticBody
    // in that place.
    CharacterPlayTest() : m_Ground(nullptr, 0.0f, nullptr, &m_Rig.Game(), nullptr, true) {}

    // One contact of the creature with static ground.
    void Touch(Character& creature, const Math::Vec2& normal, bool responded, std::int32_t side)
    {
        Flatland::ContactList contacts;
        // The creature's object comes first in the list, which matches side 0. A call with side 1
        // makes the creature read the normal the other way round.
        contacts.Reset(creature.GetMainObject(), &m_Ground);
        contacts.AddContact(Math::Vec2(0.0f, -1.0f), normal, 0.01f);
        // The contact is handed straight to the creature, with no physics step in between, so its
        // normal, the response flag and the creature's own velocity decide the outcome.
        creature.ProcessContacts(contacts, responded, side);
    }

    Vorn::VornObject m_Ground;
};

TEST_F(CharacterPlayTest, ContactNormalsMakeGroundOrBlockASide)
{
    struct Row
    {
        const char* Case;
        Math::Vec2 Normal;
        bool Responded;
        std::int32_t Side;
        bool Ground;
        bool Left;
        bool Right;
    };
    // The rows stand close to the limits. An upward part of 0.5 is already ground while 0.4 is
    // not, and a sideways part of 0.6 blocks a side while 0.5 does not. A normal pointing to +x
    // means the obstacle is on the left.
    const Row rows[] = {
        {"(0, 0.5) is ground", {0.0f, 0.5f}, true, 0, true, false, false},
        {"(0.6, 0.4) blocks the left", {0.6f, 0.4f}, true, 0, false, true, false},
        {"(-0.6, 0.4) blocks the right", {-0.6f, 0.4f}, true, 0, false, false, true},
        {"(0.5, 0.4) does neither", {0.5f, 0.4f}, true, 0, false, false, false},
        {"the other side's call flips the normal", {0.0f, -1.0f}, true, 1, true, false, false},
        {"a contact without response reports nothing", {0.0f, 1.0f}, false, 0, false, false, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.Case);
        // Each row needs a new creature, because the contact timers and the ground state of the
        // row before would otherwise still be set.
        CharacterPtr creature = m_Rig.PlayCharacter(Math::Vec2(0.0f, 0.0f));
        Touch(*creature, row.Normal, row.Responded, row.Side);
        EXPECT_EQ(creature->GetGroundState(), row.Ground ? Character::ContactMade : Character::Airborne);
        // A blocking contact starts the timer of its side at 200, and that side stops being free.
        // The other side has to stay at 0 and free.
        EXPECT_FLOAT_EQ(creature->GetLeftContactTimer(), row.Left ? 200.0f : 0.0f);
        EXPECT_FLOAT_EQ(creature->GetRightContactTimer(), row.Right ? 200.0f : 0.0f);
        EXPECT_EQ(creature->IsLeftFree(), !row.Left);
        EXPECT_EQ(creature->IsRightFree(), !row.Right);
    }
}

TEST_F(CharacterPlayTest, TheGroundStateIsAnnouncedAsItChanges)
{
    CharacterPtr creature = m_Rig.PlayCharacter(Math::Vec2(0.0f, 10.0f));
    CharacterTest::EventRecorder events;
    creature->RegisterEvent(Character::GroundStateChangedEvent, &events);
    // The first update announces Airborne. Each touch then moves the state on by one step, first
    // to ContactMade and then to Resting, with an update after it so that the change is told on
    // its own.
    creature->Update(20.0f);
    Touch(*creature, Math::Vec2(0.0f, 1.0f), true, 0);
    creature->Update(20.0f);
    Touch(*creature, Math::Vec2(0.0f, 1.0f), true, 0);
    creature->Update(20.0f);
    // No contact for FallTime (200 ms).
    for (int step = 0; step < 10; ++step)
        creature->Update(20.0f);

    const std::vector<Msg::Message> changes = events.OfType(Character::GroundStateChangedEvent);
    // Each pair is the old state followed by the new one, so every pair starts with the value the
    // previous one ended with: 3 to 0, 0 to 1, 1 to 2, and back from 2 to 0 once the contact has
    // been missing for 10 steps of 20 ms.
    const std::vector<std::vector<int>> expected = {{3, 0}, {0, 1}, {1, 2}, {2, 0}};
    ASSERT_EQ(changes.size(), expected.size());
    for (std::size_t i = 0; i < changes.size(); ++i)
    {
        const auto& pair = changes[i].GetIntArrayData();
        ASSERT_EQ(pair.size(), 2u);
        EXPECT_EQ(pair[0], expected[i][0]) << i;
        EXPECT_EQ(pair[1], expected[i][1]) << i;
        EXPECT_EQ(changes[i].GetScriptLabel(), "GroundStateChanged");
    }
    EXPECT_EQ(creature->GetReportedGroundState(), Character::Airborne);
}

TEST_F(CharacterPlayTest, LandingPicksStandingOrWalkingByTheSideSpeed)
{
    struct Row
    {
        // The side speed picks the state and the vertical speed the animation. 0.9999 does not yet
        // pass the walking limit while 0.99995 does, and -2 walks as well, so the sign of the side
        // speed does not count. A vertical speed of 0.5 is exactly the landing limit and plays
        // nothing, while -0.51 does.
        Math::Vec2 Velocity;
        const char* State;
        bool Animation;
    };
    // IdleEnterSpeed 1: walking from 1 - 0.0001 on; the landing animation above LandMinSpeed 0.5.
    const Row rows[] = {
        {{0.9999f, 0.0f}, "idle", false}, {{0.99995f, 0.0f}, "normal", false},
        {{-2.0f, 0.5f}, "normal", false}, {{0.0f, -0.51f}, "idle", true},
        {{0.0f, 0.0f}, "idle", false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.Velocity.x);
        // The names in the list are each followed by their type. Both states that Land can pick,
        // idle and normal, have to be in it besides the falling state.
        CharacterPtr creature = m_Rig.PlayCharacter(
            Math::Vec2(0.0f, 0.0f), {"falling", "MoveState", "idle", "MoveState", "normal", "MoveState"});
        creature->Land(row.Velocity);
        EXPECT_EQ(creature->GetMoveStateName(), row.State);
        auto* sequence = dynamic_cast<Vorn::ScriptedSequence*>(creature->GetScriptedAction());
        EXPECT_EQ(sequence != nullptr, row.Animation);
        if (sequence && !sequence->GetActions().empty())
        {
            // The static cast needs the first action of the landing sequence to be a
            // play-animation action, so it is made only when there is a sequence with something in
            // it.
            EXPECT_EQ(static_cast<Vorn::ScriptedActionPlayAnim*>(sequence->GetActions()[0])->GetAnimation(),
                      "jump_land");
        }
    }
}

TEST_F(CharacterPlayTest, TheTargetYawFollowsTheWalkBeyondItsThreshold)
{
    CharacterPtr creature = m_Rig.PlayCharacter(Math::Vec2(0.0f, 0.0f));
    struct Row
    {
        float X;
        float Expected;
    };
    // The limit of 3 itself does not turn the creature. Walking left beyond it gives +pi/2 and
    // walking right gives -pi/2. The same creature runs through all rows, so the second row also
    // shows that the yaw goes back to 0 and does not stay at the last turn.
    for (const Row& row : {Row{-3.0001f, 0.5f * CreaturePi}, Row{-3.0f, 0.0f}, Row{3.0f, 0.0f},
                           Row{3.0001f, -0.5f * CreaturePi}})
    {
        // The vertical speed of 7 is well over the limit, so a yaw taken from the whole velocity
        // and not from x would fail the two middle rows.
        const Math::Vec2 velocity(row.X, 7.0f);
        creature->UpdateTargetYaw(&velocity);
        EXPECT_FLOAT_EQ(creature->GetTargetYaw(), row.Expected) << row.X;
    }
}

TEST_F(CharacterPlayTest, ACrowdAheadSlowsTheWalker)
{
    CharacterPtr walker = m_Rig.PlayCharacter(Math::Vec2(0.0f, 0.0f));
    EXPECT_FLOAT_EQ(walker->GetCrowdSpeedFactor(), 1.0f) << "nobody near";

    CharacterPtr ahead = m_Rig.PlayCharacter(Math::Vec2(2.5f, 0.0f));
    // Resting on the ground, as announced.
    for (int i = 0; i < 2; ++i)
    {
        // Two grabs with an upward normal, each followed by an update, take the creature through
        // ContactMade to Resting and get that state reported.
        ahead->TryGrab(true, Math::Vec2(0.0f, 1.0f));
        ahead->Update(20.0f);
    }
    // Asserted because the slowdown below depends on it: the crowd counts a neighbour only when it
    // rests, as the check from the other creature's point of view shows.
    ASSERT_EQ(ahead->GetReportedGroundState(), Character::Resting);
    // The velocities are set after the last update, so no simulation step can change them before
    // the factor is read.
    walker->GetMainObject()->SetLinearVelocity(Math::Vec2(5.0f, 0.0f));
    ahead->GetMainObject()->SetLinearVelocity(Math::Vec2(5.0f, 0.0f));
    // The square root of 0.5 is about 0.7071, a third of it is 0.2357, and so the walker keeps
    // about 0.7643 of its speed.
    EXPECT_NEAR(walker->GetCrowdSpeedFactor(), 1.0f - std::sqrt(0.5f) / 3.0f, 1e-5f);
    // Seen from the one ahead, the walker is behind and pushes.
    EXPECT_FLOAT_EQ(ahead->GetCrowdSpeedFactor(), 1.0f) << "the walker does not rest yet";

    // A bad guy is left alone.
    walker->SetGroup(Vorn::CG_BadGuy);
    // Nothing but the group has changed since the slowed result, so the return to 1 comes from the
    // group alone.
    EXPECT_FLOAT_EQ(walker->GetCrowdSpeedFactor(), 1.0f);
}

TEST_F(CharacterPlayTest, AHardLandingKillsUnderTheLimitOfItsMoveState)
{
    struct Row
    {
        // The limit is MaxDamage, doubled while flying. A fall at 51 gives 51 * 3 = 153, over 150,
        // and kills a walker; a flyer survives 99 * 3 = 297 but not 101 * 3 = 303, since its limit
        // is 300. The attached state keeps the plain limit, and -1 switches the limit off even for
        // 3000.
        const char* Case;
        float MaxDamage;
        const char* State;
        float FallSpeed;
        bool Dies;
    };
    // The impact is the speed toward the contact times GroundDamageFactor 3.
    const Row rows[] = {
        {"147 walking", 150.0f, "normal", 49.0f, false},
        {"153 walking", 150.0f, "normal", 51.0f, true},
        {"no limit", -1.0f, "normal", 1000.0f, false},
        {"297 flying", 150.0f, "flying", 99.0f, false},
        {"303 flying", 150.0f, "flying", 101.0f, true},
        {"hanging is no flying for the ground", 150.0f, "attached", 51.0f, true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.Case);
        CharacterPtr creature = m_Rig.PlayCharacter(
            Math::Vec2(0.0f, 0.0f), {"normal", "MoveState", "flying", "MoveState", "attached", "MoveState"});
        creature->ChangeMoveState(row.State, true);
        creature->SetMaxDamage(row.MaxDamage);
        // The velocity has to be set before the touch, because the impact is worked out from the
        // body's speed at the moment the contact is processed. Against the normal (0, 1) the whole
        // fall speed counts.
        creature->GetMainObject()->SetLinearVelocity(Math::Vec2(0.0f, -row.FallSpeed));
        Touch(*creature, Math::Vec2(0.0f, 1.0f), true, 0);
        EXPECT_EQ(creature->IsAlive(), !row.Dies);
    }
}

TEST_F(CharacterPlayTest, APieceThatKillsKillsWhateverTheLimitAndCountsAsASpikeBall)
{
    CharacterPtr creature = m_Rig.PlayCharacter(Math::Vec2(0.0f, 0.0f));
    // With the limit switched off no impact can kill, so a death here can come only from the kills
    // flag of the piece.
    creature->SetMaxDamage(-1.0f);
    PieceTest::Owned<Vorn::DynamicBody> spikes(static_cast<Vorn::DynamicBody*>(Vorn::DynamicBody::Inst()));
    spikes->SetSize(Math::Vec2(2.0f, 2.0f));
    spikes->SetPosition(Math::Vec3(2.0f, 0.0f, 0.0f));
    spikes->SetKills(true);
    m_Rig.Game().AddPiece(spikes.get());
    Vorn::ProfileSaveData& data = Vorn::GameManager::GetProfileSaveData();
    // The counter belongs to the profile data, which outlives this test, so the result is compared
    // with its value beforehand and not with a fixed number.
    const std::uint32_t before = data.m_NumSpikeBallKills;

    Flatland::ContactList contacts;
    contacts.Reset(creature->GetMainObject(), spikes->GetMainObject());
    contacts.AddContact(Math::Vec2(1.0f, 0.0f), Math::Vec2(-1.0f, 0.0f), 0.01f);
    creature->ProcessContacts(contacts, true, 0);
    EXPECT_FALSE(creature->IsAlive());
    EXPECT_EQ(data.m_NumSpikeBallKills, before + 1) << "the creature does not score";
    auto* sequence = dynamic_cast<Vorn::ScriptedSequence*>(creature->GetScriptedAction());
    ASSERT_TRUE(sequence && !sequence->GetActions().empty());
    EXPECT_EQ(static_cast<Vorn::ScriptedActionPlayAnim*>(sequence->GetActions()[0])->GetAnimation(),
              "death_blow");
    // The piece leaves the game before its owner goes out of scope, so that the game does not keep
    // a pointer to a destroyed piece.
    m_Rig.Game().RemovePiece(spikes.get());
}

TEST_F(CharacterPlayTest, AnEjectorIsReportedWhenItsEntryFallsTo100MsAndWhenItRunsOut)
{
    // Reports are only for pieces that still exist: the ejector is registered, and so owned by the entities
    // manager.
    auto* ejector = static_cast<Vorn::DynamicBody*>(Vorn::DynamicBody::Inst());
    ejector->SetSize(Math::Vec2(2.0f, 2.0f));
    ejector->SetPosition(Math::Vec3(20.0f, 0.0f, 0.0f));
    // Each report halves the creature's speed.
    ejector->SetEjectedCharacterVelocityAttenuationCoeff(0.5f);
    Entities::EntitiesManager& entities = m_Rig.Pieces().Manager();
    // The id is set before the piece is registered, and the same id releases it at the end of the
    // test.
    ejector->SetId(entities.GenerateUniqueEntityId(1));
    entities.Register(ejector, true, CF::LoadingSessionHolder(), true, 0);
    entities.Flush();
    m_Rig.Game().AddPiece(ejector);
    CharacterPtr ejected = m_Rig.PlayCharacter(Math::Vec2(0.0f, 0.0f));
    // The control starts with the same velocity and gets the same updates but avoids nothing.
    // Whatever else changes the speed in a step changes both alike and drops out of the ratio.
    CharacterPtr control = m_Rig.PlayCharacter(Math::Vec2(-20.0f, 0.0f));
    for (Character* creature : {ejected.get(), control.get()})
        creature->GetMainObject()->SetLinearVelocity(Math::Vec2(10.0f, 0.0f));
    ejected->AvoidCollisionWith(ejector);

    // 120 ms by default: 100 after the first step of 20, 0 after the sixth.
    const float expected[] = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.25f, 0.25f};
    // The entry runs 120, 100, 80, 60, 40, 20, 0. The first step brings it to 100 and halves the
    // speed, the next four report nothing, and the sixth brings it to 0 and halves the speed again
    // to 0.25. The seventh shows that no report follows.
    for (int step = 0; step < 7; ++step)
    {
        SCOPED_TRACE(step + 1);
        ejected->Update(20.0f);
        control->Update(20.0f);
        EXPECT_NEAR(ejected->GetLinearVelocity().x / control->GetLinearVelocity().x, expected[step], 1e-5f);
    }
    // The entry is gone once it has run out, which is why the seventh step leaves the ratio alone.
    EXPECT_TRUE(ejected->GetAvoidedCollisions().GetEntries().empty());
    m_Rig.Game().RemovePiece(ejector);
    entities.Release(ejector->GetId(), true);
    entities.Flush();
}

TEST_F(CharacterPlayTest, StaticGroundThatKillsIsFoundByTheIdTheTouchCarries)
{
    Vorn::StaticBody::RegClass();
    Entities::EntitiesManager& entities = m_Rig.Pieces().Manager();
    struct Row
    {
        const char* Case;
        bool Registered;
        bool Kills;
        bool Dies;
    };
    // The second row shows that touching registered ground does no harm by itself, and the third
    // that a shape without a piece is accepted. The creature is given no velocity, so the flag is
    // the only difference between the first two rows.
    const Row rows[] = {
        {"killing ground", true, true, true},
        {"plain ground", true, false, false},
        {"ground of no piece", false, false, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.Case);
        Vorn::StaticBody* ground = nullptr;
        if (row.Registered)
        {
            ground = static_cast<Vorn::StaticBody*>(Vorn::StaticBody::Inst());
            ground->SetKills(row.Kills);
            ground->SetId(entities.GenerateUniqueEntityId(1));
            entities.Register(ground, true, CF::LoadingSessionHolder(), true, 0);
            entities.Flush();
        }
        // The shape names the ground as its piece, or null in the last row. The contact refers to
        // this shape and not to the StaticBody itself, so the creature has to get from one to the
        // other to learn whether the ground kills.
        Vorn::VornObject shape(nullptr, 0.0f, nullptr, &m_Rig.Game(), ground, true);
        CharacterPtr creature = m_Rig.PlayCharacter(Math::Vec2(0.0f, 0.0f));
        Flatland::ContactList contacts;
        contacts.Reset(creature->GetMainObject(), &shape);
        contacts.AddContact(Math::Vec2(0.0f, -1.0f), Math::Vec2(0.0f, 1.0f), 0.01f);
        creature->ProcessContacts(contacts, true, 0);
        EXPECT_EQ(creature->IsAlive(), !row.Dies);
        if (ground)
        {
            // The ground belongs to the entities manager once registered, so it is released by its
            // id and not deleted. Doing this at the end of each row keeps the rows apart.
            entities.Release(ground->GetId(), true);
            entities.Flush();
        }
    }
}

// ---- death

TEST_F(CharacterPlayTest, EachKindOfDeathPlaysAndTellsAsItsRowSays)
{
    struct Row
    {
        // The removal flag puts a release at the end of the sequence, and the respawn flag puts a
        // duplicate spawn before it: kind 3 gives 2, 4, 3. Kinds 4 and 6 play no animation, so
        // only the release remains, and kind 5 without removal leaves nothing. Kind 6 is the one
        // that sends SavedEvent, and kinds 0 and 6 set no die POI.
        int Kind;
        bool Remove;
        bool Respawn;
        std::vector<int> Actions; // 2 play, 4 duplicate spawn, 3 release
        bool DiePoi;
        unsigned Event;
    };
    const Row rows[] = {
        {0, false, false, {2}, false, Character::DiedEvent},
        {1, true, false, {2, 3}, true, Character::DiedEvent},
        {2, false, false, {2}, true, Character::DiedEvent},
        {3, true, true, {2, 4, 3}, true, Character::DiedEvent},
        {4, true, false, {3}, true, Character::DiedEvent},
        {5, false, false, {}, true, Character::DiedEvent},
        {6, true, false, {3}, false, Character::SavedEvent},
        {7, true, false, {2, 3}, true, Character::DiedEvent},
        {9, false, false, {2}, true, Character::DiedEvent},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.Kind);
        CharacterPtr creature = m_Rig.PlayCharacter(Math::Vec2(0.0f, 0.0f));
        CharacterTest::EventRecorder events;
        // One recorder listens to both events, so the check for exactly one message also catches a
        // death that tells both or tells the wrong one first.
        creature->RegisterEvent(Character::DiedEvent, &events);
        creature->RegisterEvent(Character::SavedEvent, &events);
        creature->SetRespawnAfterDestruction(row.Respawn);
        creature->SetScoreType(Vorn::CST_Female);
        // On the ground, the stop of the body leaves the target yaw alone.
        creature->SetGroundState(Character::Resting);
        // 1 is a mark that differs from the reset value: kind 0 has to turn the creature back to
        // 0, and the other kinds have to leave the mark in place.
        creature->SetTargetYaw(1.0f);
        creature->Kill(row.Kind, "", row.Remove, Math::Vec2(0.0f, 1.0f), false);

        EXPECT_FALSE(creature->IsAlive());
        EXPECT_EQ(ActionTypes(*creature), row.Actions);
        EXPECT_EQ(creature->GetDiePoi() != nullptr, row.DiePoi);
        EXPECT_FLOAT_EQ(creature->GetTargetYaw(), row.Kind == 0 ? 0.0f : 1.0f);
        EXPECT_FALSE(creature->GetAttenuateOutOfScreenSounds());
        ASSERT_EQ(events.Messages.size(), 1u);
        const Msg::Message& told = events.Messages[0];
        EXPECT_EQ(told.GetType(), row.Event);
        EXPECT_EQ(told.GetIntData(), row.Kind);
        EXPECT_EQ(FloatSlotAsInteger(told), Vorn::CST_Female) << "the score type's bits";

        // Dead is dead.
        creature->Kill(1, "", true, Math::Vec2(0.0f, 1.0f), true);
        // The second kill is forced and of another kind, yet the count stays at 1, so even force
        // does not make a dead creature die again.
        EXPECT_EQ(events.Messages.size(), 1u);
    }
}

TEST_F(CharacterPlayTest, TheDeathAnimationIsTheOneAskedOrDeath)
{
    CharacterPtr creature = m_Rig.PlayCharacter(Math::Vec2(0.0f, 0.0f));
    // An empty name asks for no particular animation, so the creature falls back to "death".
    creature->Kill(1, "", false, Math::Vec2(0.0f, 1.0f), false);
    auto* sequence = dynamic_cast<Vorn::ScriptedSequence*>(creature->GetScriptedAction());
    ASSERT_TRUE(sequence && !sequence->GetActions().empty());
    EXPECT_EQ(static_cast<Vorn::ScriptedActionPlayAnim*>(sequence->GetActions()[0])->GetAnimation(), "death");

    CharacterPtr blown = m_Rig.PlayCharacter(Math::Vec2(10.0f, 0.0f));
    Msg::Message kill(Character::KillMessage);
    // The message carries the kind of death in its integer and the animation in its string. The
    // float, which would force the death, is not set; this creature is not protected and dies
    // without it.
    kill.SetIntData(1);
    kill.SetStringData("death_blow");
    blown->ProcessMessage(0, kill);
    sequence = dynamic_cast<Vorn::ScriptedSequence*>(blown->GetScriptedAction());
    ASSERT_TRUE(sequence && !sequence->GetActions().empty());
    EXPECT_EQ(static_cast<Vorn::ScriptedActionPlayAnim*>(sequence->GetActions()[0])->GetAnimation(),
              "death_blow");
}

TEST_F(CharacterPlayTest, AProtectedCreatureDiesOnlyWhenForced)
{
    CharacterPtr creature = m_Rig.PlayCharacter(Math::Vec2(0.0f, 0.0f));
    // Two entries and one leave keep the creature protected. This shows that zones are counted,
    // where a simple flag would be cleared by the first leave.
    creature->EnterZone();
    creature->EnterZone();
    creature->LeaveZone();
    ASSERT_TRUE(creature->IsProtected());
    creature->Kill(1, "", false, Math::Vec2(0.0f, 1.0f), false);
    EXPECT_TRUE(creature->IsAlive());

    TestSupport::LogCapture log;
    Msg::Message kill(Character::KillMessage);
    kill.SetIntData(1);
    kill.SetFloatData(0.0f);
    creature->ProcessMessage(0, kill);
    EXPECT_TRUE(creature->IsAlive()) << "a float of 0 is not forced";
    // The same message is sent again with only the float changed. 0.5 already forces the death, so
    // the value is compared with zero as a float; cut to an integer it would be 0 and the creature
    // would live.
    kill.SetFloatData(0.5f);
    creature->ProcessMessage(0, kill);
    EXPECT_FALSE(creature->IsAlive());
    EXPECT_TRUE(log.Contains("WARNING> A character protected against unforced death will be killed anyway "
                             "because the death has been forced\n"));
}

TEST_F(CharacterPlayTest, ASavedCreatureAnnouncesItAndIsToldOfWhenKilled)
{
    CharacterPtr creature = m_Rig.PlayCharacter(Math::Vec2(0.0f, 0.0f));
    creature->SetMiniLevelId(2);
    creature->SetScores(true);
    creature->SetScoreType(Vorn::CST_Male);
    CharacterTest::EventRecorder events;
    creature->RegisterEvent(Character::MiniLevelSavedEvent, &events);
    creature->RegisterEvent(Character::KilledWhileSavedEvent, &events);
    creature->SetSavedForMiniLevel();
    // The destination is the level after the creature's own, 2 + 1 = 3. The countdown next to it
    // leaves its idle value of -1 and starts at one second.
    EXPECT_EQ(creature->GetDestinationMiniLevelId(), 3);
    EXPECT_FLOAT_EQ(creature->GetWinAnimationCountdown(), 1.0f);
    ASSERT_EQ(events.OfType(Character::MiniLevelSavedEvent).size(), 1u);
    EXPECT_TRUE(events.Messages[0].GetBoolData());
    EXPECT_EQ(FloatSlotAsInteger(events.Messages[0]), Vorn::CST_Male);

    TestSupport::LogCapture log;
    // The kill is neither forced nor blocked by the save. It has to produce one event of its own
    // and a line in the log, which is why the capture starts just before it.
    creature->Kill(1, "", false, Math::Vec2(0.0f, 1.0f), false);
    EXPECT_EQ(events.OfType(Character::KilledWhileSavedEvent).size(), 1u);
    EXPECT_TRUE(
        log.Contains("WARNING> A character is being killed while it was saved for current mini level\n"));
}

TEST_F(CharacterPlayTest, AWinAnimationPlaysASecondAfterTheSave)
{
    CharacterPtr creature = m_Rig.PlayCharacter(Math::Vec2(0.0f, 0.0f));
    creature->SetSavedForMiniLevel();
    // 49 steps of 20 ms make 980 ms, still short of the one second countdown, so no animation may
    // have started.
    for (int step = 0; step < 49; ++step)
        creature->Update(20.0f);
    EXPECT_EQ(creature->GetScriptedAction(), nullptr);
    // The countdown ends at the 50th step or, by the rounding of its steps, at the one after.
    for (int step = 0; step < 2 && !creature->GetScriptedAction(); ++step)
        creature->Update(20.0f);
    auto* sequence = dynamic_cast<Vorn::ScriptedSequence*>(creature->GetScriptedAction());
    ASSERT_TRUE(sequence && !sequence->GetActions().empty());
    const std::string first =
        static_cast<Vorn::ScriptedActionPlayAnim*>(sequence->GetActions()[0])->GetAnimation();
    const std::vector<std::string> cycle = {"win_laugh", "win_jump", "win_laugh2", "win_dance"};
    // The place in the cycle is shared by all creatures and carries over from earlier tests in the
    // same run, so the first animation may be any of the four. Its position is the base for the
    // check on the next creature.
    const auto at = std::find(cycle.begin(), cycle.end(), first);
    ASSERT_NE(at, cycle.end()) << first;

    // The next saved creature takes the next one.
    CharacterPtr next = m_Rig.PlayCharacter(Math::Vec2(10.0f, 0.0f));
    next->SetSavedForMiniLevel();
    for (int step = 0; step < 51 && !next->GetScriptedAction(); ++step)
        next->Update(20.0f);
    sequence = dynamic_cast<Vorn::ScriptedSequence*>(next->GetScriptedAction());
    ASSERT_TRUE(sequence && !sequence->GetActions().empty());
    // The cycle wraps round: after "win_dance" at index 3 comes (3 + 1) % 4 = 0, which is
    // "win_laugh" again.
    EXPECT_EQ(static_cast<Vorn::ScriptedActionPlayAnim*>(sequence->GetActions()[0])->GetAnimation(),
              cycle[static_cast<std::size_t>((at - cycle.begin() + 1) % 4)]);
}

// Gives the tests a player manager with three achievements of its own. The file is written before
// the manager is created, so that the definitions are there when it starts, and the destructor
// takes the singleton down again so that later tests do not find it.
class CharacterAchievementTest : public CharacterPlayTest
{
protected:
    CharacterAchievementTest()
    {
        m_Rig.WriteGameFile("DATABASE/achievements.ini", "[achievements]\n"
                                                         "lose_lot_of_critters = 1\n"
                                                         "chop_ennemies_in_fan = 4\n"
                                                         "kill_with_spike_ball = 5\n");
        Save::PlayerManager::CreateInst();
    }
    ~CharacterAchievementTest() override { Save::PlayerManager::DestroyInst(); }

    int Percent(const char* name)
    {
        // The result is used without a check, so the name has to be one of those in the file
        // written by the constructor, spelled in the same way.
        return Save::PlayerManager::Inst()->GetAchievement(name)->GetPercentComplete();
    }
};

TEST_F(CharacterAchievementTest, ScoringDeathsAndFanKillsCountTowardTheirAchievements)
{
    CharacterPtr critter = m_Rig.PlayCharacter(Math::Vec2(0.0f, 0.0f));
    critter->SetScores(true);
    Vorn::ProfileSaveData& data = Vorn::GameManager::GetProfileSaveData();
    // Both counters are set outright because the profile data keeps what earlier tests added. One
    // more loss makes 25, shown as 50 percent, and one chopped enemy is shown as 2 percent; both
    // fit a whole of 50.
    data.m_NumCreaturesLost = 24;
    data.m_NumEnemiesChopped = 0;
    critter->Kill(2, "", false, Math::Vec2(0.0f, 1.0f), false);
    EXPECT_EQ(data.m_NumCreaturesLost, 25u);
    EXPECT_EQ(Percent("lose_lot_of_critters"), 50);
    EXPECT_EQ(data.m_NumEnemiesChopped, 0u) << "a scoring creature is no enemy";

    CharacterPtr enemy = m_Rig.PlayCharacter(Math::Vec2(10.0f, 0.0f));
    // The enemy is a creature that was never set to score. The same fan death that counted as a
    // loss for the critter counts as a chopped enemy here.
    enemy->Kill(2, "", false, Math::Vec2(0.0f, 1.0f), false);
    EXPECT_EQ(data.m_NumEnemiesChopped, 1u);
    EXPECT_EQ(Percent("chop_ennemies_in_fan"), 2);

    // With this death the count becomes 61, more than the whole, and the percentage has to stop at
    // 100.
    data.m_NumCreaturesLost = 60;
    CharacterPtr last = m_Rig.PlayCharacter(Math::Vec2(20.0f, 0.0f));
    last->SetScores(true);
    last->Kill(6, "", false, Math::Vec2(0.0f, 1.0f), false);
    EXPECT_EQ(Percent("lose_lot_of_critters"), 100) << "saved creatures count too, up to the whole";
}

TEST_F(CharacterPlayTest, AnExplosionAboveTheDisintegrationSpeedKills)
{
    struct Row
    {
        float Speed;
        bool Dies;
    };
    // The limit of 100 itself is survived and 100.5 is not, so the comparison is strict.
    for (const Row& row : {Row{100.0f, false}, Row{100.5f, true}})
    {
        SCOPED_TRACE(row.Speed);
        CharacterPtr creature = m_Rig.PlayCharacter(Math::Vec2(0.0f, 0.0f));
        CharacterTest::EventRecorder events;
        creature->RegisterEvent(Character::DiedEvent, &events);
        creature->GetMainObject()->SetLinearVelocity(Math::Vec2(0.0f, row.Speed));
        // Called after the velocity is set, because the creature judges the speed its body has at
        // that moment. The resulting death is reported as kind 7.
        creature->OnVelocitySet(Vorn::PR_Explosion);
        EXPECT_EQ(creature->IsAlive(), !row.Dies);
        if (row.Dies)
        {
            ASSERT_EQ(events.Messages.size(), 1u);
            EXPECT_EQ(events.Messages[0].GetIntData(), 7);
        }
    }
}

// ---- the arrow to a lost creature

// A camera 100 above the origin looking down with tan(fov / 2) = 0.5 and aspect 2: the screen spans
// x from -50 to 50 and y from -25 to 25 on the creatures' plane.
class CharacterArrowTest : public CharacterPlayTest
{
protected:
    using Colored = New3D::DXDefaultVertices::Colored;

    CharacterArrowTest()
        : m_Camera(static_cast<Entities::Camera*>(Entities::Camera::Inst())), m_Batch(64, 8, 0)
    {
        // The half width on the plane is 100 * 0.5 = 50 and the half height is that divided by the
        // aspect, 25. The positions in the tests below are chosen against these edges.
        m_Camera->SetPosition(Math::Vec3(0.0f, 0.0f, 100.0f));
        m_Camera->SetLookat(Math::Vec3(0.0f, 0.0f, 0.0f));
        m_Camera->SetUpVector(Math::Vec3(0.0f, 1.0f, 0.0f));
        m_Camera->SetFOV(2.0f * std::atan(0.5f));
        m_Camera->SetAspect(2.0f);
        // The game only points at the batch, which is a member of this fixture.
        m_Rig.Game().OverlayBatch = &m_Batch;
        m_Left = NewMaterial("arrow_left");
        m_Right = NewMaterial("arrow_right");
    }
    // The batch is destroyed before the rig in the base class, so the game's pointer to it has to
    // be cleared here, while both still exist.
    ~CharacterArrowTest() override { m_Rig.Game().OverlayBatch = nullptr; }

    static Character::MaterialHandle NewMaterial(const char* name)
    {
        New3D::MaterialSourceData source;
        source.SetName(name);
        // Without a texture the material needs no file in the game directory.
        source.flags = New3D::MaterialSourceData::NoTexture;
        New3D::MaterialManager* materials = New3D::MaterialManager::Inst();
        Character::MaterialHandle material;
        material.SetManager(materials);
        material.SetId(materials->Instanciate(materials->CreateMaterial(source)));
        return material;
    }

    // A creature with both arrow materials, seen on screen once, then moved to the position.
    CharacterPtr SeenThenAt(const Math::Vec2& position)
    {
        CharacterPtr creature = m_Rig.PlayCharacter(Math::Vec2(0.0f, 0.0f));
        creature->SetLostArrowMaterialLeft(m_Left);
        creature->SetLostArrowMaterialRight(m_Right);
        // This pass, with the creature at the origin, marks it as seen. Without it the creature
        // would count as never seen and no arrow would be drawn wherever it went.
        creature->CameraUpdate(*m_Camera, 0);
        // The physics body and the entity are both moved, because no update runs before the next
        // camera pass to bring one in line with the other.
        creature->GetMainObject()->SetPosition(position);
        creature->SetPosition(Math::Vec3(position.x, position.y, 0.0f));
        return creature;
    }

    // What one camera pass of the creature adds to the overlay batch, and the material of its run.
    std::vector<Colored> Draw(Character& creature, System::EntityId* material = nullptr)
    {
        Colored* first = Probe();
        creature.CameraUpdate(*m_Camera, 0);
        // The material has to be read before the second probe. A probe opens a run with a material
        // id of its own, which would then be the one returned in place of the arrow's.
        if (material)
            *material = m_Batch.GetMaterial();
        // The vertices between the two write positions are copied out, so the result stays valid
        // after the batch moves on. If the creature drew nothing, the positions are equal and the
        // list is empty.
        return {first, Probe()};
    }

    PieceTest::Owned<Entities::Camera> m_Camera;
    Vorn::ColoredDrawBatch m_Batch;
    Character::MaterialHandle m_Left;
    Character::MaterialHandle m_Right;

private:
    // The batch's write position, found by an empty reservation of a run of its own.
    Colored* Probe()
    {
        // A count of 0 takes no room, so probing does not move the write position and the distance
        // between two probes is just what was drawn between them.
        return m_Batch.AddPrimitives(0x7E57, 0, &Math::Mat4::Identity, New3D::PrimitiveType::PointList, 0,
                                     nullptr, false);
    }
};

TEST_F(CharacterArrowTest, OnScreenTheCreatureIsSeenAndNoArrowIsDrawn)
{
    struct Row
    {
        Math::Vec2 Position;
        bool Seen;
    };
    // The second and third rows lie exactly on corners of the screen and still count as seen; half
    // a unit further out does not.
    for (const Row& row : {Row{{0.0f, 0.0f}, true}, Row{{50.0f, -25.0f}, true}, Row{{-50.0f, 25.0f}, true},
                           Row{{50.5f, 0.0f}, false}, Row{{0.0f, 25.5f}, false}})
    {
        SCOPED_TRACE(testing::Message() << row.Position.x << ", " << row.Position.y);
        // The creature is placed at its position directly and not through SeenThenAt, so the two
        // outer rows test a creature that was never on screen.
        CharacterPtr creature = m_Rig.PlayCharacter(row.Position);
        creature->SetLostArrowMaterialLeft(m_Left);
        EXPECT_TRUE(Draw(*creature).empty()) << "on screen, or never seen";
        EXPECT_EQ(creature->IsSeenOnScreen(), row.Seen);
    }
}

TEST_F(CharacterArrowTest, OffScreenAfterBeingSeenTwoTrianglesPointAtTheCreature)
{
    // Off to the right on the axis: the arrow sits at 0.8 along +x, drawn with the right material.
    CharacterPtr creature = SeenThenAt(Math::Vec2(100.0f, 0.0f));
    System::EntityId material = 0;
    const std::vector<Colored> vertices = Draw(*creature, &material);
    EXPECT_EQ(material, m_Right.GetId());
    struct Corner
    {
        float X, Y, U, V;
    };
    // The arrow is a square of side 0.2 around (0.8, 0), so x runs from 0.7 to 0.9. The edge
    // nearer to the creature, at 0.9, has v = 0. The two triangles share the corners (0.7, -0.1)
    // and (0.9, 0.1), which therefore appear twice.
    const Corner expected[6] = {{0.7f, 0.1f, 0.0f, 1.0f},  {0.7f, -0.1f, 1.0f, 1.0f},
                                {0.9f, 0.1f, 0.0f, 0.0f},  {0.7f, -0.1f, 1.0f, 1.0f},
                                {0.9f, -0.1f, 1.0f, 0.0f}, {0.9f, 0.1f, 0.0f, 0.0f}};
    ASSERT_EQ(vertices.size(), 6u);
    for (size_t i = 0; i < vertices.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_NEAR(vertices[i].x, expected[i].X, 1e-5f);
        EXPECT_NEAR(vertices[i].y, expected[i].Y, 1e-5f);
        EXPECT_EQ(vertices[i].z, -1.0f);
        EXPECT_EQ(vertices[i].color, 0xFFFFFFFFu);
        EXPECT_EQ(vertices[i].u, expected[i].U);
        EXPECT_EQ(vertices[i].v, expected[i].V);
    }
}

TEST_F(CharacterArrowTest, TheArrowKeepsInsideTheScreenAndTakesTheMaterialOfItsSide)
{
    struct Row
    {
        // Positions are divided by 50, the half width, and each axis is then held inside its own
        // limit, 0.8 for x and 0.4 for y. (10, 30) becomes (0.2, 0.6) and ends at (0.2, 0.4);
        // (-100, 100) becomes (-2, 2) and ends at (-0.8, 0.4).
        Math::Vec2 Position;
        Math::Vec2 Centre;
        bool RightMaterial;
        bool RightSet;
    };
    for (const Row& row :
         {Row{{-100.0f, 100.0f}, {-0.8f, 0.4f}, false, true},
          Row{{200.0f, -30.0f}, {0.8f, -0.4f}, true, true},
          Row{{200.0f, -30.0f}, {0.8f, -0.4f}, false, false}, Row{{10.0f, 30.0f}, {0.2f, 0.4f}, true, true}})
    {
        SCOPED_TRACE(testing::Message() << row.Position.x << ", " << row.Position.y);
        CharacterPtr creature = SeenThenAt(row.Position);
        // SeenThenAt sets both materials, so the right one is taken away again here. The arrow
        // then keeps its place on the right but falls back to the left material.
        if (!row.RightSet)
            creature->SetLostArrowMaterialRight(Character::MaterialHandle());
        System::EntityId material = 0;
        const std::vector<Colored> vertices = Draw(*creature, &material);
        ASSERT_EQ(vertices.size(), 6u);
        EXPECT_EQ(material, row.RightMaterial ? m_Right.GetId() : m_Left.GetId());
        // The first and fifth corners are opposite: their middle is the arrow's centre.
        EXPECT_NEAR((vertices[0].x + vertices[4].x) / 2.0f, row.Centre.x, 1e-5f);
        EXPECT_NEAR((vertices[0].y + vertices[4].y) / 2.0f, row.Centre.y, 1e-5f);
        // From the v = 0 edge to the v = 1 edge the arrow points at the creature.
        const Math::Vec2 along(vertices[2].x - vertices[0].x, vertices[2].y - vertices[0].y);
        // Both axes are divided by the same 50, so the direction is not distorted by the aspect.
        // For (200, -30) it is about (0.989, -0.148), and the arrow of length 0.2 runs along
        // (0.198, -0.030).
        const Math::Vec2 toCreature = Math::Vec2(row.Position.x / 50.0f, row.Position.y / 50.0f).Normalized();
        EXPECT_NEAR(along.x, 0.2f * toCreature.x, 1e-5f);
        EXPECT_NEAR(along.y, 0.2f * toCreature.y, 1e-5f);
    }
}

TEST_F(CharacterArrowTest, WithoutALeftMaterialOrWithTheDefaultOneNothingIsDrawn)
{
    New3D::MaterialManager* materials = New3D::MaterialManager::Inst();
    m_Rig.WriteGameFile("arrow_default.tga", RenderTest::Tga(2, 2, 0xFFFFFFFFu, false));
    materials->LoadDefaultMaterial("arrow_default");
    Character::MaterialHandle fallback;
    fallback.SetManager(materials);
    // A name that does not load gives the default material.
    fallback.SetId(materials->LoadAndInstanciateBlocking("no_such_arrow", 0, 0));
    // These two checks make sure that there is a default material and that the handle really leads
    // to it. Otherwise the second case of the loop could pass without testing the default at all.
    ASSERT_NE(materials->QueryInlined(0), nullptr);
    ASSERT_EQ(fallback.Get(), materials->QueryInlined(0));
    const Character::MaterialHandle* const lefts[] = {nullptr, &fallback};
    for (const Character::MaterialHandle* left : lefts)
    {
        SCOPED_TRACE(left ? "default" : "none");
        // The creature is off to the right and keeps its right material, which is the one its
        // arrow would use. That nothing is drawn shows that the left material decides whether
        // there is an arrow on either side.
        CharacterPtr creature = SeenThenAt(Math::Vec2(100.0f, 0.0f));
        creature->SetLostArrowMaterialLeft(left ? *left : Character::MaterialHandle());
        EXPECT_TRUE(Draw(*creature).empty());
    }
}

} // namespace
