// Skeleton images, checked in this machine's byte order and in the other; an image accepted is turned to
// this machine's order and every joint of it evaluated, as the renderer does, on a cleared pose buffer.
#include "FuzzSupport.h"

#include "Anim/Skeleton.h"
#include "support/AnimTestKit.h"

namespace
{

void Check(const std::uint8_t* data, std::size_t size, bool swap)
{
    AnimTest::InPlaceImage image(System::TVector<std::uint8_t>(data, data + size));
    Anim::Skeleton& skeleton = image.AsSkeleton();
    if (!skeleton.Initialize(swap, image.Size()))
        return;
    if (swap)
        skeleton.ReverseEndianness();
    const Anim::AnimationBuffer* buffer = Anim::AnimationBuffer::PopBuffer();
    for (std::uint32_t number = 0; number < skeleton.GetJointTableCount(); ++number)
    {
        Math::Mat4 joint;
        Math::Mat4 model;
        skeleton.EvaluateJoint(number, buffer, Math::Mat4::Identity, &joint, &model);
    }
    Anim::AnimationBuffer::PushBuffer();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz::SilenceLog();
    Check(data, size, false);
    Check(data, size, true);
    return 0;
}
