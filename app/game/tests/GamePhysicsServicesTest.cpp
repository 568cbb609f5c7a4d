/*
 * Drives the physics services of a game directly, without a play loop: the pool of joint feedback
 * records, breakable joints, gravity, ray casts, blasts and fans. Pieces are built first, then
 * Start flushes them and creates the game, and End clears the level before the game goes. No test
 * steps the physics world, so joint forces are written by hand into the feedback records, and the
 * effects of blasts and fans are read straight from the bodies. Where rows would disturb each
 * other, a test ends the game after each row or resets velocities and forces. The joint callbacks
 * report through globals, which a test must set up before use.
 */
#include "Entities/EntitiesManager.h"
#include "Flatland/Geometry.h"
#include "Flatland/World.h"
#include "Vorn/DynamicBody.h"
#include "Vorn/Game.h"
#include "Vorn/StaticBody.h"
#include "Vorn/VornObject.h"
#include "World2D/ContactInfo.h"
#include "World2D/Line.h"
#include "World2D/World2DGrid.h"
#include "support/LevelBuilder.h"
#include "support/LevelRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

// Named inside: the test files share one translation unit in unity builds.
namespace
{
namespace physics_services
{

const Math::AABB LevelBox(Math::Vec3(-300.0f, -200.0f, -0.0001f), Math::Vec3(300.0f, 200.0f, 0.0001f));
// The time handed to UpdateBreakableJoints. A joint over its force limit gains this much strain in
// a step, so 13 steps make 260.
constexpr float Step = 20.0f;

// Owns the game, while the rig owns the page that the pieces are added to. Pieces must be added
// before Start, and a test that plays several games calls End before the next Start.
class GamePhysicsServicesTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_Rig.Ok()); }
    // For tests that leave their game running. After a test that called End itself no game is
    // left, and End returns at once.
    void TearDown() override { End(); }

    // Makes a new builder each time over the same page, so what is added through one is flushed
    // through another in Start.
    GameTest::LevelBuilder Builder() { return GameTest::LevelBuilder(m_Rig.Page()); }

    // Bodies that stay where they are put: no gravity, no random start offset.
    Vorn::DynamicBody& Crate(System::EntityId id, const Math::Vec2& centre, const Math::Vec2& size)
    {
        return Still(Builder().AddCrate(id, centre, size));
    }
    Vorn::DynamicBody& Ball(System::EntityId id, const Math::Vec2& centre, float radius)
    {
        return Still(Builder().AddBall(id, centre, radius));
    }

    // Plays the level built so far.
    Vorn::Game& Start()
    {
        // The order is kept: the pieces are flushed, the page learns of the game, and then the
        // level starts.
        Builder().Flush();
        m_Game = std::make_unique<Vorn::Game>(&m_Rig.Page().GetContext());
        m_Rig.Page().SetGame(m_Game.get());
        m_Game->StartLevel(LevelBox, LevelBox, 1, false, 0, nullptr);
        return *m_Game;
    }
    // The pieces go while their game still lives.
    void End()
    {
        if (!m_Game)
            return;
        // The page is given a raw pointer to the game, so it is reset before the game is
        // destroyed, and the level is cleared while that pointer still holds.
        m_Rig.ClearLevel();
        m_Rig.Page().SetGame(nullptr);
        m_Game.reset();
    }

    // Returns the body it was given, so that Crate and Ball can wrap the builder's call in it.
    static Vorn::DynamicBody& Still(Vorn::DynamicBody& body)
    {
        body.SetGravityApplies(false);
        body.SetAddRandomPosition(false);
        return body;
    }
    static dBodyID BodyOf(Vorn::RigidBody& piece) { return piece.GetMainObject()->GetBody(); }

    GameTest::LevelRig m_Rig;
    std::unique_ptr<Vorn::Game> m_Game;
};

// ---- joint feedback

