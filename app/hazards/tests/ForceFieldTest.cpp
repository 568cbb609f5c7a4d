// Fans in play on the level kit: the power ramp and what drives it, the Wind fan's clicks, the two bands on
// real bodies, the shield, the pass-through filter, the blades, the shared loop sound and the fan's own
// `Kills`.
#include "Anim/AnimLeafKeyFramedAnimation.h"
#include "Entities/EntitiesManager.h"
#include "Math/Mat4.h"
#include "Msg/Message.h"
#include "System/Log.h"
#include "TestSupport/LogCapture.h"
#include "Vorn/Enumerations.h"
#include "Vorn/ForceField.h"
#include "Vorn/Game.h"
#include "Vorn/GlobalInfo.h"
#include "Vorn/StaticBody.h"
#include "support/HazardModels.h"
#include "support/HazardScene.h"
#include "support/LevelBuilder.h"
#include "support/LevelCreature.h"
#include "support/LevelPlay.h"
#include "support/RecordingSoundManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ForceFieldTests
{

using Vorn::ForceField;

// Plays a level with fans in it and checks how their power builds up, whom they push, kill or let
// through, and how they share a sound. The fixture writes the fan's model first, since its markers
// give the field's place and direction and the extent of the blades; each level is then built from
// a callback and stepped 20 ms at a time. Power is the value that links the tests: pushing,
// killing, passing creatures through and loudness all follow from it. The sound's channel and sum
// are shared by the fans, so the sound tests also follow them through the removal of a level.
constexpr System::EntityId FanId = 0x6F400001;
constexpr System::EntityId SecondFan = 0x6F400002;
constexpr System::EntityId ThirdFan = 0x6F400003;
constexpr System::EntityId Ball = 0x6F400010;
constexpr System::EntityId OtherBall = 0x6F400011;
constexpr System::EntityId Victim = 0x6F400020;
constexpr System::EntityId Shield = 0x6F400030;
// In mini-level 0 of the kit's level, well above its ground and its crates; the fan blows along +x.
const Math::Vec2 Home(-55.0f, 30.0f);

// The field starts just ahead of the fan's right face.
Math::Mat4 BlowingAlongX()
{
    // The third axis points along +x and is the blowing direction. The other two are chosen so
    // that the frame stays orthogonal and right-handed. The fan is 2 wide, so its right face is at
    // 1.0 and the field begins 0.1 beyond it.
    Math::Mat4 frame = Math::Mat4::Identity;
    frame.SetPosition(Math::Vec3(1.1f, 0.0f, 0.0f));
    frame.SetVector(0, Math::Vec3(0.0f, 1.0f, 0.0f));
    frame.SetVector(1, Math::Vec3(0.0f, 0.0f, 1.0f));
    frame.SetVector(2, Math::Vec3(1.0f, 0.0f, 0.0f));
    return frame;
}

Math::Mat4 At(const Math::Vec3& position)
{
    Math::Mat4 spot = Math::Mat4::Identity;
    spot.SetPosition(position);
    return spot;
}

// `setup` runs after the defaults and may replace them, as the test of a fan without cues does,
// and before the fan joins the level. Null keeps the defaults.
ForceField& AddFan(GameTest::LevelBuilder& builder, System::EntityId id, const Math::Vec2& at,
                   const std::function<void(ForceField&)>& setup)
{
    auto* fan = static_cast<ForceField*>(ForceField::Inst());
    fan->SetModel(System::TString("fan"));
    fan->SetShapeType(Vorn::ST_Rect);
    // Equal to the rectangle between the KIL0 and KIL1 markers of the model, so the blades cover
    // the whole body.
    fan->SetSize(Math::Vec2(2.0f, 1.0f));
    // Keeps the fan where it was put, so distances from Home stay valid for the whole test.
    fan->SetFixed(true);
    fan->SetGravityApplies(false);
    fan->SetCollisionMask(GameTest::LevelBuilder::BodyMask(id));
    HazardTest::GiveCues(*fan, {ForceField::BlowCue, "switch"});
    if (setup)
        setup(*fan);
    builder.AddPiece(fan, id, at);
    return *fan;
}

Vorn::DynamicBody& AddFloatingBall(GameTest::LevelBuilder& builder, System::EntityId id, const Math::Vec2& at,
                                   float radius = 0.5f)
{
    Vorn::DynamicBody& ball = builder.AddBall(id, at, radius);
    ball.SetGravityApplies(false);
    return ball;
}

Msg::Message Touch(Vorn::RigidBody* toucher, const Math::Vec2& at)
{
    Msg::Message touch(Vorn::Animated::TouchEvent);
    touch.SetEvent(true);
    touch.SetVoidData(toucher);
    touch.SetIntData(1);
    Math::Mat4 rows;
    // The contact point goes in the first row, in level coordinates, which is why the blades test
    // adds Home to its offsets.
    rows.SetVector(0, Math::Vec3(at.x, at.y, 0.0f));
    touch.SetTransformData(rows);
    return touch;
}

// The volumes the recording sound manager was given, in order: starts and changes.
std::vector<float> Volumes(const std::vector<std::string>& calls, const char* kind)
{
    // Reads the number after the first comma of each matching call, so "volume(2,50)" gives 50.
    // Calls without a comma are left out; text after the comma that is no number would make
    // std::stof throw.
    std::vector<float> volumes;
    for (const std::string& call : calls)
    {
        // Searching backwards from position 0 can only match at the start, which makes this a test
        // for a prefix.
        if (call.rfind(kind, 0) != 0)
            continue;
        const std::size_t comma = call.find(',');
        if (comma != std::string::npos)
            volumes.push_back(std::stof(call.substr(comma + 1)));
    }
    return volumes;
}

// Starts of a looping sound on any free channel, not forced.
int CountLoopStarts(const std::vector<std::string>& calls)
{
    int count = 0;
    for (const std::string& call : calls)
        count += call.rfind("play(", 0) == 0 && call.find(",1,-1,0)") != std::string::npos ? 1 : 0;
    return count;
}

// `kind` should include the opening bracket, as in "stopchannel(", or it would also count calls
// whose names merely begin the same way.
int CountCalls(const std::vector<std::string>& calls, const char* kind)
{
    int count = 0;
    for (const std::string& call : calls)
        count += call.rfind(kind, 0) == 0 ? 1 : 0;
    return count;
}

class ForceFieldTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Scene.Ok());
        // Written before any level is built, because AddFan refers to the model by name. KIL0 and
        // KIL1 are opposite corners, (-1, -0.5) and (1, 0.5), which span the blades.
        HazardTest::WriteTaggedModel(m_Scene.Rig().Meshes(), "fan", {System::FourCC("COLO")},
                                     {{System::FourCC("FIEL"), BlowingAlongX()},
                                      {System::FourCC("KIL0"), At(Math::Vec3(-1.0f, -0.5f, 0.0f))},
                                      {System::FourCC("KIL1"), At(Math::Vec3(1.0f, 0.5f, 0.0f))},
                                      {System::FourCC("WAVO"), Math::Mat4::Identity}});
    }
    void TearDown() override { Stop(); }

    // Plays the kit's level with the pieces `extras` adds, one step in.
    void Play(std::function<void(GameTest::LevelBuilder&)> extras)
    {
        // The callback has to be in place before the level is built, since BuildWithExtras is
        // passed as a plain function and can carry no state.
        HazardTest::SetExtras(std::move(extras));
        m_Play = std::make_unique<GameTest::LevelPlay>(m_Scene.Rig(), &HazardTest::BuildWithExtras);
        m_Play->Play();
        // Counts as the first update of the ramp, so the power of an uncoloured fan is already
        // 0.02 when Play returns.
        m_Play->Step();
    }
    void Stop()
    {
        // Nothing happens when no level is playing, so TearDown can follow a test's own Stop.
        if (m_Play)
            m_Play->Stop();
        m_Play.reset();
    }

    // Neither the id nor the type is checked: the piece must be in play and really be a T.
    template <class T> static T& Get(System::EntityId id)
    {
        return *static_cast<T*>(Entities::EntitiesManager::Inst().QueryEntity(id));
    }
    ForceField& Fan(System::EntityId id = FanId) { return Get<ForceField>(id); }
    // Steps with the red channel of mini-level 0 at the value.
    void StepsWithRed(float value, int count)
    {
        for (int i = 0; i < count; ++i)
        {
            m_Play->Game().AddPlayerValue(1, 0, value);
            m_Play->Step();
        }
    }
    // Returned by reference so that a test can clear the record between two levels.
    std::vector<std::string>& Calls() { return m_Scene.Rig().Sounds().Calls; }

    // Outlives m_Play, which is declared after it and built on its rig.
    HazardTest::HazardScene m_Scene;
    std::unique_ptr<GameTest::LevelPlay> m_Play;
};

