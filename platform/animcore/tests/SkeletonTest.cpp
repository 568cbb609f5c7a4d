/*
 * Checks the skeleton image: what the writer puts into it, what Initialize refuses, how its byte
 * order is turned, and how joint matrices are chained. The tests build on FourJoints, which
 * ReadySkeleton turns into a usable skeleton, while InPlaceImage lets a test call Initialize on
 * bytes it has cut, patched or swapped. An image in the other byte order must be accepted by
 * Initialize first and then turned by ReverseEndianness before it is ready. The matrix tests
 * compare EvaluateJoint with products written out by hand.
 */
#include "Anim/Skeleton.h"
#include "Anim/SkeletonWriter.h"
#include "TestSupport/LogCapture.h"
#include "support/AnimTestKit.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>

using namespace AnimTest;
using Anim::Skeleton;

namespace
{

// Four joints in a chain; joint 2 plays channel 9, joint 3 is not animated.
Anim::SkeletonDesc FourJoints()
{
    Anim::SkeletonDesc desc = ChainSkeleton(4);
    // A channel that differs from the joint's index, so that code mixing up the two gives a wrong
    // pose.
    desc.Joints[2].Channel = 9;
    desc.Joints[3].Channel = Skeleton::NotAnimated;
    // Far from identity, so that it would show in the result if joint 0's bind pose were applied.
    desc.Joints[0].BindLocal = Math::Mat4(Math::Mat3::Identity, Math::Vec3(5, 5, 5)); // never applied
    return desc;
}

Anim::AnimationBuffer Posed()
{
    Anim::AnimationBuffer buffer;
    buffer.Clear();
    buffer.GetQuats()[1] = Math::Quat::FromAxisAngle(Math::Vec3(1, 0, 0), 0.4f);
    // The value and its bit are set separately; the bit marks the channel as present in the pose.
    buffer.GetQuatsBitField().Set(1);
    // Channel 9 drives joint 2.
    buffer.GetTrans()[9] = Math::Vec3(0.5f, 0, 0);
    buffer.GetTransBitField().Set(9);
    // Must leave no trace: it would turn joint 3 only if the joint's index were taken for a
    // channel.
    buffer.GetQuats()[3] = Math::Quat::FromAxisAngle(Math::Vec3(0, 1, 0), 1.0f); // joint 3 is not animated
    buffer.GetQuatsBitField().Set(3);
    return buffer;
}

std::uint32_t WordOf(const System::TVector<std::uint8_t>& bytes, std::size_t at)
{
    std::uint32_t word;
    // Copied byte by byte, so the offset needs no alignment. The word is read in this machine's
    // order, and four bytes must remain from the offset on.
    std::memcpy(&word, &bytes[at], 4);
    return word;
}

// A turn together with a move, so that a product taken in the wrong order gives a different
// matrix.
const Math::Mat4 SkeletonWorld(Math::Mat3::FromQuat(Math::Quat::FromAxisAngle(Math::Vec3(0, 1, 0), 0.3f)),
                               Math::Vec3(10, 0, -2));

} // namespace

