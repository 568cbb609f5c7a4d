/*
 * Checks what one camera pass does with an actor: the display list entries it makes, where it puts
 * the mesh instances, the debug shapes it draws, the level of detail it picks and which entities
 * of a mixed tree it visits. Most tests walk a table of cases. The display lists, the gizmo drawer
 * and the level bias outlive a single case, so the loops clear or set them before each pass and
 * the expected counts are those of that pass alone.
 */
#include "Entities/Actor.h"
#include "Entities/Camera.h"
#include "New3D/LodContainer.h"
#include "New3D/MeshInstance.h"
#include "Utilities/GizmoDrawer.h"
#include "support/ActorRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

using Entities::Actor;
using EntityTest::ProbeActor;
using Math::Mat4;
using Math::Vec3;
using New3D::DX8DisplayList;

class ActorCameraTest : public ::testing::Test
{
protected:
    // The camera takes 1, so the tests number their entities from 10 up.
    void SetUp() override { m_Camera = m_Rig.AddCamera(1); }

    EntityTest::ActorRig m_Rig;
    Entities::Camera* m_Camera = nullptr;
};

// One row of the submission table: the actor's and the camera's settings up to PassFlags, then the
// entries expected per list and layer. An empty ShadowModel means none is set. MovedAfter tells
// whether the actor must still count as moved once the pass is over.
struct SubmissionCase
{
    const char* Name;
    const char* Model;
    const char* ShadowModel;
    bool Background;
    bool Cast;
    bool Receive;
    bool CameraShadows;
    unsigned PassFlags;
    unsigned MainLayer0;
    unsigned MainLayer2;
    unsigned ShadowLayer0;
    unsigned ShadowLayer2;
    bool MovedAfter;
};

// Background actors land in layer 0 and foreground ones in layer 2, in both lists. A shadow entry
// needs a caster and a camera that draws shadows; receiving alone adds none. With 0x4000 the main
// entry goes but a caster keeps its shadow entry. Only the culled non-caster stays marked as
// moved; the culled caster loses the mark even when the camera draws no shadows.
const SubmissionCase kSubmissions[] = {
    {"background, no shadows", "rock", "", true, false, false, true, 0, 1, 0, 0, 0, false},
    {"foreground", "rock", "", false, false, false, true, 0, 0, 1, 0, 0, false},
    {"casting and receiving", "rock", "", true, true, true, true, 0, 1, 0, 1, 0, false},
    {"foreground caster", "rock", "", false, true, false, true, 0x2000, 0, 1, 0, 1, false},
    {"camera draws no shadows", "rock", "", true, true, true, false, 0, 1, 0, 0, 0, false},
    {"receiver only", "rock", "", true, false, true, true, 0, 1, 0, 0, 0, false},
    {"culled caster", "rock", "", true, true, false, true, 0x4000, 0, 0, 1, 0, false},
    {"culled non-caster", "rock", "", true, false, true, true, 0x4000, 0, 0, 0, 0, true},
    {"culled caster, camera draws no shadows", "rock", "", true, true, false, false, 0x4000, 0, 0, 0, 0,
     false},
    {"rigid shadow model", "hero", "rock", true, true, false, true, 0, 1, 0, 1, 0, false},
    {"skinned shadow model", "hero", "hero", true, true, false, true, 0, 1, 0, 1, 0, false},
    {"no model", "", "", true, true, true, true, 0, 0, 0, 0, 0, false},
};

