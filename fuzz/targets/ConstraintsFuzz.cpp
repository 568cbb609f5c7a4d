// Constraints images, checked in this machine's byte order and in the other; an image accepted is turned
// to this machine's order and read whole.
#include "FuzzSupport.h"

#include "Anim/AnimConstraints.h"
#include "support/AnimTestKit.h"

namespace
{

void Check(const std::uint8_t* data, std::size_t size, bool swap)
{
    AnimTest::InPlaceImage image(System::TVector<std::uint8_t>(data, data + size));
    Anim::AnimConstraints& constraints = image.AsConstraints();
    if (!constraints.Initialize(swap, image.Size()))
        return;
    if (swap)
        constraints.ReverseEndianness();
    float sum = constraints.GetRootOffsetMin() + constraints.GetRootOffsetMax();
    for (unsigned joint = 0; joint < constraints.GetNumJoints(); ++joint)
    {
        const Anim::AnimConstraints::JointLimits& limits = constraints.GetLimits(joint);
        for (int axis = 0; axis < 3; ++axis)
            sum += limits.Min[axis] + limits.Max[axis];
    }
    for (unsigned chain = 0; chain < Anim::AnimConstraints::NumChains; ++chain)
    {
        for (unsigned i = 0; i < constraints.GetChainLength(chain); ++i)
            sum += float(constraints.GetChainJoint(chain, i));
    }
    // Kept, so the reads are not optimised away.
    volatile float kept = sum;
    (void)kept;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz::SilenceLog();
    Check(data, size, false);
    Check(data, size, true);
    return 0;
}
