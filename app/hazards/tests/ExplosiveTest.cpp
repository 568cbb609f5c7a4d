// Bombs in play on the level kit: what sets them off and when, the contact test, the blast on real bodies,
// the hiding, the blow animation's markers, the respawn, the camera's point of interest and the editor's
// ring.
#include "Anim/AnimBlender.h"
#include "Anim/AnimGroup.h"
#include "Anim/AnimationFileFormat.h"
#include "Anim/AnimationManager.h"
#include "Anim/KeyframedAnimation.h"
#include "Entities/EntitiesManager.h"
#include "Math/Color.h"
#include "Math/Mat4.h"
#include "Msg/Message.h"
#include "System/Chronometer.h"
#include "Vorn/Explosive.h"
#include "Vorn/Game.h"
#include "Vorn/LevelContext.h"
#include "Vorn/PointOfInterest.h"
#include "Vorn/StaticBody.h"
#include "Vorn/VornObject.h"
#include "support/HazardScene.h"
#include "support/LevelBuilder.h"
#include "support/LevelPlay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace ExplosiveTests
{

using Vorn::Explosive;

// Builds a playable level around a bomb, sets the bomb off by timer, colour channel, contact or
// direct call, and checks what that does to it and to bodies nearby. The pieces a test wants go in
// as a callback, which is stored before the level is built; the bomb gets shared defaults first
// and the test's own settings after them. From then on pieces are reached by entity id, messages
// go straight into the bomb and time passes in whole level steps. A test with a table of cases
// takes the level down after each row, because the next row adds its pieces under the same ids.
constexpr System::EntityId BombId = 0x6E500001;
constexpr System::EntityId Near = 0x6E500010;
constexpr System::EntityId Edge = 0x6E500011;
constexpr System::EntityId Wall = 0x6E500020;
constexpr System::EntityId Taker = 0x6E500030;
// In mini-level 0 of the kit's level, well above its ground and its crates.
const Math::Vec2 Home(-40.0f, 30.0f);

// Takes in whatever touches it, as a canon takes in a bomb.
class TakingBody : public Vorn::DynamicBody
{
public:
    bool CanBeTouchedBy(Vorn::Piece* /*piece*/) override { return true; }
};

// The defaults come before `setup`, so a test can override them, as the marker test does when it
// turns animations back on. The bomb joins the level after both, fully configured. A null `setup`
// is skipped and leaves a bomb with the defaults.
Explosive& AddBomb(GameTest::LevelBuilder& builder, const std::function<void(Explosive&)>& setup)
{
    auto* bomb = static_cast<Explosive*>(Explosive::Inst());
    bomb->SetShapeType(Vorn::ST_Circle);
    bomb->SetSize(Math::Vec2(2.0f, 2.0f));
    // Without gravity the bomb hangs at Home instead of falling, so its velocity is the one a test
    // gives it and no ground contact comes in unasked.
    bomb->SetGravityApplies(false);
    // With animations off the blast happens inside the call to Blow itself. Tests that read
    // velocities or the zoom right after Blow depend on this.
    bomb->SetUsesAnimations(false);
    bomb->SetCollisionMask(GameTest::LevelBuilder::BodyMask(BombId));
    HazardTest::GiveCues(*bomb, {"boom"});
    if (setup)
        setup(*bomb);
    builder.AddPiece(bomb, BombId, Home);
    return *bomb;
}

// The ball starts at rest and does not fall, so a velocity found on it later comes from the blast
// or from the test itself.
Vorn::DynamicBody& AddFloatingBall(GameTest::LevelBuilder& builder, System::EntityId id, const Math::Vec2& at)
{
    Vorn::DynamicBody& ball = builder.AddBall(id, at, 0.5f);
    ball.SetGravityApplies(false);
    return ball;
}

// The mini-level's index travels in the message's integer. The bomb compares it with its own, so
// StartOf(1) does nothing to a bomb placed in mini-level 0.
Msg::Message StartOf(int miniLevel)
{
    Msg::Message start(Vorn::Game::StartMiniLevelMessage);
    start.SetIntData(miniLevel);
    return start;
}

// The message carries the toucher as a bare pointer, so the piece must still exist when the
// message is delivered. Null means that no piece was touched; TouchOfStatic starts from that form.
Msg::Message Touch(Vorn::RigidBody* toucher)
{
    Msg::Message touch(Vorn::Animated::TouchEvent);
    touch.SetEvent(true);
    touch.SetVoidData(toucher);
    touch.SetIntData(1);
    return touch;
}

// A contact with something that stands for no piece: the static piece's id in the bits of the float.
Msg::Message TouchOfStatic(System::EntityId owner)
{
    Msg::Message touch = Touch(nullptr);
    const auto id = static_cast<std::uint32_t>(owner);
    float bits = 0.0f;
    // The bits are copied, not converted, because a float holds 24 significant bits and an id can
    // need more. Converted as a number, 0x6E500020 would round to 0x6E500000 and name another
    // entity.
    std::memcpy(&bits, &id, sizeof bits);
    touch.SetVectorData(Math::Vec3(bits, 0.0f, 0.0f));
    return touch;
}

// "blow" with the markers of the bomb's blast, or without them.
void FillBombGroup()
{
    // The group name must match the one the marker test gives the bomb, and the names "blow" and
    // "quiet" must match the animations it asks for.
    Anim::AnimGroup* group = Anim::AnimationManager::Inst().QueryGroup("testbombs", true);
    System::TVector<Anim::KeyframedAnimation*> animations;
    animations.push_back(new Anim::KeyframedAnimation(
        1, "blow", 10, 30.0f, Anim::FileFormat::AnimBlending,
        {{2.0f, System::TString("blow")}, {3.0f, System::TString("applyforce")}}, {}));
    // "quiet" has the same length and rate arguments as "blow" but an empty marker list, so a
    // difference between the two in the test comes from the markers.
    animations.push_back(
        new Anim::KeyframedAnimation(2, "quiet", 10, 30.0f, Anim::FileFormat::AnimBlending, {}, {}));
    group->Refill(animations);
}

std::uint32_t FixedClock()
{
    // The value is odd on purpose for the check: the ring test masks out the lowest bit, so
    // 0x12345 becomes 0x12344, which is 74564, and the expected v is -74.564.
    return 0x12345;
}

class ExplosiveTest : public testing::Test
{
protected:
    // A fatal failure here keeps the test body from running, so the tests can use the scene
    // without checking it again.
    void SetUp() override { ASSERT_TRUE(m_Scene.Ok()); }
    // Takes the level down even when a failed ASSERT has left the test before its own Stop.
    void TearDown() override { Stop(); }

    // Plays the kit's level with the pieces `extras` adds, one step in.
    void Play(std::function<void(GameTest::LevelBuilder&)> extras)
    {
        // BuildWithExtras is handed over as a plain function and cannot capture anything, so the
        // callback has to be stored before the level is built.
        HazardTest::SetExtras(std::move(extras));
        m_Play = std::make_unique<GameTest::LevelPlay>(m_Scene.Rig(), &HazardTest::BuildWithExtras);
        m_Play->Play();
        // This step is already an update of the bomb. Step counts in the tests come on top of it,
        // and whatever happens at the first update has happened when Play returns.
        m_Play->Step();
    }
    void PlayBomb(const std::function<void(Explosive&)>& setup)
    {
        // `setup` is captured by value because the stored callback must not refer back to the
        // caller's temporary.
        Play([setup](GameTest::LevelBuilder& builder) { AddBomb(builder, setup); });
    }
    void Stop()
    {
        // The check lets TearDown call this again after a test has already stopped its last level.
        if (m_Play)
            m_Play->Stop();
        m_Play.reset();
    }

    // The cast is unchecked, so T must be the real type of the piece with that id. The result is
    // null once the piece has left play, which the release and respawn tests check for.
    template <class T> static T* Find(System::EntityId id)
    {
        return static_cast<T*>(Entities::EntitiesManager::Inst().QueryEntity(id));
    }
    // Dereferences without a check, so it must not be used after the bomb has been released. Tests
    // that go that far ask Find and compare with null.
    Explosive& Bomb() { return *Find<Explosive>(BombId); }
    Math::Vec2 Velocity(System::EntityId id) { return Find<Vorn::DynamicBody>(id)->GetLinearVelocity(); }
    // Calls the bomb's handler directly, so its reaction can be checked on the next line without a
    // step.
    void Deliver(const Msg::Message& message) { Bomb().ProcessMessage(0, message); }
    // Steps until the bomb is set off, at most `limit`; the steps run, -1 when it never was.
    int StepsUntilExploded(int limit)
    {
        // The check follows the step, so 1 means the first update after the call. A bomb that had
        // already exploded would also give 1, which is why the timer test first checks that it has
        // not. Returning at once also keeps the loop from asking for a bomb that has since been
        // released.
        for (int n = 1; n <= limit; ++n)
        {
            m_Play->Step();
            if (Bomb().IsExploded())
                return n;
        }
        return -1;
    }
    // Every bomb in play.
    std::vector<Explosive*> Bombs()
    {
        std::vector<Explosive*> found;
        // All four update lists are searched and matched by class, not by id, because the copy
        // that replaces a respawning bomb does not carry BombId. Null slots in the lists are
        // skipped.
        for (Entities::ClassOrder order : {Entities::EO_BeginUpdate, Entities::EO_DuringUpdate,
                                           Entities::EO_EndUpdate, Entities::EO_Limbo})
            for (Entities::SceneEntity* entity : Entities::EntitiesManager::Inst().GetUpdateList(order))
                if (entity && entity->GetClassId() == Explosive::StaticClassId)
                    found.push_back(static_cast<Explosive*>(entity));
        return found;
    }

    // Declared before m_Play so that it is destroyed after it: the level play is built on this
    // scene's rig.
    HazardTest::HazardScene m_Scene;
    std::unique_ptr<GameTest::LevelPlay> m_Play;
};

// Shows that the delay runs from the start message of the bomb's own mini-level and not from the
// moment the level begins to play. At 20 ms an update, 3 s are 3000 / 20 = 150 updates.
TEST_F(ExplosiveTest, TheTimerCountsFromTheBombsOwnMiniLevelStart)
{
    const struct
    {
        const char* Case;
        float Delay; // seconds
        bool UseDelay;
        int BlowsAfter; // updates after the start message, -1 never
    } rows[] = {
        {"the defaults blow at the first update", 0.0f, true, 1},
        {"three seconds are 150 updates", 3.0f, true, 150},
        {"without UseBlowDelay never", 0.0f, false, -1},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.Case);
        PlayBomb(
            [&row](Explosive& b)
            {
                b.SetBlowDelay(row.Delay);
                b.SetUseBlowDelay(row.UseDelay);
            });
        // With a delay of 0 the bomb would go off during these steps if the timer ran without a
        // start message.
        m_Play->Steps(10);
        Deliver(StartOf(1));
        m_Play->Steps(10);
        ASSERT_FALSE(Bomb().IsExploded()) << "another mini-level's start is not the bomb's";
        Deliver(StartOf(0));
        EXPECT_TRUE(Bomb().IsMiniLevelStarted());
        EXPECT_FALSE(Bomb().IsExploded()) << "not before an update";
        // The limit of 200 leaves room beyond the longest delay of 150. The 21 updates before the
        // start message must not count: if they did, the second row would give 129.
        EXPECT_EQ(StepsUntilExploded(200), row.BlowsAfter);
        Stop();
    }
}

