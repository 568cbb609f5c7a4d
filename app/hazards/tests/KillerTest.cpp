// Crushers in play on the level kit: the search along the line, the moving cycle out and home, the fixed
// cycle by its animations' ends, the kill and what it counts, the colour channel and the trigger message,
// the contact filter and the hit reaction.
#include "CF/ClassFactory.h"
#include "Entities/EntitiesManager.h"
#include "Math/Color.h"
#include "Math/Mat4.h"
#include "Msg/Message.h"
#include "Save/Achievement.h"
#include "Save/PlayerManager.h"
#include "Vorn/CollisionModel.h"
#include "Vorn/DynamicBody.h"
#include "Vorn/Enumerations.h"
#include "Vorn/Game.h"
#include "Vorn/GameManager.h"
#include "Vorn/ICreature.h"
#include "Vorn/IMiniLevelZone.h"
#include "Vorn/Killer.h"
#include "Vorn/LevelContext.h"
#include "Vorn/ProfileSaveData.h"
#include "Vorn/ScriptedSequence.h"
#include "Vorn/StaticBody.h"
#include "Vorn/Trigger.h"
#include "Vorn/VornObject.h"
#include "World2D/ContactInfo.h"
#include "support/HazardScene.h"
#include "support/LevelBuilder.h"
#include "support/LevelCreature.h"
#include "support/LevelPlay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace KillerTests
{

using Vorn::Killer;

// Each test plays a crusher inside a whole level and reads its state, its sounds and what it did
// to its neighbours. A test hands the fixture a function that adds pieces, and the fixture builds
// the level, runs one step and then finds the pieces again by entity id. From there steps,
// hand-made messages and colour channel values carry the killer through Idle, Falling, Crushing
// and GoingBack. Tests that loop over a table stop and drop the level at the end of each round,
// before the next one is built.
constexpr System::EntityId KillerId = 0x6B110001;
// Creature(k) looks up FirstVictim + k, so the ids after this one belong to further victims.
// Sixteen fit, k from 0 to 15, before the numbers run into Wall.
constexpr System::EntityId FirstVictim = 0x6B110010;
constexpr System::EntityId Wall = 0x6B110020;
constexpr System::EntityId Crate = 0x6B110030;
// In mini-level 0 of the kit's level, well above its ground and clear of its creatures and crates.
const Math::Vec2 Home(-20.0f, 30.0f);

// Counts its hit reactions.
class HitCountingKiller : public Killer
{
public:
    // The arguments are recorded first and then passed on to the base class, so the real reaction
    // still runs while the test counts it.
    void Damage(const Math::Vec2& direction, const Math::Vec2& position, const System::TString& fromAbove,
                const HitTable& upper, const HitTable& lower) override
    {
        ++Hits;
        LastFromAbove = fromAbove;
        LastUpper = upper;
        LastLower = lower;
        Killer::Damage(direction, position, fromAbove, upper, lower);
    }

    int Hits = 0;
    // These three keep the arguments of the latest hit; an earlier hit's values are overwritten.
    System::TString LastFromAbove;
    HitTable LastUpper;
    HitTable LastLower;
};

// Builds the killer the tests share: a 4 by 2 rectangle that attacks creatures. The defaults go in
// first, then `setup` may override them, and the piece joins the builder last, fully configured.
// Pass `made` to use a subclass; with a null `setup` the defaults stand.
Killer& AddKiller(GameTest::LevelBuilder& builder, const Math::Vec2& at,
                  const std::function<void(Killer&)>& setup, Killer* made = nullptr)
{
    auto* killer = made ? made : static_cast<Killer*>(Killer::Inst());
    killer->SetShapeType(Vorn::ST_Rect);
    killer->SetSize(Math::Vec2(4.0f, 2.0f));
    killer->SetCollisionMask(GameTest::LevelBuilder::BodyMask(KillerId));
    killer->SetAttacked(Vorn::ICreature::ClassId);
    HazardTest::GiveCues(*killer, {"attack", "hits"});
    if (setup)
        setup(*killer);
    builder.AddPiece(killer, KillerId, at);
    return *killer;
}

GameTest::LevelCreature& AddVictim(GameTest::LevelBuilder& builder, System::EntityId id, const Math::Vec2& at)
{
    return HazardTest::AddFloatingCreature(builder, id, at);
}

Vorn::StaticBody& AddWall(GameTest::LevelBuilder& builder, const Math::Vec2& centre, const Math::Vec2& size)
{
    Vorn::StaticBody& wall = builder.AddStaticBox(Wall, centre, size);
    // This flag is what lets a piece hide a victim from the search. A crate in the same place
    // without it leaves the victim visible, as the first test's last two rows show.
    wall.SetIsStaticForRaycast(true);
    return wall;
}

Vorn::DynamicBody& AddFloatingCrate(GameTest::LevelBuilder& builder, const Math::Vec2& at,
                                    float density = 1.0f)
{
    Vorn::DynamicBody& crate = builder.AddCrate(Crate, at, Math::Vec2(2.0f, 2.0f));
    // Without gravity the crate stays where the test put it until something strikes or moves it.
    crate.SetGravityApplies(false);
    crate.SetDensity(density);
    return crate;
}

// Stands in for the label an animation sends when it ends. Tests send "Crush", "Backup" or "Idle"
// themselves, so the moment of the change doesn't depend on an animation's length.
Msg::Message Special(const char* label)
{
    Msg::Message message(Vorn::Animated::SpecialMessage);
    message.SetScriptLabel(System::TString(label));
    return message;
}

// The toucher travels as a raw pointer, so it must outlive the delivery. `contact` is the flag the
// hit reaction asks for: a touch with 0 is ignored there, however hard the hit.
Msg::Message Touch(Vorn::RigidBody* toucher, int contact = 1)
{
    Msg::Message touch(Vorn::Animated::TouchEvent);
    touch.SetEvent(true);
    touch.SetVoidData(toucher);
    touch.SetIntData(contact);
    return touch;
}

// The colour is a channel number. 1 is red, the same number StepWithRed feeds and the one a killer
// set to "Red" answers.
Msg::Message TriggerOf(int color)
{
    Msg::Message message(Vorn::Trigger::TriggerMessage);
    message.SetIntData(color);
    return message;
}

class KillerTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_Scene.Ok()); }
    // The level may already be gone here, since the table-driven tests reset it themselves, and it
    // was never built if SetUp failed.
    void TearDown() override
    {
        if (m_Play)
            m_Play->Stop();
    }

    // Plays the kit's level with the pieces `extras` adds, one step in.
    void Play(std::function<void(GameTest::LevelBuilder&)> extras)
    {
        // The extras have to be stored before the level is made, because the build function is
        // handed over as a bare function address and can't carry them itself.
        HazardTest::SetExtras(std::move(extras));
        // The new level is constructed before this assignment destroys an old one, so a test that
        // plays several levels must stop and reset m_Play first or two would exist at once.
        m_Play = std::make_unique<GameTest::LevelPlay>(m_Scene.Rig(), &HazardTest::BuildWithExtras);
        m_Play->Play();
        // The killer's first search falls in this step, so a victim already in its line has set it
        // Falling by the time Play returns.
        m_Play->Step();
    }

    // The cast is unchecked: the id must belong to a piece in the level being played, and T must
    // be a type that piece really has.
    template <class T> static T& Get(System::EntityId id)
    {
        return *static_cast<T*>(Entities::EntitiesManager::Inst().QueryEntity(id));
    }
    Killer& TheKiller() { return Get<Killer>(KillerId); }
    GameTest::LevelCreature& Creature(int k = 0)
    {
        return Get<GameTest::LevelCreature>(FirstVictim + static_cast<System::EntityId>(k));
    }
    Math::Vec2 Position(Vorn::Piece& piece)
    {
        const Math::Vec3 p = piece.GetPosition();
        return Math::Vec2(p.x, p.y);
    }
    int Plays(const char* cue) { return m_Scene.CountPlays(TheKiller(), cue); }
    // Calls the handler directly, so the killer has dealt with the message when this returns, and
    // tests can check its state without a step in between.
    void Deliver(const Msg::Message& message) { TheKiller().ProcessMessage(0, message); }
    // Runs steps until the killer is in the state, at most `limit`; the steps run.
    int StepUntil(std::int32_t state, int limit)
    {
        // Steps before it looks, so a killer already in the state still costs one step and gives 1
        // if it stays there. A state not reached gives -1, which is why callers compare the result
        // with 0.
        for (int n = 1; n <= limit; ++n)
        {
            m_Play->Step();
            if (TheKiller().GetState() == state)
                return n;
        }
        return -1;
    }
    // The channel of red in mini-level 0 reads `value` in the next step.
    void StepWithRed(float value)
    {
        // Channel 1 is red and 0 is the mini-level. The value serves one step and doesn't add up
        // with the next, so a test that wants the channel held high must call this for every step.
        m_Play->Game().AddPlayerValue(1, 0, value);
        m_Play->Step();
    }

    HazardTest::HazardScene m_Scene;
    // Declared after m_Scene so that it is destroyed first: the level runs on the scene's rig.
    std::unique_ptr<GameTest::LevelPlay> m_Play;
};