TEST_F(GamePhysicsServicesTest, FeedbackPoolHandsOutItsRecordsInOrderAndTakesThemBack)
{
    // The pool is read by reference, so &pool[i] is the address of the very record a joint is
    // given, not of a copy.
    Vorn::Game& game = Start();
    const auto& pool = game.GetJointFeedbackPool();
    ASSERT_EQ(pool.size(), static_cast<std::size_t>(Vorn::Game::FeedbackPoolSize));
    const dWorldID world = game.GetPhysicsWorld().GetEngineWorld();
    std::vector<dJointID> joints;
    // Runs to <=, which makes one joint more than there are records: the last one finds the pool
    // empty.
    for (int i = 0; i <= Vorn::Game::FeedbackPoolSize; ++i)
        joints.push_back(dJointCreateHinge(world, nullptr));

    for (int i = 0; i < Vorn::Game::FeedbackPoolSize; ++i)
    {
        ASSERT_EQ(game.AllocateJointFeedback(joints[i]), &pool[i]);
        ASSERT_EQ(dJointGetFeedback(joints[i]), &pool[i]);
    }
    // The spare joint gets a record from outside the pool first, to show that a failed allocation
    // also clears what the joint pointed to.
    dJointFeedback own{};
    dJointSetFeedback(joints.back(), &own);
    EXPECT_EQ(game.AllocateJointFeedback(joints.back()), nullptr);
    EXPECT_EQ(dJointGetFeedback(joints.back()), nullptr);

    // The lowest released record comes back first.
    game.ReleaseJointFeedback(joints[20]);
    game.ReleaseJointFeedback(joints[10]);
    EXPECT_EQ(dJointGetFeedback(joints[10]), nullptr);
    // A released record carries this mark in the first component of its first force.
    EXPECT_EQ(pool[10].f1[0], Vorn::Game::FreeFeedbackMark);
    EXPECT_EQ(game.AllocateJointFeedback(joints[10]), &pool[10]);
    EXPECT_EQ(game.AllocateJointFeedback(joints.back()), &pool[20]);

    // A record that is not the pool's is only taken off its joint; a joint without one stays as it is.
    dJointSetFeedback(joints[30], &own);
    // The joint points to own by now, so record 30 is not given back and stays taken. With 10 and
    // 20 handed out again the pool is full, which is why the allocation below returns null.
    game.ReleaseJointFeedback(joints[30]);
    EXPECT_EQ(dJointGetFeedback(joints[30]), nullptr);
    EXPECT_EQ(game.AllocateJointFeedback(joints[30]), nullptr);
    game.ReleaseJointFeedback(joints[30]);
    EXPECT_EQ(dJointGetFeedback(joints[30]), nullptr);

    for (dJointID joint : joints)
        dJointDestroy(joint);
}

// ---- breakable joints

int g_Broken = 0;
// A plain function has no state of its own, so the count lives in a global that each row sets back
// to 0.
void CountBreak(dJointID /*joint*/, void* /*data*/)
{
    ++g_Broken;
}

TEST_F(GamePhysicsServicesTest, StrainBuildsOverTheLimitAndRelaxesUnderIt)
{
    enum class Kind
    {
        Hinge,
        Fixed,
        HingeWithoutFeedback
    };
    struct Row
    {
        const char* Name;
        Kind Joint;
        float Force;   // along x on body 1, against a limit of 100
        float Stretch; // how far body 2 is moved from the anchor
        int BreakStep; // 0: still whole after 20 steps
    };
    // Force over the limit adds 20 a step: 240 after 12 steps is not enough, 260 after 13 is. A
    // stretch of 1.5 adds 30 a step, so 8 steps give 240 and the 9th gives 270. A force of 500 on
    // top of it changes nothing, because the two are not summed. Values equal to a limit, force
    // 100 or stretch 1, do not count as over it.
    const Row rows[] = {
        {"over the limit breaks in the 13th step (260)", Kind::Hinge, 101.0f, 0.0f, 13},
        {"at the limit never strains", Kind::Hinge, 100.0f, 0.0f, 0},
        {"a stretched hinge breaks in the 9th step (270)", Kind::Hinge, 0.0f, 1.5f, 9},
        {"stretch and force together still add 30 a step", Kind::Hinge, 500.0f, 1.5f, 9},
        {"a stretch of exactly 1 does not strain", Kind::Hinge, 0.0f, 1.0f, 0},
        {"only hinges stretch", Kind::Fixed, 0.0f, 1.5f, 0},
        {"without a feedback record forces read 0", Kind::HingeWithoutFeedback, 0.0f, 0.0f, 0},
        {"without a feedback record a stretch still breaks", Kind::HingeWithoutFeedback, 0.0f, 1.5f, 9},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.Name);
        Vorn::Game& game = Start();
        const dWorldID world = game.GetPhysicsWorld().GetEngineWorld();
        std::vector<dJointID> fillers;
        // Uses up the whole pool before the joint under test is added, so that no record is left
        // for it.
        if (row.Joint == Kind::HingeWithoutFeedback)
            for (int i = 0; i < Vorn::Game::FeedbackPoolSize; ++i)
                fillers.push_back(dJointCreateHinge(world, nullptr));
        for (dJointID filler : fillers)
            game.AllocateJointFeedback(filler);

        dBodyID first = dBodyCreate(world);
        dBodyID second = dBodyCreate(world);
        dJointID joint =
            row.Joint == Kind::Fixed ? dJointCreateFixed(world, nullptr) : dJointCreateHinge(world, nullptr);
        dJointAttach(joint, first, second);
        // Must happen while both bodies are still at the origin: ODE stores the anchor, or the
        // fixed offset, relative to the bodies as they stand now. Moving the second body
        // afterwards pulls the hinge's two anchor points apart by row.Stretch; moved before this,
        // it would leave no stretch to measure.
        if (row.Joint == Kind::Fixed)
            dJointSetFixed(joint);
        else
            dJointSetHingeAnchor(joint, 0.0f, 0.0f, 0.0f);
        dBodySetPosition(second, row.Stretch, 0.0f, 0.0f);
        g_Broken = 0;
        // Takes a feedback record for the joint by itself. There is no second joint here, and the
        // force limit is 100.
        game.AddBreakableJoint(joint, nullptr, 100.0f, &CountBreak, nullptr);
        ASSERT_EQ(game.GetBreakableJoints().size(), 1u);
        // No physics step runs, so nothing overwrites the force written here and it stays the same
        // through all the updates. The one kind of row that may lack a record is the one that
        // emptied the pool.
        if (dJointFeedback* feedback = game.GetBreakableJoints()[0].Feedback)
            feedback->f1[0] = row.Force;
        else
            EXPECT_EQ(row.Joint, Kind::HingeWithoutFeedback);

        int brokeAt = 0;
        // Ends at the first break, so brokeAt holds the number of that step and stays 0 for a
        // joint that is still whole.
        for (int step = 1; step <= 20 && brokeAt == 0; ++step)
        {
            game.UpdateBreakableJoints(Step);
            if (g_Broken > 0)
                brokeAt = step;
        }
        EXPECT_EQ(brokeAt, row.BreakStep);
        EXPECT_EQ(g_Broken, row.BreakStep ? 1 : 0);
        EXPECT_EQ(game.GetBreakableJoints().empty(), row.BreakStep != 0);
        // A joint that broke has already been destroyed by the game and must not be destroyed
        // twice. The fillers belong to this row's engine world, so they go before End.
        if (row.BreakStep == 0)
            dJointDestroy(joint);
        for (dJointID filler : fillers)
            dJointDestroy(filler);
        End();
    }
}

