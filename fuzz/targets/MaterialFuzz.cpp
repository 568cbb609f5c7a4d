// Material files, read by the material reader with the render manager open on the recording device and
// the texture manager ready; the game data holds one texture, "wood.tga", for the files that name it.
#include "FuzzSupport.h"
#include "MaterialFile.h"

#include "New3D/MaterialData.h"
#include "support/RenderRig.h"

namespace
{

struct Rig
{
    Rig()
    {
        Fuzz::SilenceLog();
        folders.WriteGameFile("wood.tga", RenderTest::Tga(4, 4, 0xFF804020, false));
        render.Open();
        render.AddResourceManagers();
    }

    Fuzz::Folders folders;
    RenderTest::RenderRig render;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::Once<Rig>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Rig& rig = Fuzz::Once<Rig>();
    rig.folders.WriteGameFile("fuzz.mat", Fuzz::Text(data, size));
    New3D::MaterialData material(0, 0, "");
    New3D::ReadMaterialFile("fuzz.mat", "fuzz", 1, material, nullptr);
    return 0;
}
