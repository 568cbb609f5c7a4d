/*
 * Writes joint limits and chains into a binary image and has Initialize check that image where it
 * lies in memory, in the machine's byte order and in the swapped one. A good image must read back
 * as it was described; a cut or damaged one must be refused with its reason in the log. A swapped
 * image passes Initialize first and can be read only after ReverseEndianness.
 */
#include "Anim/AnimConstraints.h"
#include "Anim/ConstraintsWriter.h"
#include "TestSupport/LogCapture.h"
#include "support/AnimTestKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <functional>

using namespace AnimTest;
using Anim::AnimConstraints;

namespace
{

// The third joint is locked, with equal limits of 0, and that still counts as a range. Chains 0
// and 1 stay empty, and chain 3 shows that chains are numbered apart from the three joints.
Anim::ConstraintsDesc ThreeJoints()
{
    Anim::ConstraintsDesc desc;
    desc.Joints = {{{-0.1f, -0.2f, -0.3f}, {0.1f, 0.2f, 0.3f}},
                   {{-1.0f, 0.0f, -1.5f}, {1.0f, 0.5f, 1.5f}},
                   {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}}};
    desc.Chains[2] = {1, 2};
    desc.Chains[3] = {2};
    desc.RootOffsetMin = -4.0f;
    desc.RootOffsetMax = 6.0f;
    return desc;
}

} // namespace

TEST(Constraints, TheWrittenImageReadsBack)
{
    for (bool swap : {false, true})
    {
        SCOPED_TRACE(swap);
        InPlaceImage image(Anim::WriteConstraintsImage(ThreeJoints(), swap));
        AnimConstraints& constraints = image.AsConstraints();
        // Told the byte order and the real size, as the image can't be trusted to fit the memory
        // it came in.
        ASSERT_TRUE(constraints.Initialize(swap, image.Size()));
        if (swap)
        {
            EXPECT_FALSE(constraints.IsReady());
            // Turns the values around in place; until then the limits and offsets below would read
            // as nonsense.
            constraints.ReverseEndianness();
        }
        ASSERT_TRUE(constraints.IsReady());
        EXPECT_EQ(constraints.GetNumJoints(), 3u);
        EXPECT_EQ(constraints.GetLimits(1).Min[2], -1.5f);
        EXPECT_EQ(constraints.GetLimits(1).Max[1], 0.5f);
        EXPECT_EQ(constraints.GetChainLength(0), 0u);
        EXPECT_EQ(constraints.GetChainLength(2), 2u);
        // The chain is {1, 2}, so position 1 holds joint 2.
        EXPECT_EQ(constraints.GetChainJoint(2, 1), 2u);
        EXPECT_EQ(constraints.GetChainJoint(3, 0), 2u);
        EXPECT_EQ(constraints.GetRootOffsetMin(), -4.0f);
        EXPECT_EQ(constraints.GetRootOffsetMax(), 6.0f);
    }
}

TEST(Constraints, EveryTruncationIsRefused)
{
    for (bool swap : {false, true})
    {
        const System::TVector<std::uint8_t> bytes = Anim::WriteConstraintsImage(ThreeJoints(), swap);
        // From no bytes at all, where not even the header fits, to one byte short. Each cut must
        // give exactly one message, so checking stops at the first fault.
        for (std::size_t size = 0; size < bytes.size(); ++size)
        {
            SCOPED_TRACE(size);
            InPlaceImage image(bytes, size);
            TestSupport::LogCapture log;
            EXPECT_FALSE(image.AsConstraints().Initialize(swap, image.Size()));
            EXPECT_EQ(log.Count("ERROR> Constraints image refused: "), 1);
        }
    }
}

TEST(Constraints, EachRefusedFieldIsNamed)
{
    using Header = AnimConstraints::Header;
    // Damage changes the description before writing, for values the writer passes on; Patch
    // overwrites header words afterwards, for counts and offsets that the writer works out itself.
    struct Case
    {
        const char* Reason;
        std::function<void(Anim::ConstraintsDesc&)> Damage;
        std::function<void(System::TVector<std::uint8_t>&)> Patch;
    };
    const auto none = [](Anim::ConstraintsDesc&) {};
    const auto keep = [](System::TVector<std::uint8_t>&) {};
    const Case cases[] = {
        {"more than 256 joints", none, [](auto& b) { PutWord(b, offsetof(Header, NumJoints), 257); }},
        {"the joint limits lie outside the image", none,
         [](auto& b) { PutWord(b, offsetof(Header, NumJoints), 200); }},
        {"the joint limits overlap the header", none,
         [](auto& b) { PutWord(b, offsetof(Header, LimitsOffset), 4); }},
        {"the joint limits are misaligned", none,
         [](auto& b) { PutWord(b, offsetof(Header, LimitsOffset), 170); }},
        {"a chain longer than 8 joints", [](Anim::ConstraintsDesc& d) { d.Chains[1].assign(9, 1); }, keep},
        {"joint limits that are no range", [](Anim::ConstraintsDesc& d) { d.Joints[1].Min[0] = 2.0f; }, keep},
        {"joint limits that are no range", [](Anim::ConstraintsDesc& d) { d.Joints[2].Max[2] = NAN; }, keep},
        {"root offsets that are no range", [](Anim::ConstraintsDesc& d) { d.RootOffsetMin = 7.0f; }, keep},
        {"root offsets that are no range", [](Anim::ConstraintsDesc& d) { d.RootOffsetMax = INFINITY; },
         keep},
    };
    // The values sit close to their rules: 257 joints is one too many, offset 4 falls inside the
    // header, 170 is no multiple of 4, and nine entries exceed a chain by one though joint 1
    // exists. A minimum of 7 lies above the root's maximum of 6. The NAN and INFINITY cases show
    // that limits must be finite as well as in order.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Reason);
        Anim::ConstraintsDesc desc = ThreeJoints();
        c.Damage(desc);
        System::TVector<std::uint8_t> bytes = Anim::WriteConstraintsImage(desc, false);
        c.Patch(bytes);
        InPlaceImage image(bytes);
        TestSupport::LogCapture log;
        EXPECT_FALSE(image.AsConstraints().Initialize(false, image.Size()));
        // The line break closes the match, so the reason has to be the whole text and not just its
        // beginning.
        EXPECT_TRUE(log.Contains(std::string("ERROR> Constraints image refused: ") + c.Reason + "\n"))
            << log.Text();
    }
    // No joints at all is a model without limits.
    InPlaceImage image(Anim::WriteConstraintsImage(Anim::ConstraintsDesc(), false));
    EXPECT_TRUE(image.AsConstraints().Initialize(false, image.Size()));
}