TEST_F(GamePhysicsServicesTest, StrainTimeline)
{
    Vorn::Game& game = Start();
    const dWorldID world = game.GetPhysicsWorld().GetEngineWorld();
    dJointID joint = dJointCreateHinge(world, nullptr);
    dJointAttach(joint, dBodyCreate(world), dBodyCreate(world));
    game.AddBreakableJoint(joint, nullptr, 50.0f, nullptr, nullptr);
    // A reference into the game's list, so no joint may be added or removed while it is in use.
    const Vorn::Game::BreakableJoint& record = game.GetBreakableJoints()[0];
    // The second body's force counts as much as the first's.
    record.Feedback->f2[1] = -60.0f;
    // The size of the force counts, not its sign, so -60 is over the limit of 50 and 5 steps of 20
    // make 100. Under the limit each update halves the strain: 100, 50, 25.
    for (int step = 0; step < 5; ++step)
        game.UpdateBreakableJoints(Step);
    EXPECT_FLOAT_EQ(record.Strain, 100.0f);
    record.Feedback->f2[1] = 0.0f;
    game.UpdateBreakableJoints(Step);
    EXPECT_FLOAT_EQ(record.Strain, 50.0f);
    game.UpdateBreakableJoints(Step);
    EXPECT_FLOAT_EQ(record.Strain, 25.0f);
    // A joint without a first body is not looked at.
    dJointAttach(joint, nullptr, nullptr);
    record.Feedback->f2[1] = -60.0f;
    // The force is over the limit again, yet the strain neither grows to 45 nor halves to 12.5:
    // the joint is passed over altogether.
    game.UpdateBreakableJoints(Step);
    EXPECT_FLOAT_EQ(record.Strain, 25.0f);
}

// What the callback was given, kept for comparison only: the joint itself is destroyed by the
// break.
struct Broken
{
    dJointID Joint;
    void* Data;
};
std::vector<Broken> g_Breaks;
void KeepBreak(dJointID joint, void* data)
{
    g_Breaks.push_back({joint, data});
}

