// World files: the input loaded as the world of a level by name (the file read whole) and over memory in
// the other byte order, each then drawn with its visibility flags set up from a few camera cells, one of
// them outside its table, as a level's first frames draw it.
#include "FuzzSupport.h"

#include "System/MemoryAllocator.h"
#include "System/RefCountedMemoryStream.h"
#include "support/WorldRig.h"

#include <cstring>
#include <string>

namespace
{

struct WorldScene
{
    WorldScene()
    {
        rig.PlaceCamera({15, 0, -40}, {0, 0, 1});
        Fuzz::SilenceLog();
    }

    WorldTest::WorldRig rig;
};

void Draw(WorldTest::WorldRig& rig)
{
    Engine::WorldContainer& world = rig.World();
    world.InitVisibleFlags();
    for (int cell : {0, 1, 3, -1})
    {
        world.Draw(cell, 0);
        rig.ClearFrame();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::Once<WorldScene>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    WorldScene& scene = Fuzz::Once<WorldScene>();
    WorldTest::WorldRig& rig = scene.rig;
    rig.Meshes().Data().Write(Engine::WorldContainer::GetWorldPath("fuzz"), Fuzz::Text(data, size));
    if (rig.World().LoadFrom(System::TString("fuzz")))
        Draw(rig);

    System::MemoryAllocator& large =
        System::MemoryAllocator::GetAllocator(System::MemoryAllocator::LargeBlocks);
    void* block = large.Allocate(size, 32);
    if (size != 0)
        std::memcpy(block, data, size);
    auto* stream = new System::RefCountedMemoryStream(block, size, large, true);
    rig.World().LoadFrom(stream);
    stream->Release();
    Draw(rig);
    rig.World().Clear();
    return 0;
}
