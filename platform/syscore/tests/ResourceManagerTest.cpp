/*
 * Exercises TResourceManager through a small manager of Toy objects, together with ManagedPointer
 * and LoadersRepository. Load registers a Toy by name and takes one reference for itself;
 * Instanciate adds a reference for each instance and gives out an id, through which Query finds
 * the Toy again. RemoveInstance gives that reference back, and a resource without the keep flag
 * goes when its last reference does. Toys count themselves in an int owned by the test, which
 * shows both leaks and early deletion.
 */
#include "System/LoadersRepository.h"
#include "System/ManagedPointer.h"
#include "System/SlotTable.h"
#include "System/TResourceManager.h"
#include "TestSupport/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>

using System::EntityId;
using System::TString;

namespace
{

// Raises the counter when made and lowers it when destroyed, so the counter tells how many are
// alive. It is held by reference and must outlive the Toy.
struct Toy
{
    // ManagedPointer<Toy> reports this value as its class id.
    static constexpr System::ClassId ResourceClassId = 0x70790001;
    explicit Toy(int& alive) : Alive(alive) { ++Alive; }
    ~Toy() { --Alive; }
    int& Alive;
};

// An instance names its resource; instance ids come from a slot table.
struct ToyInstance
{
    // The resource whose reference this instance holds until RemoveInstance releases it.
    EntityId Resource;
};

// Loads every name except "missing"; a resource goes with its last instance.
class ToyManager : public System::TResourceManager<Toy>
{
public:
    explicit ToyManager(int& alive) : m_Alive(alive) {}
    ~ToyManager() override
    {
        // Remove changes only the slot table, so walking m_Live here is valid. References are not
        // released one by one; the resources are left to the base class destructor.
        for (EntityId id : m_Live)
            delete m_Instances.Remove(id);
    }

    const char* GetName() const override { return "ToyManager"; }
    EntityId GetId() const override { return 0x70790000; }

    bool Load(const TString& name, LoadCallback callback, System::ClassId, void* userData, unsigned) override
    {
        // A name that is already registered gives its existing id and takes no new reference:
        // loading "ball" twice still leaves one reference for the load.
        EntityId id = GetResourceIdFromName(name);
        if (id == 0 && name != "missing")
        {
            id = AddResource(new Toy(m_Alive), name, 0, 0);
            AddReference(id);
        }
        // Runs before Load returns, and on failure too, then with id 0 and false.
        if (callback)
            callback(this, id, name, userData, id != 0);
        return id != 0;
    }
    EntityId Instanciate(EntityId resourceId) override
    {
        // Checked first, so an unknown resource gets neither a reference nor an instance.
        if (!FindRecord(resourceId))
            return 0;
        AddReference(resourceId);
        const EntityId id = m_Instances.Add(new ToyInstance{resourceId});
        m_Live.push_back(id);
        return id;
    }
    void RemoveInstance(EntityId instanceId) override
    {
        // Gives null for a stale or unknown id, which makes a repeated removal do nothing. The
        // pointer frees the instance on return, after ReleaseReference has read its Resource.
        std::unique_ptr<ToyInstance> instance(m_Instances.Remove(instanceId));
        if (!instance)
            return;
        // The id is found because Instanciate adds it to the table and to m_Live together.
        m_Live.erase(std::find(m_Live.begin(), m_Live.end(), instanceId));
        ReleaseReference(instance->Resource);
    }
    void* Query(EntityId instanceId) override
    {
        ToyInstance* instance = m_Instances.Get(instanceId);
        // Goes from instance id to resource id to record; if either step fails the result is null.
        ResourceRecord* record = instance ? FindRecord(instance->Resource) : nullptr;
        return record ? record->Object : nullptr;
    }
    bool Exists(EntityId instanceId) const override { return m_Instances.Get(instanceId) != nullptr; }
    EntityId GetResource(EntityId instanceId) const override
    {
        ToyInstance* instance = m_Instances.Get(instanceId);
        return instance ? instance->Resource : 0;
    }
    void GetFileExts(System::TVector<TString>* extensions) const override { extensions->push_back("toy"); }
    bool StripOffExtension() const override { return true; }
    void ReloadAllResources() override {}
    void ReloadResource(EntityId) override {}

