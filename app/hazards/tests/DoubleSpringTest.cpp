// Double springs: the two band laws, the bands' forces on a body in play, fixed anchors, carrying only at
// short steps, the camera's point of interest while held, and a missing attach offset.
#include "Entities/EntitiesManager.h"
#include "TestSupport/LogCapture.h"
#include "Vorn/DoubleSpring.h"
#include "Vorn/VornObject.h"
#include "support/HazardScene.h"
#include "support/LevelPlay.h"

#include <gtest/gtest.h>
#include <ode/ode.h>

namespace DoubleSpringTests
{

using Vorn::DoubleSpring;

constexpr System::EntityId Spring = 0x4A2E0001;
constexpr System::EntityId Crate = 0x4A2E0002;
// The tests compute expected anchors from this spot: an anchor is the placed position plus its
// offset.
const Math::Vec2 Placed(-40.0f, 10.0f);

DoubleSpring& Find()
{
    return *static_cast<DoubleSpring*>(Entities::EntitiesManager::Inst().QueryEntity(Spring));
}

// Each point on the body is paired by index with an offset, and the offset fixes the world end of
// that band. Lists of different length are allowed, and the last test depends on that.
DoubleSpring& AddSpring(GameTest::LevelBuilder& builder, std::initializer_list<Math::Vec2> points,
                        std::initializer_list<Math::Vec2> offsets, bool gravity)
{
    auto* spring = static_cast<DoubleSpring*>(DoubleSpring::Inst());
    spring->SetShapeType(Vorn::ST_Rect);
    spring->SetSize(Math::Vec2(8.0f, 1.0f));
    spring->SetDensity(5.0f);
    // A random shift would spoil the exact anchors and forces that the tests expect.
    spring->SetAddRandomPosition(false);
    spring->SetInView(true);
    spring->SetGravityApplies(gravity);
    spring->SetCollisionMask(GameTest::LevelBuilder::BodyMask(Spring));
    // The vector given to the constructor is not an element: one appended point gives one band.
    // The same goes for the anchors below.
    CF::ArrayOfVec2s attach(Math::Vec2(0.0f, 0.0f));
    for (const Math::Vec2& point : points)
        attach.Append(point);
    spring->SetAttachPoints(attach);
    CF::ArrayOfVec2s anchors(Math::Vec2(0.0f, 0.0f));
    for (const Math::Vec2& offset : offsets)
        anchors.Append(offset);
    spring->SetAttachOffsets(anchors);
    builder.AddPiece(spring, Spring, Placed);
    return *spring;
}

class DoubleSpringTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_Scene.Ok()); }

    void Play(void (*extras)(GameTest::LevelBuilder&))
    {
        HazardTest::SetExtras(extras);
        m_Play = std::make_unique<GameTest::LevelPlay>(m_Scene.Rig(), &HazardTest::BuildWithExtras);
        m_Play->Play();
    }

    void TearDown() override
    {
        if (m_Play)
            m_Play->Stop();
    }

    HazardTest::HazardScene m_Scene;
    std::unique_ptr<GameTest::LevelPlay> m_Play;
    // Part of the fixture, so it is already listening while the level is built and started.
    TestSupport::LogCapture m_Log;
};

