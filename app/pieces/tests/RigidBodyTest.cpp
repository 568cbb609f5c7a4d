// The rigid body's behaviour, through the dynamic body, the simplest concrete physical piece.
#include "CF/ClassFactory.h"
#include "Entities/Camera.h"
#include "Flatland/Geometry.h"
#include "New3D/DX8DisplayManager.h"
#include "Vorn/DynamicBody.h"
#include "Vorn/VornObject.h"
#include "support/PieceRig.h"
#include "support/TestGame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{

using Vorn::DynamicBody;
using Vorn::RigidBody;
using Vorn::VornObject;

using BodyPtr = PieceTest::Owned<DynamicBody>;

// Fixture for a body inside a small test game. Tests set up a crate first and then pass it to
// Play, because fixing, anchoring, drag and damage scale are carried into the physics object when
// the body enters the game. Before Play there is no such object to look at.
class RigidBodyTest : public testing::Test
{
protected:
    // Registers the class before any test makes a body through Inst. A fixture is built for each
    // test, so this runs many times in one process and has to bear repetition.
    RigidBodyTest() { DynamicBody::RegClass(); }

    // A 2 by 2 crate (mass 4 at density 1) at the position, not yet in play.
    BodyPtr NewCrate(const Math::Vec2& position = Math::Vec2(0, 0))
    {
        BodyPtr body(static_cast<DynamicBody*>(DynamicBody::Inst()));
        body->SetShapeType(Vorn::ST_Rect);
        body->SetSize(Math::Vec2(2, 2));
        body->SetDensity(1.0f);
        body->SetPosition(Math::Vec3(position.x, position.y, 0));
        return body;
    }
    // Takes the body over and hands it back. The game gets a bare pointer while the caller stays
    // the owner, so the result must be kept for as long as the game is used.
    BodyPtr Play(BodyPtr body)
    {
        m_Game.AddPiece(body.get());
        return body;
    }

    // Members are destroyed in reverse order, so the game goes before the rig. Bodies held as
    // locals of a test are gone before both.
    PieceTest::PieceRig m_Rig;
    GameTest::TestGame m_Game;
};

TEST_F(RigidBodyTest, PropertiesOfAFreshBody)
{
    const auto& own = RigidBody::GetPropertyDescriptor()->GetOrdered();
    ASSERT_EQ(own.size(), 34u);
    EXPECT_STREQ(own.front()->GetName(), "GravityApplies");
    EXPECT_STREQ(own.back()->GetName(), "AutoScrollMaxVelocity");
    BodyPtr body = NewCrate();
    body->SetDensity(0.1f);
    // Made directly, because NewCrate overwrites the shape, size, density and position and so
    // would hide some defaults.
    BodyPtr fresh(static_cast<DynamicBody*>(DynamicBody::Inst()));
    EXPECT_FLOAT_EQ(fresh->GetFriction(), 200.0f);
    EXPECT_FLOAT_EQ(fresh->GetDensity(), 0.1f);
    EXPECT_FLOAT_EQ(fresh->GetLinearDrag(), 1.0f);
    EXPECT_FLOAT_EQ(fresh->GetAngularDrag(), 1.0f);
    EXPECT_FLOAT_EQ(fresh->GetBounciness(), 0.0f);
    EXPECT_TRUE(fresh->GetGravityApplies());
    EXPECT_TRUE(fresh->GetColResponseEnabled());
    // Abstract: the factory makes none.
    EXPECT_EQ(CF::ClassFactory::Inst().Create(RigidBody::StaticClassId), nullptr);
}

