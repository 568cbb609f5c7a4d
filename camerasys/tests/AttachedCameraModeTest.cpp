#include "Cam/AttachedCameraMode.h"
#include "Cam/CameraData.h"
#include "Entities/Actor.h"
#include "support/CameraRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace CameraTest
{

// An actor whose tag evaluation gives a chosen matrix, remembering the tags it was asked for and the
// animation steps it took.
class TagActor : public Entities::Actor
{
    CF_DECLARE_CLASS(TagActor, Entities::Actor, 0x7E57CA03)
public:
    void EvaluateTagAfterPrepare(System::FourCC tag, Math::Mat4* out) override
    {
        AskedTags.push_back(tag);
        *out = Tag;
    }
    // Records the step without calling the base class, so the list holds exactly the updates that
    // were requested.
    void UpdateAnim(float dt) override { AnimSteps.push_back(dt); }

    Math::Mat4 Tag;
    std::vector<System::FourCC> AskedTags;
    std::vector<float> AnimSteps;
};

CF_IMPLEMENT_CLASS(TagActor, "TagActor", 1)

void TagActor::Describe(CF::ClassBuilder<TagActor>&) {}

} // namespace CameraTest

namespace
{

using CameraTest::TagActor;
using Math::Mat4;
using Math::Vec3;

// Builds a tag matrix from its axes and position. A point p transforms to position + x * p.x + y *
// p.y + z * p.z, so the expected look-at point is the position minus 100 times z.
Mat4 Frame(const Vec3& x, const Vec3& y, const Vec3& z, const Vec3& position)
{
    Mat4 m;
    m.SetVector(0, x);
    m.SetVector(1, y);
    m.SetVector(2, z);
    m.SetPosition(position);
    return m;
}

// The tolerance absorbs rounding from the sines, cosines and matrix products.
void ExpectNear(const Vec3& actual, const Vec3& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

class AttachedCameraModeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TagActor::RegClass();
        m_Mode = static_cast<Cam::AttachedCameraMode*>(Cam::AttachedCameraMode::Inst());
        m_Actor = AddActor(40);
    }
    // The mode was created by the fixture and is destroyed by it; the actors are handed to the
    // entity manager instead.
    void TearDown() override { m_Mode->Destruct(true); }

    TagActor* AddActor(System::EntityId id)
    {
        auto* actor = static_cast<TagActor*>(TagActor::Inst());
        actor->SetId(id);
        m_Rig.Manager().Register(actor, true, CF::LoadingSessionHolder(), true, 0);
        m_Rig.Manager().Flush();
        return actor;
    }

    Cam::CameraData Query()
    {
        Cam::CameraData pose;
        // The field of view passed here, 1.0, differs from the mode's own 1.4 or 0.9, so the
        // tests' FOV checks also show that the argument is ignored.
        m_Mode->GetCameraData(&pose, 1.5f, 1.0f);
        return pose;
    }

    CameraTest::CameraRig m_Rig;
    Cam::AttachedCameraMode* m_Mode = nullptr;
    TagActor* m_Actor = nullptr;
};

TEST_F(AttachedCameraModeTest, WithoutAnActorItReturnsItsStoredPose)
{
    m_Mode->SetPosition(Vec3(1, 2, 3));
    m_Mode->SetLookat(Vec3(4, 5, 6));
    m_Mode->SetUp(Vec3(0, 0, 1));
    const Cam::CameraData pose = Query();
    EXPECT_EQ(pose.Position, Vec3(1, 2, 3));
    EXPECT_EQ(pose.Lookat, Vec3(4, 5, 6));
    EXPECT_EQ(pose.Up, Vec3(0, 0, 1));
    EXPECT_EQ(pose.FOV, 1.4f);
}

TEST_F(AttachedCameraModeTest, PosesFollowTheTag)
{
    // The rolled cases turn the tag by 0.5 radians about z. Its y axis, and so the expected up
    // vector, becomes (-sin 0.5, cos 0.5, 0), about (-0.479, 0.878, 0), unless the default up
    // vector is kept.
    const float c = std::cos(0.5f);
    const float s = std::sin(0.5f);
    struct Case
    {
        const char* Name;
        Mat4 Tag;
        bool KeepUp;
        Vec3 Position;
        Vec3 Lookat;
        Vec3 Up;
    };
    const Case cases[] = {
        {"identity", Mat4::Identity, false, Vec3(0, 0, 0), Vec3(0, 0, -100), Vec3(0, 1, 0)},
        // 90 degrees about y: the tag's z axis is the world's x axis.
        {"translated and turned", Frame(Vec3(0, 0, -1), Vec3(0, 1, 0), Vec3(1, 0, 0), Vec3(5, 0, 0)), false,
         Vec3(5, 0, 0), Vec3(-95, 0, 0), Vec3(0, 1, 0)},
        {"rolled", Frame(Vec3(c, s, 0), Vec3(-s, c, 0), Vec3(0, 0, 1), Vec3(0, 2, 0)), false, Vec3(0, 2, 0),
         Vec3(0, 2, -100), Vec3(-s, c, 0)},
        {"rolled, default up kept", Frame(Vec3(c, s, 0), Vec3(-s, c, 0), Vec3(0, 0, 1), Vec3(0, 2, 0)), true,
         Vec3(0, 2, 0), Vec3(0, 2, -100), Vec3(0, 1, 0)},
    };
    // Attached once for the whole table: changing the actor's matrix is enough, since each query
    // evaluates the tag anew.
    m_Mode->AttachTo(*m_Actor, "HEAD");
    m_Mode->SetFOV(0.9f);
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.Name);
        m_Actor->Tag = test.Tag;
        m_Mode->SetKeepDefaultUpVector(test.KeepUp);
        const Cam::CameraData pose = Query();
        ExpectNear(pose.Position, test.Position);
        ExpectNear(pose.Lookat, test.Lookat);
        ExpectNear(pose.Up, test.Up);
        EXPECT_EQ(pose.FOV, 0.9f);
        // The members keep the last pose.
        ExpectNear(m_Mode->GetLookat(), test.Lookat);
    }
}

