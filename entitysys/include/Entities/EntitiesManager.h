// The process-wide registry of scene entities and the driver of their frame passes. It maps ids to live
// entities, keeps the scene roots in four root lists by storage order, owns every registered entity until
// a release request destroys it, and keeps the game clock, the pause flags, the rendering layers, the
// cameras and extra drawables.
//
// Rule of use: no structural change happens when it is asked for. Registration, release, re-parenting,
// moves between root lists and list maintenance are queued and executed together when the queue is
// flushed (at every pre-pass and by Flush), so the lists and the tree never change while a pass walks
// them. Requests queued while the queue runs execute right after the request that queued them, depth
// first. Main thread only.
#pragma once

#include "CF/LoadingSession.h"
#include "Entities/ClassOrder.h"
#include "Math/Mat4.h"
#include "Math/Vec3.h"
#include "System/ClassId.h"
#include "System/EntityId.h"
#include "System/IManager.h"
#include "System/Singleton.h"
#include "System/TMap.h"
#include "System/TString.h"
#include "System/TVector.h"
#include "World/Octree.h"

#include <list>
#include <set>

namespace Entities
{

class Camera;
class IBaseEntity;
class IDrawable;
class SceneEntity;

// A registration callback: false vetoes the registration of the entity.
struct EntCallback
{
    using Function = bool (*)(SceneEntity* entity, void* userData);

    Function Callback = nullptr;
    void* UserData = nullptr;
};

// A registration executed whose entity has not yet been told that it joined.
struct PendingNotice
{
    // Null once the notice has been withdrawn by a release.
    SceneEntity* Entity = nullptr;
    CF::LoadingSessionHolder Session;
    bool Added = true;
    bool Notify = false;
};

// A named set of entities that can be hidden.
struct RenderingLayerData
{
    System::TString Name;
    int Id = 0;
    bool Visible = true;
};

class EntitiesManager : public System::IManager, public System::Singleton<EntitiesManager>
{
public:
    class Request;
    class RegisterRequest;
    class ReleaseRequest;
    class MoveRequest;
    class SetParentRequest;
    class AddToListsRequest;
    class RemoveFromListsRequest;

    using EntityMap = System::TMap<System::EntityId, SceneEntity*>;
    using RootList = System::TVector<SceneEntity*>;

    static constexpr System::EntityId ManagerId = 0x2BC4B6F5;

    // Makes the manager and registers it with the managers registry on the first call.
    static EntitiesManager& CreateInst() { return CreateInstance(); }
    // The manager; CreateInst must have run.
    static EntitiesManager& Inst() { return ExistingInstance(); }

    // Queues the release of every root, then drops the queue without running it: no entity is
    // destroyed here, since other managers may already be gone.
    ~EntitiesManager() override;
    void Update(float) override {}
    // ClearScene(false), then drops the drawables.
    void Clear() override;
    const char* GetName() const override { return "EntitiesManager"; }
    System::EntityId GetId() const override { return ManagerId; }
    bool NeedsUpdate() const override { return false; }

    // ---- the passes of a step: PreExecute, Execute, FeedTransforms, then EndFrame, or PostExecute on
    // the last step of a drawn frame. Times are milliseconds.

    // Flushes the queue and moves the clock on by the frame's whole milliseconds.
    virtual void PreExecute(float frameMs);
    // Updates the active roots of lists 0 to 2 (cameras excepted) with the step.
    virtual void Execute();
    // Feeds the transforms of the active roots of lists 0 to 2 and re-partitions them.
    virtual void FeedTransforms();
    virtual void EndFrame();
    // Updates each active camera, hands it to the renderer and draws the scene for it; then the
    // drawables.
    virtual void PostExecute();

    // ---- queued changes (each runs at the next flush)

    // The manager owns the entity from this call on. link: attach it under its "Parent" at execution,
    // right after the child whose id is sibling (last when 0 or not a child). notify: handed to the
    // controllers' Attach. session: counts the entity, may be empty.
    void Register(SceneEntity* entity, bool link, CF::LoadingSessionHolder session, bool notify,
                  System::EntityId sibling);
    // Destroys the entity; a scene root, or with recursive any entity, takes its subtree with it.
    void Release(System::EntityId id, bool recursive);
    // Moves a root to the list of newOrder when its order is expectedOrder (EO_Last: any).
    void MoveEntity(System::EntityId id, ClassOrder newOrder, ClassOrder expectedOrder);
    // Re-parents the entity (newParent 0: makes it a scene root) before the child sibling (0: last),
    // keeping its world transform.
    void SetParent(System::EntityId id, System::EntityId newParent, System::EntityId sibling);
    // Puts an entity tree into, or takes it out of, the map and root lists, creating and destroying
    // nothing.
    void AddToList(SceneEntity* entity);
    void RemoveFromList(System::EntityId id);

