// Aiming a canon in play on the level kit: the aim's steps of 22.5 degrees, the tilt of the held cursor and
// its threshold, the tilt reading across the seam, a fixed canon, the trajectory arrow's points and when it
// is drawn.
#include "Entities/EntitiesManager.h"
#include "Math/Constants.h"
#include "Math/Mat4.h"
#include "Vorn/Canon.h"
#include "Vorn/Game.h"
#include "Vorn/LevelContext.h"
#include "Vorn/LevelProperties.h"
#include "support/HazardModels.h"
#include "support/HazardScene.h"
#include "support/LevelBuilder.h"
#include "support/LevelPlay.h"
#include "support/TestPage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace CanonAimingTests
{

using Vorn::Canon;

constexpr System::EntityId AimedId = 0x4C0B0001;
const Math::Vec2 Spot(-40.0f, 30.0f);
constexpr float Eighth = 0.3926991f; // pi / 8

// The tilt of a controller rolled by `roll` radians from rest.
Math::Vec4 Rolled(float roll)
{
    // The length is 9.8 at any roll and z stays 0, so the reading counts as plain gravity and not
    // as a shake. Roll 0 gives (0, 9.8, 0).
    return Math::Vec4(9.8f * std::sin(roll), 9.8f * std::cos(roll), 0.0f, 0.0f);
}

// Every vertex written into the batch between Begin and Count, probed with empty reservations.
class VertexProbe
{
public:
    // Counts by the distance between two write positions. The batch must not be reset between
    // Begin and Count, since both pointers have to lie in the same run of vertices.
    explicit VertexProbe(Vorn::LitDrawBatch& batch) : m_Batch(batch) {}
    void Begin() { m_First = Probe(); }
    long Count() { return Probe() - m_First; }

private:
    New3D::DXDefaultVertices::Lit* Probe()
    {
        std::uint16_t* indices = nullptr;
        return m_Batch.AddPrimitives(0x7E57, 0, &Math::Mat4::Identity, New3D::PrimitiveType::PointList, 0,
                                     &indices, false);
    }
    Vorn::LitDrawBatch& m_Batch;
    New3D::DXDefaultVertices::Lit* m_First = nullptr;
};

// Plays a level with one fixed canon and puts its own vertex batch into the level context, so that
// the arrow's vertices can be counted apart from other drawing.
class CanonAimingTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Scene.Ok());
        Math::Mat4 mouth = Math::Mat4::Identity;
        // Places the ARRO helper 7 units along the model's x axis.
        mouth.SetPosition(Math::Vec3(7.0f, 0.0f, 0.0f));
        HazardTest::WriteTaggedModel(m_Scene.Rig().Meshes(), "aimcanon", {System::FourCC("BODY")},
                                     {{System::FourCC("ARRO"), mouth}});
        Vorn::LevelContext& context = m_Scene.Rig().Page().GetContext();
        m_SavedBatch = context.LitBatch;
        context.LitBatch = &m_Batch;
    }
    void TearDown() override
    {
        if (m_Play)
            m_Play->Stop();
        // The context outlives m_Batch's use here, so it must get its old batch back before the
        // fixture's own one is destroyed. The level is stopped first.
        m_Scene.Rig().Page().GetContext().LitBatch = m_SavedBatch;
    }

    Canon& Play(float angle, bool controllable)
    {
        // The lambda captures nothing, so angle and setting pass through statics. They are
        // assigned on every call because their initialisers run only once.
        static float s_Angle = 0.0f;
        static bool s_Controllable = false;
        s_Angle = angle;
        s_Controllable = controllable;
        HazardTest::SetExtras(
            [](GameTest::LevelBuilder& builder)
            {
                auto* canon = static_cast<Canon*>(Canon::Inst());
                canon->SetModel(System::TString("aimcanon"));
                canon->SetShapeType(Vorn::ST_Rect);
                canon->SetSize(Math::Vec2(8.0f, 6.0f));
                canon->SetFixed(true);
                canon->SetGravityApplies(false);
                canon->SetCanonAngle(s_Angle);
                canon->SetAngleCanBeChanged(s_Controllable);
                canon->SetCollisionMask(GameTest::LevelBuilder::BodyMask(AimedId));
                builder.AddPiece(canon, AimedId, Spot);
            });
        m_Play = std::make_unique<GameTest::LevelPlay>(m_Scene.Rig(), &HazardTest::BuildWithExtras);
        m_Play->Play();
        // No step has been taken yet, so the canon's first update is left to the test.
        return *static_cast<Canon*>(Entities::EntitiesManager::Inst().QueryEntity(AimedId));
    }
    // One step with cursor 0's controller at `tilt`.
    void StepTilted(const Math::Vec4& tilt)
    {
        m_Play->Game().SetCursorAcceleration(0, tilt.x, tilt.y, tilt.z, tilt.w);
        m_Play->Step();
    }
    long ArrowVertices(Canon& canon, unsigned flags)
    {
        // Emptied before the probe begins: a reset between the two readings would make their
        // difference meaningless.
        m_Batch.Reset();
        VertexProbe probe(m_Batch);
        probe.Begin();
        canon.CameraUpdate(m_Scene.Rig().Camera(), flags);
        return probe.Count();
    }

    HazardTest::HazardScene m_Scene;
    std::unique_ptr<GameTest::LevelPlay> m_Play;
    Vorn::LitDrawBatch m_Batch{4000, 8, 12000};
    Vorn::LitDrawBatch* m_SavedBatch = nullptr;
};

