/*
 * Checks how a keyframed animation turns its tracks into a pose in an AnimationBuffer. Load writes
 * a described animation into a pack and reads it back through the manager, Evaluate samples it at
 * a frame, and the result is compared with the description or with maths written out here. Later
 * tests cover channel masks, the markers passed between two frames, the root's offset and motion,
 * and the memory taken by expanded rotations. Frames are passed in directly, so no leaf or clock
 * takes part.
 */
#include "Anim/AnimGroup.h"
#include "Anim/KeyframedAnimation.h"
#include "System/MemoryAllocator.h"
#include "support/AnimTestKit.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace AnimTest;
using Anim::FileFormat::TrackRotation;
using Anim::FileFormat::TrackScale;
using Anim::FileFormat::TrackTranslation;

namespace
{

// One step of a signed 16-bit number scaled to the range -1 to 1, about 0.00003. It is the
// tolerance for each component of a rotation that went through the pack.
constexpr float Step = 1.0f / 32767.0f;

Math::Quat Turn(const Math::Vec3& axis, float angle)
{
    return Math::Quat::FromAxisAngle(axis, angle);
}

// Slerp written out: along the shorter arc, by the sines of the angle.
Math::Quat HandSlerp(const Math::Quat& a, Math::Quat b, float t)
{
    float c = a.Dot(b);
    if (c < 0.0f)
    {
        // A quaternion and its negative are the same rotation, so flipping b changes only the way
        // round. With c = -0.8 the angle would be about 2.50; flipped, it is acos(0.8), about
        // 0.64.
        b = -b;
        c = -c;
    }
    // Rounding can push the dot product of two unit quaternions just over 1, where acos gives NaN.
    const float omega = std::acos(std::fmin(c, 1.0f));
    const float s0 = std::sin((1 - t) * omega) / std::sin(omega);
    const float s1 = std::sin(t * omega) / std::sin(omega);
    return Math::Quat(s0 * a.x + s1 * b.x, s0 * a.y + s1 * b.y, s0 * a.z + s1 * b.z, s0 * a.w + s1 * b.w);
}

bool NearQuat(const Math::Quat& a, Math::Quat b, float tolerance)
{
    // Compares rotations and not signs: b is moved to a's hemisphere first. The third key of
    // KeyedAnimation is written negated, so a plain comparison by component could fail on equal
    // rotations.
    if (a.Dot(b) < 0.0f)
        b = -b;
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance &&
           std::fabs(a.z - b.z) <= tolerance && std::fabs(a.w - b.w) <= tolerance;
}

class KeyframedAnimationTest : public testing::Test
{
protected:
    // Writes the animation into a pack, loads it and returns it.
    Anim::KeyframedAnimation& Load(const Anim::AnimationDesc& animation)
    {
        // EXPECT and not ASSERT, because gtest's ASSERT macros need a function that returns void.
        // The animation returned belongs to what m_Rig's manager loaded, so it is for use within
        // the test only.
        EXPECT_TRUE(m_Rig.LoadPack("test.all", {{"Group", {animation}}}));
        return *m_Rig.Manager().QueryGroup("Group", false)->Find(animation.Name)->GetAnim();
    }
    void Evaluate(Anim::KeyframedAnimation& animation, float frame)
    {
        // Cleared so that no channel stays marked from an earlier call. The same frame is then
        // passed as current and previous, which means no step is taken.
        m_Buffer.Clear();
        animation.Evaluate(&m_Buffer, AllChannels(), frame, frame, nullptr);
    }