TEST_F(GamePhysicsServicesTest, BreakingTellsTheCallbackAndBothPiecesAndDestroysBothJoints)
{
    Vorn::DynamicBody& left = Crate(0x7E576001, Math::Vec2(0.0f, 20.0f), Math::Vec2(2.0f, 2.0f));
    Vorn::DynamicBody& right = Crate(0x7E576002, Math::Vec2(3.0f, 20.0f), Math::Vec2(2.0f, 2.0f));
    Vorn::Game& game = Start();
    const dWorldID world = game.GetPhysicsWorld().GetEngineWorld();
    dJointID hinge = dJointCreateHinge(world, nullptr);
    dJointAttach(hinge, BodyOf(left), BodyOf(right));
    // A second joint between the same two crates. It is handed over together with the hinge, so
    // the pair forms one record and breaks as one.
    dJointID motor = dJointCreateAMotor(world, nullptr);
    dJointAttach(motor, BodyOf(left), BodyOf(right));
    int data = 0;
    g_Breaks.clear();
    game.AddBreakableJoint(hinge, motor, 10.0f, &KeepBreak, &data);
    EXPECT_EQ(dJointGetFeedback(hinge), game.GetBreakableJoints()[0].Feedback);
    // A joint that is not in the list gives false and leaves the list as it was.
    EXPECT_FALSE(game.RemoveBreakableJoint(dJointCreateHinge(world, nullptr)));
    EXPECT_EQ(game.GetBreakableJoints().size(), 1u);

    // Named by its second joint.
    EXPECT_TRUE(game.RemoveBreakableJoint(motor));
    // Removing counts as breaking: the callback has run, and it was given the hinge although the
    // motor was named.
    ASSERT_EQ(g_Breaks.size(), 1u);
    EXPECT_EQ(g_Breaks[0].Joint, hinge);
    EXPECT_EQ(g_Breaks[0].Data, &data);
    EXPECT_TRUE(left.IsBroken());
    EXPECT_TRUE(right.IsBroken());
    // Zero shows that the hinge and the motor are both gone from the crate; the mark checked below
    // shows that the feedback record is back in the pool.
    EXPECT_EQ(dBodyGetNumJoints(BodyOf(left)), 0);
    EXPECT_TRUE(game.GetBreakableJoints().empty());
    EXPECT_EQ(game.GetJointFeedbackPool()[0].f1[0], Vorn::Game::FreeFeedbackMark);
    EXPECT_FALSE(game.RemoveBreakableJoint(hinge));
}

// Each callback acts on the list while the walk goes on.
struct Script
{
    // The callback's data pointer is taken up by the joint's index, so the game, the joints and
    // the order of the calls are reached through g_Script instead.
    Vorn::Game* Game;
    std::vector<dJointID>* Joints;
    std::vector<int> Calls;
};
// Points to a local of the test, so it is set before the first break and reset before the test
// returns.
Script* g_Script = nullptr;
void ScriptedBreak(dJointID joint, void* data)
{
    // The index is stored in the pointer value itself; there is nothing behind the pointer to
    // read.
    const int index = static_cast<int>(reinterpret_cast<std::intptr_t>(data));
    g_Script->Calls.push_back(index);
    std::vector<dJointID>& joints = *g_Script->Joints;
    // Breaks joint 3 from inside the break of joint 0. The callback for 3 runs nested in this one,
    // which puts 3 right after 0 in Calls and before 2.
    if (index == 0)
        g_Script->Game->RemoveBreakableJoint(joints[3]);
    if (index == 2)
    {
        // Asking for itself again finds nothing: it is already out of the list.
        EXPECT_FALSE(g_Script->Game->RemoveBreakableJoint(joint));
        // The limit of 1000 is out of reach for joint 4, so it can be walked in this same update
        // without straining.
        g_Script->Game->AddBreakableJoint(joints[4], nullptr, 1000.0f, &ScriptedBreak,
                                          reinterpret_cast<void*>(std::intptr_t{4}));
    }
}

