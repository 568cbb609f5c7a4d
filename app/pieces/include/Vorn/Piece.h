// The base of every object placed in a level: its editor-facing properties, named sound cues, a skin
// chosen from the level's world, child entities hung on its mesh's tags, an optional trail, and the block
// of virtual operations through which the playing game, the level editor page and the derived classes
// talk to every piece. Piece's own versions are empty or constant defaults; the derived classes do the
// work.
//
// Calling order: properties set, then OnInitialized; the context set, then ApplyWorldSkin; registration
// with the entities manager; OnContainerChanged(true) when linked; OnGameStart when play starts; Update
// each fixed step and DrawTrail each drawn frame during play; OnDestructed, then the destructor.
#pragma once

#include "CF/ArrayProperty.h"
#include "Entities/Actor.h"
#include "Math/AABB.h"
#include "Math/Color.h"
#include "Math/Mat4.h"
#include "Math/Vec2.h"
#include "Math/Vec3.h"
#include "Msg/Message.h"
#include "New3D/DX8Material.h"
#include "New3D/LodContainer.h"
#include "System/ManagedPointer.h"
#include "System/TMap.h"
#include "System/TString.h"
#include "Vorn/CutsceneItem.h"
#include "Vorn/Enumerations.h"
#include "Vorn/LevelContext.h"
#include "Vorn/PieceChildren.h"
#include "Vorn/PieceSkin.h"

#include <cstdint>
#include <memory>

namespace System
{
class IDataStream;
}
namespace Entities
{
class Camera;
}

namespace Vorn
{

class IPhysicsWorld;
class Trail;
class VornObject;

class Piece : public Entities::Actor
{
    CF_DECLARE_ABSTRACT_CLASS(Piece, Entities::Actor, 0x0671B441)
public:
    // One sound of a cue: the file it came from and its instance in the sound manager.
    struct SoundCue
    {
        System::TString Name;
        System::TString File;
        System::EntityId Instance = 0;
    };
    using SoundCueMap = System::TMultiMap<System::TString, SoundCue>;
    using IdMap = System::TMap<System::EntityId, System::EntityId>;
    // The editor's bound on "TrailNumSegs".
    static constexpr int MaxTrailSegments = 1024;

    // Names "OnContainerChanged" in an event table; the pieces whose classes emit it call it for theirs.
    static void RegisterContainerChangedMessage(CF::EventTable& events);

    ~Piece() override;

    LevelContext* GetContext() const { return m_Context; }
    void SetContext(LevelContext* context) { m_Context = context; }

    // ---- shared operations

    // A camera near the piece shakes harder: the amount is scaled by 100 over the first camera's height,
    // which counts as at least 50. A piece the player drags does not shake it.
    void ShakeCamera(float amount, float duration);
    // The third axis of the world transform points below the plane.
    bool IsMirrored() const;
    // SnapToGridOffset turned into world space (rotation and scale only).
    const Math::Vec3& GetWorldOffset(Math::Vec3& out) const;

    // ---- skins

    // "Skin", or with PS_Default the level's world; nothing without a context.
    void ApplyWorldSkin();
    static const char* GetSkinName(PieceSkin skin);
    // Exact, case-sensitive: "mountains", "ice", "volcano", "space"; anything else is PS_Default.
    static PieceSkin GetSkinFromWorldName(const System::TString& world);
    // The first skin of that name, or -1.
    static int FindSkinIndex(const System::TVector<New3D::LodContainer::MaterialSkin>& skins,
                             const System::TString& name);

    // ---- sounds

    // The off-screen attenuation, 0 to 1.
    float ComputeSoundVolume() const;
    unsigned GetSoundCueCount(const System::TString& cue) const;
    const SoundCueMap& GetSoundCues() const { return m_SoundCues; }
    int GetLoopChannel() const { return m_LoopChannel; }

    // ---- trail

    // On: the ribbon starts again from the next point; off: it ends transparent. Stored in every case.
    void SetTrailActive(bool on);
    // Writes the trail into the piece's batch and queues the batch in the main display list.
    void DrawTrail();
    // The display list's callback for the trail batch.
    static void RenderTrailBatch(New3D::IDisplayListElement* element, void* userData);
    Trail* GetTrail() const { return m_Trail.get(); }
    ColoredDrawBatch* GetTrailBatch() const { return m_TrailBatch.get(); }

    // ---- virtual operations, in slot order