// A low half of 0xFFFF asks for a new group on each call. The high half 3 is kept and the low half
// counts up from 16, so the two calls give 0x00030010 and 0x00030011. The exact 16 holds only if
// nothing has drawn a group from that counter before.
TEST_F(RigidBodyTest, AGroupOfItsOwnForEachCallWithAFullLowHalf)
{
    BodyPtr body = NewCrate();
    body->SetCollisionMask(0x0003FFFF);
    const std::uint32_t first = body->GetCollisionFilter();
    const std::uint32_t second = body->GetCollisionFilter();
    EXPECT_EQ(first >> 16, 3u);
    EXPECT_EQ(first & 0xFFFFu, 16u);
    EXPECT_EQ(second & 0xFFFFu, 17u);
    // The stored mask is not replaced by the group handed out. Otherwise the second call would
    // find 16 in the low half and return it again.
    EXPECT_EQ(body->GetCollisionMask(), 0x0003FFFF);
    // A low half of 5 is a group already, so it comes back unchanged however often it is asked
    // for.
    body->SetCollisionMask(0x00030005);
    EXPECT_EQ(body->GetCollisionFilter(), 0x00030005u);
    EXPECT_EQ(body->GetCollisionFilter(), 0x00030005u);
}

TEST_F(RigidBodyTest, AFixedPiecesObjectsReportDisabledAndItIsStaticForRayCasts)
{
    BodyPtr body = NewCrate();
    // Set before the body enters play, so that its object is created fixed.
    body->SetFixed(true);
    body = Play(std::move(body));
    EXPECT_TRUE(body->GetMainObject()->IsDisabled());
    EXPECT_TRUE(body->GetMainObject()->IsFixed());
    EXPECT_TRUE(body->GetIsStaticForRaycast());
    EXPECT_TRUE(body->IsPhysicsDisabled());
}

TEST_F(RigidBodyTest, LevelStartWiresTheObjectIntoTheGame)
{
    BodyPtr body = NewCrate(Math::Vec2(3, 4));
    body->SetLinearDrag(0.9f);
    body->SetDamageScale(2.0f);
    body = Play(std::move(body));
    VornObject* main = body->GetMainObject();
    ASSERT_NE(main, nullptr);
    EXPECT_FLOAT_EQ(main->GetLinearDamping(), 0.9f);
    EXPECT_FLOAT_EQ(main->GetImpactScale(), 2.0f);
    // Entering play also installs the static filter tested below, through which the pair decides
    // whether it collides.
    EXPECT_EQ(main->GetCollideCallback(), &RigidBody::AvoidCollisionFilter);
    ASSERT_NE(main->GetShape(), nullptr);
    EXPECT_EQ(m_Game.GetWorld2D().GetShapes().size(), 1u);
    EXPECT_FLOAT_EQ(main->GetPosition().x, 3.0f);
    // Area 2 by 2 times density 1 gives 4.
    EXPECT_FLOAT_EQ(body->GetMass(), 4.0f);
    EXPECT_EQ(m_Game.GetRigidBodies().size(), 1u);
}

TEST_F(RigidBodyTest, AvoidCollisionFilter)
{
    BodyPtr a = Play(NewCrate(Math::Vec2(0, 0)));
    BodyPtr b = Play(NewCrate(Math::Vec2(5, 0)));
    b->SetId(77);
    // Owned by b but without a body or shape. It is declared after b and so destroyed before it,
    // and its owner pointer stays valid throughout.
    VornObject staticObject(nullptr, 0.0f, nullptr, &m_Game, b.get(), true);
    VornObject* objectA = a->GetMainObject();
    VornObject* objectB = b->GetMainObject();
    struct Row
    {
        const char* Name;
        VornObject* Other;
        bool DisableBoth;
        // Id the first piece avoids. 0 avoids nobody, and it also clears what the row before had
        // set.
        System::EntityId Avoided;
        bool Collides;
    };
    // The avoided id is matched for objects with a body: the same id 77 stops the pair in the
    // second row but not in the fourth, where the other object is static. Two disabled objects do
    // not collide, whoever owns them.
    const Row rows[] = {
        {"two pieces", objectB, false, 0, true},
        {"the avoided piece", objectB, false, 77, false},
        {"both disabled", objectB, true, 0, false},
        {"a static object of the avoided piece", &staticObject, false, 77, true},
        // The static object has no body, so it is disabled.
        {"a static object, both disabled", &staticObject, true, 0, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.Name);
        // The time of 1000 does not run down here, because no row calls Update.
        a->SetAvoidCollision(row.Avoided, 1000.0f);
        objectA->SetDisabled(row.DisableBoth);
        row.Other->SetDisabled(row.DisableBoth);
        EXPECT_EQ(RigidBody::AvoidCollisionFilter(objectA, row.Other, nullptr), row.Collides);
    }
}

