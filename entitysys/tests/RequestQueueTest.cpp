/*
 * Checks the order in which the entities manager runs queued requests: registrations, releases,
 * changes of parent or list, and the notices that tell an entity it has joined. Requests wait for
 * Flush(), which runs them in order, places those queued by a callback right after the running
 * one, and ignores a nested call. Probe entities and controllers write what happens to them into a
 * shared journal, whose entries the tests compare with the expected order. Some callbacks and
 * handlers take their instructions from globals, which a test sets before the flush.
 */
#include "support/SceneRig.h"

#include <gtest/gtest.h>

#include <map>

using EntityTest::ChildNames;
using EntityTest::Journal;
using EntityTest::JournalOf;
using EntityTest::Note;
using EntityTest::ProbeEntity;
using EntityTest::SceneRig;
using Strings = std::vector<std::string>;

namespace
{

class RequestQueueTest : public ::testing::Test
{
protected:
    Entities::EntitiesManager& Manager() { return m_Rig.Manager(); }
    ProbeEntity* Entity(System::EntityId id) { return static_cast<ProbeEntity*>(Manager().QueryEntity(id)); }

    SceneRig m_Rig;
};

TEST_F(RequestQueueTest, ARegistrationIsQueuedUntilTheFlush)
{
    m_Rig.Add(1, "A");
    EXPECT_EQ(Manager().QueryEntity(1), nullptr);
    // Exists() also counts queued registrations, while QueryEntity() finds only entities already
    // registered.
    EXPECT_TRUE(Manager().Exists(1));
    EXPECT_FALSE(Manager().Exists(2));
    EXPECT_TRUE(Manager().IsEmpty());

    Manager().Flush();
    ASSERT_NE(Entity(1), nullptr);
    EXPECT_EQ(Manager().CountEntities(), 1u);
    EXPECT_EQ(Manager().GetUpdateList(Entities::EO_DuringUpdate).size(), 1u);
    // The notice ran in the same flush.
    EXPECT_EQ(JournalOf("Entered:"), Strings{"A"});
}

// Registration callbacks that queue further registrations while the queue runs.
std::map<std::string, Strings> g_Spawns;
// The callback is a plain function, so it reaches the running test's rig through this pointer,
// which must be set before the flush.
SceneRig* g_Rig = nullptr;
System::EntityId g_NextId = 100;

// Queues the entities listed in g_Spawns under this entity's name, in list order. A name without
// an entry yields an empty list, which ends the chain of spawns. Returning true lets the
// registration go on.
bool SpawnWhileRegistering(Entities::SceneEntity* entity, void*)
{
    Note("Registering:" + entity->GetName());
    for (const std::string& name : g_Spawns[entity->GetName()])
        g_Rig->Add(g_NextId++, name);
    return true;
}

TEST_F(RequestQueueTest, RequestsQueuedWhileTheQueueRunsGoRightAfterTheirRequestDepthFirst)
{
    struct Case
    {
        std::map<std::string, Strings> spawns;
        Strings queued;
        Strings order;
    };
    // In the second case R queues A and B, so the queue becomes A, B, Z. A then queues A1 directly
    // after itself, giving A1, B, Z. Z waits until everything that R led to has run.
    const Case cases[] = {
        {{}, {"R", "Z"}, {"R", "Z"}},
        {{{"R", {"A", "B"}}, {"A", {"A1"}}}, {"R", "Z"}, {"R", "A", "A1", "B", "Z"}},
        {{{"R", {"A"}}, {"A", {"A1"}}, {"A1", {"A2"}}, {"Z", {"Y"}}},
         {"R", "Z"},
         {"R", "A", "A1", "A2", "Z", "Y"}},
    };
    Manager().AddEntCallback({&SpawnWhileRegistering, nullptr});
    g_Rig = &m_Rig;
    System::EntityId id = 1;
    for (const Case& c : cases)
    {
        g_Spawns = c.spawns;
        Journal().clear();
        for (const std::string& name : c.queued)
            m_Rig.Add(id++, name);
        Manager().Flush();
        EXPECT_EQ(JournalOf("Registering:"), c.order);
        Manager().ClearScene(false);
        Manager().Flush();
    }
    g_Spawns.clear();
}

TEST_F(RequestQueueTest, RegisterInsertsAfterTheSiblingAndSetParentBefore)
{
    m_Rig.Add(1, "P");
    m_Rig.Add(2, "A", 1);
    m_Rig.Add(3, "B", 1);
    Manager().Flush();

    auto* c = static_cast<ProbeEntity*>(ProbeEntity::Inst());
    c->SetId(4);
    c->SetName("C");
    c->SetParent(1);
    c->SetFlags(0);
    // The last argument is a sibling's id, here 2 for A, so C lands between A and B.
    Manager().Register(c, true, CF::LoadingSessionHolder(), true, 2);
    Manager().Flush();
    EXPECT_EQ(ChildNames(Entity(1)), (Strings{"A", "C", "B"}));

    // An unknown sibling puts the new child last.
    auto* d = static_cast<ProbeEntity*>(ProbeEntity::Inst());
    d->SetId(5);
    d->SetName("D");
    d->SetParent(1);
    d->SetFlags(0);
    Manager().Register(d, true, CF::LoadingSessionHolder(), true, 99);
    Manager().Flush();
    EXPECT_EQ(ChildNames(Entity(1)), (Strings{"A", "C", "B", "D"}));

    m_Rig.Add(6, "E");
    Manager().Flush();
    // E moves before the named child, or last.
    Manager().SetParent(6, 1, 4);
    Manager().Flush();
    EXPECT_EQ(ChildNames(Entity(1)), (Strings{"A", "E", "C", "B", "D"}));
    // E is detached before each further move, so the move starts from A, C, B, D. Placing it
    // before id 2 then puts it at the front.
    Manager().SetParent(6, 0, 0);
    Manager().Flush();
    Manager().SetParent(6, 1, 2);
    Manager().Flush();
    EXPECT_EQ(ChildNames(Entity(1)), (Strings{"E", "A", "C", "B", "D"}));
    Manager().SetParent(6, 0, 0);
    Manager().Flush();
    Manager().SetParent(6, 1, 0);
    Manager().Flush();
    EXPECT_EQ(ChildNames(Entity(1)), (Strings{"A", "C", "B", "D", "E"}));
}

class ReleaseTest : public RequestQueueTest
{
protected:
    // R with A (A1, A2) and B (B1).
    void SetUp() override
    {
        // The ids are 1 for R, 2 for A, 3 for B, 4 for A1, 5 for A2 and 6 for B1. The tree is
        // registered and the journal cleared here, so a test sees only what its own requests
        // write.
        m_Rig.Add(1, "R");
        m_Rig.Add(2, "A", 1);
        m_Rig.Add(3, "B", 1);
        m_Rig.Add(4, "A1", 2);
        m_Rig.Add(5, "A2", 2);
        m_Rig.Add(6, "B1", 3);
        Manager().Flush();
        Journal().clear();
    }
};

TEST_F(ReleaseTest, ReleasingARootReleasesItsTreeDepthFirst)
{
    // The flag asks for no recursion, but a root takes its whole tree with it all the same.
    Manager().Release(1, false);
    EXPECT_NE(Entity(1), nullptr);
    Manager().Flush();
    EXPECT_EQ(JournalOf("Left:"), (Strings{"R", "A", "A1", "A2", "B", "B1"}));
    EXPECT_TRUE(Manager().IsEmpty());
    EXPECT_TRUE(Manager().GetUpdateList(Entities::EO_DuringUpdate).empty());
}

TEST_F(ReleaseTest, ReleasingAChildAloneHandsItsChildrenToItsParentFirst)
{
    Manager().Release(2, false);
    Manager().Flush();
    EXPECT_EQ(JournalOf("Left:"), Strings{"A"});
    // A1 and A2 take A's place before B and keep their order. Their parent id, parent pointer and
    // scene root must all lead to R once A is gone.
    EXPECT_EQ(ChildNames(Entity(1)), (Strings{"A1", "A2", "B"}));
    EXPECT_EQ(Entity(4)->GetParent(), 1u);
    EXPECT_EQ(Entity(4)->GetParentPtr(), Entity(1));
    EXPECT_EQ(Entity(5)->GetSceneRootPtr(), Entity(1));
}

TEST_F(ReleaseTest, ReleasingAChildRecursivelyTakesItsSubtree)
{
    Manager().Release(3, true);
    Manager().Flush();
    EXPECT_EQ(JournalOf("Left:"), (Strings{"B", "B1"}));
    EXPECT_EQ(ChildNames(Entity(1)), Strings{"A"});
}

TEST_F(ReleaseTest, AnEntityReleasedTwiceIsDestroyedOnce)
{
    Manager().Release(6, false);
    // Both requests are queued while B1 still exists; the second one finds nothing left to
    // release.
    Manager().Release(6, false);
    Manager().Flush();
    EXPECT_EQ(JournalOf("Left:"), Strings{"B1"});
    EXPECT_EQ(Manager().CountEntities(), 5u);
}

TEST_F(ReleaseTest, UnderTheCollisionPassMarkReleasesWaitInOrderForTheNextFlushAndTheRestRuns)
{
    Manager().Release(6, false);
    Manager().Release(4, false);
    m_Rig.Add(7, "C", 1);
    // While the mark is on, the releases of 6 and 4 stay queued, yet the registration of 7, queued
    // after them, runs. The release of 5 joins behind them, so once the mark is off they run as
    // B1, A1, A2. Seven entities less three leave four.
    Manager().SetCollisionPass(true);
    Manager().Flush();
    EXPECT_EQ(JournalOf("Left:"), Strings{}) << "nothing is freed under the walk";
    EXPECT_NE(Entity(6), nullptr);
    EXPECT_NE(Entity(7), nullptr) << "a registration runs";
    Manager().Release(5, false);
    Manager().Flush();
    EXPECT_EQ(JournalOf("Left:"), Strings{});
    Manager().SetCollisionPass(false);
    Manager().Flush();
    EXPECT_EQ(JournalOf("Left:"), (Strings{"B1", "A1", "A2"}));
    EXPECT_EQ(Manager().CountEntities(), 4u);
}

TEST_F(RequestQueueTest, ARegistrationAndItsReleaseInOneStepRunInThatOrder)
{
    m_Rig.Add(1, "A");
    // The release names an id that is still only queued; this works because the registration runs
    // first.
    Manager().Release(1, false);
    Manager().Flush();
    EXPECT_EQ(Manager().QueryEntity(1), nullptr);
    // Destroyed before its notice could run: it never heard that it joined.
    EXPECT_EQ(JournalOf("Entered:"), Strings{});
    EXPECT_EQ(JournalOf("Left:"), Strings{"A"});
}

// Releases another entity from a notice handler.
System::EntityId g_ReleaseOnInit = 0;

class ReleasingProbe : public ProbeEntity
{
public:
    void OnInitialized() override
    {
        // The base handler runs first, so the journal has the "Initialized:" entry before the
        // release is requested. A global of 0 means that nothing is released.
        ProbeEntity::OnInitialized();
        if (g_ReleaseOnInit)
            Entities::EntitiesManager::Inst().Release(g_ReleaseOnInit, false);
    }
};

TEST_F(RequestQueueTest, AReleaseFromANoticeHandlerWithdrawsTheLaterNotice)
{
    auto* first = new ReleasingProbe;
    first->SetId(1);
    first->SetName("A");
    Manager().Register(first, true, CF::LoadingSessionHolder(), true, 0);
    m_Rig.Add(2, "B");
    m_Rig.Add(3, "C");
    // A's notice asks for the release of B. That release runs before B's own notice, which is
    // dropped, and the walk over the notices goes on to C.
    g_ReleaseOnInit = 2;
    Manager().Flush();
    g_ReleaseOnInit = 0;
    EXPECT_EQ(JournalOf("Initialized:"), (Strings{"A", "C"}));
    EXPECT_EQ(JournalOf("Left:"), Strings{"B"});
    EXPECT_EQ(Manager().QueryEntity(2), nullptr);
}

TEST_F(RequestQueueTest, AReleaseOfTheEntityWhoseNoticeRunsLetsTheWalkGoOn)
{
    auto* first = new ReleasingProbe;
    first->SetId(1);
    first->SetName("A");
    Manager().Register(first, true, CF::LoadingSessionHolder(), true, 0);
    m_Rig.Add(2, "B");
    // A releases itself in the middle of its notice. It still gets "Entered:", which follows
    // "Initialized:", so the release waits until that notice is complete.
    g_ReleaseOnInit = 1;
    Manager().Flush();
    g_ReleaseOnInit = 0;
    EXPECT_EQ(JournalOf("Entered:"), (Strings{"A", "B"}));
    EXPECT_EQ(JournalOf("Left:"), Strings{"A"});
    EXPECT_EQ(Manager().QueryEntity(1), nullptr);
}

bool FlushFromCallback(Entities::SceneEntity* entity, void*)
{
    Note("Registering:" + entity->GetName());
    // The nested call must return without running the queue, since A's registration is still in
    // progress; A and B are each noted once.
    Entities::EntitiesManager::Inst().Flush();
    return true;
}

TEST_F(RequestQueueTest, AFlushInsideAFlushDoesNothing)
{
    Manager().AddEntCallback({&FlushFromCallback, nullptr});
    m_Rig.Add(1, "A");
    m_Rig.Add(2, "B");
    Manager().Flush();
    EXPECT_EQ(JournalOf("Registering:"), (Strings{"A", "B"}));
    EXPECT_EQ(Manager().CountEntities(), 2u);
}

TEST_F(RequestQueueTest, ANoticeTellsTheEntityInOrder)
{
    ProbeEntity* entity = m_Rig.Add(1, "A");
    auto* controller = static_cast<EntityTest::ProbeController*>(EntityTest::ProbeController::Inst());
    controller->SetLabel("c");
    entity->AddController(controller, false);
    Manager().Flush();
    // The controller is attached and initialized before its entity is, and gets its message only
    // after the entity has entered.
    EXPECT_EQ(Journal(), (Strings{"Attached:c to A", "Initialized:c", "Initialized:A", "Entered:A",
                                  "ControllerMessage:c 1", "Sent:A"}));
}

TEST_F(RequestQueueTest, WithoutNotifyControllersAreAttachedSilently)
{
    auto* entity = static_cast<ProbeEntity*>(ProbeEntity::Inst());
    entity->SetId(1);
    entity->SetName("A");
    auto* controller = static_cast<EntityTest::ProbeController*>(EntityTest::ProbeController::Inst());
    controller->SetLabel("c");
    entity->AddController(controller, false);
    // The false argument turns notification off. Only the "Attached:" entry goes missing; the
    // controller is linked to its entity all the same, as GetControlled() shows.
    Manager().Register(entity, true, CF::LoadingSessionHolder(), false, 0);
    Manager().Flush();
    EXPECT_EQ(Journal(),
              (Strings{"Initialized:c", "Initialized:A", "Entered:A", "ControllerMessage:c 1", "Sent:A"}));
    EXPECT_EQ(controller->GetControlled(), entity);
}

TEST_F(RequestQueueTest, MoveEntityMovesRootsWhoseOrderMatches)
{
    struct Case
    {
        Entities::ClassOrder newOrder;
        Entities::ClassOrder expected;
        Entities::ClassOrder result;
    };
    // A new entity starts in EO_DuringUpdate. A move runs if the expected order is the current
    // one, or EO_Last, which sets no condition. So the second case moves, while the third expects
    // EO_EndUpdate and stays put. As a new order EO_Last names no list, so the last case stays
    // too.
    const Case cases[] = {
        {Entities::EO_EndUpdate, Entities::EO_Last, Entities::EO_EndUpdate},
        {Entities::EO_BeginUpdate, Entities::EO_DuringUpdate, Entities::EO_BeginUpdate},
        {Entities::EO_BeginUpdate, Entities::EO_EndUpdate, Entities::EO_DuringUpdate},
        {Entities::EO_Limbo, Entities::EO_Last, Entities::EO_Limbo},
        {Entities::EO_Last, Entities::EO_Last, Entities::EO_DuringUpdate},
    };
    System::EntityId id = 1;
    for (const Case& c : cases)
    {
        m_Rig.Add(id, "A");
        Manager().Flush();
        Manager().MoveEntity(id, c.newOrder, c.expected);
        Manager().Flush();
        EXPECT_EQ(Entity(id)->GetStorageOrder(), c.result);
        const auto& list = Manager().GetUpdateList(c.result);
        EXPECT_NE(std::find(list.begin(), list.end(), Entity(id)), list.end());
        // Counts the entity over all root lists: exactly one hit shows that a move also took it
        // off its old list.
        unsigned lists = 0;
        for (int order = 0; order < Entities::EO_Last; ++order)
        {
            const auto& other = Manager().GetSceneRoots()[order];
            lists += std::count(other.begin(), other.end(), Entity(id));
        }
        EXPECT_EQ(lists, 1u);
        Manager().Release(id, true);
        Manager().Flush();
        ++id;
    }
}

TEST_F(RequestQueueTest, RemoveFromListAndAddToListMoveATreeOutAndBackIn)
{
    m_Rig.Add(1, "R");
    m_Rig.Add(2, "A", 1);
    Manager().Flush();
    // Fetched now, because QueryEntity() no longer finds the root once it is removed, and
    // AddToList() takes a pointer.
    Entities::SceneEntity* root = Entity(1);
    Manager().RemoveFromList(1);
    Manager().Flush();
    EXPECT_TRUE(Manager().IsEmpty());
    EXPECT_TRUE(Manager().GetUpdateList(Entities::EO_DuringUpdate).empty());
    Manager().AddToList(root);
    Manager().Flush();
    EXPECT_EQ(Manager().CountEntities(), 2u);
    EXPECT_EQ(Manager().GetUpdateList(Entities::EO_DuringUpdate).size(), 1u);
    // Nothing was destroyed or told.
    EXPECT_EQ(JournalOf("Left:"), Strings{});
}

// A probe linked by hand below parent, after its last child; not registered.
ProbeEntity* HangBelow(Entities::SceneEntity* parent, System::EntityId id, const std::string& name)
{
    auto* entity = static_cast<ProbeEntity*>(ProbeEntity::Inst());
    entity->SetId(id);
    entity->SetName(name);
    entity->SetFlags(0);
    // The links are made in both directions, parent id and pointer here and the parent's child
    // chain below, because no manager request does it. The caller has to destroy the entity.
    entity->SetParent(parent->GetId());
    entity->SetParentPtr(parent);
    Entities::SceneEntity* last = parent->GetFirstChildPtr();
    while (last && last->GetSiblingPtr())
        last = last->GetSiblingPtr();
    if (last)
        last->SetSiblingPtr(entity);
    else
        parent->SetFirstChildPtr(entity);
    return entity;
}

TEST_F(RequestQueueTest, AddToListWalksSiblingsBeforeChildrenAndKeepsTheFirstEntryOfAnId)
{
    // R with A (A1) and B (B1); A1 and B1 share an id. The walk takes R, A, B, B1, A1: B1 comes first.
    auto* root = static_cast<ProbeEntity*>(ProbeEntity::Inst());
    root->SetId(1);
    root->SetName("R");
    ProbeEntity* a = HangBelow(root, 2, "A");
    ProbeEntity* b = HangBelow(root, 3, "B");
    ProbeEntity* a1 = HangBelow(a, 10, "A1");
    ProbeEntity* b1 = HangBelow(b, 10, "B1");
    Manager().AddToList(root);
    Manager().Flush();
    EXPECT_EQ(Manager().QueryEntity(10), b1);
    // R, A, B and B1 make four. A1 is left out because B1 already holds id 10, but it is not
    // destroyed.
    EXPECT_EQ(Manager().CountEntities(), 4u);

    Manager().RemoveFromList(1);
    Manager().Flush();
    EXPECT_TRUE(Manager().IsEmpty());
    EXPECT_TRUE(Manager().GetUpdateList(Entities::EO_DuringUpdate).empty());
    // Once removed, the entities are the test's to destroy, A1 included; children go before their
    // parents.
    for (ProbeEntity* entity : {a1, b1, a, b, root})
        entity->Destruct(true);
}

TEST_F(RequestQueueTest, ARefusedDuplicateLeavesNoChildPointingToIt)
{
    TestSupport::LogCapture log;
    m_Rig.Add(1, "R");
    m_Rig.Add(2, "A", 1);
    Manager().Flush();
    // The dispenser hands out the value it is set to if that id is free, so the child's copy gets
    // 100.
    Manager().ResetIDDispenser(1, 100);
    // The root's copy takes the id in use, so its registration fails; its child's copy registers.
    Manager().DuplicateEntityTree(1, Math::Mat4(), true, 1, CF::LoadingSessionHolder());
    Manager().Flush();
    EXPECT_EQ(log.Count("ERROR> Entity ID 1 not unique, aborting..."), 1);
    // R, A and the copy of A remain. That copy must not point to the refused copy of R, nor be
    // hung below the original R, which holds the same id.
    ASSERT_EQ(Manager().CountEntities(), 3u);
    Entities::SceneEntity* orphan = Manager().QueryEntity(100);
    ASSERT_NE(orphan, nullptr);
    EXPECT_EQ(orphan->GetParentPtr(), nullptr);
    EXPECT_EQ(orphan->GetSceneRootPtr(), nullptr);
    EXPECT_EQ(ChildNames(Entity(1)), Strings{"A"});
    // Not a root, so no scene release reaches it.
    Manager().Release(100, false);
    Manager().Flush();
    EXPECT_EQ(Manager().CountEntities(), 2u);
}

TEST_F(RequestQueueTest, ALoopInTheTreeIsRefused)
{
    TestSupport::LogCapture log;
    m_Rig.Add(1, "R");
    m_Rig.Add(2, "A", 1);
    Manager().Flush();
    // This would put R below its own child A. The request is refused with a warning and both links
    // stay as they were.
    Manager().SetParent(1, 2, 0);
    Manager().Flush();
    EXPECT_TRUE(Entity(1)->IsSceneRoot());
    EXPECT_EQ(Entity(2)->GetParentPtr(), Entity(1));
    EXPECT_EQ(log.Count("WARNING> Entity 1 cannot be a child of entity 2"), 1);

    // An entity naming itself as its parent stays without one.
    m_Rig.Add(3, "S", 3);
    Manager().Flush();
    EXPECT_EQ(Entity(3)->GetParentPtr(), nullptr);
    // Not a root, so no scene release reaches it.
    Manager().Release(3, false);
}

} // namespace
