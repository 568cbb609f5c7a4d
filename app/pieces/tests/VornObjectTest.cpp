/*
 * Checks the game object that ties a flat geometry to an ODE body. The tests set velocities, flags
 * or transforms on the object or straight on its body, mostly run one Update of 20 milliseconds,
 * and read the result back from both sides. No test steps the physics world, so changes in a body
 * come from the object's own methods. The fixture's game owns the world and outlives the objects
 * the tests create.
 */
#include "Flatland/Geometry.h"
#include "Vorn/VornObject.h"
#include "support/TestGame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{

using Vorn::VornObject;

class VornObjectTest : public testing::Test
{
protected:
    // A unit circle (mass = density) at the position, with a body unless told otherwise.
    std::unique_ptr<VornObject> NewObject(const Math::Vec2& position = Math::Vec2(0, 0), bool withBody = true)
    {
        // Without a body the object has only its geometry, the case AnObjectWithoutBodyIsDisabled
        // needs.
        dBodyID body = withBody ? m_Game.GetPhysicsWorld().CreateBody() : nullptr;
        return std::make_unique<VornObject>(new Flatland::Circle(position, 1.0f), 0.0f, body, &m_Game,
                                            nullptr, false);
    }
    static void SetVelocity(VornObject& object, float x, float y, float z = 0.0f)
    {
        // Writes to the body directly, so the object's velocity history is not restarted as it
        // would be by SetLinearVelocity.
        dBodySetLinearVel(object.GetBody(), x, y, z);
    }

    GameTest::TestGame m_Game;
};

TEST_F(VornObjectTest, AverageIsTheMeanOfTheLastFourMeasuredVelocities)
{
    auto object = NewObject();
    object->SetVelocityHistory(true);
    const float xs[] = {1, 2, 3, 4, 5};
    // Until four samples exist the mean is taken over those present: (1 + 2) / 2 = 1.5. The fifth
    // pushes out the first: (2 + 3 + 4 + 5) / 4 = 3.5.
    const float expected[] = {1, 1.5f, 2, 2.5f, 3.5f};
    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(i);
        SetVelocity(*object, xs[i], 0);
        object->Update(20.0f);
        EXPECT_FLOAT_EQ(object->GetAverageVelocity().x, expected[i]);
    }
}

TEST_F(VornObjectTest, SettingTheVelocityRestartsTheHistoryFromItsValue)
{
    struct Row
    {
        const char* Name;
        bool WithValue;
        float ExpectedAverage;
    };
    // Without a history value only the 4 measured by the next Update counts. With it the history
    // begins at 2, giving (2 + 4) / 2 = 3. Had 10 and 20 been kept, both averages would be far
    // higher.
    const Row rows[] = {{"no history value", false, 4.0f}, {"history value 2", true, 3.0f}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.Name);
        auto object = NewObject();
        object->SetVelocityHistory(true);
        for (float x : {10.0f, 20.0f})
        {
            SetVelocity(*object, x, 0);
            object->Update(20.0f);
        }
        const Math::Vec2 value(2.0f, 0.0f);
        object->SetLinearVelocity(Math::Vec2(4.0f, 0.0f), row.WithValue ? &value : nullptr);
        object->Update(20.0f);
        EXPECT_FLOAT_EQ(object->GetAverageVelocity().x, row.ExpectedAverage);
    }
}

TEST_F(VornObjectTest, LinearDampingOtherThanOneScalesWakesAndEmptiesTheHistory)
{
    struct Row
    {
        float Damping;
        Math::Vec3 Expected;
        bool Wakes;
    };
    // A damping of exactly 1 leaves the body untouched, z velocity and sleep included. With 0.99
    // the plane velocity is scaled, 2 to 1.98 and 4 to 3.96, while z is set to 0 rather than
    // scaled.
    const Row rows[] = {{1.0f, {2, 4, 1}, false}, {0.99f, {1.98f, 3.96f, 0}, true}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.Damping);
        auto object = NewObject();
        object->SetVelocityHistory(true);
        object->SetLinearDamping(row.Damping);
        SetVelocity(*object, 2, 4, 1);
        // The body is put to sleep so that waking it shows as an effect of the damping.
        object->SetEnabled(false);
        object->Update(20.0f);
        const dReal* v = dBodyGetLinearVel(object->GetBody());
        EXPECT_FLOAT_EQ(v[0], row.Expected.x);
        EXPECT_FLOAT_EQ(v[1], row.Expected.y);
        EXPECT_FLOAT_EQ(v[2], row.Expected.z);
        EXPECT_EQ(object->IsEnabled(), row.Wakes);
        EXPECT_EQ(object->GetHistoryCount(), row.Wakes ? 0u : 1u);
        // The average was taken before the damping.
        EXPECT_FLOAT_EQ(object->GetAverageVelocity().x, 2.0f);
    }
}

