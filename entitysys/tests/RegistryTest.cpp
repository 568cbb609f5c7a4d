/*
 * Checks which entities the entities manager accepts, refuses or hands back, and who has to
 * destroy them afterwards. Registrations are queued with Register() or the rig's Add() and take
 * effect at Flush(). Results are read from the manager, the captured log, the journal written by
 * probe entities, and two global counters fed by loading session callbacks. Two tests finalize the
 * managers registry; after that the classes must be registered again before a left-over object is
 * destroyed.
 */
#include "Entities/MessagesManager.h"
#include "System/IDDispenser.h"
#include "System/ManagersManager.h"
#include "support/SceneRig.h"

#include <gtest/gtest.h>

using EntityTest::JournalOf;
using EntityTest::ProbeEntity;
using EntityTest::SceneRig;
using TestSupport::LogCapture;
using Strings = std::vector<std::string>;

namespace
{

// The managers registry destroyed the class factory with the other managers: objects left over are
// destroyed through the tables of a registration made again.
void RegisterClassesAgain()
{
    Entities::Camera::RegClass();
    ProbeEntity::RegClass();
}

class RegistryTest : public ::testing::Test
{
protected:
    Entities::EntitiesManager& Manager() { return m_Rig.Manager(); }
    // The cast is unchecked, so ask only for ids held by a ProbeEntity, not for a camera's.
    ProbeEntity* Entity(System::EntityId id) { return static_cast<ProbeEntity*>(Manager().QueryEntity(id)); }