    // ---- immediate operations

    // Runs the queue now; nothing while a flush runs. Under the collision-pass mark releases stay queued,
    // in their order, for the first flush after the mark.
    void Flush();
    // Set while the physics walks its shapes, whose pieces a release would free under it.
    void SetCollisionPass(bool on) { m_CollisionPass = on; }
    bool IsCollisionPass() const { return m_CollisionPass; }
    // The registered entity, or null (also while its registration is queued).
    SceneEntity* QueryEntity(System::EntityId id) const;
    // Registered, or a queued registration brings it in.
    bool Exists(System::EntityId id) const;
    bool IsEmpty() const { return m_Entities.empty(); }
    unsigned CountEntities() const { return static_cast<unsigned>(m_Entities.size()); }
    const EntityMap& GetEntities() const { return m_Entities; }
    // The four root lists, indexed by storage order.
    const RootList* GetSceneRoots() const { return m_SceneRoots; }
    // order: EO_BeginUpdate to EO_Limbo.
    const RootList& GetUpdateList(ClassOrder order) const { return m_SceneRoots[order]; }
    void AddEntCallback(EntCallback callback) { m_Callbacks.push_back(callback); }
    // A new id of the range that no entity has or will have once the queue ran, that is not reserved
    // and that no manager answers to.
    System::EntityId GenerateUniqueEntityId(unsigned range);
    void ReserveId(System::EntityId id) { m_ReservedIds.insert(id); }
    void ReleaseId(System::EntityId id) { m_ReservedIds.erase(id); }
    bool IsIdReserved(System::EntityId id) const { return m_ReservedIds.count(id) != 0; }
    void ResetIDDispenser(unsigned range, int value);
    int GetIDDispenserValue(unsigned range) const;
    IBaseEntity* QueryInterface(System::ClassId) { return nullptr; }

    // ---- drawing

    // Marks every root of lists 0 to 2 and its subtree as moved and re-partitions the roots.
    void PartitionAll();
    // The entities callback of the world container: draws the visible objects for the camera given as
    // user data.
    static void DrawEntities(const World::PartitionedObjects& objects, void* userData,
                             const Math::Frustum& frustum, const World::OcclusionVolume* volumes,
                             unsigned volumeCount, unsigned testFlags);
    // The per-entity camera step (for the roots without a world, and for an actor's children): culls the
    // entity's box against the view, then runs the camera walk of the entity and its subtree.
    void RecursCameraUpdate(SceneEntity* root, Camera* camera, unsigned flags);

    // ---- pause: requests take effect at the next UpdatePause

    void SetGamePause(bool pause) { m_GamePauseRequested = pause; }
    void SetMasterPause(bool pause) { m_MasterPauseRequested = pause; }
    void UpdatePause();
    // The game pause or the master pause.
    bool IsGamePaused() const { return m_GamePause || m_MasterPause; }
    bool GetMasterPause() const { return m_MasterPause; }

    // ---- time

    // Whole milliseconds since the clock started.
    unsigned GetTime() const { return m_Time; }
    // The step the update pass hands to the entities, in milliseconds.
    float GetTimeLast() const { return m_TimeLast; }
    // Elapsed time in frames of 1/60 s.
    float GetFrame() const { return m_Frame; }
    float GetFrameLast() const { return m_FrameLast; }
    float GetTimeScale() const { return m_TimeScale; }
    void SetTimeScale(float scale) { m_TimeScale = scale; }
    float GetForcedUpdateRate() const { return m_ForcedUpdateRate; }
    // At 0 or more the step is this value instead of the measured one; below 0 it is measured.
    void SetForcedUpdateRate(float rateMs) { m_ForcedUpdateRate = rateMs; }
    // The number of pre-passes so far.
    unsigned GetUpdateCount() const { return m_UpdateCount; }
    // The next pre-pass gives a step of 0.
    void PauseOneFrame() { m_SkipOneFrame = true; }

    // ---- flags

    bool IsInUpdateLoop() const { return m_InUpdateLoop; }
    void SetGameUpdating(bool updating) { m_GameUpdating = updating; }
    bool IsGameUpdating() const { return m_GameUpdating; }
    unsigned GetDrawingFlags() const { return m_DrawingFlags; }
    void SetDrawingFlags(unsigned flags) { m_DrawingFlags = flags; }
    // Nested: each true adds one, each false takes one away. While above 0, only exclusive roots are
    // drawn.
    void SetExclusiveMode(bool exclusive) { m_ExclusiveCount += exclusive ? 1 : -1; }

    // ---- rendering layers