// The comparison with half is strict: 0.5 leaves the bomb alone and 0.51 sets it off.
TEST_F(ExplosiveTest, AColouredBombBlowsWhenItsChannelIsAboveHalf)
{
    for (const auto& [value, blows] : {std::pair{0.5f, false}, std::pair{0.51f, true}})
    {
        SCOPED_TRACE(value);
        PlayBomb([](Explosive& b) { b.SetColor("Red"); });
        Deliver(StartOf(0));
        // The delay is 0 here, so an uncoloured bomb would be gone after the first of these five
        // updates.
        m_Play->Steps(5);
        EXPECT_FALSE(Bomb().IsExploded()) << "a coloured bomb waits for its channel";
        EXPECT_FALSE(Bomb().IsUncolored());
        // Stops as soon as the bomb explodes, because further steps could release it and Bomb()
        // would then dereference null in the checks below.
        for (int i = 0; i < 3 && !Bomb().IsExploded(); ++i)
        {
            m_Play->Game().AddPlayerValue(1, 0, value);
            m_Play->Step();
        }
        EXPECT_EQ(Bomb().IsExploded(), blows);
        EXPECT_EQ(Bomb().IsTriggered(), blows);
        Stop();
    }
    // The channel is at its full 1.0, far above half, so only the switched-off UseBlowDelay can
    // hold the bomb back.
    PlayBomb(
        [](Explosive& b)
        {
            b.SetColor("Red");
            b.SetUseBlowDelay(false);
        });
    Deliver(StartOf(0));
    for (int i = 0; i < 3; ++i)
    {
        m_Play->Game().AddPlayerValue(1, 0, 1.0f);
        m_Play->Step();
    }
    EXPECT_FALSE(Bomb().IsExploded()) << "without UseBlowDelay the channel sets nothing off";
}

