/*
 * Checks the actor's own state and its attachments: the property table, model changes, cloning,
 * attachment records, and tag and material operations. Entities that are registered, released or
 * given a new parent through the manager take their place at its Flush, so the tests flush before
 * they look at the result. An attached entity is moved in two steps: Update advances the blend,
 * and the next camera pass writes the transform. Actors made directly with Inst stay outside the
 * manager, and the test ends them with Destruct.
 */
#include "CF/ClassFactory.h"
#include "CF/MetaData.h"
#include "CF/PropContainer.h"
#include "Entities/Actor.h"
#include "Entities/AnimatedActor.h"
#include "Entities/LoadStatics.h"
#include "Math/Quat.h"
#include "New3D/MaterialManager.h"
#include "New3D/MeshManager.h"
#include "support/ActorRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{

using Entities::Actor;
using EntityTest::ProbeActor;
using Math::Mat4;
using Math::Vec3;
using Strings = std::vector<std::string>;

// Compares each component within a tolerance, since positions that went through a rotation carry
// rounding errors.
void ExpectNear(const Vec3& actual, const Vec3& expected, float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Compares bytes, so the matrix must hold exactly the bits of the identity; even a -0.0 in place
// of 0.0 fails.
bool IsIdentity(const Mat4& m)
{
    return std::memcmp(&m, &Mat4::Identity, sizeof(Mat4)) == 0;
}

class ActorTest : public ::testing::Test
{
protected:
    // Gives an actor that is not registered with the manager. The caller must end it with
    // Destruct(true).
    Actor* Make() { return static_cast<Actor*>(Actor::Inst()); }

    EntityTest::ActorRig m_Rig;
};

TEST_F(ActorTest, TheClassHasItsPropertiesInOrderWithTheirDefaultsAndMeta)
{
    const CF::ClassDescriptor* desc = CF::ClassFactory::Inst().GetDescriptor(Actor::StaticClassId);
    ASSERT_NE(desc, nullptr);
    EXPECT_STREQ(desc->GetName(), "Actor");
    EXPECT_EQ(desc->GetBaseId(), 0x4B35BDA9u);
    // The list is compared in order, so moving a property in the class description fails here as
    // surely as renaming one.
    Strings names;
    for (const CF::IPropertyJoinDesc* property : Actor::GetPropertyDescriptor()->GetOrdered())
        names.push_back(property->GetName());
    EXPECT_EQ(names,
              (Strings{"Model", "ShadowModel", "ShadowReceive", "ShadowCast", "Background", "ShadowOffset",
                       "ShadowModelScale", "RenderFlags", "ModelRenderAdditionalScale"}));
    // In the order checked above, 0 and 1 are "Model" and "ShadowModel"; both must accept the same
    // kind of object.
    for (int i : {0, 1})
    {
        const CF::IPropertyJoinDesc* property = Actor::GetPropertyDescriptor()->GetOrdered()[i];
        auto* subType = static_cast<CF::MetaSubType*>(
            property->GetMeta()->FindFirstMeta(CF::MetaSubType::StaticClassId, true));
        ASSERT_NE(subType, nullptr);
        EXPECT_EQ(subType->GetSubType(), 0x079D2778u);
    }
    auto* help = static_cast<CF::MetaHelp*>(desc->FindFirstMeta(CF::MetaHelp::StaticClassId));
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->GetHelpString(), "<HTML> This is the base of all actors. An empty actor can be used "
                                     "simply to display a mesh. </HTML>");

    Actor* actor = Make();
    EXPECT_TRUE(actor->GetBackground());
    EXPECT_FALSE(actor->GetShadowCast());
    EXPECT_FALSE(actor->GetShadowReceive());
    EXPECT_EQ(actor->GetShadowModelScale(), 1.06f);
    EXPECT_EQ(actor->GetModelRenderAdditionalScale(), Vec3(1, 1, 1));
    EXPECT_EQ(actor->GetModel().GetId(), 0u);
    actor->Destruct(true);
}

