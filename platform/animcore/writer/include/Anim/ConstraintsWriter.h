// Writes constraints images (Anim/AnimConstraints.h) for tests, the mesh writer and content tools.
#pragma once

#include "Anim/AnimConstraints.h"
#include "System/TVector.h"

#include <cstdint>

namespace Anim
{

struct ConstraintsDesc
{
    System::TVector<AnimConstraints::JointLimits> Joints;
    // Joint indices; a chain's length is written as given, its first 8 joints stored.
    System::TVector<std::uint32_t> Chains[AnimConstraints::NumChains];
    float RootOffsetMin = 0.0f;
    float RootOffsetMax = 0.0f;
};

// The image; with `swap`, in the other byte order.
System::TVector<std::uint8_t> WriteConstraintsImage(const ConstraintsDesc& constraints, bool swap);

} // namespace Anim
