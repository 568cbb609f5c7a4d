/*
 * Sets up and tears down the managers a scene needs, and supplies entities and controllers that
 * leave traces for tests to check. The probe classes write one line per callback to a journal
 * shared by the whole process, while TallyEntity has static counters instead. The rig's
 * constructor resets both, so each test starts from nothing. Add queues entities, Flush lets them
 * join, and Step runs one frame without the camera pass.
 */
#include "SceneRig.h"

#include "CF/ClassFactory.h"
#include "Engine/WorldContainer.h"
#include "Entities/FSM.h"
#include "Entities/LoadStatics.h"
#include "Entities/MessagesManager.h"
#include "Msg/Message.h"
#include "New3D/DX8RenderManager.h"
#include "System/ManagersManager.h"
#include "Utilities/GizmoDrawer.h"
#include "d3d8/Backend.h"
#include "d3d8/RecordingControls.h"

namespace EntityTest
{

std::vector<std::string>& Journal()
{
    // Built on first use and kept until the process ends, so lines outlive a rig and are dropped
    // only by an explicit clear.
    static std::vector<std::string> journal;
    return journal;
}

void Note(const std::string& line)
{
    Journal().push_back(line);
}

// ---- ProbeEntity

CF_IMPLEMENT_CLASS(ProbeEntity, "ProbeEntity", 1)

void ProbeEntity::Describe(CF::ClassBuilder<ProbeEntity>& c)
{
    c.Response(ProbeMessage, &ProbeEntity::OnProbeMessage, "OnProbeMessage");
    // Message and event share one handler, and the line it writes tells them apart by the word
    // "event".
    c.Response(ProbeEvent, &ProbeEntity::OnProbeMessage, "OnProbeEvent");
    c.Event(ProbeEvent, "ProbeEvent");
}

void ProbeEntity::Update(float stepMs)
{
    // The note comes before the base call, here and in the overrides below, so an entity's line
    // precedes any that the base call causes.
    Note("Update:" + GetName());
    SceneEntity::Update(stepMs);
}

void ProbeEntity::OnInitialized()
{
    Note("Initialized:" + GetName());
    SceneEntity::OnInitialized();
}

void ProbeEntity::OnContainerChanged(bool inContainer)
{
    Note(std::string(inContainer ? "Entered:" : "Left:") + GetName());
    SceneEntity::OnContainerChanged(inContainer);
}

void ProbeEntity::CameraUpdate(Entities::Camera& camera, unsigned drawingFlags)
{
    Note("Draw:" + GetName());
    LastDrawingFlags = drawingFlags;
    SceneEntity::CameraUpdate(camera, drawingFlags);
}

void ProbeEntity::FeedTransform()
{
    Note("Feed:" + GetName());
    SceneEntity::FeedTransform();
}

void ProbeEntity::OnParentChanged(System::EntityId newParent)
{
    Note("ParentChanged:" + GetName() + " to " + std::to_string(newParent));
    SceneEntity::OnParentChanged(newParent);
}

void ProbeEntity::OnCopied(const CF::IPropContainer& source)
{
    // The source is cast unchecked and must be a SceneEntity. The first id is the copy's own, the
    // second the source's.
    Note("Copied:" + GetName() + " " + std::to_string(GetId()) + " from " +
         std::to_string(static_cast<const SceneEntity&>(source).GetId()));
}

void ProbeEntity::OnEventSent(const Msg::Message&)
{
    Note("Sent:" + GetName());
}

void ProbeEntity::OnProbeMessage(System::EntityId sender, const Msg::Message& message)
{
    // An event from entity 7 with the data 3 gives "Message:A from 7 event 3", a plain message
    // "Message:A from 7 3".
    Note("Message:" + GetName() + " from " + std::to_string(sender) + (message.IsEvent() ? " event" : "") +
         " " + std::to_string(message.GetIntData()));
    // The veto is only ever set here, so one given by another receiver is left standing.
    if (Veto)
        message.SetVeto(true);
}

// ---- ProbeController

CF_IMPLEMENT_CLASS(ProbeController, "ProbeController", 1)

void ProbeController::Describe(CF::ClassBuilder<ProbeController>& c)
{
    c.Property<CF::PRT_String>("Label", &ProbeController::GetLabel, &ProbeController::SetLabel,
                               System::TString());
}

void ProbeController::Control(float)
{
    Note("Control:" + m_Label);
}

void ProbeController::OnAttached(Entities::SceneEntity* entity)
{
    Note("Attached:" + m_Label + " to " + entity->GetName());
}

void ProbeController::OnDetached(Entities::SceneEntity* entity)
{
    Note("Detached:" + m_Label + " from " + entity->GetName());
}

void ProbeController::OnDestructed()
{
    // The label is read before the base class handles the destruction.
    Note("Destructed:" + m_Label);
    IController::OnDestructed();
}

void ProbeController::ProcessMessage(System::EntityId, const Msg::Message& message)
{
    Note("ControllerMessage:" + m_Label + " " + std::to_string(message.GetIntData()));
}

// ---- TallyEntity

CF_IMPLEMENT_CLASS(TallyEntity, "TallyEntity", 1)

void TallyEntity::Describe(CF::ClassBuilder<TallyEntity>&) {}

unsigned TallyEntity::Updates = 0;
unsigned TallyEntity::Feeds = 0;
unsigned TallyEntity::Draws = 0;

// ---- SceneRig

SceneRig::SceneRig()
{
    Journal().clear();
    TallyEntity::Reset();
    // The managers registry destroyed the class factory at the last rig's end: register again.
    Entities::LoadStatics();
    Entities::SceneEntity::RegClass();
    ProbeEntity::RegClass();
    ProbeController::RegClass();
    TallyEntity::RegClass();
    // Comes after the last RegClass, so that the table covers all classes registered above.
    CF::ClassFactory::Inst().BuildInheritanceTable();
    Engine::WorldContainer::CreateInst();
    Utilities::GizmoDrawer::CreateInst();
    // The recording backend has to be chosen before InitDisplay, which brings up the display on
    // it.
    D3D8::SelectBackend(D3D8::Backend::Recording);
    D3D8::RecordingSetup::Inst().Defaults();
    New3D::DX8RenderManager::CreateInst()->InitDisplay(D3D8::MainWindowToken(), &m_Display);
    Entities::MessagesManager::CreateInst();
    Entities::EntitiesManager::CreateInst();
}

SceneRig::~SceneRig()
{
    // A test may have torn the managers down itself.
    if (Entities::EntitiesManager::IsAlive())
    {
        // What is still queued joins first, so that the clearing reaches it.
        Manager().Flush();
        // Clearing alone does not finish the release; the Flush after it does.
        Manager().ClearScene(false);
        Manager().Flush();
    }
    // The registry is asked by id first, because a test may have destroyed this manager too.
    if (System::ManagersManager::Inst().GetManager(Entities::MessagesManager::ManagerId))
        Entities::MessagesManager::Inst().Clear();
    System::ManagersManager::Inst().Finalize();
}

ProbeEntity* SceneRig::Add(System::EntityId id, const std::string& name, System::EntityId parent)
{
    auto* entity = static_cast<ProbeEntity*>(ProbeEntity::Inst());
    entity->SetId(id);
    entity->SetName(name);
    entity->SetParent(parent);
    // Parent id and root flag must agree before registration. The entity joins only at the
    // caller's Flush, so a whole tree can be added first.
    if (parent != 0)
        entity->SetFlags(entity->GetFlags() & ~Entities::SceneEntity::FlagSceneRoot);
    Manager().Register(entity, true, CF::LoadingSessionHolder(), true, 0);
    return entity;
}

void SceneRig::Step(float stepMs)
{
    Entities::EntitiesManager& manager = Manager();
    manager.UpdatePause();
    // Forces the rate to the given step, so that one call makes one update: Step(20) updates each
    // entity of the wide tree once.
    manager.SetForcedUpdateRate(stepMs);
    manager.PreExecute(stepMs);
    manager.Execute();
    manager.FeedTransforms();
    manager.EndFrame();
}

std::vector<std::string> ChildNames(const Entities::SceneEntity* entity)
{
    std::vector<std::string> names;
    // Follows the sibling links, so the names come in list order and cover direct children only.
    for (const Entities::SceneEntity* child = entity->GetFirstChildPtr(); child;
         child = child->GetSiblingPtr())
        names.push_back(child->GetName());
    return names;
}

std::vector<std::string> JournalOf(const std::string& prefix)
{
    std::vector<std::string> lines;
    for (const std::string& line : Journal())
    {
        // A line shorter than the prefix does not match. With "Draw:", the lines "Draw:A" and
        // "Update:A" give just "A".
        if (line.compare(0, prefix.size(), prefix) == 0)
            lines.push_back(line.substr(prefix.size()));
    }
    return lines;
}

// Links the children by hand instead of registering them one by one, so the caller must then add
// the root to the lists. The root needs its id and scene root pointer set beforehand and should
// have no children, as its first child link is overwritten.
void AttachTallyChildren(Entities::SceneEntity* root, unsigned count, System::EntityId firstId)
{
    Entities::SceneEntity* previous = nullptr;
    for (unsigned i = 0; i < count; ++i)
    {
        auto* child = static_cast<TallyEntity*>(TallyEntity::Inst());
        child->SetId(firstId + i);
        child->SetParent(root->GetId());
        child->SetFlags(0);
        child->SetParentPtr(root);
        child->SetSceneRootPtr(root->GetSceneRootPtr());
        // Remembering the last child makes each append a single step, where walking the list for
        // 100 000 siblings would take quadratic time.
        if (previous)
            previous->SetSiblingPtr(child);
        else
            root->SetFirstChildPtr(child);
        previous = child;
    }
}

} // namespace EntityTest
