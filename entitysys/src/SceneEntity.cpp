/*
 * Keeps an entity's place in the scene tree and works out its world transform on demand. The
 * parent is stored as an id, and UpdatePointers turns it into the parent, child and sibling
 * pointers that the walks follow. Transform setters only raise flags and a change counter kept on
 * the scene root; GetConcatTransform later compares counters and recomputes what is stale, parents
 * first. The same flags tell the bounds, octree and camera code what has moved.
 */
#include "Entities/SceneEntity.h"

#include "WalkStack.h"

#include "CF/ILoader.h"
#include "CF/ISerializer.h"
#include "CF/MetaData.h"
#include "Entities/EntitiesManager.h"
#include "Entities/IController.h"

namespace Entities
{

// Its own constructors copy the boxes and counters, its Serialize adds the "Parent" record and its CopyFrom
// is an assignment.
CF_IMPLEMENT_CLASS_CUSTOM(SceneEntity, "SceneEntity", 1)

void SceneEntity::Describe(CF::ClassBuilder<SceneEntity>& c)
{
    using S = SceneEntity;
    c.Property<CF::PRT_EntityId>("Id", &S::GetId, &S::SetId, 0u);
    c.Property<CF::PRT_String>("Name", &S::GetName, &S::SetName, System::TString());
    c.Property<CF::PRT_Mat4>("Transform", &S::GetTransform, &S::SetTransform, Math::Mat4::Identity);
    c.Property<CF::PRT_Bool>("InheritTransform", &S::GetInheritTransform, &S::SetInheritTransform, true);
    c.Property<CF::PRT_Bool>("CullingEnabled", &S::GetCullingEnabled, &S::SetCullingEnabled, true);
    c.Property<CF::PRT_Bool>("Active", &S::GetActive, &S::SetActive, &S::SetDefaultActive, true);
    c.Property<CF::PRT_Bool>("Visible", &S::GetVisible, &S::SetVisible, &S::SetDefaultVisible, true);
    c.Property<CF::PRT_UInt>("Flags", &S::GetFlags, &S::SetFlags, static_cast<unsigned>(FlagSceneRoot));
    c.Property<CF::PRT_Enum>("StorageOrder", &S::GetStorageOrder, &S::SetStorageOrder, EO_DuringUpdate)
        .AddMeta<CF::MetaEnumId>(ClassOrderEnumId);
    // Controllers belong to scene entities: their base registers with the entity.
    IController::RegClass();
    c.Property<CF::PRT_PropContainer>("Controllers", &S::GetControllerArray, &S::SetControllerArray)
        .AddMeta<CF::MetaInheritsFrom>(IController::StaticClassId);
    c.Property<CF::PRT_Bool>("Exclusive", &S::GetExclusive, &S::SetExclusive, false);
    c.Event(OnContainerChangedEvent, "OnContainerChanged");
    c.ClassMeta<CF::MetaEditable>(System::TString("gizmo"), System::TString("TranslationGizmo"));
    c.ClassMeta<CF::MetaEditable>(System::TString("gizmo"), System::TString("RotationGizmo"));
    c.ClassMeta<CF::MetaEditable>(System::TString("gizmo"), System::TString("ScaleGizmo"));
    c.ClassMeta<CF::MetaImage>(System::TString("TEXTURES/icons/sceneentity.png"));
}

unsigned SceneEntity::CurrentUpdateCount()
{
    // Entities can exist without a manager; the count is then 0.
    return EntitiesManager::IsAlive() ? EntitiesManager::Inst().GetUpdateCount() : 0;
}

SceneEntity::SceneEntity() : IBaseEntity()
{
    CF::ClassLevel<SceneEntity>::ConstructDefaults(*this);
}

// A copy is in no octree cell.
SceneEntity::SceneEntity(const SceneEntity& source) : IBaseEntity(source), World::IPartitionedObject()
{
    CF::ClassLevel<SceneEntity>::ConstructCopy(*this, source);
    CopyNonProperties(source);
}

SceneEntity::~SceneEntity()
{
    Clear();
}

void SceneEntity::Serialize(CF::ISerializer* serializer, CF::SerializeCallback* callback)
{
    // The base part is written without the callback, which is passed on only with this class's own
    // properties. The parent goes last, as an id, since a pointer would mean nothing after
    // loading.
    IBaseEntity::Serialize(serializer, nullptr);
    GetPropertyDescriptor()->Serialize(this, serializer, callback);
    const System::EntityId parent = GetParent();
    serializer->SerializeCustom("Parent", &parent, CF::PRT_EntityId, nullptr);
}

void SceneEntity::SerializeIn(CF::ILoader* loader)
{
    IBaseEntity::SerializeIn(loader);
    // This fills in the id only. The entity joins its parent's child list when UpdatePointers
    // runs, once the parent can be found by id.
    loader->SerializeInCustom("Parent", &m_Parent, CF::PRT_EntityId);
}

// ---- copying

void SceneEntity::CopyFrom(const CF::IPropContainer& source)
{
    // Copying onto itself must stop here, or the entity would lose its own event tables and tree
    // links below.
    if (&source == this)
        return;
    DropEventTables();
    SetParentPtr(nullptr);
    SetFirstChildPtr(nullptr);
    SetSiblingPtr(nullptr);
    // The source may be another kind of container; then only the properties are copied.
    if (const SceneEntity* entity = dynamic_cast<const SceneEntity*>(&source))
        CopyNonProperties(*entity);
    CopyProperties(source);
}

void SceneEntity::CopyNonProperties(const SceneEntity& source)
{
    m_Flags = source.m_Flags;
    m_StaticBox = source.m_StaticBox;
    m_DynamicBox = source.m_DynamicBox;
    m_StorageOrder = source.m_StorageOrder;
    m_TransformCounter = source.m_TransformCounter;
    m_CachedTransformCounter = source.m_CachedTransformCounter;
    // The cache goes with the counters and flags that say whether it is valid.
    m_ConcatTransform = source.m_ConcatTransform;
    // The copy starts outside the source's tree, as its own root and with no parent, so its moves
    // count on its own counter and not on the source's.
    m_SceneRoot = this;
    m_ParentPtr = nullptr;
    m_Parent = 0;
}

// ---- activity and visibility

void SceneEntity::SetActive(const bool& active)
{
    // Setting the value it already has raises no event. On a real change the value is stored
    // first, so the handlers see the new state.
    if (m_Active == active)
        return;
    m_Active = active;
    UpdateActiveEvents();
}

void SceneEntity::SetVisible(const bool& visible)
{
    if (m_Visible == visible)
        return;
    m_Visible = visible;
    UpdateVisibleEvents();
}

void SceneEntity::UpdateActiveEvents()
{
    if (m_Active)
        OnActivated();
    else
        OnDesactivated();
}

void SceneEntity::UpdateVisibleEvents()
{
    if (m_Visible)
        OnShown();
    else
        OnHidden();
}

bool SceneEntity::GetVisibleForRendering() const
{
    // The entity's own switch and its rendering layer must both be on. Hidden parents are not
    // looked at here; the camera walk skips their subtrees.
    return m_Visible && EntitiesManager::Inst().IsVisible(GetRenderingLayer());
}

// ---- tree

void SceneEntity::SetParentPtr(SceneEntity* parent)
{
    m_ParentPtr = parent;
}

// Forgets tables and links without telling the entities at the other end. Unlike after a copy, the
// scene root becomes null, so GetConcatTransform checks again on every call until a root is set.
void SceneEntity::InitPtrsToNull()
{
    m_EventReceivers.reset();
    m_EventSenders.reset();
    m_EventListeners.reset();
    m_ParentPtr = nullptr;
    m_FirstChild = nullptr;
    m_Sibling = nullptr;
    m_SceneRoot = nullptr;
}

// Gives this entity and all its descendants a new root, using a stack of sibling lists in place of
// recursion, so deep trees don't use up the call stack. Descendants that carry FlagSceneRoot are
// not spared.
void SceneEntity::SetSceneRootPtrRecurs(SceneEntity* root, bool onlyThis)
{
    WalkStack<SceneEntity*> pending;
    m_SceneRoot = root;
    if (m_FirstChild)
        pending.Push(m_FirstChild);
    // With onlyThis, this entity's own siblings keep their root; the siblings met further down
    // always belong to the subtree and are changed.
    if (!onlyThis && m_Sibling)
        pending.Push(m_Sibling);
    for (SceneEntity* entity = nullptr; pending.Pop(entity);)
    {
        for (; entity; entity = entity->m_Sibling)
        {
            entity->m_SceneRoot = root;
            if (entity->m_FirstChild)
                pending.Push(entity->m_FirstChild);
        }
    }
}

// The world transform depends on the parent, so a new parent makes it stale even though the local
// one is the same.
void SceneEntity::OnParentChanged(System::EntityId)
{
    TransformUpdated();
}

void SceneEntity::UpdatePointers()
{
    // An id the manager doesn't know gives null, and the entity then becomes its own root.
    SceneEntity* parent = EntitiesManager::Inst().QueryEntity(m_Parent);
    if (parent != GetParentPtr())
    {
        // Remembered before it is overwritten, because the unlinking below needs the former
        // parent's child list.
        SceneEntity* former = m_ParentPtr;
        SetParentPtr(parent);
        SceneEntity* newParent = parent;
        // The root is taken from the parent as it stands now, so parents need their pointers set
        // before their children.
        m_SceneRoot = newParent ? newParent->m_SceneRoot : this;
        if (former)
        {
            // Walking the links themselves treats the first child like any other. To take K2 out
            // of K1, K2, K3, link stops at K1's m_Sibling, which then receives K3.
            for (SceneEntity** link = &former->m_FirstChild; *link; link = &(*link)->m_Sibling)
            {
                if (*link == this)
                {
                    *link = m_Sibling;
                    break;
                }
            }
        }
        // Cleared only after the unlinking has read it, and before the append, or the former
        // siblings would be pulled along into the new list.
        m_Sibling = nullptr;
        if (newParent)
        {
            // Appending at the end keeps children in the order they arrived.
            SceneEntity** link = &newParent->m_FirstChild;
            while (*link)
                link = &(*link)->m_Sibling;
            *link = this;
        }
    }
    // Done even when the parent is unchanged, as the entities behind these ids may have come or
    // gone. One that can't be found is stored as null.
    for (auto& dependency : m_PrecedencyDependencies)
        dependency.second = EntitiesManager::Inst().QueryEntity(dependency.first);
}

// ---- transforms

void SceneEntity::SetTransform(const Math::Mat4& transform)
{
    m_Transform = transform;
    TransformUpdated();
}

void SceneEntity::SetPosition(const Math::Vec3& position)
{
    m_Transform.SetPosition(position);
    TransformUpdated();
}

void SceneEntity::SetRotation(const Math::Mat3& rotation)
{
    m_Transform.SetRotationMat(rotation);
    TransformUpdated();
}

// Marks one level only. Each child marks its own children when it recomputes, so the change
// travels down as transforms are asked for.
void SceneEntity::MarkChildrenTransformDirty() const
{
    for (SceneEntity* child = m_FirstChild; child; child = child->m_Sibling)
        child->m_Flags |= FlagTransformDirty;
}

// A parent's box encloses its children's, so every box from here up to and including the scene
// root is stale.
void SceneEntity::MarkBoxDirtyUpToRoot() const
{
    m_Flags |= FlagBoxDirty;
    for (const SceneEntity* entity = this; !(entity->m_Flags & FlagSceneRoot) && entity->m_ParentPtr;)
    {
        entity = entity->m_ParentPtr;
        entity->m_Flags |= FlagBoxDirty;
    }
}

const Math::Mat4& SceneEntity::GetConcatTransform() const
{
    // A scene root's world transform is its local one; a parent above it is ignored.
    if (m_Flags & FlagSceneRoot)
    {
        if (m_Flags & FlagTransformDirty)
        {
            m_ConcatTransform = m_Transform;
            m_Flags = (m_Flags & ~FlagTransformDirty) | FlagBoxDirty;
            MarkChildrenTransformDirty();
        }
        m_CachedTransformCounter = m_TransformCounter;
        return m_ConcatTransform;
    }
    // An entity in no tree (no scene root) has no counter to compare with and is always re-checked.
    if (m_SceneRoot && m_CachedTransformCounter == m_SceneRoot->m_TransformCounter &&
        !(m_Flags & FlagTransformDirty))
        return m_ConcatTransform;
    RecomputeConcatTransform();
    m_CachedTransformCounter = m_SceneRoot ? m_SceneRoot->m_TransformCounter : 0;
    return m_ConcatTransform;
}

void SceneEntity::RecomputeConcatTransform() const
{
    // A child whose chain of parents ends without a root is placed by its local transform alone.
    if (!m_InheritTransform || !m_ParentPtr)
    {
        m_Flags &= ~FlagTransformDirty;
        m_ConcatTransform = m_Transform;
        MarkBoxDirtyUpToRoot();
        MarkChildrenTransformDirty();
        return;
    }
    // The flag is cleared before asking the parent, because a parent that recomputes sets it again
    // on its children. Afterwards a set flag means the parent changed, while wasClear tells
    // whether this entity had changed itself.
    const bool wasClear = !(m_Flags & FlagTransformDirty);
    m_Flags &= ~FlagTransformDirty;
    const Math::Mat4& parentWorld = m_ParentPtr->GetConcatTransform();
    const bool setAgain = (m_Flags & FlagTransformDirty) != 0;
    // The counter rose because of a move elsewhere in the tree, so the cached transform still
    // holds.
    if (wasClear && !setAgain)
        return;
    // Local first, then parent: points pass through the left matrix first.
    m_ConcatTransform = m_Transform * parentWorld;
    // A parent that recomputed in this call has already marked the boxes above, so only this one
    // is left. If just this entity changed, the whole chain must be marked.
    if (setAgain)
        m_Flags = (m_Flags & ~FlagTransformDirty) | FlagBoxDirty;
    else
        MarkBoxDirtyUpToRoot();
    MarkChildrenTransformDirty();
}

// Solves world = local * parent for local. The rotation and translation inverse suits a parent
// without scale; GetLocalTransformWithScale uses the full inverse.
void SceneEntity::GetLocalTransform(const Math::Mat4& world, Math::Mat4* out) const
{
    if (m_ParentPtr && m_InheritTransform)
        *out = world * m_ParentPtr->GetConcatTransform().InversedRotTrans();
    else
        *out = world;
}

void SceneEntity::GetLocalTransformWithScale(const Math::Mat4& world, Math::Mat4* out) const
{
    if (m_ParentPtr && m_InheritTransform)
        *out = world * m_ParentPtr->GetConcatTransform().Inversed();
    else
        *out = world;
}

void SceneEntity::SetConcatTransform(const Math::Mat4& world)
{
    GetLocalTransform(world, &m_Transform);
    TransformUpdated();
}

void SceneEntity::SetConcatTransformWithScale(const Math::Mat4& world)
{
    GetLocalTransformWithScale(world, &m_Transform);
    TransformUpdated();
}

void SceneEntity::SnapToEntity(const SceneEntity* other, const Math::Vec3& offset)
{
    Math::Mat4 placed = other->GetConcatTransform();
    // The offset is given in the other entity's space. It is transformed while placed still holds
    // that entity's position, and only then replaces it.
    placed.SetPosition(placed.TransformPoint(offset));
    SetTransform(placed);
}

void SceneEntity::luahelper_SnapToEntity(const SceneEntity* other, float x, float y, float z)
{
    if (other)
        SnapToEntity(other, Math::Vec3(x, y, z));
}

// Every change of the local transform must end here. Raising the root's counter makes the rest of
// the tree check again, and the dirty flag makes this entity recompute.
void SceneEntity::TransformUpdated()
{
    if (m_SceneRoot)
        ++m_SceneRoot->m_TransformCounter;
    m_Flags |= FlagTransformDirty;
    // FlagMoved stays up until a camera walk clears it. While it is up the subtree counts as
    // marked, so repeated moves cost no further walks.
    if (!(m_Flags & FlagMoved))
    {
        m_Flags |= FlagMoved;
        MarkSubtreeMoved();
    }
}

void SceneEntity::MarkSubtreeMoved()
{
    WalkStack<SceneEntity*> pending;
    if (m_FirstChild)
        pending.Push(m_FirstChild);
    for (SceneEntity* entity = nullptr; pending.Pop(entity);)
    {
        for (; entity; entity = entity->m_Sibling)
        {
            // Skips this entity and what lies below it, but goes on with its siblings: with K1
            // marked and K2 not, K2 is still reached.
            if (entity->m_Flags & FlagMoved)
                continue;
            entity->m_Flags |= FlagMoved;
            if (entity->m_FirstChild)
                pending.Push(entity->m_FirstChild);
        }
    }
}

} // namespace Entities
