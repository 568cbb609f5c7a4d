// Bouncers in play on the level kit: the push direction of round and rectangular bouncers with and without
// snapping, the pieces they refuse, the bounce animation and its flip material, the helper drawing, a
// reachable target helper, and the values a level file may hold out of range.
#include "CF/ClassFactory.h"
#include "Entities/EntitiesManager.h"
#include "Math/Mat4.h"
#include "Msg/Message.h"
#include "New3D/DX8SubMesh.h"
#include "New3D/LodContainer.h"
#include "New3D/MaterialManager.h"
#include "New3D/Mesh.h"
#include "New3D/MeshInstance.h"
#include "Utilities/GizmoDrawer.h"
#include "Vorn/Animated.h"
#include "Vorn/Bouncer.h"
#include "Vorn/Game.h"
#include "Vorn/LevelContext.h"
#include "Vorn/LevelProperties.h"
#include "Vorn/ScriptedActionPlayAnim.h"
#include "Vorn/ScriptedSequence.h"
#include "Vorn/TargetHelper.h"
#include "support/HazardModels.h"
#include "support/HazardScene.h"
#include "support/LevelBuilder.h"
#include "support/LevelPlay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

namespace BouncerTests
{

using Vorn::Bouncer;

constexpr System::EntityId BouncerId = 0x4B0C0001;
constexpr System::EntityId BallId = 0x4B0C0002;
constexpr float Pi = 3.14159265f;
// In mini-level 0 of the kit's level, well above its ground.
const Math::Vec2 Home(-40.0f, 30.0f);

// The cast is unchecked and the result is dereferenced at once, so the id must belong to an entity
// of type T in the level now playing.
template <class T> T& Find(System::EntityId id)
{
    return *static_cast<T*>(Entities::EntitiesManager::Inst().QueryEntity(id));
}

// Builds the message a bouncer gets on contact: the world contact point travels in row 0 of the
// transform data and the touching body in the void pointer.
Msg::Message TouchAt(const Math::Vec2& contact, Vorn::RigidBody* toucher)
{
    Msg::Message touch(Vorn::Animated::TouchEvent);
    Math::Mat4 rows;
    rows.SetVector(0, Math::Vec3(contact.x, contact.y, 0.0f));
    touch.SetTransformData(rows);
    touch.SetVoidData(toucher);
    return touch;
}

// Stands in for a mark reached in an animation, so that a test can send the mark at a moment of
// its own choosing.
Msg::Message Special(const char* label)
{
    Msg::Message message(Vorn::Animated::SpecialMessage);
    message.SetScriptLabel(System::TString(label));
    return message;
}

// The animation the bouncer's running bounce plays; empty when none runs.
System::TString PlayingAnimation(Bouncer& bouncer)
{
    auto* sequence = static_cast<Vorn::ScriptedSequence*>(bouncer.GetScriptedAction());
    // No action, a sequence of another type and a sequence without a current action all give the
    // empty string. The current action is read as a played animation only after these tests.
    if (!sequence || sequence->GetType() != 5 || !sequence->GetCurrent())
        return System::TString();
    return static_cast<Vorn::ScriptedActionPlayAnim*>(sequence->GetCurrent())->GetAnimation();
}

// What a test may vary about the bouncer. The defaults give a round one without a model that snaps
// to eight directions, which is what Play({}) builds.
struct BouncerSetup
{
    Vorn::ShapeType Shape = Vorn::ST_Circle;
    std::int32_t Exponent = 1;
    std::int32_t Axis = 0;
    bool Model = false;
    bool FlipInEvent = false;
};

// Each Play builds a whole level around one bouncer and one ball. A test that plays more than once
// has to stop and reset m_Play between runs; TearDown stops the last one.
class BouncerTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_Scene.Ok()); }
    void TearDown() override
    {
        if (m_Play)
            m_Play->Stop();
    }

    // A fixed bouncer at home and a weightless animated ball beside it, one step into play.
    Bouncer& Play(const BouncerSetup& setup)
    {
        // The lambda below captures nothing, so the setup reaches it through this static. A static
        // is initialised only on the first call, so the assignment that follows is what gives
        // later calls their own setup.
        static BouncerSetup s_Setup;
        s_Setup = setup;
        // The model has to exist before the level is built, since the bouncer refers to it by
        // name. Its FLIP tag is the one the flip tests look for.
        if (setup.Model)
            HazardTest::WriteTaggedModel(m_Scene.Rig().Meshes(), "bumper", {System::FourCC("FLIP")});
        HazardTest::SetExtras(
            [](GameTest::LevelBuilder& builder)
            {
                auto* bouncer = static_cast<Bouncer*>(Bouncer::Inst());
                bouncer->SetShapeType(s_Setup.Shape);
                bouncer->SetSize(s_Setup.Shape == Vorn::ST_Circle ? Math::Vec2(4.0f, 4.0f)
                                                                  : Math::Vec2(2.0f, 8.0f));
                bouncer->SetFixed(true);
                bouncer->SetGravityApplies(false);
                // Any random part would make the push direction unpredictable, and the tests
                // compare it to within a thousandth.
                bouncer->SetVelDirAddedRandom(Math::Vec2(0.0f, 0.0f));
                bouncer->SetNumQuantizationExponent(s_Setup.Exponent);
                bouncer->SetActionAxis(s_Setup.Axis);
                bouncer->SetUseFlipInEvent(s_Setup.FlipInEvent);
                bouncer->SetCollisionMask(GameTest::LevelBuilder::BodyMask(BouncerId));
                if (s_Setup.Model)
                    bouncer->SetModel(System::TString("bumper"));
                // The bouncer's cue is "bounces" and the ball's is "bounce", so the tests can
                // count the plays of each piece separately.
                HazardTest::GiveCues(*bouncer, {"bounces"});
                builder.AddPiece(bouncer, BouncerId, Home);
                auto* ball = static_cast<Vorn::Animated*>(Vorn::Animated::Inst());
                ball->SetShapeType(Vorn::ST_Circle);
                ball->SetSize(Math::Vec2(2.0f, 2.0f));
                // Without gravity the ball's velocity after a touch is the push alone, and the
                // ball stays where it was placed.
                ball->SetGravityApplies(false);
                ball->SetCollisionMask(GameTest::LevelBuilder::BodyMask(BallId));
                HazardTest::GiveCues(*ball, {"bounce"});
                builder.AddPiece(ball, BallId, Home + Math::Vec2(0.0f, 10.0f));
            });
        m_Play = std::make_unique<GameTest::LevelPlay>(m_Scene.Rig(), &HazardTest::BuildWithExtras);
        m_Play->Play();
        m_Play->Step();
        return Find<Bouncer>(BouncerId);
    }

    // Looked up anew on each call, because every Play builds another ball under the same id.
    Vorn::Animated& Ball() { return Find<Vorn::Animated>(BallId); }
    // Touches the bouncer at home + offset.
    void Touch(Bouncer& bouncer, const Math::Vec2& offset)
    {
        // The touch goes straight to the bouncer. No collision has to happen, and CanBeTouchedBy
        // is not asked first.
        bouncer.OnTouchedBy(&Ball(), TouchAt(bouncer.GetBodyOrigin2D() + offset, &Ball()));
    }

    // Declared before m_Play so that it is destroyed after it; the running level uses the scene's
    // rig.
    HazardTest::HazardScene m_Scene;
    std::unique_ptr<GameTest::LevelPlay> m_Play;
};