    virtual void RemapIds(const IdMap& /*ids*/) {}
    virtual const Math::AABB& GetPickBBox() { return GetDynamicBBox(); }
    virtual void BeginDrag() {}
    // Records the level trap with the game manager and makes the trail.
    virtual void OnGameStart(IPhysicsWorld* world);
    virtual void OnLevelLoaded() {}
    virtual int GetPendingCount(int /*kind*/) { return 0; }
    virtual float GetAngle() { return 0.0f; }
    virtual bool CanBeGrabbed() { return false; }
    // The outputs stay untouched.
    virtual bool FindGrabPoint(const Math::Vec2& /*point*/, Math::Vec2& /*grabPoint*/,
                               VornObject*& /*grabbedObject*/)
    {
        return false;
    }
    virtual bool CanBeTouchedBy(Piece* /*piece*/) { return false; }
    // The touch message of the contact, as the touched piece received it.
    virtual void OnTouchedBy(Piece* /*piece*/, const Msg::Message& /*touch*/) {}
    virtual void DrawHelpers(Entities::Camera& /*camera*/, unsigned /*cameraUpdateFlags*/,
                             bool /*fromEditor*/)
    {
    }
    // One sound of the cue, at random among several; group SG_Last means the piece's own "SoundGroup".
    virtual void PlaySoundAtVolume(const System::TString& cue, float volume, int group);
    // Starts the cue looping, or adjusts the loop that plays (whatever its cue).
    virtual void PlayLoopSound(const System::TString& cue, float volume, float pitch);
    virtual void StopLoopSound();
    // 0 none, 1 click, 2 drag, 3 control (4 shows as a click).
    virtual int GetInteractionType() { return 0; }
    virtual Math::Vec3 GetGrabOffset() { return Math::Vec3(0.0f, 0.0f, 0.0f); }
    virtual void DragTo(const Math::Vec2& /*cursorDelta*/) {}
    virtual Math::Vec2 ComputeDragMove(const Math::Vec2& /*target*/, const Math::Vec2& /*cursorMovement*/,
                                       const Math::Vec2& /*dragReference*/)
    {
        return Math::Vec2(0.0f, 0.0f);
    }
    virtual void OnGrabbed(int /*cursor*/) {}
    virtual void OnGrabReleased() {}
    virtual void OnPress(int /*cursor*/) {}
    virtual void OnRelease() {}
    virtual bool IsGrabbed() { return m_IsGrabbed; }
    virtual void SetGrabbed(bool grabbed) { m_IsGrabbed = grabbed; }
    virtual bool IsBroken() { return false; }
    virtual bool IsRelationGroup() { return false; }
    // Selects the model's skin for the value, falling back to the first the mesh has.
    virtual void ApplySkin(PieceSkin skin);
    virtual int GetMiniLevelId() { return -1; }
    virtual bool IsScriptPiece() { return false; }
    virtual bool SavesCheckpointState() { return false; }
    virtual bool IsReadyForCheckpoint() { return true; }
    virtual void SaveCheckpointState(System::IDataStream& /*stream*/) {}
    virtual void LoadCheckpointState(System::IDataStream& /*stream*/) {}
    // The outputs stay untouched.
    virtual void GetTrailSegment(Math::Vec3& /*first*/, Math::Vec3& /*second*/) {}

    // ---- overrides

    // Small-screen scale, mirror repair, the model offset matrix, then the sound cues.
    void OnInitialized() override;
    // Stops the loop, lets go of any grab, releases the cues' instances and the trail, tells the owner.
    void OnDestructed() override;
    void Update(float dt) override;
    // Once linked, the piece's children are made anew from "Children".
    void OnContainerChanged(bool linked) override;

    // ---- properties

