// Writes skeleton images (Anim/Skeleton.h) for tests, the mesh writer and content tools.
#pragma once

#include "Math/Mat4.h"
#include "System/TVector.h"

#include <cstdint>
#include <optional>

namespace Anim
{

struct JointDesc
{
    std::uint32_t Number = 0; // small: the joint table runs to the highest number
    std::int32_t Parent = -1;
    std::optional<std::uint32_t> Channel; // empty: the joint's own index
    Math::Mat4 BindLocal;
};

struct SkeletonDesc
{
    System::TVector<JointDesc> Joints;
    // Writes each joint's bind pose in model space (L(j) x L(parent) x ... down to but not including joint
    // 0, as Skeleton::EvaluateJoint and the renderer chain them) and its inverse, so an unanimated skinned
    // mesh draws as modelled.
    bool BindMatrices = true;
};

// The image: the bone bit field from the channels, the joint table from the numbers (numbers no joint has
// name joint 0). With `swap`, in the other byte order. Joints are written as given, checked or not.
System::TVector<std::uint8_t> WriteSkeletonImage(const SkeletonDesc& skeleton, bool swap);

} // namespace Anim
