// The scenes of the game by name: the process-wide owner of every scene that scripts load and unload.
// Names are compared byte by byte (case counts) and each names one scene; a scene asked for under a
// taken name is still made and handed back, but is not filed (a WARNING): no look-up, Unload or Clear
// reaches it, and it lives, with its entities, until the manager goes.
//
// The manager is a plain singleton, not one of the managers registry: whoever makes it destroys it, while
// the entities manager and the camera manager it was given are still there.
#pragma once

#include "System/Singleton.h"
#include "System/TMap.h"
#include "System/TString.h"
#include "System/TVector.h"

#include <memory>

namespace Cam
{
class CameraManager;
}

namespace Scenes
{

class Scene;

class ScenesManager : public System::Singleton<ScenesManager>
{
public:
    // Makes the manager, with no scene and no camera manager, on the first call.
    static ScenesManager& CreateInst() { return CreateInstance(); }
    // Null before CreateInst and after DestroyInst.
    static ScenesManager* Inst() { return Instance(); }
    static void DestroyInst() { DestroyInstance(); }

    // The camera manager (not owned, may be null) that scenes made from now on drive.
    void SetCameraManager(Cam::CameraManager* cameraManager) { m_CameraManager = cameraManager; }
    bool IsEmpty() const { return m_Scenes.empty(); }

    // A new empty scene filed under the name; never null.
    Scene* CreateEmptyScene(const System::TString& name);
    // A new scene filed under the name, filled from the scene file; never null, empty when the file does
    // not open.
    Scene* Load(const System::TString& file, const System::TString& name);
    // Null when no scene is filed under the name.
    Scene* GetScene(const System::TString& name) const;
    // Clears and deletes the scene filed under the name; nothing when there is none.
    void Unload(const System::TString& name);
    // Unloads every filed scene, in name order.
    void Clear();

private:
    friend class System::Singleton<ScenesManager>;
    ScenesManager();
    // Clear, then the scenes that were not filed go too.
    ~ScenesManager();

    System::TMap<System::TString, std::unique_ptr<Scene>> m_Scenes;
    Cam::CameraManager* m_CameraManager = nullptr;
    System::TVector<std::unique_ptr<Scene>> m_Unfiled;
};

} // namespace Scenes