// The fan is added to the scene and no level is played, so no update has touched its values yet.
TEST_F(ForceFieldTest, TheEditorArrowAndTheDefaults)
{
    ForceField& fan = m_Scene.Add<ForceField>(FanId, Home);
    EXPECT_FLOAT_EQ(fan.GetBlowForce(), 50.0f);
    EXPECT_FLOAT_EQ(fan.GetBlowOutRange(), 50.0f);
    EXPECT_FLOAT_EQ(fan.GetBlowInRange(), 5.0f);
    EXPECT_FLOAT_EQ(fan.GetBlowHeight(), 3.0f);
    EXPECT_FALSE(fan.GetStartOn());
    EXPECT_FLOAT_EQ(fan.GetPower(), 0.0f) << "the spin leaf starts still";
    EXPECT_EQ(fan.GetInteractionType(), 0) << "only a Wind fan takes clicks";
}

// The target is 1 without a colour or with StartOn, and the channel's value otherwise. Pushing
// needs a power strictly above 0.2, so a fan that settles at exactly 0.2 moves nothing.
TEST_F(ForceFieldTest, ThePowerRampsAtOnePerSecondTowardsWhatDrivesIt)
{
    const struct
    {
        const char* Case;
        const char* Color;
        bool StartOn;
        float Red;     // the red channel fed every step
        float Settles; // the power after two seconds
        bool Blows;    // a ball in front is pushed
    } rows[] = {
        {"no colour runs full", "No color", false, 0.0f, 1.0f, true},
        {"no colour runs full whatever StartOn", "No color", true, 0.0f, 1.0f, true},
        {"red follows its channel above 0.2", "Red", false, 0.5f, 0.5f, true},
        {"red at exactly 0.2 does not blow", "Red", false, 0.2f, 0.2f, false},
        {"StartOn makes a coloured fan run full", "Red", true, 0.0f, 1.0f, true},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.Case);
        Play(
            [&row](GameTest::LevelBuilder& builder)
            {
                AddFan(builder, FanId, Home,
                       [&row](ForceField& f)
                       {
                           f.SetColor(row.Color);
                           f.SetStartOn(row.StartOn);
                       });
                // The ball is 3.0 - 1.1 = 1.9 in front of the field's start, well within the
                // default out range of 50.
                AddFloatingBall(builder, Ball, Home + Math::Vec2(3.0f, 0.0f));
            });
        // 31 updates in all bring a fan with a target of 1 to about 0.62, far enough past 0.2 for
        // the ball to have been pushed.
        StepsWithRed(row.Red, 30);
        EXPECT_EQ(Get<Vorn::DynamicBody>(Ball).GetLinearVelocity().x > 0.1f, row.Blows);
        // These bring the total to 61 updates, or 1.22 s, more than the 50 updates that the way
        // from 0 to 1 takes.
        StepsWithRed(row.Red, 30);
        EXPECT_NEAR(Fan().GetPower(), row.Settles, 1e-5f);
        Stop();
    }
}