TEST_F(ActorTest, TheRootTagAndTheStaticsOfTheLibrary)
{
    EXPECT_EQ(Actor::RootTag, System::FourCC("ROOT"));
    // The first character sits in the lowest byte: 'R' is 0x52, 'O' 0x4F and 'T' 0x54, which read
    // from the top give 0x544F4F52.
    EXPECT_EQ(Actor::RootTag.GetValue(), 0x544F4F52u);
    // The capture starts before both calls, so neither the first nor the repeated one may log a
    // registration.
    TestSupport::LogCapture log;
    Entities::LoadStatics();
    Entities::LoadStatics();
    EXPECT_EQ(log.Text().find("Registering"), System::TString::npos);
    CF::ClassFactory& factory = CF::ClassFactory::Inst();
    EXPECT_EQ(factory.GetClassId("AnimatedActor"), 0x610A04DFu);
    EXPECT_EQ(factory.GetClassId("Actor"), 0x4621B441u);
    EXPECT_EQ(factory.GetClassId("FSM"), 0x1E7FA1CAu);
}

// The hook counts every call, including the one that sets an empty handle on an actor without a
// model. The skinned flag must follow the current model: "hero" raises it and "rock" has to take
// it down again.
TEST_F(ActorTest, SettingAModelTakesItsBoxAndSkeletonAndAlwaysTellsTheHook)
{
    auto* probe = static_cast<ProbeActor*>(ProbeActor::Inst());
    probe->SetModel(Actor::ModelHandle());
    EXPECT_EQ(probe->ModelChanges, 1);
    probe->SetModel(System::TString("hero"));
    EXPECT_EQ(probe->ModelChanges, 2);
    ASSERT_NE(probe->GetModel().Get(), nullptr);
    EXPECT_NE(probe->GetFlags() & Actor::FlagSkinned, 0u);
    EXPECT_NE(probe->GetStaticBBox().max, Vec3(0, 0, 0));
    probe->SetModel(System::TString("rock"));
    EXPECT_EQ(probe->GetFlags() & Actor::FlagSkinned, 0u);
    probe->Destruct(true);
}

TEST_F(ActorTest, CopiesOwnSeparateInstancesAndNoAttachments)
{
    Actor* source = m_Rig.AddActor(10, "rock");
    m_Rig.Add(11, "rider");
    m_Rig.Manager().Flush();
    source->AddAttachEntity(11, Actor::RootTag, Actor::RootTag, 0.0f);

    auto* copy = static_cast<Actor*>(source->Clone());
    ASSERT_NE(copy->GetModel().Get(), nullptr);
    // Both ids are noted while the copy exists. After its end the manager is asked by id, which
    // shows that the copy took its own instance with it and left the source's alone.
    const System::EntityId copyInstance = copy->GetModel().GetId();
    const System::EntityId sourceInstance = source->GetModel().GetId();
    EXPECT_NE(copyInstance, sourceInstance);
    EXPECT_TRUE(copy->GetAttachedEntities().empty());
    copy->Destruct(true);
    EXPECT_EQ(New3D::MeshManager::Inst()->Query(copyInstance), nullptr);
    EXPECT_NE(New3D::MeshManager::Inst()->Query(sourceInstance), nullptr);
}

