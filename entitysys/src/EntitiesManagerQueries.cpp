/*
 * Selects, copies, clears and lists the entities the manager holds. Both duplicating methods clone
 * the source, give the clone its id and links, register it, and call OnCopied only after that.
 * They return the id of the new root, or 0 when the source is unknown or cannot be cloned.
 * QueryEntities and DumpScene leave the entities' own data and the manager's map as they are.
 */
#include "CF/ClassFactory.h"
#include "Entities/Camera.h"
#include "Entities/EntitiesManager.h"
#include "Entities/SceneEntity.h"
#include "System/Log.h"

#include <cfloat>
#include <deque>

namespace Entities
{

// The filters are combined, and each has a value that turns it off: FLT_MAX for the radius, 0 for
// either class id. Matches are added to what the map already holds. The distance is compared
// squared and the border counts as within: for a radius of 10 the caller passes 100, and an entity
// offset by (6, 8, 0) is kept.
void EntitiesManager::QueryEntities(EntityMap& out, System::ClassId classId, System::ClassId interfaceId,
                                    float squaredRadius, const Math::Vec3& center) const
{
    const CF::ClassFactory& factory = CF::ClassFactory::Inst();
    for (const auto& entry : m_Entities)
    {
        SceneEntity* entity = entry.second;
        if (squaredRadius != FLT_MAX && (entity->GetPosition() - center).LengthSq() > squaredRadius)
            continue;
        if (classId != 0 && !factory.InheritsFrom(entity->GetClassId(), classId))
            continue;
        if (interfaceId != 0)
        {
            auto* answer = static_cast<CF::IPropContainer*>(entity->QueryInterface(interfaceId));
            if (!answer || !factory.InheritsFrom(answer->GetClassId(), interfaceId))
                continue;
        }
        out[entry.first] = entity;
    }
}

System::EntityId EntitiesManager::DuplicateEntity(System::EntityId source, const Math::Mat4& transform,
                                                  System::EntityId newId, CF::LoadingSessionHolder session)
{
    const SceneEntity* original = QueryEntity(source);
    if (!original)
        return 0;
    auto* copy = dynamic_cast<SceneEntity*>(CF::CloneObject(*original));
    if (!copy)
        return 0;
    copy->SetId(newId != 0 ? newId : GenerateUniqueEntityId(1));
    // The copy starts as a root of its own, with parent, child and sibling links cleared so that
    // it cannot point into the original's tree. The children are not copied.
    copy->SetParent(0);
    copy->SetParentPtr(nullptr);
    copy->SetFlags(copy->GetFlags() | SceneEntity::FlagSceneRoot);
    copy->SetFirstChildPtr(nullptr);
    copy->SetSiblingPtr(nullptr);
    copy->SetTransform(transform);
    if (session)
        session->IncTotalEntities(1);
    const System::EntityId id = copy->GetId();
    Register(copy, false, session, true, 0);
    copy->OnCopied(*original);
    return id;
}

System::EntityId EntitiesManager::DuplicateEntityTree(System::EntityId source, const Math::Mat4& transform,
                                                      bool recursive, System::EntityId newRootId,
                                                      CF::LoadingSessionHolder session)
{
    SceneEntity* original = QueryEntity(source);
    if (!original)
        return 0;
    // First in, first out: the source, then each entity's next sibling and first child as it is taken.
    std::deque<SceneEntity*> work{original};
    // Maps source ids to copy ids, so that a child's parent can be translated. With source 10,
    // child 11 and a newRootId of 50, the map holds 10 to 50 before 11 is taken, and the copy of
    // 11 gets parent 50. This works because children are queued only once their parent has been
    // cloned.
    System::TMap<System::EntityId, System::EntityId> newIds;
    System::TMap<System::EntityId, SceneEntity*> copies;
    System::TVector<std::pair<SceneEntity*, const SceneEntity*>> pairs;
    bool first = true;
    System::EntityId firstId = 0;
    while (!work.empty())
    {
        SceneEntity* entity = work.front();
        work.pop_front();
        // The source's own siblings lie outside the tree being copied. For the others this comes
        // before cloning, so a failed clone loses its subtree but not the siblings after it.
        if (!first && entity->GetSiblingPtr())
            work.push_back(entity->GetSiblingPtr());
        auto* copy = dynamic_cast<SceneEntity*>(CF::CloneObject(*entity));
        if (!copy)
        {
            // Without its copy, the entity's subtree has nowhere to hang.
            if (first)
                return 0;
            continue;
        }
        if (entity->GetFirstChildPtr())
            work.push_back(entity->GetFirstChildPtr());
        const System::EntityId id = (first && newRootId != 0) ? newRootId : GenerateUniqueEntityId(1);
        newIds[entity->GetId()] = id;
        copies[id] = copy;

        System::EntityId parentId = entity->GetParent();
        if (!first)
        {
            auto mapped = newIds.find(parentId);
            parentId = mapped == newIds.end() ? 0 : mapped->second;
        }
        copy->SetParent(parentId);
        copy->SetId(id);
        SceneEntity* parent = nullptr;
        if (parentId != 0)
        {
            auto found = copies.find(parentId);
            parent = found == copies.end() ? nullptr : found->second;
        }
        LinkToParent(copy, parent, 0);
        copy->SetTransform(first ? transform : entity->GetTransform());
        pairs.emplace_back(copy, entity);
        if (first)
        {
            firstId = id;
            if (session)
                session->IncTotalEntities(1);
        }
        Register(copy, false, session, true, 0);
        if (first && !recursive)
            break;
        first = false;
    }
    // Runs as a second pass, so that the whole set of copies has been made and handed to Register
    // before the first OnCopied call.
    for (const auto& pair : pairs)
        pair.first->OnCopied(*pair.second);
    return firstId;
}

void EntitiesManager::ClearScene(bool keepCameras)
{
    // The releases are queued: the roots stay in the lists until the next flush.
    for (const RootList& list : m_SceneRoots)
    {
        for (const SceneEntity* root : list)
        {
            // Classes derived from Camera are kept too. Only roots are examined, so a camera below
            // another kind of root gets no exemption.
            if (keepCameras &&
                CF::ClassFactory::Inst().InheritsFrom(root->GetClassId(), Camera::StaticClassId))
                continue;
            Release(root->GetId(), true);
        }
    }
}

void EntitiesManager::DumpScene()
{
    const CF::ClassFactory& factory = CF::ClassFactory::Inst();
    // Follows the order of the map, not the hierarchy; the printed parent ids show how the
    // entities hang together.
    for (const auto& entry : m_Entities)
    {
        const SceneEntity* entity = entry.second;
        Tprintf("\nENTITIES> Entity id %u, parent id %u, type %s - %d controllers", entity->GetId(),
                entity->GetParent(), factory.GetClassNameFromId(entity->GetClassId()),
                static_cast<int>(entity->GetNumControllers()));
        if (entity->IsSceneRoot())
            Tprintf(" - Scene root");
        const Math::Vec3 position = entity->GetPosition();
        Tprintf("\tParentTrans = (%f,%f,%f)\n", position.x, position.y, position.z);
    }
}

} // namespace Entities
