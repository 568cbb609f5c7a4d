// Cut-scene files: the input loaded as a cut-scene over the actor rig's data (the animation block
// "block.anm", the meshes "rock", "hero" and "skinned", the example skinned level over three joints, whose
// palettes read matrices 2 to 4), then played a few steps with an attached camera, its actors queued for
// the camera and the display lists drawn on the recording device each step. A cut-scene that leaves the
// block it loaded in animcore once cleared stops the run.
#include "ExampleLevels.h"
#include "FuzzSupport.h"

#include "Anim/AnimGroup.h"
#include "Anim/AnimationFileWriter.h"
#include "Anim/AnimationManager.h"
#include "Entities/Camera.h"
#include "Entities/CutScene.h"
#include "New3D/DX8DisplayManager.h"
#include "New3D/MaterialManager.h"
#include "New3D/MeshManager.h"
#include "System/MemoryStream.h"
#include "support/ActorRig.h"
#include "support/AnimTestKit.h"
#include "support/DisplayScene.h"
#include "support/MeshRig.h"

namespace
{

constexpr System::EntityId CameraId = 0x7E57F001;

struct CutSceneStage
{
    CutSceneStage()
    {
        rig.WriteFile("block.anm",
                      Anim::WriteAnimationFile({{"block",
                                                 {AnimTest::SwingAnimation("walk", 30, 5, 0.3f, true),
                                                  AnimTest::SwingAnimation("pan", 12, 1, 0.0f, false)}}}));
        MeshWriter::LevelDesc skinned = MeshWriterTest::SkinnedLevel();
        skinned.skeleton = RenderTest::SkeletonImage(RenderTest::ChainSkeleton(3));
        rig.WriteLodSet("skinned", {skinned});
        camera = rig.AddCamera(CameraId);
        RenderTest::PlaceCamera(*New3D::DX8RenderManager::Inst());
        Fuzz::SilenceLog();
    }

    EntityTest::ActorRig rig;
    Entities::Camera* camera = nullptr;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::Once<CutSceneStage>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CutSceneStage& stage = Fuzz::Once<CutSceneStage>();
    const Fuzz::InputCopy input(data, size);
    System::MemoryStream stream(input.Data(), input.Size(), false);
    Entities::CutScene scene;
    if (!scene.LoadFrom(&stream))
        return 0;
    scene.SetAttachedCamera(CameraId);
    scene.Play();
    New3D::DX8DisplayManager& displays = *New3D::DX8DisplayManager::Inst();
    for (int step = 0; step < 4; ++step)
    {
        scene.Update(250.0f);
        scene.CameraUpdate(*stage.camera, 0);
        displays.Draw();
        stage.rig.ClearLists();
    }
    const System::TString name = scene.GetName();
    scene.Clear();
    const Anim::AnimGroup* group = Anim::AnimationManager::Inst().QueryGroup(name, false);
    if (group && group->GetNumAnimations() != 0)
        __builtin_trap();
    // Each input's meshes are read afresh, and the names it made up go.
    New3D::MeshManager::Inst()->DeleteUnusedResources();
    New3D::MaterialManager::Inst()->DestroyPendingResources();
    return 0;
}
