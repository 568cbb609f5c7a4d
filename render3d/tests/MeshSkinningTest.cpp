/*
 * Poses a three-joint skeleton through a MeshInstance and compares the matrices with ones worked
 * out by hand. The fixture links mesh, container, instance and animation buffer; from there
 * SetAnimation or SetBind writes joint-local matrices, and Prepare chains them down from transform
 * 0 and takes the bind pose off. Matrices act on row vectors: the left factor of a product applies
 * first, and the last row is the position. Tags are evaluated on the same rig, before and after
 * Prepare, and have to land on the same place either way.
 */
#include "Anim/AnimationBuffer.h"
#include "New3D/LodContainer.h"
#include "New3D/Mesh.h"
#include "New3D/MeshInstance.h"
#include "TestSupport/LogCapture.h"
#include "support/MeshRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using New3D::LodContainer;
using New3D::MeshInstance;

namespace
{

// Relies on a default constructed Mat4 being the identity, so that only the position row differs
// from it.
Math::Mat4 Translation(float x, float y, float z)
{
    Math::Mat4 matrix;
    matrix.SetPosition(Math::Vec3(x, y, z));
    return matrix;
}

void ExpectMatrix(const Math::Mat4& actual, const Math::Mat4& expected)
{
    // Compared with a tolerance because the quarter turn is built from sqrt(0.5), which a float
    // can't hold exactly.
    for (int row = 0; row < 4; ++row)
    {
        for (int col = 0; col < 4; ++col)
            EXPECT_NEAR(actual(row, col), expected(row, col), 1e-5f) << "element " << row << ", " << col;
    }
}

// The axis rows and the position of a rigid frame.
Math::Mat4 Frame(const Math::Vec3& x, const Math::Vec3& y, const Math::Vec3& z, const Math::Vec3& position)
{
    return Math::Mat4(x.x, x.y, x.z, 0, y.x, y.y, y.z, 0, z.x, z.y, z.z, 0, position.x, position.y,
                      position.z, 1);
}

// A chain of three joints: joint 1 one unit along x from the root, joint 2 turned a quarter about z
// and two units along y from joint 1. Joint numbers are their indices.
Anim::SkeletonDesc ThreeJoints()
{
    Anim::SkeletonDesc skeleton = RenderTest::ChainSkeleton(3);
    // With the axes as rows this turn sends x to y and y to -x. The turn SetUp puts in channel 1
    // runs the other way, so the two cancel and the posed joint 2 ends up with unturned axes.
    skeleton.Joints[2].BindLocal = Frame({0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 2, 0});
    return skeleton;
}

class MeshSkinningTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Container.SetNumLods(1);
        auto* mesh = new New3D::Mesh;
        mesh->SetSkeleton(m_Skeleton.Get());
        m_Container.SetLod(0, mesh);
        Math::Mat4 hand = Translation(0, 1, 0);
        m_Container.AddTag(System::FourCC("HAND"), {hand, 2});
        m_Container.AddTag(System::FourCC("ROOT"), {Translation(0, 0, 7), 0});
        // Joint 9 lies outside the table of three joints; the tag tests use it to reach the
        // fallback to the root.
        m_Container.AddTag(System::FourCC("LOST"), {Translation(3, 0, 0), 9});
        m_Instance.SetLodContainer(&m_Container);
        // Transform 0 is the root and carries the placement of the whole instance, so every
        // chained result below contains this 10 along x.
        m_Instance.SetTransform(Translation(10, 0, 0), 0);

        m_Buffer = std::make_unique<Anim::AnimationBuffer>();
        m_Buffer->Clear();
        // Channel 1 turns a quarter about z, channel 2 moves five units along z.
        const float s = std::sqrt(0.5f);
        // A value counts only when its bit is set in the matching bit field, so each write comes
        // with a Set of the same channel number.
        m_Buffer->GetQuats()[1] = Math::Quat(0, 0, s, s);
        m_Buffer->GetQuatsBitField().Set(1);
        m_Buffer->GetTrans()[2] = Math::Vec3(0, 0, 5);
        m_Buffer->GetTransBitField().Set(2);
    }

    // Members are destroyed in reverse order, so the skeleton outlives the container whose mesh
    // points at it, and the container outlives the instance.
    RenderTest::SkeletonBlock m_Skeleton{ThreeJoints()};
    LodContainer m_Container;
    MeshInstance m_Instance{0};
    std::unique_ptr<Anim::AnimationBuffer> m_Buffer;
    TestSupport::LogCapture m_Log;
};