TEST_F(GamePhysicsServicesTest, TheBreakingWalkSurvivesCallbacksThatChangeTheList)
{
    Vorn::Game& game = Start();
    const dWorldID world = game.GetPhysicsWorld().GetEngineWorld();
    std::vector<dJointID> joints;
    for (int i = 0; i < 5; ++i)
    {
        joints.push_back(dJointCreateHinge(world, nullptr));
        // One body is enough, but it has to be the first: a joint without a first body is not
        // looked at and would gain no strain.
        dJointAttach(joints.back(), dBodyCreate(world), nullptr);
    }
    Script script{&game, &joints, {}};
    g_Script = &script;
    // Writes a force of 11 against the limit of 10, so the joint strains in every update from now
    // on. back() is the record that was just added, and the write needs the pool to have had a
    // feedback record for it.
    auto add = [&](int index)
    {
        game.AddBreakableJoint(joints[index], nullptr, 10.0f, &ScriptedBreak,
                               reinterpret_cast<void*>(static_cast<std::intptr_t>(index)));
        game.GetBreakableJoints().back().Feedback->f1[0] = 11.0f;
    };
    // Joints 0 and 2 strain for 12 steps, then 1 and 3 join: the 13th step breaks 0 and 2 only.
    add(0);
    add(2);
    // 12 x 20 = 240 leaves both joints one step short of breaking. The list then reads 0, 2, 1, 3,
    // so joint 0 takes out an entry that the walk has not reached yet.
    for (int step = 0; step < 12; ++step)
        game.UpdateBreakableJoints(Step);
    add(1);
    add(3);
    game.UpdateBreakableJoints(Step);

    // 0 broke and removed 3 (later in the list); 2 broke and added 4; 1 strained once; 4 was walked too.
    EXPECT_EQ(script.Calls, (std::vector<int>{0, 3, 2}));
    // What is left keeps its order: joint 1 with the 20 of a single step, then joint 4, which was
    // appended during the walk.
    const auto& records = game.GetBreakableJoints();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].Joint, joints[1]);
    EXPECT_FLOAT_EQ(records[0].Strain, Step);
    EXPECT_EQ(records[1].Joint, joints[4]);
    EXPECT_FLOAT_EQ(records[1].Strain, 0.0f);
    g_Script = nullptr;
}

// ---- gravity

TEST_F(GamePhysicsServicesTest, GravityKeepsANudgedCopyAndGivesTheEngineTheValue)
{
    Vorn::Game& game = Start();
    game.SetGravity(Math::Vec2(0.0f, -40.0f));
    // The game's own copy differs from what it was given: an x of 0 reads back as 0.0001. The
    // engine's value is read separately below to show that the nudge does not reach it.
    EXPECT_EQ(game.GetGravity(), Math::Vec2(0.0001f, -40.0f));
    dVector3 engine;
    dWorldGetGravity(game.GetPhysicsWorld().GetEngineWorld(), engine);
    EXPECT_EQ(engine[0], 0.0f);
    EXPECT_EQ(engine[1], -40.0f);
}

// ---- ray casts

TEST_F(GamePhysicsServicesTest, RayCastsBlockByTheirFilters)
{
    Builder().AddStaticBox(0x7E576101, Math::Vec2(0.0f, 0.0f), Math::Vec2(2.0f, 2.0f));
    Vorn::StaticBody& seeThrough =
        Builder().AddStaticBox(0x7E576102, Math::Vec2(10.0f, 0.0f), Math::Vec2(2.0f, 2.0f));
    seeThrough.SetNotStaticForRaycast(true);
    Vorn::DynamicBody& crate = Crate(0x7E576103, Math::Vec2(20.0f, 0.0f), Math::Vec2(2.0f, 2.0f));
    Vorn::DynamicBody& open = Crate(0x7E576104, Math::Vec2(30.0f, 0.0f), Math::Vec2(2.0f, 2.0f));
    open.SetStopForceField(false);
    Vorn::Game& game = Start();
    // A shape without an owning piece, made on the stack. The world is given its address, so it
    // has to be removed before the test returns.
    World2D::Line bare(nullptr, Math::Vec2(41.0f, 0.0f), Math::Vec2(39.0f, 0.0f));
    bare.SetPosition(Math::Vec2(41.0f, 0.0f), Math::Vec2(1.0f, 0.0f));
    game.GetWorld2D().AddShape(&bare);

    struct Row
    {
        const char* Name;
        float X;
        Vorn::RigidBody* Ignore;
        bool StaticRay;
        bool ForceRay;
    };
    // The shapes stand 10 apart, each in a column of its own, so the vertical ray at a row's X can
    // meet just that one, and at 50 it meets none.
    const Row rows[] = {
        {"a static body blocks both", 0.0f, nullptr, true, true},
        {"a static body not static for ray casts stops forces only", 10.0f, nullptr, false, true},
        {"a crate stops forces only", 20.0f, nullptr, false, true},
        {"a crate that lets forces through blocks neither", 30.0f, nullptr, false, false},
        {"a shape of no piece blocks the static ray only", 40.0f, nullptr, true, false},
        {"the ignored body's main shape does not block", 20.0f, &crate, false, false},
        {"nothing in the way", 50.0f, nullptr, false, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.Name);
        const Math::Vec2 from(row.X, -10.0f), to(row.X, 10.0f);
        World2D::ContactInfo hit;
        EXPECT_EQ(game.RayCastClosest(from, to, &hit, row.Ignore, 0.0f), row.StaticRay);
        if (row.StaticRay)
        {
            // The ray comes from below: it meets the 2 by 2 box on its lower side at y = -1, and
            // the bare line at y = 0.
            EXPECT_NEAR(hit.point.y, row.X == 40.0f ? 0.0f : -1.0f, 1e-4f);
        }
        World2D::ContactInfo forceHit;
        EXPECT_EQ(game.RayCastClosestForForces(from, to, &forceHit, row.Ignore, 0.0f), row.ForceRay);
    }
    game.GetWorld2D().RemoveShape(&bare);
}

