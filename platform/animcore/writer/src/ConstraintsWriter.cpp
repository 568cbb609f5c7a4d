/*
 * Lays out a constraints image: a fixed header holding the chains and root offsets, followed by
 * the array of joint limits, which the header finds by offset.
 */
#include "Anim/ConstraintsWriter.h"

#include "ImageBytes.h"

#include <algorithm>
#include <cstddef>

namespace Anim
{

System::TVector<std::uint8_t> WriteConstraintsImage(const ConstraintsDesc& constraints, bool swap)
{
    ImageBytes image(sizeof(AnimConstraints::Header));
    image.Set(offsetof(AnimConstraints::Header, NumJoints),
              static_cast<std::uint32_t>(constraints.Joints.size()));
    // Append runs before the body of Set, so Set addresses the bytes after any reallocation.
    image.Set(offsetof(AnimConstraints::Header, LimitsOffset),
              image.Append(constraints.Joints.data(),
                           constraints.Joints.size() * sizeof(AnimConstraints::JointLimits)));
    for (unsigned chain = 0; chain < AnimConstraints::NumChains; ++chain)
    {
        const System::TVector<std::uint32_t>& joints = constraints.Chains[chain];
        image.Set(offsetof(AnimConstraints::Header, ChainLengths) + 4 * chain,
                  static_cast<std::uint32_t>(joints.size()));
        // The cap keeps a long chain out of the next one's slots. With 8 slots per chain, joint 2
        // of chain 1 lands 4 * (1 * 8 + 2) = 40 bytes into Chains.
        const std::size_t stored = std::min<std::size_t>(joints.size(), AnimConstraints::MaxChainLength);
        for (std::size_t i = 0; i < stored; ++i)
            image.Set(offsetof(AnimConstraints::Header, Chains) +
                          4 * (chain * AnimConstraints::MaxChainLength + i),
                      joints[i]);
    }
    image.Set(offsetof(AnimConstraints::Header, RootOffsetMin), constraints.RootOffsetMin);
    image.Set(offsetof(AnimConstraints::Header, RootOffsetMax), constraints.RootOffsetMax);
    return image.Finish(swap);
}

} // namespace Anim