// The contact is compared strictly with the threshold, so an equal impact does not set the bomb
// off. A threshold of -1 in the table is no real setting; it asks for one derived from the
// measured impact.
TEST_F(ExplosiveTest, AHardEnoughContactSetsTheBombOff)
{
    const struct
    {
        const char* Case;
        bool UseContact;
        float Threshold; // the impact of the moving bomb is 0.08 x sqrt(0.5 m v^2)
        bool Above;      // the threshold just below the impact, else equal to it
        bool Blows;
    } rows[] = {
        {"threshold 0", true, 0.0f, true, true},
        {"threshold just below the impact", true, -1.0f, true, true},
        {"threshold equal to the impact", true, -1.0f, false, false},
        {"contact not used", false, 0.0f, true, false},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.Case);
        Play(
            [&row](GameTest::LevelBuilder& builder)
            {
                AddBomb(builder, [&row](Explosive& b) { b.SetUseBlowContactForce(row.UseContact); });
                AddFloatingBall(builder, Near, Home + Math::Vec2(5.0f, 0.0f));
            });
        Explosive& bomb = Bomb();
        // Gives the bomb a hit of its own: at speed 20 the impact is 0.08 x sqrt(0.5 x m x 400),
        // about 1.13 x sqrt(m).
        bomb.SetLinearVelocity(Math::Vec2(20.0f, 0.0f), 0);
        Vorn::VornObject* own = bomb.GetMainObject();
        ASSERT_NE(own, nullptr);
        // The impact is taken from ComputeImpact, not worked out again here, because the row with
        // an equal threshold needs the same float to the last bit. The bomb's object goes first,
        // as its own motion is what is measured.
        const float impact =
            Vorn::VornObject::ComputeImpact(own, Find<Vorn::DynamicBody>(Near)->GetMainObject());
        ASSERT_GT(impact, 0.0f);
        bomb.SetBlowContactForce(row.Threshold < 0.0f ? (row.Above ? impact * 0.99f : impact)
                                                      : row.Threshold);
        // Delivered without a step in between, so the bomb still has the speed the threshold was
        // derived from.
        Deliver(Touch(Find<Vorn::DynamicBody>(Near)));
        EXPECT_EQ(bomb.IsExploded(), row.Blows);
        Stop();
    }
}

