// The node of every scene: an entity with an id and a name, a local transform and a lazily computed world
// transform, a place in a tree (parent, first child, next sibling, scene root), boxes, activity and
// visibility, a storage order, owned controllers, event registrations and update-order dependencies.
//
// Ownership: the entities manager owns a scene entity from its registration until an executed release
// request destroys it, and builds and changes the tree through its request queue; code inside an update
// or draw walk never changes the tree directly. The entity owns its controllers, which its "Controllers"
// array property holds, so they are copied, saved and loaded with it. A copy (Clone) has the same
// properties (the "Id" too), clones of the controllers, no parent, no event registrations and the source's
// boxes and transform counters.
#pragma once

#include "CF/ArrayProperty.h"
#include "Entities/ClassOrder.h"
#include "Entities/IBaseEntity.h"
#include "Entities/IController.h"
#include "Math/AABB.h"
#include "Math/Mat3.h"
#include "Math/Mat4.h"
#include "Math/Vec3.h"
#include "System/ClassId.h"
#include "System/EntityId.h"
#include "System/TMap.h"
#include "System/TString.h"
#include "System/TVector.h"
#include "World/IPartitionedObject.h"

#include <memory>

namespace Msg
{
class IMessageListener;
class Message;
} // namespace Msg

namespace Entities
{

class EntitiesManager;

// Bits handed down the camera walk on top of the entities manager's drawing flags.
enum CameraPassFlags : unsigned
{
    CPF_DrawAxes = 0x1,
    CPF_DrawNames = 0x2,
    // No further frustum test is needed for the subtree.
    CPF_NoFurtherTest = 0x2000,
    // The subtree lies outside the view: the walk goes on, nothing is drawn.
    CPF_Culled = 0x4000
};

class SceneEntity : public IBaseEntity, public World::IPartitionedObject
{
    CF_DECLARE_CLASS(SceneEntity, IBaseEntity, 0x4B35BDA9)
public:
    // The "Controllers" array: owned controllers, entries may be null.
    using ControllerArray = CF::ArrayPropertyImpl<IController*, System::Int2Type<CF::PRT_PropContainerPtr>>;

    // Bits of "Flags"; the others are free for derived classes.
    enum Flag : unsigned
    {
        // The world transform is out of date.
        FlagTransformDirty = 1,
        // The dynamic box is out of date.
        FlagBoxDirty = 2,
        // Moved since the last camera pass: the octree must re-link it.
        FlagMoved = 4,
        // A scene root: no parent, heads a tree.
        FlagSceneRoot = 8
    };

    // Event id of "OnContainerChanged".
    static constexpr unsigned OnContainerChangedEvent = 0x0A515A1B;

    // ---- properties

    const System::EntityId& GetId() const { return m_Id; }
    void SetId(const System::EntityId& id) { m_Id = id; }
    const System::TString& GetName() const { return m_Name; }
    void SetName(const System::TString& name) { m_Name = name; }
    // The local transform, relative to the parent.
    const Math::Mat4& GetTransform() const { return m_Transform; }
    // Stores the local transform, then TransformUpdated.
    virtual void SetTransform(const Math::Mat4& transform);
    const bool& GetInheritTransform() const { return m_InheritTransform; }
    void SetInheritTransform(const bool& inherit) { m_InheritTransform = inherit; }
    const bool& GetCullingEnabled() const { return m_CullingEnabled; }
    void SetCullingEnabled(const bool& enabled) { m_CullingEnabled = enabled; }
    const bool& GetActive() const { return m_Active; }
    // Calls OnActivated or OnDesactivated when the value changes.
    void SetActive(const bool& active);
    // Stores without a notification.
    void SetDefaultActive(const bool& active) { m_Active = active; }
    const bool& GetVisible() const { return m_Visible; }
    // Calls OnShown or OnHidden when the value changes.
    void SetVisible(const bool& visible);
    void SetDefaultVisible(const bool& visible) { m_Visible = visible; }
    const unsigned& GetFlags() const { return m_Flags; }
    void SetFlags(const unsigned& flags) { m_Flags = flags; }
    bool IsSceneRoot() const { return (m_Flags & FlagSceneRoot) != 0; }
    const ClassOrder& GetStorageOrder() const { return m_StorageOrder; }
    void SetStorageOrder(const ClassOrder& order) { m_StorageOrder = order; }
    const ControllerArray& GetControllerArray() const { return m_Controllers; }
    // Assignment: the current controllers are destroyed, the new ones are clones.
    void SetControllerArray(const ControllerArray& controllers) { m_Controllers = controllers; }
    // Updated while the game is paused, drawn in the entities manager's exclusive mode.
    const bool& GetExclusive() const { return m_Exclusive; }
    void SetExclusive(const bool& exclusive) { m_Exclusive = exclusive; }
    // False when the last camera culled the entity's box; set by the entities manager's camera step.
    bool GetInView() const { return m_InView; }
    void SetInView(bool inView) { m_InView = inView; }

