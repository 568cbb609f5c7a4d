/*
 * Tests the effect actor from its Effect property to its release by the entities manager. The
 * actors are made through the class factory or the XML loader and driven by hand with Update and
 * CameraUpdate, so effect time is the sum of the steps passed in. Registering and releasing take
 * effect through the manager's Flush, which is why the tests flush before they look an actor up.
 */
#include "CF/ClassFactory.h"
#include "CF/XMLLoader.h"
#include "Effects/EffectManager.h"
#include "Entities/EffectActor.h"
#include "Entities/EntitiesManager.h"
#include "System/FileAccessor.h"
#include "System/IDataStream.h"
#include "support/ActorRig.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using Entities::EffectActor;
using New3D::DX8DisplayList;

namespace
{

// Bursts of one particle every 100 ms for 50 ms, living 0.2 s: finished after about 250 ms.
const std::string kPuff = "<Scene><Class classname=\"EmitterDescription\"><MaxParticles>4</MaxParticles>"
                          "<EmissionRateMin>10</EmissionRateMin><EmissionRateMax>10</EmissionRateMax>"
                          "<CountMin>1</CountMin><CountMax>1</CountMax><LifeTime>0.2</LifeTime>"
                          "<EmissionTime>0.05</EmissionTime></Class></Scene>";

// Gives each test its own rig, with the effect classes set up and the puff file in place.
class EffectActorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Entities::LoadStatics_Effects();
        // The manager registers itself as the loader of effects when constructed, so it has to
        // exist before an actor's Effect property names a file.
        Effects::EffectManager::CreateInst();
        m_Rig.WriteFile("effects/puff.emt", std::vector<std::uint8_t>(kPuff.begin(), kPuff.end()));
    }

    // An effect actor made by class name, as cut-scenes make them, registered and flushed.
    EffectActor* AddEffect(System::EntityId id, const char* effect)
    {
        CF::IPropContainer* object =
            CF::ClassFactory::Inst().Create(CF::ClassFactory::Inst().GetClassId("EffectActor"));
        EXPECT_NE(object, nullptr);
        auto* actor = static_cast<EffectActor*>(object);
        // The id and the effect are set before registration; tests then look the actor up by this
        // id.
        actor->SetId(id);
        EXPECT_TRUE(actor->SetProperty("Effect", System::TString(effect)));
        m_Rig.Manager().Register(actor, true, CF::LoadingSessionHolder(), true, 0);
        m_Rig.Manager().Flush();
        return actor;
    }

    // Counts the first emitter alone, which is the whole effect for the puff file. The actor must
    // already have an instance with at least one emitter.
    unsigned Particles(const EffectActor& actor) const
    {
        return actor.GetInstance()->GetEmitters()[0]->GetParticlesBuffer().GetSize();
    }

    EntityTest::ActorRig m_Rig;
};

TEST_F(EffectActorTest, TheEffectPropertyMakesAPlayingInstanceThatFollowsTheActor)
{
    EffectActor* actor = AddEffect(100, "effects/puff.emt");
    ASSERT_NE(actor->GetInstance(), nullptr);
    EXPECT_EQ(actor->GetEffect(), "effects/puff.emt");
    EXPECT_TRUE(actor->GetInstance()->IsRunning());
    Math::Mat4 place;
    // The actor is moved before its first Update, and the instance is expected at the same place
    // after it.
    place.SetPosition(Math::Vec3(3, 4, 5));
    actor->SetTransform(place);
    actor->Update(20.0f);
    EXPECT_EQ(Particles(*actor), 1u);
    EXPECT_EQ(actor->GetInstance()->GetTransform().GetPosition(), Math::Vec3(3, 4, 5));
}

TEST_F(EffectActorTest, StopAndPlay)
{
    EffectActor* actor = AddEffect(100, "effects/puff.emt");
    // Without this the finished effect could release the actor, which the test goes on using.
    actor->SetDestroyWhenFinished(false);
    actor->Update(20.0f);
    actor->Stop();
    EXPECT_FALSE(actor->GetInstance()->IsRunning());
    // The particle lives 200 ms, so this step outlasts it, and a stopped effect emits no new one.
    actor->Update(300.0f);
    EXPECT_EQ(Particles(*actor), 0u);
    actor->Play();
    EXPECT_TRUE(actor->GetInstance()->IsRunning());
    // Bursts are 100 ms apart, so a particle after only 20 ms shows that Play begins the effect
    // anew instead of carrying on with the old countdown.
    actor->Update(20.0f);
    EXPECT_EQ(Particles(*actor), 1u);
}