    // Gives 0 both for an unknown resource and for one without references, so tests look up the
    // name to tell them apart.
    unsigned RefCount(EntityId resourceId)
    {
        ResourceRecord* record = FindRecord(resourceId);
        return record ? record->RefCount : 0;
    }
    // Puts a resource on the base class's pending list without touching its references.
    void Park(EntityId resourceId) { m_Pending.push_back(resourceId); }
    using TResourceManager::AddReference;
    using TResourceManager::AddResource;
    using TResourceManager::DestroyResource;
    using TResourceManager::ReleaseReference;

private:
    int& m_Alive;
    System::SlotTable<ToyInstance> m_Instances;
    // Ids of the live instances, kept beside the table so that the destructor can walk them.
    System::TVector<EntityId> m_Live;
};

class ResourceManagerTest : public testing::Test
{
protected:
    // Declared before the manager because Toys deleted during the manager's destruction still
    // write to it.
    int m_Alive = 0;
    ToyManager m_Manager{m_Alive};
};

} // namespace

TEST_F(ResourceManagerTest, LoadAndInstanciateBlockingGivesAnInstanceOrZero)
{
    const EntityId instance = m_Manager.LoadAndInstanciateBlocking("ball", 0, Toy::ResourceClassId);
    ASSERT_NE(instance, 0u);
    const EntityId resource = m_Manager.GetResource(instance);
    EXPECT_EQ(resource, m_Manager.GetResourceIdFromName("ball"));
    EXPECT_EQ(m_Manager.RefCount(resource), 2u); // the load's own reference and the instance's
    EXPECT_EQ(m_Manager.LoadAndInstanciateBlocking("missing", 0, Toy::ResourceClassId), 0u);
    EXPECT_EQ(m_Manager.GetResourceIdFromName("Ball"), 0u); // names compare exactly
    m_Manager.RemoveInstance(instance);
}

TEST_F(ResourceManagerTest, ManagedPointerCopiesCloneAndReleaseTheirInstance)
{
    System::ManagedPointer<Toy> original;
    EXPECT_EQ(original.GetClassId(), Toy::ResourceClassId);
    EXPECT_EQ(original.Get(), nullptr);
    original.SetManager(&m_Manager);
    original.SetId(m_Manager.LoadAndInstanciateBlocking("ball", 0, 0));
    const EntityId resource = m_Manager.GetResource(original.GetId());
    ASSERT_NE(original.Get(), nullptr);
    {
        // A copy gets an instance of its own on the same resource: another id, but the same Toy.
        System::ManagedPointer<Toy> copy(original);
        EXPECT_NE(copy.GetId(), original.GetId());
        EXPECT_EQ(copy.Get(), original.Get());
        // One reference for the load, one for original and one for copy.
        EXPECT_EQ(m_Manager.RefCount(resource), 3u);

        System::ManagedPointer<Toy> assigned;
        assigned = copy;
        EXPECT_EQ(m_Manager.RefCount(resource), 4u);
        assigned = assigned;
        EXPECT_EQ(m_Manager.RefCount(resource), 4u);
        // A move passes the instance on without cloning it, so assigned ends up with id 0 and the
        // count stays 4.
        System::ManagedPointer<Toy> moved(std::move(assigned));
        EXPECT_EQ(assigned.GetId(), 0u);
        EXPECT_EQ(m_Manager.RefCount(resource), 4u);
    }
    // copy and moved gave back one reference each: 4 - 2 = 2. The emptied assigned had none to
    // give.
    EXPECT_EQ(m_Manager.RefCount(resource), 2u);

    System::ManagedPointer<Toy> empty;
    // Copying an empty pointer must work without a manager to clone through.
    System::ManagedPointer<Toy> emptyCopy(empty);
    EXPECT_EQ(emptyCopy.GetManager(), nullptr);
    EXPECT_EQ(emptyCopy.GetId(), 0u);
}

