/*
 * Tests the effect manager's ownership rules: one shared resource per file name, separate
 * instances on top of it, and release of the resource with the last instance. Instances are made
 * by name through the blocking load, or by a managed pointer property filled from XML. The effects
 * are not stepped here, so the emitter file needs little content.
 */
#include "CF/ClassFactory.h"
#include "CF/ReflectedClass.h"
#include "CF/XMLLoader.h"
#include "CF/XMLSerializer.h"
#include "Effects/EffectManager.h"
#include "System/FileAccessor.h"
#include "System/IDataStream.h"
#include "System/ManagedPointer.h"
#include "support/RenderRig.h"

#include <gtest/gtest.h>

#include <memory>

using Effects::EffectInstance;
using Effects::EffectManager;

namespace FxTest
{

// Holds an effect the way pieces do.
class EffectHolder : public CF::IPropContainer
{
    // A reflected class with a single managed pointer property, which lets the XML test load an
    // effect into an object without involving an actor.
    CF_DECLARE_CLASS(EffectHolder, CF::IPropContainer, 0x7E5FE001)
public:
    using Handle = System::ManagedPointer<EffectInstance>;
    const Handle& GetSmokeEffect() const { return m_Smoke; }
    void SetSmokeEffect(const Handle& smoke) { m_Smoke = smoke; }

private:
    // Holding the handle keeps the effect instance in use; destroying the holder lets it go.
    Handle m_Smoke;
};

CF_IMPLEMENT_CLASS(EffectHolder, "EffectHolder", 1)

void EffectHolder::Describe(CF::ClassBuilder<EffectHolder>& c)
{
    // The property goes through the getter and setter, so loading assigns a handle and reading it
    // as text gives the file name.
    c.Property<CF::PRT_ManagedPtr>("SmokeEffect", &EffectHolder::GetSmokeEffect,
                                   &EffectHolder::SetSmokeEffect);
}

} // namespace FxTest

namespace
{

const char* const kSmoke = "<Scene><Class classname=\"EmitterDescription\"><MaxParticles>8</MaxParticles>"
                           "</Class></Scene>";

// Writes the effect file and creates the manager before each test.
class EffectManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        data.Write("effects/smoke.emt", kSmoke);
        manager = EffectManager::CreateInst();
    }
    // SetUp creates the manager again for each test, so the managers are shut down here and no
    // resources carry over.
    void TearDown() override { System::ManagersManager::Inst().Finalize(); }

    TestSupport::LogCapture log;
    RenderTest::DataFolder data;
    // A plain pointer that the fixture doesn't delete; TearDown finalizes the managers instead.
    EffectManager* manager = nullptr;
};

// Loading a name twice must find the resource already registered and give a second instance of it.
TEST_F(EffectManagerTest, OneNameGivesOneResourceAndInstancesOfItsOwn)
{
    const System::EntityId first = manager->LoadAndInstanciateBlocking("effects/smoke.emt", 0, 0);
    const System::EntityId second = manager->LoadAndInstanciateBlocking("effects/smoke.emt", 0, 0);
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, 0u);
    EXPECT_NE(first, second);
    const System::EntityId resource = manager->GetResource(first);
    EXPECT_EQ(manager->GetResource(second), resource);
    EXPECT_EQ(manager->GetResourceIdFromName("effects/smoke.emt"), resource);
    EXPECT_NE(manager->QueryInstance(first), manager->QueryInstance(second));
    ASSERT_NE(manager->QueryInstance(first), nullptr);
    EXPECT_EQ(manager->QueryInstance(first)->GetEmitters().size(), 1u);

    System::ResourceInfos infos;
    ASSERT_TRUE(manager->GetResourceInfos(resource, &infos));
    // The count matches the two instances, so loading adds no lasting reference of its own.
    EXPECT_EQ(infos.RefCount, 2u);
    manager->RemoveInstance(first);
    EXPECT_EQ(manager->Query(first), nullptr);
    // One reference is left, held by the second instance, so the resource must still be there.
    EXPECT_TRUE(manager->GetResourceInfos(resource, &infos));
    manager->RemoveInstance(second);
    // The last reference went with the second instance, and the resource with it.
    EXPECT_FALSE(manager->GetResourceInfos(resource, &infos));
}

// Load registers the empty description even when the read fails, so the caller gets a usable
// instance with nothing to draw, and the log tells of the failure.
TEST_F(EffectManagerTest, AMissingFileGivesAnEffectWithoutEmitters)
{
    const System::EntityId instance = manager->LoadAndInstanciateBlocking("effects/none.emt", 0, 0);
    ASSERT_NE(manager->QueryInstance(instance), nullptr);
    EXPECT_TRUE(manager->QueryInstance(instance)->GetEmitters().empty());
    EXPECT_EQ(log.Count("ERROR> Effect"), 1);
}

TEST_F(EffectManagerTest, AManagedPointerGoesThroughTheXmlObjectFormatByFileName)
{
    // The class has to be registered before the loader meets its name in the XML.
    FxTest::EffectHolder::RegClass();
    data.Write("holder.xml",
               "<Scene><Class "
               "classname=\"EffectHolder\"><SmokeEffect>effects/smoke.emt</SmokeEffect></Class></Scene>");
    std::unique_ptr<System::IDataStream> stream(
        System::FileAccessor::Inst()->Open("holder.xml", System::FileAccessor::Read));
    ASSERT_TRUE(stream);
    CF::XMLLoader loader(*stream);
    CF::IPropContainer* object = nullptr;
    ASSERT_TRUE(loader.Load(&object, CF::LoadingSessionHolder(), false));
    ASSERT_NE(object, nullptr);
    auto* holder = static_cast<FxTest::EffectHolder*>(object);
    // Loading the text value ran the whole path: the file was read, an instance made and its
    // handle stored in the holder.
    ASSERT_NE(holder->GetSmokeEffect().Get(), nullptr) << log.Text();
    EXPECT_EQ(holder->GetSmokeEffect().GetManager(), manager);

    System::TString written;
    ASSERT_TRUE(holder->GetProperty("SmokeEffect", &written));
    // The handle is written back as the file name, not as an instance id, since ids are given out
    // at run time.
    EXPECT_EQ(written, "effects/smoke.emt");
    holder->Destruct(true);
    // Destroying the holder dropped its handle, and with it the only instance, so the name no
    // longer leads to a resource.
    EXPECT_EQ(manager->GetResourceIdFromName("effects/smoke.emt"), 0u);
}

} // namespace