TEST_F(ForceFieldTest, AnUncolouredFanIsAtFullPowerOneSecondAfterTheStart)
{
    Play([](GameTest::LevelBuilder& builder) { AddFan(builder, FanId, Home, nullptr); });
    EXPECT_NEAR(Fan().GetPower(), 0.02f, 1e-6f) << "one update of 20 ms";
    // 1 + 48 updates of 0.02 each make 0.98, and the next one reaches 1.0.
    m_Play->Steps(48);
    EXPECT_NEAR(Fan().GetPower(), 0.98f, 1e-5f);
    m_Play->Step();
    EXPECT_NEAR(Fan().GetPower(), 1.0f, 1e-5f) << "a second of updates";
    // Fifty additions of 0.02 can miss 1.0 by a rounding error. The further updates let the ramp
    // land on the target, so the check after them can ask for exact equality.
    m_Play->Steps(2);
    EXPECT_EQ(Fan().GetPower(), 1.0f) << "the ramp snaps onto its target";
}

// A click turns a Wind fan on or off at the grab; the release only leaves a line in the log. While
// the fan is on it goes to full power, and when it is off its channel gives the target.
TEST_F(ForceFieldTest, AWindFanIsSwitchedByClicksAndFallsBackToItsChannel)
{
    Play([](GameTest::LevelBuilder& builder)
         { AddFan(builder, FanId, Home, [](ForceField& f) { f.SetColor("Wind"); }); });
    ForceField& fan = Fan();
    EXPECT_EQ(fan.GetInteractionType(), 1);
    m_Play->Steps(20);
    EXPECT_FLOAT_EQ(fan.GetPower(), 0.0f) << "off until clicked";
    EXPECT_FALSE(fan.IsTriggered());
    TestSupport::LogCapture log;
    fan.OnGrabbed(0);
    fan.OnGrabReleased();
    EXPECT_TRUE(log.Contains("fan push\n"));
    EXPECT_TRUE(log.Contains("fan release\n"));
    EXPECT_EQ(m_Scene.CountPlays(fan, "switch"), 1);
    EXPECT_TRUE(fan.IsOn());
    EXPECT_TRUE(fan.IsTriggered());
    m_Play->Steps(60);
    EXPECT_FLOAT_EQ(fan.GetPower(), 1.0f);
    // The second grab switches the fan off and plays the cue again, which is why the count ends at
    // 2.
    fan.OnGrabbed(0);
    EXPECT_FALSE(fan.IsOn());
    // The Wind channel (index 5) at 0.3 now drives it: down at 1.0 a second.
    for (int i = 0; i < 10; ++i)
    {
        m_Play->Game().AddPlayerValue(5, 0, 0.3f);
        m_Play->Step();
    }
    // Ten updates take 10 x 0.02 = 0.2 off the full power. The target of 0.3 is still some way
    // down, so the ramp is caught on its way.
    EXPECT_NEAR(fan.GetPower(), 0.8f, 1e-4f);
    EXPECT_TRUE(fan.IsTriggered()) << "the channel above 0.2";
    EXPECT_EQ(m_Scene.CountPlays(fan, "switch"), 2);
}

