// A level-select planet: an actor that orbits the world origin, spins and keeps its pole near the vertical,
// shows one marker per level (the model's tags "LV01", "LV02", ...) joined by growing paths, places its
// labels over the screen's widgets, and reports clicks and level choices to the scripts.
//
// Ownership: the entities manager owns the planet. The planet owns its four marker instances per level and
// its path batch; it does not own its controlled camera mode, nor the glow, which is an entity of the
// entities manager known by its id. Which levels are unlocked and finished is read from the current
// profile's record through the planet's row in the planet table (its entity name); nothing is written there.
//
// Rule of use: the model is set before initialisation; a planet updated while active should drive a camera
// mode (SetControlledCamera), which the motion places and reads.
#pragma once

#include "Entities/Actor.h"
#include "KWZDelegate/Delegate.h"
#include "Math/Vec2.h"
#include "Math/Vec3.h"
#include "New3D/DX8Material.h"
#include "New3D/DXDefaultVertices.h"
#include "New3D/DrawBatch.h"
#include "New3D/MeshInstance.h"
#include "System/EntityId.h"
#include "System/ManagedPointer.h"
#include "System/TString.h"
#include "System/TVector.h"
#include "UI/WidgetEvents.h"

#include <memory>

namespace Cam
{
class ICameraMode;
}
namespace Msg
{
class Message;
}
namespace UI
{
class Pointer;
class Widget;
} // namespace UI

namespace Vorn
{

class Planet : public Entities::Actor
{
    CF_DECLARE_CLASS(Planet, Entities::Actor, 0x51E0C60F)
public:
    using MaterialHandle = System::ManagedPointer<New3D::DX8Material>;
    using MeshHandle = System::ManagedPointer<New3D::MeshInstance>;
    using PathBatchType = New3D::DrawBatch<New3D::DXDefaultVertices::Lit>;

    // One level: its own marker instances and its spot on the model.
    struct LevelData
    {
        MeshHandle UnlockedMesh;
        MeshHandle LockedMesh;
        MeshHandle SelectedMesh;
        MeshHandle FirstMesh;
        // The tag's position in the model's space, and that position normalised.
        Math::Vec3 Position;
        Math::Vec3 Normal;
    };

    // The profile keeps scores for this many levels a planet.
    static constexpr int MaxLevels = 50;
    static constexpr int PathBatchVertices = 2048;

    // The orbit speed of the active planet (radians per second), 0 when none is active.
    static float GetActiveOrbitSpeed() { return s_ActiveOrbitSpeed; }

    // Unregisters the pointer handlers and makes a script's object of this planet invalid.
    ~Planet() override;

    // ---- properties

    const float& GetCameraDistProperty() const { return m_CameraDist; }
    void SetCameraDistProperty(const float& distance) { m_CameraDist = distance; }
    const bool& GetCanRotate() const { return m_CanRotate; }
    void SetCanRotate(const bool& canRotate) { m_CanRotate = canRotate; }
    const MaterialHandle& GetUnlockedPathMaterial() const { return m_UnlockedPathMaterial; }
    void SetUnlockedPathMaterial(const MaterialHandle& material) { m_UnlockedPathMaterial = material; }
    const MaterialHandle& GetLockedPathMaterial() const { return m_LockedPathMaterial; }
    void SetLockedPathMaterial(const MaterialHandle& material) { m_LockedPathMaterial = material; }
    const MeshHandle& GetUnlockedLevelMesh() const { return m_UnlockedLevelMesh; }
    void SetUnlockedLevelMesh(const MeshHandle& mesh) { m_UnlockedLevelMesh = mesh; }
    const MeshHandle& GetLockedLevelMesh() const { return m_LockedLevelMesh; }
    void SetLockedLevelMesh(const MeshHandle& mesh) { m_LockedLevelMesh = mesh; }
    const MeshHandle& GetSelectedLevelMesh() const { return m_SelectedLevelMesh; }
    void SetSelectedLevelMesh(const MeshHandle& mesh) { m_SelectedLevelMesh = mesh; }
    const MeshHandle& GetFirstLevelMesh() const { return m_FirstLevelMesh; }
    void SetFirstLevelMesh(const MeshHandle& mesh) { m_FirstLevelMesh = mesh; }
    const MeshHandle& GetLastLevelMesh() const { return m_LastLevelMesh; }
    void SetLastLevelMesh(const MeshHandle& mesh) { m_LastLevelMesh = mesh; }
    // Radians.
    const float& GetInitialAngle() const { return m_InitialAngle; }
    void SetInitialAngle(const float& angle) { m_InitialAngle = angle; }
    const bool& GetHiddenIfLocked() const { return m_HiddenIfLocked; }
    void SetHiddenIfLocked(const bool& hidden) { m_HiddenIfLocked = hidden; }