// ---- blasts

TEST_F(GamePhysicsServicesTest, BlastNumbers)
{
    const System::EntityId ids[] = {0x7E576201, 0x7E576202, 0x7E576203, 0x7E576204, 0x7E576205};
    // Inside, at the radius, at the centre, outside, and the blast's source.
    const Math::Vec2 places[] = {{3.0f, 4.0f}, {6.0f, 8.0f}, {0.0f, 0.0f}, {20.0f, 0.0f}, {-3.0f, -4.0f}};
    // In this order the crates are 5, 10, 0, 20 and 5 away from the blast, against a radius of 10
    // in the rows that push.
    std::vector<Vorn::DynamicBody*> crates;
    for (int i = 0; i < 5; ++i)
        crates.push_back(&Crate(ids[i], places[i], Math::Vec2(1.0f, 1.0f)));
    Vorn::Game& game = Start();

    struct Row
    {
        const char* Name;
        float Radius;
        Math::Vec2 Direction;
        Math::Vec2 Offset;
        Math::Vec2 Scale;
        System::EntityId Source;
        bool DoubleInCallback;
        // The velocity expected of each crate, in the order of places.
        Math::Vec2 Change[5];
    };
    const Math::Vec2 none(0.0f, 0.0f);
    // The push falls off with the square of the distance: at 5 of 10 it is 10 x (1 - 25 / 100) =
    // 7.5, which along (0.6, 0.8) gives (4.5, 6). With a direction, the offset is added before the
    // falloff and the scale comes last: ((10, 0) + (0, 2)) x 0.75 = (7.5, 1.5), times (2, 0.5) =
    // (15, 0.75). The crate at the centre loses nothing and gets (20, 1).
    const Row rows[] = {
        {"away from the centre, weaker outward; the centre gets the normalized zero vector",
         10.0f,
         none,
         none,
         {1.0f, 1.0f},
         0,
         false,
         {{4.5f, 6.0f}, none, none, none, {-4.5f, -6.0f}}},
        {"the source is left out",
         10.0f,
         none,
         none,
         {1.0f, 1.0f},
         ids[4],
         false,
         {{4.5f, 6.0f}, none, none, none, none}},
        {"a direction, an offset and a scale per component",
         10.0f,
         {1.0f, 0.0f},
         {0.0f, 2.0f},
         {2.0f, 0.5f},
         0,
         false,
         {{15.0f, 0.75f}, none, {20.0f, 1.0f}, none, {15.0f, 0.75f}}},
        {"the callback has the last word",
         10.0f,
         {1.0f, 0.0f},
         none,
         {1.0f, 1.0f},
         0,
         true,
         {{15.0f, 0.0f}, none, {20.0f, 0.0f}, none, {15.0f, 0.0f}}},
        {"a blast of radius 0 changes nothing", 0.0f, none, none, {1.0f, 1.0f}, 0, false, {}},
        {"nor one of a negative radius", -5.0f, {1.0f, 0.0f}, none, {1.0f, 1.0f}, 0, false, {}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.Name);
        // The rows share the crates, which keep their velocity, so each row starts them from rest.
        // What is read afterwards is then the change made by this blast alone.
        for (Vorn::DynamicBody* crate : crates)
            crate->GetMainObject()->SetLinearVelocity(none);
        // Works on the velocity after the falloff, so 7.5 becomes 15, and the 10 at the centre
        // becomes 20.
        Vorn::RadialImpulseCallback doubling = [](Vorn::VornObject*, Math::Vec2* velocity, void*)
        { *velocity = *velocity * 2.0f; };
        game.ApplyRadialImpulse(7, Math::Vec2(0.0f, 0.0f), Math::Vec2(0.0f, 0.0f), row.Radius, 10.0f,
                                row.Source, row.Direction, false, row.Offset, row.Scale,
                                row.DoubleInCallback ? doubling : nullptr, nullptr);
        for (int i = 0; i < 5; ++i)
        {
            SCOPED_TRACE(i);
            // Can be read without a physics step, because the blast changes velocities directly
            // instead of adding forces.
            const Math::Vec2 v = crates[i]->GetMainObject()->GetLinearVelocity();
            EXPECT_NEAR(v.x, row.Change[i].x, 1e-4f);
            EXPECT_NEAR(v.y, row.Change[i].y, 1e-4f);
        }
    }
}