TEST_F(ForceFieldTest, BothBandsPushAlongTheBlowingDirection)
{
    // BlowInRange 5 behind the field's origin, BlowOutRange 50 in front: a body behind the fan is drawn
    // towards it, one in front driven away, both along +x; beyond the in range nothing moves.
    Play(
        [](GameTest::LevelBuilder& builder)
        {
            // Through the fan, so that the body drawn in is not stopped by it.
            AddFan(builder, FanId, Home, [](ForceField& f) { f.SetMaxRadiusThatCanGoThrough(1.0f); });
            // It starts 4.1 behind the field's origin, which is 1.1 ahead of the fan, and so
            // within the in range of 5. The depth must be below 1.0 as well as the radius, or the
            // fan would stop the ball.
            AddFloatingBall(builder, Ball, Home + Math::Vec2(-3.0f, 0.0f)).SetDepth(0.5f);
            AddFloatingBall(builder, OtherBall, Home + Math::Vec2(3.0f, 0.0f));
            // 6 + 1.1 = 7.1 behind the origin, more than the in range of 5.
            AddFloatingBall(builder, Victim, Home + Math::Vec2(-6.0f, 0.0f));
        });
    m_Play->Steps(60);
    const Math::Vec2 behind = Get<Vorn::DynamicBody>(Ball).GetLinearVelocity();
    const Math::Vec2 ahead = Get<Vorn::DynamicBody>(OtherBall).GetLinearVelocity();
    EXPECT_GT(behind.x, 0.5f);
    EXPECT_GT(ahead.x, 0.5f);
    EXPECT_NEAR(behind.y, 0.0f, 0.05f);
    EXPECT_NEAR(ahead.y, 0.0f, 0.05f);
    EXPECT_NEAR(Get<Vorn::DynamicBody>(Victim).GetLinearVelocity().x, 0.0f, 1e-4f) << "beyond the in band";
    EXPECT_FLOAT_EQ(Fan().GetFieldDirection().x, 1.0f);
}