TEST_F(MeshSkinningTest, SetAnimationWritesEachJointsPoseOverItsBindPose)
{
    // Clears the dirty bit first, so that finding it set afterwards can only be the work of
    // SetAnimation.
    m_Instance.SetFlags(m_Instance.GetFlags() & ~MeshInstance::TransformsDirty);
    m_Instance.SetAnimation(m_Buffer.get());
    EXPECT_TRUE(m_Instance.GetFlags() & MeshInstance::TransformsDirty);
    EXPECT_FALSE(m_Instance.GetFlags() & MeshInstance::AnimationHasScale);
    // The pose leaves transform 0 alone: it still holds the placement given in SetUp.
    ExpectMatrix(m_Instance.GetTransform(0), Translation(10, 0, 0));
    // The quarter turn, then the bind pose's unit along x.
    ExpectMatrix(m_Instance.GetTransform(1), Frame({0, -1, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 0}));
    // Five units along z, then the bind pose's turn and its two units along y.
    ExpectMatrix(m_Instance.GetTransform(2), Frame({0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 2, 5}));
}

TEST_F(MeshSkinningTest, PrepareChainsTheParentsAndTakesTheBindPoseOff)
{
    m_Instance.SetAnimation(m_Buffer.get());
    m_Instance.Prepare();
    EXPECT_FALSE(m_Instance.GetFlags() & MeshInstance::TransformsDirty);
    ExpectMatrix(m_Instance.GetTransform(0), Translation(10, 0, 0));
    // Posed, joint 1 stands at (11, 0, 0). Taking off its bind offset adds -1 times the turned x
    // axis (0, -1, 0), which gives (11, 1, 0).
    ExpectMatrix(m_Instance.GetTransform(1), Frame({0, -1, 0}, {1, 0, 0}, {0, 0, 1}, {11, 1, 0}));
    // The local (0, 2, 5) passes through joint 1's turn to (2, 0, 5) and lands at (13, 0, 5) with
    // unturned axes. The inverse of the bind pose, whose position is (-2, 1, 0), applies first,
    // hence (11, 1, 5).
    ExpectMatrix(m_Instance.GetTransform(2), Frame({0, -1, 0}, {1, 0, 0}, {0, 0, 1}, {11, 1, 5}));
    // A vertex at joint 2's rest place follows the joint: (1, 2, 0) goes to the posed joint.
    const Math::Vec3 moved = m_Instance.GetTransform(2).TransformPoint(Math::Vec3(1, 2, 0));
    EXPECT_NEAR(moved.x, 13.0f, 1e-5f);
    EXPECT_NEAR(moved.y, 0.0f, 1e-5f);
    EXPECT_NEAR(moved.z, 5.0f, 1e-5f);

    // Clean transforms are not combined again.
    m_Instance.Prepare();
    // A second combination would multiply matrices that already have the bind pose taken off, so
    // the cleared dirty flag has to stop it.
    ExpectMatrix(m_Instance.GetTransform(2), Frame({0, -1, 0}, {1, 0, 0}, {0, 0, 1}, {11, 1, 5}));
}

// Joint 1's scale of 2 stretches joint 2's offset (0, 2, 5) to (4, 0, 10), so the joint stands at
// (15, 0, 10); with the inverse bind position (-2, 1, 0) that is (13, 1, 10). Joint 2's own axes
// keep length 1.
TEST_F(MeshSkinningTest, APoseWithScaleMovesTheChildrenWithoutScalingTheirAxes)
{
    m_Buffer->GetScales()[1] = Math::Vec3(2, 2, 2);
    m_Buffer->GetScalesBitField().Set(1);
    m_Instance.SetAnimation(m_Buffer.get());
    EXPECT_TRUE(m_Instance.GetFlags() & MeshInstance::AnimationHasScale);
    m_Instance.Prepare();
    // Prepare consumes the scale flag together with the dirty flag.
    EXPECT_FALSE(m_Instance.GetFlags() & MeshInstance::AnimationHasScale);
    ExpectMatrix(m_Instance.GetTransform(1), Frame({0, -2, 0}, {2, 0, 0}, {0, 0, 2}, {11, 2, 0}));
    ExpectMatrix(m_Instance.GetTransform(2), Frame({0, -1, 0}, {1, 0, 0}, {0, 0, 1}, {13, 1, 10}));
}

TEST_F(MeshSkinningTest, UnanimatedJointsAndUnwrittenChannelsKeepTheBindPose)
{
    Anim::SkeletonDesc desc = ThreeJoints();
    desc.Joints[2].Channel = Anim::Skeleton::NotAnimated;
    RenderTest::SkeletonBlock skeleton(desc);
    m_Container.GetLod(0)->SetSkeleton(skeleton.Get());
    m_Buffer->GetQuatsBitField().ClearAll();
    // Channel 2 still holds a translation with its bit set, yet joint 2 must ignore it because the
    // joint itself is marked as not animated. Joint 1 has a channel, but its bit is now clear.
    m_Buffer->GetTransBitField().Set(2);
    m_Instance.SetAnimation(m_Buffer.get());
    ExpectMatrix(m_Instance.GetTransform(1), Translation(1, 0, 0));
    ExpectMatrix(m_Instance.GetTransform(2), Frame({0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 2, 0}));

    // Spoils joint 1 so that SetBind has something to restore; transform 0 must come through
    // unchanged.
    m_Instance.SetTransform(Translation(4, 4, 4), 1);
    m_Instance.SetBind();
    ExpectMatrix(m_Instance.GetTransform(0), Translation(10, 0, 0));
    ExpectMatrix(m_Instance.GetTransform(1), Translation(1, 0, 0));
}