TEST_F(GamePhysicsServicesTest, OcclusionFollowsTheForceFilter)
{
    enum class Obstacle
    {
        StoppingBox,
        OpenBox,
        SourceBox,
        BareLineWithSource,
        BareLineWithoutSource
    };
    struct Row
    {
        const char* Name;
        Obstacle What;
        bool Pushed;
    };
    const Row rows[] = {
        {"a piece that stops force fields shields", Obstacle::StoppingBox, false},
        {"a piece that lets them through does not", Obstacle::OpenBox, true},
        {"nor does the source itself", Obstacle::SourceBox, true},
        {"a shape of no piece shields from a piece's blast", Obstacle::BareLineWithSource, false},
        {"but not from a blast of no piece", Obstacle::BareLineWithoutSource, true},
    };
    constexpr System::EntityId ObstacleId = 0x7E576301;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.Name);
        // Blast, obstacle and target stand in one line: the origin, y = 4 and y = 8. The pieces
        // are added anew for each row, ahead of the Start that flushes them.
        Vorn::DynamicBody& target = Crate(0x7E576300, Math::Vec2(0.0f, 8.0f), Math::Vec2(1.0f, 1.0f));
        const bool box = row.What == Obstacle::StoppingBox || row.What == Obstacle::OpenBox ||
                         row.What == Obstacle::SourceBox;
        // The source box is set to stop force fields as well, so it would shield the target if it
        // were not the blast's source.
        if (box)
            Crate(ObstacleId, Math::Vec2(0.0f, 4.0f), Math::Vec2(3.0f, 1.0f))
                .SetStopForceField(row.What != Obstacle::OpenBox);
        System::EntityId source = 0;
        if (row.What == Obstacle::SourceBox)
            source = ObstacleId;
        if (row.What == Obstacle::BareLineWithSource)
        {
            // Stands off the line to the target and beyond the radius of 20, so all it does is
            // give the blast a source.
            Crate(ObstacleId, Math::Vec2(50.0f, 0.0f), Math::Vec2(1.0f, 1.0f));
            source = ObstacleId;
        }
        Vorn::Game& game = Start();
        World2D::Line bare(nullptr, Math::Vec2(-2.0f, 4.0f), Math::Vec2(2.0f, 4.0f));
        bare.SetPosition(Math::Vec2(-2.0f, 4.0f), Math::Vec2(1.0f, 0.0f));
        // The line is made for each row but enters the world only where no box is the obstacle.
        if (!box)
            game.GetWorld2D().AddShape(&bare);
        target.GetMainObject()->SetLinearVelocity(Math::Vec2(0.0f, 0.0f));
        // The true after the direction turns shielding on; the blast numbers above pass false
        // there. The direction is +y, so a push shows as a positive y velocity.
        game.ApplyRadialImpulse(0, Math::Vec2(0.0f, 0.0f), Math::Vec2(0.0f, 0.0f), 20.0f, 10.0f, source,
                                Math::Vec2(0.0f, 1.0f), true, Math::Vec2(0.0f, 0.0f), Math::Vec2(1.0f, 1.0f),
                                nullptr, nullptr);
        EXPECT_EQ(target.GetMainObject()->GetLinearVelocity().y > 0.0f, row.Pushed);
        // Taken out while the game's world still exists, since End destroys the game.
        if (!box)
            game.GetWorld2D().RemoveShape(&bare);
        End();
    }
}

// ---- fans