TEST_F(KillerTest, TheSearchAttacksAVictimInTheLineUnlessAStaticPieceHidesIt)
{
    // Default line: down from home; the search reaches Reach - ReachTolerance = 13, 7.5 to either side.
    const struct
    {
        const char* Case;
        // Offset from Home. The rows bracket the victim's own half size: it is met at 14.2 but not
        // at 14.3 with the search ending at 13, so it reaches between 1.2 and 1.3 up and down.
        // Sideways, 8.2 and 8.3 against 7.5 give between 0.7 and 0.8.
        Math::Vec2 Victim;
        bool Wall;  // static for ray casts, 5 below home
        bool Crate; // a plain crate, 5 below home
        bool Attacks;
    } rows[] = {
        {"in the line", {0.0f, -8.0f}, false, false, true},
        {"its box meets the search's far end", {0.0f, -14.2f}, false, false, true},
        {"beyond the search's far end", {0.0f, -14.3f}, false, false, false},
        {"its box meets the search's side", {8.2f, -8.0f}, false, false, true},
        {"beside the line", {8.3f, -8.0f}, false, false, false},
        {"behind a static wall", {0.0f, -8.0f}, true, false, false},
        {"behind a crate", {0.0f, -8.0f}, false, true, true},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.Case);
        Play(
            [&row](GameTest::LevelBuilder& builder)
            {
                AddKiller(builder, Home, nullptr);
                AddVictim(builder, FirstVictim, Home + row.Victim);
                if (row.Wall)
                    AddWall(builder, Home + Math::Vec2(0.0f, -5.0f), Math::Vec2(20.0f, 1.0f));
                if (row.Crate)
                    AddFloatingCrate(builder, Home + Math::Vec2(0.0f, -5.0f));
            });
        // No further step is needed, as the one inside Play already holds the first search.
        EXPECT_EQ(TheKiller().GetState(), row.Attacks ? Killer::Falling : Killer::Idle);
        EXPECT_EQ(Plays("attack"), row.Attacks ? 1 : 0);
        m_Play->Stop();
        m_Play.reset();
        // The rig outlives the level and keeps its list of sounds, so without this the next row
        // would count this row's "attack" too.
        m_Scene.Rig().Sounds().Calls.clear();
    }
}

