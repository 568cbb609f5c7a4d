#include "Entities/EntitiesManager.h"

#include "EntitiesManagerRequests.h"
#include "WalkStack.h"

#include "Entities/Camera.h"
#include "Entities/IDrawable.h"
#include "Entities/SceneEntity.h"
#include "System/IDDispenser.h"
#include "System/Log.h"
#include "System/ManagersManager.h"

#include <algorithm>
#include <iterator>

namespace Entities
{

namespace
{

bool IsExactCamera(const SceneEntity* entity)
{
    return entity->GetClassId() == Camera::StaticClassId;
}

// True when making `parent` the parent of `entity` would close a loop in the tree.
bool WouldLoop(const SceneEntity* entity, const SceneEntity* parent)
{
    for (const SceneEntity* ancestor = parent; ancestor; ancestor = ancestor->GetParentPtr())
    {
        if (ancestor == entity)
            return true;
    }
    return false;
}

// Takes the child out of the parent's list of children.
void UnlinkChild(SceneEntity* parent, SceneEntity* child)
{
    if (parent->GetFirstChildPtr() == child)
    {
        parent->SetFirstChildPtr(child->GetSiblingPtr());
        return;
    }
    for (SceneEntity* previous = parent->GetFirstChildPtr(); previous; previous = previous->GetSiblingPtr())
    {
        if (previous->GetSiblingPtr() == child)
        {
            previous->SetSiblingPtr(child->GetSiblingPtr());
            return;
        }
    }
}

// Takes the entity out of the tree: its children take its "Parent" id and parent pointer and, when it
// has a parent, its place at the front of that parent's children; without one they are left unlinked.
void HandChildrenOver(SceneEntity* entity)
{
    SceneEntity* parent = entity->GetParentPtr();
    SceneEntity* firstChild = entity->GetFirstChildPtr();
    SceneEntity* lastChild = nullptr;
    for (SceneEntity* child = firstChild; child; child = child->GetSiblingPtr())
    {
        child->SetParent(entity->GetParent());
        child->SetParentPtr(parent);
        lastChild = child;
    }
    if (parent)
    {
        UnlinkChild(parent, entity);
        if (firstChild)
        {
            lastChild->SetSiblingPtr(parent->GetFirstChildPtr());
            parent->SetFirstChildPtr(firstChild);
        }
    }
    else if (firstChild)
    {
        // Left without a parent, the children no longer have the entity as their tree's root.
        firstChild->SetSceneRootPtrRecurs(nullptr, false);
    }
}

} // namespace

// ---- life cycle

EntitiesManager::EntitiesManager() : m_Cursor(m_Requests.end())
{
    m_Cameras.reserve(8);
    m_RenderingLayers.push_back({"default", 0, true});
}

EntitiesManager::~EntitiesManager()
{
    ClearScene(false);
    m_Drawables.clear();
    // The queued requests are dropped unexecuted, with the session references they hold.
    for (Request* request : m_Requests)
        delete request;
    m_Requests.clear();
    for (Request* request : m_HeldReleases)
        delete request;
    m_HeldReleases.clear();
}

void EntitiesManager::Clear()
{
    ClearScene(false);
    m_Drawables.clear();
}

// ---- the queue

void EntitiesManager::Enqueue(Request* request)
{
    if (!m_Requests.empty())
        ++m_Cursor;
    m_Cursor = m_Requests.insert(m_Cursor, request);
}

void EntitiesManager::ExecuteRequests()
{
    // Releases held back by a collision pass run before what was queued after them.
    if (!m_CollisionPass && !m_HeldReleases.empty())
        m_Requests.splice(m_Requests.begin(), m_HeldReleases);
    // The end is read again after every request, so what a request queues is reached.
    for (auto it = m_Requests.begin(); it != m_Requests.end(); ++it)
    {
        m_Cursor = it;
        Request* request = *it;
        if (m_CollisionPass && request->IsRelease())
        {
            m_HeldReleases.push_back(request);
            *it = nullptr;
            continue;
        }
        request->Execute(*this);
        delete request;
        *it = nullptr;
    }
    m_Requests.clear();
    m_Cursor = m_Requests.begin();
}

void EntitiesManager::FlushRequests()
{
    ExecuteRequests();
    // By index, and with the notice's values taken first: a release from a handler withdraws notices.
    for (std::size_t i = 0; i < m_Notices.size(); ++i)
    {
        SceneEntity* entity = m_Notices[i].Entity;
        if (!entity)
            continue;
        const CF::LoadingSessionHolder session = m_Notices[i].Session;
        entity->ContainerChanged(true, m_Notices[i].Notify, true);
        // A release from the entity's own handlers queues its destruction for later: it is alive here.
        if (entity->IsSceneRoot() && session)
            session->IncEntitiesLoaded(entity->GetId());
    }
    m_Notices.clear();
    ExecuteRequests();
}

void EntitiesManager::FlushUnderMark()
{
    m_Flushing = true;
    FlushRequests();
    m_Flushing = false;
}

void EntitiesManager::Flush()
{
    if (!m_Flushing)
        FlushUnderMark();
}

void EntitiesManager::WithdrawNotices(System::EntityId id)
{
    for (PendingNotice& notice : m_Notices)
    {
        if (notice.Entity && notice.Entity->GetId() == id)
        {
            notice.Entity = nullptr;
            notice.Session = CF::LoadingSessionHolder();
        }
    }
}

void EntitiesManager::Register(SceneEntity* entity, bool link, CF::LoadingSessionHolder session, bool notify,
                               System::EntityId sibling)
{
    Enqueue(new RegisterRequest(entity, link, std::move(session), notify, sibling));
}

void EntitiesManager::Release(System::EntityId id, bool recursive)
{
    SceneEntity* entity = QueryEntity(id);
    if (entity && IsExactCamera(entity))
        Tprintf("Removing entity %u, which is a camera\n", id);
    Enqueue(new ReleaseRequest(id));
    WithdrawNotices(id);
    if (entity && (recursive || entity->IsSceneRoot()))
    {
        for (SceneEntity* child = entity->GetFirstChildPtr(); child; child = child->GetSiblingPtr())
            Release(child->GetId(), true);
    }
}

void EntitiesManager::MoveEntity(System::EntityId id, ClassOrder newOrder, ClassOrder expectedOrder)
{
    Enqueue(new MoveRequest(id, newOrder, expectedOrder));
}

void EntitiesManager::SetParent(System::EntityId id, System::EntityId newParent, System::EntityId sibling)
{
    if (SceneEntity* entity = QueryEntity(id))
    {
        if (entity->GetParent() == newParent)
            return;
        entity->OnParentChanged(newParent);
    }
    Enqueue(new SetParentRequest(id, newParent, sibling));
}

void EntitiesManager::AddToList(SceneEntity* entity)
{
    Enqueue(new AddToListsRequest(entity));
}

void EntitiesManager::RemoveFromList(System::EntityId id)
{
    Enqueue(new RemoveFromListsRequest(id));
}

// ---- look-ups and ids

SceneEntity* EntitiesManager::QueryEntity(System::EntityId id) const
{
    auto found = m_Entities.find(id);
    return found == m_Entities.end() ? nullptr : found->second;
}

bool EntitiesManager::Exists(System::EntityId id) const
{
    if (QueryEntity(id))
        return true;
    return std::any_of(m_Requests.begin(), m_Requests.end(),
                       [id](const Request* request) { return request && request->GetEntityId() == id; });
}

System::EntityId EntitiesManager::GenerateUniqueEntityId(unsigned range)
{
    System::IDDispenser& dispenser = System::IDDispenser::Inst();
    const System::ManagersManager& managers = System::ManagersManager::Inst();
    for (;;)
    {
        const System::EntityId id = dispenser.GetDynamicId(range);
        if (!Exists(id) && !IsIdReserved(id) && !managers.GetManager(id))
            return id;
    }
}

void EntitiesManager::ResetIDDispenser(unsigned range, int value)
{
    System::IDDispenser::Inst().Reset(range, value);
}

int EntitiesManager::GetIDDispenserValue(unsigned range) const
{
    return System::IDDispenser::Inst().GetValue(range);
}

// ---- lists and links

EntitiesManager::RootList& EntitiesManager::RootListOf(SceneEntity* entity)
{
    const ClassOrder order = entity->GetStorageOrder();
    if (order < EO_BeginUpdate || order >= EO_Last)
    {
        Tprintf("WARNING> Entity %u has the storage order %d, using EO_DuringUpdate\n", entity->GetId(),
                static_cast<int>(order));
        entity->SetStorageOrder(EO_DuringUpdate);
    }
    return m_SceneRoots[entity->GetStorageOrder()];
}

void EntitiesManager::RemoveFromRootList(SceneEntity* entity)
{
    for (RootList& list : m_SceneRoots)
    {
        auto found = std::find(list.begin(), list.end(), entity);
        if (found != list.end())
        {
            list.erase(found);
            return;
        }
    }
}

void EntitiesManager::RemoveCamera(SceneEntity* entity)
{
    // From the back: a camera registered again leaves the entry its refused registration appended,
    // not the one of its registration.
    auto found = std::find(m_Cameras.rbegin(), m_Cameras.rend(), entity);
    if (found != m_Cameras.rend())
        m_Cameras.erase(std::next(found).base());
}

void EntitiesManager::LinkToParent(SceneEntity* entity, SceneEntity* parent, System::EntityId siblingId)
{
    entity->SetFirstChildPtr(nullptr);
    entity->SetSiblingPtr(nullptr);
    if (parent && WouldLoop(entity, parent))
    {
        Tprintf("WARNING> Entity %u cannot be a child of entity %u, which hangs below it\n", entity->GetId(),
                parent->GetId());
        parent = nullptr;
    }
    entity->SetParentPtr(parent);
    if (parent)
    {
        SceneEntity* child = parent->GetFirstChildPtr();
        if (!child)
            parent->SetFirstChildPtr(entity);
        else
        {
            while (child->GetId() != siblingId && child->GetSiblingPtr())
                child = child->GetSiblingPtr();
            entity->SetSiblingPtr(child->GetSiblingPtr());
            child->SetSiblingPtr(entity);
        }
    }
    SceneEntity* root = entity;
    while (root && !root->IsSceneRoot())
        root = root->GetParentPtr();
    entity->SetSceneRootPtr(root);
}

void EntitiesManager::Reparent(SceneEntity* entity, SceneEntity* parent, SceneEntity* sibling)
{
    const Math::Mat4 world = entity->GetConcatTransform();
    const bool wasRoot = entity->IsSceneRoot();
    unsigned notedFlags = entity->GetFlags();
    if (wasRoot)
    {
        notedFlags &= ~SceneEntity::FlagSceneRoot;
        RemoveFromRootList(entity);
    }
    if (SceneEntity* oldParent = entity->GetParentPtr())
        UnlinkChild(oldParent, entity);
    SceneEntity* newRoot;
    if (parent)
    {
        // Before the sibling when it is one of the parent's children, else last.
        SceneEntity* previous = nullptr;
        SceneEntity* next = parent->GetFirstChildPtr();
        while (next && next != sibling)
        {
            previous = next;
            next = next->GetSiblingPtr();
        }
        entity->SetSiblingPtr(next);
        if (previous)
            previous->SetSiblingPtr(entity);
        else
            parent->SetFirstChildPtr(entity);
        entity->SetParentPtr(parent);
        entity->SetParent(parent->GetId());
        newRoot = parent->GetSceneRootPtr();
    }
    else
    {
        notedFlags = entity->GetFlags() | SceneEntity::FlagSceneRoot;
        entity->SetSiblingPtr(nullptr);
        entity->SetParentPtr(nullptr);
        entity->SetParent(0);
        newRoot = entity;
    }
    entity->SetSceneRootPtr(newRoot);
    if (SceneEntity* child = entity->GetFirstChildPtr())
        child->SetSceneRootPtrRecurs(newRoot, false);
    if (!parent)
        RootListOf(entity).push_back(entity);

    // The world transform stays where it was.
    entity->GetLocalTransformWithScale(world, &entity->m_Transform);
    entity->TransformUpdated();

    if (!parent)
    {
        entity->SetFlags(notedFlags | SceneEntity::FlagMoved);
        entity->Partition();
    }
    else if (wasRoot)
    {
        entity->SetFlags(notedFlags);
        entity->UnPartition();
    }
}

// Both list walks take an entity, then (unless it is a scene root) its following siblings by the same
// rule, then its children: the order of the frame passes. The children wait on the stack while the
// siblings are taken.
void EntitiesManager::AddTreeToLists(SceneEntity* entity)
{
    WalkStack<SceneEntity*> pending;
    pending.Push(entity);
    for (SceneEntity* next = nullptr; pending.Pop(next);)
    {
        for (SceneEntity* e = next; e;)
        {
            m_Entities.emplace(e->GetId(), e);
            if (e->IsSceneRoot())
            {
                RootList& list = RootListOf(e);
                if (std::find(list.begin(), list.end(), e) == list.end())
                    list.push_back(e);
                e = e->GetFirstChildPtr();
                continue;
            }
            if (SceneEntity* child = e->GetFirstChildPtr())
                pending.Push(child);
            e = e->GetSiblingPtr();
        }
    }
}

void EntitiesManager::RemoveTreeFromLists(SceneEntity* entity)
{
    WalkStack<SceneEntity*> pending;
    pending.Push(entity);
    for (SceneEntity* next = nullptr; pending.Pop(next);)
    {
        for (SceneEntity* e = next; e;)
        {
            auto found = m_Entities.find(e->GetId());
            if (found != m_Entities.end() && found->second == e)
                m_Entities.erase(found);
            if (e->IsSceneRoot())
            {
                RemoveFromRootList(e);
                e = e->GetFirstChildPtr();
                continue;
            }
            if (SceneEntity* child = e->GetFirstChildPtr())
                pending.Push(child);
            e = e->GetSiblingPtr();
        }
    }
}

// ---- requests

System::EntityId EntitiesManager::RegisterRequest::GetEntityId() const
{
    return m_Entity ? m_Entity->GetId() : 0;
}

void EntitiesManager::RegisterRequest::Execute(EntitiesManager& manager)
{
    if (!m_Entity)
        return;
    if (IsExactCamera(m_Entity))
        manager.m_Cameras.push_back(static_cast<Camera*>(m_Entity));

    bool vetoed = false;
    for (std::size_t i = 0; i < manager.m_Callbacks.size() && !vetoed; ++i)
        vetoed = !manager.m_Callbacks[i].Callback(m_Entity, manager.m_Callbacks[i].UserData);
    if (vetoed || m_Entity->AddToCustomManager())
    {
        // Whoever vetoed or took the entity keeps it; the camera list holds registered cameras only.
        manager.RemoveCamera(m_Entity);
        if (m_Session)
            m_Session->IncEntitiesLoaded(m_Entity->GetId());
        return;
    }

    const System::EntityId id = m_Entity->GetId();
    if (SceneEntity* existing = manager.QueryEntity(id))
    {
        Tprintf("ERROR> Entity ID %u not unique, aborting...\n", id);
        manager.RemoveCamera(m_Entity);
        // The manager owns what it was handed: a duplicate is destroyed, as the scene loader does (the
        // very entity registered twice stays, registered once). Copies already linked below it (a tree
        // copy given an id in use) must not keep pointing to it.
        if (existing != m_Entity)
        {
            HandChildrenOver(m_Entity);
            m_Entity->Destruct(true);
        }
        return;
    }

    manager.m_Entities.emplace(id, m_Entity);
    if (m_Entity->IsSceneRoot())
        manager.RootListOf(m_Entity).push_back(m_Entity);
    if (m_Link)
    {
        const System::EntityId parentId = m_Entity->GetParent();
        manager.LinkToParent(m_Entity, parentId ? manager.QueryEntity(parentId) : nullptr, m_Sibling);
    }
    manager.m_Notices.push_back({m_Entity, m_Session, true, m_Notify});
}

void EntitiesManager::ReleaseRequest::Execute(EntitiesManager& manager)
{
    SceneEntity* entity = manager.QueryEntity(m_Id);
    if (!entity)
        return;
    if (IsExactCamera(entity))
        manager.RemoveCamera(entity);
    entity->ContainerChanged(false, true, false);
    manager.m_Entities.erase(m_Id);
    if (entity->IsSceneRoot())
        manager.RemoveFromRootList(entity);

    HandChildrenOver(entity);
    // Its notices go with it: a notice never runs on a destroyed entity.
    manager.WithdrawNotices(m_Id);
    entity->Destruct(true);
}

void EntitiesManager::MoveRequest::Execute(EntitiesManager& manager)
{
    SceneEntity* entity = manager.QueryEntity(m_Id);
    if (!entity || m_NewOrder < EO_BeginUpdate || m_NewOrder >= EO_Last)
        return;
    if (m_ExpectedOrder != EO_Last && m_ExpectedOrder != entity->GetStorageOrder())
        return;
    if (entity->GetStorageOrder() == m_NewOrder)
        return;
    // Only roots stand in the lists; an entity below one just takes the order.
    const bool root = entity->IsSceneRoot();
    if (root)
        manager.RemoveFromRootList(entity);
    entity->SetStorageOrder(m_NewOrder);
    if (root)
        manager.m_SceneRoots[m_NewOrder].push_back(entity);
}

void EntitiesManager::SetParentRequest::Execute(EntitiesManager& manager)
{
    SceneEntity* entity = manager.QueryEntity(m_Id);
    if (!entity)
        return;
    SceneEntity* parent = m_NewParent ? manager.QueryEntity(m_NewParent) : nullptr;
    SceneEntity* sibling = m_Sibling ? manager.QueryEntity(m_Sibling) : nullptr;
    if (parent == entity->GetParentPtr())
        return;
    if (parent && WouldLoop(entity, parent))
    {
        Tprintf("WARNING> Entity %u cannot be a child of entity %u, which hangs below it\n", m_Id,
                m_NewParent);
        return;
    }
    manager.Reparent(entity, parent, sibling);
}

void EntitiesManager::RemoveFromListsRequest::Execute(EntitiesManager& manager)
{
    if (SceneEntity* entity = manager.QueryEntity(m_Id))
        manager.RemoveTreeFromLists(entity);
}

} // namespace Entities
