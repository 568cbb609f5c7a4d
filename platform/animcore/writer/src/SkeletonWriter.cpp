/*
 * Turns a skeleton description into an in-place image. One pass over the joints gathers their
 * records, local and model matrices, channel mask and table size; the number table and inverses
 * follow from those. ImageBytes then lays the arrays out behind the header, which keeps the offset
 * of each.
 */
#include "Anim/SkeletonWriter.h"

#include "ImageBytes.h"

#include "Anim/AnimationBuffer.h"
#include "Anim/Skeleton.h"

#include <algorithm>
#include <cstddef>

namespace Anim
{

System::TVector<std::uint8_t> WriteSkeletonImage(const SkeletonDesc& skeleton, bool swap)
{
    const System::TVector<JointDesc>& joints = skeleton.Joints;
    System::TVector<Skeleton::Joint> records;
    System::TVector<Math::Mat4> locals;
    System::TVector<Math::Mat4> models;
    ChannelMask bones;
    std::uint32_t tableCount = 0;
    for (std::size_t j = 0; j < joints.size(); ++j)
    {
        const JointDesc& joint = joints[j];
        const std::uint32_t channel = joint.Channel.value_or(static_cast<std::uint32_t>(j));
        records.push_back({joint.Number, joint.Parent, channel});
        locals.push_back(joint.BindLocal);
        // A channel beyond the mask stays in the joint's record but sets no bone bit.
        if (channel < AnimationBuffer::NumChannels)
            bones.Set(channel);
        // The table is indexed by number, so a highest number of 102 needs 103 entries.
        tableCount = std::max(tableCount, joint.Number + 1);
        // Joint 0's own matrix is never applied; a parent that is not below the joint counts as none.
        const bool chained = j > 0 && joint.Parent >= 0 && static_cast<std::size_t>(joint.Parent) < j;
        // The parent must come earlier because its model matrix is read here. In a chain 0, 1, 2,
        // joint 2 gets L(2) x L(1), as joint 0 contributes the identity.
        models.push_back(j == 0 ? Math::Mat4::Identity
                                : (chained ? joint.BindLocal * models[joint.Parent] : joint.BindLocal));
    }
    System::TVector<std::uint32_t> table(tableCount, 0);
    // Running backwards lets the lowest index win when numbers repeat: if joints 1 and 3 are both
    // number 7, entry 7 ends as 1.
    for (std::size_t j = joints.size(); j-- > 0;)
        table[joints[j].Number] = static_cast<std::uint32_t>(j);
    System::TVector<Math::Mat4> inverses;
    for (const Math::Mat4& model : models)
        inverses.push_back(model.Inversed());

    ImageBytes image(sizeof(Skeleton::Header));
    image.Set(offsetof(Skeleton::Header, NumJoints), static_cast<std::uint32_t>(joints.size()));
    image.Set(offsetof(Skeleton::Header, JointsOffset),
              image.Append(records.data(), records.size() * sizeof(Skeleton::Joint)));
    image.Set(offsetof(Skeleton::Header, BindLocalOffset),
              image.Append(locals.data(), locals.size() * sizeof(Math::Mat4)));
    // Without bind matrices both offsets keep the 0 of the zeroed header.
    if (skeleton.BindMatrices)
    {
        image.Set(offsetof(Skeleton::Header, BindModelOffset),
                  image.Append(models.data(), models.size() * sizeof(Math::Mat4)));
        image.Set(offsetof(Skeleton::Header, InverseBindOffset),
                  image.Append(inverses.data(), inverses.size() * sizeof(Math::Mat4)));
    }
    image.Set(offsetof(Skeleton::Header, JointTableCount), tableCount);
    image.Set(offsetof(Skeleton::Header, JointTableOffset),
              image.Append(table.data(), table.size() * sizeof(std::uint32_t)));
    image.Set(offsetof(Skeleton::Header, BoneBits), bones);
    return image.Finish(swap);
}

} // namespace Anim