TEST_F(ActorTest, AttachmentRecordsFollowTheirRules)
{
    Actor* actor = m_Rig.AddActor(10, "rock");
    m_Rig.Add(30, "b");
    m_Rig.Add(20, "a");
    m_Rig.Manager().Flush();
    actor->AddAttachEntity(30, System::FourCC("GUN"), Actor::RootTag, 1.0f);
    // Entities 30 and 20 now hang on the same tag. The lookup by tag gives 20, although 30 was
    // attached first.
    actor->AddAttachEntity(20, System::FourCC("GUN"), Actor::RootTag, 0.5f);
    EXPECT_EQ(actor->GetAttachedEntity(System::FourCC("GUN")), 20u);
    // An attached entity must not also inherit its parent's transform, because the attachment
    // places it.
    EXPECT_FALSE(m_Rig.Manager().QueryEntity(20)->GetInheritTransform());

    // A half-finished blend is planted so that the next call can show the restart. Attaching 30
    // again rewrites its one record with the new tags and speed and sets the blend back to 0; the
    // number of records stays 2.
    actor->QueryAttachEntityData(30)->m_Blend = 0.5f;
    actor->AddAttachEntity(30, System::FourCC("HAND"), System::FourCC("GRIP"), 3.0f);
    ASSERT_NE(actor->GetAttachEntityData(30), nullptr);
    EXPECT_EQ(actor->GetAttachEntityData(30)->m_Tag, System::FourCC("HAND"));
    EXPECT_EQ(actor->GetAttachEntityData(30)->m_BlendSpeed, 3.0f);
    EXPECT_EQ(actor->GetAttachEntityData(30)->m_Blend, 0.0f);
    EXPECT_EQ(actor->GetAttachedEntities().size(), 2u);

    // Id 0 stands for no entity and adds no record.
    actor->AddAttachEntity(0, Actor::RootTag, Actor::RootTag, 0.0f);
    EXPECT_EQ(actor->GetAttachedEntities().size(), 2u);

    // Attaching also makes the actor the parent, and removing it clears the parent again, each
    // seen after a flush. Inheritance stays off after the removal.
    m_Rig.Manager().Flush();
    EXPECT_EQ(m_Rig.Manager().QueryEntity(20)->GetParent(), 10u);
    actor->RemoveAttachEntity(20);
    m_Rig.Manager().Flush();
    EXPECT_FALSE(actor->IsEntityAttached(20));
    EXPECT_EQ(m_Rig.Manager().QueryEntity(20)->GetParent(), 0u);
    EXPECT_FALSE(m_Rig.Manager().QueryEntity(20)->GetInheritTransform());
}

// Script strings are cut to four characters, so "GUNBARREL" becomes "GUNB". An empty string means
// different things by position: as the entity's own tag it becomes the root tag, as the actor's
// tag it becomes 0. "LH" fills only the two low bytes, 'L' 0x4C and 'H' 0x48, giving 0x484C. A
// null entity is ignored, which leaves two records.
TEST_F(ActorTest, ScriptTagsMakeTheirFourCCs)
{
    Actor* actor = m_Rig.AddActor(10, "rock");
    Entities::SceneEntity* a = m_Rig.Add(20, "a");
    Entities::SceneEntity* b = m_Rig.Add(21, "b");
    m_Rig.Manager().Flush();
    actor->luahelper_AddAttachEntity(a, "GUNBARREL", "", 0.0f);
    actor->luahelper_AddAttachEntity(b, "", "LH", 0.0f);
    actor->luahelper_AddAttachEntity(nullptr, "GUN", "", 0.0f);
    EXPECT_EQ(actor->GetAttachEntityData(20)->m_Tag, System::FourCC("GUNB"));
    EXPECT_EQ(actor->GetAttachEntityData(20)->m_AttachedTag, Actor::RootTag);
    EXPECT_EQ(actor->GetAttachEntityData(21)->m_Tag.GetValue(), 0u);
    EXPECT_EQ(actor->GetAttachEntityData(21)->m_AttachedTag.GetValue(), 0x484Cu);
    EXPECT_EQ(actor->GetAttachedEntities().size(), 2u);
}

// An attachment at the actor's root, the actor at (10, 0, 0) turned 90 degrees about y, the entity
// starting at the origin.
class AttachmentPathTest : public ActorTest
{
protected:
    // The turn lets the tests see that the rider takes over the orientation as well as the
    // position.
    void SetUp() override
    {
        m_Actor = m_Rig.AddActor(10, "rock");
        m_Camera = m_Rig.AddCamera(1);
        Mat4 place;
        place.SetRotationMat(Math::Mat3::FromQuat(Math::Quat::FromAxisAngle(Vec3(0, 1, 0), 1.5707964f)));
        place.SetPosition(Vec3(10, 0, 0));
        m_Actor->SetTransform(place);
        m_Rider = m_Rig.Add(20, "rider");
        m_Rig.Manager().Flush();
    }
    // One 100 ms update of the actor, then a camera pass (twice when asked).
    void Frame(bool twice = false)
    {
        // The update has to come first: a camera pass without one leaves the attached entity where
        // it was. A second pass in the same frame must therefore change nothing.
        m_Actor->Update(100.0f);
        for (int pass = 0; pass < (twice ? 2 : 1); ++pass)
            m_Actor->RecursCameraUpdate(*m_Camera, 0);
    }
    Vec3 RiderPosition() const { return m_Rider->GetConcatTransform().GetPosition(); }