TEST_F(KillerTest, ARoomOfExactlyTheLeastDistanceSearchesNothing)
{
    Play(
        [](GameTest::LevelBuilder& builder)
        {
            // Red keeps the killer from searching during Play's first step. With the default
            // colour it would attack the victim before the least distance is set.
            AddKiller(builder, Home, [](Killer& k) { k.SetColor("Red"); });
            AddWall(builder, Home + Math::Vec2(0.0f, -4.5f), Math::Vec2(20.0f, 1.0f));
            AddVictim(builder, FirstVictim, Home + Math::Vec2(0.0f, -2.5f));
        });
    Killer& killer = TheKiller();
    World2D::ContactInfo hit;
    // The ray skips the killer itself and stops at the wall's top, about 4 below home: 4.5 less
    // half the wall's thickness. The measured length is used because the test needs a distance
    // equal to the killer's own to the last bit.
    ASSERT_TRUE(m_Play->Game().RayCastClosest(Home, Home + Math::Vec2(0.0f, -13.0f), &hit, &killer, 0.0f));
    const float room = (hit.point - Home).Length();
    // Taking the colour away turns the search back on.
    killer.SetColor("None");
    killer.SetMinDistForAction(room);
    // Searches come every fourth step, so any four steps in a row hold one.
    m_Play->Steps(4);
    EXPECT_EQ(Plays("attack"), 0) << "no room: the victim in it is not looked for";
    killer.SetMinDistForAction(room - 0.01f);
    m_Play->Steps(4);
    EXPECT_EQ(Plays("attack"), 1);
}

TEST_F(KillerTest, TheSearchRunsEveryFourthStep)
{
    // Searched at the first step; the next searches at steps 5, 9, ... (66.6667 ms at 20 ms a step).
    Play(
        [](GameTest::LevelBuilder& builder)
        {
            AddKiller(builder, Home, nullptr);
            // 15 to the side lies well outside the 7.5 the search covers, so the search in step 1
            // finds nothing and the killer keeps waiting.
            AddVictim(builder, FirstVictim, Home + Math::Vec2(-15.0f, -8.0f));
        });
    Vorn::VornObject* victim = Creature().GetMainObject();
    ASSERT_NE(victim, nullptr);
    m_Play->Step();
    // Step 2 is over when the victim moves into the line. StepUntil then runs steps 3, 4 and 5 and
    // returns 3. Three steps make 60 ms, short of 66.6667, and the fourth makes 80.
    victim->SetPosition(Home + Math::Vec2(0.0f, -8.0f));
    EXPECT_EQ(StepUntil(Killer::Falling, 8), 3) << "steps 3 and 4 wait, step 5 searches";
}

TEST_F(KillerTest, AMovingKillerSlowsAtItsReachAndGoesBackWithoutCrushing)
{
    Play(
        [](GameTest::LevelBuilder& builder)
        {
            AddKiller(builder, Home,
                      [](Killer& k)
                      {
                          // A coloured killer starts by its channel, so it can fall its whole
                          // reach with no victim in the level.
                          k.SetColor("Red");
                          k.SetSpeedScale(1.0f);
                      });
        });
    Killer& killer = TheKiller();
    StepWithRed(1.0f);
    ASSERT_EQ(killer.GetState(), Killer::Falling);
    m_Play->Step();
    EXPECT_NEAR(killer.GetLinearVelocity().y, -50.0f, 0.5f) << "full fall speed far from the reach";
    // Starts far above any real speed, so the first reading replaces it.
    float slowest = 1e9f;
    int steps = 0;
    while (killer.GetState() == Killer::Falling && steps++ < 200)
    {
        m_Play->Step();
        // The state is asked again after the step, because the step that turns the killer round
        // would otherwise add its return speed to the minimum.
        if (killer.GetState() == Killer::Falling)
            slowest = std::min(slowest, std::fabs(killer.GetLinearVelocity().y));
    }
    ASSERT_EQ(killer.GetState(), Killer::GoingBack);
    EXPECT_NEAR(slowest, 5.0f, 0.5f) << "0.1 of the speed within half a unit of the reach";
    EXPECT_GE((Position(killer) - Home).Length(), 15.0f - 0.0001f - 0.2f);
    // Turning at the reach skips Crushing, and with it the sound of the blow.
    EXPECT_EQ(Plays("hits"), 0);
    EXPECT_EQ(StepUntil(Killer::Idle, 400) > 0, true);
    m_Play->Step();
    EXPECT_NEAR(Position(killer).x, Home.x, 0.001f);
    EXPECT_NEAR(Position(killer).y, Home.y, 0.001f) << "placed at home";
    // A waiting killer is held by a fixed body even when it is of the moving kind, as here, where
    // SetFixed was not called.
    EXPECT_TRUE(killer.GetMainObject()->IsFixed());
}

TEST_F(KillerTest, AMovingKillerOnTheGroundCrushesThenBacksUpHome)
{
    // From a height of 10 the reach of 15 would end at -5, below the ground's surface, so the
    // ground stops the killer first. That leads to Crushing, whereas running out of reach leads
    // straight to GoingBack.
    Play([](GameTest::LevelBuilder& builder)
         { AddKiller(builder, Math::Vec2(Home.x, 10.0f), [](Killer& k) { k.SetColor("Red"); }); });
    Killer& killer = TheKiller();
    StepWithRed(1.0f);
    ASSERT_GT(StepUntil(Killer::Crushing, 100), 0) << "the ground stops the fall";
    EXPECT_EQ(Plays("hits"), 1);
    Deliver(Special("Backup"));
    EXPECT_EQ(killer.GetState(), Killer::GoingBack);
    ASSERT_GT(StepUntil(Killer::Idle, 400), 0);
    m_Play->Step();
    EXPECT_NEAR(Position(killer).x, Home.x, 0.001f);
    EXPECT_NEAR(Position(killer).y, 10.0f, 0.001f);
    EXPECT_TRUE(killer.GetMainObject()->IsFixed());
}