// Two effects are kept apart: the wind's measured length ends at the wall in both cases, but a
// body behind the wall is protected only if the wall stops force fields.
TEST_F(ForceFieldTest, APieceThatStopsForceFieldsShieldsABodyAndShortensTheWind)
{
    for (bool stops : {true, false})
    {
        SCOPED_TRACE(stops ? "a shield" : "a wall that lets wind through");
        Play(
            [stops](GameTest::LevelBuilder& builder)
            {
                AddFan(builder, FanId, Home, nullptr);
                Vorn::StaticBody& wall =
                    builder.AddStaticBox(Shield, Home + Math::Vec2(10.0f, 0.0f), Math::Vec2(1.0f, 8.0f));
                wall.SetStopForceField(stops);
                wall.SetIsStaticForRaycast(true);
                AddFloatingBall(builder, Ball, Home + Math::Vec2(20.0f, 0.0f));
            });
        m_Play->Steps(60);
        EXPECT_EQ(Get<Vorn::DynamicBody>(Ball).GetLinearVelocity().x > 0.1f, !stops);
        // The wall is 1 wide and centred at 10, so its near face is at 9.5, and 9.5 - 1.1 = 8.4
        // from the field's origin.
        EXPECT_NEAR(Fan().GetOutEffectLength(), 8.4f, 0.05f) << "the wind stops at the wall's face";
        Stop();
    }
}

// Two rules are checked. Bodies pass when both their radius and depth are below the limit,
// whatever the power; creatures pass once the fan turns fast enough. The bodies stand 10 above the
// fan and contacts are asked for directly, so no real collision is involved.
TEST_F(ForceFieldTest, SmallBodiesAndCreaturesPassThroughWhileTheFanSpins)
{
    Play(
        [](GameTest::LevelBuilder& builder)
        {
            AddFan(builder, FanId, Home,
                   [](ForceField& f)
                   {
                       f.SetColor("Wind");
                       f.SetMaxRadiusThatCanGoThrough(1.0f);
                   });
            AddFloatingBall(builder, Ball, Home + Math::Vec2(0.0f, 10.0f), 0.5f).SetDepth(0.5f);
            AddFloatingBall(builder, OtherBall, Home + Math::Vec2(5.0f, 10.0f), 1.0f).SetDepth(0.5f);
            HazardTest::AddFloatingCreature(builder, Victim, Home + Math::Vec2(-10.0f, 10.0f));
        });
    ForceField& fan = Fan();
    auto& small = Get<Vorn::DynamicBody>(Ball);
    auto& large = Get<Vorn::DynamicBody>(OtherBall);
    auto& creature = Get<GameTest::LevelCreature>(Victim);
    EXPECT_FALSE(fan.AcceptsContactWith(&small)) << "radius and depth below 1";
    EXPECT_TRUE(fan.AcceptsContactWith(&large)) << "a radius of 1 is not below it";
    // Depth 1.0 equals the limit and is therefore not below it. The small ball, let through a
    // moment ago with the same radius, is now stopped.
    large.SetDepth(1.0f);
    small.SetDepth(1.0f);
    EXPECT_TRUE(fan.AcceptsContactWith(&small)) << "too deep";
    EXPECT_TRUE(fan.AcceptsContactWith(&creature)) << "a still fan stops creatures";
    fan.OnGrabbed(0);
    // 15 x 0.02 = 0.3, past the 0.2 that the next check asks for.
    m_Play->Steps(15);
    EXPECT_GT(fan.GetPower(), 0.2f);
    EXPECT_FALSE(fan.AcceptsContactWith(&creature));
    EXPECT_TRUE(fan.AcceptsContactWith(&large)) << "bodies that are no creatures still meet it";
}

