// Canons in play on the level kit: which pieces pass into the body and are taken in, the pull-in to the
// "ATTA" tag, the launch at the later of the fire marker and the pull-in's end, the reuse and avoid times,
// two pieces in turn, the barrel's look back, a mirrored canon, the aiming tutorial, the controllable model
// and a held piece that vanishes.
#include "Entities/EntitiesManager.h"
#include "Math/Constants.h"
#include "Math/Mat4.h"
#include "Msg/Message.h"
#include "Vorn/Animated.h"
#include "Vorn/Canon.h"
#include "support/HazardModels.h"
#include "support/HazardScene.h"
#include "support/LevelBuilder.h"
#include "support/LevelPlay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace CanonTests
{

using Vorn::Canon;

// Balls are numbered upward from FirstBall, so ball k has the id FirstBall + k, and the level ids
// stay clear of the 0x100 offset that the tutorial test starts from.
constexpr System::EntityId CanonId = 0x4C0A0001;
constexpr System::EntityId FirstBall = 0x4C0A0010;
const Math::Vec2 Home(-40.0f, 30.0f);
// The test model's barrel mouth and holding spot, at the canon's +x in its model (the launch point takes
// them through the barrel's half turn, to -x).
const Math::Vec3 Mouth(7.0f, 0.0f, 0.0f);
const Math::Vec3 Holder(5.0f, 1.0f, 0.0f);

// The cast is unchecked: T must be the class the entity was created as, and the entity must still
// be in the manager, because the result is dereferenced at once.
template <class T> T& Find(System::EntityId id)
{
    return *static_cast<T*>(Entities::EntitiesManager::Inst().QueryEntity(id));
}

// Builds the labelled message that the canon's script markers use. Sending it by hand lets a test
// choose the exact step at which a marker arrives, instead of waiting for an animation to reach
// it.
Msg::Message Special(const char* label)
{
    Msg::Message message(Vorn::Animated::SpecialMessage);
    message.SetScriptLabel(System::TString(label));
    return message;
}

// The settings that tests vary. The defaults give an unmirrored, fixed-angle canon at angle 0 with
// one ball of radius 1.
struct CanonSetup
{
    float Angle = 0.0f;
    bool Controllable = false;
    bool Mirrored = false;
    int Balls = 1;
    float BallRadius = 1.0f;
};

// Keeps the rotation of the given matrix and replaces its translation, with z at 0. With the
// identity it gives a pure offset, which is how the two tags are placed.
Math::Mat4 At(const Math::Mat4& placed, const Math::Vec2& position)
{
    Math::Mat4 m = placed;
    m.SetPosition(Math::Vec3(position.x, position.y, 0.0f));
    return m;
}

// A test first calls Play to build and start a level, then drives the canon by hand with TakeIn
// and Fire, and advances time with m_Play in steps of 20 ms.
class CanonTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Scene.Ok());
        // The files must exist before Play, whose canon asks for the model by this name. Distinct
        // spots for the two tags, (7, 0) and (5, 1), let a test tell the launch point from the
        // holding spot.
        HazardTest::WriteTaggedModel(
            m_Scene.Rig().Meshes(), "canon", {System::FourCC("BODY")},
            {{System::FourCC("ARRO"), At(Math::Mat4::Identity, {Mouth.x, Mouth.y})},
             {System::FourCC("ATTA"), At(Math::Mat4::Identity, {Holder.x, Holder.y})}});
    }
    void TearDown() override
    {
        // Tests that play several rounds stop and reset the level themselves, so the pointer may
        // be null here.
        if (m_Play)
            m_Play->Stop();
    }

    // A fixed canon at home with the test model, and the balls in a row above it, in play (no step yet).
    Canon& Play(const CanonSetup& setup)
    {
        // The lambda below captures nothing and reads the setup through this static. It is
        // assigned apart from its declaration because an initialiser would run only on the first
        // call, and later rounds would then get the first round's setup.
        static CanonSetup s_Setup;
        s_Setup = setup;
        HazardTest::SetExtras(
            [](GameTest::LevelBuilder& builder)
            {
                auto* canon = static_cast<Canon*>(Canon::Inst());
                // A half turn about y reverses x and z, so the barrel that points along -x at
                // angle 0 points along +x. The reversed z is what the mirrored test looks for in
                // the residual.
                if (s_Setup.Mirrored)
                    canon->SetTransform(Math::Mat4::FromEuler(Math::Vec3(0.0f, Math::Pi, 0.0f), 0));
                canon->SetModel(System::TString("canon"));
                canon->SetShapeType(Vorn::ST_Rect);
                canon->SetSize(Math::Vec2(8.0f, 6.0f));
                canon->SetFixed(true);
                canon->SetGravityApplies(false);
                canon->SetCanonAngle(s_Setup.Angle);
                canon->SetAngleCanBeChanged(s_Setup.Controllable);
                canon->SetCollisionMask(GameTest::LevelBuilder::BodyMask(CanonId));
                // Plays counts by these names, so a cue that a test checks has to be listed here.
                HazardTest::GiveCues(*canon, {"fire", "rotates"});
                builder.AddPiece(canon, CanonId, Home);
                for (int k = 0; k < s_Setup.Balls; ++k)
                {
                    auto* ball = static_cast<Vorn::Animated*>(Vorn::Animated::Inst());
                    ball->SetShapeType(Vorn::ST_Circle);
                    // The size is the full extent, hence twice the radius: a radius of 10 gives a
                    // circle of 20 by 20.
                    ball->SetSize(Math::Vec2(2.0f, 2.0f) * s_Setup.BallRadius);
                    ball->SetGravityApplies(false);
                    ball->SetUsesAnimations(false);
                    const System::EntityId id = FirstBall + static_cast<System::EntityId>(k);
                    ball->SetCollisionMask(GameTest::LevelBuilder::BodyMask(id));
                    // From Home at (-40, 30) the balls stand at (-60, 45), (-54, 45) and (-48,
                    // 45). With radius 1 and a spacing of 6 they do not touch each other.
                    builder.AddPiece(ball, id, Home + Math::Vec2(-20.0f + 6.0f * k, 15.0f));
                }
            });
        m_Play = std::make_unique<GameTest::LevelPlay>(m_Scene.Rig(), &HazardTest::BuildWithExtras);
        m_Play->Play();
        return TheCanon();
    }

    // Looks the canon up anew on each call, so it follows the level now in play. A reference kept
    // from an earlier Play must not be used once that level is stopped.
    Canon& TheCanon() { return Find<Canon>(CanonId); }
    Vorn::Animated& Ball(int k = 0)
    {
        return Find<Vorn::Animated>(FirstBall + static_cast<System::EntityId>(k));
    }
    // Hands the touch straight to the canon, so no ball has to fly into the body and the pull-in
    // starts at a known step from a known place.
    void TakeIn(int k) { TheCanon().OnTouchedBy(&Ball(k), Msg::Message(Vorn::Animated::TouchEvent)); }
    void Fire() { TheCanon().ProcessMessage(0, Special("Fire")); }
    int Plays(const char* cue) { return m_Scene.CountPlays(TheCanon(), cue); }

    HazardTest::HazardScene m_Scene;
    // Declared after the scene, so it is destroyed first, while the rig it was built on still
    // exists.
    std::unique_ptr<GameTest::LevelPlay> m_Play;
};