TEST_F(KillerTest, AMovingKillerStuckOnAHeavyCrateGoesBackAfterTheStuckDuration)
{
    Play(
        [](GameTest::LevelBuilder& builder)
        {
            // Without touches only the progress watch can send it back.
            AddKiller(builder, Home,
                      [](Killer& k)
                      {
                          k.SetColor("Red");
                          // With this on, touching the crate could send the killer back at once
                          // and the stuck duration would not be seen.
                          k.SetNeedOnContact(false);
                      });
            // Fixed as well as heavy, so the crate can't be pushed along. With half heights of 1
            // each, the killer's centre stops about 2 below home (4 - 1 - 1), inside the 3 checked
            // at the end.
            AddFloatingCrate(builder, Home + Math::Vec2(0.0f, -4.0f), 1e6f).SetFixed(true);
        });
    Killer& killer = TheKiller();
    StepWithRed(1.0f);
    ASSERT_EQ(killer.GetState(), Killer::Falling);
    const int steps = StepUntil(Killer::GoingBack, 200);
    ASSERT_GT(steps, 0);
    // A step is 20 ms, so 1500 ms is 75 steps. The upper limit of 1700 ms, 85 steps, leaves room
    // for the short fall onto the crate before it stops.
    EXPECT_GE(steps * 20, 1500) << "not before the stuck duration";
    EXPECT_LE(steps * 20, 1500 + 200) << "soon after the crate stopped it";
    EXPECT_LT((Position(killer) - Home).Length(), 3.0f) << "it never got past the crate";
}

TEST_F(KillerTest, AMovingKillerGoingBackAttacksAgainWithinThirtyPercentOfItsReach)
{
    Play(
        [](GameTest::LevelBuilder& builder)
        {
            AddKiller(builder, Home, nullptr);
            AddVictim(builder, FirstVictim, Home + Math::Vec2(-15.0f, -8.0f));
        });
    Killer& killer = TheKiller();
    const auto moveVictim = [this](const Math::Vec2& to) { Creature().GetMainObject()->SetPosition(to); };
    // Beside the killer's path, inside its search box.
    const Math::Vec2 inBox = Home + Math::Vec2(5.0f, -8.0f);
    // At 5 to the side the victim's near edge is at least 4.2 from the line. The killer is 2 wide
    // on that side and passes it by, while the search, 7.5 wide, still finds it.
    moveVictim(inBox);
    ASSERT_GT(StepUntil(Killer::Falling, 8), 0);
    // Taken out of the line: the killer reaches its reach and turns.
    moveVictim(Home + Math::Vec2(-15.0f, -8.0f));
    ASSERT_GT(StepUntil(Killer::GoingBack, 200), 0);
    moveVictim(inBox);
    bool farReady = false;
    // The loop stops at 4.6, a little outside the limit of 4.5, and readiness is read before each
    // step. Every reading is therefore taken at a distance where the killer must not be ready yet.
    while (killer.GetState() == Killer::GoingBack && (Position(killer) - Home).Length() > 4.6f)
    {
        farReady = farReady || killer.IsReady();
        m_Play->Step();
    }
    EXPECT_FALSE(farReady) << "not ready beyond Reach x 0.3 = 4.5";
    // The 40 steps cover the rest of the way into range and the wait for the next search.
    EXPECT_GT(StepUntil(Killer::Falling, 40), 0) << "ready within 4.5 of home: the victim is attacked again";
}

TEST_F(KillerTest, AFixedKillerMovesOnByItsAnimationsEndsOnly)
{
    Play(
        [](GameTest::LevelBuilder& builder)
        {
            AddKiller(builder, Home,
                      [](Killer& k)
                      {
                          k.SetColor("Red");
                          k.SetFixed(true);
                      });
        });
    Killer& killer = TheKiller();
    StepWithRed(1.0f);
    ASSERT_EQ(killer.GetState(), Killer::Falling);
    // 20 steps are 400 ms without a label, and a fixed killer stays in its state through them. The
    // three labels below then move it on one state each.
    m_Play->Steps(20);
    EXPECT_EQ(killer.GetState(), Killer::Falling);
    EXPECT_NEAR(Position(killer).y, Home.y, 0.001f) << "the body stays";
    Deliver(Special("Crush"));
    EXPECT_EQ(killer.GetState(), Killer::Crushing);
    EXPECT_EQ(Plays("hits"), 1);
    Deliver(Special("Backup"));
    EXPECT_EQ(killer.GetState(), Killer::GoingBack);
    m_Play->Steps(20);
    EXPECT_EQ(killer.GetState(), Killer::GoingBack) << "no distance test for a fixed killer";
    Deliver(Special("Idle"));
    EXPECT_EQ(killer.GetState(), Killer::Idle);
}

TEST_F(KillerTest, AMovingKillerIgnoresTheIdleEnd)
{
    Play([](GameTest::LevelBuilder& builder)
         { AddKiller(builder, Home, [](Killer& k) { k.SetColor("Red"); }); });
    StepWithRed(1.0f);
    // Lets the killer fall away from home first, so that being home can't be what ends its return.
    m_Play->Steps(10);
    Deliver(Special("Backup"));
    Deliver(Special("Idle"));
    EXPECT_EQ(TheKiller().GetState(), Killer::GoingBack);
}