// Checks that the actor goes when the effect has finished, not when emission ends.
TEST_F(EffectActorTest, AFinishedEffectReleasesItsActorUnlessTheFlagIsOff)
{
    for (bool destroy : {true, false})
    {
        SCOPED_TRACE(destroy);
        EffectActor* actor = AddEffect(100, "effects/puff.emt");
        actor->SetDestroyWhenFinished(destroy);
        actor->Update(20.0f);
        // At 60 ms the 50 ms of emission are over, but the particle from the first step has most
        // of its 200 ms left.
        actor->Update(40.0f);
        m_Rig.Manager().Flush();
        ASSERT_TRUE(m_Rig.Manager().Exists(100)); // particles still live
        // Now 360 ms have passed, so the particle is dead and the effect has finished.
        actor->Update(300.0f);
        m_Rig.Manager().Flush();
        EXPECT_EQ(m_Rig.Manager().Exists(100), !destroy);
        // With the flag off the actor is still registered, so the test releases it itself.
        if (!destroy)
        {
            m_Rig.Manager().Release(100, true);
            m_Rig.Manager().Flush();
        }
    }
}

TEST_F(EffectActorTest, WithoutAutoStopTheEffectStartsAgainAndTheActorStays)
{
    EffectActor* actor = AddEffect(100, "effects/puff.emt");
    actor->SetAutoStop(false);
    actor->Update(20.0f);
    // At 420 ms the first round has run out. Update then calls Restart, which leaves the instance
    // running, so IsFinished stays false.
    actor->Update(400.0f);
    m_Rig.Manager().Flush();
    EXPECT_TRUE(m_Rig.Manager().Exists(100));
    EXPECT_TRUE(actor->GetInstance()->IsRunning());
}

// The puff has one emitter, so one visible actor adds one entry to the chosen layer and none to
// the other.
TEST_F(EffectActorTest, AVisibleEffectDrawsInLayerZeroForTheBackgroundElseTwo)
{
    Entities::Camera* camera = m_Rig.AddCamera(1);
    EffectActor* actor = AddEffect(100, "effects/puff.emt");
    actor->Update(20.0f);
    for (bool background : {true, false})
    {
        SCOPED_TRACE(background);
        actor->SetBackground(background);
        // The lists are emptied before each CameraUpdate, or entries from the previous pass would
        // be counted again.
        m_Rig.ClearLists();
        actor->CameraUpdate(*camera, 0);
        EXPECT_EQ(m_Rig.MainEntries(DX8DisplayList::Layer0), background ? 1u : 0u);
        EXPECT_EQ(m_Rig.MainEntries(DX8DisplayList::Layer2), background ? 0u : 1u);
    }
    actor->SetVisible(false);
    m_Rig.ClearLists();
    actor->CameraUpdate(*camera, 0);
    // The sum is zero only if neither layer got an entry.
    EXPECT_EQ(m_Rig.MainEntries(DX8DisplayList::Layer0) + m_Rig.MainEntries(DX8DisplayList::Layer2), 0u);
}

TEST_F(EffectActorTest, AnEffectActorLoadsFromAnXmlObjectFile)
{
    const std::string scene =
        "<Scene><Class classname=\"EffectActor\"><Name>smok</Name>"
        "<Effect>effects/puff.emt</Effect><DestroyWhenFinished>false</DestroyWhenFinished>"
        "</Class></Scene>";
    m_Rig.WriteFile("scene.xml", std::vector<std::uint8_t>(scene.begin(), scene.end()));
    // The loader works on a reference to this stream, so the stream is declared first and outlives
    // it.
    std::unique_ptr<System::IDataStream> stream(
        System::FileAccessor::Inst()->Open("scene.xml", System::FileAccessor::Read));
    ASSERT_TRUE(stream);
    CF::XMLLoader loader(*stream);
    CF::IPropContainer* object = nullptr;
    ASSERT_TRUE(loader.Load(&object, CF::LoadingSessionHolder(), false));
    ASSERT_NE(object, nullptr);
    // The class id is checked before the static_cast below, which does no check of its own.
    ASSERT_EQ(object->GetClassId(), EffectActor::StaticClassId);
    auto* actor = static_cast<EffectActor*>(object);
    EXPECT_FALSE(actor->GetDestroyWhenFinished());
    ASSERT_NE(actor->GetInstance(), nullptr);
    EXPECT_EQ(actor->GetInstance()->GetEmitters().size(), 1u);
    // This actor wasn't registered with the manager, so the test destroys it itself.
    actor->Destruct(true);
}

} // namespace