TEST_F(CanonTest, APieceUpToMaxUserRadiusPassesIntoTheBodyALargerOneBouncesOff)
{
    // The limit is inclusive: 10 passes and 10.5 bounces. For a loose piece the two questions have
    // opposite answers, as it either collides with the body or is taken in by touching it.
    for (const auto& [radius, passes] : {std::pair{10.0f, true}, std::pair{10.5f, false}})
    {
        SCOPED_TRACE(radius);
        CanonSetup setup;
        setup.BallRadius = radius;
        Canon& canon = Play(setup);
        EXPECT_EQ(canon.AcceptsContactWith(&Ball()), !passes);
        EXPECT_EQ(canon.CanBeTouchedBy(&Ball()), passes);
        // Holding must override the radius: the small ball changes from passing to colliding,
        // while the large one already collided.
        Ball().SetGrabbed(true);
        EXPECT_TRUE(canon.AcceptsContactWith(&Ball())) << "a held piece collides";
        EXPECT_FALSE(canon.CanBeTouchedBy(&Ball()));
        Ball().SetGrabbed(false);
        auto& crate = Find<Vorn::RigidBody>(GameTest::HeadlessLevel::FirstCrate);
        EXPECT_TRUE(canon.AcceptsContactWith(&crate)) << "a crate cannot be launched";
        EXPECT_FALSE(canon.CanBeTouchedBy(&crate));
        // The next radius needs a freshly built level, so this one is ended first.
        m_Play->Stop();
        m_Play.reset();
    }
}

