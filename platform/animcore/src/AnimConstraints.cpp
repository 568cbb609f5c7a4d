/*
 * Checks a constraints image in place and then reads joint limits and chains straight out of it;
 * the object itself is the image. Initialize validates sizes, counts and ranges in either byte
 * order without altering the data, and records the outcome in the header's state word. An image
 * found in the other byte order must pass through ReverseEndianness before IsReady holds, and the
 * getters assert that it does.
 */
#include "Anim/AnimConstraints.h"

#include "ImageWords.h"

#include "System/Failure.h"
#include "System/Log.h"

#include <cmath>
#include <cstddef>

namespace Anim
{

namespace
{

bool Refuse(const char* why)
{
    Tprintf("ERROR> Constraints image refused: %s\n", why);
    return false;
}

// NaN and infinity fail here, while equal ends pass, so 0 to 0 is a valid range that allows no
// movement.
bool IsRange(float min, float max)
{
    return std::isfinite(min) && std::isfinite(max) && min <= max;
}

ImageArray LimitsArray(const void* image, bool swap)
{
    // Held in 64 bits so that multiplying a 32-bit count by the record size cannot wrap.
    const std::uint64_t joints = WordAt(image, offsetof(AnimConstraints::Header, NumJoints), swap);
    return {"joint limits", WordAt(image, offsetof(AnimConstraints::Header, LimitsOffset), swap),
            joints * sizeof(AnimConstraints::JointLimits)};
}

} // namespace

bool AnimConstraints::Initialize(bool swap, std::size_t size)
{
    if (size < sizeof(Header))
        return Refuse("the image is shorter than its header");
    // Set before the first check that can fail on content, so a refused image stays unchecked and
    // ReverseEndianness leaves it alone.
    m_Header.State = ImageUnchecked;
    const std::uint32_t joints = WordAt(this, offsetof(Header, NumJoints), swap);
    if (joints > MaxJoints)
        return Refuse("more than 256 joints");
    const ImageArray limits = LimitsArray(this, swap);
    // With no joints the offset is not examined, as nothing is read through it.
    if (joints > 0)
    {
        const System::TString arrays = CheckArrays({limits}, sizeof(Header), size);
        if (!arrays.empty())
            return Refuse(arrays.c_str());
    }
    for (unsigned chain = 0; chain < NumChains; ++chain)
        if (WordAt(this, offsetof(Header, ChainLengths) + 4 * chain, swap) > MaxChainLength)
            return Refuse("a chain longer than 8 joints");
    for (std::uint32_t j = 0; j < joints; ++j)
        for (unsigned axis = 0; axis < 3; ++axis)
        {
            const std::size_t record = limits.Offset + j * sizeof(JointLimits);
            if (!IsRange(FloatAt(this, record + offsetof(JointLimits, Min) + 4 * axis, swap),
                         FloatAt(this, record + offsetof(JointLimits, Max) + 4 * axis, swap)))
                return Refuse("joint limits that are no range");
        }
    if (!IsRange(FloatAt(this, offsetof(Header, RootOffsetMin), swap),
                 FloatAt(this, offsetof(Header, RootOffsetMax), swap)))
        return Refuse("root offsets that are no range");
    m_Header.State = swap ? ImageSwapped : ImageReady;
    return true;
}

void AnimConstraints::ReverseEndianness()
{
    if (m_Header.State != ImageReady && m_Header.State != ImageSwapped)
        return;
    const bool swapped = m_Header.State == ImageSwapped;
    // Offset and size must be read while the header is still in its current order; after the
    // header swap below, the same flag would decode them wrongly.
    const ImageArray limits = LimitsArray(this, swapped);
    SwapWords(this, limits.Offset, limits.Bytes / 4);
    // The state word stays in this machine's order.
    SwapWords(this, sizeof(std::uint32_t), sizeof(Header) / 4 - 1);
    m_Header.State = swapped ? ImageReady : ImageSwapped;
}

bool AnimConstraints::IsReady() const
{
    return m_Header.State == ImageReady;
}

const AnimConstraints::JointLimits& AnimConstraints::GetLimits(unsigned joint) const
{
    VORN_ASSERT(IsReady() && joint < m_Header.NumJoints);
    return reinterpret_cast<const JointLimits*>(reinterpret_cast<const unsigned char*>(this) +
                                                m_Header.LimitsOffset)[joint];
}

unsigned AnimConstraints::GetChainLength(unsigned chain) const
{
    VORN_ASSERT(IsReady() && chain < NumChains);
    return m_Header.ChainLengths[chain];
}

std::uint32_t AnimConstraints::GetChainJoint(unsigned chain, unsigned index) const
{
    VORN_ASSERT(IsReady() && chain < NumChains && index < m_Header.ChainLengths[chain]);
    return m_Header.Chains[chain][index];
}

} // namespace Anim