TEST(Skeleton, TheWrittenImageReadsBack)
{
    ReadySkeleton ready(FourJoints());
    const Skeleton& skeleton = ready.Get();
    ASSERT_TRUE(skeleton.IsReady());
    ASSERT_EQ(skeleton.GetNumJoints(), 4u);
    EXPECT_EQ(skeleton.GetParent(0), -1);
    EXPECT_EQ(skeleton.GetParent(3), 2);
    // Joint numbers are not indices: the chain numbers its joints from 100, so joint 1 is 101.
    EXPECT_EQ(skeleton.GetJoint(1).Number, 101u);
    EXPECT_EQ(skeleton.GetChannel(1), 1u);
    EXPECT_EQ(skeleton.GetChannel(2), 9u);
    EXPECT_EQ(skeleton.GetChannel(3), Skeleton::NotAnimated);
    EXPECT_TRUE(Near(skeleton.GetBindPoseLocal(2), FourJoints().Joints[2].BindLocal, 0.0f));
    // The joint table runs to the highest number; numbers no joint has name joint 0.
    EXPECT_EQ(skeleton.GetJointTableCount(), 104u);
    EXPECT_EQ(skeleton.GetJointIndex(102), 2);
    EXPECT_EQ(skeleton.GetJointIndex(50), 0);
    // 104 is the first number past the table and gives -1, while the unused 50 within the table
    // gives 0. Callers have to expect both answers.
    EXPECT_EQ(skeleton.GetJointIndex(104), -1);
    const Anim::ChannelMask& bones = skeleton.GetBoneBitField();
    // Twelve channels take in 9 and the gaps around it. Bit 3 must be clear, because joint 3 plays
    // no channel.
    for (unsigned c = 0; c < 12; ++c)
        EXPECT_EQ(bones.IsSet(c), c == 0 || c == 1 || c == 9) << c;
    // Model matrices chain the bind poses down to joint 0, whose own is left out; the inverses undo them.
    ASSERT_NE(skeleton.GetBindPoseModel(), nullptr);
    ASSERT_NE(skeleton.GetInverseBindPose(), nullptr);
    const Anim::SkeletonDesc desc = FourJoints();
    EXPECT_TRUE(Near(skeleton.GetBindPoseModel()[0], Math::Mat4::Identity, 0.0f));
    // The child's matrix stands on the left and its ancestors follow to the right, down to joint
    // 1.
    EXPECT_TRUE(Near(skeleton.GetBindPoseModel()[3],
                     desc.Joints[3].BindLocal * desc.Joints[2].BindLocal * desc.Joints[1].BindLocal));
    for (unsigned j = 0; j < 4; ++j)
        EXPECT_TRUE(
            Near(skeleton.GetInverseBindPose()[j] * skeleton.GetBindPoseModel()[j], Math::Mat4::Identity));

    Anim::SkeletonDesc bare = FourJoints();
    // Without the bind matrices in the image both getters return null, so their callers must check
    // before indexing.
    bare.BindMatrices = false;
    ReadySkeleton without(bare);
    EXPECT_EQ(without.Get().GetBindPoseModel(), nullptr);
    EXPECT_EQ(without.Get().GetInverseBindPose(), nullptr);
}

TEST(Skeleton, EvaluateJointChainsThePoseDownToTheRoot)
{
    const Anim::SkeletonDesc desc = FourJoints();
    ReadySkeleton ready(desc);
    const Anim::AnimationBuffer buffer = Posed();
    // A joint's local matrix is its channel's matrix times its bind pose. Joint 2 reads channel 9,
    // and joint 3 has its bind pose alone.
    const Math::Mat4 l1 = buffer.GetMatrixFor(1) * desc.Joints[1].BindLocal;
    const Math::Mat4 l2 = buffer.GetMatrixFor(9) * desc.Joints[2].BindLocal;
    const Math::Mat4 l3 = desc.Joints[3].BindLocal;
    struct Case
    {
        std::uint32_t Number;
        Math::Mat4 Model;
    };
    // Number 7 lies within the table but belongs to no joint, and 900 lies past its end; both are
    // expected to give the placement itself, like joint 0.
    const Case cases[] = {{100, Math::Mat4::Identity},
                          {101, l1},
                          {102, l2 * l1},
                          {103, l3 * l2 * l1},
                          {7, Math::Mat4::Identity},
                          {900, Math::Mat4::Identity}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Number);
        Math::Mat4 out, cache;
        ready.Get().EvaluateJoint(c.Number, &buffer, SkeletonWorld, &out, &cache);
        // The cache receives the matrix in model space, before the placement is applied.
        EXPECT_TRUE(Near(cache, c.Model));
        EXPECT_TRUE(Near(out, c.Model * SkeletonWorld));
    }
    Math::Mat4 bind;
    // A null buffer gives the bind pose, and the cache may be null when the model matrix is not
    // wanted.
    ready.Get().EvaluateJoint(103, nullptr, SkeletonWorld, &bind, nullptr);
    EXPECT_TRUE(Near(bind, l3 * desc.Joints[2].BindLocal * desc.Joints[1].BindLocal * SkeletonWorld));
}