TEST_F(CanonTest, ATakenPieceIsAttachedAndPulledToTheHolderHalfwayAtHalfTheTime)
{
    Canon& canon = Play({});
    m_Play->Step();
    // The start is put into the canon's frame before the take-in, because once the ball is
    // attached its transform is compared with the holder in that frame directly.
    const Math::Mat4 start = Ball().GetTransform() * canon.GetTransform().InversedRotTrans();
    TakeIn(0);
    ASSERT_EQ(canon.GetHeld().size(), 1u);
    EXPECT_EQ(canon.GetHeld()[0].Id, Ball().GetId());
    EXPECT_FLOAT_EQ(canon.GetHeld()[0].RemainingTime, canon.GetUserTransLerpTime());
    EXPECT_TRUE(Ball().IsAttached());
    EXPECT_EQ(Plays("rotates"), 1);
    ASSERT_NE(canon.GetScriptedAction(), nullptr) << "the fire sequence";
    // Five steps of 20 ms take 100 ms off the remaining time, which is half of a 200 ms pull-in.
    m_Play->Steps(5);
    ASSERT_EQ(canon.GetHeld().size(), 1u);
    EXPECT_FLOAT_EQ(canon.GetHeld()[0].RemainingTime, canon.GetUserTransLerpTime() - 100.0f);
    // The pull-in is linear in time. The ball starts at (-20, 15) from the canon and the holder is
    // at (5, 1), so halfway is (-7.5, 8).
    const Math::Vec3 halfway = (start.GetPosition() + Holder) * 0.5f;
    const Math::Vec3 at = Ball().GetTransform().GetPosition();
    EXPECT_NEAR(at.x, halfway.x, 1e-3f);
    EXPECT_NEAR(at.y, halfway.y, 1e-3f);
    m_Play->Steps(5);
    EXPECT_NEAR(Ball().GetTransform().GetPosition().x, Holder.x, 1e-3f);
    EXPECT_NEAR(Ball().GetTransform().GetPosition().y, Holder.y, 1e-3f);
    EXPECT_EQ(canon.GetHeld().size(), 1u) << "no fire request: it waits at the holder";
}

TEST_F(CanonTest, TheShotLeavesAtTheLaterOfTheFireMarkerAndThePullInsEnd)
{
    for (bool fireFirst : {true, false})
    {
        SCOPED_TRACE(fireFirst ? "the marker during the pull-in" : "the marker after it");
        Canon& canon = Play({});
        m_Play->Step();
        TakeIn(0);
        m_Play->Steps(2);
        if (fireFirst)
            Fire();
        // With the marker first, 2 + 7 steps make 180 ms, one step short of the pull-in's end.
        // With the marker later, 2 + 12 steps make 280 ms, so the ball has been waiting at the
        // holder for 80 ms.
        m_Play->Steps(fireFirst ? 7 : 12);
        EXPECT_EQ(canon.GetHeld().size(), 1u) << "still pulled in or waiting";
        if (!fireFirst)
            Fire();
        // The request has to outlast the steps until the shot; the shot itself then clears it, so
        // one marker cannot launch twice.
        EXPECT_TRUE(canon.IsFireRequested());
        m_Play->Steps(fireFirst ? 1 : 1);
        ASSERT_TRUE(canon.GetHeld().empty());
        EXPECT_FALSE(canon.IsFireRequested());
        EXPECT_EQ(Ball().GetAttachedTo(), 0u);
        EXPECT_EQ(Plays("fire"), 1);
        // At angle 0 the barrel points along -x: the shot leaves from 7 left of the pivot at CanonForce.
        EXPECT_NEAR(canon.GetLaunchPoint().x, Home.x - Mouth.x, 1e-3f);
        EXPECT_NEAR(canon.GetLaunchPoint().y, Home.y, 1e-3f);
        const Math::Vec2 v = Ball().GetLinearVelocity();
        EXPECT_NEAR(v.x, -canon.GetCanonForce(), 1e-2f);
        EXPECT_NEAR(v.y, 0.0f, 1e-2f);
        // The ball may already have travelled during the launch step, so its x is bounded on one
        // side only: it must lie left of -47, give or take 0.1.
        const Math::Vec2 at = Ball().GetBodyOrigin2D();
        EXPECT_NEAR(at.y, Home.y, 0.5f);
        EXPECT_LT(at.x, Home.x - Mouth.x + 0.1f);
        m_Play->Stop();
        m_Play.reset();
    }
}