TEST_F(DoubleSpringTest, TheHeldPullIsWeakerBelowAStretchOf81AndNoneAtZero)
{
    auto* spring = static_cast<DoubleSpring*>(DoubleSpring::Inst());
    // Released, the pull is 5000 times the stretch: 50000 at 10. Held, it is 5000 * (stretch /
    // 9)^2: about 6172.84 at 10. At 81 the held law gives 5000 * 81 = 405000, the same as the
    // released one, so the two meet there without a jump.
    const struct
    {
        float Stretch;
        bool Released;
        float Pull;
    } rows[] = {
        {10.0f, true, 50000.0f},  {10.0f, false, 5000.0f * (10.0f / 9.0f) * (10.0f / 9.0f)},
        {81.0f, true, 405000.0f}, {81.0f, false, 405000.0f},
        {0.0f, false, 0.0f},      {0.0f, true, 0.0f},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.Stretch << (row.Released ? " released" : " held"));
        const Math::Vec2 pull =
            spring->ComputeBandForce(Math::Vec2(row.Stretch, 0.0f), Math::Vec2(0.0f, 0.0f), row.Released);
        // The tolerance grows with the pull, a thousandth of it, and the added 1 keeps it above
        // zero for the rows that expect no pull.
        EXPECT_NEAR(pull.x, row.Pull, 1e-3f * (row.Pull + 1.0f));
        EXPECT_EQ(pull.y, 0.0f);
    }
    // No stretch but a speed of 1 leaves the damping alone: -0.04 * 5000 = -200.
    const Math::Vec2 damped = spring->ComputeBandForce(Math::Vec2(0.0f, 0.0f), Math::Vec2(1.0f, 0.0f), false);
    EXPECT_FLOAT_EQ(damped.x, -0.04f * 5000.0f) << "a held band of no stretch keeps its damping";
    EXPECT_NEAR(6173.0f, 5000.0f * (10.0f / 9.0f) * (10.0f / 9.0f), 0.5f);
    spring->Destruct(true);
}

// One band at the body's centre and no gravity, so the force read from the body is the band's
// alone and turns nothing.
void AddOneBand(GameTest::LevelBuilder& builder)
{
    AddSpring(builder, {Math::Vec2(0.0f, 0.0f)}, {Math::Vec2(0.0f, 0.0f)}, false);
}

TEST_F(DoubleSpringTest, ABodyTenUnitsFromItsAnchorIsPulledByTheLawOfItsHold)
{
    Play(&AddOneBand);
    DoubleSpring& spring = Find();
    ASSERT_EQ(spring.GetBands().size(), 1u);
    EXPECT_EQ(spring.GetBands()[0].Anchor, Placed);
    for (bool held : {false, true})
    {
        SCOPED_TRACE(held ? "held" : "released");
        const Math::Vec2 moved = Placed + Math::Vec2(10.0f, 0.0f);
        spring.Teleport(&moved, nullptr);
        // At rest there is no damping, so the force is the pull by itself.
        spring.GetMainObject()->SetLinearVelocity(Math::Vec2(0.0f, 0.0f));
        spring.SetGrabbed(held);
        // Updates the spring alone instead of stepping the level, because ODE clears a body's
        // accumulated force after a world step and nothing would be left to read.
        spring.Update(GameTest::LevelPlay::StepMs);
        const dReal* force = dBodyGetForce(spring.GetMainObject()->GetBody());
        // The body is 10 to the right of its anchor, so the pull is negative, with the sizes given
        // by the two laws at a stretch of 10.
        EXPECT_NEAR(force[0], held ? -6172.84f : -50000.0f, 1.0f);
        EXPECT_NEAR(force[1], 0.0f, 1.0f);
        // Forces add up on the body. Left in place, the released pull would make the second round
        // read about -56173 instead of -6172.84.
        spring.GetMainObject()->ClearForce();
        EXPECT_EQ(spring.GetBands()[0].Anchor, Placed) << "the anchor stays where it was fixed";
    }
    spring.SetGrabbed(false);
}

TEST_F(DoubleSpringTest, ThrownBodiesComeBackToTheirAnchors)
{
    Play(
        [](GameTest::LevelBuilder& builder)
        {
            AddSpring(builder, {Math::Vec2(-4.0f, 0.0f), Math::Vec2(4.0f, 0.0f)},
                      {Math::Vec2(-4.0f, 0.0f), Math::Vec2(4.0f, 0.0f)}, true);
        });
    DoubleSpring& spring = Find();
    const Math::Vec2 moved = Placed + Math::Vec2(0.0f, -3.0f);
    spring.Teleport(&moved, nullptr);
    // 150 steps are 3 seconds, long enough for the damping to settle the body after it was moved 3
    // down.
    m_Play->Steps(150);
    ASSERT_EQ(spring.GetBands().size(), 2u);
    // The anchors must come from the placed position, not from where the body was moved to.
    EXPECT_EQ(spring.GetBands()[0].Anchor, Placed + Math::Vec2(-4.0f, 0.0f));
    EXPECT_EQ(spring.GetBands()[1].Anchor, Placed + Math::Vec2(4.0f, 0.0f));
    const Math::Vec3 origin = spring.GetBodyOrigin();
    EXPECT_NEAR(origin.x, Placed.x, 0.2f);
    EXPECT_NEAR(origin.y, Placed.y, 0.2f) << "gravity sags it by m g / (2 Ks) only";
}