TEST(Skeleton, TagsAgreeBeforeAndAfterTheRenderersPrepare)
{
    ReadySkeleton ready(FourJoints());
    const Skeleton& skeleton = ready.Get();
    const Anim::AnimationBuffer posed = Posed();
    const Math::Mat4 tag(Math::Mat3::FromQuat(Math::Quat::FromAxisAngle(Math::Vec3(0, 0, 1), 0.2f)),
                         Math::Vec3(0, 0.3f, 0));
    // The cast gives both list elements the same pointer type, without which the list's type could
    // not be deduced.
    for (const Anim::AnimationBuffer* buffer : {&posed, static_cast<const Anim::AnimationBuffer*>(nullptr)})
    {
        SCOPED_TRACE(buffer ? "posed" : "bind pose");
        // What the mesh instance does: transform 0 is the placement, each joint its channel's matrix times
        // its bind pose (the bind pose alone unanimated), then each joint times its parent, then the
        // inverses.
        Math::Mat4 transforms[4];
        // Joint 0's own bind pose is left out here too, in line with EvaluateJoint.
        transforms[0] = SkeletonWorld;
        for (unsigned j = 1; j < 4; ++j)
        {
            const std::uint32_t channel = skeleton.GetChannel(j);
            transforms[j] = skeleton.GetBindPoseLocal(j);
            if (buffer && channel != Skeleton::NotAnimated)
                transforms[j] = buffer->GetMatrixFor(channel) * transforms[j];
        }
        // Runs upwards in place and relies on each parent having a lower index than its child, so
        // that the parent is already finished. Initialize refuses images that break this.
        for (unsigned j = 1; j < 4; ++j)
            transforms[j] = transforms[j] * transforms[skeleton.GetParent(j)];
        for (unsigned j = 0; j < 4; ++j)
        {
            Math::Mat4 before;
            skeleton.EvaluateJoint(100 + j, buffer, SkeletonWorld, &before, nullptr);
            EXPECT_TRUE(Near(before, transforms[j])) << j;
            const Math::Mat4 skinning = skeleton.GetInverseBindPose()[j] * transforms[j];
            // The skinning matrix has the inverse bind pose in it, so multiplying by the model
            // bind pose gives the joint's transform back. A tag placed either way must land in the
            // same spot.
            EXPECT_TRUE(Near(tag * before, tag * (skeleton.GetBindPoseModel()[j] * skinning))) << j;
            // Unanimated, a skinned vertex lands where the model put it.
            if (!buffer)
            {
                // In the bind pose the inverse and the chained matrices cancel, which leaves the
                // placement alone.
                EXPECT_TRUE(Near(skinning, SkeletonWorld)) << j;
            }
        }
    }
}

TEST(Skeleton, EveryTruncationIsRefused)
{
    for (bool swap : {false, true})
    {
        const System::TVector<std::uint8_t> bytes = Anim::WriteSkeletonImage(FourJoints(), swap);
        // Tries each length from nothing to one byte short of the whole image.
        for (std::size_t size = 0; size < bytes.size(); ++size)
        {
            SCOPED_TRACE(size);
            InPlaceImage image(bytes, size);
            TestSupport::LogCapture log;
            EXPECT_FALSE(image.AsSkeleton().Initialize(swap, image.Size()));
            EXPECT_EQ(log.Count("ERROR> Skeleton image refused: "), 1);
            // A shorter image does not hold the whole header, so only Initialize is tried on it.
            if (size >= sizeof(Skeleton::Header))
            {
                const System::TVector<std::uint8_t> before(image.Data(), image.Data() + size);
                image.AsSkeleton().ReverseEndianness(); // does nothing to a refused image
                EXPECT_EQ(std::memcmp(image.Data(), before.data(), size), 0);
            }
        }
        // The whole image is accepted, so the refusals above came from the missing bytes and
        // nothing else.
        InPlaceImage image(bytes);
        EXPECT_TRUE(image.AsSkeleton().Initialize(swap, image.Size()));
    }
}