TEST_F(CanonTest, TheLaunchedPieceIsBlockedForTheReuseTimeAndAvoidsTheCanon)
{
    Canon& canon = Play({});
    m_Play->Step();
    TakeIn(0);
    Fire();
    // The marker came during the pull-in, so the shot needs several steps. The cap of 20 steps,
    // 400 ms, is twice the pull-in and keeps a canon that never fires from looping forever.
    for (int step = 0; step < 20 && !canon.GetHeld().empty(); ++step)
        m_Play->Step();
    ASSERT_TRUE(canon.GetHeld().empty());
    EXPECT_EQ(canon.GetReuseBlockedId(), Ball().GetId());
    EXPECT_EQ(Ball().GetAvoidEntity(), canon.GetId());
    // The ball is loose and small enough to pass, so only the reuse block can refuse it here.
    EXPECT_FALSE(canon.CanBeTouchedBy(&Ball()));
    // The launch's own update counted the first 20 ms down.
    m_Play->Steps(48);
    EXPECT_EQ(canon.GetReuseBlockedId(), FirstBall) << "980 ms after";
    // Two steps take the time since the launch from 980 to 1020 ms, so a block of 1000 ms is over
    // even if it ends only below zero.
    m_Play->Steps(2);
    EXPECT_EQ(canon.GetReuseBlockedId(), 0u);
}

TEST_F(CanonTest, TwoPiecesAreShotInOrderAndTheBarrelTurnsToTheSecond)
{
    CanonSetup setup;
    setup.Balls = 2;
    Canon& canon = Play(setup);
    m_Play->Step();
    TakeIn(0);
    TakeIn(1);
    ASSERT_EQ(canon.GetHeld().size(), 2u);
    Fire();
    // Both pull-ins began together and end at step 10, so at step 11 the second ball is ready too.
    // It must still stay, because the single request was used up by the first.
    m_Play->Steps(11);
    ASSERT_EQ(canon.GetHeld().size(), 1u);
    EXPECT_EQ(canon.GetHeld()[0].Id, Ball(1).GetId());
    EXPECT_EQ(Ball(0).GetAttachedTo(), 0u);
    EXPECT_EQ(Ball(1).GetAttachedTo(), CanonId);
    EXPECT_EQ(Plays("rotates"), 3) << "two take-ins and the turn to the second";
    EXPECT_FALSE(canon.IsFireRequested());
    Fire();
    // The second ball already waits at the holder, so its own marker launches it within one step.
    m_Play->Step();
    EXPECT_TRUE(canon.GetHeld().empty());
    EXPECT_EQ(canon.GetReuseBlockedId(), Ball(1).GetId());
}

TEST_F(CanonTest, TheBarrelTurnsTowardThePieceAndLooksBackAtTheMarker)
{
    Canon& canon = Play({});
    m_Play->Step();
    TakeIn(0);
    // The ball is up and to the left: pi - atan2 of its direction in the canon's frame.
    const Math::Vec3 w = (Ball().GetPosition() - canon.GetPosition()).Normalized();
    // The ball lies at (-20, 15) from the canon, a direction of (-0.8, 0.6) whose atan2 is 2.498.
    // The target is therefore about 0.644, measured upward from -x, where the barrel points at
    // angle 0.
    EXPECT_NEAR(canon.GetBarrelTarget(), Math::Pi - std::atan2(w.y, w.x), 1e-4f);
    canon.ProcessMessage(0, Special("Lookback"));
    EXPECT_FLOAT_EQ(canon.GetBarrelTarget(), canon.GetCanonAngle());
    // An unknown label must leave the target as the last marker set it.
    canon.ProcessMessage(0, Special("Nothing"));
    EXPECT_FLOAT_EQ(canon.GetBarrelTarget(), canon.GetCanonAngle());
}