TEST_F(MeshSkinningTest, ASingleTransformInstanceIgnoresPoses)
{
    MeshInstance single(0);
    // The flag is set before the container is attached, and the instance then has one transform
    // although the skeleton has three joints.
    single.SetFlags(MeshInstance::SingleTransform);
    single.SetLodContainer(&m_Container);
    ASSERT_EQ(single.GetNumTransforms(), 1u);
    single.SetTransform(Translation(1, 2, 3), 0);
    single.SetAnimation(m_Buffer.get());
    single.SetBind();
    // Comparing the whole flag word also shows that no scale flag was raised.
    EXPECT_EQ(single.GetFlags(), MeshInstance::SingleTransform | MeshInstance::TransformsDirty);
    single.Prepare();
    EXPECT_EQ(single.GetFlags(), MeshInstance::SingleTransform);
    ExpectMatrix(single.GetTransform(0), Translation(1, 2, 3));
}

TEST_F(MeshSkinningTest, TagMatricesFollowTheirJoints)
{
    // The static matrix is the tag's own offset, with no joint applied.
    ExpectMatrix(m_Instance.GetStaticTagMatrix(System::FourCC("HAND")), Translation(0, 1, 0));
    // Joint 2's bind pose, then joint 1's, on the left of the tag.
    ExpectMatrix(m_Instance.GetBindPoseTagMatrix(System::FourCC("HAND")),
                 Frame({0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 4, 0}));
    ExpectMatrix(m_Instance.GetBindPoseTagMatrix(System::FourCC("ROOT")), Translation(0, 0, 7));
    // Joint 9 falls back to the root, and the instance's placement of 10 along x is not part of a
    // bind pose matrix.
    ExpectMatrix(m_Instance.GetBindPoseTagMatrix(System::FourCC("LOST")), Translation(3, 0, 0));

    Math::Mat4 before;
    // Works from the buffer and the root matrix passed in, before SetAnimation has run on the
    // instance: the tag's (0, 1, 0) on the posed joint at (13, 0, 5) gives (13, 1, 5).
    m_Instance.EvaluateTagBeforePrepare(System::FourCC("HAND"), m_Buffer.get(), Translation(10, 0, 0),
                                        &before);
    ExpectMatrix(before, Translation(13, 1, 5));

    m_Instance.SetAnimation(m_Buffer.get());
    m_Instance.Prepare();
    Math::Mat4 after;
    // After Prepare the joint's transform no longer contains the bind pose, so it can't be applied
    // to the tag directly: (0, 1, 0) would go to (12, 1, 5). The bind pose has to come back in to
    // reach (13, 1, 5).
    m_Instance.EvaluateTagAfterPrepare(System::FourCC("HAND"), &after);
    ExpectMatrix(after, Translation(13, 1, 5));
    m_Instance.EvaluateTagAfterPrepare(System::FourCC("ROOT"), &after);
    ExpectMatrix(after, Translation(10, 0, 7));
    // A joint number outside the joint table is the root.
    m_Instance.EvaluateTagAfterPrepare(System::FourCC("LOST"), &after);
    ExpectMatrix(after, Translation(13, 0, 0));
}

TEST_F(MeshSkinningTest, AMissingTagIsLoggedAndSitsOnTheRoot)
{
    Math::Mat4 after;
    // An unknown tag behaves as one without an offset on the root, so the result is the instance's
    // placement. The log lists the known tags in the order SetUp added them.
    m_Instance.EvaluateTagAfterPrepare(System::FourCC("NONE"), &after);
    ExpectMatrix(after, Translation(10, 0, 0));
    EXPECT_TRUE(m_Log.Contains("Tag \"NONE\" does not exist, avaiable : \n - HAND\n - ROOT\n - LOST\n"));
}

TEST_F(MeshSkinningTest, WithoutASkeletonTagsSitOnTheInstance)
{
    // HAND still names joint 2, but without a skeleton that number has no effect and the offset
    // applies to the instance's single matrix.
    m_Container.GetLod(0)->SetSkeleton(nullptr);
    MeshInstance rigid(0);
    rigid.SetLodContainer(&m_Container);
    rigid.SetTransform(Translation(0, 5, 0), 0);
    Math::Mat4 out;
    rigid.EvaluateTagAfterPrepare(System::FourCC("HAND"), &out);
    ExpectMatrix(out, Translation(0, 6, 0));
    // The matrix passed in replaces the instance's own (0, 5, 0), so the tag lands at (2, 1, 0)
    // and not at (2, 6, 0).
    rigid.EvaluateTagBeforePrepare(System::FourCC("HAND"), m_Buffer.get(), Translation(2, 0, 0), &out);
    ExpectMatrix(out, Translation(2, 1, 0));
    ExpectMatrix(rigid.GetBindPoseTagMatrix(System::FourCC("HAND")), Translation(0, 1, 0));
}

} // namespace
