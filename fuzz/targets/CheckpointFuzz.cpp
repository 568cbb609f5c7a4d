// The checkpoint stream: the input is the page's checkpoint stream (its byte order by the input's last
// bit) when the player retries the checkpoint level; the level is played from there for a few steps.
#include "CheckpointLevel.h"
#include "FuzzSupport.h"

#include "System/AutoMemStream.h"
#include "support/LevelPlay.h"
#include "support/LevelRig.h"
#include "support/PhysicsScene.h"

namespace
{

struct CheckpointStage
{
    CheckpointStage() { Fuzz::SilenceLog(); }

    GameTest::EngineSession engine;
    GameTest::LevelRig rig;
    GameTest::LevelPlay play{rig, &Fuzz::BuildCheckpointLevel};
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::Once<CheckpointStage>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CheckpointStage& stage = Fuzz::Once<CheckpointStage>();
    if (!stage.rig.Ok())
        return 0;
    System::AutoMemStream& stream = stage.play.Stream();
    stream.Clear();
    stream.SetByteSwap(size != 0 && (data[size - 1] & 1) != 0);
    stream.Write(data, size);
    stage.play.Retry();
    stage.play.Steps(3);
    return 0;
}