TEST_F(ActorCameraTest, SubmissionsGoToTheirListsAndLayers)
{
    System::EntityId id = 100;
    for (const SubmissionCase& test : kSubmissions)
    {
        SCOPED_TRACE(test.Name);
        Actor* actor = m_Rig.AddActor(++id, test.Model);
        actor->SetBackground(test.Background);
        actor->SetShadowCast(test.Cast);
        actor->SetShadowReceive(test.Receive);
        if (test.ShadowModel[0])
        {
            // The shadow model is borrowed from a second actor, which is not walked itself and so
            // adds no entries of its own.
            Actor* source = m_Rig.AddActor(++id, test.ShadowModel);
            actor->SetShadowModel(source->GetModel());
        }
        m_Camera->SetDrawShadows(test.CameraShadows);
        // Setting the position raises the moved flag, which gives the MovedAfter check below
        // something to observe.
        actor->SetPosition(Vec3(0, 0, 5));
        m_Rig.ClearLists();
        actor->RecursCameraUpdate(*m_Camera, test.PassFlags);
        EXPECT_EQ(m_Rig.MainEntries(DX8DisplayList::Layer0), test.MainLayer0);
        EXPECT_EQ(m_Rig.MainEntries(DX8DisplayList::Layer2), test.MainLayer2);
        EXPECT_EQ(m_Rig.ShadowEntries(DX8DisplayList::Layer0), test.ShadowLayer0);
        EXPECT_EQ(m_Rig.ShadowEntries(DX8DisplayList::Layer2), test.ShadowLayer2);
        EXPECT_EQ((actor->GetFlags() & Entities::SceneEntity::FlagMoved) != 0, test.MovedAfter);
        m_Rig.Manager().Release(actor->GetId(), false);
        m_Rig.Manager().Flush();
    }
}

// The flag is tested through its effect. If the pass copied the actor's transform every time, the
// position (9, 9, 9) would be lost in the second pass; if it never copied again, the third pass
// would not bring (4, 5, 6).
TEST_F(ActorCameraTest, TheInstanceIsPlacedOnlyWhileTheActorMoved)
{
    Actor* actor = m_Rig.AddActor(10, "rock");
    actor->SetPosition(Vec3(1, 2, 3));
    actor->RecursCameraUpdate(*m_Camera, 0);
    New3D::MeshInstance* instance = actor->GetModel().Get();
    EXPECT_EQ(instance->GetTransform(0).GetPosition(), Vec3(1, 2, 3));

    // A transform written behind the actor's back stays until the actor moves again.
    Mat4 elsewhere;
    elsewhere.SetPosition(Vec3(9, 9, 9));
    instance->SetTransform(elsewhere, 0);
    actor->RecursCameraUpdate(*m_Camera, 0);
    EXPECT_EQ(instance->GetTransform(0).GetPosition(), Vec3(9, 9, 9));
    actor->SetPosition(Vec3(4, 5, 6));
    actor->RecursCameraUpdate(*m_Camera, 0);
    EXPECT_EQ(instance->GetTransform(0).GetPosition(), Vec3(4, 5, 6));
}

// The shadow instance gets the offset combined with the actor's transform: (0, -1, 0) and (5, 0,
// 0) give (5, -1, 0). Both are plain translations, so this test does not tell in which order they
// are multiplied.
TEST_F(ActorCameraTest, ARigidShadowModelIsPlacedByTheShadowOffset)
{
    Actor* actor = m_Rig.AddActor(10, "rock");
    Actor* shadowSource = m_Rig.AddActor(11, "rock");
    actor->SetShadowModel(shadowSource->GetModel());
    actor->SetShadowCast(true);
    Mat4 offset;
    offset.SetPosition(Vec3(0, -1, 0));
    actor->SetShadowOffset(offset);
    actor->SetPosition(Vec3(5, 0, 0));
    m_Camera->SetDrawShadows(true);
    actor->RecursCameraUpdate(*m_Camera, 0);
    EXPECT_EQ(actor->GetShadowModel().Get()->GetTransform(0).GetPosition(), Vec3(5, -1, 0));
}