// Killing includes a power of exactly 0.2, whereas pushing needs more than 0.2. The place is
// judged by the contact point in the message, not by the creature, which floats 5 above the fan.
TEST_F(ForceFieldTest, TheBladesKillFromAPowerOfPointTwoOnWhereTheyAre)
{
    const struct
    {
        const char* Case;
        float Power;
        Math::Vec2 Contact; // from the fan's centre; the blades span 2 by 1
        bool Kills;
        bool Dies;
    } rows[] = {
        {"on the blades at 0.2", 0.2f, {0.5f, 0.2f}, true, true},
        {"on the blades at 0.19", 0.19f, {0.5f, 0.2f}, true, false},
        {"beside the blades", 1.0f, {1.5f, 0.2f}, true, false},
        {"a fan that does not kill", 1.0f, {0.5f, 0.2f}, false, false},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.Case);
        Play(
            [&row](GameTest::LevelBuilder& builder)
            {
                AddFan(builder, FanId, Home,
                       [&row](ForceField& f)
                       {
                           f.SetColor("Wind");
                           f.SetKills(row.Kills);
                       });
                HazardTest::AddFloatingCreature(builder, Victim, Home + Math::Vec2(0.0f, 5.0f));
            });
        ForceField& fan = Fan();
        // The fan's power is the speed of this animation, so setting it gives an exact power
        // without running the ramp. No step follows before the touch, or an unclicked Wind fan
        // would start to slow down.
        fan.GetDoAnimation()->SetSpeed(row.Power);
        auto& creature = Get<GameTest::LevelCreature>(Victim);
        fan.ProcessMessage(0, Touch(&creature, Home + row.Contact));
        // Fatal on a mismatch, because the checks below read the first entry.
        ASSERT_EQ(creature.Kills.size(), row.Dies ? 1u : 0u);
        if (row.Dies)
        {
            EXPECT_EQ(creature.Kills[0].Kind, 2);
            EXPECT_EQ(creature.Kills[0].Animation, "death_blow");
            EXPECT_FALSE(creature.IsAlive());
        }
        Stop();
    }
}