// One bomb goes through all the contacts in turn, so the one that sets it off has to come last.
// Before each contact the settings are changed so that a single rule decides the outcome.
TEST_F(ExplosiveTest, ContactsWithGroundAndWithPiecesThatTakeTheBombIn)
{
    // A resting bomb hit by a moving body: the bomb's own hit is what counts, and it has none.
    Play(
        [](GameTest::LevelBuilder& builder)
        {
            AddBomb(builder,
                    [](Explosive& b)
                    {
                        b.SetUseBlowContactForce(true);
                        b.SetBlowContactForce(0.0f);
                    });
            AddFloatingBall(builder, Near, Home + Math::Vec2(5.0f, 0.0f));
            Vorn::StaticBody& wall =
                builder.AddStaticBox(Wall, Home + Math::Vec2(0.0f, -10.0f), Math::Vec2(4, 1));
            // With Kills off, only the impact could set the bomb off on this ground, and the bomb
            // is at rest.
            wall.SetKills(false);
            auto* taker = new TakingBody;
            taker->SetShapeType(Vorn::ST_Circle);
            taker->SetSize(Math::Vec2(2.0f, 2.0f));
            taker->SetGravityApplies(false);
            builder.AddPiece(taker, Taker, Home + Math::Vec2(-5.0f, 0.0f));
        });
    Explosive& bomb = Bomb();
    Find<Vorn::DynamicBody>(Near)->SetLinearVelocity(Math::Vec2(-30.0f, 0.0f), 0);
    Deliver(Touch(Find<Vorn::DynamicBody>(Near)));
    EXPECT_FALSE(bomb.IsExploded()) << "a falling body on a resting bomb";
    Deliver(TouchOfStatic(Wall));
    EXPECT_FALSE(bomb.IsExploded()) << "resting on ground that does not kill";
    // The bomb now has an impact above its threshold of 0, so the only thing left to stop the
    // blast is that the touched body accepts it through CanBeTouchedBy.
    bomb.SetLinearVelocity(Math::Vec2(0.0f, -20.0f), 0);
    Deliver(Touch(Find<TakingBody>(Taker)));
    EXPECT_FALSE(bomb.IsExploded()) << "taken in, not hit";
    // The bomb is still moving at 20, and with the threshold at 0 the next ground contact would
    // set it off by impact alone.
    bomb.SetBlowContactForce(1e6f);
    Deliver(TouchOfStatic(0));
    EXPECT_FALSE(bomb.IsExploded()) << "no owner: no Kills, and too soft";
    // The threshold stays at 1e6, out of reach for this bomb, so the explosion can only come from
    // Kills.
    Find<Vorn::StaticBody>(Wall)->SetKills(true);
    Deliver(TouchOfStatic(Wall));
    EXPECT_TRUE(bomb.IsExploded()) << "ground that kills sets it off whatever the impact";
}

