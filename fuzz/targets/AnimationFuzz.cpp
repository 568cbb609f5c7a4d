// Animation files (packs and cut-scene blocks share the format): every animation read is then evaluated
// on a pose buffer as leaves play it, at its first, middle and last frames and across its loop's end, and
// its rotations are expanded.
#include "AnimationFileReader.h"
#include "FuzzSupport.h"

#include "Anim/KeyframedAnimation.h"
#include "System/MemoryAllocator.h"
#include "support/AnimTestKit.h"

namespace
{

void Play(Anim::KeyframedAnimation& animation, const Anim::ChannelMask& channels)
{
    const float last = float(animation.GetNumFrames()) - 0.5f;
    const float frames[][2] = {{0.0f, 0.0f}, {last / 2, 0.0f}, {last, last / 2}, {0.25f, last}};
    Anim::AnimationBuffer* buffer = Anim::AnimationBuffer::PopBuffer();
    System::TVector<Anim::AnimEvent> events;
    for (const auto& [frame, previous] : frames)
    {
        animation.Evaluate(buffer, channels, frame, previous, &events);
        animation.EvaluateWith(buffer, channels, frame, previous, &events, true, true);
    }
    Anim::AnimationBuffer::PushBuffer();
    if (animation.Expand(System::MemoryAllocator::GetAllocator(System::MemoryAllocator::Default)))
        animation.FreeExpanded();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz::SilenceLog();
    static const Anim::ChannelMask channels = AnimTest::AllChannels();
    for (Anim::ReadGroup& group : Anim::ReadAnimationFile(data, size, "fuzz.all"))
    {
        for (Anim::KeyframedAnimation* animation : group.Animations)
        {
            Play(*animation, channels);
            animation->Release();
        }
    }
    return 0;
}