TEST_F(VornObjectTest, AngularDampingScalesTheSpin)
{
    auto object = NewObject();
    object->SetAngularDamping(0.5f);
    object->SetAngularVelocity(3.0f);
    object->Update(20.0f);
    EXPECT_FLOAT_EQ(object->GetAngularVelocity(), 1.5f);
}

TEST_F(VornObjectTest, FixingTwiceMakesOneJointAndUnfixingAFreeObjectKeepsItsMass)
{
    auto object = NewObject();
    object->SetDensity(2.0f);
    // Releasing an object that was never fixed must not disturb its mass of 2, density 2 on the
    // unit circle.
    object->SetFixed(false);
    EXPECT_FLOAT_EQ(object->GetMass(), 2.0f);
    object->SetFixed(true);
    object->SetFixed(true);
    EXPECT_EQ(dBodyGetNumJoints(object->GetBody()), 1);
    dMass mass;
    dBodyGetMass(object->GetBody(), &mass);
    // A fixed object's body carries this very large mass, which is read from ODE here because it
    // is the body's value that changes. Releasing the object restores the 2 that comes from the
    // density.
    EXPECT_FLOAT_EQ(mass.mass, 1e8f);
    object->SetFixed(false);
    EXPECT_EQ(dBodyGetNumJoints(object->GetBody()), 0);
    dBodyGetMass(object->GetBody(), &mass);
    EXPECT_FLOAT_EQ(mass.mass, 2.0f);
    // Inactive: asleep and pinned.
    object->SetActive(false);
    EXPECT_FALSE(object->IsEnabled());
    EXPECT_TRUE(object->IsFixed());
}

TEST_F(VornObjectTest, AnObjectWithoutBodyIsDisabled)
{
    auto bodiless = NewObject(Math::Vec2(0, 0), false);
    EXPECT_TRUE(bodiless->IsDisabled());
    auto bodied = NewObject();
    EXPECT_FALSE(bodied->IsDisabled());
    // An object that has a body can still be disabled by the flag alone.
    bodied->SetDisabled(true);
    EXPECT_TRUE(bodied->IsDisabled());
}

TEST_F(VornObjectTest, ImpactMeasuresTheFirstObjectsBlowAndIsNotANumberTheOtherWayRound)
{
    auto moving = NewObject(Math::Vec2(0, 0));
    // Two unit circles with centres 5 apart do not touch, so the impact is worked out without any
    // contact.
    auto resting = NewObject(Math::Vec2(5, 0));
    moving->SetDensity(2.0f);
    resting->SetDensity(2.0f);
    SetVelocity(*moving, 10, 0);
    EXPECT_NEAR(VornObject::ComputeImpact(moving.get(), resting.get()), 0.8f, 1e-6f);
    // The order of the arguments matters: with the resting object first the result is NaN, not
    // zero or a negative number. Callers must compare so that a false result means no impact, as
    // the check below does.
    const float swapped = VornObject::ComputeImpact(resting.get(), moving.get());
    EXPECT_TRUE(std::isnan(swapped));
    // Every threshold test fails on it.
    EXPECT_FALSE(0.0f < swapped);
    // The scale of the first object multiplies the result, 0.8 * 2 = 1.6.
    moving->SetImpactScale(2.0f);
    EXPECT_NEAR(VornObject::ComputeImpact(moving.get(), resting.get()), 1.6f, 1e-6f);
}

