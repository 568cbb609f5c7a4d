// Playback cost of a crowd of skeletons, and the cost of expanding a whole pack's rotations.
#include "Anim/AnimBlender.h"
#include "Anim/AnimGroup.h"
#include "Anim/AnimLeafKeyFramedAnimation.h"
#include "System/MemoryAllocator.h"
#include "support/AnimTestKit.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace
{

constexpr int Skeletons = 200;
constexpr unsigned Joints = 64;
// About 16.67 ms, one frame at 60 per second.
constexpr float FrameMs = 1000.0f / 60.0f;

// One actor: a blender cross-fading a walk and a run, on its own skeleton.
struct Actor
{
    // Members are destroyed in reverse order, so both leaves go before the blender that was given
    // raw pointers to them.
    std::unique_ptr<AnimTest::ReadySkeleton> Skeleton;
    std::unique_ptr<Anim::AnimBlender> Root;
    std::unique_ptr<Anim::AnimLeafKeyFramedAnimation> Walk;
    std::unique_ptr<Anim::AnimLeafKeyFramedAnimation> Run;
};

void CrossFadingSkeletons(benchmark::State& state)
{
    AnimTest::ManagerRig rig;
    rig.LoadPack("crowd.all", {{"Crowd",
                                {AnimTest::SwingAnimation("walk", 120, Joints, 0.2f, true),
                                 AnimTest::SwingAnimation("run", 120, Joints, 0.7f, true)}}});
    Anim::AnimGroup* crowd = rig.Manager().QueryGroup("Crowd", false);
    std::vector<Actor> actors(Skeletons);
    for (int i = 0; i < Skeletons; ++i)
    {
        Actor& actor = actors[i];
        actor.Skeleton = std::make_unique<AnimTest::ReadySkeleton>(AnimTest::ChainSkeleton(Joints));
        actor.Root = std::make_unique<Anim::AnimBlender>(2, false, "", true);
        actor.Walk = std::make_unique<Anim::AnimLeafKeyFramedAnimation>(crowd, "walk", true);
        actor.Run = std::make_unique<Anim::AnimLeafKeyFramedAnimation>(crowd, "run", true);
        // Spreads the walks evenly over the cycle so the crowd is not in step: actor 50 of 200
        // starts at 0.25. The runs are left at their starting time.
        actor.Walk->SetNormalizedTime(i / float(Skeletons), 0.0f);
        actor.Root->AddChild(actor.Walk.get(), 0.0f, 1.0f);
        actor.Root->AddChild(actor.Run.get(), 0.0f, 1.0f);
    }
    const Math::Mat4 world;
    Math::Mat4 hand;
    float time = 0.0f;
    for (auto _ : state)
    {
        // Kept in seconds for the sine below, while the blender's updates take milliseconds.
        time += FrameMs / 1000.0f;
        for (int i = 0; i < Skeletons; ++i)
        {
            Actor& actor = actors[i];
            // Always halfway through some cross-fade.
            const float walk = 0.5f + 0.5f * std::sin(time + i);
            // The sine maps to a weight from 0 to 1 and the run gets the rest, so the two always
            // add up to 1. At a sine of 0.6 the walk has 0.8 and the run 0.2. Adding i to the time
            // gives each actor its own point in the fade.
            actor.Walk->SetWeights(walk, 1.0f);
            actor.Run->SetWeights(1.0f - walk, 1.0f);
            actor.Root->Update(FrameMs);
            if (!actor.Root->IsActive())
                continue;
            actor.Root->UpdateActive(FrameMs);
            // Each pop is matched by the push at the end of the loop body. The skip for an
            // inactive root comes before the pop, so it leaves the pairs balanced.
            Anim::AnimationBuffer* pose = Anim::AnimationBuffer::PopBuffer();
            const Anim::Skeleton& skeleton = actor.Skeleton->Get();
            actor.Root->Evaluate(pose, pose, skeleton.GetBoneBitField(), 0);
            skeleton.EvaluateJoint(100 + Joints - 1, pose, world, &hand, nullptr);
            Anim::AnimationBuffer::PushBuffer();
        }
        // Every evaluated actor overwrites the same matrix; handing it to the library keeps the
        // compiler from dropping the work as unused.
        benchmark::DoNotOptimize(hand);
    }
    // An inverted rate gives time per skeleton and frame: a pass of 4 ms over 200 skeletons shows
    // as 20 microseconds.
    state.counters["skeleton_frame"] = benchmark::Counter(
        double(Skeletons), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    // Runs while the leaves are still alive, before the vector destroys its actors.
    for (Actor& actor : actors)
        actor.Root->Release(false);
}
BENCHMARK(CrossFadingSkeletons)->Unit(benchmark::kMillisecond);

void ExpandingAPack(benchmark::State& state)
{
    AnimTest::ManagerRig rig;
    System::TVector<Anim::AnimationDesc> animations;
    // The swing argument grows with the index, from 0 to 19.9, so the animations differ from one
    // another.
    for (int i = 0; i < 200; ++i)
        animations.push_back(
            AnimTest::SwingAnimation(TFormatString("anim%d", i), 120, Joints, 0.1f * i, true));
    rig.LoadPack("pack.all", {{"Pack", animations}});
    Anim::AnimGroup* pack = rig.Manager().QueryGroup("Pack", false);
    System::MemoryAllocator& large =
        System::MemoryAllocator::GetAllocator(System::MemoryAllocator::LargeBlocks);
    for (auto _ : state)
    {
        pack->Expand(large);
        state.PauseTiming();
        // Flushed between passes with the clock stopped, so that only the expansion is timed.
        rig.Manager().FlushUncompressedAnimations();
        state.ResumeTiming();
    }
}
BENCHMARK(ExpandingAPack)->Unit(benchmark::kMillisecond);

} // namespace
