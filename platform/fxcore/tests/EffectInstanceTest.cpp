/*
 * Tests the playing of a single effect without a manager or files. Descriptions are built in code
 * with one emitter, and time moves only through Update, in milliseconds, while life and emission
 * times are in seconds. The tests follow the particle count to tell when an effect emits, ages
 * out, finishes or starts again.
 */
#include "Effects/EffectInstance.h"
#include "System/Random.h"

#include <gtest/gtest.h>

using Effects::EffectDescription;
using Effects::EffectInstance;

namespace
{

// One emitter of a burst of two particles every 100 ms, living 0.5 s, emitting for emissionTime s.
EffectDescription OneEmitter(float emissionTime, const Math::Mat4& offset = Math::Mat4::Identity)
{
    // Equal minimum and maximum values leave no spread in the rate or count, so the tests can
    // expect exact numbers.
    EffectDescription::Emitter emitter;
    emitter.properties.maxParticles = 16;
    emitter.properties.emissionRate = {10.0f, 10.0f};
    emitter.properties.countRange = {2, 2};
    emitter.properties.lifeTime = 0.5f;
    emitter.properties.emissionTime = emissionTime;
    emitter.properties.coordinateSystem = New3D::PCS_Relative;
    emitter.offset = offset;
    EffectDescription description;
    description.emitters.push_back(emitter);
    return description;
}

// Sums over the emitters, including particles that outlive the emission.
unsigned LiveParticles(const EffectInstance& instance)
{
    unsigned count = 0;
    for (const auto& emitter : instance.GetEmitters())
        count += emitter->GetParticlesBuffer().GetSize();
    return count;
}

class EffectInstanceTest : public ::testing::Test
{
protected:
    // Seeds the random numbers alike for each test, so runs can be repeated.
    void SetUp() override { Tsrand(7); }
};

TEST_F(EffectInstanceTest, EmittersSitAtTheirOffsetTimesTheTransform)
{
    Math::Mat4 offset;
    offset.SetPosition(Math::Vec3(1, 0, 0));
    EffectInstance instance(OneEmitter(-1.0f, offset));
    Math::Mat4 transform;
    transform.SetPosition(Math::Vec3(0, 5, 0));
    instance.SetTransform(transform);
    // Read through the emitter's own pointer, with no Update in between, so it shows that
    // SetTransform alone reaches the emitter.
    const Math::Mat4* matrix = instance.GetEmitters()[0]->GetTransformationMatrix();
    ASSERT_NE(matrix, nullptr);
    EXPECT_EQ(matrix->GetPosition(), Math::Vec3(1, 5, 0));
}

TEST_F(EffectInstanceTest, StopLetsTheLiveParticlesAgeOutAndStartEmitsAgain)
{
    EffectInstance instance(OneEmitter(-1.0f));
    instance.Update(20.0f);
    EXPECT_EQ(LiveParticles(instance), 2u);
    instance.Stop();
    EXPECT_FALSE(instance.IsRunning());
    // At 220 ms the burst is within its 500 ms of life; the next step brings it to 620 ms.
    instance.Update(200.0f);
    EXPECT_EQ(LiveParticles(instance), 2u);
    EXPECT_FALSE(instance.IsFinished());
    instance.Update(400.0f);
    EXPECT_EQ(LiveParticles(instance), 0u);
    EXPECT_TRUE(instance.IsFinished());
    instance.Start();
    EXPECT_TRUE(instance.IsRunning());
    instance.Update(120.0f); // the burst countdown goes on from where Stop left it
    // About 80 ms of the countdown were left, so 120 ms hold one burst of two and not a second.
    EXPECT_EQ(LiveParticles(instance), 2u);
}

TEST_F(EffectInstanceTest, RestartDropsTheParticlesAndPlaysFromTheStart)
{
    EffectInstance instance(OneEmitter(0.05f));
    instance.Update(20.0f);
    // 60 ms in all, past the 50 ms of emission, while the particles still live.
    instance.Update(40.0f); // the emission time runs out
    ASSERT_FALSE(instance.GetEmitters()[0]->IsActive());
    instance.Restart();
    EXPECT_EQ(LiveParticles(instance), 0u);
    EXPECT_TRUE(instance.GetEmitters()[0]->IsActive());
    // The first burst comes within 20 ms again, as in a new effect.
    instance.Update(20.0f);
    EXPECT_EQ(LiveParticles(instance), 2u);
}

TEST_F(EffectInstanceTest, RunOutEffectStopsWithAutoStopAndStartsAgainWithout)
{
    for (bool autoStop : {true, false})
    {
        SCOPED_TRACE(autoStop);
        EffectInstance instance(OneEmitter(0.05f));
        instance.SetAutoStop(autoStop);
        instance.Update(20.0f);
        instance.Update(40.0f);
        EXPECT_TRUE(instance.IsRunning()); // particles still live
        // At 660 ms the particles are dead, so this step either stops the effect or restarts it.
        instance.Update(600.0f);
        EXPECT_EQ(instance.IsRunning(), !autoStop);
        EXPECT_EQ(instance.IsFinished(), autoStop);
        // Restart itself emits nothing; the new burst of two comes with this step.
        instance.Update(20.0f);
        EXPECT_EQ(LiveParticles(instance), autoStop ? 0u : 2u);
    }
}

} // namespace