    const std::int32_t& GetSoundGroup() const { return m_SoundGroup; }
    void SetSoundGroup(const std::int32_t& group) { m_SoundGroup = group; }
    const CutsceneItem& GetLevelTrap() const { return m_LevelTrap; }
    void SetLevelTrap(const CutsceneItem& trap) { m_LevelTrap = trap; }
    const bool& GetPlaced() const { return m_Placed; }
    void SetPlaced(const bool& placed) { m_Placed = placed; }
    const bool& GetAttenuateOutOfScreenSounds() const { return m_AttenuateOutOfScreenSounds; }
    void SetAttenuateOutOfScreenSounds(const bool& attenuate) { m_AttenuateOutOfScreenSounds = attenuate; }
    const Math::Vec3& GetModelOffset() const { return m_ModelOffset; }
    void SetModelOffset(const Math::Vec3& offset) { m_ModelOffset = offset; }
    const Math::Vec2& GetSnapToGridOffset() const { return m_SnapToGridOffset; }
    void SetSnapToGridOffset(const Math::Vec2& offset) { m_SnapToGridOffset = offset; }
    const bool& GetRotatable() const { return m_Rotatable; }
    void SetRotatable(const bool& rotatable) { m_Rotatable = rotatable; }
    const bool& GetFlippableVert() const { return m_FlippableVert; }
    void SetFlippableVert(const bool& flippable) { m_FlippableVert = flippable; }
    const bool& GetFlippableHoriz() const { return m_FlippableHoriz; }
    void SetFlippableHoriz(const bool& flippable) { m_FlippableHoriz = flippable; }
    const System::TString& GetImage() const { return m_Image; }
    void SetImage(const System::TString& image) { m_Image = image; }
    const System::TString& GetHoverImage() const { return m_HoverImage; }
    void SetHoverImage(const System::TString& image) { m_HoverImage = image; }
    const System::TString& GetPushedImage() const { return m_PushedImage; }
    void SetPushedImage(const System::TString& image) { m_PushedImage = image; }
    const System::TString& GetDisabledImage() const { return m_DisabledImage; }
    void SetDisabledImage(const System::TString& image) { m_DisabledImage = image; }
    const bool& GetPlacementTolerance() const { return m_PlacementTolerance; }
    void SetPlacementTolerance(const bool& tolerance) { m_PlacementTolerance = tolerance; }
    const bool& GetPlaceable() const { return m_Placeable; }
    void SetPlaceable(const bool& placeable) { m_Placeable = placeable; }
    const bool& GetMoveable() const { return m_Moveable; }
    void SetMoveable(const bool& moveable) { m_Moveable = moveable; }
    const int& GetTrailNumSegs() const { return m_TrailNumSegs; }
    void SetTrailNumSegs(const int& segments) { m_TrailNumSegs = segments; }
    const Math::Color& GetTrailColor() const { return m_TrailColor; }
    void SetTrailColor(const Math::Color& color) { m_TrailColor = color; }
    const Math::Vec2& GetTrailURange() const { return m_TrailURange; }
    void SetTrailURange(const Math::Vec2& range) { m_TrailURange = range; }
    const float& GetTrailSize() const { return m_TrailSize; }
    void SetTrailSize(const float& size) { m_TrailSize = size; }
    const float& GetTrailVSpeed() const { return m_TrailVSpeed; }
    void SetTrailVSpeed(const float& speed) { m_TrailVSpeed = speed; }
    const float& GetTrailFadeSpeed() const { return m_TrailFadeSpeed; }
    void SetTrailFadeSpeed(const float& speed) { m_TrailFadeSpeed = speed; }
    const float& GetMinSpeedForTrail() const { return m_MinSpeedForTrail; }
    void SetMinSpeedForTrail(const float& speed) { m_MinSpeedForTrail = speed; }
    const float& GetTrailDistBetweenTrails() const { return m_TrailDistBetweenTrails; }
    void SetTrailDistBetweenTrails(const float& distance) { m_TrailDistBetweenTrails = distance; }
    const bool& GetTrailActive() const { return m_TrailActive; }
    void SetTrailActiveProperty(const bool& active) { m_TrailActive = active; }
    using MaterialHandle = System::ManagedPointer<New3D::DX8Material>;
    const MaterialHandle& GetTrailMaterial() const { return m_TrailMaterial; }
    void SetTrailMaterial(const MaterialHandle& material) { m_TrailMaterial = material; }
    const Math::Color& GetContainerTextColor() const { return m_ContainerTextColor; }
    void SetContainerTextColor(const Math::Color& color) { m_ContainerTextColor = color; }
    const System::TString& GetTemplate() const { return m_Template; }
    void SetTemplate(const System::TString& name) { m_Template = name; }
    const System::TString& GetTutorialName() const { return m_TutorialName; }
    void SetTutorialName(const System::TString& name) { m_TutorialName = name; }
    const System::TString& GetUIOwner() const { return m_UIOwner; }
    void SetUIOwner(const System::TString& owner) { m_UIOwner = owner; }
    const PieceChildrenArray& GetChildren() const { return m_Children; }
    void SetChildren(const PieceChildrenArray& children) { m_Children = children; }
    const CF::ArrayOfStrings& GetSounds() const { return m_Sounds; }
    void SetSounds(const CF::ArrayOfStrings& sounds) { m_Sounds = sounds; }
    const CF::ArrayOfStrings& GetPropsHide() const { return m_PropsHide; }
    void SetPropsHide(const CF::ArrayOfStrings& names) { m_PropsHide = names; }
    const float& GetEditorBodyScale() const { return m_EditorBodyScale; }
    void SetEditorBodyScale(const float& scale) { m_EditorBodyScale = scale; }
    const PieceWorld& GetWitchWorld() const { return m_WitchWorld; }
    void SetWitchWorld(const PieceWorld& world) { m_WitchWorld = world; }
    const int& GetBonusID() const { return m_BonusID; }
    void SetBonusID(const int& id) { m_BonusID = id; }
    const PieceSkin& GetSkin() const { return m_Skin; }
    // Shows the skin at once.
    void SetSkin(const PieceSkin& skin);
    // The property's default-setter: stores only.
    void SetDefaultSkin(const PieceSkin& skin) { m_Skin = skin; }
    const bool& GetCanTriggerSpecialCamera() const { return m_CanTriggerSpecialCamera; }
    void SetCanTriggerSpecialCamera(const bool& can) { m_CanTriggerSpecialCamera = can; }