TEST_F(RigidBodyTest, SettingAStillVelocityClearsTheForces)
{
    struct Row
    {
        float Speed;
        bool Clears;
    };
    // The two speeds lie on either side of the limit below which a velocity counts as still. The
    // force of 5 added beforehand is wiped at 0.00005 and survives at 0.001. The velocity itself
    // is stored in both rows, however small.
    for (const Row& row : {Row{0.00005f, true}, Row{0.001f, false}})
    {
        SCOPED_TRACE(row.Speed);
        BodyPtr body = Play(NewCrate());
        body->AddForce(Math::Vec2(5, 0), 0);
        body->SetLinearVelocity(Math::Vec2(row.Speed, 0), 0);
        EXPECT_FLOAT_EQ(dBodyGetForce(body->GetMainObject()->GetBody())[0], row.Clears ? 0.0f : 5.0f);
        EXPECT_FLOAT_EQ(body->GetLinearVelocity().x, row.Speed);
    }
}

TEST_F(RigidBodyTest, TeleportWithoutAngleMovesPieceAndBodiesByOneTranslation)
{
    BodyPtr body = NewCrate(Math::Vec2(1, 2));
    body->SetPosition(Math::Vec3(1, 2, 3));
    // Moves the physics body away from the piece's own position, so the test can tell a shared
    // translation from placing both at the target.
    body->SetGravityCenterOffset(Math::Vec2(0.5f, 0));
    body = Play(std::move(body));
    const dReal* before = dBodyGetPosition(body->GetMainObject()->GetBody());
    // The engine returns a pointer into the body's live state. The values are copied out now,
    // since after the teleport the same pointer would show the new position.
    const Math::Vec2 bodyBefore(before[0], before[1]);
    const Math::Vec2 target(11, 22);
    // From (1, 2) to (11, 22) is a translation of (10, 20), and the body must move by just that,
    // keeping its distance from the piece. The target has no z, so the piece keeps its 3.
    body->Teleport(&target, nullptr);
    EXPECT_FLOAT_EQ(body->GetConcatTransform().GetPosition().x, 11.0f);
    EXPECT_FLOAT_EQ(body->GetConcatTransform().GetPosition().z, 3.0f);
    const dReal* after = dBodyGetPosition(body->GetMainObject()->GetBody());
    EXPECT_NEAR(after[0] - bodyBefore.x, 10.0f, 1e-5f);
    EXPECT_NEAR(after[1] - bodyBefore.y, 20.0f, 1e-5f);
    // The sweep starts where the object now is.
    EXPECT_FLOAT_EQ(body->GetMainObject()->GetStartPosition().x, body->GetMainObject()->GetPosition().x);
}

TEST_F(RigidBodyTest, DestroyingObjects)
{
    BodyPtr body = NewCrate();
    // Anchoring gives interaction type 2. Destroying the object below takes the anchor away and
    // brings the type back to 0.
    body->SetIsAnchored(true);
    body = Play(std::move(body));
    EXPECT_EQ(body->GetInteractionType(), 2);
    body->DestroyObject(0);
    EXPECT_FALSE(body->GetIsAnchored());
    EXPECT_EQ(body->GetInteractionType(), 0);
    EXPECT_EQ(body->GetMainObject(), nullptr);
    EXPECT_TRUE(m_Game.GetWorld2D().GetShapes().empty());
    // The slot is already empty, so this second call must change nothing. CompactObjects then
    // drops empty slots from the list.
    body->DestroyObject(0);
    body->CompactObjects();
    EXPECT_TRUE(body->GetObjects().empty());
}

