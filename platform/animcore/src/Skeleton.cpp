/*
 * Accepts a skeleton image in place and then answers queries from it: the object is the image's
 * header, and its arrays are reached through byte offsets from it. Initialize must succeed first,
 * in either byte order, and records the outcome in the state word. An image in the other order
 * must then pass through ReverseEndianness before the getters can be used. EvaluateJoint builds on
 * them, going from a joint number through the table to a model-space matrix.
 */
#include "Anim/Skeleton.h"

#include "ImageWords.h"
#include "PoseMath.h"

#include "System/Failure.h"
#include "System/Log.h"

#include <cstddef>

namespace Anim
{

namespace
{

// Returns false so that a check can log and fail in one statement.
bool Refuse(const char* why)
{
    Tprintf("ERROR> Skeleton image refused: %s\n", why);
    return false;
}

struct Layout
{
    std::uint32_t NumJoints;
    System::TVector<ImageArray> Arrays;
};

// The arrays the header names, read in the byte order asked.
Layout ReadLayout(const void* image, bool swap)
{
    const auto word = [&](std::size_t offset) { return WordAt(image, offset, swap); };
    // Held in 64 bits so that the byte counts below cannot wrap before CheckArrays compares them
    // with the image size.
    const std::uint64_t joints = word(offsetof(Skeleton::Header, NumJoints));
    const std::uint64_t matrices = joints * sizeof(Math::Mat4);
    Layout layout{static_cast<std::uint32_t>(joints), {}};
    layout.Arrays.push_back(
        {"joints", word(offsetof(Skeleton::Header, JointsOffset)), joints * sizeof(Skeleton::Joint)});
    layout.Arrays.push_back(
        {"bind-pose matrices", word(offsetof(Skeleton::Header, BindLocalOffset)), matrices});
    // A zero offset means the image has no such matrices. They are then left out of the layout, so
    // they are neither checked nor turned over; the joint table goes by its count instead.
    if (const std::uint32_t model = word(offsetof(Skeleton::Header, BindModelOffset)))
        layout.Arrays.push_back({"model matrices", model, matrices});
    if (const std::uint32_t inverse = word(offsetof(Skeleton::Header, InverseBindOffset)))
        layout.Arrays.push_back({"inverse matrices", inverse, matrices});
    if (const std::uint64_t entries = word(offsetof(Skeleton::Header, JointTableCount)))
        layout.Arrays.push_back(
            {"joint-table entries", word(offsetof(Skeleton::Header, JointTableOffset)), entries * 4});
    return layout;
}

} // namespace

bool Skeleton::Initialize(bool swap, std::size_t size)
{
    // Must come first: in a shorter image even the state word could lie outside.
    if (size < sizeof(Header))
        return Refuse("the image is shorter than its header");
    // Cleared before the checks, so a refused image stays unchecked: IsReady is false and
    // ReverseEndianness leaves it alone.
    m_Header.State = ImageUnchecked;
    const Layout layout = ReadLayout(this, swap);
    if (layout.NumJoints == 0)
        return Refuse("no joints");
    if (layout.NumJoints > MaxJoints)
        return Refuse("more than 256 joints");
    const System::TString arrays = CheckArrays(layout.Arrays, sizeof(Header), size);
    if (!arrays.empty())
        return Refuse(arrays.c_str());

    // The joint records may be read from here on because CheckArrays has placed them inside the
    // image.
    const std::size_t joints = WordAt(this, offsetof(Header, JointsOffset), swap);
    for (std::uint32_t j = 0; j < layout.NumJoints; ++j)
    {
        const std::size_t record = joints + j * sizeof(Joint);
        const auto parent = static_cast<std::int32_t>(WordAt(this, record + offsetof(Joint, Parent), swap));
        const std::uint32_t channel = WordAt(this, record + offsetof(Joint, Channel), swap);
        if (j == 0 && parent != -1)
            return Refuse("joint 0 has a parent");
        // Requiring a lower index rules out cycles, so JointModelMatrix's walk up the parents must
        // reach joint 0.
        if (j > 0 && (parent < 0 || static_cast<std::uint32_t>(parent) >= j))
            return Refuse("a joint's parent is not below it");
        // NotAnimated is let through although it is no buffer index: JointModelMatrix tests for it
        // and uses the bind pose alone.
        if (channel >= AnimationBuffer::NumChannels && channel != NotAnimated)
            return Refuse("a channel past 255");
    }
    // Without entries the offset was not checked, but then the loop does not read through it
    // either.
    const std::size_t table = WordAt(this, offsetof(Header, JointTableOffset), swap);
    const std::uint32_t entries = WordAt(this, offsetof(Header, JointTableCount), swap);
    for (std::uint32_t i = 0; i < entries; ++i)
        if (WordAt(this, table + 4 * std::size_t(i), swap) >= layout.NumJoints)
            return Refuse("a joint-table entry past the joints");
    // Swapped means accepted but not yet usable, as IsReady is true for ImageReady only.
    m_Header.State = swap ? ImageSwapped : ImageReady;
    return true;
}

void Skeleton::ReverseEndianness()
{
    if (m_Header.State != ImageReady && m_Header.State != ImageSwapped)
        return;
    const bool swapped = m_Header.State == ImageSwapped;
    // The arrays go first, while the header's offsets and counts can still be read in the order
    // named by the state.
    for (const ImageArray& array : ReadLayout(this, swapped).Arrays)
        SwapWords(this, array.Offset, array.Bytes / 4);
    // The state word stays in this machine's order.
    SwapWords(this, sizeof(std::uint32_t), sizeof(Header) / 4 - 1);
    m_Header.State = swapped ? ImageReady : ImageSwapped;
}

bool Skeleton::IsReady() const
{
    return m_Header.State == ImageReady;
}

const Skeleton::Joint& Skeleton::GetJoint(unsigned index) const
{
    VORN_ASSERT(IsReady() && index < m_Header.NumJoints);
    return At<Joint>(m_Header.JointsOffset)[index];
}

const Math::Mat4& Skeleton::GetBindPoseLocal(unsigned index) const
{
    VORN_ASSERT(IsReady() && index < m_Header.NumJoints);
    return At<Math::Mat4>(m_Header.BindLocalOffset)[index];
}

const Math::Mat4* Skeleton::GetBindPoseModel() const
{
    VORN_ASSERT(IsReady());
    return m_Header.BindModelOffset ? At<Math::Mat4>(m_Header.BindModelOffset) : nullptr;
}

const Math::Mat4* Skeleton::GetInverseBindPose() const
{
    VORN_ASSERT(IsReady());
    return m_Header.InverseBindOffset ? At<Math::Mat4>(m_Header.InverseBindOffset) : nullptr;
}

int Skeleton::GetJointIndex(std::uint32_t number) const
{
    VORN_ASSERT(IsReady());
    // A number past the table is an ordinary case, answered with -1.
    if (number >= m_Header.JointTableCount)
        return -1;
    return static_cast<int>(At<std::uint32_t>(m_Header.JointTableOffset)[number]);
}

void Skeleton::EvaluateJoint(std::uint32_t number, const AnimationBuffer* buffer, const Math::Mat4& world,
                             Math::Mat4* out, Math::Mat4* cache) const
{
    VORN_ASSERT(out && "EvaluateJoint writes its result");
    const int index = GetJointIndex(number);
    // An unknown number counts as the identity, so out receives world itself. The cache gets the
    // matrix before world is applied.
    const Math::Mat4 model =
        index < 0 ? Math::Mat4::Identity : JointModelMatrix(*this, static_cast<unsigned>(index), buffer);
    if (cache)
        *cache = model;
    if (out)
        *out = model * world;
}

} // namespace Anim