// The filter is asked directly for each neighbour while the killer waits, falls and crushes. The
// killer is red so that the victim beneath it doesn't set it off in the first step, and fixed so
// that the distances stay the same throughout.
TEST_F(KillerTest, TheContactFilterFollowsStateSideAndClass)
{
    Play(
        [](GameTest::LevelBuilder& builder)
        {
            AddKiller(builder, Home,
                      [](Killer& k)
                      {
                          k.SetFixed(true);
                          k.SetColor("Red");
                          // The zone runs from the killer's centre to 4 below it and 2 to either
                          // side. The victim 2.5 below is inside, the one 3 above is outside.
                          k.SetDamageZoneMin(Math::Vec3(-2.0f, -4.0f, -5.0f));
                          k.SetDamageZoneMax(Math::Vec3(2.0f, 0.0f, 5.0f));
                      });
            AddVictim(builder, FirstVictim, Home + Math::Vec2(0.0f, 3.0f));
            AddVictim(builder, FirstVictim + 1, Home + Math::Vec2(0.0f, -2.5f));
            AddFloatingCrate(builder, Home + Math::Vec2(6.0f, -3.0f));
            auto* ghost = static_cast<Vorn::Animated*>(Vorn::Animated::Inst());
            ghost->SetShapeType(Vorn::ST_Rect);
            ghost->SetSize(Math::Vec2(1.0f, 1.0f));
            ghost->SetGravityApplies(false);
            ghost->SetCollisionMask(GameTest::LevelBuilder::BodyMask(FirstVictim + 2));
            ghost->SetCollideWithKiller(false);
            // Placed exactly where the upper creature is, so its position can't explain a
            // different answer.
            builder.AddPiece(ghost, FirstVictim + 2, Home + Math::Vec2(0.0f, 3.0f));
        });
    Killer& killer = TheKiller();
    Vorn::RigidBody& above = Creature(0);
    Vorn::RigidBody& below = Creature(1);
    Vorn::RigidBody& crate = Get<Vorn::RigidBody>(Crate);
    auto& ghost = Get<Vorn::RigidBody>(FirstVictim + 2);
    EXPECT_TRUE(killer.AcceptsContactWith(&above)) << "a creature resting on a waiting killer";
    EXPECT_FALSE(killer.AcceptsContactWith(&below)) << "a victim under a waiting fixed killer passes";
    EXPECT_FALSE(killer.AcceptsContactWith(&ghost)) << "CollideWithKiller off, even above";
    // The creature stays where it is and only the attacked class changes, which shows that the
    // class decides here.
    killer.SetAttacked(Vorn::StaticBody::StaticClassId);
    EXPECT_TRUE(killer.AcceptsContactWith(&below)) << "not of the attacked class: it collides";
    killer.SetAttacked(Vorn::ICreature::ClassId);
    StepWithRed(1.0f);
    ASSERT_EQ(killer.GetState(), Killer::Falling);
    EXPECT_TRUE(killer.AcceptsContactWith(&below)) << "a falling fixed killer kills nothing";
    Deliver(Special("Crush"));
    EXPECT_FALSE(killer.AcceptsContactWith(&below)) << "in the zone of a crushing killer: not pushed";
    EXPECT_TRUE(killer.AcceptsContactWith(&above)) << "outside the zone";
    EXPECT_TRUE(killer.AcceptsContactWith(&crate));
}

class KillerKillTest : public KillerTest
{
protected:
    void SetUp() override
    {
        KillerTest::SetUp();
        const std::string ini = "[achievements]\nburn_critters = 3\n";
        // The achievements file is in place before the PlayerManager is created, and the base
        // SetUp comes before both because the file goes into the scene's rig.
        m_Scene.Rig().Meshes().WriteFile("DATABASE/achievements.ini",
                                         std::vector<std::uint8_t>(ini.begin(), ini.end()));
        Save::PlayerManager::CreateInst();
        // The game manager is shared between tests, so a death reason left by an earlier one would
        // otherwise be taken for this one's.
        Vorn::GameManager::Inst().ClearDeathReasonsAndLevelTraps();
    }
    void TearDown() override
    {
        // The level stops while the PlayerManager still exists, since kills in the level count
        // towards its achievement.
        KillerTest::TearDown();
        Save::PlayerManager::DestroyInst();
    }
    static int Percent()
    {
        return Save::PlayerManager::Inst()->GetAchievement("burn_critters")->GetPercentComplete();
    }

    // A moving red killer over a victim and a crate; its zone reaches 3 below its centre, 1 to either side.
    void PlayOver(const Math::Vec2& victim, const Math::Vec2& crate, Vorn::CutsceneItem trap = Vorn::CI_None)
    {
        // Captured by value because the function is stored by SetExtras and may be kept after
        // these parameters are gone.
        Play(
            [victim, crate, trap](GameTest::LevelBuilder& builder)
            {
                AddKiller(builder, Home,
                          [trap](Killer& k)
                          {
                              k.SetColor("Red");
                              k.SetDamageZoneMin(Math::Vec3(-1.0f, -3.0f, -5.0f));
                              k.SetDamageZoneMax(Math::Vec3(1.0f, 0.0f, 5.0f));
                              k.SetLevelTrap(trap);
                          });
                AddVictim(builder, FirstVictim, Home + victim);
                AddFloatingCrate(builder, Home + crate);
            });
    }
};

TEST_F(KillerKillTest, AVictimInTheZoneOfAFallingKillerDiesSquashedAndCounts)
{
    const struct
    {
        std::uint32_t Before;
        // The percentage after the kill, cut to a whole number: 7 + 1 = 8 of 15 is 53.3, shown as
        // 53, and 14 + 1 = 15 of 15 is 100.
        int Percent;
    } rows[] = {{7, 53}, {14, 100}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.Before);
        PlayOver(Math::Vec2(0.0f, -2.5f), Math::Vec2(-8.0f, -2.0f));
        Vorn::ProfileSaveData& data = Vorn::GameManager::GetProfileSaveData();
        data.m_NumCreaturesBurnt = row.Before;
        GameTest::LevelCreature& victim = Creature();
        // The victim is already in the zone, 2.5 below with the zone reaching 3, so these steps
        // show that the state matters and not the place alone.
        m_Play->Steps(5);
        EXPECT_TRUE(victim.IsAlive()) << "a waiting killer kills nothing";
        StepWithRed(1.0f);
        ASSERT_EQ(TheKiller().GetState(), Killer::Falling);
        for (int n = 0; n < 10 && victim.IsAlive(); ++n)
            m_Play->Step();
        ASSERT_FALSE(victim.IsAlive());
        ASSERT_EQ(victim.Kills.size(), 1u);
        const GameTest::TestCreature::KillCall& kill = victim.Kills[0];
        EXPECT_EQ(kill.Kind, 5);
        EXPECT_EQ(kill.Animation, "");
        // Straight up, against the killer's downward line.
        EXPECT_EQ(kill.Direction, Math::Vec2(0.0f, 1.0f));
        EXPECT_FALSE(kill.Forced) << "a protected creature survives it";
        EXPECT_EQ(data.m_NumCreaturesBurnt, row.Before + 1);
        EXPECT_EQ(Percent(), row.Percent) << "of 15";
        // Must hold for the two touches below to mean anything: they have to reach a killer that
        // is still able to kill.
        ASSERT_EQ(TheKiller().GetState(), Killer::Falling) << "the kill changes nothing of the killer's";
        Deliver(Touch(&victim));
        Deliver(Touch(&Get<Vorn::RigidBody>(Crate)));
        EXPECT_EQ(data.m_NumCreaturesBurnt, row.Before + 1) << "a corpse and a crate add nothing";
        EXPECT_FALSE(Vorn::GameManager::Inst().HasDeathReason(Vorn::CI_BadGuy)) << "the killer sets no trap";
        m_Play->Stop();
        m_Play.reset();
        m_Scene.Rig().Sounds().Calls.clear();
    }
}