TEST_F(ActorCameraTest, AnUnresolvedDisplayListHandleGivesNoMainSubmission)
{
    Actor* actor = m_Rig.AddActor(10, "rock");
    actor->SetShadowCast(true);
    m_Camera->SetDrawShadows(true);
    // Zero and a handle that names no list must behave alike. The shadow entry is still made, so
    // it does not depend on the handle given to the camera here.
    for (unsigned handle : {0u, 0xBAD0u})
    {
        SCOPED_TRACE(handle);
        m_Camera->SetDisplayList(handle);
        m_Rig.ClearLists();
        actor->RecursCameraUpdate(*m_Camera, 0);
        EXPECT_EQ(m_Rig.MainEntries(DX8DisplayList::Layer0), 0u);
        EXPECT_EQ(m_Rig.ShadowEntries(DX8DisplayList::Layer0), 1u);
    }
}

// One row of the debug table: the pass flags and the number of shapes of each kind they must leave
// in the drawer.
struct DebugCase
{
    const char* Name;
    const char* Model;
    unsigned Flags;
    unsigned Tripods;
    unsigned Spheres;
    unsigned Boxes;
    unsigned Lines;
    unsigned Texts;
};

// The bits combine. 0x002 adds texts to another drawing: 0x006 is the tags of 0x004 with names,
// and 0x012 is the bones of 0x010 with numbers, where only the text count changes, from 0 to 6.
// 0x500 joins 0x400 and 0x100 for one sphere and one box. 0x4008 shows that the axes are still
// drawn for an actor outside the view, and the last row that the world box needs no model.
const DebugCase kDebugDrawings[] = {
    {"axes", "rock", 0x008, 1, 0, 0, 0, 0},
    {"tags of a rigid model", "rock", 0x004, 1, 0, 0, 0, 0},
    {"tags with names", "rock", 0x006, 1, 0, 0, 0, 2},
    {"level sphere", "rock", 0x200, 0, 1, 0, 0, 0},
    {"sub-mesh spheres and boxes", "rock", 0x500, 0, 1, 1, 0, 0},
    {"world box", "rock", 0x080, 0, 0, 1, 0, 0},
    {"bones", "hero", 0x010, 5, 0, 0, 4, 0},
    {"bones with numbers", "hero", 0x012, 5, 0, 0, 4, 6},
    {"tags on bones", "hero", 0x004, 2, 0, 0, 0, 0},
    {"outside the view, no submission", "hero", 0x4008, 1, 0, 0, 0, 0},
    {"world box without a model", "", 0x080, 0, 0, 1, 0, 0},
};

TEST_F(ActorCameraTest, DebugDrawingsFollowTheirBits)
{
    Utilities::GizmoDrawer& drawer = Utilities::GizmoDrawer::Inst();
    System::EntityId id = 100;
    for (const DebugCase& test : kDebugDrawings)
    {
        SCOPED_TRACE(test.Name);
        Actor* actor = m_Rig.AddActor(++id, test.Model);
        // Casting, with a camera that draws no shadows: outside the view neither submission runs.
        actor->SetShadowCast(true);
        // The drawer is a single shared object, so shapes of the case before would be counted
        // again without this.
        drawer.Clear();
        actor->RecursCameraUpdate(*m_Camera, test.Flags);
        // Indexed by the numeric value of the shape kind, so those values must stay below 6; a
        // kind with a higher value needs a larger array.
        unsigned counts[6] = {};
        for (const Utilities::GizmoDrawer::Shape& shape : drawer.GetShapes())
            ++counts[static_cast<int>(shape.Kind)];
        EXPECT_EQ(counts[static_cast<int>(Utilities::GizmoDrawer::ShapeKind::Tripod)], test.Tripods);
        EXPECT_EQ(counts[static_cast<int>(Utilities::GizmoDrawer::ShapeKind::Sphere)], test.Spheres);
        EXPECT_EQ(counts[static_cast<int>(Utilities::GizmoDrawer::ShapeKind::Box)], test.Boxes);
        EXPECT_EQ(counts[static_cast<int>(Utilities::GizmoDrawer::ShapeKind::Line)], test.Lines);
        EXPECT_EQ(counts[static_cast<int>(Utilities::GizmoDrawer::ShapeKind::Text3D)], test.Texts);
    }
}

// Does nothing, because only the presence of a callback matters to the test below.
void Animate(Actor*, const System::BitFieldGeneric<256>&, float, void*) {}

