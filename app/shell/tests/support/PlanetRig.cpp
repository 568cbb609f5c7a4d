/*
 * Builds a small planet scene in memory and lets a test drive it step by step. The constructor
 * fills the shared managers with meshes, a material, widgets and a camera; AddPlanet then refers
 * to models and markers by name, so a model has to be registered with AddPlanetMesh before a
 * planet uses it. Entities are registered or released through a queue that is flushed at once, so
 * a planet is ready when AddPlanet returns. Nearly all state lives in singletons, which is why the
 * destructor empties them in a fixed order.
 */
#include "support/PlanetRig.h"

#include "CF/LoadingSession.h"
#include "Entities/EntitiesManager.h"
#include "Msg/Message.h"
#include "New3D/DX8DisplayManager.h"
#include "New3D/DX8RenderManager.h"
#include "New3D/DX8SubMesh.h"
#include "New3D/LodContainer.h"
#include "New3D/MaterialData.h"
#include "New3D/MaterialManager.h"
#include "New3D/Mesh.h"
#include "New3D/MeshManager.h"
#include "Scripting/ScriptingManager.h"
#include "System/FourCC.h"
#include "UI/WidgetManager.h"
#include "Vorn/GameManager.h"
#include "Vorn/LuaBindings.h"
#include "Vorn/RegisterClasses.h"
#include "support/DisplayScene.h"

#include <tolua++.h>

#include <cmath>
#include <cstdio>