    SceneRig m_Rig;
};

TEST_F(RegistryTest, IsOneManagerOwnedByTheRegistry)
{
    Entities::EntitiesManager& manager = Entities::EntitiesManager::CreateInst();
    EXPECT_EQ(&manager, &Manager());
    EXPECT_EQ(System::ManagersManager::Inst().GetManager(0x2BC4B6F5), &manager);
    EXPECT_STREQ(manager.GetName(), "EntitiesManager");
    EXPECT_FALSE(manager.NeedsUpdate());
    EXPECT_EQ(manager.QueryInterface(0x4B35BDA9), nullptr);
}

TEST_F(RegistryTest, ADuplicateIdIsRefusedAndTheNewcomerDestroyed)
{
    LogCapture log;
    ProbeEntity* first = m_Rig.Add(7, "first");
    // The returned pointer is not kept, because the flush destroys this entity when its id is
    // refused.
    m_Rig.Add(7, "second");
    Manager().Flush();
    EXPECT_EQ(log.Count("ERROR> Entity ID 7 not unique, aborting...\n"), 1);
    EXPECT_EQ(Entity(7), first);
    EXPECT_EQ(Manager().CountEntities(), 1u);
    EXPECT_EQ(Manager().GetUpdateList(Entities::EO_DuringUpdate).size(), 1u);
    // The leak checker tells whether the second was destroyed.
    EXPECT_EQ(JournalOf("Entered:"), Strings{"first"});
}

TEST_F(RegistryTest, ADuplicateCameraLeavesTheCameraList)
{
    LogCapture log;
    auto* first = static_cast<Entities::Camera*>(Entities::Camera::Inst());
    first->SetId(9);
    auto* second = static_cast<Entities::Camera*>(Entities::Camera::Inst());
    second->SetId(9);
    Manager().Register(first, true, CF::LoadingSessionHolder(), true, 0);
    Manager().Register(second, true, CF::LoadingSessionHolder(), true, 0);
    Manager().Flush();
    // Stops the test on a wrong size, since front() on an empty list is undefined.
    ASSERT_EQ(Manager().GetCameras().size(), 1u);
    EXPECT_EQ(Manager().GetCameras().front(), first);
    EXPECT_EQ(Manager().GetFirstCamera(), first);
}

TEST_F(RegistryTest, TheSameEntityRegisteredTwiceStaysRegisteredOnce)
{
    LogCapture log;
    ProbeEntity* entity = m_Rig.Add(7, "A");
    // This request finds id 7 taken by the entity itself. It is refused as a duplicate, but the
    // refusal must not destroy the newcomer, which is the registered entity.
    Manager().Register(entity, true, CF::LoadingSessionHolder(), true, 0);
    Manager().Flush();
    EXPECT_EQ(log.Count("not unique"), 1);
    EXPECT_EQ(Entity(7), entity);
}

int g_Loaded = 0;
int g_Finished = 0;
void CountLoaded(System::EntityId, CF::LoadingSession*)
{
    ++g_Loaded;
}
void CountFinished(CF::LoadingSession*)
{
    ++g_Finished;
}

// Zeroes both counters, so call it before anything is queued. The counters are globals because the
// session callbacks are plain functions without a user pointer. The finish callback runs when the
// last holder of the session lets go.
CF::LoadingSessionHolder CountingSession()
{
    g_Loaded = 0;
    g_Finished = 0;
    auto* session = new CF::LoadingSession;
    session->SetEntityLoadedCallback(&CountLoaded);
    session->SetLoadingFinishedCallback(&CountFinished);
    return CF::LoadingSessionHolder(session);
}

// Returning false keeps the entity out of the manager and leaves it to whoever vetoed it, so its
// address is stored through the user pointer, which must point to a SceneEntity*.
bool VetoB(Entities::SceneEntity* entity, void* vetoed)
{
    if (entity->GetName() != "B")
        return true;
    *static_cast<Entities::SceneEntity**>(vetoed) = entity;
    return false;
}

TEST_F(RegistryTest, AVetoedEntityStaysOutButCountsAsLoaded)
{
    Entities::SceneEntity* vetoed = nullptr;
    Manager().AddEntCallback({&VetoB, &vetoed});
    CF::LoadingSessionHolder session = CountingSession();
    for (const char* name : {"A", "B"})
    {
        auto* entity = static_cast<ProbeEntity*>(ProbeEntity::Inst());
        // The first letter serves as the id, which is why QueryEntity('B') can be used below.
        entity->SetId(name[0]);
        entity->SetName(name);
        Manager().Register(entity, true, session, true, 0);
    }
    Manager().Flush();
    EXPECT_EQ(Manager().CountEntities(), 1u);
    EXPECT_EQ(Manager().QueryEntity('B'), nullptr);
    EXPECT_EQ(g_Loaded, 2);
    ASSERT_NE(vetoed, nullptr);
    // The vetoer took it.
    vetoed->Destruct(true);
}

TEST_F(RegistryTest, AnEntityTakenByAnotherManagerIsNotRegistered)
{
    auto* entity = static_cast<ProbeEntity*>(ProbeEntity::Inst());
    entity->SetId(3);
    entity->TakenElsewhere = true;
    Manager().Register(entity, true, CF::LoadingSessionHolder(), true, 0);
    Manager().Flush();
    EXPECT_TRUE(Manager().IsEmpty());
    // Unlike a duplicate id, this refusal leaves the entity alive and in the caller's hands.
    entity->Destruct(true);
}

TEST_F(RegistryTest, SessionsCountRegisteredRootsAndFinishWithTheirLastHolder)
{
    {
        CF::LoadingSessionHolder session = CountingSession();
        session->SetTotalEntities(2);
        for (System::EntityId id : {1u, 2u})
        {
            auto* entity = static_cast<ProbeEntity*>(ProbeEntity::Inst());
            entity->SetId(id);
            if (id == 2)
            {
                // Makes the second entity a child instead of a scene root, so two registrations
                // add only 1 to g_Loaded.
                entity->SetParent(1);
                entity->SetFlags(0);
            }
            Manager().Register(entity, true, session, true, 0);
        }
    }
    // The test's own holder is gone, but the queued requests still hold the session.
    EXPECT_EQ(g_Finished, 0);
    Manager().Flush();
    // Only scene roots count; the session went with the last request and notice.
    EXPECT_EQ(g_Loaded, 1);
    EXPECT_EQ(g_Finished, 1);
}

TEST_F(RegistryTest, GeneratedIdsAreFreeOfEntitiesQueuedRegistrationsReservedIdsAndManagers)
{
    m_Rig.Add(5000, "registered");
    Manager().Flush();
    m_Rig.Add(5001, "queued");
    Manager().ReserveId(5002);
    Manager().ResetIDDispenser(1, 5000);
    EXPECT_EQ(Manager().GetIDDispenserValue(1), 5000);
    // The search starts at the dispenser's value and skips taken ids: 5000 is registered, 5001
    // only queued, 5002 reserved, so 5003 is the first free one.
    EXPECT_EQ(Manager().GenerateUniqueEntityId(1), 5003u);

    Manager().ReleaseId(5002);
    EXPECT_FALSE(Manager().IsIdReserved(5002));
    Manager().ResetIDDispenser(1, 5000);
    EXPECT_EQ(Manager().GenerateUniqueEntityId(1), 5002u);

    const System::EntityId managerId = Entities::MessagesManager::ManagerId;
    Manager().ResetIDDispenser(1, static_cast<int>(managerId));
    EXPECT_EQ(Manager().GenerateUniqueEntityId(1), managerId + 1);
}

TEST_F(RegistryTest, TheManagersEndDropsTheQueueWithoutRunningIt)
{
    CF::LoadingSessionHolder session = CountingSession();
    auto* entity = static_cast<ProbeEntity*>(ProbeEntity::Inst());
    entity->SetId(1);
    entity->SetName("A");
    Manager().Register(entity, true, session, true, 0);
    // Drops the test's holder, so the queue has the last one and the finish callback will show
    // that the queue was discarded.
    session = CF::LoadingSessionHolder();
    EXPECT_EQ(g_Finished, 0);
    System::ManagersManager::Inst().Finalize();
    EXPECT_FALSE(Entities::EntitiesManager::IsAlive());
    EXPECT_FALSE(Entities::MessagesManager::IsAlive());
    EXPECT_EQ(g_Finished, 1);
    EXPECT_EQ(JournalOf("Entered:"), Strings{});
    // Never registered, so still the caller's to destroy.
    RegisterClassesAgain();
    entity->Destruct(true);
}

TEST_F(RegistryTest, TheManagersEndQueuesTheReleaseOfEveryRootAndDestroysNothing)
{
    LogCapture log;
    auto* camera = static_cast<Entities::Camera*>(Entities::Camera::Inst());
    camera->SetId(4);
    Manager().Register(camera, true, CF::LoadingSessionHolder(), true, 0);
    ProbeEntity* entity = m_Rig.Add(1, "A");
    Manager().Flush();
    System::ManagersManager::Inst().Finalize();
    // The camera's release is logged, yet no entity leaves: the releases are queued but not run.
    // Both objects therefore remain for the test to destroy.
    EXPECT_EQ(log.Count("Removing entity 4, which is a camera\n"), 1);
    EXPECT_EQ(JournalOf("Left:"), Strings{});
    RegisterClassesAgain();
    camera->Destruct(true);
    entity->Destruct(true);
}

TEST_F(RegistryTest, DumpSceneWritesALinePerEntity)
{
    m_Rig.Add(1, "R");
    ProbeEntity* child = m_Rig.Add(2, "A", 1);
    child->SetPosition(Math::Vec3(1.0f, 2.0f, 3.0f));
    Manager().Flush();
    // Capturing starts after the flush, because the whole text is compared and must hold nothing
    // but the dump.
    LogCapture log;
    Manager().DumpScene();
    EXPECT_EQ(log.Text(),
              "\nENTITIES> Entity id 1, parent id 0, type ProbeEntity - 0 controllers - Scene root"
              "\tParentTrans = (0.000000,0.000000,0.000000)\n"
              "\nENTITIES> Entity id 2, parent id 1, type ProbeEntity - 0 controllers"
              "\tParentTrans = (1.000000,2.000000,3.000000)\n");
}

} // namespace
