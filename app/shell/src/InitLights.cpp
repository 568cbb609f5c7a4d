// The worlds' light setups and background scenes, mapped at start-up under the world names that levels
// give as their background.
#include "Cam/RotCameraMode.h"
#include "Vorn/BackgroundManager.h"
#include "Vorn/LightsManager.h"
#include "Vorn/MyApp.h"

namespace
{

constexpr std::uint32_t LightEnumId = 0x0D516167;
constexpr std::uint32_t BackgroundEnumId = 0x0F516165;

struct MappingRow
{
    const char* Name;
    const char* File;
};

// The first of each is its mapping's default.
constexpr MappingRow LightSetups[] = {
    {"mountains", "data/lights/default.light"}, {"space", "data/lights/space.light"},
    {"ice", "data/lights/ice.light"},           {"planets", "data/lights/planets.light"},
    {"cutscene", "data/lights/cutscene.light"},
};
constexpr MappingRow Backgrounds[] = {
    {"mountains", "data/environement/falls/falls.scn"},
    {"space", "data/environement/espace/space.scn"},
    {"ice", "data/environement/ice/ice.scn"},
};

// The background's slow sway: the eye circles the look-at point, wide on x and z, raised on y.
Cam::RotCameraMode* NewBackgroundCameraMode()
{
    return Cam::RotCameraMode::NewCirclingOrigin(Math::Vec3(150.0f, 30.0f, 150.0f),
                                                 Math::Vec3(0.00005f, 0.0f, 0.00005f));
}

} // namespace

void MyApp::InitLights()
{
    MyApp* app = Inst();
    if (!app)
        return;
    auto* lights = new Vorn::LightsManager;
    app->m_Globals.LightsManager = lights;
    for (const MappingRow& setup : LightSetups)
        lights->AddMapping(setup.Name, setup.File, -1);
    lights->SetName("Light");
    lights->SetLights("mountains");
    lights->RegisterAsEnum(LightEnumId);
}

void MyApp::InitBackgrounds()
{
    MyApp* app = Inst();
    if (!app)
        return;
    auto* backgrounds = new Vorn::BackgroundManager;
    app->m_Globals.BackgroundManager = backgrounds;
    for (const MappingRow& background : Backgrounds)
        backgrounds->AddMapping(background.Name, background.File, -1);
    backgrounds->SetLightsManager(app->m_Globals.LightsManager);
    backgrounds->SetCameraManager(app->m_Globals.CameraManager);
    backgrounds->SetName("Background");
    backgrounds->RegisterAsEnum(BackgroundEnumId);
    backgrounds->SetCameraMode(NewBackgroundCameraMode());
}