TEST_F(AttachedCameraModeTest, TagNamesGiveTheirFirstFourCharactersAndCullingGoesOff)
{
    // Culling has to be on at the start, or the check after AttachTo would prove nothing.
    ASSERT_TRUE(m_Actor->GetCullingEnabled());
    m_Mode->AttachTo(*m_Actor, "HEADX");
    EXPECT_FALSE(m_Actor->GetCullingEnabled());
    EXPECT_EQ(m_Mode->GetTag(), System::FourCC("HEAD"));
    m_Mode->AttachTo(*m_Actor, "EYE");
    // The three letters pack into the bytes 0x45, 0x59 and 0x45, and the unused top byte stays
    // zero.
    EXPECT_EQ(m_Mode->GetTag().GetValue(), 0x00455945u);
    Query();
    // Attaching twice evaluates nothing; the single query asks once, for the tag set last.
    ASSERT_EQ(m_Actor->AskedTags.size(), 1u);
    EXPECT_EQ(m_Actor->AskedTags[0], System::FourCC("EYE"));
    EXPECT_EQ(m_Mode->GetAttachedActor(), 40u);
}

TEST_F(AttachedCameraModeTest, AnActorOutsideTheViewIsAnimatedFirst)
{
    m_Mode->AttachTo(*m_Actor, "HEAD");
    m_Actor->SetInView(false);
    Query();
    // A step of zero poses the actor without advancing its animation.
    EXPECT_EQ(m_Actor->AnimSteps, std::vector<float>{0.0f});
    m_Actor->SetInView(true);
    Query();
    // Still one entry: the query with the actor in view added no step.
    EXPECT_EQ(m_Actor->AnimSteps.size(), 1u);
}

TEST_F(AttachedCameraModeTest, AReleasedActorOrItsIdOnAnotherEntityLeavesTheLastPose)
{
    m_Mode->AttachTo(*m_Actor, "HEAD");
    m_Actor->Tag = Frame(Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1), Vec3(7, 8, 9));
    ExpectNear(Query().Position, Vec3(7, 8, 9));

    m_Rig.Manager().Release(40, false);
    m_Rig.Manager().Flush();
    // The id no longer leads to an actor, so the query returns the pose stored by the previous
    // one.
    ExpectNear(Query().Position, Vec3(7, 8, 9));
    ExpectNear(Query().Lookat, Vec3(7, 8, -91));

    // A plain entity under the same id is no actor.
    m_Rig.Add(40, "plain");
    m_Rig.Manager().Flush();
    // The entity is found this time but fails the cast to an actor, which also leaves the pose
    // alone.
    ExpectNear(Query().Position, Vec3(7, 8, 9));

    // A new actor under the id is followed again.
    m_Rig.Manager().Release(40, false);
    m_Rig.Manager().Flush();
    TagActor* next = AddActor(40);
    next->Tag = Frame(Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1), Vec3(-1, 0, 0));
    // Following resumes without another AttachTo, because the mode kept the id and the tag.
    ExpectNear(Query().Position, Vec3(-1, 0, 0));
}

TEST_F(AttachedCameraModeTest, ACopyHasThePropertiesButNoActorAndCopyFromCopiesNothing)
{
    m_Mode->AttachTo(*m_Actor, "HEAD");
    m_Mode->SetKeepDefaultUpVector(true);
    m_Mode->SetPosition(Vec3(3, 3, 3));
    auto* copy = static_cast<Cam::AttachedCameraMode*>(m_Mode->Clone());
    EXPECT_TRUE(copy->GetKeepDefaultUpVector());
    EXPECT_EQ(copy->GetPosition(), Vec3(3, 3, 3));
    // An actor id of 0 makes the copy return its stored pose without looking anything up.
    EXPECT_EQ(copy->GetAttachedActor(), 0u);
    Cam::CameraData pose;
    copy->GetCameraData(&pose, 1.0f, 1.0f);
    EXPECT_EQ(pose.Position, Vec3(3, 3, 3));
    // Neither the copy nor the original has evaluated the tag: the copy has no actor, and the
    // original was never queried.
    EXPECT_TRUE(m_Actor->AskedTags.empty());

    auto* other = static_cast<Cam::AttachedCameraMode*>(Cam::AttachedCameraMode::Inst());
    other->CopyFrom(*m_Mode);
    EXPECT_FALSE(other->GetKeepDefaultUpVector());
    // The target keeps the defaults of a new mode, although the source held (3, 3, 3).
    EXPECT_EQ(other->GetPosition(), Vec3(0, 0, 100));
    other->Destruct(true);
    copy->Destruct(true);
}

} // namespace