TEST_F(RigidBodyTest, LevelLoadFindsTheMiniLevelZone)
{
    BodyPtr body = Play(NewCrate());
    // A body that has entered play still holds -2. Only OnLevelLoaded asks the game for the zone
    // and stores the answer, here -1.
    EXPECT_EQ(body->GetMiniLevelId(), -2);
    m_Game.ZoneAt = -1;
    body->OnLevelLoaded();
    EXPECT_EQ(body->GetMiniLevelId(), -1);
}

TEST_F(RigidBodyTest, FadeOutRunsOverFiveStepsAndStopsTheBodyFromTheFirst)
{
    BodyPtr body = Play(NewCrate());
    // A positive speed fades out. The loss per step is 10 times 20 ms as 0.02 s, which is 0.2, so
    // full opacity is gone after five steps.
    body->SetFadeSpeed(10.0f);
    const float expected[] = {0.8f, 0.6f, 0.4f, 0.2f, 0.0f};
    for (int step = 0; step < 5; ++step)
    {
        SCOPED_TRACE(step);
        body->Update(20.0f);
        EXPECT_NEAR(body->GetAlpha(), expected[step], 1e-5f);
        // Checked inside the loop, from the first step on: the body must not move or collide while
        // it is still partly visible.
        EXPECT_FALSE(body->GetMainObject()->IsEnabled());
        EXPECT_TRUE(body->GetMainObject()->IsFixed());
        EXPECT_FALSE(body->GetMainObject()->IsCollisionEnabled());
    }
    // Five single-precision steps of 0.2 leave at most a rounding step, which the next step takes.
    if (body->GetFadeSpeed() != 0.0f)
        body->Update(20.0f);
    EXPECT_EQ(body->GetAlpha(), 0.0f);
    EXPECT_EQ(body->GetFadeSpeed(), 0.0f);
}

TEST_F(RigidBodyTest, FadingInEndsAtFullOpacity)
{
    BodyPtr body = Play(NewCrate());
    body->SetAlpha(0.01f);
    // A negative speed fades in, by 0.02 per step of 20 ms. From 0.01 that takes 50 steps, so 60
    // leave some to spare, and the surplus ones must keep the alpha at exactly 1.
    body->SetFadeSpeed(-1.0f);
    for (int step = 0; step < 60; ++step)
        body->Update(20.0f);
    EXPECT_EQ(body->GetAlpha(), 1.0f);
    EXPECT_EQ(body->GetFadeSpeed(), 0.0f);
    // Fading in does not stop the body.
    EXPECT_TRUE(body->GetMainObject()->IsEnabled());
}

TEST_F(RigidBodyTest, FadingInBlinksFourTimes)
{
    New3D::DX8DisplayManager* displays = New3D::DX8DisplayManager::CreateInst();
    PieceTest::Owned<Entities::Camera> camera(static_cast<Entities::Camera*>(Entities::Camera::Inst()));
    BodyPtr body = Play(NewCrate());
    body->SetAlpha(0.01f);
    body->SetFadeSpeed(-1.0f);
    int blinks = 0;
    bool shown = true;
    while (body->GetFadeSpeed() != 0.0f)
    {
        body->Update(20.0f);
        const float a = body->GetAlpha();
        body->CameraUpdate(*camera, 0);
        const float drawn = displays->GetAdditionalAlphaBlend();
        // The alpha range is cut into eighths. In even ones the body is drawn at full opacity, in
        // odd ones at its alpha: 0.13 gives 1 and is drawn faint, 0.27 gives 2 and is drawn full.
        // Once the fade has ended the body is drawn full in any case.
        const bool full = static_cast<int>(a * 8.0f) % 2 == 0 || body->GetFadeSpeed() == 0.0f;
        EXPECT_FLOAT_EQ(drawn, full ? 1.0f : a) << a;
        // Counts a change from full to faint, not each faint step. The odd eighths 1, 3, 5 and 7
        // give the four blinks, and a step of 0.02 is too small to jump over one of them.
        blinks += shown && !full ? 1 : 0;
        shown = full;
        body->EndCameraUpdate(*camera, 0);
        // The blend is a shared setting of the display manager, so it has to be back at 1 before
        // anything else is drawn.
        EXPECT_EQ(displays->GetAdditionalAlphaBlend(), 1.0f);
    }
    EXPECT_EQ(blinks, 4);
}

