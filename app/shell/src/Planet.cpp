/*
 * Gives a planet its levels from the tags on its model, reads their progress from the player's
 * profile and tells Lua receivers which level is selected. Initialisation has to come before
 * levels are asked for: it hooks the pointer widgets, works out the orbit and fills m_Levels. Each
 * update then refreshes glow and label, adds to the active time, drops a selection that is no
 * longer unlocked and moves the planet. Level numbers start at 1 here, with 0 for no selection,
 * while m_Levels and the profile count from 0. Progress is asked of the profile each time, so a
 * change there needs no rebuild.
 */
#include "Vorn/Planet.h"

#include "PlanetLua.h"

#include "CF/MetaData.h"
#include "Entities/Camera.h"
#include "Entities/EntitiesManager.h"
#include "System/FourCC.h"
#include "System/Log.h"
#include "UI/Widget.h"
#include "UI/WidgetManager.h"
#include "Vorn/GameManager.h"
#include "Vorn/Piece.h"
#include "Vorn/ProfileSaveData.h"

#include <cstdio>

namespace Vorn
{

namespace
{

// The two widgets whose pointer events every planet handles.
const char* const PointerWidgets[] = {"/PlanetSystemUI", "/PlanetUI/BG"};

// Only the first four characters name a tag: "LV01" to "LV09", then "LV10" on.
System::FourCC LevelTag(int n)
{
    char text[16];
    std::snprintf(text, sizeof(text), n < 10 ? "LV0%d" : "LV%d", n);
    // Cuts the text to the four characters of a tag. 7 gives "LV07" and 12 gives "LV12", but 100
    // would be cut to "LV10", the tag of level 10, so numbers must stay below 100.
    text[4] = '\0';
    return System::FourCC(text);
}

} // namespace

float Planet::s_ActiveOrbitSpeed = 0.0f;

CF_IMPLEMENT_CLASS_CUSTOM(Planet, "Planet", 1)
CF_GENERATE_SERIALIZE(Planet)
CF_GENERATE_COPY_FROM(Planet)

void Planet::Describe(CF::ClassBuilder<Planet>& c)
{
    using P = Planet;
    CF::EventTable events;
    Piece::RegisterContainerChangedMessage(events);
    for (const auto& [id, label] : events)
        c.Event(id, label.c_str());
    // The stored setting has accessors of its own: GetCameraDist measures the real distance to the
    // first camera instead.
    c.Property<CF::PRT_Float>("CameraDist", &P::GetCameraDistProperty, &P::SetCameraDistProperty, 100.0f)
        .AddMeta<CF::MetaMinMaxFloat>(1.0f, 1000.0f);
    c.Property<CF::PRT_Bool>("CanRotate", &P::GetCanRotate, &P::SetCanRotate, true);
    c.Property<CF::PRT_ManagedPtr>("UnlockedPathMaterial", &P::GetUnlockedPathMaterial,
                                   &P::SetUnlockedPathMaterial)
        .AddMeta<CF::MetaSubType>(New3D::DX8Material::ResourceClassId);
    c.Property<CF::PRT_ManagedPtr>("LockedPathMaterial", &P::GetLockedPathMaterial, &P::SetLockedPathMaterial)
        .AddMeta<CF::MetaSubType>(New3D::DX8Material::ResourceClassId);
    c.Property<CF::PRT_ManagedPtr>("UnlockedLevelMesh", &P::GetUnlockedLevelMesh, &P::SetUnlockedLevelMesh)
        .AddMeta<CF::MetaSubType>(New3D::MeshInstance::ResourceClassId);
    c.Property<CF::PRT_ManagedPtr>("LockedLevelMesh", &P::GetLockedLevelMesh, &P::SetLockedLevelMesh)
        .AddMeta<CF::MetaSubType>(New3D::MeshInstance::ResourceClassId);
    c.Property<CF::PRT_ManagedPtr>("SelectedLevelMesh", &P::GetSelectedLevelMesh, &P::SetSelectedLevelMesh)
        .AddMeta<CF::MetaSubType>(New3D::MeshInstance::ResourceClassId);
    // Despite its name, this mesh marks every finished level, whatever its place: DrawLevel picks
    // the level's copy of it once the score is above zero.
    c.Property<CF::PRT_ManagedPtr>("FirstLevelMesh", &P::GetFirstLevelMesh, &P::SetFirstLevelMesh)
        .AddMeta<CF::MetaSubType>(New3D::MeshInstance::ResourceClassId);
    c.Property<CF::PRT_ManagedPtr>("LastLevelMesh", &P::GetLastLevelMesh, &P::SetLastLevelMesh)
        .AddMeta<CF::MetaSubType>(New3D::MeshInstance::ResourceClassId);
    c.Property<CF::PRT_Float>("InitialAngle", &P::GetInitialAngle, &P::SetInitialAngle, 0.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 6.2831855f);
    c.Property<CF::PRT_Bool>("HiddenIfLocked", &P::GetHiddenIfLocked, &P::SetHiddenIfLocked, false);
}

// Each planet owns one path batch of fixed size, which all its paths share in a camera pass;
// DrawPath stops when it has no room left.
Planet::Planet() : Actor(), m_PathBatch(std::make_unique<PathBatchType>(PathBatchVertices, 1u, 0u))
{
    CF::ClassLevel<Planet>::ConstructDefaults(*this);
}

// Levels, receivers, orbit and selection are the copy's own, rebuilt by its initialisation.
Planet::Planet(const Planet& source)
    : Actor(source), m_PathBatch(std::make_unique<PathBatchType>(PathBatchVertices, 1u, 0u))
{
    CF::ClassLevel<Planet>::ConstructCopy(*this, source);
}

Planet::~Planet()
{
    // The widgets hold delegates bound to this planet, so they must let go of it before it is
    // gone.
    UnregisterPointerHandlers();
    PlanetLua::ForgetScriptObject(this);
}

// ---- profile

int Planet::GetThisPlanetId() const
{
    // The entity's name is the key to the profile, so renaming a planet changes which progress it
    // finds.
    return ProfileSaveData::GetPlanetIndex(GetName());
}

bool Planet::IsLevelUnlocked(int n) const
{
    // The profile counts levels from 0: level 1 here is its level 0.
    return GameManager::GetProfileSaveData().IsLevelUnlocked(GetThisPlanetId(), n - 1);
}

bool Planet::IsLevelFinished(int n) const
{
    // A score of zero counts as not finished, even on an unlocked level.
    return GameManager::GetProfileSaveData().GetLevelScore(GetThisPlanetId(), n - 1) > 0;
}

bool Planet::IsLocked() const
{
    // The first level stands for the whole planet: while it is locked, so is the planet.
    return !IsLevelUnlocked(1);
}

int Planet::GetNumLevelsUnlocked() const
{
    const ProfileSaveData& record = GameManager::GetProfileSaveData();
    const int planet = GetThisPlanetId();
    int count = 0;
    // Here the count starts at 0 because the profile is asked directly, not through
    // IsLevelUnlocked.
    for (int level = 0; level < GetNumLevels(); ++level)
        count += record.IsLevelUnlocked(planet, level) ? 1 : 0;
    return count;
}

int Planet::GetNumLevelsFinished() const
{
    const ProfileSaveData& record = GameManager::GetProfileSaveData();
    const int planet = GetThisPlanetId();
    int count = 0;
    for (int level = 0; level < GetNumLevels(); ++level)
        count += record.GetLevelScore(planet, level) > 0 ? 1 : 0;
    return count;
}

// ---- geometry

Math::Vec3 Planet::LevelWorldPosition(int n) const
{
    // The stored position is in the model's space, so the result follows the planet as it moves
    // and turns. n must be from 1 to the number of levels; it is not checked.
    return GetTransform().TransformPoint(m_Levels[n - 1].Position);
}

Math::Vec3 Planet::LevelWorldNormal(int n) const
{
    return GetTransform().TransformVector(m_Levels[n - 1].Normal);
}

float Planet::GetCameraDist() const
{
    // Without a camera the distance is 0, which a caller can't tell from a camera at the planet's
    // centre.
    const Entities::Camera* camera = Entities::EntitiesManager::Inst().GetFirstCamera();
    return camera ? Math::Vec3::Dist(camera->GetWorldPosition(), GetPosition()) : 0.0f;
}

// ---- life cycle

void Planet::OnInitialized()
{
    SceneEntity::OnInitialized();
    RegisterPointerHandlers();
    EnsurePlanetLabel();
    InitOrbit();
    BuildLevels();
    SetBackground(false);
}

void Planet::RegisterPointerHandlers()
{
    UI::WidgetManager* widgets = UI::WidgetManager::Inst();
    for (const char* path : PointerWidgets)
    {
        UI::Widget* widget = widgets ? widgets->FindWidget(path) : nullptr;
        if (!widget)
        {
            Tprintf("WARNING> Planet '%s': no widget '%s', its pointer events are not handled\n",
                    GetName().c_str(), path);
            // A missing widget costs only its own events; the other one is still tried.
            continue;
        }
        const UI::WidgetDelegate press(this, &Planet::OnPointerClick);
        const UI::WidgetDelegate release(this, &Planet::OnPointerUnClick);
        m_PointerHandlers.push_back({path, widget->RegisterEvent(UI::PointerClickEvent, press, nullptr)});
        m_PointerHandlers.push_back({path, widget->RegisterEvent(UI::PointerUnClickEvent, release, nullptr)});
    }
}

void Planet::UnregisterPointerHandlers()
{
    UI::WidgetManager* widgets = UI::WidgetManager::Inst();
    for (const HandlerRegistration& registration : m_PointerHandlers)
    {
        // The widget is looked up again by its path, because it may have gone since the
        // registration; then there is nothing to take back.
        if (UI::Widget* widget = widgets ? widgets->FindWidget(registration.WidgetPath) : nullptr)
            widget->UnregisterEvent(registration.Handle);
    }
    // With the list empty, a second call does nothing.
    m_PointerHandlers.clear();
}

void Planet::InitOrbit()
{
    m_OrbitRadius = GetPosition().Length();
    // A planet at the origin has no orbit, and its zero radius would make the division below fail,
    // so it stands still.
    if (m_OrbitRadius < 0.0001f)
    {
        m_OrbitSpeed = 0.0f;
        m_OrbitAngle = 0.0f;
    }
    else
    {
        const float periods = m_OrbitRadius / 600.0f;
        // The speed falls with the square of the radius. A radius of 600 gives periods = 1 and a
        // speed of 2 pi / 60, about 0.105; a radius of 1200 gives periods = 2 and a quarter of
        // that, about 0.026.
        m_OrbitSpeed = 6.2831855f / (periods * periods * 60.0f);
        m_OrbitAngle = m_InitialAngle;
    }
    m_AngularVelocity = Math::Vec3();
}

void Planet::BuildLevels()
{
    // Cleared before the model is checked, so a planet without a model ends up with no levels
    // rather than old ones.
    m_Levels.clear();
    New3D::MeshInstance* model = GetModel().Get();
    const New3D::LodContainer* container = model ? model->GetLodContainer() : nullptr;
    if (!container)
        return;
    int count = 0;
    // Counting stops at the first missing tag: with LV01, LV02 and LV04 on the model the planet
    // has two levels. Tags must be numbered without gaps.
    while (count < MaxLevels && container->TagExists(LevelTag(count + 1)))
        ++count;
    m_Levels.reserve(static_cast<std::size_t>(count));
    for (int n = 1; n <= count; ++n)
    {
        LevelData level;
        // Copying a handle makes the level its own instance.
        level.UnlockedMesh = m_UnlockedLevelMesh;
        level.LockedMesh = m_LockedLevelMesh;
        level.SelectedMesh = m_SelectedLevelMesh;
        level.FirstMesh = m_FirstLevelMesh;
        level.Position = model->GetStaticTagMatrix(LevelTag(n)).GetPosition();
        // The normal is the direction from the model's origin to the tag, which points straight
        // out of a round planet centred there.
        level.Normal = level.Position.Normalized();
        m_Levels.push_back(std::move(level));
    }
}

void Planet::Update(float dt)
{
    const bool visible = GetVisible();
    // The glow needs both the highlight and a visible planet, so hiding the planet hides it too.
    if (Entities::SceneEntity* glow = FindGlow())
        glow->SetVisible(m_HighlightEnabled && visible);
    SetPlanetLabelVisible(visible && IsLevelUnlocked(1));
    if (m_Active)
        m_ActiveTime += dt / 1000.0f;
    // The profile can change while a level is selected, so the selection is checked on each
    // update.
    if (m_SelectedLevel != 0 && !IsLevelUnlocked(m_SelectedLevel))
        selectLevel_(0);
    UpdateMotion(dt);
    Actor::Update(dt);
}

Entities::SceneEntity* Planet::FindGlow() const
{
    // The glow is kept as an id, with 0 for none, and looked up on each use. The manager may
    // already be gone at shutdown, so it is asked for only while alive.
    if (m_Glow == 0 || !Entities::EntitiesManager::IsAlive())
        return nullptr;
    return Entities::EntitiesManager::Inst().QueryEntity(m_Glow);
}

// ---- events

void Planet::luahelper_RegisterEvent(const System::TString& name, int functionIndex)
{
    lua_State* state = PlanetLua::FunctionState(functionIndex);
    if (!state)
    {
        Tprintf("ERROR> Planet '%s': the receiver of '%s' is no Lua function\n", GetName().c_str(),
                name.c_str());
        return;
    }
    // The function is taken from the state that holds it, but the receiver is bound to run on the
    // host state.
    lua_State* callState = PlanetLua::HostState();
    // A name other than the two below is ignored without a message. Registering the same function
    // twice makes it run twice for one event.
    if (name == "OnLevelSelected")
    {
        KWZDelegate::KWZDelegate1<int, void> receiver;
        receiver.bindLua_(state, functionIndex, callState);
        m_LevelSelectedDelegates.push_back(receiver);
    }
    else if (name == "OnPlanetClicked")
    {
        KWZDelegate::KWZDelegate0<void> receiver;
        receiver.bindLua_(state, functionIndex, callState);
        m_PlanetClickedDelegates.push_back(receiver);
    }
}

void Planet::FireLevelSelected()
{
    // Receivers added by a receiver wait for the next event.
    const std::size_t count = m_LevelSelectedDelegates.size();
    for (std::size_t i = 0; i < count; ++i)
    {
        // The receiver is copied because one that registers another can make the vector move its
        // storage, which would leave a reference dangling during the call. The selected level is
        // read again for each call, so a receiver that changes it changes what the later ones get.
        const KWZDelegate::KWZDelegate1<int, void> receiver = m_LevelSelectedDelegates[i];
        receiver(m_SelectedLevel);
    }
}

} // namespace Vorn