void AddSpringWithACrate(GameTest::LevelBuilder& builder)
{
    AddSpring(builder, {Math::Vec2(-4.0f, 0.0f), Math::Vec2(4.0f, 0.0f)},
              {Math::Vec2(-4.0f, 0.0f), Math::Vec2(4.0f, 0.0f)}, true);
    // The centres are 1.05 apart and the half heights add up to 1, so the crate starts 0.05 above
    // the body and lands on it by gravity.
    builder.AddCrate(Crate, Placed + Math::Vec2(0.0f, 1.05f), Math::Vec2(1.0f, 1.0f));
}

TEST_F(DoubleSpringTest, APieceOnTheBodyIsCarriedOnlyAtStepsShorterThanFiveMilliseconds)
{
    Play(&AddSpringWithACrate);
    bool carried = false;
    for (int k = 0; k < 40; ++k)
    {
        m_Play->Step(4.0f);
        // The contact need not last, so a single step in which the body remembers the crate is
        // enough.
        carried = carried || Find().GetTouching().Contains(Crate);
    }
    EXPECT_TRUE(carried) << "at 4 ms the crate landing on the body is still remembered for the carrying pass";
    for (int k = 0; k < 10; ++k)
    {
        // The same level goes on with the crate, so the longer step is what changes: it outlasts
        // the time an entry is kept.
        m_Play->Step(20.0f);
        EXPECT_TRUE(Find().GetTouching().GetEntries().empty()) << "at 20 ms every entry has run out";
    }
}

TEST_F(DoubleSpringTest, HoldingTheBodyTakesOnePointOfInterestAndLettingGoGivesItBack)
{
    Play(&AddOneBand);
    DoubleSpring& spring = Find();
    EXPECT_EQ(spring.GetPointOfInterest().GetHandle(), nullptr);
    spring.SetGrabbed(true);
    // The point is checked after a step, since holding by itself only sets the state that the
    // spring's update acts on.
    m_Play->Step();
    Vorn::PointOfInterest* taken = spring.GetPointOfInterest().GetHandle();
    ASSERT_NE(taken, nullptr);
    m_Play->Steps(3);
    // The same handle after three more steps shows that the update does not take a new point each
    // time.
    EXPECT_EQ(spring.GetPointOfInterest().GetHandle(), taken) << "one point while held";
    spring.SetGrabbed(false);
    m_Play->Step();
    EXPECT_EQ(spring.GetPointOfInterest().GetHandle(), nullptr);
}

TEST_F(DoubleSpringTest, AnAttachPointWithoutAnOffsetHasNoBandAndIsReportedOnce)
{
    Play(
        [](GameTest::LevelBuilder& builder) {
            AddSpring(builder, {Math::Vec2(-4.0f, 0.0f), Math::Vec2(4.0f, 0.0f)}, {Math::Vec2(-4.0f, 0.0f)},
                      false);
        });
    // Several steps are needed to show that the warning is not repeated with every update.
    m_Play->Steps(3);
    // The second point has no partner in the offsets, so it is left out and the first keeps its
    // band.
    EXPECT_EQ(Find().GetBands().size(), 1u);
    EXPECT_EQ(m_Log.Count("WARNING> Double spring " + std::to_string(Spring) +
                          " has 2 attach points but 1 attach offsets\n"),
              1);
}

} // namespace DoubleSpringTests