TEST_F(BouncerTest, TheShapeGivesThePushDirectionSnappedToTheNearestOfTheDirections)
{
    // Angles are measured from straight up, so x is the sine and y the cosine: 30 degrees is (0.5,
    // 0.866). Exponent 1 gives eight directions 45 degrees apart, and 30 / 45 = 0.67 rounds to the
    // first of them.
    const float s30 = 0.5f, c30 = std::cos(Pi / 6.0f);
    const float s45 = std::sin(Pi / 4.0f);
    const struct
    {
        const char* Case;
        BouncerSetup Setup;
        Math::Vec2 Contact; // from the body origin
        // A unit vector; the expected velocity is this times the bounce force.
        Math::Vec2 Direction;
        // For a rectangle this tells the side: a contact on or in front of the axis's zero line
        // expects "bumpleft", one behind it "bumpright". The round rows expect "bumpleft" wherever
        // they are touched.
        const char* Animation;
    } rows[] = {
        {"round, 30 degrees from up snaps to 45 (k = 5 of 8)",
         {Vorn::ST_Circle, 1},
         {s30, c30},
         {s45, s45},
         "bumpleft"},
        {"round, no snapping", {Vorn::ST_Circle, 0}, {s30, c30}, {s30, c30}, "bumpleft"},
        {"round, touched on its left", {Vorn::ST_Circle, 1}, {-1.0f, 0.0f}, {-1.0f, 0.0f}, "bumpleft"},
        {"rectangle, on the axis's perpendicular",
         {Vorn::ST_Rect, 1, 0},
         {0.0f, 3.0f},
         {1.0f, 0.0f},
         "bumpleft"},
        {"rectangle, behind its axis", {Vorn::ST_Rect, 1, 0}, {-1.0f, 3.0f}, {-1.0f, 0.0f}, "bumpright"},
        {"rectangle, along its Y row", {Vorn::ST_Rect, 1, 1}, {0.5f, -3.0f}, {0.0f, -1.0f}, "bumpright"},
        {"rectangle, axis 5 from a file is its Y row",
         {Vorn::ST_Rect, 1, 5},
         {0.5f, 3.0f},
         {0.0f, 1.0f},
         "bumpleft"},
        {"rectangle, axis -2 from a file is its X row",
         {Vorn::ST_Rect, 1, -2},
         {1.0f, 3.0f},
         {1.0f, 0.0f},
         "bumpleft"},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.Case);
        Bouncer& bouncer = Play(row.Setup);
        Touch(bouncer, row.Contact);
        const Math::Vec2 v = Ball().GetLinearVelocity();
        EXPECT_NEAR(v.x, row.Direction.x * bouncer.GetBounceForce(), 1e-3f);
        EXPECT_NEAR(v.y, row.Direction.y * bouncer.GetBounceForce(), 1e-3f);
        // The push has the full bounce force in any direction; it does not weaken with the
        // distance of the contact point.
        EXPECT_NEAR(v.Length(), bouncer.GetBounceForce(), 1e-3f);
        EXPECT_EQ(PlayingAnimation(bouncer), System::TString(row.Animation));
        EXPECT_EQ(m_Scene.CountPlays(bouncer, "bounces"), 1);
        EXPECT_EQ(m_Scene.CountPlays(Ball(), "bounce"), 1);
        m_Play->Stop();
        // Without this the next Play would construct its level while the old one still existed,
        // since the assignment destroys the old object only after the new one is made.
        m_Play.reset();
    }
}