// With a callback set, the joints belong to the callback and the pass leaves joint 2 at (0, 7, 0).
// Without one it goes back to its bind position (1, 0, 0). AnimatedActorTest finds the same value
// on an actor that was never moved, so it is not the actor's own position, which merely has the
// same numbers here.
TEST_F(ActorCameraTest, TheTransformPassRestoresTheBindPoseOnlyWithoutACallback)
{
    Actor* actor = m_Rig.AddActor(10, "hero");
    New3D::MeshInstance* model = actor->GetModel().Get();
    Mat4 bent;
    bent.SetPosition(Vec3(0, 7, 0));
    for (bool callback : {true, false})
    {
        SCOPED_TRACE(callback);
        actor->SetAnimationCallback(callback ? &Animate : nullptr);
        model->SetTransform(bent, 2);
        actor->SetPosition(Vec3(1, 0, 0));
        actor->FeedTransform();
        EXPECT_EQ(model->GetTransform(2).GetPosition(), callback ? Vec3(0, 7, 0) : Vec3(1, 0, 0));
    }
    // Not moved and no level change: nothing to restore.
    actor->RecursCameraUpdate(*m_Camera, 0);
    // Bent only after the camera pass, which takes the moved flag away; FeedTransform then has no
    // reason to touch the joint.
    model->SetTransform(bent, 2);
    actor->FeedTransform();
    EXPECT_EQ(model->GetTransform(2).GetPosition(), Vec3(0, 7, 0));
}

// Current is the level forced before the pass, Chosen the one expected after it.
struct LodCase
{
    const char* Model;
    unsigned Current;
    float Distance;
    float Bias;
    unsigned Chosen;
};

// The rows agree with limits of 10 and 20 and a margin of 1 that counts only towards higher
// levels. From level 0, 10.5 stays and 11.0 switches to 1; from level 2, 19.5 goes back to 1 at
// once and 20.0 stays. The bias is added to the distance: 10.0 with a bias of 1.0 acts like 11.0.
// A single-level model stays at 0 however far away it is.
const LodCase kLods[] = {
    {"lods", 0, 10.5f, 0.0f, 0}, {"lods", 0, 11.0f, 0.0f, 1},   {"lods", 2, 19.5f, 0.0f, 1},
    {"lods", 2, 20.0f, 0.0f, 2}, {"lods", 0, 21.5f, 0.0f, 2},   {"lods", 1, 5.0f, 0.0f, 0},
    {"lods", 0, 10.0f, 1.0f, 1}, {"rock", 0, 1000.0f, 0.0f, 0},
};

TEST_F(ActorCameraTest, TheLevelOfDetailFollowsTheManhattanDistanceWithAMargin)
{
    Actor* actor = m_Rig.AddActor(10, "lods");
    Actor* single = m_Rig.AddActor(11, "rock");
    for (const LodCase& test : kLods)
    {
        SCOPED_TRACE(std::string(test.Model) + " " + std::to_string(test.Distance));
        Actor* subject = std::string(test.Model) == "lods" ? actor : single;
        New3D::MeshInstance* instance = subject->GetModel().Get();
        instance->SetCurrentLodIndex(test.Current);
        // The flag may still be up from an earlier row, and the check below expects it only when
        // this row changes the level.
        subject->SetFlags(subject->GetFlags() & ~Actor::FlagLodChanged);
        Actor::SetGlobalLodBias(test.Bias);
        // Split over two axes: the distance is a Manhattan one.
        m_Camera->SetPosition(Vec3(test.Distance * 0.25f, 0, test.Distance * 0.75f));
        // For 11.0 the camera stands at (2.75, 0, 8.25), whose parts add up to 11 and give level
        // 1. The straight-line distance is only about 8.7 and would keep level 0.
        subject->EndCameraUpdate(*m_Camera, 0);
        EXPECT_EQ(instance->GetCurrentLodIndex(), test.Chosen);
        EXPECT_EQ((subject->GetFlags() & Actor::FlagLodChanged) != 0, test.Chosen != test.Current);
    }
    // The bias is static and would otherwise carry over to actors of later tests.
    Actor::SetGlobalLodBias(0.0f);
    // The last "lods" row went from level 0 to 1, so the flag is up here and FeedTransform has to
    // take it down.
    actor->FeedTransform();
    EXPECT_EQ(actor->GetFlags() & Actor::FlagLodChanged, 0u);
}

