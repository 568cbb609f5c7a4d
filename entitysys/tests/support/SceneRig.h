// What the entities tests and benchmarks share: probe classes that journal the hooks they receive, a rig
// that registers the classes and makes the managers (torn down again through the managers registry),
// helpers that build trees, and the shared log capture.
#pragma once

#include "Entities/Camera.h"
#include "Entities/EntitiesManager.h"
#include "Entities/IController.h"
#include "Entities/SceneEntity.h"
#include "New3D/DisplayInfo.h"
#include "System/TString.h"
#include "TestSupport/LogCapture.h"

#include <string>
#include <vector>

namespace EntityTest
{

// Message types the probes answer through their response tables.
constexpr unsigned ProbeMessage = 0x7E57A001;
constexpr unsigned ProbeEvent = 0x7E57A002;

// The hook calls of every probe since the last Clear, in call order: "Update:A", "Attached:c1", ...
std::vector<std::string>& Journal();
void Note(const std::string& line);

class ProbeEntity : public Entities::SceneEntity
{
    CF_DECLARE_CLASS(ProbeEntity, Entities::SceneEntity, 0x7E570E01)
public:
    void Update(float stepMs) override;
    bool UpdateWhenGamePaused() const override { return WhenPaused; }
    bool AddToCustomManager() override { return TakenElsewhere; }
    void OnInitialized() override;
    void OnContainerChanged(bool inContainer) override;
    void CameraUpdate(Entities::Camera& camera, unsigned drawingFlags) override;
    void FeedTransform() override;
    void OnActivated() override { Note("Activated:" + GetName()); }
    void OnDesactivated() override { Note("Desactivated:" + GetName()); }
    void OnShown() override { Note("Shown:" + GetName()); }
    void OnHidden() override { Note("Hidden:" + GetName()); }
    void OnEventSent(const Msg::Message& message) override;
    void OnCopied(const CF::IPropContainer& source) override;
    void OnProbeMessage(System::EntityId sender, const Msg::Message& message);
    void OnParentChanged(System::EntityId newParent) override;

    // The drawing flags of its last CameraUpdate.
    unsigned LastDrawingFlags = 0;
    // Sends the probe event with the value, as a derived class emits its events.
    void Emit(int value) { EmitEvent(ProbeEvent, value); }

    bool WhenPaused = false;
    bool TakenElsewhere = false;
    // Vetoes the messages it handles.
    bool Veto = false;
};

class ProbeController : public Entities::IController
{
    CF_DECLARE_CLASS(ProbeController, Entities::IController, 0x7E570C01)
public:
    const System::TString& GetLabel() const { return m_Label; }
    void SetLabel(const System::TString& label) { m_Label = label; }

    void Control(float dtMs) override;
    void OnAttached(Entities::SceneEntity* entity) override;
    void OnDetached(Entities::SceneEntity* entity) override;
    void OnInitialized() override { Note("Initialized:" + m_Label); }
    void OnDestructed() override;
    void OnActivated() override { Note("Activated:" + m_Label); }
    void OnDesactivated() override { Note("Desactivated:" + m_Label); }
    void ProcessMessage(System::EntityId sender, const Msg::Message& message) override;

private:
    System::TString m_Label;
};

// A scene entity that only counts, for walks over many entities.
class TallyEntity : public Entities::SceneEntity
{
    CF_DECLARE_CLASS(TallyEntity, Entities::SceneEntity, 0x7E570E02)
public:
    void Update(float) override { ++Updates; }
    void FeedTransform() override { ++Feeds; }
    void CameraUpdate(Entities::Camera&, unsigned) override { ++Draws; }

    static void Reset() { Updates = Feeds = Draws = 0; }
    static unsigned Updates;
    static unsigned Feeds;
    static unsigned Draws;
};

// The entity classes registered, and the world container, gizmo drawer, render manager (open on the
// recording device, 640 by 480), messages manager and entities manager made, in the order the
// application makes them. The destructor releases every entity and destroys every manager.
class SceneRig
{
public:
    SceneRig();
    ~SceneRig();
    SceneRig(const SceneRig&) = delete;
    SceneRig& operator=(const SceneRig&) = delete;

    Entities::EntitiesManager& Manager() { return Entities::EntitiesManager::Inst(); }

    // A probe named `name` with the id, a child of parent (a scene root for 0), registered with link and
    // notify; the queue is not flushed.
    ProbeEntity* Add(System::EntityId id, const std::string& name, System::EntityId parent = 0);
    // One fixed step of stepMs: pause update, pre-pass, update and transform passes, end of step.
    void Step(float stepMs);

private:
    New3D::DisplayInfo m_Display;
};

// The names of the entity's children, in list order.
std::vector<std::string> ChildNames(const Entities::SceneEntity* entity);
// The journal lines that start with prefix, in order, without it.
std::vector<std::string> JournalOf(const std::string& prefix);

// Makes `count` tally children of root (which has none yet), linked by hand in order, none registered.
void AttachTallyChildren(Entities::SceneEntity* root, unsigned count, System::EntityId firstId);

} // namespace EntityTest