TEST_F(ExplosiveTest, OnGroundTheBombsOwnImpactCounts)
{
    // The own impact: 0.08 x sqrt(0.5 m v^2) x DamageScale, against thresholds just above and below it.
    for (const auto& [scale, blows] : {std::pair{1.01f, false}, std::pair{0.99f, true}})
    {
        SCOPED_TRACE(scale);
        Play(
            [](GameTest::LevelBuilder& builder)
            {
                AddBomb(builder,
                        [](Explosive& b)
                        {
                            b.SetUseBlowContactForce(true);
                            // Doubles the impact. If the scale were left out, the 0.99 row would
                            // face a threshold nearly twice the impact and the bomb would not go
                            // off.
                            b.SetDamageScale(2.0f);
                        });
                builder.AddStaticBox(Wall, Home + Math::Vec2(0.0f, -10.0f), Math::Vec2(4, 1));
            });
        Explosive& bomb = Bomb();
        bomb.SetLinearVelocity(Math::Vec2(0.0f, -30.0f), 0);
        const float mass = bomb.GetMainObject()->GetMass();
        // 900 is the speed of 30 squared. With the scale of 2 the impact comes to about 3.39 x
        // sqrt(m).
        const float impact = 0.08f * std::sqrt(0.5f * mass * 900.0f) * 2.0f;
        // The margin of one percent on either side absorbs rounding, since the test works the
        // impact out by its own formula.
        bomb.SetBlowContactForce(impact * scale);
        Deliver(TouchOfStatic(Wall));
        EXPECT_EQ(bomb.IsExploded(), blows) << impact;
        Stop();
    }
}