TEST_F(ResourceManagerTest, StaleManagedIdsResolveToNothing)
{
    System::ManagedPointer<Toy> handle;
    handle.SetManager(&m_Manager);
    handle.SetId(m_Manager.LoadAndInstanciateBlocking("ball", 0, 0));
    const EntityId stale = handle.GetId();
    // The load's own reference keeps the resource registered, so its name can still be looked up
    // below.
    handle.SetId(0); // gives the instance back
    EXPECT_EQ(handle.Get(), nullptr);
    EXPECT_FALSE(m_Manager.Exists(stale));
    EXPECT_EQ(m_Manager.Query(stale), nullptr);

    // The freed slot's next instance has another id; the stale one stays dead.
    const EntityId fresh = m_Manager.Instanciate(m_Manager.GetResourceIdFromName("ball"));
    EXPECT_NE(fresh, stale);
    EXPECT_EQ(m_Manager.Query(stale), nullptr);
    EXPECT_NE(m_Manager.Query(fresh), nullptr);
    m_Manager.RemoveInstance(stale); // harmless
    EXPECT_NE(m_Manager.Query(fresh), nullptr);
    m_Manager.RemoveInstance(fresh);
}

TEST_F(ResourceManagerTest, ChangingTheManagerGivesTheInstanceBack)
{
    ToyManager other(m_Alive);
    System::ManagedPointer<Toy> handle;
    handle.SetManager(&m_Manager);
    handle.SetId(m_Manager.LoadAndInstanciateBlocking("ball", 0, 0));
    const EntityId resource = m_Manager.GetResource(handle.GetId());
    // An id means something only to the manager that gave it out, so the old manager gets its
    // instance back and the id becomes 0. Only the load's reference remains.
    handle.SetManager(&other);
    EXPECT_EQ(handle.GetId(), 0u);
    EXPECT_EQ(m_Manager.RefCount(resource), 1u);
}

TEST_F(ResourceManagerTest, RecordsAnswerInfosAndLookUps)
{
    const EntityId ball = m_Manager.LoadAndInstanciateBlocking("ball", 0, 0);
    const EntityId cube = m_Manager.LoadAndInstanciateBlocking("cube", 0, 0);
    const EntityId ballResource = m_Manager.GetResource(ball);

    System::ResourceInfos infos;
    ASSERT_TRUE(m_Manager.GetResourceInfos(ballResource, &infos));
    EXPECT_EQ(infos.Name, "ball");
    EXPECT_EQ(infos.Id, ballResource);
    EXPECT_EQ(infos.RefCount, 2u);
    EXPECT_EQ(infos.ReloadCount, 0u);
    EXPECT_FALSE(m_Manager.GetResourceInfos(0, &infos));

    System::TVector<EntityId> ids;
    EXPECT_TRUE(m_Manager.GetResources(&ids));
    ASSERT_EQ(ids.size(), 2u);
    // The ids come out in ascending order.
    EXPECT_LT(ids[0], ids[1]);

    const Toy* ballToy = static_cast<Toy*>(m_Manager.Query(ball));
    // Looks up in reverse, from the object's address to its resource id.
    EXPECT_EQ(m_Manager.FindResourceId(ballToy), ballResource);
    EXPECT_EQ(m_Manager.FindResourceId(nullptr), 0u);

    // The clone shares cube's resource but is an instance in its own right, so it needs its own
    // RemoveInstance.
    const EntityId clone = m_Manager.CloneInstance(cube);
    EXPECT_EQ(m_Manager.GetResource(clone), m_Manager.GetResource(cube));
    for (EntityId instance : {ball, cube, clone})
        m_Manager.RemoveInstance(instance);
}

