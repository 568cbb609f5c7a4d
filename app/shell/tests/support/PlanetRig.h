// What the planet's tests and benchmark share: the shell's managers with the classes registered, planet
// models built in memory (a bounding cylinder and level tags, no geometry), four marker meshes, the
// level-select widgets with their templates, a first camera and a camera mode the planets can drive.
#pragma once

#include "Cam/FixedCameraMode.h"
#include "Entities/Camera.h"
#include "Math/Vec2.h"
#include "Math/Vec3.h"
#include "New3D/MeshFormat.h"
#include "TestSupport/LogCapture.h"
#include "UI/Pointer.h"
#include "UI/Widget.h"
#include "Vorn/Planet.h"
#include "Vorn/ProfileSaveData.h"
#include "d3d8/Backend.h"
#include "support/ShellRig.h"

#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ShellTest
{

// A tag name ("LV01") and its position in the model's space.
using LevelTags = std::vector<std::pair<std::string, Math::Vec3>>;

// The tags LV01 to LVnn, from the first to the last level, on the circle of `radius` in the plane z = 0
// (level n at angle (n - 1) x step, from +y towards +x), so their spots face +z the more the nearer y is
// to 0.
LevelTags CircleTags(int count, float radius, float stepRadians);

class PlanetRig
{
public:
    // The planet model "planet" has LV01 to LV07 on the circle of radius 100, 0.2 rad apart, and a
    // bounding cylinder of radius 100. The markers are "marker_unlocked", "marker_locked",
    // "marker_selected" and "marker_finished" (one triangle each). The widgets "/PlanetSystemUI" (with the
    // template "PlanetLabel1"), "/PlanetUI/BG" and "/PlanetUI/PlanetLabels" (with "LevelLabel1" and
    // "LevelImage1") exist. The first camera is at (0, 0, -300) looking at the origin. The profile has
    // nothing unlocked. The glow's effect file "effects/planetglow.emt" emits for ever.
    // On the OpenGL back-end the display opens again in a window before anything is made on it.
    explicit PlanetRig(D3D8::Backend backend = D3D8::Backend::Recording);
    ~PlanetRig();
    PlanetRig(const PlanetRig&) = delete;
    PlanetRig& operator=(const PlanetRig&) = delete;

    // False when the display could not be opened on the back-end (no X server for OpenGL).
    bool IsReady() const { return m_Ready; }
    ShellRig& Shell() { return m_Shell; }
    TestSupport::LogCapture& Log() { return m_Log; }

    // A model of that name whose levels have the given tags and whose level 0 has a bounding cylinder of
    // `radius`.
    void AddPlanetMesh(const std::string& name, const LevelTags& tags, float radius);
    // A planet of that name at the position, with the model and the four markers, registered and
    // initialised (the queue is flushed).
    Vorn::Planet* AddPlanet(const std::string& name, const Math::Vec3& position,
                            const std::string& mesh = "planet");
    // Queues the planet's release and flushes.
    void Release(Vorn::Planet* planet);

    Entities::Camera& Camera() { return *m_Camera; }
    // Moves the first camera and hands it to the renderer, so its matrices are valid.
    void PlaceCamera(const Math::Vec3& position, const Math::Vec3& lookat);
    Cam::ICameraMode& CameraMode() { return *m_CameraMode; }

    UI::Pointer& Pointer();
    void SetPointer(const Math::Vec2& pixel, bool down);
    // The pixel (origin at the top left) where the camera shows the world point.
    Math::Vec2 ScreenOf(const Math::Vec3& world);

    // One entities-manager update of 20 ms (the pointer smoothing's clock moves on).
    void Step();
    // Raises the event on the widget at the path; true when a handler answered it.
    bool Raise(const std::string& widgetPath, const char* event);

    // The current profile's record (the game manager's fallback record here).
    Vorn::ProfileSaveData& Profile();
    // Levels 1 to `count` of the planet table's row unlocked.
    void Unlock(int planet, int count);

    // Opens every binding package of the program on the scripting host's state.
    void OpenLua();
    // Sets the Lua global to the planet, as the scene bindings hand it out, cast to "Vorn::Planet".
    void ToLua(Vorn::Planet* planet, const char* global);

    // Whether the instance's transform 0 stands at the point (within 1e-3), that is, it was drawn there.
    static bool PlacedAt(const Vorn::Planet::MeshHandle& marker, const Math::Vec3& point);

private:
    ShellRig m_Shell;
    TestSupport::LogCapture m_Log;
    bool m_Ready = true;
    std::deque<New3D::BoundingInfo> m_Bounds; // the meshes point at them
    Entities::Camera* m_Camera = nullptr;
    std::unique_ptr<Cam::ICameraMode> m_CameraMode;
};

} // namespace ShellTest