    // ---- tree

    // The parent's id, 0 for none.
    System::EntityId GetParent() const { return m_Parent; }
    // Stores the id only: the links change through the entities manager or UpdatePointers.
    void SetParent(System::EntityId parent) { m_Parent = parent; }
    SceneEntity* GetParentPtr() const;
    SceneEntity* GetFirstChildPtr() const;
    SceneEntity* GetSiblingPtr() const;
    SceneEntity* GetSceneRootPtr() const;
    virtual void SetParentPtr(SceneEntity* parent);
    void SetFirstChildPtr(SceneEntity* child);
    void SetSiblingPtr(SceneEntity* sibling);
    void SetSceneRootPtr(SceneEntity* root);
    // Sets the scene root of this entity and its subtree; without onlyThis, also of each following
    // sibling and its subtree.
    void SetSceneRootPtrRecurs(SceneEntity* root, bool onlyThis);
    // Resolves the parent id (moving the entity to the end of the new parent's children) and the
    // precedency dependencies. Leaves flag 8 and the root lists alone.
    void UpdatePointers() override;

    // ---- transforms

    Math::Vec3 GetPosition() const { return m_Transform.GetPosition(); }
    void SetPosition(const Math::Vec3& position);
    // Sets the rotation part of the local transform.
    void SetRotation(const Math::Mat3& rotation);
    // The rotation part of the world transform.
    Math::Mat3 GetRotation() const { return GetConcatTransform().GetRotationMat(); }
    // The world transform, brought up to date first.
    const Math::Mat4& GetConcatTransform() const;
    Math::Vec3 GetWorldPosition() const { return GetConcatTransform().GetPosition(); }
    // The local transform that gives `world` under the current parent (rigid parents).
    void GetLocalTransform(const Math::Mat4& world, Math::Mat4* out) const;
    // The same for parents whose transform scales.
    void GetLocalTransformWithScale(const Math::Mat4& world, Math::Mat4* out) const;
    void SetConcatTransform(const Math::Mat4& world);
    void SetConcatTransformWithScale(const Math::Mat4& world);
    // Places this entity at `offset` in the other's frame (this entity's own parent is not considered).
    void SnapToEntity(const SceneEntity* other, const Math::Vec3& offset);
    // SnapToEntity for scripts, the offset given by its components; a null entity does nothing.
    void luahelper_SnapToEntity(const SceneEntity* other, float x, float y, float z);
    // Marks the world transform of the tree for re-checking and the subtree as moved.
    virtual void TransformUpdated();

    // Visible, and its rendering layer is shown.
    bool GetVisibleForRendering() const;
    // The index of the entities manager's rendering layer; 0, "default".
    virtual int GetRenderingLayer() const { return 0; }

    // ---- messages and controllers

    // The response tables, then, unless vetoed, the controllers.
    void ProcessMessage(System::EntityId sender, const Msg::Message& message) override;
    virtual void BroadcastControllers(System::EntityId sender, const Msg::Message& message);
    // Appends the controller, which the entity owns from then on; with attach, attaches it at once.
    virtual void AddController(IController* controller, bool attach);
    // Detaches the last controller and hands it to the caller; null when there is none.
    virtual IController* RemoveController();
    // Detaches the first controller of exactly that class and hands it to the caller; null when none.
    virtual IController* RemoveController(System::ClassId id);
    // Removes the last controller and destroys it.
    virtual void PopAndDeleteController();
    virtual unsigned GetNumControllers() const;
    // The controllers in order; entries may be null.
    const System::TVector<IController*>& GetControllers() const { return m_Controllers.GetElements(); }
    // The entity when its class inherits from id, else its first controller that does, else null. The
    // answer is a CF::IPropContainer*.
    void* QueryInterface(System::ClassId id) override;

    // ---- events