TEST_F(ResourceManagerTest, TeardownDeletesOwnedObjectsAndReportsPendingOnes)
{
    int alive = 0;
    Toy shared(alive);
    auto manager = std::make_unique<ToyManager>(alive);
    // KeepObject registers the Toy without handing over ownership. It is needed here because
    // shared is a local, which the manager must not delete.
    const EntityId kept = manager->AddResource(&shared, "shared", 0, ToyManager::KeepObject);
    manager->DestroyResource(kept);
    EXPECT_EQ(alive, 1); // kept: it belongs to someone else
    EXPECT_EQ(manager->GetResourceIdFromName("shared"), 0u);

    manager->Load("parked", nullptr, 0, nullptr, 0);
    // The load's reference is still held, so this resource is both referenced and pending at
    // teardown.
    manager->Park(manager->GetResourceIdFromName("parked"));
    manager->Load("plain", nullptr, 0, nullptr, 0);
    EXPECT_EQ(alive, 3);
    // Capturing starts before the reset because the message is written while the manager is being
    // destroyed.
    TestSupport::LogCapture log;
    manager.reset();
    EXPECT_TRUE(log.Contains("ERROR> Manager has pending resources to destruct\n"));
    // The manager deleted parked and plain and left shared: 3 - 2 = 1.
    EXPECT_EQ(alive, 1);
}

TEST_F(ResourceManagerTest, AKeptResourceStaysRegisteredWhenItsLastReferenceGoes)
{
    int alive = 0;
    Toy shared(alive);
    const EntityId kept = m_Manager.AddResource(&shared, "shared", 0, ToyManager::KeepObject);
    m_Manager.AddReference(kept);
    // The count falls from 1 to 0, but the flag keeps both the record and the object.
    m_Manager.ReleaseReference(kept);
    EXPECT_EQ(alive, 1);
    EXPECT_EQ(m_Manager.GetResourceIdFromName("shared"), kept);
    EXPECT_EQ(m_Manager.FindResourceId(&shared), kept);
    EXPECT_EQ(m_Manager.RefCount(kept), 0u);
    // And it can be taken again.
    m_Manager.AddReference(kept);
    EXPECT_EQ(m_Manager.RefCount(kept), 1u);

    // Without the flag the last reference (here the load's own) takes the resource away.
    m_Manager.Load("plain", nullptr, 0, nullptr, 0);
    const EntityId plain = m_Manager.GetResourceIdFromName("plain");
    ASSERT_EQ(m_Manager.RefCount(plain), 1u);
    m_Manager.ReleaseReference(plain);
    EXPECT_EQ(m_Manager.GetResourceIdFromName("plain"), 0u);
    m_Manager.ReleaseReference(12345); // unknown: nothing
    // The fixture's manager outlives shared, so the record is taken out before the local goes.
    m_Manager.DestroyResource(kept);
}

TEST_F(ResourceManagerTest, AFirstReferenceTakesAResourceOffThePendingList)
{
    int alive = 0;
    auto manager = std::make_unique<ToyManager>(alive);
    // AddResource alone leaves the count at 0; it is Load that adds a reference afterwards.
    const EntityId resource = manager->AddResource(new Toy(alive), "waiting", 0, 0);
    EXPECT_EQ(manager->RefCount(resource), 0u);
    manager->Park(resource);
    // Going from 0 to 1 takes the resource off the pending list, so teardown has nothing to
    // report.
    manager->AddReference(resource);
    TestSupport::LogCapture log;
    manager.reset();
    EXPECT_FALSE(log.Contains("pending"));
    // Teardown deletes an owned object even though a reference to it is still held.
    EXPECT_EQ(alive, 0);
}

TEST(LoadersRepository, FindsTheManagerOfAResourceKind)
{
    int alive = 0;
    ToyManager manager(alive);
    System::LoadersRepository& loaders = System::LoadersRepository::CreateInst();
    EXPECT_EQ(&loaders, &System::LoadersRepository::Inst());
    loaders.RegisterLoader(Toy::ResourceClassId, &manager);
    EXPECT_EQ(loaders.GetManager(Toy::ResourceClassId), &manager);
    EXPECT_EQ(loaders.GetManager(0x079D2778), nullptr);
    // The repository hands out the pointer it was given, and manager is a local, so the entry is
    // removed before the manager is destroyed.
    loaders.UnregisterLoader(Toy::ResourceClassId);
    EXPECT_EQ(loaders.GetManager(Toy::ResourceClassId), nullptr);
}