    Actor* m_Actor = nullptr;
    Entities::Camera* m_Camera = nullptr;
    Entities::SceneEntity* m_Rider = nullptr;
};

TEST_F(AttachmentPathTest, SpeedZeroSnapsOntoTheTagAtTheFirstPassAfterAnUpdate)
{
    m_Actor->AddAttachEntity(20, Actor::RootTag, Actor::RootTag, 0.0f);
    m_Rig.Manager().Flush();
    // No update has run since the attachment, so this pass must leave the rider at the origin.
    m_Actor->RecursCameraUpdate(*m_Camera, 0);
    ExpectNear(RiderPosition(), Vec3(0, 0, 0));
    Frame();
    ExpectNear(RiderPosition(), Vec3(10, 0, 0));
    ExpectNear(m_Rider->GetConcatTransform().GetVector(2), m_Actor->GetConcatTransform().GetVector(2));
    EXPECT_EQ(m_Actor->GetAttachEntityData(20)->m_BlendSpeed, 0.0f);
}

TEST_F(AttachmentPathTest, SpeedTwoFollowsTheSquareRootCurveAndASecondPassMovesNothing)
{
    m_Actor->AddAttachEntity(20, Actor::RootTag, Actor::RootTag, 2.0f);
    m_Rig.Manager().Flush();
    for (int frame = 1; frame <= 5; ++frame)
    {
        SCOPED_TRACE(frame);
        Frame(true);
        // At speed 2, a 100 ms update adds 0.2 to the blend, and the distance covered is its
        // square root. Frame 1 gives about 0.447, so the rider is near x = 4.47; frame 5 reaches 1
        // and x = 10.
        const float covered = std::sqrt(std::min(0.2f * static_cast<float>(frame), 1.0f));
        ExpectNear(RiderPosition(), Vec3(10.0f * covered, 0, 0), 1e-3f);
    }
    ExpectNear(m_Rider->GetConcatTransform().GetVector(2), m_Actor->GetConcatTransform().GetVector(2));
    // One frame past the full blend the record has speed 0, like an entity attached without
    // blending, and the rider stays on the tag.
    Frame();
    EXPECT_EQ(m_Actor->GetAttachEntityData(20)->m_BlendSpeed, 0.0f);
    ExpectNear(RiderPosition(), Vec3(10, 0, 0));
}

TEST_F(AttachmentPathTest, ATagOfTheActorAndOfTheAttachedActorMeet)
{
    Actor* rider = m_Rig.AddActor(21, "rock");
    m_Actor->AddAttachEntity(21, System::FourCC("GUN"), System::FourCC("GUN"), 0.0f);
    m_Rig.Manager().Flush();
    Frame();
    // Both "GUN" tags sit 2 units up their models: the rider's origin lands on the actor's origin.
    ExpectNear(rider->GetConcatTransform().GetPosition(), Vec3(10, 0, 0));
    // A plain entity has no tags: its origin goes to the tag.
    m_Actor->AddAttachEntity(20, System::FourCC("GUN"), System::FourCC("GUN"), 0.0f);
    m_Rig.Manager().Flush();
    Frame();
    // The tag is 2 units up the y axis, which the actor's turn about y leaves as it is: (10, 0, 0)
    // and (0, 2, 0) give (10, 2, 0).
    ExpectNear(RiderPosition(), Vec3(10, 2, 0));
}