// Trees that mix actors and plain entities: every entity is drawn once per camera pass.
class MixedTreeTest : public ActorCameraTest
{
protected:
    // Culling is switched off so that a name missing from the result points to the walk and not to
    // the entity's place in the view.
    Entities::SceneEntity* Plain(System::EntityId id, const std::string& name, System::EntityId parent)
    {
        Entities::SceneEntity* entity = m_Rig.Add(id, name, parent);
        m_Rig.Manager().Flush();
        entity->SetCullingEnabled(false);
        return entity;
    }
    Entities::SceneEntity* Acting(System::EntityId id, const std::string& name, System::EntityId parent)
    {
        auto* actor = m_Rig.AddActor<ProbeActor>(id, "", parent);
        actor->SetName(name);
        actor->SetCullingEnabled(false);
        return actor;
    }
    // Sorted, so the order of the walk is not checked. Duplicates are kept: an entity drawn twice
    // appears twice and breaks the comparison.
    std::vector<std::string> Draws(Entities::SceneEntity* root)
    {
        EntityTest::Journal().clear();
        m_Rig.Manager().RecursCameraUpdate(root, m_Camera, 0);
        std::vector<std::string> draws = EntityTest::JournalOf("Draw:");
        std::sort(draws.begin(), draws.end());
        return draws;
    }
};

// P holds K1, A and K2; K2 holds K2a, and A holds Aa and Ab. The actor stands between plain
// siblings, so a walk that handed over to it and also went along its siblings would draw K2 and
// K2a twice.
TEST_F(MixedTreeTest, AnActorAmongPlainSiblingsAndItsFollowersAreDrawnOnce)
{
    Entities::SceneEntity* root = Plain(10, "P", 0);
    Plain(11, "K1", 10);
    Acting(12, "A", 10);
    Plain(13, "K2", 10);
    Plain(14, "K2a", 13);
    Plain(15, "Aa", 12);
    Acting(16, "Ab", 12);
    EXPECT_EQ(Draws(root), (std::vector<std::string>{"A", "Aa", "Ab", "K1", "K2", "K2a", "P"}));
}

// The reverse mix: R is an actor with the children A1, K, A2 and A3, and the plain K has two
// children of its own.
TEST_F(MixedTreeTest, APlainChildAmongActorSiblingsDoesNotWalkThemAgain)
{
    Entities::SceneEntity* root = Acting(10, "R", 0);
    Acting(11, "A1", 10);
    Plain(12, "K", 10);
    Acting(13, "A2", 10);
    Plain(14, "A3", 10);
    Acting(15, "Ka", 12);
    Plain(16, "Kb", 12);
    EXPECT_EQ(Draws(root), (std::vector<std::string>{"A1", "A2", "A3", "K", "Ka", "Kb", "R"}));
}

// Hiding differs by type. A hidden actor is not drawn itself but its child is, while a hidden
// plain entity takes its whole subtree out of the pass.
TEST_F(MixedTreeTest, AnInvisibleActorStillWalksItsChildren)
{
    Entities::SceneEntity* root = Acting(10, "R", 0);
    Plain(11, "K", 10);
    root->SetVisible(false);
    EXPECT_EQ(Draws(root), (std::vector<std::string>{"K"}));
    Entities::SceneEntity* plainRoot = Plain(20, "P", 0);
    Acting(21, "A", 20);
    plainRoot->SetVisible(false);
    EXPECT_EQ(Draws(plainRoot), std::vector<std::string>{});
}

} // namespace