    // The id of the layer of exactly that name; when none has it: with create a new shown layer, else -1.
    int GetRenderingLayerId(const System::TString& name, bool create);
    void SetVisible(int id, bool visible);
    // False for an id that names no layer.
    bool IsVisible(int id) const;
    const System::TVector<RenderingLayerData>& GetRenderingLayers() const { return m_RenderingLayers; }

    // ---- cameras and drawables

    // Every registered entity of exactly the class Camera, in registration order.
    const System::TVector<Camera*>& GetCameras() const { return m_Cameras; }
    Camera* GetFirstCamera() const { return m_Cameras.empty() ? nullptr : m_Cameras.front(); }
    // Not owned; moved to the end when already registered.
    void RegisterDrawable(IDrawable* drawable);
    void UnregisterDrawable(IDrawable* drawable);

    // ---- queries and copies

    // The registered entities within the squared radius of center (by their local position; the largest
    // float: no distance test), whose class inherits from classId (0: any) and that answer
    // QueryInterface(interfaceId) (0: no test), into out by id.
    void QueryEntities(EntityMap& out, System::ClassId classId, System::ClassId interfaceId,
                       float squaredRadius, const Math::Vec3& center) const;
    // Queues a copy of the entity alone as a new scene root with the transform; newId 0 draws one.
    // Returns the copy's id, 0 when the source is unknown.
    System::EntityId DuplicateEntity(System::EntityId source, const Math::Mat4& transform,
                                     System::EntityId newId, CF::LoadingSessionHolder session);
    // Queues copies of the entity and, with recursive, its subtree, linked like the sources. Returns the
    // first copy's id, 0 when the source is unknown.
    System::EntityId DuplicateEntityTree(System::EntityId source, const Math::Mat4& transform, bool recursive,
                                         System::EntityId newRootId, CF::LoadingSessionHolder session);
    // Queues the release of every root with its tree; with keepCameras, cameras (and derived) stay.
    void ClearScene(bool keepCameras);
    // Logs a line per registered entity.
    void DumpScene();

private:
    friend class System::Singleton<EntitiesManager>;
    EntitiesManager();

    void Enqueue(Request* request);
    void ExecuteRequests();
    void FlushRequests();
    void FlushUnderMark();

    void LinkToParent(SceneEntity* entity, SceneEntity* parent, System::EntityId siblingId);
    void Reparent(SceneEntity* entity, SceneEntity* parent, SceneEntity* sibling);
    void AddTreeToLists(SceneEntity* entity);
    void RemoveTreeFromLists(SceneEntity* entity);
    // The root list of the entity's storage order; an order out of range is logged and replaced.
    RootList& RootListOf(SceneEntity* entity);
    void RemoveFromRootList(SceneEntity* entity);
    void RemoveCamera(SceneEntity* entity);
    void WithdrawNotices(System::EntityId id);

    // Registry.
    EntityMap m_Entities;
    RootList m_SceneRoots[EO_Last];
    System::TVector<EntCallback> m_Callbacks;
    System::TVector<PendingNotice> m_Notices;
    std::list<Request*> m_Requests;
    std::list<Request*>::iterator m_Cursor;
    std::set<System::EntityId> m_ReservedIds;
    bool m_Flushing = false;
    bool m_CollisionPass = false;
    // Releases a flush under the collision-pass mark kept back, oldest first.
    std::list<Request*> m_HeldReleases;

    // Passes.
    unsigned m_PlaneHint = 0;
    // Set while the camera pass runs without a render manager, so that it says so once.
    bool m_NoRendererLogged = false;
    System::TVector<IDrawable*> m_Drawables;
    System::TVector<Camera*> m_Cameras;
    System::TVector<RenderingLayerData> m_RenderingLayers;
    bool m_SkipOneFrame = false;
    unsigned m_Absolute = 0;
    unsigned m_PreviousAbsolute = 0;
    unsigned m_Start = 0;
    unsigned m_Time = 0;
    float m_TimeLast = 0.0f;
    float m_ForcedUpdateRate = -1.0f;
    float m_Frame = 0.0f;
    float m_PreviousFrame = 0.0f;
    float m_FrameLast = 0.0f;
    float m_TimeScale = 1.0f;
    unsigned m_UpdateCount = 0;
    bool m_InUpdateLoop = false;
    unsigned m_DrawingFlags = 0;
    bool m_GamePauseRequested = false;
    bool m_MasterPauseRequested = false;
    bool m_GamePause = false;
    bool m_MasterPause = false;
    bool m_GameUpdating = false;
    int m_ExclusiveCount = 0;

    static unsigned s_DrawPlaneHint;
};

// The id of the entities manager's rendering layer of that name, made when it is new.
int GetRenderingLayerId(const System::TString& name);

} // namespace Entities