// The expected numbers fit a falloff of 1 - (d / 10)^2. At distance 5 that is 0.75, which gives 75
// of a radial 100 and 7.5 of an upward 10; at distance 10 it is 0. The falloff therefore applies
// to VelAdd as well.
TEST_F(ExplosiveTest, TheBlastChangesVelocitiesWithTheFalloffOfTheReach)
{
    const struct
    {
        const char* Case;
        Math::Vec2 VelAdd;
        bool Shield;
        Math::Vec2 NearChange; // the body at half the reach, 5 to the right
    } rows[] = {
        {"radial", {0.0f, 0.0f}, false, {75.0f, 0.0f}},
        {"with an upward add", {0.0f, 10.0f}, false, {75.0f, 7.5f}},
        {"behind a shield", {0.0f, 0.0f}, true, {0.0f, 0.0f}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.Case);
        Play(
            [&row](GameTest::LevelBuilder& builder)
            {
                AddBomb(builder, [&row](Explosive& b) { b.SetVelAdd(row.VelAdd); });
                AddFloatingBall(builder, Near, Home + Math::Vec2(5.0f, 0.0f));
                AddFloatingBall(builder, Edge, Home + Math::Vec2(0.0f, 10.0f));
                if (row.Shield)
                {
                    Vorn::StaticBody& wall =
                        builder.AddStaticBox(Wall, Home + Math::Vec2(2.5f, 0.0f), Math::Vec2(0.5f, 4.0f));
                    // The wall stands between the bomb and the ball, and this flag is what makes
                    // it hold the blast back.
                    wall.SetStopForceField(true);
                }
            });
        // Called directly and read without a step, so neither contacts nor movement have altered
        // the velocities yet.
        Bomb().Blow();
        const Math::Vec2 change = Velocity(Near);
        EXPECT_NEAR(change.x, row.NearChange.x, 0.01f);
        EXPECT_NEAR(change.y, row.NearChange.y, 0.01f);
        EXPECT_NEAR(Velocity(Edge).Length(), 0.0f, 1e-4f) << "at the edge of the reach the falloff is 0";
        Stop();
    }
}

TEST_F(ExplosiveTest, WithoutAnimationsTheBombBlowsAndHidesInOneUpdate)
{
    Play(
        [](GameTest::LevelBuilder& builder)
        {
            AddBomb(builder, nullptr);
            AddFloatingBall(builder, Near, Home + Math::Vec2(5.0f, 0.0f));
        });
    Deliver(StartOf(0));
    m_Play->Step();
    Explosive& bomb = Bomb();
    ASSERT_TRUE(bomb.IsExploded());
    EXPECT_EQ(m_Scene.CountPlays(bomb, "boom"), 1);
    // The exact change is 75, as in the falloff test; the lower bound leaves room for what the
    // rest of the update does to the ball.
    EXPECT_GT(Velocity(Near).x, 70.0f) << "thrown in the same update";
    EXPECT_FALSE(bomb.GetVisible());
    EXPECT_NEAR(bomb.GetLinearVelocity().Length(), 0.0f, 1e-5f);
    // `bomb` must not be used from here on, because these steps release the bomb it refers to.
    m_Play->Steps(3);
    EXPECT_EQ(Find<Explosive>(BombId), nullptr) << "released";
}

TEST_F(ExplosiveTest, WithAnimationsTheBlastWaitsForTheMarkersOfTheBlowAnimation)
{
    // Filled before the level is built, so that the names the bomb is given already exist.
    FillBombGroup();
    for (const char* animation : {"blow", "quiet"})
    {
        SCOPED_TRACE(animation);
        Play(
            [animation](GameTest::LevelBuilder& builder)
            {
                AddBomb(builder,
                        [animation](Explosive& b)
                        {
                            b.SetAnimGroup("testbombs");
                            b.SetUsesAnimations(true);
                            b.SetBlowAnim(animation);
                        });
                AddFloatingBall(builder, Near, Home + Math::Vec2(5.0f, 0.0f));
            });
        Explosive& bomb = Bomb();
        bomb.Blow();
        EXPECT_TRUE(bomb.GetVisible());
        EXPECT_NEAR(Velocity(Near).x, 0.0f, 1e-4f) << "nothing before the markers";
        EXPECT_EQ(m_Scene.CountPlays(bomb, "boom"), 0);
        // The frames' animation pass, which the headless steps leave out.
        for (int i = 0; i < 8; ++i)
        {
            bomb.GetMainBlender()->Update(GameTest::LevelPlay::StepMs);
            m_Play->Step();
        }
        // Compared as a std::string, since comparing two const char pointers would compare
        // addresses and not text.
        const bool marked = std::string(animation) == "blow";
        EXPECT_EQ(m_Scene.CountPlays(bomb, "boom"), marked ? 1 : 0);
        EXPECT_EQ(Velocity(Near).x > 50.0f, marked) << "without its markers a bomb never blasts";
        Stop();
    }
}

