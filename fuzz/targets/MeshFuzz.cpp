// Mesh files: the input read as one level over memory, as the mesh reader holds a file (in this machine's
// byte order and in the other), then as files of a level set loaded by name: alone as level 0, and as
// level 1 after the example rigid level, each set with its material skins looked for.
#include "ExampleLevels.h"
#include "FuzzSupport.h"

#include "New3D/Loading.h"
#include "New3D/LodContainer.h"
#include "New3D/MaterialManager.h"
#include "New3D/Mesh.h"
#include "New3D/MeshFormat.h"
#include "System/MemoryAllocator.h"
#include "System/RefCountedMemoryStream.h"
#include "support/MeshRig.h"

#include <cstring>
#include <vector>

namespace
{

struct MeshScene
{
    MeshScene()
    {
        for (const char* texture : {"rock", "skin", "eyes"})
            rig.WriteTexture(texture);
        rig.WriteLodSet("pair", {MeshWriterTest::MinimalRigidLevel()});
        Fuzz::SilenceLog();
    }

    RenderTest::MeshRig rig;
};

void ReadLevel(const std::uint8_t* data, std::size_t size, bool swap)
{
    System::MemoryAllocator& large =
        System::MemoryAllocator::GetAllocator(System::MemoryAllocator::LargeBlocks);
    void* block = large.Allocate(size, 32);
    if (size != 0)
        std::memcpy(block, data, size);
    auto* stream = new System::RefCountedMemoryStream(block, size, large, swap);
    delete New3D::Loading::LoadLod(stream, nullptr);
    stream->Release();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::Once<MeshScene>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    MeshScene& scene = Fuzz::Once<MeshScene>();
    ReadLevel(data, size, false);
    ReadLevel(data, size, true);
    const std::vector<std::uint8_t> bytes(data, data + size);
    scene.rig.WriteFile(New3D::MeshFileName("fuzz", 0), bytes);
    scene.rig.WriteFile(New3D::MeshFileName("pair", 1), bytes);
    for (const char* set : {"fuzz", "pair"})
        delete New3D::Loading::LoadLods(set);
    New3D::MaterialManager::Inst()->DestroyPendingResources();
    return 0;
}