TEST_F(BouncerTest, AnExponentAboveThreeSnapsToThirtyTwoDirections)
{
    BouncerSetup setup;
    setup.Exponent = 7;
    Bouncer& bouncer = Play(setup);
    // The level may hold 7, but the value in use stops at 3, which gives 1 << (3 + 2) = 32
    // directions.
    EXPECT_EQ(bouncer.GetQuantizationExponent(), 3);
    // 10 degrees from up: the nearest of 32 directions (11.25 degrees apart) is 11.25.
    const float a = 10.0f * Pi / 180.0f;
    Touch(bouncer, Math::Vec2(std::sin(a), std::cos(a)));
    const Math::Vec2 v = Ball().GetLinearVelocity();
    // With x as the first argument, atan2 measures the angle from straight up, as the contact
    // above does. The expected pi / 16 is 11.25 degrees.
    EXPECT_NEAR(std::atan2(v.x, v.y), Pi / 16.0f, 1e-4f);
}

TEST_F(BouncerTest, TheTouchersOwnVelocityBendsThePushBeforeSnapping)
{
    BouncerSetup setup;
    // Snapping is off so that the 45 degrees below can come only from adding the two velocities.
    setup.Exponent = 0;
    Bouncer& bouncer = Play(setup);
    bouncer.SetSourceVelocityScale(1.0f);
    Ball().SetLinearVelocity(Math::Vec2(100.0f, 0.0f), 0);
    Touch(bouncer, Math::Vec2(0.0f, 1.0f));
    // 100 up and 100 to the right: 45 degrees.
    const Math::Vec2 v = Ball().GetLinearVelocity();
    EXPECT_NEAR(v.x, v.y, 1e-3f);
    // The sum (100, 100) is about 141 long and is brought back to the bounce force, so each part
    // ends near 70.7.
    EXPECT_NEAR(v.Length(), bouncer.GetBounceForce(), 1e-3f);
}