TEST_F(RigidBodyTest, TheRotationConstraintTurnsTheShorterWay)
{
    struct Row
    {
        float Ratio;
        float Expected;
    };
    // From the body's 3 back to the anchor's -3 is -6, more than half a turn. Adding a full turn
    // gives about 0.283 the other way, and a ratio of 2 makes that an angular velocity of about
    // 0.566. With ratio 0 the constraint is off and the 0.7 set below stays.
    for (const Row& row : {Row{0.0f, 0.7f}, Row{2.0f, 2.0f * (-6.0f + 6.2831853f)}})
    {
        SCOPED_TRACE(row.Ratio);
        // A piece turned so that its body starts at -3.
        BodyPtr body = NewCrate();
        Math::Mat4 transform;
        transform.SetVector(0, Math::Vec3(std::cos(-3.0f), std::sin(-3.0f), 0));
        transform.SetVector(1, Math::Vec3(-std::sin(-3.0f), std::cos(-3.0f), 0));
        body->SetTransform(transform);
        body->SetAnchorConstraintRotationRatio(row.Ratio);
        body = Play(std::move(body));
        EXPECT_NEAR(body->GetAngle(), -3.0f, 1e-5f);
        // The anchor rotation is the angle the body had on entering play, so the later turn to 3
        // opens a gap between the two.
        EXPECT_NEAR(body->GetAnchorRotation(), -3.0f, 1e-5f);
        Math::Mat4 turned;
        turned.SetVector(0, Math::Vec3(std::cos(3.0f), std::sin(3.0f), 0));
        turned.SetVector(1, Math::Vec3(-std::sin(3.0f), std::cos(3.0f), 0));
        // Turns the physics object alone. The anchor rotation keeps its -3.
        body->GetMainObject()->SetTransform(turned);
        body->GetMainObject()->SetAngularVelocity(0.7f);
        body->Update(20.0f);
        EXPECT_NEAR(body->GetAngularVelocity(), row.Expected, 1e-4f);
    }
}

// The time runs down by 20 ms a step: after 24 steps 480 ms have passed and the piece is still
// avoided, and the 25th reaches 500 and sets the id to 0.
TEST_F(RigidBodyTest, TheAvoidedPieceIsForgottenOnThe25thStepOf500Ms)
{
    BodyPtr body = Play(NewCrate());
    body->SetAvoidCollision(9, 500.0f);
    for (int step = 1; step <= 25; ++step)
    {
        body->Update(20.0f);
        EXPECT_EQ(body->GetAvoidEntity(), step < 25 ? 9u : 0u) << step;
    }
}

TEST_F(RigidBodyTest, FeedTransformFollowsTheMainObjectKeepingZ)
{
    BodyPtr body = NewCrate(Math::Vec2(1, 1));
    body->SetPosition(Math::Vec3(1, 1, 4));
    body = Play(std::move(body));
    // Moves the object and not the piece. FeedTransform copies x and y across, and z stays at 4
    // because the object lives in the plane.
    body->GetMainObject()->SetPosition(Math::Vec2(6, 7));
    body->FeedTransform();
    EXPECT_FLOAT_EQ(body->GetTransform().GetPosition().x, 6.0f);
    EXPECT_FLOAT_EQ(body->GetTransform().GetPosition().y, 7.0f);
    EXPECT_FLOAT_EQ(body->GetTransform().GetPosition().z, 4.0f);
}