TEST(Skeleton, EachRefusedFieldIsNamed)
{
    using Header = Skeleton::Header;
    const System::TVector<std::uint8_t> good = Anim::WriteSkeletonImage(FourJoints(), false);
    // Where the joint table starts, read from an undamaged image. The last case uses it as an
    // offset into images written from the same description.
    const std::uint32_t table = WordOf(good, offsetof(Header, JointTableOffset));
    // Damage changes the description before the image is written, Patch the bytes afterwards, for
    // values that the writer works out itself. Each case uses one and passes a function that does
    // nothing for the other.
    struct Case
    {
        const char* Reason;
        std::function<void(Anim::SkeletonDesc&)> Damage;
        std::function<void(System::TVector<std::uint8_t>&)> Patch;
    };
    const auto none = [](Anim::SkeletonDesc&) {};
    const auto keep = [](System::TVector<std::uint8_t>&) {};
    // Some values sit right at a limit: 257 joints, channel 256, and table entry 4 where the last
    // joint is 3. A count of 0x40000000 entries at 4 bytes each makes 2^32 bytes, which 32-bit
    // arithmetic would wrap to 0 and so let through.
    const Case cases[] = {
        {"no joints", none, [](auto& b) { PutWord(b, offsetof(Header, NumJoints), 0); }},
        {"more than 256 joints", none, [](auto& b) { PutWord(b, offsetof(Header, NumJoints), 257); }},
        {"the joints lie outside the image", none,
         [&](auto& b) { PutWord(b, offsetof(Header, JointsOffset), static_cast<std::uint32_t>(b.size())); }},
        {"the joints overlap the header", none,
         [](auto& b) { PutWord(b, offsetof(Header, JointsOffset), 16); }},
        {"the bind-pose matrices are misaligned", none,
         [](auto& b) {
             // Two bytes further on, the offset is no longer a multiple of 4.
             PutWord(b, offsetof(Header, BindLocalOffset), WordOf(b, offsetof(Header, BindLocalOffset)) + 2);
         }},
        {"the model matrices overlap the inverse matrices", none,
         [](auto& b) {
             // 64 bytes is the room of one matrix of 16 floats, while four joints need four, so
             // the table runs on into the inverse matrices.
             PutWord(b, offsetof(Header, BindModelOffset),
                     WordOf(b, offsetof(Header, InverseBindOffset)) - 64);
         }},
        {"the joint-table entries lie outside the image", none,
         [](auto& b) { PutWord(b, offsetof(Header, JointTableCount), 0x40000000); }},
        {"joint 0 has a parent", [](Anim::SkeletonDesc& d) { d.Joints[0].Parent = 0; }, keep},
        {"a joint's parent is not below it", [](Anim::SkeletonDesc& d) { d.Joints[2].Parent = 2; }, keep},
        {"a joint's parent is not below it", [](Anim::SkeletonDesc& d) { d.Joints[3].Parent = -1; }, keep},
        {"a channel past 255", [](Anim::SkeletonDesc& d) { d.Joints[1].Channel = 256; }, keep},
        {"a channel past 255", [](Anim::SkeletonDesc& d) { d.Joints[1].Channel = 0xFFFFFFFE; }, keep},
        {"a joint-table entry past the joints", none, [&](auto& b) { PutWord(b, table + 4 * 101, 4); }},
    };
    for (bool swap : {false, true})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << c.Reason << (swap ? ", swapped" : ""));
            Anim::SkeletonDesc desc = FourJoints();
            c.Damage(desc);
            // Written in this machine's order, since the patches read and write native words.
            System::TVector<std::uint8_t> bytes = Anim::WriteSkeletonImage(desc, false);
            c.Patch(bytes);
            // Swapped only after the patch. Turning each four bytes is enough because the image
            // consists of 32-bit words throughout.
            if (swap)
                for (std::size_t at = 0; at < bytes.size(); at += 4)
                    PutWord(bytes, at, __builtin_bswap32(WordOf(bytes, at)));
            InPlaceImage image(bytes);
            TestSupport::LogCapture log;
            EXPECT_FALSE(image.AsSkeleton().Initialize(swap, image.Size()));
            EXPECT_TRUE(log.Contains(std::string("ERROR> Skeleton image refused: ") + c.Reason + "\n"))
                << log.Text();
        }
}

TEST(Skeleton, ASwappedImageTurnsToThisMachinesOrder)
{
    const System::TVector<std::uint8_t> native = Anim::WriteSkeletonImage(FourJoints(), false);
    InPlaceImage image(Anim::WriteSkeletonImage(FourJoints(), true));
    ASSERT_EQ(image.Size(), native.size());
    Skeleton& skeleton = image.AsSkeleton();
    {
        TestSupport::LogCapture log;
        // In the wrong order the image is refused, but it can still be accepted below once the
        // right order is given.
        EXPECT_FALSE(skeleton.Initialize(false, image.Size())); // read in the wrong order
    }
    skeleton.ReverseEndianness(); // not accepted: nothing happens
    ASSERT_TRUE(skeleton.Initialize(true, image.Size()));
    // Accepted is not yet ready: the words are still in the other order.
    EXPECT_FALSE(skeleton.IsReady());
    skeleton.ReverseEndianness();
    ASSERT_TRUE(skeleton.IsReady());
    // Every word past the state word is the native one.
    EXPECT_EQ(std::memcmp(image.Data() + 4, native.data() + 4, native.size() - 4), 0);
    EXPECT_EQ(skeleton.GetJointIndex(103), 3);
    // Turning it over again gives the other order back.
    skeleton.ReverseEndianness();
    // In the other order the skeleton counts as not ready, until one more turn brings it back.
    EXPECT_FALSE(skeleton.IsReady());
    skeleton.ReverseEndianness();
    EXPECT_TRUE(skeleton.IsReady());
}
