#include "WalkStack.h"

#include "CF/ClassFactory.h"
#include "Engine/WorldContainer.h"
#include "Entities/Camera.h"
#include "Entities/EntitiesManager.h"
#include "Entities/IController.h"
#include "Entities/SceneEntity.h"
#include "Math/Color.h"
#include "Utilities/GizmoDrawer.h"

// The three walks visit an entity, then its following siblings (each by the same rule), then its
// children: for children K1, K2, K3 the order is K1, K2, K3, then K3's subtree, K2's, K1's. They follow
// sibling lists by iteration, keeping the entities whose children are still to be walked on a stack, and
// descend into children through the children's own virtual walk.

namespace Entities
{

namespace
{

struct CameraWalkEntry
{
    SceneEntity* Entity;
    bool Visible;
};

} // namespace

// ---- update pass

void SceneEntity::RecursUpdate(float stepMs)
{
    EntitiesManager& manager = EntitiesManager::Inst();
    const unsigned count = manager.GetUpdateCount();
    WalkStack<SceneEntity*> walked;
    for (SceneEntity* entity = this; entity;)
    {
        // Already walked in this pass: so were the siblings after it and its subtree.
        if (entity->m_LastUpdateCount == count)
            break;
        entity->m_LastUpdateCount = count;
        const bool root = entity->IsSceneRoot();
        if (root)
        {
            for (const auto& dependency : entity->m_PrecedencyDependencies)
            {
                if (dependency.second)
                    dependency.second->RecursUpdate(stepMs);
            }
        }
        if (entity->m_Active)
        {
            bool update = true;
            if (!entity->m_Exclusive)
            {
                if (manager.IsGamePaused() && !entity->UpdateWhenGamePaused())
                    update = false;
                else if (manager.GetMasterPause())
                    update = false;
            }
            if (update)
                entity->Update(stepMs);
        }
        walked.Push(entity);
        entity = root ? nullptr : entity->m_Sibling;
    }
    for (SceneEntity* entity = nullptr; walked.Pop(entity);)
    {
        // Read again: an update of a sibling may have switched it.
        if (entity->m_Active && entity->m_FirstChild)
            entity->GetFirstChildPtr()->RecursUpdate(stepMs);
    }
}

void SceneEntity::Update(float stepMs)
{
    for (std::size_t i = 0; i < m_Controllers.GetSize(); ++i)
    {
        IController* controller = GetControllers()[i];
        if (controller && controller->GetActive())
            controller->Control(stepMs);
    }
}

// ---- transform pass

void SceneEntity::RecursFeedTransform()
{
    WalkStack<SceneEntity*> walked;
    for (SceneEntity* entity = this; entity;)
    {
        entity->FeedTransform();
        walked.Push(entity);
        entity = entity->IsSceneRoot() ? nullptr : entity->m_Sibling;
    }
    for (SceneEntity* entity = nullptr; walked.Pop(entity);)
    {
        if (entity->m_FirstChild)
            entity->GetFirstChildPtr()->RecursFeedTransform();
    }
}

void SceneEntity::FeedTransform()
{
    for (IController* controller : GetControllers())
    {
        if (controller)
            controller->FeedTransform();
    }
}

// ---- camera pass

void SceneEntity::RecursCameraUpdate(Camera& camera, unsigned drawingFlags)
{
    WalkCamera(camera, drawingFlags, true);
}

void SceneEntity::RecursCameraUpdateSubtree(Camera& camera, unsigned drawingFlags)
{
    WalkCamera(camera, drawingFlags, false);
}

// In a tree that mixes classes, each entity is still reached once: an entity with its own step (an actor)
// covers itself and its subtree and the walk goes on with its following sibling, and a plain entity's
// child list is walked by this sibling walk whatever the classes of the children.
void SceneEntity::WalkCamera(Camera& camera, unsigned drawingFlags, bool followSiblings)
{
    const bool culled = (drawingFlags & CPF_Culled) != 0;
    WalkStack<CameraWalkEntry> walked;
    for (SceneEntity* entity = this; entity;)
    {
        if (!entity->OwnCameraStep(camera, drawingFlags))
        {
            const bool visible = entity->GetVisibleForRendering();
            if (!culled && visible)
            {
                entity->CameraUpdate(camera, drawingFlags);
                entity->EndCameraUpdate(camera, drawingFlags);
            }
            walked.Push({entity, visible});
        }
        entity = followSiblings && !entity->IsSceneRoot() ? entity->m_Sibling : nullptr;
    }
    for (CameraWalkEntry entry{nullptr, false}; walked.Pop(entry);)
    {
        SceneEntity* entity = entry.Entity;
        // An invisible entity's subtree is not drawn, whatever the children's own "Visible" says.
        if (entry.Visible && entity->m_FirstChild)
            entity->m_FirstChild->WalkCamera(camera, drawingFlags, true);
        if (!culled)
            entity->m_Flags &= ~FlagMoved;
    }
}

void SceneEntity::CameraUpdate(Camera& camera, unsigned drawingFlags)
{
    if (drawingFlags & (CPF_DrawAxes | CPF_DrawNames))
    {
        Utilities::GizmoDrawer& drawer = Utilities::GizmoDrawer::Inst();
        const Math::Mat4& world = GetConcatTransform();
        if (drawingFlags & CPF_DrawAxes)
            drawer.DrawTripod(world, Math::Color(1, 0, 0, 1), Math::Color(0, 1, 0, 1),
                              Math::Color(0, 0, 1, 1), Math::Color(1, 1, 1, 1), 0.25f, 0.0f);
        if (drawingFlags & CPF_DrawNames)
            drawer.Draw3DText(world.GetPosition(), "%s / %d",
                              CF::ClassFactory::Inst().GetClassNameFromId(GetClassId()),
                              static_cast<int>(m_Id));
    }
    for (std::size_t i = 0; i < m_Controllers.GetSize(); ++i)
    {
        if (GetControllers()[i])
            GetControllers()[i]->CameraUpdate(camera, drawingFlags);
    }
}

void SceneEntity::EndCameraUpdate(Camera& camera, unsigned drawingFlags)
{
    for (std::size_t i = 0; i < m_Controllers.GetSize(); ++i)
    {
        if (GetControllers()[i])
            GetControllers()[i]->EndCameraUpdate(camera, drawingFlags);
    }
    m_LastCameraUpdateCount = EntitiesManager::Inst().GetUpdateCount();
}

// ---- bounds

void SceneEntity::SetStaticBBox(const Math::AABB& box)
{
    MarkBoxDirtyUpToRoot();
    m_StaticBox = box;
}

const Math::AABB& SceneEntity::GetDynamicBBox() const
{
    GetConcatTransform();
    if (m_Flags & FlagBoxDirty)
        EvaluateDynamicBBox();
    return m_DynamicBox;
}

void SceneEntity::EvaluateDynamicBBox() const
{
    m_DynamicBox = m_StaticBox.Transformed(m_ConcatTransform);
    for (const SceneEntity* child = m_FirstChild; child; child = child->m_Sibling)
    {
        child->GetConcatTransform();
        if (child->m_Flags & FlagBoxDirty)
            child->EvaluateDynamicBBox();
        m_DynamicBox.Extend(child->m_DynamicBox);
    }
    m_Flags &= ~FlagBoxDirty;
}

// ---- octree

void SceneEntity::Partition()
{
    if (m_Flags & FlagMoved)
        Engine::WorldContainer::Inst().Link(this);
}

void SceneEntity::UnPartition()
{
    Engine::WorldContainer::Inst().UnLink(this);
}

// ---- life cycle

void SceneEntity::ContainerChanged(bool inContainer, bool attachControllers, bool initialize)
{
    if (inContainer)
    {
        TransformUpdated();
        for (std::size_t i = 0; i < m_Controllers.GetSize(); ++i)
        {
            if (GetControllers()[i])
                GetControllers()[i]->Attach(this, attachControllers);
        }
    }
    if (initialize)
        OnInitialized();
    OnContainerChanged(inContainer);
}

void SceneEntity::OnContainerChanged(bool inContainer)
{
    EmitEvent(OnContainerChangedEvent, inContainer ? 1 : 0);
    // Every entity is linked when it enters, so every entity is unlinked when it leaves: the octree
    // must not keep an entity that is about to be destroyed.
    if (inContainer)
        Engine::WorldContainer::Inst().Link(this);
    else
        UnPartition();
}

} // namespace Entities