    ManagerRig m_Rig;
    Anim::AnimationBuffer m_Buffer;
};

// Channel 3 turns (keys 0, 10, 20; the last two on opposite hemispheres) and moves; channel 5 scales.
Anim::AnimationDesc KeyedAnimation(std::uint32_t flags)
{
    Anim::AnimationDesc animation;
    animation.Name = "keyed";
    animation.NumFrames = 30;
    animation.Flags = flags;
    // The last key is negated on purpose: its dot product with the key before is negative, so the
    // span from frame 10 to 20 shows whether interpolation takes the shorter arc.
    animation.Tracks.push_back(RotationTrack(
        3, {0, 10, 20}, {Turn({1, 0, 0}, 0.3f), Turn({0, 1, 0}, 1.2f), -Turn({0.3f, 1, 0}, 1.5f)}));
    animation.Tracks.push_back(
        ValueTrack(3, TrackTranslation, {0, 10, 20}, {{1, 2, 3}, {3, 2, 1}, {0, 0, 8}}));
    // These keys lie at other frames than those of channel 3, so each track has to look up its own
    // keys.
    animation.Tracks.push_back(ValueTrack(5, TrackScale, {4, 8}, {{1, 1, 1}, {2, 3, 4}}));
    return animation;
}

} // namespace

TEST_F(KeyframedAnimationTest, KeysReadBackWithinTheSixteenBitStep)
{
    const Anim::AnimationDesc written = KeyedAnimation(Anim::FileFormat::AnimBlending);
    Anim::KeyframedAnimation& animation = Load(written);
    EXPECT_EQ(animation.GetNumFrames(), 30u);
    EXPECT_EQ(animation.GetFrameRate(), 30.0f);
    // The length is in milliseconds: 30 frames at 30 a second.
    EXPECT_EQ(animation.GetLength(), 1000.0f);
    for (int k = 0; k < 3; ++k)
    {
        SCOPED_TRACE(k);
        // Key k lies at frame 10 x k, so the key itself is expected, with nothing mixed in from
        // its neighbour.
        Evaluate(animation, 10.0f * k);
        ASSERT_TRUE(m_Buffer.GetQuatsBitField().IsSet(3));
        EXPECT_TRUE(NearQuat(m_Buffer.GetQuats()[3], written.Tracks[0].Rotations[k], Step));
        // Tolerance 0: unlike rotations, translations must come back from the pack exactly.
        EXPECT_TRUE(Near(m_Buffer.GetTrans()[3], written.Tracks[1].Values[k], 0.0f));
    }
    Evaluate(animation, 8.0f);
    EXPECT_TRUE(Near(m_Buffer.GetScales()[5], Math::Vec3(2, 3, 4), 0.0f));
}

TEST_F(KeyframedAnimationTest, MidFramesSlerpRotationsAndLerpTheRest)
{
    const Anim::AnimationDesc written = KeyedAnimation(Anim::FileFormat::AnimBlending);
    const Anim::TrackDesc& turns = written.Tracks[0];
    const Anim::TrackDesc& moves = written.Tracks[1];
    Anim::KeyframedAnimation& animation = Load(written);
    // Lower is the index of the key at or before the frame and T the fraction of the way to the
    // next. Frame 13.5 lies between keys 1 (frame 10) and 2 (frame 20), so T is 3.5 / 10 = 0.35.
    struct Case
    {
        float Frame;
        int Lower;
        float T;
    };
    // Before the first key and past the last one, the end keys hold.
    const Case cases[] = {
        {-3.0f, 0, 0.0f}, {5.0f, 0, 0.5f}, {13.5f, 1, 0.35f}, {20.0f, 2, 0.0f}, {27.0f, 2, 0.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Frame);
        Evaluate(animation, c.Frame);
        // The last key has no successor, so the index stays on it and within the three keys.
        const int upper = c.Lower < 2 ? c.Lower + 1 : c.Lower;
        // Wider than for a single key, since both ends of the span carry their own rounding error.
        // Frame 13.5 is the case where the two keys lie on opposite hemispheres.
        EXPECT_TRUE(NearQuat(m_Buffer.GetQuats()[3],
                             HandSlerp(turns.Rotations[c.Lower], turns.Rotations[upper], c.T), 4 * Step));
        const Math::Vec3 a = moves.Values[c.Lower], b = moves.Values[upper];
        EXPECT_TRUE(Near(m_Buffer.GetTrans()[3], a + (b - a) * c.T, 1e-5f));
    }
}