// A fan at full power adds 100 to the sum. The expected volumes fit sqrt(sum / 1200): 0.2887 for
// 100, 0.4082 for 200 and 0.5 for 300, so a second fan does not double the loudness.
TEST_F(ForceFieldTest, TheFansShareOneLoopingSoundAsLoudAsTheirSharesAddUp)
{
    Play(
        [](GameTest::LevelBuilder& builder)
        {
            AddFan(builder, FanId, Home, nullptr);
            // The second and third fans are Wind fans, so they stay still and add nothing until
            // they are clicked. That lets the sum rise by one share at a time.
            AddFan(builder, SecondFan, Home + Math::Vec2(0.0f, 8.0f),
                   [](ForceField& f) { f.SetColor("Wind"); });
            AddFan(builder, ThirdFan, Home + Math::Vec2(0.0f, 16.0f),
                   [](ForceField& f) { f.SetColor("Wind"); });
        });
    Vorn::GlobalInfo::SetSoundVolume(100);
    m_Play->Steps(60);
    // The user's setting of 100 on the scale the volumes are recorded in, that is 255; dividing by
    // it leaves the share due to the fans.
    const float user = 100.0f * 2.55f;
    ASSERT_EQ(ForceField::GetSharedSoundSum(), 100);
    EXPECT_EQ(CountLoopStarts(Calls()), 1) << "one start for all the updates";
    std::vector<float> volumes = Volumes(Calls(), "volume(");
    ASSERT_FALSE(volumes.empty());
    EXPECT_NEAR(volumes.back() / user, 0.2887f, 1e-3f);
    Fan(SecondFan).OnGrabbed(0);
    m_Play->Steps(60);
    EXPECT_EQ(ForceField::GetSharedSoundSum(), 200);
    EXPECT_NEAR(Volumes(Calls(), "volume(").back() / user, 0.4082f, 1e-3f);
    Fan(ThirdFan).OnGrabbed(0);
    m_Play->Steps(60);
    EXPECT_EQ(ForceField::GetSharedSoundSum(), 300);
    EXPECT_NEAR(Volumes(Calls(), "volume(").back() / user, 0.5f, 1e-4f);
    // Still one start after two more fans have joined: they change the volume of the running sound
    // and do not start another.
    EXPECT_EQ(CountLoopStarts(Calls()), 1);
    EXPECT_EQ(CountCalls(Calls(), "stopchannel("), 0);
    m_Play->Game().OnVictory();
    m_Play->Steps(2);
    EXPECT_EQ(ForceField::GetSharedSoundSum(), 0) << "silent after the victory";
    EXPECT_EQ(ForceField::GetSharedSoundChannel(), -1);
    EXPECT_EQ(CountCalls(Calls(), "stopchannel("), 1);
    EXPECT_GT(Fan().GetPower(), 0.99f) << "it keeps blowing";
}

// The sum and the sound are separate: a fan without the cue still adds its share but starts
// nothing. Removing the last fan brings the sum back to 0 and frees the channel, so the next level
// can start the sound anew.
TEST_F(ForceFieldTest, TheLastFanTakenOutStopsTheSoundAndAFanWithoutTheCueStartsNone)
{
    Play([](GameTest::LevelBuilder& builder)
         { AddFan(builder, FanId, Home, [](ForceField& f) { f.SetSounds(CF::ArrayOfStrings()); }); });
    m_Play->Steps(60);
    EXPECT_EQ(ForceField::GetSharedSoundSum(), 100) << "its share counts";
    EXPECT_EQ(CountLoopStarts(Calls()), 0);
    Stop();
    EXPECT_EQ(ForceField::GetSharedSoundSum(), 0);
    // Drops the record of the first level, so the counts below belong to the second one alone.
    Calls().clear();
    Play([](GameTest::LevelBuilder& builder) { AddFan(builder, FanId, Home, nullptr); });
    m_Play->Steps(10);
    EXPECT_EQ(CountLoopStarts(Calls()), 1);
    Stop();
    EXPECT_EQ(CountCalls(Calls(), "stopchannel("), 1) << "the last fan's removal";
    EXPECT_EQ(ForceField::GetSharedSoundChannel(), -1);
}

// The fan has a Kills of its own beside the one in RigidBody, and the property by that name sets
// the fan's. GetKills is picked by the static type, so code holding the fan as a RigidBody reads
// the other field and does not see the change.
TEST_F(ForceFieldTest, TheFansOwnKillsHidesTheBodysProperty)
{
    ForceField& fan = m_Scene.Add<ForceField>(FanId, Home);
    ASSERT_TRUE(fan.SetProperty("Kills", "true"));
    EXPECT_TRUE(fan.GetKills());
    EXPECT_FALSE(static_cast<Vorn::RigidBody&>(fan).GetKills()) << "the body's field keeps its default";
    System::TString text;
    ASSERT_TRUE(fan.GetProperty("Kills", &text));
    EXPECT_EQ(text, "true");
}

} // namespace ForceFieldTests