TEST_F(KillerKillTest, AVictimAheadOutsideTheZoneSendsTheKillerBackAlive)
{
    // The victim's near edge lies about 1.75 from the line (2.5 less about 0.75). That is inside
    // the killer's half width of 2, so the bodies meet, but outside the zone's 1, so it isn't
    // killed.
    PlayOver(Math::Vec2(2.5f, -5.0f), Math::Vec2(-30.0f, 0.0f));
    StepWithRed(1.0f);
    ASSERT_GT(StepUntil(Killer::GoingBack, 20), 0);
    EXPECT_TRUE(Creature().IsAlive());
    EXPECT_LT((Position(TheKiller()) - Home).Length(), 5.0f) << "sent back by the touch, not by its reach";
}

TEST_F(KillerKillTest, ACrateAheadIsKnockedAlongTheLineAndSendsTheKillerBack)
{
    PlayOver(Math::Vec2(30.0f, 0.0f), Math::Vec2(0.0f, -5.0f));
    Vorn::RigidBody& crate = Get<Vorn::RigidBody>(Crate);
    StepWithRed(1.0f);
    float fastest = 0.0f;
    for (int n = 0; n < 20 && TheKiller().GetState() == Killer::Falling; ++n)
    {
        m_Play->Step();
        // Falling is negative y, hence the sign. The reading follows the step, so the step in
        // which the killer turns round is included.
        fastest = std::max(fastest, -crate.GetLinearVelocity().y);
    }
    EXPECT_EQ(TheKiller().GetState(), Killer::GoingBack);
    EXPECT_GT(fastest, 60.0f) << "knocked at PenaltyVelocity, faster than the killer falls";
}

TEST_F(KillerKillTest, AKillRecordsTheKillersTrapAsTheDeathReason)
{
    // The same kill as in the squash test, which left the trap at CI_None and found no reason
    // recorded. The trap passed here is the one difference.
    PlayOver(Math::Vec2(0.0f, -2.5f), Math::Vec2(-8.0f, -2.0f), Vorn::CI_BadGuy);
    StepWithRed(1.0f);
    for (int n = 0; n < 10 && Creature().IsAlive(); ++n)
        m_Play->Step();
    ASSERT_FALSE(Creature().IsAlive());
    EXPECT_TRUE(Vorn::GameManager::Inst().HasDeathReason(Vorn::CI_BadGuy));
}

TEST_F(KillerTest, TheLastDamageBoxOfTheModelIsTheZone)
{
    Play([](GameTest::LevelBuilder& builder) { AddKiller(builder, Home, nullptr); });
    Killer& killer = TheKiller();
    // Box records as the loader leaves them: eight corners 16 bytes apart, the tag at byte 128.
    const auto record = [](const char* tag, float lo, float hi)
    {
        std::vector<unsigned char> bytes(Vorn::CollisionBox::RecordSize, 0);
        for (int corner = 0; corner < 8; ++corner)
        {
            const float xyz[3] = {(corner & 1) ? hi : lo, (corner & 2) ? hi : lo, (corner & 4) ? hi : lo};
            std::memcpy(&bytes[static_cast<std::size_t>(corner) * 16], xyz, sizeof xyz);
        }
        const std::uint32_t value = System::FourCC(tag).GetValue();
        std::memcpy(&bytes[128], &value, sizeof value);
        return bytes;
    };
    // Each box has its own size so the result tells which was used: 9 would mean the tag was
    // ignored, 1 that the first damage box won.
    const std::vector<unsigned char> body = record("BODY", -9.0f, 9.0f);
    const std::vector<unsigned char> first = record("DAMA", -1.0f, 1.0f);
    const std::vector<unsigned char> last = record("DAMA", -3.0f, 2.0f);
    Vorn::CollisionModel model;
    model.m_Boxes.push_back(Vorn::CollisionBox(body.data()));
    model.m_Boxes.push_back(Vorn::CollisionBox(first.data()));
    model.m_Boxes.push_back(Vorn::CollisionBox(last.data()));
    ASSERT_EQ(model.m_Boxes[2].GetTag(), System::FourCC("DAMA")) << "the record's layout as read";
    killer.OnCollisionModelLoaded(model);
    EXPECT_EQ(killer.GetDamageZoneMin(), Math::Vec3(-3.0f, -3.0f, -3.0f));
    EXPECT_EQ(killer.GetDamageZoneMax(), Math::Vec3(2.0f, 2.0f, 2.0f));
    // A model with a body box alone: the zone set by the previous model has to survive it.
    Vorn::CollisionModel none;
    none.m_Boxes.push_back(Vorn::CollisionBox(body.data()));
    killer.OnCollisionModelLoaded(none);
    EXPECT_EQ(killer.GetDamageZoneMax(), Math::Vec3(2.0f, 2.0f, 2.0f))
        << "without a damage box the zone stays";
}

