// The background a level is played in front of: a file mapping named "Background" from background names
// (world names) to scene files of decorative entities. At most one background is loaded: its objects are
// read through the class factory's XML loader, registered with the entities manager under the ids 1000,
// 1001, ... in file order and released together when the background changes. The entities belong to the
// entities manager; the manager keeps only their ids. Main thread only.
#pragma once

#include "Math/Mat4.h"
#include "System/EntityId.h"
#include "System/TMap.h"
#include "System/TString.h"
#include "Vorn/FileMapping.h"
#include "Vorn/LevelContext.h"

namespace CF
{
class IPropContainer;
}

namespace Vorn
{

class BackgroundManager : public FileMapping
{
public:
    // Named "Background", with slot 1 of its services record set to itself.
    BackgroundManager();
    // Destroys the camera mode; the loaded entities stay with the entities manager.
    ~BackgroundManager() override;

    // Switches to the background of that name (empty: the default one); the same name again does nothing.
    // An unknown name leaves no background.
    void SetBackground(const System::TString& name);
    // Queues the release of every loaded entity and forgets the current name.
    void ReleaseBackground();
    // Loads and registers one scene file: false, with an ERROR line, only when it cannot be opened.
    bool LoadBackground(const System::TString& file);

    void SetLightsManager(LightsManager* lights) { m_Services.Lights = lights; }
    void SetCameraManager(Cam::CameraManager* cameras) { m_Services.Cameras = cameras; }
    // Accepted and without effect.
    void SetEditorFlags(bool, bool) {}
    // Takes the camera mode (made at start-up), destroying one it held.
    void SetCameraMode(CF::IPropContainer* cameraMode);
    CF::IPropContainer* GetCameraMode() const { return m_CameraMode; }

    // Empty when no background is loaded.
    const System::TString& GetCurrentBackground() const { return m_CurrentName; }
    // The loaded entities by id, with their transforms as loaded.
    const System::TMap<System::EntityId, Math::Mat4>& GetLoadedEntities() const { return m_Loaded; }
    const LevelContext& GetServices() const { return m_Services; }

private:
    System::TMap<System::EntityId, Math::Mat4> m_Loaded;
    System::TString m_CurrentName;
    LevelContext m_Services;
    CF::IPropContainer* m_CameraMode = nullptr;
};

} // namespace Vorn