TEST_F(CanonAimingTest, AControllableCanonTurnsToTheNearestStepInItsFirstUpdate)
{
    Canon& canon = Play(0.3f, true);
    EXPECT_EQ(canon.GetInteractionType(), 3);
    m_Play->Step();
    // 0.3 / 0.3927 is 0.76, which rounds to one step of 22.5 degrees.
    EXPECT_FLOAT_EQ(canon.GetCanonAngle(), Eighth);
    EXPECT_FLOAT_EQ(canon.GetAimTarget(), Eighth);
    EXPECT_TRUE(canon.GetIsAnchored());
    // Its shots now leave 22.5 degrees above its -x axis.
    EXPECT_NEAR(canon.GetLaunchVelocity().x, -100.0f * std::cos(Eighth), 1e-3f);
    // With a force of 100 the launch velocity is about (-92.4, 38.3).
    EXPECT_NEAR(canon.GetLaunchVelocity().y, 100.0f * std::sin(Eighth), 1e-3f);
}

TEST_F(CanonAimingTest, AFixedCanonIsNotTakenAndKeepsItsAngle)
{
    Canon& canon = Play(0.3f, false);
    EXPECT_EQ(canon.GetInteractionType(), 0);
    m_Play->Steps(10);
    // 0.3 is not a multiple of the step, so any snapping would show here.
    EXPECT_FLOAT_EQ(canon.GetCanonAngle(), 0.3f);
    EXPECT_FALSE(canon.GetIsAnchored());
}

// The threshold lies between 0.15 and 0.2 radians of roll. The aim turns against the sign of the
// roll, and 0.45 is enough for two steps.
TEST_F(CanonAimingTest, TheHeldTiltMovesTheAimOnlyPastItsThreshold)
{
    const struct
    {
        float Roll;
        float Angle;
    } rows[] = {{0.15f, 0.0f}, {0.2f, -Eighth}, {-0.2f, Eighth}, {0.45f, -2.0f * Eighth}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.Roll);
        Canon& canon = Play(0.0f, true);
        // One step at rest comes before the grab, so that the grab finds the controller level.
        StepTilted(Rolled(0.0f));
        canon.OnGrabbed(0);
        EXPECT_EQ(canon.GetHoldingCursor(), 0);
        // The tilt is held for five steps to show that it sets an aim and does not keep adding to
        // it: a roll of 0.2 gives one step of the aim, not five.
        for (int step = 0; step < 5; ++step)
            StepTilted(Rolled(row.Roll));
        EXPECT_NEAR(canon.GetCanonAngle(), row.Angle, 1e-6f);
        canon.OnGrabReleased();
        EXPECT_EQ(canon.GetHoldingCursor(), -1);
        m_Play->Stop();
        m_Play.reset();
    }
}