    // ---- the scripts' operations

    // Adds a receiver of "OnLevelSelected" or "OnPlanetClicked": the Lua function at that index of the
    // calling Lua state. Another name adds nothing; a value that is no function adds nothing (ERROR).
    void luahelper_RegisterEvent(const System::TString& name, int functionIndex);
    void SetHighlightEnabled(bool enabled);
    // The planet's row in the planet table, -1 when its name is in none (10 for the empty name).
    int GetThisPlanetId() const;
    // Not owned; null drives no camera.
    void SetControlledCamera(Cam::ICameraMode* camera) { m_ControlledCamera = camera; }
    Cam::ICameraMode* GetControlledCamera() const { return m_ControlledCamera; }
    // Inactive clears the selection; active makes the level labels and, with selectLast, selects the
    // highest unlocked level.
    void SetActive(bool active, bool selectLast);
    bool IsActivePlanet() const { return m_Active; }
    // 1 with the pointer on the planet's projected centre, falling to 0 at 1.5 radii; -1 further away, for
    // an invisible planet and without a camera.
    float IsCursorOver() const;
    // From the first camera; 0 without one.
    float GetCameraDist() const;
    // Level 1 is not unlocked.
    bool IsLocked() const;
    int GetNumLevels() const { return static_cast<int>(m_Levels.size()); }
    int GetNumLevelsUnlocked() const;
    int GetNumLevelsFinished() const;
    // Scale the planet by 1.2 and by 1 / 1.2.
    void ScaleOver();
    void ScaleOff();
    // Selects level n (1-based); 0 or less deselects. Refused with a log line when rotation is off and
    // another level is selected, and with a WARNING above the number of levels.
    void selectLevel_(int n);
    bool GetAllowStartLevel() const { return m_AllowStartLevel; }
    void SetAllowStartLevel(bool allow) { m_AllowStartLevel = allow; }

    // ---- selection and pointer

    // Selects the unlocked, camera-facing marker nearest the screen position (pixels, origin at the top
    // left, within 75) or none; true when it counts as the start of that level.
    bool PickLevel(const Math::Vec2& screenPosition);
    // The handlers of the widgets' pointer events; always true.
    bool OnPointerClick(UI::Widget* widget, Msg::Message* message, void* userData);
    bool OnPointerUnClick(UI::Widget* widget, Msg::Message* message, void* userData);
    // Invokes every receiver of "OnLevelSelected" with the selected level.
    void FireLevelSelected();
    // The smoothed drag of the pointer (pixels), computed once per entities-manager update for all
    // planets.
    static Math::Vec2 FilterPointerDrag(const UI::Pointer& pointer);

    // ---- drawing

    void DrawLevel(Entities::Camera& camera, unsigned flags, int i);
    void DrawPath(Entities::Camera& camera, unsigned flags, int a, int b);
    static void RenderPathBatch(New3D::IDisplayListElement* element, void* userData);
    // The bounding cylinder's radius of the model's current level; 0 without a model.
    float GetRadius() const;

    // ---- state, for the scripts' and the tests' eyes

    const System::TVector<LevelData>& GetLevels() const { return m_Levels; }
    int GetSelectedLevel() const { return m_SelectedLevel; }
    float GetTransitionTime() const { return m_TransitionTime; }
    float GetOrbitSpeed() const { return m_OrbitSpeed; }
    float GetOrbitRadius() const { return m_OrbitRadius; }
    float GetOrbitAngle() const { return m_OrbitAngle; }
    float GetActiveTime() const { return m_ActiveTime; }
    const Math::Vec3& GetAngularVelocity() const { return m_AngularVelocity; }
    bool GetPressedOver() const { return m_PressedOver; }
    bool GetDragging() const { return m_Dragging; }
    // 0 when no glow was made.
    System::EntityId GetGlow() const { return m_Glow; }
    bool GetHighlightEnabled() const { return m_HighlightEnabled; }
    PathBatchType& GetPathBatch() { return *m_PathBatch; }