    const Math::Mat4& GetModelOffsetMatrix() const { return m_ModelOffsetMatrix; }

protected:
    // For pieces that move their body away from their origin after initialisation.
    void SetModelOffsetMatrix(const Math::Mat4& offset) { m_ModelOffsetMatrix = offset; }
    // The user's effects volume as the sound calls take it, times the factor.
    static float ToSoundVolume(float factor);

private:
    // Releases the children the piece has and registers a clone of every prototype at its tag; nothing
    // without a model or without elements.
    void MakeChildren();
    void CreateTrail();
    void ReleaseTrail();
    void BuildSoundCues();
    void RemoveSoundInstances();

    std::unique_ptr<ColoredDrawBatch> m_TrailBatch;
    Math::Mat4 m_ModelOffsetMatrix = Math::Mat4::Identity;
    Math::Vec3 m_ModelOffset;
    Math::Vec2 m_SnapToGridOffset;
    System::TString m_Image;
    System::TString m_HoverImage;
    System::TString m_PushedImage;
    System::TString m_DisabledImage;
    bool m_Placed = false;
    bool m_AttenuateOutOfScreenSounds = true;
    bool m_Moveable = true;
    bool m_Placeable = true;
    bool m_PlacementTolerance = true;
    System::TString m_Template;
    System::TString m_TutorialName;
    System::TString m_UIOwner;
    PieceChildrenArray m_Children;
    LevelContext* m_Context = nullptr;
    CF::ArrayOfStrings m_Sounds;
    CF::ArrayOfStrings m_PropsHide;
    SoundCueMap m_SoundCues;
    int m_LoopChannel = -1;
    bool m_IsGrabbed = false;
    float m_EditorBodyScale = 0.95f;
    std::unique_ptr<Trail> m_Trail;
    int m_TrailNumSegs = 0;
    Math::Color m_TrailColor{1.0f, 1.0f, 1.0f, 1.0f};
    Math::Vec2 m_TrailURange{0.0f, 1.0f};
    float m_TrailSize = 5.0f;
    float m_TrailVSpeed = 1.0f;
    float m_MinSpeedForTrail = 10.0f;
    float m_TrailFadeSpeed = 1.0f;
    float m_TrailDistBetweenTrails = 0.5f;
    bool m_TrailActive = false;
    MaterialHandle m_TrailMaterial;
    Math::Color m_ContainerTextColor{1.0f, 1.0f, 1.0f, 1.0f};
    bool m_Rotatable = true;
    bool m_FlippableVert = true;
    bool m_FlippableHoriz = true;
    std::int32_t m_SoundGroup = 0;
    PieceWorld m_WitchWorld = PW_Normal;
    int m_BonusID = -1;
    PieceSkin m_Skin = PS_Default;
    bool m_CanTriggerSpecialCamera = false;
    CutsceneItem m_LevelTrap = CI_None;
};

} // namespace Vorn