namespace ShellTest
{

namespace
{

// The order counts: AddPlanet picks the unlocked, locked, selected and first-level marker by
// index.
const char* const MarkerNames[] = {"marker_unlocked", "marker_locked", "marker_selected", "marker_finished"};

void AddWidget(const char* parentPath, const char* name)
{
    auto* widget = static_cast<UI::Widget*>(UI::Widget::Inst());
    widget->SetName(name);
    widget->SetParentPath(parentPath);
    widget->SetCreatedByCode(true);
    UI::WidgetManager::Inst()->AddWidget(widget);
}

// Makes a new instance on every call, so each planet gets markers with transforms of their own.
// The mesh must already be registered under that name.
Vorn::Planet::MeshHandle Marker(const char* name)
{
    New3D::MeshManager& meshes = *New3D::MeshManager::Inst();
    Vorn::Planet::MeshHandle handle;
    handle.SetManager(&meshes);
    handle.SetId(meshes.Instanciate(meshes.GetResourceIdFromName(name)));
    return handle;
}

} // namespace

LevelTags CircleTags(int count, float radius, float stepRadians)
{
    LevelTags tags;
    for (int n = 1; n <= count; ++n)
    {
        char name[16];
        // The padding keeps names at the four characters that AddPlanetMesh packs into a FourCC: 9
        // gives "LV09" and 10 gives "LV10". This holds for counts up to 99.
        std::snprintf(name, sizeof name, n < 10 ? "LV0%d" : "LV%d", n);
        const float angle = static_cast<float>(n - 1) * stepRadians;
        // Sine goes to x and cosine to y, so level 1 sits at the top. With radius 100 and step
        // 0.2, level 2 is at about (19.9, 98.0, 0).
        tags.emplace_back(name, Math::Vec3(std::sin(angle), std::cos(angle), 0.0f) * radius);
    }
    return tags;
}

PlanetRig::PlanetRig(D3D8::Backend backend)
{
    if (backend == D3D8::Backend::OpenGL)
    {
        D3D8::SelectBackend(backend);
        m_Ready = false;
        // Xvfb now and then resets a new connection; a few tries ride over it.
        for (int attempt = 0; attempt < 5 && !m_Ready; ++attempt)
            m_Ready = New3D::DX8RenderManager::Inst()->InitDisplay(D3D8::MainWindowToken(),
                                                                   &m_Shell.Render().Info());
        // Leaves the rig without camera, camera mode, meshes or widgets, so a test has to ask
        // IsReady before it uses them.
        if (!m_Ready)
            return;
    }
    Vorn::RegisterClasses();
    // A glow that emits for ever.
    m_Shell.Data().Write("effects/planetglow.emt",
                         "<Scene><Class classname=\"EmitterDescription\"><MaxParticles>4</MaxParticles>"
                         "<EmissionRateMin>10</EmissionRateMin><EmissionRateMax>10</EmissionRateMax>"
                         "<CountMin>1</CountMin><CountMax>1</CountMax><LifeTime>0.2</LifeTime>"
                         "<EmissionTime>-1</EmissionTime></Class></Scene>");
    New3D::DX8RenderManager& renderer = *New3D::DX8RenderManager::Inst();
    AddPlanetMesh("planet", CircleTags(7, 100.0f, 0.2f), 100.0f);
    New3D::MaterialSourceData source;
    source.SetName("marker");
    source.flags = New3D::MaterialSourceData::NoTexture;
    New3D::MaterialManager& materials = *New3D::MaterialManager::Inst();
    const System::EntityId markerMaterial = materials.CreateMaterial(source);
    for (const char* name : MarkerNames)
    {
        // Ownership moves upwards: the sub-mesh goes to the mesh, the mesh to the container and
        // the container to the mesh manager. The rig deletes none of them itself.
        auto* mesh = new New3D::Mesh;
        mesh->SetNumSubMeshes(1);
        std::unique_ptr<New3D::DX8SubMesh> subMesh = RenderTest::MakeSubMesh(renderer.GetDirect3DDevice());
        subMesh->SetMaterial(materials.Instanciate(markerMaterial));
        mesh->SetSubMesh(0, subMesh.release());
        auto* container = new New3D::LodContainer;
        container->SetNumLods(1);
        container->SetLod(0, mesh);
        New3D::MeshManager::Inst()->RegisterResource(container, name, 0, 0);
    }
    AddWidget("", "PlanetSystemUI");
    AddWidget("/PlanetSystemUI", "PlanetLabel1");
    AddWidget("", "PlanetUI");
    AddWidget("/PlanetUI", "BG");
    AddWidget("/PlanetUI", "PlanetLabels");
    AddWidget("/PlanetUI/PlanetLabels", "LevelLabel1");
    AddWidget("/PlanetUI/PlanetLabels", "LevelImage1");

    Entities::EntitiesManager& entities = Entities::EntitiesManager::Inst();
    m_Camera = static_cast<Entities::Camera*>(Entities::Camera::Inst());
    m_Camera->SetId(entities.GenerateUniqueEntityId(1));
    New3D::DX8DisplayManager* displays = New3D::DX8DisplayManager::Inst();
    m_Camera->SetDisplayList(
        static_cast<unsigned>(displays->GetDisplayListHandle(displays->GetMainDisplayList())));
    entities.Register(m_Camera, true, CF::LoadingSessionHolder(), true, 0);
    entities.Flush();
    PlaceCamera(Math::Vec3(0.0f, 0.0f, -300.0f), Math::Vec3(0.0f, 0.0f, 0.0f));
    m_CameraMode.reset(static_cast<Cam::ICameraMode*>(Cam::FixedCameraMode::Inst()));
    // The profile record is shared between rigs, so it is emptied at both ends of a rig's life.
    // Clearing the log as well means a test sees only messages from after the set-up.
    Profile().Clear();
    m_Log.Clear();
}

PlanetRig::~PlanetRig()
{
    // The first flush settles what a test left in the queue, and the second carries out the
    // releases that ClearScene asks for. Only then are the meshes unused and can be deleted. The
    // bounds they point at are members, so they outlive this body.
    Entities::EntitiesManager& entities = Entities::EntitiesManager::Inst();
    entities.Flush();
    entities.ClearScene(false);
    entities.Flush();
    // The meshes' materials wait for their manager; given back here, they leave no ERROR at its end.
    New3D::MeshManager::Inst()->DeleteUnusedResources();
    New3D::MaterialManager::Inst()->DestroyPendingResources();
    Profile().Clear();
    // The back-end choice is global, and a rig built for the recording back-end selects nothing
    // itself, so the choice has to be put back here.
    D3D8::SelectBackend(D3D8::Backend::Recording);
}

void PlanetRig::AddPlanetMesh(const std::string& name, const LevelTags& tags, float radius)
{
    // A deque keeps its elements in place when it grows at the end; in a vector, adding a second
    // model could move the bounds that the first mesh points at.
    New3D::BoundingInfo& bounds = m_Bounds.emplace_back();
    bounds.Cylinder.radius = radius;
    auto* mesh = new New3D::Mesh;
    mesh->SetBoundingInfo(&bounds);
    auto* container = new New3D::LodContainer;
    container->SetNumLods(1);
    container->SetLod(0, mesh);
    for (const auto& [tag, position] : tags)
    {
        New3D::LodContainer::Tag entry;
        entry.Matrix.SetPosition(position);
        container->AddTag(System::FourCC(tag.c_str()), entry);
    }
    New3D::MeshManager::Inst()->RegisterResource(container, name.c_str(), 0, 0);
}

Vorn::Planet* PlanetRig::AddPlanet(const std::string& name, const Math::Vec3& position,
                                   const std::string& mesh)
{
    // The entities manager holds the planet once it is registered; the returned pointer is for use
    // only until Release or the end of the rig.
    auto* planet = static_cast<Vorn::Planet*>(Vorn::Planet::Inst());
    Entities::EntitiesManager& entities = Entities::EntitiesManager::Inst();
    planet->SetId(entities.GenerateUniqueEntityId(1));
    planet->SetName(name.c_str());
    planet->SetPosition(position);
    planet->SetModel(System::TString(mesh.c_str()));
    planet->SetUnlockedLevelMesh(Marker(MarkerNames[0]));
    planet->SetLockedLevelMesh(Marker(MarkerNames[1]));
    planet->SetSelectedLevelMesh(Marker(MarkerNames[2]));
    planet->SetFirstLevelMesh(Marker(MarkerNames[3]));
    entities.Register(planet, true, CF::LoadingSessionHolder(), true, 0);
    entities.Flush();
    return planet;
}

void PlanetRig::Release(Vorn::Planet* planet)
{
    Entities::EntitiesManager::Inst().Release(planet->GetId(), true);
    Entities::EntitiesManager::Inst().Flush();
}

void PlanetRig::PlaceCamera(const Math::Vec3& position, const Math::Vec3& lookat)
{
    m_Camera->SetPosition(position);
    m_Camera->SetLookat(lookat);
    m_Camera->ToRenderer();
}

UI::Pointer& PlanetRig::Pointer()
{
    return *UI::WidgetManager::Inst()->GetPointer(0);
}

void PlanetRig::SetPointer(const Math::Vec2& pixel, bool down)
{
    Pointer().SetPixelPosition(pixel);
    Pointer().SetButtonDown(0, down);
}

Math::Vec2 PlanetRig::ScreenOf(const Math::Vec3& world)
{
    unsigned width = 0;
    unsigned height = 0;
    New3D::DX8RenderManager::Inst()->GetDisplayDim(&width, &height);
    Math::Vec3 projected;
    m_Camera->ProjectPoint(world, &projected);
    // The projection counts y from the bottom and the pointer from the top: with a height of 768,
    // a projected y of 700 becomes 68. The result can go straight to SetPointer.
    return Math::Vec2(projected.x, static_cast<float>(height) - projected.y);
}

void PlanetRig::Step()
{
    Entities::EntitiesManager& entities = Entities::EntitiesManager::Inst();
    entities.UpdatePause();
    entities.SetForcedUpdateRate(20.0f);
    entities.PreExecute(20.0f);
    entities.Execute();
    entities.FeedTransforms();
    entities.EndFrame();
}

bool PlanetRig::Raise(const std::string& widgetPath, const char* event)
{
    Msg::Message message;
    // The widget must exist, since the result of the search is used without a check.
    return UI::WidgetManager::Inst()->FindWidget(widgetPath.c_str())->RaiseEvent(event, message);
}

Vorn::ProfileSaveData& PlanetRig::Profile()
{
    return Vorn::GameManager::GetProfileSaveData();
}

void PlanetRig::Unlock(int planet, int count)
{
    // Levels are counted from 0 here, so a count of 3 unlocks 0, 1 and 2, the spots LV01 to LV03.
    // A later call with a smaller count locks nothing again.
    for (int level = 0; level < count; ++level)
        Profile().SetLevelUnlocked(planet, level, true);
}

void PlanetRig::OpenLua()
{
    OpenLuaBindings();
}

void PlanetRig::ToLua(Vorn::Planet* planet, const char* global)
{
    lua_State* state = Scripting::ScriptingManager::Inst()->GetLuaState();
    // OpenLua must have run first, because the type name is known to Lua only once the bindings
    // are open. Lua gets a plain pointer and doesn't own the planet, so the global must not be
    // used after Release.
    tolua_pushusertype(state, planet, "Vorn::Planet");
    lua_setglobal(state, global);
}

bool PlanetRig::PlacedAt(const Vorn::Planet::MeshHandle& marker, const Math::Vec3& point)
{
    const New3D::MeshInstance* instance = marker.Get();
    // A marker that has no instance or was given no transform counts as not placed.
    if (!instance || instance->GetNumTransforms() == 0)
        return false;
    return (instance->GetTransforms()[0].GetPosition() - point).Length() < 1e-3f;
}

} // namespace ShellTest