TEST_F(CanonTest, AMirroredControllableCanonPlaysUnmirroredAtTheSupplementaryAngle)
{
    for (bool controllable : {true, false})
    {
        SCOPED_TRACE(controllable ? "controllable" : "fixed");
        CanonSetup setup;
        setup.Angle = 0.5f;
        setup.Mirrored = true;
        setup.Controllable = controllable;
        Canon& canon = Play(setup);
        // The controllable canon trades its mirroring for the angle pi - 0.5, about 2.642, while
        // the fixed one keeps both its mirroring and its 0.5.
        EXPECT_FLOAT_EQ(canon.GetCanonAngle(), controllable ? Math::Pi - 0.5f : 0.5f);
        // The z scale of the residual is negative under a half turn about y, so a positive value
        // shows that the mirroring is gone.
        EXPECT_EQ(canon.GetResidual()(2, 2) > 0.0f, controllable);
        // Either way the shot still goes the way the placed canon points.
        EXPECT_NEAR(canon.GetLaunchVelocity().x, 100.0f * std::cos(0.5f), 1e-2f);
        EXPECT_NEAR(canon.GetLaunchVelocity().y, 100.0f * std::sin(0.5f), 1e-2f);
        m_Play->Stop();
        m_Play.reset();
    }
}

TEST_F(CanonTest, AControllableCanonTakesTheAimingTutorialAndItsOwnModel)
{
    HazardTest::WriteTaggedModel(m_Scene.Rig().Meshes(), "aimed", {System::FourCC("BODY")});
    // The rows expect a controllable canon's name to end in a single "_orient": it is added when
    // absent and anything after it is cut. A fixed canon keeps its name.
    const struct
    {
        const char* Name;
        bool Controllable;
        const char* Tutorial;
    } rows[] = {{"canon", true, "canon_orient"},
                {"canon_orient_more", true, "canon_orient"},
                {"_orient", true, "_orient"},
                {"canon", false, "canon"}};
    // The canons of all rows stay in the scene together, so each needs an id of its own.
    System::EntityId id = CanonId + 0x100;
    for (const auto& row : rows)
    {
        Canon& canon = m_Scene.Add<Canon>(id++, Home,
                                          [&row](Canon& c)
                                          {
                                              c.SetModel(System::TString("canon"));
                                              c.SetModelNameWhenControllable(System::TString("aimed"));
                                              c.SetTutorialName(System::TString(row.Name));
                                              c.SetAngleCanBeChanged(row.Controllable);
                                          });
        EXPECT_EQ(canon.GetTutorialName(), System::TString(row.Tutorial)) << row.Name;
        EXPECT_EQ(canon.GetPlacedModelName(), System::TString("canon"));
        System::TString model;
        ASSERT_TRUE(canon.GetProperty(System::TString("Model"), &model));
        EXPECT_EQ(model, System::TString(row.Controllable ? "aimed" : "canon"));
        // The reported model has to follow the flag in both directions after placing, not just
        // reflect its value at the start.
        canon.SetAngleCanBeChanged(!row.Controllable);
        ASSERT_TRUE(canon.GetProperty(System::TString("Model"), &model));
        EXPECT_EQ(model, System::TString(row.Controllable ? "canon" : "aimed"));
    }
}

TEST_F(CanonTest, AHeldPieceThatVanishesIsDroppedWhereverItStands)
{
    CanonSetup setup;
    setup.Balls = 3;
    Canon& canon = Play(setup);
    m_Play->Step();
    for (int k = 0; k < 3; ++k)
        TakeIn(k);
    ASSERT_EQ(canon.GetHeld().size(), 3u);
    // The middle piece goes first and the front one later, so the list must close up from either
    // place and keep the order of the rest. No marker is sent, so a shorter list cannot be the
    // result of a shot.
    Entities::EntitiesManager::Inst().Release(FirstBall + 1, false);
    m_Play->Step();
    ASSERT_EQ(canon.GetHeld().size(), 2u);
    EXPECT_EQ(canon.GetHeld()[0].Id, FirstBall);
    EXPECT_EQ(canon.GetHeld()[1].Id, FirstBall + 2);
    Entities::EntitiesManager::Inst().Release(FirstBall, false);
    m_Play->Step();
    ASSERT_EQ(canon.GetHeld().size(), 1u);
    EXPECT_EQ(canon.GetHeld()[0].Id, FirstBall + 2);
}

} // namespace CanonTests
