/*
 * Checks the life of a controller, alone and on an entity: attaching, running, switching off,
 * removing, cloning and travelling in both object formats. Probe controllers and a probe entity
 * write a line into a shared journal from their hooks, and the tests compare those lines, so the
 * order of calls is checked as well as the result. The journal outlives a single step, so it must
 * be cleared before each part whose entries are compared. A controller belongs to the test until
 * it is added to an entity, and again once it is removed from it.
 */
#include "System/MemoryStream.h"
#include "support/FormatRoundTrip.h"
#include "support/RecordingSerializer.h"
#include "support/SceneRig.h"

#include <gtest/gtest.h>

#include <vector>

using Entities::SceneEntity;
using EntityTest::FormatRoundTrip;
using EntityTest::Journal;
using EntityTest::JournalOf;
using EntityTest::ProbeController;
using EntityTest::ProbeEntity;
using EntityTest::SceneRig;
using Strings = std::vector<std::string>;

namespace
{

// The label ends up in the journal lines, which is how the tests tell one probe from another. The
// caller owns the result until an entity takes it.
ProbeController* NewController(const std::string& label)
{
    auto* controller = static_cast<ProbeController*>(ProbeController::Inst());
    controller->SetLabel(label);
    return controller;
}

class ControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Entity = m_Rig.Add(1, "A");
        m_Rig.Manager().Flush();
        // Drops what the set-up itself has noted, so a test starts with an empty journal.
        Journal().clear();
    }

    SceneRig m_Rig;
    ProbeEntity* m_Entity = nullptr;
};

TEST_F(ControllerTest, ANewControllerIsActiveAndDetached)
{
    ProbeController* controller = NewController("c");
    EXPECT_TRUE(controller->GetActive());
    EXPECT_EQ(controller->GetControlled(), nullptr);
    EXPECT_FALSE(controller->PersistsCutscene());
    controller->Destruct(true);
}

TEST_F(ControllerTest, AttachCallsOnAttachedOnlyWhenAskedAndAlwaysOnInitialized)
{
    ProbeController* controller = NewController("c");
    // With false the attached hook stays silent, but the controller is still bound to the entity
    // and initialized.
    controller->Attach(m_Entity, false);
    EXPECT_EQ(Journal(), Strings{"Initialized:c"});
    EXPECT_EQ(controller->GetControlled(), m_Entity);
    Journal().clear();
    // Attaching again without a detach is accepted, and the attached hook runs before the
    // initialized one.
    controller->Attach(m_Entity, true);
    EXPECT_EQ(Journal(), (Strings{"Attached:c to A", "Initialized:c"}));
    Journal().clear();
    controller->Detach(m_Entity);
    // The "Destructed" entry comes from a hook that Detach calls last. The object itself lives on,
    // is read on the next line and still needs Destruct.
    EXPECT_EQ(Journal(), (Strings{"Detached:c from A", "Destructed:c"}));
    EXPECT_EQ(controller->GetControlled(), nullptr);
    controller->Destruct(true);
}

TEST_F(ControllerTest, TheEntityRunsItsActiveControllersInOrder)
{
    m_Entity->AddController(NewController("c1"), true);
    // A null controller takes a slot in the list, and the step must pass over it to reach c2.
    m_Entity->AddController(nullptr, false);
    ProbeController* second = NewController("c2");
    m_Entity->AddController(second, true);
    Journal().clear();
    m_Rig.Step(20.0f);
    EXPECT_EQ(JournalOf("Control:"), (Strings{"c1", "c2"}));

    Journal().clear();
    second->SetActive(false);
    // Repeating the same state calls no hook: one "Desactivated" entry is expected for the two
    // calls.
    second->SetActive(false);
    m_Rig.Step(20.0f);
    // Gives the order within a step: the entity's own update, then its active controllers, then
    // its feed. The null slot and the inactive c2 leave no entry.
    EXPECT_EQ(Journal(), (Strings{"Desactivated:c2", "Update:A", "Control:c1", "Feed:A"}));
    Journal().clear();
    second->SetActive(true);
    // The hook runs inside SetActive, without waiting for the next step.
    EXPECT_EQ(Journal(), Strings{"Activated:c2"});
}

TEST_F(ControllerTest, RemovingTakesTheLastOrTheFirstOfExactlyTheClass)
{
    m_Entity->AddController(NewController("c1"), true);
    m_Entity->AddController(NewController("c2"), true);
    Journal().clear();

    // The base id of every controller class matches no controller, but QueryInterface finds one.
    EXPECT_EQ(m_Entity->RemoveController(Entities::IController::StaticClassId), nullptr);
    // The result is taken as an IPropContainer before it is narrowed to the probe, and the
    // entity's own id is compared through the same base. With two matches the first controller,
    // c1, is returned.
    auto* found =
        static_cast<CF::IPropContainer*>(m_Entity->QueryInterface(Entities::IController::StaticClassId));
    EXPECT_EQ(found->GetClassId(), ProbeController::StaticClassId);
    EXPECT_EQ(static_cast<ProbeController*>(found)->GetLabel(), "c1");
    EXPECT_EQ(m_Entity->QueryInterface(SceneEntity::StaticClassId),
              static_cast<CF::IPropContainer*>(m_Entity));

    // Without a class id the last controller goes. It comes back detached but alive, so the caller
    // must destroy it.
    Entities::IController* last = m_Entity->RemoveController();
    EXPECT_EQ(static_cast<ProbeController*>(last)->GetLabel(), "c2");
    EXPECT_EQ(Journal(), (Strings{"Detached:c2 from A", "Destructed:c2"}));
    last->Destruct(true);
    Entities::IController* byClass = m_Entity->RemoveController(ProbeController::StaticClassId);
    EXPECT_EQ(static_cast<ProbeController*>(byClass)->GetLabel(), "c1");
    byClass->Destruct(true);
    // Removing from an empty list gives null.
    EXPECT_EQ(m_Entity->RemoveController(), nullptr);
    EXPECT_EQ(m_Entity->GetNumControllers(), 0u);
}

