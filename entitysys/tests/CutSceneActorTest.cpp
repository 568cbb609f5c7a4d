/*
 * Drives a scene entity that owns a cut-scene: setting its file name loads and starts the
 * cut-scene, its updates advance it, and its transform becomes the cut-scene's offset. The fixture
 * writes a small animation block and an XML document that names it, so positions can be worked out
 * by hand from time and frame. The tests follow what happens on an empty, a missing and a repeated
 * file name, on cloning and on a reset to defaults. The last test watches the class factory
 * through a callback to check the order in which LoadStatics registers four classes.
 */
#include "Anim/AnimationManager.h"
#include "CF/ClassFactory.h"
#include "Entities/CutSceneActor.h"
#include "Entities/LoadStatics.h"
#include "support/AnimTestKit.h"
#include "support/SceneRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

using Entities::CutScene;
using Entities::CutSceneActor;

// 120 frames at 30 per second: channel 0 moves along z by 0.1 a frame.
Anim::AnimationDesc Walk()
{
    System::TVector<float> keys;
    System::TVector<Math::Vec3> moves;
    // Gives twelve keys at frames 0 to 110, the last with z 11. The frames 30 and 60 used below
    // fall on keys, so z is exactly 0.1 times the frame.
    for (unsigned f = 0; f < 120; f += 10)
    {
        keys.push_back(static_cast<float>(f));
        moves.push_back(Math::Vec3(0.0f, 0.0f, 0.1f * static_cast<float>(f)));
    }
    Anim::AnimationDesc animation;
    animation.Name = "walk";
    animation.NumFrames = 120;
    animation.Flags = Anim::FileFormat::AnimBlending;
    animation.Tracks.push_back(AnimTest::ValueTrack(0, Anim::FileFormat::TrackTranslation, keys, moves));
    return animation;
}

// Relies on a new matrix being the identity, so the result is a pure translation.
Math::Mat4 PlacedAt(float x, float y, float z)
{
    Math::Mat4 matrix;
    matrix.SetPosition(Math::Vec3(x, y, z));
    return matrix;
}

class CutSceneActorTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Anims.WriteFile("block.anm", Anim::WriteAnimationFile({{"block", {Walk()}}}));
        // With a time scale of 1, a millisecond of update is a millisecond of cut-scene. The
        // actor's animation is looked up by name in the block written above.
        const std::string xml = "<CUTSCENE><NAME>intro</NAME><ANIMBLOCK>block.anm</ANIMBLOCK>"
                                "<TIMESCALE>1</TIMESCALE><ACTOR><NAME>a</NAME><TYPE>animated</TYPE>"
                                "<ANIMATION>walk</ANIMATION></ACTOR></CUTSCENE>";
        m_Anims.WriteFile("intro.xml", System::TVector<std::uint8_t>(xml.begin(), xml.end()));
    }

    static CutSceneActor* Make()
    {
        // Goes through the factory by class id, so it also depends on the class being registered.
        // Each result must be given to Release.
        return static_cast<CutSceneActor*>(CF::ClassFactory::Inst().Create(CutSceneActor::StaticClassId));
    }
    static void Release(CutSceneActor* actor) { actor->Destruct(true); }
    static Math::Vec3 ActorPosition(const CutScene& scene)
    {
        // The lookup is dereferenced unchecked, so the cut-scene must hold an actor "a", as
        // intro.xml does.
        return scene.FindActor("a")->m_Matrix.GetPosition();
    }

    EntityTest::SceneRig m_Scene;
    AnimTest::ManagerRig m_Anims;
};

