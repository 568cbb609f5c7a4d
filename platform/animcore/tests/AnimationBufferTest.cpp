/*
 * Checks the pool that lends animation buffers, the matrix a buffer builds for a channel, and the
 * quaternion product. The pool is shared by the whole program, so each test gives back what it
 * takes; otherwise later tests would start from a different depth. The matrix tests compare
 * against results worked out by a second route instead of trusting the same helper twice.
 */
#include "PoseMath.h"

#include "Anim/AnimationBuffer.h"
#include "TestSupport/LogCapture.h"
#include "support/AnimTestKit.h"

#include <gtest/gtest.h>

using Anim::AnimationBuffer;
using AnimTest::Near;

TEST(AnimationBuffer, ThePoolLendsClearedBuffersInStackOrder)
{
    AnimationBuffer* first = AnimationBuffer::PopBuffer();
    // One bit of each kind and the offset matrix are dirtied, so that the second loan shows
    // whether each was cleared.
    first->GetQuatsBitField().Set(3);
    first->GetTransBitField().Set(4);
    first->GetScalesBitField().Set(5);
    first->GetOffsetMatrix().SetPosition(Math::Vec3(1, 2, 3));
    AnimationBuffer* second = AnimationBuffer::PopBuffer();
    EXPECT_NE(first, second);
    // PushBuffer names no buffer: it takes back the latest loan, so second returns before first,
    // and the next PopBuffer lends first again.
    AnimationBuffer::PushBuffer();
    AnimationBuffer::PushBuffer();

    AnimationBuffer* again = AnimationBuffer::PopBuffer();
    EXPECT_EQ(again, first);
    EXPECT_FALSE(again->GetQuatsBitField().IsSet(3));
    EXPECT_FALSE(again->GetTransBitField().IsSet(4));
    EXPECT_FALSE(again->GetScalesBitField().IsSet(5));
    // A tolerance of zero, since a cleared matrix should be exactly the identity.
    EXPECT_TRUE(Near(again->GetOffsetMatrix(), Math::Mat4::Identity, 0.0f));
    AnimationBuffer::PushBuffer();
}

TEST(AnimationBuffer, PushingWithNothingLentLogsAndChangesNothing)
{
    TestSupport::LogCapture log;
    // Nothing may be on loan at this point, which holds only if earlier tests returned their
    // buffers.
    AnimationBuffer::PushBuffer();
    EXPECT_EQ(log.Count("ERROR> PushBuffer without a buffer lent\n"), 1);
    // Two loans after the stray push must still be different buffers, which shows that the pool's
    // place was not moved.
    AnimationBuffer* first = AnimationBuffer::PopBuffer();
    AnimationBuffer* second = AnimationBuffer::PopBuffer();
    EXPECT_NE(first, second);
    AnimationBuffer::PushBuffer();
    AnimationBuffer::PushBuffer();
}

// The matrix the renderer builds from a channel (rotation from the nine quaternion terms, position row,
// axis rows scaled), before the bind-pose factor.
static Math::Mat4 RendererMatrix(const Math::Quat* q, const Math::Vec3* t, const Math::Vec3* s)
{
    Math::Mat4 m;
    if (q)
    {
        const float x = q->x, y = q->y, z = q->z, w = q->w;
        Math::Mat3 r;
        r.Set(1 - 2 * (y * y + z * z), 2 * x * y - 2 * w * z, 2 * x * z + 2 * w * y, //
              2 * x * y + 2 * w * z, 1 - 2 * (x * x + z * z), 2 * y * z - 2 * w * x, //
              2 * x * z - 2 * w * y, 2 * y * z + 2 * w * x, 1 - 2 * (x * x + y * y));
        m.SetRotationMat(r);
    }
    // Setting the position before the scale does no harm, because the scaling below touches only
    // the three axis rows and leaves the position row as it is.
    if (t)
        m.SetPosition(*t);
    if (s)
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col)
                m(row, col) *= (*s)[row];
    return m;
}

TEST(AnimationBuffer, AChannelsMatrixIsTheRenderersBeforeTheBindPose)
{
    const Math::Quat rotation = Math::Quat::FromAxisAngle(Math::Vec3(1, 2, 3), 0.7f);
    const Math::Vec3 translation(4, -5, 6);
    const Math::Vec3 scale(2, 0.5f, 3);
    struct Case
    {
        bool Rotation, Translation, Scale;
    };
    // No part, each part alone, rotation with translation, and all three together.
    const Case cases[] = {{false, false, false}, {true, false, false}, {false, true, false},
                          {false, false, true},  {true, true, false},  {true, true, true}};
    AnimationBuffer buffer;
    for (const Case& c : cases)
    {
        // Names the failing case by its three flags, for instance 110 for rotation and translation
        // without scale.
        SCOPED_TRACE(testing::Message() << c.Rotation << c.Translation << c.Scale);
        buffer.Clear();
        // All three values are stored in every case and only the bits differ, so a part whose bit
        // is clear must be ignored even though its value is there.
        buffer.GetQuats()[7] = rotation;
        buffer.GetTrans()[7] = translation;
        buffer.GetScales()[7] = scale;
        if (c.Rotation)
            buffer.GetQuatsBitField().Set(7);
        if (c.Translation)
            buffer.GetTransBitField().Set(7);
        if (c.Scale)
            buffer.GetScalesBitField().Set(7);
        EXPECT_TRUE(Near(buffer.GetMatrixFor(7),
                         RendererMatrix(c.Rotation ? &rotation : nullptr,
                                        c.Translation ? &translation : nullptr, c.Scale ? &scale : nullptr)));
    }
}

TEST(PoseMath, TheQuaternionProductIsTheMatrixProduct)
{
    // The two axes are neither parallel nor the angles zero, so the order of the factors matters
    // and a swapped product would not match.
    const Math::Quat a = Math::Quat::FromAxisAngle(Math::Vec3(1, 0, 0), 0.4f);
    const Math::Quat b = Math::Quat::FromAxisAngle(Math::Vec3(0, 1, 1), -1.1f);
    const Math::Mat4 product(Math::Mat3::FromQuat(Anim::QuatProduct(a, b)), Math::Vec3::Zero);
    const Math::Mat4 expected = Math::Mat4(Math::Mat3::FromQuat(a), Math::Vec3::Zero) *
                                Math::Mat4(Math::Mat3::FromQuat(b), Math::Vec3::Zero);
    EXPECT_TRUE(Near(product, expected));
}