TEST_F(GamePhysicsServicesTest, FanNumbers)
{
    // A fan from the origin along x, 20 long and 4 wide, of strength 10.
    Vorn::DynamicBody& inside = Ball(0x7E576401, Math::Vec2(5.0f, 0.0f), 0.5f);
    Vorn::DynamicBody& onSide = Ball(0x7E576402, Math::Vec2(10.0f, -2.0f), 0.5f);
    Vorn::DynamicBody& square = Crate(0x7E576403, Math::Vec2(8.0f, 0.5f), Math::Vec2(1.0f, 1.0f));
    Vorn::DynamicBody& plank = Crate(0x7E576404, Math::Vec2(14.0f, 2.0f), Math::Vec2(0.5f, 4.0f));
    // Spans y 4.5 to 5.5, clear of the band, which ends at y = 2.
    Vorn::DynamicBody& beside = Crate(0x7E576405, Math::Vec2(6.0f, 5.0f), Math::Vec2(1.0f, 1.0f));
    // Spans x 20 to 21, so it begins just where the fan ends.
    Vorn::DynamicBody& beyond = Ball(0x7E576406, Math::Vec2(20.5f, 0.0f), 0.5f);
    Vorn::DynamicBody& flat = Crate(0x7E576407, Math::Vec2(3.0f, -1.0f), Math::Vec2(1.0f, 1.0f));
    Vorn::Game& game = Start();
    // The crate stands inside the band, so its height of 0 is the one thing that keeps it from
    // being pushed.
    static_cast<Flatland::Quad*>(flat.GetMainObject()->GetGeometry())->SetHalfExtent(1, 0.0f);

    // Torque is a lever arm: a force along x that acts d above the body's centre turns it by -d
    // per unit of force, one acting below it by +d.
    struct Expected
    {
        Vorn::DynamicBody* Body;
        float ForcePerMass; // along x
        float Torque;       // about z, per unit of force
    };
    const float root2 = std::sqrt(2.0f);
    // The plank is 0.5 by 4, so its diagonal is the root of 16.25, about 4.03. Of its height, y 0
    // to 4, the band covers 2.
    const float plankDiagonal = std::sqrt(0.25f + 16.0f);
    const Expected expected[] = {
        // Covered whole, on the centre line: f = 1 - 25 / 400.
        {&inside, 10.0f * (1.0f - 25.0f / 400.0f), 0.0f},
        // Half covered at the side line: the covered middle is 1.75 off the centre line, g = 1.75 / 4; pushed
        // a tenth of the way from its centre (y -2) toward that middle (y -1.75).
        {&onSide, 10.0f * 0.5f * (1.0f - 1.75f / 4.0f) * (1.0f - 104.0f / 400.0f), -0.1f * 0.25f},
        // A square covers its width over its diagonal, off the centre line by 0.5.
        {&square, 10.0f * (1.0f / root2) * (1.0f - 0.5f / 4.0f) * (1.0f - 64.25f / 400.0f), 0.0f},
        // A plank standing half out of the band is pushed near the covered middle (y 1, its centre at 2):
        // k = 0.9 x 0.5 / 4 of the way from there to its centre, so it turns.
        {&plank, 10.0f * (2.0f / plankDiagonal) * (1.0f - 1.0f / 4.0f) * (1.0f - 200.0f / 400.0f),
         (1.0f - 0.9f * 0.125f) * (2.0f - 1.0f)},
        {&beside, 0.0f, 0.0f},
        {&beyond, 0.0f, 0.0f},
        // An object of no size is left alone.
        {&flat, 0.0f, 0.0f},
    };
    // ODE adds up the forces on a body until the world is stepped, and no step runs here, so
    // without this each fan would be read on top of the one before.
    auto clear = [&]
    {
        for (const Expected& e : expected)
        {
            dBodySetForce(BodyOf(*e.Body), 0.0f, 0.0f, 0.0f);
            dBodySetTorque(BodyOf(*e.Body), 0.0f, 0.0f, 0.0f);
        }
    };
    // Varies only the size. The fan starts at the origin, blows along +x with strength 10, and has
    // no source, no offset and a scale of 1.
    auto fan = [&](float length, float width)
    {
        game.ApplyAreaForce(0, Math::Vec2(0.0f, 0.0f), Math::Vec2(0.0f, 0.0f), length, width, 10.0f, 0,
                            Math::Vec2(1.0f, 0.0f), false, Math::Vec2(0.0f, 0.0f), Math::Vec2(1.0f, 1.0f));
    };

    clear();
    fan(20.0f, 4.0f);
    for (const Expected& e : expected)
    {
        SCOPED_TRACE(e.Body->GetId());
        // The force of the fan grows with the body's mass, so the expected value and the tolerance
        // are both scaled by it.
        const float mass = e.Body->GetMainObject()->GetMass();
        const dReal* force = dBodyGetForce(BodyOf(*e.Body));
        const dReal* torque = dBodyGetTorque(BodyOf(*e.Body));
        EXPECT_NEAR(force[0], e.ForcePerMass * mass, 1e-3f * mass);
        EXPECT_EQ(force[1], 0.0f);
        // Measured against the force actually read, so this checks the point where the force acts
        // and not its strength a second time.
        EXPECT_NEAR(torque[2], e.Torque * force[0], 1e-3f * mass);
    }

    // A band of no width or length pushes nothing, and makes no NaN.
    for (const Math::Vec2& size : {Math::Vec2(20.0f, 0.0f), Math::Vec2(0.0f, 4.0f), Math::Vec2(20.0f, -1.0f)})
    {
        clear();
        fan(size.x, size.y);
        // Catches a NaN as well, since NaN compares unequal to everything, 0 included.
        for (const Expected& e : expected)
            EXPECT_EQ(dBodyGetForce(BodyOf(*e.Body))[0], 0.0f);
    }
}

} // namespace physics_services
} // namespace