TEST_F(KillerTest, AColouredKillerAttacksAbove075AndAgainOnlyAfterFallingBelow025)
{
    Play([](GameTest::LevelBuilder& builder)
         { AddKiller(builder, Home, [](Killer& k) { k.SetColor("Red"); }); });
    Killer& killer = TheKiller();
    // 0.75 and 0.25 are exact in binary floating point, so these steps really test the limits
    // themselves and not a rounded neighbour.
    StepWithRed(0.75f);
    EXPECT_EQ(killer.GetState(), Killer::Idle) << "0.75 is not above 0.75";
    StepWithRed(0.76f);
    ASSERT_EQ(killer.GetState(), Killer::Falling);
    EXPECT_TRUE(killer.IsTriggered());
    Deliver(Special("Backup"));
    // The channel is fed in every step of the way home. One step without it would read below 0.25
    // and re-arm the killer, and the check for "still triggered" would fail.
    for (int n = 0; n < 400 && killer.GetState() != Killer::Idle; ++n)
        StepWithRed(0.9f);
    ASSERT_EQ(killer.GetState(), Killer::Idle);
    StepWithRed(0.9f);
    EXPECT_EQ(killer.GetState(), Killer::Idle) << "still triggered";
    StepWithRed(0.25f);
    EXPECT_TRUE(killer.IsTriggered()) << "0.25 is not below 0.25";
    StepWithRed(0.24f);
    EXPECT_FALSE(killer.IsTriggered());
    StepWithRed(0.76f);
    EXPECT_EQ(killer.GetState(), Killer::Falling);
}

TEST_F(KillerTest, ATriggerMessageOfTheColourStartsAReadyKillerInThePlayedMiniLevel)
{
    const struct
    {
        const char* Case;
        int Color;
        // Home lies in mini-level 0, the one being played, and x = 40 in mini-level 1.
        Math::Vec2 At;
        bool Transition;
        bool Attacks;
    } rows[] = {
        {"its colour", 1, Home, false, true},
        {"another colour", 2, Home, false, false},
        {"mini-level 1, not current", 1, Math::Vec2(40.0f, 30.0f), false, false},
        {"mini-level 1, used for the transition", 1, Math::Vec2(40.0f, 30.0f), true, true},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.Case);
        Play(
            [&row](GameTest::LevelBuilder& builder)
            {
                AddKiller(builder, row.At,
                          [&row](Killer& k)
                          {
                              k.SetColor("Red");
                              k.SetIsUsedForMiniLevelTransition(row.Transition);
                          });
            });
        Deliver(TriggerOf(row.Color));
        EXPECT_EQ(TheKiller().GetState(), row.Attacks ? Killer::Falling : Killer::Idle);
        m_Play->Stop();
        m_Play.reset();
    }
}

TEST_F(KillerTest, ATriggerMessageNeedsAReadyKillerAndAnActiveZone)
{
    Play(
        [](GameTest::LevelBuilder& builder)
        {
            AddKiller(builder, Home, [](Killer& k) { k.SetColor("Red"); });
            AddKiller(builder, Math::Vec2(40.0f, 30.0f), [](Killer& k) { k.SetColor("Red"); });
        });
    Killer& killer = TheKiller();
    Deliver(TriggerOf(1));
    ASSERT_EQ(killer.GetState(), Killer::Falling);
    // The fall must carry the killer beyond Reach x 0.3 of home, because inside that range a
    // returning killer is ready and would take the second message.
    m_Play->Steps(10);
    Deliver(Special("Backup"));
    m_Play->Step();
    ASSERT_FALSE(killer.IsReady());
    Deliver(TriggerOf(1));
    EXPECT_EQ(killer.GetState(), Killer::GoingBack) << "not ready far from home";
}

TEST_F(KillerTest, AHardHitOnAWaitingKillerPlaysTheHitReaction)
{
    Play(
        [](GameTest::LevelBuilder& builder)
        {
            AddKiller(
                builder, Home,
                [](Killer& k)
                {
                    k.SetColor("Red");
                    k.SetHasDamage(true);
                    k.SetAnimDamage(1.0f);
                },
                new HitCountingKiller());
            AddFloatingCrate(builder, Home + Math::Vec2(0.0f, 3.0f), 5.0f);
            AddVictim(builder, FirstVictim, Home + Math::Vec2(0.0f, 6.0f));
        });
    auto& killer = Get<HitCountingKiller>(KillerId);
    Vorn::RigidBody& crate = Get<Vorn::RigidBody>(Crate);
    const auto damages = [&killer]() { return killer.Hits; };
    // No step runs between setting the speed and delivering the touch, so the killer sees exactly
    // this speed.
    crate.SetLinearVelocity(Math::Vec2(0.0f, -0.1f), 0);
    Deliver(Touch(&crate));
    EXPECT_EQ(damages(), 0) << "too soft";
    crate.SetLinearVelocity(Math::Vec2(0.0f, -40.0f), 0);
    Deliver(Touch(&crate, 0));
    EXPECT_EQ(damages(), 0) << "no contact flag";
    Deliver(Touch(&crate));
    // The killer's own speed is zero, so the hit must be measured from the crate's.
    EXPECT_EQ(damages(), 1) << "the touching crate's hit counts, not the still killer's";
    EXPECT_EQ(killer.LastFromAbove, "hit_high");
    const char* upper[] = {"hit_head_right", "hit_high", "hit_head_left", "hit_low"};
    const char* lower[] = {"hit_stomack_right", "hit_low", "hit_stomack_left", "hit_high"};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(killer.LastUpper[static_cast<std::size_t>(i)].Name, upper[i]);
        EXPECT_EQ(killer.LastLower[static_cast<std::size_t>(i)].Name, lower[i]);
    }
    // The same speed as the crate's hard hit, so it is the attacked class that rules the creature
    // out.
    Creature().SetLinearVelocity(Math::Vec2(0.0f, -40.0f), 0);
    Deliver(Touch(&Creature()));
    EXPECT_EQ(damages(), 1) << "a victim never causes it";
    killer.SetHasDamage(false);
    Deliver(Touch(&crate));
    EXPECT_EQ(damages(), 1);
}