// Each state is undone before the next is set, so every refusal has a single cause. The shape is
// changed last and left as it is, because no later check uses the ball.
TEST_F(BouncerTest, AGrabbedOrFixedPieceOrOneThatIsNotAnimatedIsNotBounced)
{
    Bouncer& bouncer = Play({});
    EXPECT_TRUE(bouncer.CanBeTouchedBy(&Ball()));
    Ball().SetGrabbed(true);
    EXPECT_FALSE(bouncer.CanBeTouchedBy(&Ball()));
    Ball().SetGrabbed(false);
    Ball().SetFixed(true);
    EXPECT_FALSE(bouncer.CanBeTouchedBy(&Ball()));
    Ball().SetFixed(false);
    Ball().SetShapeType(Vorn::ST_Rect);
    EXPECT_FALSE(bouncer.CanBeTouchedBy(&Ball())) << "only round pieces can be bounced";
    // A crate from the kit's own level: a plain piece, so it is refused for its class.
    auto& crate = Find<Vorn::Piece>(GameTest::HeadlessLevel::FirstCrate);
    EXPECT_FALSE(bouncer.CanBeTouchedBy(&crate));
    EXPECT_FALSE(bouncer.CanBeTouchedBy(nullptr));
    EXPECT_FALSE(bouncer.CanBeCarried());
}

TEST_F(BouncerTest, ASecondTouchWhileTheBounceRunsSetsTheVelocityButStartsNoAnimation)
{
    Bouncer& bouncer = Play({});
    Touch(bouncer, Math::Vec2(0.0f, 1.0f));
    Vorn::IScriptedAction* first = bouncer.GetScriptedAction();
    ASSERT_NE(first, nullptr);
    // Stopped in between, so that the velocity checked below can come only from the second touch.
    Ball().SetLinearVelocity(Math::Vec2(0.0f, 0.0f), 0);
    Touch(bouncer, Math::Vec2(-1.0f, 0.0f));
    // The same pointer means the running bounce was neither replaced nor restarted as a new
    // action, although the cue count of 2 below shows that the touch was handled.
    EXPECT_EQ(bouncer.GetScriptedAction(), first);
    EXPECT_NEAR(Ball().GetLinearVelocity().x, -bouncer.GetBounceForce(), 1e-3f);
    EXPECT_EQ(m_Scene.CountPlays(bouncer, "bounces"), 2);
}

// Runs the same marks through both settings. They differ only between the touch and the first
// mark; from "Flipin" on both must behave alike.
TEST_F(BouncerTest, TheFlipMaterialGoesOnAtOnceOrAtFlipinAndOffAtFlipout)
{
    for (bool atEvent : {false, true})
    {
        SCOPED_TRACE(atEvent ? "at the flipin mark" : "at once");
        BouncerSetup setup;
        setup.Model = true;
        setup.FlipInEvent = atEvent;
        Bouncer& bouncer = Play(setup);
        New3D::MeshInstance* model = bouncer.GetModel().Get();
        ASSERT_NE(model, nullptr);
        New3D::MaterialManager& materials = *New3D::MaterialManager::Inst();
        const System::EntityId own = model->GetLodContainer()->GetLod(0)->GetSubMesh(0)->GetMaterial();
        Bouncer::MaterialHandle flip;
        flip.SetManager(&materials);
        // A clone of the model's own material is a valid instance with an id of its own, so the
        // override can be told from the material already there.
        flip.SetId(materials.CloneInstance(own));
        bouncer.SetFlipMaterial(flip);
        const System::FourCC tag("FLIP");

        Touch(bouncer, Math::Vec2(0.0f, 1.0f));
        // Without the event setting the touch itself flips the material; with it the touch leaves
        // the material alone until the mark arrives.
        EXPECT_EQ(bouncer.IsFlipped(), !atEvent);
        bouncer.ProcessMessage(0, Special("Flipin"));
        EXPECT_TRUE(bouncer.IsFlipped());
        EXPECT_EQ(model->GetMaterialOverride(tag, 0), flip.GetId());
        // A label that is neither of the two marks must not change the state.
        bouncer.ProcessMessage(0, Special("Other"));
        EXPECT_TRUE(bouncer.IsFlipped());
        bouncer.ProcessMessage(0, Special("Flipout"));
        EXPECT_FALSE(bouncer.IsFlipped());
        EXPECT_FALSE(model->HasMaterialOverride(tag));
        m_Play->Stop();
        m_Play.reset();
    }
}