    // Sends the message to every registered entity within radius of centre whose class inherits from
    // classId and that answers QueryInterface(interfaceId), in id order, this entity excepted.
    virtual void EmitEvent(const Msg::Message& message, const Math::Vec3& centre, float radius,
                           System::ClassId classId, System::ClassId interfaceId) const;
    // Called after the entity handled its own event, before its receivers get it.
    virtual void OnEventSent(const Msg::Message& /*message*/) {}
    virtual void RegisterEvent(unsigned eventId, Msg::IMessageListener* listener);
    virtual void RegisterEvent(unsigned eventId, System::EntityId receiver);
    // The id of the label in the class's event tables, from the class up; 0 when none has it.
    virtual unsigned GetEventId(const System::TString& label);
    virtual void UnregisterEvents(unsigned eventId, Msg::IMessageListener* listener);
    virtual void UnregisterEvents(Msg::IMessageListener* listener);
    virtual void UnregisterEvents(unsigned eventId, System::EntityId receiver);
    virtual void UnregisterEvents(System::EntityId receiver);
    virtual void RegisterEventSender(System::EntityId sender);
    virtual void UnregisterEventSender(System::EntityId sender);

    // ---- precedency: entities updated before this scene root in each update pass

    // Callers check HasPrecedencyDependency first; an id no registered entity has does nothing.
    void AddPrecedencyDependency(System::EntityId other);
    void RemovePrecedencyDependency(System::EntityId other);
    bool HasPrecedencyDependency(System::EntityId other) const;
    void ClearPrecedencyDependencies();

    // ---- frame passes

    // The update walk: this entity, its following siblings, then its children; each entity at most
    // once per update count.
    virtual void RecursUpdate(float stepMs);
    // Runs the active controllers.
    virtual void Update(float stepMs);
    virtual bool UpdateWhenGamePaused() const { return false; }
    // True when the class is taken in charge by another manager at registration.
    virtual bool AddToCustomManager() { return false; }
    // The transform walk, in the update walk's order.
    virtual void RecursFeedTransform();
    void FeedTransform() override;
    // The camera walk, in the update walk's order; an invisible entity's subtree is skipped. Each entity
    // the walk reaches takes its own class's step: an actor draws itself and walks its children its way.
    virtual void RecursCameraUpdate(Camera& camera, unsigned drawingFlags);
    // The camera walk of this entity and its subtree, without its following siblings: the entities
    // manager's per-entity step.
    void RecursCameraUpdateSubtree(Camera& camera, unsigned drawingFlags);
    void CameraUpdate(Camera& camera, unsigned drawingFlags) override;
    void EndCameraUpdate(Camera& camera, unsigned drawingFlags) override;

    // ---- bounds, in local and world space

    const Math::AABB& GetStaticBBox() const { return m_StaticBox; }
    // Marks the box of the entity and its ancestors up to its scene root out of date.
    void SetStaticBBox(const Math::AABB& box);
    // The world box of the entity and its subtree, brought up to date first.
    const Math::AABB& GetDynamicBBox() const;
    // Rebuilds the dynamic box; the caller brings the world transform up to date first.
    virtual void EvaluateDynamicBBox() const;

    // ---- octree

    const Math::Mat4& PGetConcatTransform() const override { return GetConcatTransform(); }
    const Math::AABB& PGetAABB() const override { return GetDynamicBBox(); }
    System::EntityId PGetId() const override { return m_Id; }
    System::ClassId PGetClassId() const override { return GetClassId(); }
    // Re-links a moved entity into the world container's octree.
    void Partition();
    void UnPartition();

    // ---- life cycle

    // Entering: transform update and controllers attached with attachControllers; with initialize,
    // OnInitialized; then OnContainerChanged.
    void ContainerChanged(bool inContainer, bool attachControllers, bool initialize);
    // Emits "OnContainerChanged" and links into the octree, or unlinks from it.
    virtual void OnContainerChanged(bool inContainer);
    void OnInitialized() override { TransformUpdated(); }
    // Serialize (declared by the pattern) writes the base levels without the callback, the scene entity's
    // properties, then the custom "Parent" record.
    // Reads the "Parent" record (the id only; the tree is linked at registration). Without one, the
    // parent id stays.
    void SerializeIn(CF::ILoader* loader) override;
    // Destroys the controllers and leaves every event and precedency relation, telling the other side.
    void Clear();

    // CopyFrom (declared by the pattern) assigns: event registrations dropped, tree pointers cleared, then
    // the source's non-property state and every property level (the controllers as clones).
    // Clear: the controllers are detached before they are deleted.
    ~SceneEntity() override;

protected:
    friend class EntitiesManager;

