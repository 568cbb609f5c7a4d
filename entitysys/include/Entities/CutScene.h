// A cut-scene: a short authored sequence played inside a level. Its actors are records of its own, not
// scene entities: each may have a mesh instance and a key-framed animation from the cut-scene's animation
// block. A clock in milliseconds animates them, fires timed events (an effect at an actor, the choice of
// the camera actor that drives the attached camera) and the camera pass submits their meshes to the main
// display list.
//
// Ownership: the cut-scene owns its actor records and their mesh instances, and holds one reference on
// each actor's animation until Clear, so another cut-scene reloading or unloading the same block frees
// nothing this one plays. The animation group is animcore's, unloaded by name in Clear. Effect actors it
// creates belong to the entities manager once registered; the attached camera is known by id only.
//
// Rule of use: main thread only; Update and CameraUpdate come from the owner's frame passes.
#pragma once

#include "Math/Color.h"
#include "Math/Mat4.h"
#include "System/EntityId.h"
#include "System/FourCC.h"
#include "System/TMap.h"
#include "System/TString.h"
#include "System/TVector.h"

#include <memory>
#include <set>

namespace Anim
{
class AnimGroup;
class KeyframedAnimation;
} // namespace Anim

namespace System
{
class IDataStream;
}

namespace Entities
{

class Camera;

class CutScene
{
public:
    enum ActorType
    {
        AT_Camera = 0,
        AT_Static = 1,
        AT_Animated = 2
    };

    enum EventType
    {
        ET_PlayEffect = 0,
        ET_SetCam = 1
    };

    struct ActorInfo
    {
        System::TString m_Name;
        int m_Type = -1;
        // Placement inside the cut-scene.
        Math::Mat4 m_Offset;
        // m_Offset x the cut-scene's offset.
        Math::Mat4 m_BaseMatrix;
        // The world matrix: the animated root x m_BaseMatrix.
        Math::Mat4 m_Matrix;
        // One reference held; null without animation.
        Anim::KeyframedAnimation* m_Anim = nullptr;
        // 0 without mesh.
        System::EntityId m_MeshInstance = 0;
        // Sub-meshes of these material tags are not drawn.
        std::set<System::FourCC> m_HiddenMaterials;
        // Display-list layer 0 when true, 2 when false.
        bool m_Background = true;
    };

    struct Event
    {
        // Milliseconds from the start of a pass.
        float m_Time = 0.0f;
        int m_Type = -1;
        System::TString m_Params[4];
    };

    // Names compared byte by byte as signed characters; a name that begins another sorts first.
    struct NameLess
    {
        bool operator()(const System::TString& a, const System::TString& b) const;
    };
    using ActorMap = System::TMap<System::TString, std::unique_ptr<ActorInfo>, NameLess>;

    // The background colour of a new cut-scene and of a file without BGCOLOR.
    static constexpr Math::Color DefaultBGColor{0.0f, 0.0f, 0.0f, 1.0f};

    CutScene();
    ~CutScene();
    CutScene(const CutScene&) = delete;
    CutScene& operator=(const CutScene&) = delete;

    // Replaces the content with the cut-scene file read from the stream; stopped at position 0. False
    // for a null or closed stream and for a text that does not parse (logged); true for any parsed
    // document, also one without a CUTSCENE root (then empty).
    bool LoadFrom(System::IDataStream* stream);
    // The same from a file opened through the file accessor; a missing file gives false, silently.
    bool LoadFrom(const System::TString& path);

    void Play() { m_Playing = true; }
    void Pause() { m_Playing = false; }
    // Back to position 0 with every pass to play again; the actors keep their last pose.
    void Stop();
    bool IsPlaying() const { return m_Playing; }
    // Milliseconds into the current pass.
    float GetPosition() const { return m_Position; }
    float GetTimeScale() const { return m_TimeScale; }
    void SetTimeScale(float scale) { m_TimeScale = scale; }
    bool GetVisible() const { return m_Visible; }
    void SetVisible(bool visible) { m_Visible = visible; }
    const Math::Mat4& GetOffset() const { return m_Offset; }
    // Places the whole cut-scene; actors without animation keep their mesh where it was made.
    void SetOffset(const Math::Mat4& offset);
    // The scene camera that camera actors move; 0 for none.
    System::EntityId GetAttachedCamera() const { return m_AttachedCamera; }
    void SetAttachedCamera(System::EntityId camera) { m_AttachedCamera = camera; }
    const Math::Color& GetBGColor() const { return m_BGColor; }
    void SetBGColor(const Math::Color& color) { m_BGColor = color; }

    const System::TString& GetName() const { return m_Name; }
    const System::TString& GetSoundtrack() const { return m_Soundtrack; }
    const System::TString& GetAnimBlock() const { return m_AnimBlock; }
    int GetLoops() const { return m_Loops; }
    // Milliseconds of one pass: the longest actor animation.
    float GetLength() const { return m_Length; }
    const ActorMap& GetActors() const { return m_Actors; }
    const System::TVector<Event>& GetEvents() const { return m_Events; }
    // The named actor (case counts), or null.
    const ActorInfo* FindActor(const System::TString& name) const;

    // Advances the clock by step milliseconds (times the time scale), animates the actors, drives the
    // attached camera and fires the events that came due.
    void Update(float stepMs);
    // Queues the actors' meshes on the main display list for the camera; the flags are not read.
    void CameraUpdate(Camera& camera, unsigned flags);

    // Releases everything a load made: the animation block, the actors and their meshes, the events.
    // Visibility, attached camera, background colour and time scale stay.
    void Clear();

    // The loader's builders, one call per ACTOR and EVENT element.
    void AddActor(const System::TString& name, const System::TString& type, const System::TString& animation,
                  const System::TString& model, const System::TString& offset, bool background,
                  const std::set<System::FourCC>& hiddenMaterials);
    void AddEvent(const System::TString& time, const System::TString& type, const System::TString& param1,
                  const System::TString& param2, const System::TString& param3,
                  const System::TString& param4);
    // Orders the events by time; equal times keep their order.
    void SortEvents();

private:
    void AnimateActor(ActorInfo& actor);
    void DriveCamera(const ActorInfo& actor) const;
    void FireEvent(const Event& event);
    void PlayEffect(const System::TString& effect, const Math::Mat4& matrix, System::EntityId parent) const;
    void DrawActor(const ActorInfo& actor, const Camera& camera) const;
    void RestartEvents();

    System::TString m_Name;
    System::TString m_Soundtrack;
    System::TString m_AnimBlock;
    Anim::AnimGroup* m_AnimGroup = nullptr; // animcore's
    ActorMap m_Actors;
    System::TVector<Event> m_Events;
    int m_NextEvent = -1;
    bool m_Visible = true;
    float m_Length = 0.0f;
    Math::Mat4 m_Offset;
    System::EntityId m_AttachedCamera = 0;
    Math::Color m_BGColor = DefaultBGColor;
    bool m_Playing = false;
    float m_Position = 0.0f;
    float m_PrevPosition = 0.0f;
    int m_Loops = 1;
    int m_LoopCount = 0;
    float m_TimeScale = 1.0f;
    System::TString m_CurrentCamera;
};

} // namespace Entities