TEST_F(ExplosiveTest, ARespawningBombComesBackAfterItsDelayAndIgnoresTouchesWhileHidden)
{
    PlayBomb(
        [](Explosive& b)
        {
            b.SetRespawnAfterDestruction(true);
            b.SetRespawnTime(2.0f);
            b.SetUseBlowContactForce(true);
            b.SetBlowContactForce(0.0f);
        });
    Explosive& bomb = Bomb();
    bomb.Blow();
    m_Play->Step();
    ASSERT_FALSE(bomb.GetVisible());
    // Kept for comparison: a hidden bomb that was set off again would show it by a different
    // scripted action.
    Vorn::IScriptedAction* sequence = bomb.GetScriptedAction();
    // With the threshold at 0, this speed would make a contact set off a visible bomb, so being
    // hidden is what prevents it here.
    bomb.SetLinearVelocity(Math::Vec2(30.0f, 0.0f), 0);
    Deliver(TouchOfStatic(0));
    EXPECT_EQ(bomb.GetScriptedAction(), sequence) << "the hidden bomb is not set off again";
    m_Play->Steps(95);
    ASSERT_EQ(Bombs().size(), 1u) << "still waiting at 1.9 s";
    m_Play->Steps(10);
    const std::vector<Explosive*> bombs = Bombs();
    ASSERT_EQ(bombs.size(), 1u) << "the copy in, the old one out";
    EXPECT_EQ(Find<Explosive>(BombId), nullptr);
    EXPECT_TRUE(bombs[0]->GetVisible());
    EXPECT_FALSE(bombs[0]->IsExploded());
    EXPECT_FALSE(bombs[0]->IsMiniLevelStarted()) << "only contact sets a copy off";
}

TEST_F(ExplosiveTest, TheBlowTakesThePointOfInterestAndTheBlastZoomsItBack)
{
    PlayBomb(nullptr);
    Explosive& bomb = Bomb();
    ASSERT_EQ(bomb.GetBoomPoi(), nullptr);
    bomb.SetUsesAnimations(false);
    bomb.Blow();
    const Vorn::PointOfInterest* poi = bomb.GetBoomPoi();
    ASSERT_NE(poi, nullptr);
    EXPECT_EQ(poi->PositionEntity, BombId);
    EXPECT_EQ(poi->LookatEntity, BombId);
    EXPECT_FLOAT_EQ(poi->PositionOffset.z, 40.0f);
    EXPECT_FLOAT_EQ(poi->RemainingTime, 4000.0f);
    EXPECT_EQ(poi->Priority, 6u);
    EXPECT_TRUE(poi->NoBlend);
    EXPECT_FLOAT_EQ(poi->Zoom, 1.0f) << "the blast, in the same call, zooms back";
}