    // ---- overrides

    // Pointer handlers, the planet label, the orbit and the levels; the planet is no background actor.
    void OnInitialized() override;
    void Update(float dt) override;
    void CameraUpdate(Entities::Camera& camera, unsigned flags) override;

private:
    struct HandlerRegistration
    {
        System::TString WidgetPath;
        UI::EventHandle Handle;
    };

    // Level n (1-based) of this planet's row in the current profile.
    bool IsLevelUnlocked(int n) const;
    bool IsLevelFinished(int n) const;
    void RegisterPointerHandlers();
    void UnregisterPointerHandlers();
    void InitOrbit();
    void BuildLevels();
    // Null when the glow was never made or has gone.
    Entities::SceneEntity* FindGlow() const;

    // Motion, in the order of a step.
    void UpdateMotion(float dt);
    // Places the controlled camera mode of an active planet; false, with the origin as the camera point,
    // when there is none to place.
    bool PlaceCamera(Math::Vec3& cameraPoint);
    void TurnTowardsSelectedLevel(Math::Mat4& transform, const Math::Vec3& cameraPoint, float dtS);
    void DragOrSpin(Math::Mat4& transform, const Math::Vec2& drag);
    void KeepUpright(Math::Mat4& transform) const;

    // Labels.
    void EnsurePlanetLabel();
    void EnsureLevelLabels();
    UI::Widget* FindPlanetLabel() const;
    void SetPlanetLabelVisible(bool visible) const;
    // Puts the label over the planet for the camera and shows it.
    void PlacePlanetLabel(const Entities::Camera& camera) const;
    // Screen fractions of a world point for the camera.
    static Math::Vec2 ToWidgetPosition(const Entities::Camera& camera, const Math::Vec3& world);
    void PlaceLevelLabels(const Entities::Camera& camera, int n, const Math::Vec3& spot,
                          const Math::Vec3& normal);

    // The level's world spot and its normal turned by the rotation part.
    Math::Vec3 LevelWorldPosition(int n) const;
    Math::Vec3 LevelWorldNormal(int n) const;

    static float s_ActiveOrbitSpeed;

    System::TVector<KWZDelegate::KWZDelegate1<int, void>> m_LevelSelectedDelegates;
    System::TVector<KWZDelegate::KWZDelegate0<void>> m_PlanetClickedDelegates;
    Cam::ICameraMode* m_ControlledCamera = nullptr;
    bool m_Active = false;
    bool m_PressedOver = false;
    bool m_Dragging = false;
    float m_OrbitSpeed = 0.0f;
    float m_OrbitRadius = 0.0f;
    float m_OrbitAngle = 0.0f;
    int m_SelectedLevel = 0;
    float m_TransitionTime = -1.0f;
    Math::Vec3 m_AngularVelocity;
    Math::Vec3 m_TransitionStep;
    System::TVector<LevelData> m_Levels;
    float m_ActiveTime = 0.0f;
    System::EntityId m_Glow = 0;
    bool m_HighlightEnabled = false;
    bool m_AllowStartLevel = false;
    std::unique_ptr<PathBatchType> m_PathBatch;
    // The batch refused a segment in this camera pass.
    bool m_PathBatchFull = false;
    System::TVector<HandlerRegistration> m_PointerHandlers;
    // Declared last, so destroyed first: the property handles, last registered first.
    float m_CameraDist = 100.0f;
    bool m_CanRotate = true;
    MaterialHandle m_UnlockedPathMaterial;
    MaterialHandle m_LockedPathMaterial;
    MeshHandle m_UnlockedLevelMesh;
    MeshHandle m_LockedLevelMesh;
    MeshHandle m_SelectedLevelMesh;
    MeshHandle m_FirstLevelMesh;
    MeshHandle m_LastLevelMesh;
    float m_InitialAngle = 0.0f;
    bool m_HiddenIfLocked = false;
};

} // namespace Vorn