TEST_F(CutSceneActorTest, AnEmptyPathLoadsNothingAndKeepsALoadedCutScenePlaying)
{
    CutSceneActor* actor = Make();
    ASSERT_NE(actor, nullptr);
    EXPECT_EQ(CF::ClassFactory::Inst().GetClassId("CutSceneActor"), CutSceneActor::StaticClassId);
    EXPECT_EQ(actor->GetBaseId(), 0x4621B441u);
    EXPECT_EQ(actor->GetCutScene(), nullptr);
    // The empty path counts as a successful set, though no cut-scene is created for it.
    EXPECT_TRUE(actor->SetProperty("CSFilename", ""));
    EXPECT_EQ(actor->GetCutScene(), nullptr);

    EXPECT_TRUE(actor->SetProperty("CSFilename", "intro.xml"));
    CutScene* scene = actor->GetCutScene();
    ASSERT_NE(scene, nullptr);
    // Moves off the start, so that a restart by the empty path below would show as position 0.
    actor->Update(500.0f);
    EXPECT_TRUE(actor->SetProperty("CSFilename", ""));
    EXPECT_EQ(actor->GetCutScene(), scene);
    EXPECT_EQ(scene->GetName(), "intro");
    EXPECT_TRUE(scene->IsPlaying());
    EXPECT_EQ(scene->GetPosition(), 500.0f);
    Release(actor);
}

TEST_F(CutSceneActorTest, TheFileLoadsAtTheActorAndPlaysWithItsUpdatesAndSettingItAgainRestarts)
{
    CutSceneActor* actor = Make();
    // Set before the file name, because the load takes the cut-scene's offset from where the actor
    // stands.
    actor->SetTransform(PlacedAt(10.0f, 0.0f, 0.0f));
    actor->SetCSFilename("intro.xml");
    CutScene* scene = actor->GetCutScene();
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(scene->IsPlaying());
    EXPECT_EQ(scene->GetPosition(), 0.0f);
    EXPECT_EQ(scene->GetOffset().GetPosition(), Math::Vec3(10.0f, 0.0f, 0.0f));

    actor->Update(1000.0f); // frame 30: z 3
    EXPECT_EQ(scene->GetPosition(), 1000.0f);
    // x comes from the actor's place and z from the walk: 1000 ms at 30 frames a second is frame
    // 30, and 0.1 times 30 is 3.
    EXPECT_TRUE(AnimTest::Near(ActorPosition(*scene), Math::Vec3(10.0f, 0.0f, 3.0f)));

    // Moving the actor moves the whole cut-scene.
    actor->SetTransform(PlacedAt(0.0f, 5.0f, 0.0f));
    // The new offset replaces the old one, so x falls back from 10 to 0.
    EXPECT_EQ(scene->GetOffset().GetPosition(), Math::Vec3(0.0f, 5.0f, 0.0f));
    actor->Update(1000.0f);
    EXPECT_TRUE(AnimTest::Near(ActorPosition(*scene), Math::Vec3(0.0f, 5.0f, 6.0f)));

    // The same name again is not ignored: the file is reloaded into the same CutScene object,
    // which starts over.
    actor->SetCSFilename("intro.xml");
    EXPECT_EQ(actor->GetCutScene(), scene);
    EXPECT_EQ(scene->GetPosition(), 0.0f);
    EXPECT_TRUE(scene->IsPlaying());
    Release(actor);
}

TEST_F(CutSceneActorTest, AMissingFileGivesAnEmptyCutSceneThatItsFirstUpdateEnds)
{
    CutSceneActor* actor = Make();
    actor->SetCSFilename("missing.xml");
    ASSERT_NE(actor->GetCutScene(), nullptr);
    // A failed load still leaves a cut-scene in the playing state. With no animation its length is
    // zero, so the first update reaches the end.
    EXPECT_TRUE(actor->GetCutScene()->IsPlaying());
    actor->Update(20.0f);
    EXPECT_FALSE(actor->GetCutScene()->IsPlaying());
    Release(actor);
}