// The preview puts the point of interest in place before the blast. Its remaining time is the 4000
// of an ordinary blow plus the prediction time, here 4000 + 6 = 4006, and the zoom then grows by 1
// an update, from 3 to 4.
TEST_F(ExplosiveTest, ThePreviewIsTakenOnlyWhenThePredictionFitsTheDelayInSeconds)
{
    PlayBomb(
        [](Explosive& b)
        {
            b.SetBlowDelay(3.0f);
            b.SetPoiBoomPredictTime(2500.0f);
        });
    m_Play->Steps(20);
    EXPECT_EQ(Bomb().GetBoomPoi(), nullptr) << "2500 ms against 3 (seconds): no preview";
    Stop();
    PlayBomb(
        [](Explosive& b)
        {
            b.SetBlowDelay(3.0f);
            b.SetPoiBoomPredictTime(6.0f);
        });
    // No step is needed before this, as PlayBomb has already run the first update.
    const Vorn::PointOfInterest* poi = Bomb().GetBoomPoi();
    ASSERT_NE(poi, nullptr) << "taken at the first update, before the mini-level starts";
    EXPECT_FLOAT_EQ(poi->RemainingTime, 4006.0f);
    EXPECT_FLOAT_EQ(poi->Zoom, 3.0f) << "the first zoom step in the same update";
    m_Play->Step();
    EXPECT_FLOAT_EQ(Bomb().GetBoomPoi()->Zoom, 4.0f);
    EXPECT_EQ(Bomb().GetZoomStep(), 4);
    EXPECT_FALSE(Bomb().IsExploded());
}

TEST_F(ExplosiveTest, TheEditorRingGoesRoundTheBodyInTheAppliedColour)
{
    ExplosiveTest::PlayBomb([](Explosive& b) { b.SetColor("Red"); });
    Explosive& bomb = Bomb();
    using Colored = New3D::DXDefaultVertices::Colored;
    Vorn::ColoredDrawBatch batch(512, 8, 0);
    Vorn::LevelContext context;
    context.ColoredBatch = &batch;
    // The bomb's own context is kept and put back after drawing, because the replacement is a
    // local that ends with the test.
    Vorn::LevelContext* own = bomb.GetContext();
    bomb.SetContext(&context);
    // Adding a primitive of no vertices returns the place where the next one will be written. Two
    // such calls around the drawing therefore enclose exactly the vertices it added.
    const auto cursor = [&batch]()
    {
        return batch.AddPrimitives(0x7E57, 0, &Math::Mat4::Identity, New3D::PrimitiveType::PointList, 0,
                                   nullptr, false);
    };
    System::SetChronometerClock(&FixedClock);
    Colored* first = cursor();
    bomb.DrawHelpers(m_Scene.Rig().Camera(), 0, true);
    const std::vector<Colored> vertices(first, cursor());
    // Null ends the use of the fixed clock. This comes before the first ASSERT, so a failure
    // cannot leave the clock standing still for later tests.
    System::SetChronometerClock(nullptr);
    bomb.SetContext(own);
    // 252 vertices make 126 pairs across the ring, numbered 0 to 125, which is why 125 is the last
    // pair looked at below.
    ASSERT_EQ(vertices.size(), 2u * 127u - 2u);
    const Math::Vec3 origin = bomb.GetBodyOrigin();
    for (unsigned pair : {0u, 40u, 125u})
    {
        SCOPED_TRACE(pair);
        // The two vertices of a pair lie on opposite sides of the ring's line, so their midpoint
        // lies on the line itself, at the reach of 10 from the body.
        const float x = (vertices[2 * pair].x + vertices[2 * pair + 1].x) / 2 - origin.x;
        const float y = (vertices[2 * pair].y + vertices[2 * pair + 1].y) / 2 - origin.y;
        EXPECT_NEAR(std::sqrt(x * x + y * y), 10.0f, 1e-3f);
    }
    const float dx = vertices[0].x - vertices[1].x;
    const float dy = vertices[0].y - vertices[1].y;
    EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), 2.0f * 1.25f * 100.0f, 0.01f) << "gurth times force, each side";
    EXPECT_FLOAT_EQ(vertices[0].v, -0.001f * static_cast<float>(0x12345u & 0xFFFFFEu));
    // Alpha sits in the top byte and red in the one below it; 0.8 x 255 = 204.
    EXPECT_EQ(vertices[0].color >> 24, 204u) << "alpha 0.8";
    EXPECT_EQ((vertices[0].color >> 16) & 0xFF,
              static_cast<unsigned>(bomb.GetAppliedColor().r * 255.0f + 0.5f));
}

} // namespace ExplosiveTests