TEST_F(AttachmentPathTest, AQueuedEntityIsSwitchedWhenFoundAndAReleasedOneIsDropped)
{
    auto* late = static_cast<Entities::SceneEntity*>(Entities::SceneEntity::Inst());
    late->SetId(40);
    m_Rig.Manager().Register(late, true, CF::LoadingSessionHolder(), true, 0);
    m_Actor->AddAttachEntity(40, Actor::RootTag, Actor::RootTag, 0.0f);
    // The entity is still queued, so the attachment is recorded but its inheritance cannot be
    // switched off yet.
    EXPECT_TRUE(late->GetInheritTransform());
    Frame();
    // A frame that does not find the queued entity must keep the record, or the attachment would
    // be lost before the entity arrives.
    EXPECT_TRUE(m_Actor->IsEntityAttached(40));
    m_Rig.Manager().Flush();
    Frame();
    EXPECT_FALSE(late->GetInheritTransform());
    ExpectNear(late->GetConcatTransform().GetPosition(), Vec3(10, 0, 0));

    m_Rig.Manager().Release(40, false);
    m_Rig.Manager().Flush();
    // Now the entity has been released, and it is this frame that drops the record.
    Frame();
    EXPECT_FALSE(m_Actor->IsEntityAttached(40));
}

TEST_F(ActorTest, TagAndMaterialOperationsWithoutAModelChangeNothing)
{
    Actor* actor = Make();
    EXPECT_TRUE(IsIdentity(actor->GetStaticTagMatrix(System::FourCC("GUN"))));
    EXPECT_TRUE(IsIdentity(actor->GetBindPoseTagMatrix(System::FourCC("GUN"))));
    // Starts away from the identity, so the check shows that the call really writes its result
    // even without a model.
    Mat4 out;
    out.SetPosition(Vec3(1, 1, 1));
    actor->EvaluateTagAfterPrepare(System::FourCC("GUN"), &out);
    EXPECT_TRUE(IsIdentity(out));
    actor->luahelper_SetMaterialOverride("ROCK", nullptr);
    actor->luahelper_RemoveMaterialOverride("ROCK");
    actor->UpdateAnim(20.0f);
    actor->Destruct(true);
}

TEST_F(ActorTest, AMaterialOverrideSelectsByFourCharactersAndRefusesUnknownIds)
{
    Actor* actor = m_Rig.AddActor(10, "rock");
    New3D::MeshInstance* instance = actor->GetModel().Get();
    ASSERT_NE(instance, nullptr);
    const System::EntityId material =
        New3D::MaterialManager::Inst()->LoadAndInstanciateBlocking("skin", 0, 0);
    ASSERT_NE(material, 0u);
    // "ROCKY" is cut to "ROCK". The material id travels as the value of the pointer and not as an
    // address to read.
    actor->luahelper_SetMaterialOverride("ROCKY",
                                         reinterpret_cast<void*>(static_cast<std::uintptr_t>(material)));
    EXPECT_TRUE(instance->HasMaterialOverride(System::FourCC("ROCK")));
    EXPECT_EQ(instance->GetMaterialOverride(System::FourCC("ROCK"), 0), material);

    TestSupport::LogCapture log;
    // No material has this id, so the override is refused with a warning and the instance stays as
    // it was.
    actor->luahelper_SetMaterialOverride("EYES",
                                         reinterpret_cast<void*>(static_cast<std::uintptr_t>(0xDEAD00u)));
    EXPECT_FALSE(instance->HasMaterialOverride(System::FourCC("EYES")));
    EXPECT_NE(log.Text().find("WARNING> "), System::TString::npos);

    // "ROCKS" also shortens to "ROCK" and so removes the override that was set through "ROCKY".
    actor->luahelper_RemoveMaterialOverride("ROCKS");
    EXPECT_FALSE(instance->HasMaterialOverride(System::FourCC("ROCK")));
    // The test created this material instance itself, so it gives it back, after the override that
    // used it is gone.
    New3D::MaterialManager::Inst()->RemoveInstance(material);
}

} // namespace