// The calls build on each other: true starts a new reading, and false goes on from the last one,
// so their order matters.
TEST_F(CanonAimingTest, TheTiltReadingFollowsTheRollAcrossTheSeamAndIgnoresShakes)
{
    Play(0.0f, true);
    Vorn::Game& game = m_Play->Game();
    // Rolled to just short of half a turn, then just past it: the reading goes on past -pi.
    const float theta = Math::Pi - 0.05f;
    // Here the angle runs from the x axis, unlike in Rolled. A controller at rest is at pi/2 and
    // would read -pi/2.
    game.SetCursorAcceleration(0, 9.8f * std::cos(theta), 9.8f * std::sin(theta), 0.0f, 0.0f);
    m_Play->Step();
    EXPECT_NEAR(Canon::ReadTiltAngle(&game, 0, true), -theta, 1e-5f);
    // Theta goes from 3.0916 to 3.1916. A reading wrapped at the seam would jump to +3.0916; the
    // expected one goes on to -3.1916.
    game.SetCursorAcceleration(0, 9.8f * std::cos(theta + 0.1f), 9.8f * std::sin(theta + 0.1f), 0.0f, 0.0f);
    m_Play->Step();
    EXPECT_NEAR(Canon::ReadTiltAngle(&game, 0, false), -theta - 0.1f, 1e-5f);
    // A shake (far from gravity's length) or a reading out of the plane changes nothing.
    for (const Math::Vec4& shake : {Math::Vec4(0.0f, 20.0f, 0.0f, 0.0f), Math::Vec4(0.0f, 8.0f, 6.0f, 0.0f)})
    {
        // The first reading has length 20. The second has length 10, close to gravity, and is
        // ruled out by its z of 6.
        game.SetCursorAcceleration(0, shake.x, shake.y, shake.z, shake.w);
        m_Play->Step();
        EXPECT_NEAR(Canon::ReadTiltAngle(&game, 0, false), -theta - 0.1f, 1e-5f);
    }
    // A grab during a shake starts from -pi/2.
    EXPECT_FLOAT_EQ(Canon::ReadTiltAngle(&game, 0, true), -1.5707964f);
}

TEST_F(CanonAimingTest, TheArrowFollowsTheSameStepsAsAShotWouldTake)
{
    Canon& canon = Play(0.5f, false);
    m_Play->Step();
    ASSERT_TRUE(canon.IsLaunchPointComputed());
    const Vorn::LevelContext* context = canon.GetContext();
    // The level's gravity is used when there is a level, otherwise the game's.
    const Math::Vec2 g2 =
        context && context->CurrentLevel ? context->CurrentLevel->GetGravity() : m_Play->Game().GetGravity();
    Math::Vec3 p = canon.GetLaunchPoint();
    const Math::Vec2 v2 = canon.ComputeLaunchVelocity();
    Math::Vec3 v(v2.x, v2.y, 0.0f);
    const Math::Vec3 g(g2.x, g2.y, 0.0f);
    const auto& points = canon.GetArrowPoints();
    EXPECT_EQ(points[0], p);
    float length = 0.0f;
    for (unsigned i = 1; i < Canon::ArrowPointCount; ++i)
    {
        const Math::Vec3 before = p;
        // Six steps of 1/60 second put the points a tenth of a second apart.
        for (int s = 0; s < 6; ++s)
        {
            // The position moves with the old velocity before gravity changes it. Swapping the two
            // lines would shift every point, and the points are compared exactly.
            p = p + v * 0.016666668f;
            v = v + g * 0.016666668f;
        }
        // The last segment does not count towards the arrow's length.
        if (i != Canon::ArrowPointCount - 1)
            length += Math::Vec3::Dist(before, p);
        EXPECT_EQ(points[i], p) << i;
    }
    EXPECT_FLOAT_EQ(canon.GetArrowLength(), length);
    // The box is in the canon's own space, so the far end of the arrow is brought there from world
    // space first.
    EXPECT_TRUE(canon.GetStaticBBox().Contains(
        canon.GetConcatTransform().Inversed().TransformPoint(points[Canon::ArrowPointCount - 1])));
}

TEST_F(CanonAimingTest, TheArrowIsDrawnForAFixedCanonAndAHeldOneOnly)
{
    Canon& fixed = Play(0.0f, false);
    m_Play->Step();
    // A fixed canon shows its arrow without being held: 28 vertices.
    EXPECT_EQ(ArrowVertices(fixed, 0), 2 * 15 - 2);
    EXPECT_EQ(ArrowVertices(fixed, Canon::NoArrowFlag), 0) << "passes that draw no arrow";
    fixed.SetCanonForce(0.0f);
    EXPECT_EQ(ArrowVertices(fixed, 0), 0) << "no force, no arrow";
    m_Play->Stop();
    // The reference to the first canon must not be used after this, since its level is gone.
    m_Play.reset();

    Canon& aimed = Play(0.0f, true);
    m_Play->Step();
    EXPECT_EQ(ArrowVertices(aimed, 0), 0) << "not held";
    aimed.OnGrabbed(0);
    // The same canon draws nothing before the grab and nothing after the release, so holding it is
    // what brings the arrow up.
    EXPECT_EQ(ArrowVertices(aimed, 0), 2 * 15 - 2);
    aimed.OnGrabReleased();
    EXPECT_EQ(ArrowVertices(aimed, 0), 0);
}

} // namespace CanonAimingTests