TEST_F(CutSceneActorTest, ACloneLoadsItsOwnCutSceneAndItsReleaseLeavesTheOriginalPlaying)
{
    CutSceneActor* original = Make();
    original->SetCSFilename("intro.xml");
    original->Update(1000.0f);

    // The clone gets the path and loads the file for itself, starting at 0 while the original
    // stands at 1000.
    auto* clone = static_cast<CutSceneActor*>(original->Clone());
    ASSERT_NE(clone->GetCutScene(), nullptr);
    EXPECT_NE(clone->GetCutScene(), original->GetCutScene());
    EXPECT_EQ(clone->GetCSFilename(), "intro.xml");
    EXPECT_TRUE(clone->GetCutScene()->IsPlaying());
    EXPECT_EQ(clone->GetCutScene()->GetPosition(), 0.0f);
    clone->Update(500.0f);
    // Both cut-scenes are named "intro" and so share the name of their animation group. The
    // original must keep its animation when the clone goes: 1000 + 1000 ms is frame 60, z 6.
    Release(clone);

    original->Update(1000.0f);
    EXPECT_EQ(original->GetCutScene()->GetPosition(), 2000.0f);
    EXPECT_TRUE(AnimTest::Near(ActorPosition(*original->GetCutScene()), Math::Vec3(0.0f, 0.0f, 6.0f)));
    Release(original);
}

TEST_F(CutSceneActorTest, TheResetToTheDefaultKeepsTheCutScene)
{
    CutSceneActor* actor = Make();
    actor->SetCSFilename("intro.xml");
    // The default path is empty and acts like any empty path: the name is cleared and the loaded
    // cut-scene plays on.
    actor->SetDefaults(false);
    EXPECT_TRUE(actor->GetCSFilename().empty());
    ASSERT_NE(actor->GetCutScene(), nullptr);
    EXPECT_TRUE(actor->GetCutScene()->IsPlaying());
    Release(actor);
}

// Records the classes in the order they join the factory.
class RegistrationOrder : public CF::ClassFactory::ICallback
{
public:
    // Keeps a reference, so the vector must outlive the recorder's use.
    explicit RegistrationOrder(std::vector<System::ClassId>& order) : m_Order(order) {}
    // The callback receives the whole registry and not the change, so new classes are found by
    // comparing it with those seen before. Classes that arrive in one call are noted in registry
    // order.
    void OnClassesChanged(const CF::ClassFactory::Registry& registry) override
    {
        for (const auto& entry : registry)
        {
            if (std::find(m_Seen.begin(), m_Seen.end(), entry.first) == m_Seen.end())
            {
                m_Seen.push_back(entry.first);
                // Without a prior Start, the first call just sets the starting point and records
                // nothing.
                if (!m_First)
                    m_Order.push_back(entry.first);
            }
        }
        m_First = false;
    }
    // Takes the present classes as known. It must run before the callback is added, or the first
    // registration would be swallowed as the starting point.
    void Start(const CF::ClassFactory::Registry& registry)
    {
        for (const auto& entry : registry)
            m_Seen.push_back(entry.first);
        m_First = false;
    }

private:
    std::vector<System::ClassId>& m_Order;
    std::vector<System::ClassId> m_Seen;
    bool m_First = true;
};

TEST(LoadStaticsOrderTest, TheMachineTheCutSceneActorTheAnimatedActorAndTheCameraInThatOrder)
{
    const std::vector<System::ClassId> classes = {0x1E7FA1CA, 0x47501115, 0x610A04DF, 0xCBFC7B40};
    CF::ClassFactory& factory = CF::ClassFactory::Inst();
    // Makes sure the four classes are registered, so that removing them leaves the second
    // LoadStatics with exactly these to add again.
    Entities::LoadStatics();
    for (System::ClassId id : classes)
        factory.UnRegClass(id);
    std::vector<System::ClassId> order;
    auto* recorder = new RegistrationOrder(order);
    recorder->Start(factory.GetDescriptors());
    factory.AddCallback(recorder);
    Entities::LoadStatics();
    factory.RemoveCallback(recorder);
    // Equality also demands that no further class joined during the second call.
    EXPECT_EQ(order, classes);
}

} // namespace