TEST_F(VornObjectTest, SetPositionKeepsTheBodysHeightAndSetTransformFlattensIt)
{
    auto object = NewObject();
    // The height is set on the body directly, since the object's own position has only x and y.
    dBodySetPosition(object->GetBody(), 0, 0, 3);
    object->SetPosition(Math::Vec2(1, 2));
    const dReal* p = dBodyGetPosition(object->GetBody());
    EXPECT_FLOAT_EQ(p[0], 1.0f);
    EXPECT_FLOAT_EQ(p[2], 3.0f);
    Math::Mat4 m;
    // The matrix carries a height of 7, which SetTransform drops: the body ends at z = 0, neither
    // at 7 nor at its former 3.
    m.SetPosition(Math::Vec3(4, 5, 7));
    object->SetTransform(m);
    p = dBodyGetPosition(object->GetBody());
    EXPECT_FLOAT_EQ(p[0], 4.0f);
    EXPECT_FLOAT_EQ(p[2], 0.0f);
}

TEST_F(VornObjectTest, SetTransformKeepsTheBodyOffsetInTheNewFrame)
{
    auto object = NewObject();
    // The offset is held in the object's own frame, so it turns with the object.
    object->SetBodyOffset(Math::Vec2(1, 0));
    // A quarter turn about z with translation (5, 5, 0).
    Math::Mat4 m;
    m.SetVector(0, Math::Vec3(0, 1, 0));
    m.SetVector(1, Math::Vec3(-1, 0, 0));
    m.SetPosition(Math::Vec3(5, 5, 0));
    object->SetTransform(m);
    EXPECT_FLOAT_EQ(object->GetPosition().x, 5.0f);
    EXPECT_FLOAT_EQ(object->GetPosition().y, 5.0f);
    EXPECT_NEAR(object->GetGeometry()->GetDirection().x, 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(object->GetGeometry()->GetDirection().y, 1.0f);
    const dReal* p = dBodyGetPosition(object->GetBody());
    // The turn takes the offset (1, 0) to (0, 1), which puts the body at (5, 5) + (0, 1) = (5, 6),
    // while the object itself stays at (5, 5).
    EXPECT_NEAR(p[0], 5.0f, 1e-5f);
    EXPECT_NEAR(p[1], 6.0f, 1e-5f);
    EXPECT_NEAR(object->GetAngle(), static_cast<float>(M_PI / 2), 1e-6f);
    // The body transform with the offset taken out gives the object's frame back.
    const Math::Mat4 back = object->GetBodyTransform();
    // Row 3 of the matrix holds the translation.
    EXPECT_NEAR(back(3, 0), 5.0f, 1e-5f);
    EXPECT_NEAR(back(3, 1), 5.0f, 1e-5f);
}

TEST_F(VornObjectTest, ForcesWakeTheBodyAndSpinDoesNot)
{
    auto object = NewObject();
    object->SetEnabled(false);
    object->SetAngularVelocity(1.0f);
    EXPECT_FALSE(object->IsEnabled());
    object->AddForce(Math::Vec2(1, 0));
    EXPECT_TRUE(object->IsEnabled());
    // ODE gathers forces until the world is stepped, so the force can still be read here and
    // cleared below.
    EXPECT_FLOAT_EQ(dBodyGetForce(object->GetBody())[0], 1.0f);
    object->ClearForce();
    EXPECT_FLOAT_EQ(dBodyGetForce(object->GetBody())[0], 0.0f);
}

TEST_F(VornObjectTest, CollideAndResponseFiltersAskTheirPredicates)
{
    auto object = NewObject();
    auto other = NewObject(Math::Vec2(3, 0));
    // The lambda captures nothing and so counts in a static. The reset on the next line matters
    // when the test runs more than once in a process.
    static int asked = 0;
    asked = 0;
    object->SetCollideCallback(
        [](VornObject*, Flatland::Object*, void* context)
        {
            ++asked;
            return context != nullptr;
        },
        nullptr);
    // The null context makes the predicate refuse, and the count shows that it was asked once.
    EXPECT_FALSE(object->CanCollideWith(other.get()));
    EXPECT_EQ(asked, 1);
    object->SetCollides(false);
    EXPECT_FALSE(object->CanCollideWith(other.get()));
    // With collisions switched off the answer comes before the predicate, so the count stays at 1.
    // The response filter is separate and still says yes until it is switched off itself.
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(object->RespondsTo(other.get()));
    object->SetRespondsToContacts(false);
    EXPECT_FALSE(object->RespondsTo(other.get()));
}

} // namespace