// ---- drag

struct DragRow
{
    const char* Name;
    Math::Vec2 Target;
    Math::Vec2 Movement;
    // Negative means no limit. The cap applies to the whole force, after the mass is multiplied
    // in.
    float MaxForce;
    // Per unit of mass, before the cap.
    Math::Vec2 ExpectedPerMass;
    // When set, the length and the direction are compared instead of the components.
    float ExpectedLength; // 0: no cap
};

// At rest, level gravity (0, -40) cancelled: +40 m in y.
const DragRow DragRows[] = {
    {"twenty units away pulls with the distance capped at ten", {20, 0}, {0, 0}, -1.0f, {2200, 40}, 0.0f},
    {"at the target only the cursor's motion counts, at a fifth", {0, 0}, {1, 0}, -1.0f, {44, 40}, 0.0f},
    {"a force limit caps the magnitude", {20, 0}, {0, 0}, 500.0f, {2200, 40}, 500.0f},
};

// The expected pull is 220 per unit of distance and mass: 20 units count as 10 and give 2200, and
// a cursor motion of 1 counts as 0.2 and gives 44. The crate's mass of 4 turns the first row into
// a force of (8800, 160).
TEST_F(RigidBodyTest, DragForceIsASpringTowardTheTargetThatCancelsGravity)
{
    for (const DragRow& row : DragRows)
    {
        SCOPED_TRACE(row.Name);
        BodyPtr body = NewCrate();
        body->SetIsAnchored(true);
        body->SetMaxForce(row.MaxForce);
        body->SetGravityApplies(false);
        body = Play(std::move(body));
        const float m = body->GetMainObject()->GetMass();
        const Math::Vec2 force = body->ComputeDragMove(row.Target, row.Movement, Math::Vec2(0, 0));
        if (row.ExpectedLength > 0.0f)
        {
            EXPECT_NEAR(force.Length(), row.ExpectedLength, 1e-3f);
            // The dot product of two unit vectors is 1 when they point the same way, so the cap
            // must shorten the force of about 8800 to 500 without turning it.
            EXPECT_NEAR(force.Normalized().Dot(row.ExpectedPerMass.Normalized()), 1.0f, 1e-5f);
        }
        else
        {
            EXPECT_NEAR(force.x, row.ExpectedPerMass.x * m, 1e-2f);
            EXPECT_NEAR(force.y, row.ExpectedPerMass.y * m, 1e-2f);
        }
        // The force is also applied to the body, not just returned. No step has run since the body
        // entered play, so its accumulator holds this force alone.
        EXPECT_NEAR(dBodyGetForce(body->GetMainObject()->GetBody())[0], force.x, 1e-2f);
    }
}

TEST_F(RigidBodyTest, InteractionAndGrabPoint)
{
    BodyPtr body = NewCrate(Math::Vec2(2, 3));
    EXPECT_EQ(body->GetInteractionType(), 0);
    body->SetIsAnchored(true);
    body->SetAnchorOffset(Math::Vec3(1, 0, 0));
    body = Play(std::move(body));
    EXPECT_EQ(body->GetInteractionType(), 2);
    // The result fits the position less the anchor offset: (2, 3) minus (1, 0) is (1, 3).
    const Math::Vec3 grab = body->GetGrabOffset();
    EXPECT_FLOAT_EQ(grab.x, 1.0f);
    EXPECT_FLOAT_EQ(grab.y, 3.0f);
    // Releasing a grab that never was changes nothing.
    body->OnGrabReleased();
    EXPECT_EQ(body->GetGrabCursor(), -1);
}

} // namespace