TEST_F(KeyframedAnimationTest, WithoutBlendingTheLowerKeyHolds)
{
    const Anim::AnimationDesc written = KeyedAnimation(0);
    Anim::KeyframedAnimation& animation = Load(written);
    EXPECT_FALSE(animation.GetBlending());
    // The key at or before the frame counts, not the nearest one: 9.99 still gives key 0 and 19.5
    // still gives key 1.
    const struct
    {
        float Frame;
        int Key;
    } cases[] = {{0.0f, 0}, {9.99f, 0}, {10.0f, 1}, {19.5f, 1}, {25.0f, 2}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.Frame);
        Evaluate(animation, c.Frame);
        EXPECT_TRUE(NearQuat(m_Buffer.GetQuats()[3], written.Tracks[0].Rotations[c.Key], Step));
        EXPECT_TRUE(Near(m_Buffer.GetTrans()[3], written.Tracks[1].Values[c.Key], 0.0f));
    }
    // The cut-scene turns blending off on a camera's animation it shares.
    animation.SetBlending(true);
    // Frame 5 is halfway from (1, 2, 3) to (3, 2, 1), so with blending on the pose moves to (2, 2,
    // 2) and no longer matches key 0.
    Evaluate(animation, 5.0f);
    EXPECT_FALSE(Near(m_Buffer.GetTrans()[3], written.Tracks[1].Values[0], 1e-3f));
}

TEST_F(KeyframedAnimationTest, OnlyTheMaskedChannelsAreWritten)
{
    Anim::KeyframedAnimation& animation = Load(KeyedAnimation(Anim::FileFormat::AnimBlending));
    Anim::ChannelMask mask;
    mask.Set(5);
    // Planted so that a write to the masked-out channel shows even if its bit stays clear.
    m_Buffer.GetTrans()[3] = Math::Vec3(9, 9, 9);
    // Called directly because the Evaluate helper passes all channels.
    animation.Evaluate(&m_Buffer, mask, 5.0f, 5.0f, nullptr);
    EXPECT_FALSE(m_Buffer.GetQuatsBitField().IsSet(3));
    EXPECT_FALSE(m_Buffer.GetTransBitField().IsSet(3));
    EXPECT_TRUE(Near(m_Buffer.GetTrans()[3], Math::Vec3(9, 9, 9), 0.0f));
    EXPECT_TRUE(m_Buffer.GetScalesBitField().IsSet(5));
}