// The model does have the FLIP tag, so the missing material is the only reason that neither the
// touch nor the mark flips anything.
TEST_F(BouncerTest, WithoutAFlipMaterialNothingIsFlipped)
{
    BouncerSetup setup;
    setup.Model = true;
    Bouncer& bouncer = Play(setup);
    Touch(bouncer, Math::Vec2(0.0f, 1.0f));
    bouncer.ProcessMessage(0, Special("Flipin"));
    EXPECT_FALSE(bouncer.IsFlipped());
    EXPECT_FALSE(bouncer.GetModel().Get()->HasMaterialOverride(System::FourCC("FLIP")));
}

TEST_F(BouncerTest, TheHelperShowsEveryDirectionOrACircleWithoutSnapping)
{
    Utilities::GizmoDrawer& drawer = Utilities::GizmoDrawer::Inst();
    for (std::int32_t e : {0, 1, 2, 9, -4})
    {
        SCOPED_TRACE(e);
        BouncerSetup setup;
        setup.Exponent = e;
        Bouncer& bouncer = Play(setup);
        // The drawer is shared by the whole program, so shapes left from earlier drawing would
        // spoil the count.
        drawer.Clear();
        bouncer.DrawHelpers(m_Scene.Rig().Camera(), 0, true);
        const auto& shapes = drawer.GetShapes();
        // Zero and negative exponents draw one circle. Otherwise there is one line for each
        // direction: 8 for 1, 16 for 2, and 32 for 9, which counts as 3.
        const int expected = e <= 0 ? 1 : 1 << (std::min(e, 3) + 2);
        ASSERT_EQ(static_cast<int>(shapes.size()), expected);
        if (e == 1)
        {
            // The third of eight lines points straight up, r = radius + force / 10 away.
            const float r = bouncer.GetRadius() + bouncer.GetBounceForce() / 10.0f;
            const Math::Vec3 origin = bouncer.GetBodyOrigin();
            EXPECT_NEAR(shapes[2].To.x - origin.x, 0.0f, 1e-4f);
            EXPECT_NEAR(shapes[2].To.y - origin.y, r, 1e-4f);
        }
        m_Play->Stop();
        m_Play.reset();
    }
}

TEST_F(BouncerTest, AReachableTargetHelperReaimsTheBounce)
{
    Vorn::TargetHelper::RegClass();
    // Built again after the class is registered, so that the table includes it.
    CF::ClassFactory::Inst().BuildInheritanceTable();
    Bouncer& bouncer = Play({});
    auto* helper = static_cast<Vorn::TargetHelper*>(Vorn::TargetHelper::Inst());
    // Level with the ball, which sits 10 above Home, and 30 to its right.
    helper->SetPosition(Math::Vec3(Home.x + 30.0f, Home.y + 10.0f, 0.0f));
    helper->SetSnapTolerance(1.0f);
    bouncer.AddTarget(helper);
    Touch(bouncer, Math::Vec2(0.5f, std::cos(Pi / 6.0f)));
    Math::Vec2 expected;
    // The push without a helper: the contact lies 30 degrees from up and snaps to 45, giving about
    // (70.7, 70.7) at force 100.
    const Math::Vec2 snapped(std::sin(Pi / 4.0f) * 100.0f, std::cos(Pi / 4.0f) * 100.0f);
    const Vorn::LevelContext* context = bouncer.GetContext();
    // The search takes gravity as a positive downward strength, hence the minus sign. The level's
    // gravity comes before the game's.
    const float g = context && context->CurrentLevel ? -context->CurrentLevel->GetGravity().y
                                                     : -m_Play->Game().GetGravity().y;
    // No step has run since the touch, so the ball is still where the bouncer saw it and the same
    // search must give the same velocity.
    ASSERT_NE(Vorn::TargetHelper::FindBestTarget(Ball().GetBodyOrigin2D(), snapped, g,
                                                 bouncer.GetTargetHelpers(), &expected),
              nullptr);
    const Math::Vec2 v = Ball().GetLinearVelocity();
    EXPECT_NEAR(v.x, expected.x, 1e-3f);
    EXPECT_NEAR(v.y, expected.y, 1e-3f);
    // Shows that the helper changed the push. Without this the test would also pass if the aimed
    // and the snapped velocity were equal.
    EXPECT_GT(std::fabs(v.x - snapped.x) + std::fabs(v.y - snapped.y), 1e-2f);
    // The helper was made by the test and not added through the level builder, so the test
    // destroys it.
    helper->Destruct(true);
}

} // namespace BouncerTests