TEST_F(KillerTest, OnlyAWaitingUnscriptedKillerReactsAndOnlyToAPieceBothWaysInContact)
{
    const struct
    {
        const char* Case;
        bool Falling;     // set off by a victim in its line
        bool Scripted;    // playing a scripted action
        bool CrateDeaf;   // the crate's body answers no contact
        bool WithoutBody; // the touching piece has no body in play
        // The first row is the yardstick: the same crate at the same speed gives one hit, and each
        // later row changes one condition and expects none.
        int Hits;
    } rows[] = {
        {"waiting, a hard hit", false, false, false, false, 1},
        {"falling", true, false, false, false, 0},
        {"scripted", false, true, false, false, 0},
        {"a crate that answers no contact", false, false, true, false, 0},
        {"a toucher without a body", false, false, false, true, 0},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.Case);
        Play(
            [&row](GameTest::LevelBuilder& builder)
            {
                AddKiller(
                    builder, Home,
                    [](Killer& k)
                    {
                        k.SetHasDamage(true);
                        k.SetAnimDamage(1.0f);
                    },
                    new HitCountingKiller());
                // Beside the killer and clear of its line, so a falling killer doesn't run into
                // it; the speed set below points at the killer.
                AddFloatingCrate(builder, Home + Math::Vec2(6.0f, 0.0f), 5.0f);
                if (row.Falling)
                    AddVictim(builder, FirstVictim, Home + Math::Vec2(0.0f, -8.0f));
            });
        auto& killer = Get<HitCountingKiller>(KillerId);
        // The falling row has no colour to start it, so it relies on the search in Play's first
        // step finding the victim.
        ASSERT_EQ(killer.GetState(), row.Falling ? Killer::Falling : Killer::Idle);
        if (row.Scripted)
            killer.SetScriptedAction(new Vorn::ScriptedSequence(), false);
        Vorn::RigidBody& crate = Get<Vorn::RigidBody>(Crate);
        crate.SetLinearVelocity(Math::Vec2(-40.0f, 0.0f), 0);
        if (row.CrateDeaf)
            crate.GetMainObject()->SetRespondsToContacts(false);
        if (row.WithoutBody)
        {
            // Made by the factory but not added to the level, so it has no body in play. The level
            // doesn't own it either, so the test destructs it, after the message that points to it
            // has been handled.
            auto* loose = static_cast<Vorn::DynamicBody*>(Vorn::DynamicBody::Inst());
            Deliver(Touch(loose));
            loose->Destruct(true);
        }
        else
        {
            Deliver(Touch(&crate));
        }
        EXPECT_EQ(killer.Hits, row.Hits);
        m_Play->Stop();
        m_Play.reset();
    }
}

TEST_F(KillerTest, TheReachArrowRunsAlongTheLineInTheAppliedColourAndScrollsWithTheUpdates)
{
    Play([](GameTest::LevelBuilder& builder)
         { AddKiller(builder, Home, [](Killer& k) { k.SetColor("Red"); }); });
    Killer& killer = TheKiller();
    m_Play->Steps(4);
    // Play ran one step and Steps four more: -5 x 20 ms x 0.001 = -0.1.
    EXPECT_FLOAT_EQ(killer.GetArrowChronometer(), -5.0f * 20.0f * 0.001f) << "five updates of 20 ms";
    using Colored = New3D::DXDefaultVertices::Colored;
    Vorn::ColoredDrawBatch batch(64, 8, 0);
    Vorn::LevelContext context;
    context.ColoredBatch = &batch;
    // The borrowed context and its batch are locals of this test, so the killer's own one is kept
    // and put back as soon as the drawing is done.
    Vorn::LevelContext* own = killer.GetContext();
    killer.SetContext(&context);
    // Empty reservations before and after the drawing give the vertices it wrote.
    const auto cursor = [&batch]()
    {
        return batch.AddPrimitives(0x7E57, 0, &Math::Mat4::Identity, New3D::PrimitiveType::PointList, 0,
                                   nullptr, false);
    };
    Colored* first = cursor();
    killer.DrawHelpers(m_Scene.Rig().Camera(), 0, true);
    // The second cursor marks where the drawing stopped, so the range between the two is what
    // DrawHelpers wrote. It is copied out at once and checked from the copy.
    const std::vector<Colored> vertices(first, cursor());
    killer.SetContext(own);
    ASSERT_EQ(vertices.size(), 6u);
    // Pairs at the killer, at the reach (15 below) and at the head's end (2 further).
    const float along[] = {Home.y, Home.y - 15.0f, Home.y - 17.0f};
    for (unsigned pair = 0; pair < 3; ++pair)
    {
        SCOPED_TRACE(pair);
        EXPECT_NEAR((vertices[2 * pair].y + vertices[2 * pair + 1].y) / 2, along[pair], 1e-3f);
        EXPECT_NEAR((vertices[2 * pair].x + vertices[2 * pair + 1].x) / 2, Home.x, 1e-3f);
    }
    EXPECT_NEAR(std::fabs(vertices[0].x - vertices[1].x), 2.5f, 1e-4f) << "the gurth is the half width";
    // The texture coordinate starts at the chronometer, which is how the pattern moves along the
    // arrow as updates pass.
    EXPECT_FLOAT_EQ(vertices[0].v, killer.GetArrowChronometer());
    const Math::Color& red = killer.GetAppliedColor();
    // 0.8 x 255 = 204. Alpha is in the top byte and red in the one below it, rounded to the
    // nearest whole number by the added 0.5.
    EXPECT_EQ(vertices[0].color >> 24, 204u) << "alpha 0.8";
    EXPECT_EQ((vertices[0].color >> 16) & 0xFF, static_cast<unsigned>(red.r * 255.0f + 0.5f));
}

} // namespace KillerTests
