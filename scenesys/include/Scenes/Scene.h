// A scene: a named set of scene entities and camera modes that scripts load, address by name and throw
// away as a unit. Entities come from a scene file or one by one from scripts; positions in both are in
// hundredths of the world unit and are divided by 100 as the entity joins.
//
// Ownership: the entities are the entities manager's from their registration on; the scene files their
// ids by name and releases them when it is cleared, so an entity that went before (an effect actor that
// released itself) is simply no longer found. The scene owns its camera modes and destroys them
// at its clearing, after taking the camera manager off any of them. The first entity or mode of a name
// keeps it; a later one of that name is kept aside (a WARNING), unreachable by name, and goes at the
// clearing all the same. Single-threaded; the entities manager must exist while a scene does.
#pragma once

#include "KWZDelegate/Delegate.h"
#include "System/EntityId.h"
#include "System/TMap.h"
#include "System/TString.h"
#include "System/TVector.h"

namespace CF
{
class IPropContainer;
}

namespace Cam
{
class CameraManager;
class ICameraMode;
} // namespace Cam

namespace Entities
{
class Camera;
class SceneEntity;
} // namespace Entities

namespace Scenes
{

class Scene
{
public:
    using DoneDelegate = KWZDelegate::KWZDelegate0<void>;

    // `cameraManager` (not owned, may be null) is the one SetActiveCamera drives.
    explicit Scene(Cam::CameraManager* cameraManager);
    // The clearing.
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // The name the scenes manager gave the scene; empty for a scene made by hand.
    const System::TString& GetName() const { return m_Name; }

    // Reads the scene file's objects into the scene: camera modes are filed with their Position and
    // Lookat divided by 100, scene entities join (below), anything else is destroyed with an ERROR line.
    // The entities are registered when the call returns. A file that does not open gives an ERROR line and
    // leaves the scene as it is.
    void LoadFile(const System::TString& path);

    // Null when no entity or mode is filed under the name, or when the entity is no longer registered.
    Entities::SceneEntity* GetSceneEntity(const System::TString& name) const;
    Cam::ICameraMode* GetCamera(const System::TString& name) const;
    // The entities manager's first camera, whatever scene it belongs to; null when there is none.
    Entities::Camera* GetFirstCameraEntity() const;

    // A new entity of the template, or else of the class, of that name (case ignored), named `name`,
    // joined and registered. Null when the name makes nothing, or (with an ERROR line) no scene entity.
    Entities::SceneEntity* CreateEntity(const System::TString& typeName, const System::TString& name);
    // A new camera mode made the same way, initialised, named and filed; its pose is not scaled. Null when
    // the name makes nothing, or (with an ERROR line) no camera mode.
    Cam::ICameraMode* CreateCamera(const System::TString& typeName, const System::TString& name);

    // Hands the mode filed under the name (none for an empty or unknown name) to the camera manager's
    // SetMode with the other arguments (blend time in milliseconds). Without a camera manager, a WARNING.
    void SetActiveCamera(const System::TString& name, float blendTime, bool fromCurrentCamera,
                         float easeRatio, const DoneDelegate& onDone);
    // The same for scripts: `luaIndex` is the stack index of the function to call when the mode has taken
    // over, on the state of the binding call that is running; 0 for none.
    void luahelper_SetActiveCamera(const System::TString& name, float blendTime, bool fromCurrentCamera,
                                   float easeRatio, int luaIndex);

    // Gives every entity of the scene the flag as its Exclusive property and counts one exclusive-mode
    // request up (true) or down (false) with the entities manager; nothing when the flag does not change.
    void SetExclusive(bool exclusive);
    bool IsExclusive() const { return m_Exclusive; }
    // Logs "name id" for each entity filed, in name order.
    void Dump() const;

private:
    friend class ScenesManager;

    // Joins the entity: a new id, its position divided by 100, queued for registration, filed by its
    // Name, and the scene's exclusive flag.
    void AddEntity(Entities::SceneEntity* entity);
    void FileCamera(Cam::ICameraMode* mode);
    // A copy of the template of that name, else a new object of the class of that name; null for neither.
    static CF::IPropContainer* MakeObject(const System::TString& typeName);
    // Leaves the exclusive mode, releases the entities and destroys the modes, then flushes the entities
    // manager's queue.
    void Clear();
    // Takes the camera manager off the mode when it shows it or blends to it, then destroys it.
    void DestroyCamera(Cam::ICameraMode* mode);

    System::TMap<System::TString, System::EntityId> m_Entities;
    System::TMap<System::TString, Cam::ICameraMode*> m_Cameras;
    Cam::CameraManager* m_CameraManager;
    System::TString m_Name;
    bool m_Exclusive = false;
    // Those whose name was taken: released and destroyed at the clearing.
    System::TVector<System::EntityId> m_EntitiesAside;
    System::TVector<Cam::ICameraMode*> m_CamerasAside;
};

} // namespace Scenes