TEST_F(ControllerTest, PopAndDeleteDestroysTheLastController)
{
    m_Entity->AddController(NewController("c1"), true);
    m_Entity->AddController(NewController("c2"), true);
    // Removes and destroys c2 in one call, so nothing is handed back.
    m_Entity->PopAndDeleteController();
    ASSERT_EQ(m_Entity->GetNumControllers(), 1u);
    EXPECT_EQ(static_cast<ProbeController*>(m_Entity->GetControllers()[0])->GetLabel(), "c1");
}

TEST_F(ControllerTest, AClonedControllerIsDetachedWithTheSameProperties)
{
    ProbeController* controller = NewController("c");
    // The source is attached and inactive, so the clone shows which of the two is copied: the
    // active state is, the attachment is not.
    controller->Attach(m_Entity, true);
    controller->SetActive(false);
    auto* clone = static_cast<ProbeController*>(CF::CloneObject(*controller));
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetLabel(), "c");
    EXPECT_FALSE(clone->GetActive());
    EXPECT_EQ(clone->GetControlled(), nullptr);
    clone->Destruct(true);
    controller->Destruct(true);

    // The base class on its own has no clone to give and answers null.
    Entities::IController plain;
    EXPECT_EQ(plain.Clone(), nullptr);
}

TEST_F(ControllerTest, AControllerWritesOnlyItsConcreteClassesProperties)
{
    ProbeController* controller = NewController("moving");
    controller->SetActive(false);
    EntityTest::RecordingSerializer serializer;
    controller->Serialize(&serializer, nullptr);
    // The changed active state leaves no record; the label alone is written.
    EXPECT_EQ(serializer.Records, Strings{"Label"});
    controller->Destruct(true);
}

TEST_F(ControllerTest, CopyingAnEntityClonesItsControllers)
{
    m_Entity->AddController(NewController("c1"), true);
    m_Entity->AddController(NewController("c2"), true);
    auto* copy = static_cast<ProbeEntity*>(CF::CloneObject(*m_Entity));
    ASSERT_EQ(copy->GetNumControllers(), 2u);
    for (unsigned i = 0; i < 2; ++i)
    {
        auto* original = static_cast<ProbeController*>(m_Entity->GetControllers()[i]);
        auto* cloned = static_cast<ProbeController*>(copy->GetControllers()[i]);
        EXPECT_NE(cloned, original);
        EXPECT_EQ(cloned->GetLabel(), original->GetLabel());
        EXPECT_EQ(cloned->GetControlled(), nullptr);
    }
    // Adding and copying have filled the journal; what counts from here are the entries of the
    // copy's destruction.
    Journal().clear();
    copy->Destruct(true);
    // Destroyed from the last to the first, each detached first.
    EXPECT_EQ(Journal(),
              (Strings{"Detached:c2 from A", "Destructed:c2", "Detached:c1 from A", "Destructed:c1"}));
}

TEST_F(ControllerTest, AnEntityTravelsWithItsControllersThroughBothFormats)
{
    // This entity is never registered with the rig, so the test destroys it at the end.
    auto* entity = static_cast<ProbeEntity*>(ProbeEntity::Inst());
    entity->SetName("Door");
    entity->SetParent(7);
    ProbeController* moving = NewController("moving");
    moving->SetActive(false);
    entity->AddController(moving, false);
    // The empty slot sits between two controllers, so a writer that skipped it would move
    // "turning" from index 2 to index 1.
    entity->AddController(nullptr, false);
    entity->AddController(NewController("turning"), false);
    ASSERT_TRUE(entity->FindProperty("Controllers"));
    // An indexed path reaches through the list into one element's property.
    EXPECT_STREQ(entity->GetProp_String("Controllers[2].Label"), "turning");

    for (bool xml : {false, true})
    {
        SCOPED_TRACE(xml ? "XML" : "binary");
        CF::IPropContainer* read = FormatRoundTrip(xml).WriteAndRead(*entity);
        // The dynamic cast doubles as a check of the class that the reader created.
        auto* copy = dynamic_cast<ProbeEntity*>(read);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->GetName(), "Door");
        EXPECT_EQ(copy->GetParent(), 7u);
        // Copies the pointers for access by index; the controllers still belong to the entity that
        // was read.
        const std::vector<Entities::IController*> controllers(copy->GetControllers().begin(),
                                                              copy->GetControllers().end());
        ASSERT_EQ(controllers.size(), 3u);
        auto* first = dynamic_cast<ProbeController*>(controllers[0]);
        auto* third = dynamic_cast<ProbeController*>(controllers[2]);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(third, nullptr);
        EXPECT_EQ(first->GetLabel(), "moving");
        // "Active" is not written: the controller comes back active.
        EXPECT_TRUE(first->GetActive());
        EXPECT_EQ(controllers[1], nullptr);
        EXPECT_EQ(third->GetLabel(), "turning");
        EXPECT_EQ(first->GetControlled(), nullptr);
        // Takes the read controllers with it, while the source entity stays for the second format.
        copy->Destruct(true);
    }
    entity->Destruct(true);
}

} // namespace