    // Called by the entities manager when it accepts a re-parenting, before it runs.
    virtual void OnParentChanged(System::EntityId newParent);
    void InitPtrsToNull();
    void UpdateActiveEvents();
    void UpdateVisibleEvents();

    // An event message (event flag set, the label of the class's event table) with the value.
    virtual void EmitEvent(unsigned eventId, float value);
    virtual void EmitEvent(unsigned eventId, int value);
    // The entity's own handlers, OnEventSent, the receivers, then the listeners.
    virtual void EmitEvent(Msg::Message& message, bool);

    // A class whose camera step covers the entity and its subtree in one go runs it and answers true;
    // false leaves the entity to the plain step of the walk that reached it.
    virtual bool OwnCameraStep(Camera& /*camera*/, unsigned /*drawingFlags*/) { return false; }

    // What a copy takes from its source besides the properties.
    void CopyNonProperties(const SceneEntity& source);
    // Forgets every event registration without telling the other side.
    void DropEventTables();
    // Widens the dynamic box by the point; for overrides of EvaluateDynamicBBox, after the base ran.
    void ExtendDynamicBBox(const Math::Vec3& point) const { m_DynamicBox.Extend(point); }

private:
    using ReceiverTable = System::TMultiMap<unsigned, System::EntityId>;
    using ListenerTable = System::TMultiMap<unsigned, Msg::IMessageListener*>;

    static unsigned CurrentUpdateCount();
    // The entity (and, with followSiblings and unless it is a scene root, its following siblings) by
    // their own steps, then the plain entities' children, each child list by the sibling walk.
    void WalkCamera(Camera& camera, unsigned drawingFlags, bool followSiblings);
    void RecomputeConcatTransform() const;
    void MarkBoxDirtyUpToRoot() const;
    void MarkChildrenTransformDirty() const;
    // Sets the moved flag on every entity below that lacks it, passing over subtrees that have it.
    void MarkSubtreeMoved();

    std::unique_ptr<ReceiverTable> m_EventReceivers;
    std::unique_ptr<System::TVector<System::EntityId>> m_EventSenders;
    std::unique_ptr<ListenerTable> m_EventListeners;
    unsigned m_LastUpdateCount = CurrentUpdateCount();
    unsigned m_LastCameraUpdateCount = CurrentUpdateCount();
    System::TMap<System::EntityId, SceneEntity*> m_PrecedencyDependencies;
    System::TVector<System::EntityId> m_PrecedencyDependents;
    Math::Mat4 m_Transform;
    mutable Math::Mat4 m_ConcatTransform;
    ControllerArray m_Controllers;
    System::EntityId m_Parent = 0;
    SceneEntity* m_ParentPtr = nullptr;
    SceneEntity* m_FirstChild = nullptr;
    SceneEntity* m_Sibling = nullptr;
    SceneEntity* m_SceneRoot = this;
    System::EntityId m_Id = 0;
    System::TString m_Name;
    mutable unsigned m_Flags = FlagSceneRoot;
    Math::AABB m_StaticBox{Math::Vec3::Zero, Math::Vec3::Zero};
    mutable Math::AABB m_DynamicBox;
    bool m_InheritTransform = true;
    bool m_CullingEnabled = true;
    bool m_Active = true;
    bool m_InView = false;
    ClassOrder m_StorageOrder = EO_DuringUpdate;
    unsigned m_TransformCounter = 0;
    mutable unsigned m_CachedTransformCounter = 0;
    bool m_Visible = true;
    bool m_Exclusive = false;
};

inline SceneEntity* SceneEntity::GetParentPtr() const
{
    return m_ParentPtr;
}
inline SceneEntity* SceneEntity::GetFirstChildPtr() const
{
    return m_FirstChild;
}
inline SceneEntity* SceneEntity::GetSiblingPtr() const
{
    return m_Sibling;
}
inline SceneEntity* SceneEntity::GetSceneRootPtr() const
{
    return m_SceneRoot;
}
inline void SceneEntity::SetFirstChildPtr(SceneEntity* child)
{
    m_FirstChild = child;
}
inline void SceneEntity::SetSiblingPtr(SceneEntity* sibling)
{
    m_Sibling = sibling;
}
inline void SceneEntity::SetSceneRootPtr(SceneEntity* root)
{
    m_SceneRoot = root;
}

} // namespace Entities
