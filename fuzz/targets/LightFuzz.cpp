// Light files: the input loaded by the lights manager as the lights of no named setup and handed to the
// main display list, then written back to a light file of the user folder and read once more, as the light
// editor saves and a later level loads them.
#include "FuzzSupport.h"

#include "CF/ClassFactory.h"
#include "New3D/DX8DisplayManager.h"
#include "System/FileAccessor.h"
#include "TestSupport/ScratchFolder.h"
#include "Vorn/Light.h"
#include "Vorn/LightsManager.h"
#include "support/RenderRig.h"

#include <memory>

namespace
{

struct LightStage
{
    LightStage()
    {
        render.Open();
        New3D::DX8DisplayManager::CreateInst();
        Vorn::Light::RegClass();
        CF::ClassFactory::Inst().BuildInheritanceTable();
        user.WriteFile("lights/.keep", "");
        System::FileAccessor::Inst()->Mount("@", user.Path(),
                                            System::FileAccessor::Read | System::FileAccessor::Write);
        lights = std::make_unique<Vorn::LightsManager>();
        Fuzz::SilenceLog();
    }
    // The lights go while the display manager they were handed to is there.
    ~LightStage() { lights.reset(); }

    RenderTest::DataFolder data; // outlives the managers
    TestSupport::ScratchFolder user;
    RenderTest::RenderRig render;
    std::unique_ptr<Vorn::LightsManager> lights;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::Once<LightStage>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    LightStage& stage = Fuzz::Once<LightStage>();
    stage.data.Write("lights/fuzz.light", Fuzz::Text(data, size));
    Vorn::LightsManager& lights = *stage.lights;
    lights.LoadLightsFromFile("lights/fuzz.light");
    if (lights.SaveLightFile("@/lights/saved.light"))
        lights.LoadLightsFromFile("@/lights/saved.light");
    lights.ClearLights();
    return 0;
}