TEST_F(KeyframedAnimationTest, MarkersPassedGoToTheEventList)
{
    Anim::AnimationDesc written = KeyedAnimation(Anim::FileFormat::AnimBlending);
    // Given out of order, with two markers at frame 5. The cases below expect them by frame, and
    // "b" before "c" as listed here.
    written.Markers = {{29.0f, "last"}, {0.0f, "first"}, {5.0f, "b"}, {5.0f, "c"}};
    Anim::KeyframedAnimation& animation = Load(written);
    struct Case
    {
        // The range runs from Previous up to but not including Frame. If Frame is the smaller, the
        // animation has wrapped: from 28 to 2 the tail gives the marker at 29, then the start
        // gives the one at 0. From 29.5 to 0 the second part is empty, so the marker at 0 waits
        // for the next step.
        float Previous, Frame;
        std::vector<const char*> Names;
    };
    const Case cases[] = {
        {0.0f, 5.0f, {"first"}},          // the marker at the previous frame counts, the one at the frame not
        {5.0f, 5.0f, {}},                 // no step, no marker
        {4.0f, 6.0f, {"b", "c"}},         // both at one frame, in file order
        {6.0f, 29.5f, {"last"}},          //
        {28.0f, 2.0f, {"last", "first"}}, // across the end: the end first
        {29.5f, 0.0f, {}},                // past the last marker, back to the start
        {0.0f, 30.0f, {"first", "b", "c", "last"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.Previous << " to " << c.Frame);
        System::TVector<Anim::AnimEvent> events;
        // Evaluate takes the current frame before the previous one, the reverse of their order in
        // Case.
        animation.Evaluate(&m_Buffer, AllChannels(), c.Frame, c.Previous, &events);
        // Fatal, so that the loop below never indexes past the expected names.
        ASSERT_EQ(events.size(), c.Names.size());
        for (std::size_t i = 0; i < events.size(); ++i)
            EXPECT_EQ(events[i].Name, c.Names[i]);
    }
}

namespace
{

// Channel 0 turns a quarter about y over 30 frames while moving along z (keys every 10 frames).
Anim::AnimationDesc TurningRoot(std::uint32_t flags)
{
    Anim::AnimationDesc animation;
    animation.Name = "turn";
    animation.NumFrames = 30;
    animation.Flags = Anim::FileFormat::AnimBlending | flags;
    System::TVector<Math::Quat> turns;
    System::TVector<Math::Vec3> moves;
    for (int k = 0; k <= 3; ++k)
    {
        // 0.5236 is about a sixth of pi, so keys 0 to 3 turn by 0, 30, 60 and 90 degrees.
        turns.push_back(Turn({0, 1, 0}, 0.5236f * k));
        moves.push_back({0.0f, 0.0f, 1.0f * k});
    }
    // The key at frame 30 gives the pose at the very end, against which a step across the end is
    // measured.
    animation.Tracks.push_back(RotationTrack(0, {0, 10, 20, 30}, turns));
    animation.Tracks.push_back(ValueTrack(0, TrackTranslation, {0, 10, 20, 30}, moves));
    // A second channel, to show that setting the root's pose aside leaves the others in the
    // buffer.
    animation.Tracks.push_back(RotationTrack(1, {0}, {Turn({1, 0, 0}, 0.2f)}));
    return animation;
}

Math::Mat4 RootPose(float frame)
{
    // The pose worked out without keys: a tenth of the keys' turn and move for each frame. At
    // frame 15 that is 0.7854 radians and z = 1.5. It matches the slerped keys because the turn
    // keeps one axis and an even pace.
    return Math::Mat4(Math::Mat3::FromQuat(Turn({0, 1, 0}, 0.05236f * frame)),
                      Math::Vec3(0, 0, 0.1f * frame));
}

} // namespace

TEST_F(KeyframedAnimationTest, WithTheOffsetOnTheRootPoseIsSetAside)
{
    Anim::KeyframedAnimation& animation = Load(TurningRoot(Anim::FileFormat::AnimOffset));
    EXPECT_TRUE(animation.GetCalculateOffset());
    Evaluate(animation, 15.0f);
    // The whole root pose goes to the offset matrix and channel 0 is left at identity; nothing may
    // be counted in both places.
    EXPECT_TRUE(Near(m_Buffer.GetOffsetMatrix(), RootPose(15.0f), 1e-3f));
    EXPECT_TRUE(Near(m_Buffer.GetMatrixFor(0), Math::Mat4::Identity, 1e-6f));
    EXPECT_TRUE(m_Buffer.GetQuatsBitField().IsSet(1));

    // With the offset off, the same pose stays in channel 0 and the offset matrix is exactly
    // identity.
    animation.SetCalculateOffset(false);
    Evaluate(animation, 15.0f);
    EXPECT_TRUE(Near(m_Buffer.GetOffsetMatrix(), Math::Mat4::Identity, 0.0f));
    EXPECT_TRUE(Near(m_Buffer.GetMatrixFor(0), RootPose(15.0f), 1e-3f));
}

TEST_F(KeyframedAnimationTest, RootMotionIsTheStepOfTheRootAndCrossesTheEndWithoutJumpingBack)
{
    Anim::KeyframedAnimation& animation = Load(TurningRoot(0));
    const auto motion = [&](float previous, float frame)
    {
        m_Buffer.Clear();
        // With these last two arguments channel 0 holds the root's step from previous to frame,
        // not its pose.
        animation.EvaluateWith(&m_Buffer, AllChannels(), frame, previous, nullptr, false, true);
        return m_Buffer.GetMatrixFor(0);
    };
    // A step is the new pose times the inverse of the old one, so step x RootPose(10) gives
    // RootPose(12).
    EXPECT_TRUE(Near(motion(10.0f, 12.0f), RootPose(12.0f) * RootPose(10.0f).Inversed(), 1e-3f));
    EXPECT_TRUE(Near(m_Buffer.GetOffsetMatrix(), Math::Mat4::Identity, 0.0f));
    // Across the end the step has two parts, read from the right: 28 to 30, then 0 to 2. Taking
    // RootPose(2) against RootPose(28) directly would carry the entity back towards the start.
    EXPECT_TRUE(Near(
        motion(28.0f, 2.0f),
        RootPose(2.0f) * RootPose(0.0f).Inversed() * RootPose(30.0f) * RootPose(28.0f).Inversed(), 1e-3f));

    // An entity moved by each step (new = step x old) ends where the root would be, once it has wrapped as
    // the walking controller wraps (to frame 0, then on) or in one step across the end.
    Math::Mat4 wrappedAtZero = motion(26.0f, 28.0f);
    // Frame 0 after 28 counts as crossing the end, so this step is the motion from 28 to 30 and
    // the last two frames are not lost.
    wrappedAtZero = motion(28.0f, 0.0f) * wrappedAtZero;
    wrappedAtZero = motion(0.0f, 2.0f) * wrappedAtZero;
    Math::Mat4 acrossTheEnd = motion(26.0f, 28.0f);
    acrossTheEnd = motion(28.0f, 2.0f) * acrossTheEnd;
    EXPECT_TRUE(Near(wrappedAtZero, acrossTheEnd, 1e-3f));
    // From 26 to 30, then 0 to 2; the inverse of RootPose(0) is left out because that pose is
    // identity.
    const Math::Mat4 expected = RootPose(2.0f) * RootPose(30.0f) * RootPose(26.0f).Inversed();
    EXPECT_TRUE(Near(acrossTheEnd, expected, 1e-3f));
    EXPECT_GT(acrossTheEnd.GetPosition().Length(), 0.4f); // on past the 0.4 it walked before the end
}

TEST_F(KeyframedAnimationTest, RotationsExpandAtFirstUseAndAFlushKeepsThePose)
{
    System::MemoryAllocator& large =
        System::MemoryAllocator::GetAllocator(System::MemoryAllocator::LargeBlocks);
    // Set before the first evaluation, which is when the rotations take their memory, so that the
    // counts below see it.
    m_Rig.Manager().SetAnimUncompressionAllocator(large);
    Anim::KeyframedAnimation& animation = Load(KeyedAnimation(Anim::FileFormat::AnimBlending));
    EXPECT_FALSE(animation.IsExpanded());
    // Read after loading, so the difference is the expansion alone.
    const std::size_t before = large.GetUsedMemory();
    Evaluate(animation, 13.0f);
    EXPECT_TRUE(animation.IsExpanded());
    // One quaternion for each of the three rotation keys; the translation and scale keys add
    // nothing.
    EXPECT_EQ(large.GetUsedMemory(), before + 3 * sizeof(Math::Quat));
    const Math::Quat turned = m_Buffer.GetQuats()[3];

    m_Rig.Manager().FlushUncompressedAnimations();
    EXPECT_FALSE(animation.IsExpanded());
    EXPECT_EQ(large.GetUsedMemory(), before);
    Evaluate(animation, 13.0f);
    // Compared without a tolerance: expanding again must give the very same rotation.
    EXPECT_EQ(m_Buffer.GetQuats()[3], turned);
    // Returns the memory of the second expansion, so that the allocator is not left with it after
    // the test.
    m_Rig.Manager().FlushUncompressedAnimations();
}
