/*
 * Puts seven controller classes through a write and a read in the binary and the XML form, and
 * then through Clone. Each controller first gets its own property values, is switched off,
 * attached to one entity and run once, so it holds written properties next to run-time state. What
 * is read back must match property by property but comes back active, while a clone takes the
 * properties and starts with no computed motion. The fixture registers the classes and supplies
 * the entity; the test destroys the controllers, reads and clones itself.
 */
#include "Entities/ConnectorController.h"
#include "Entities/FollowController.h"
#include "Entities/GenericEntityController.h"
#include "Entities/LifeController.h"
#include "Entities/OscillationController.h"
#include "Entities/RotationController.h"
#include "Entities/TreeController.h"
#include "support/FormatRoundTrip.h"
#include "support/SceneRig.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace
{

using EntityTest::FormatRoundTrip;

// The controllers of the library in both object formats and through Clone.
class ControllerFormatsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Registered before the first Inst() of each test, so the class factory knows all seven
        // classes when they are created, written and read.
        Entities::LifeController::RegClass();
        Entities::OscillationController::RegClass();
        Entities::RotationController::RegClass();
        Entities::TreeController::RegClass();
        Entities::ConnectorController::RegClass();
        Entities::GenericEntityController::RegClass();
        Entities::FollowController::RegClass();
        m_Entity = m_Rig.Add(1, "A");
        // Completes the entity's registration before a controller is attached to it.
        m_Rig.Manager().Flush();
    }

    EntityTest::SceneRig m_Rig;
    Entities::SceneEntity* m_Entity = nullptr;
};

TEST_F(ControllerFormatsTest, PropertiesRoundTripInBothFormsAndClonesStartFresh)
{
    auto* life = static_cast<Entities::LifeController*>(Entities::LifeController::Inst());
    life->SetLifeTime(2.5f);
    auto* oscillation =
        static_cast<Entities::OscillationController*>(Entities::OscillationController::Inst());
    // The components all differ, so a swapped or repeated one would show in the comparison.
    oscillation->SetSpeed(Math::Vec3(1.0f, 2.0f, 3.0f));
    oscillation->SetAmplitude(Math::Vec3(4.0f, 5.0f, 6.0f));
    auto* rotation = static_cast<Entities::RotationController*>(Entities::RotationController::Inst());
    rotation->SetSpeedX(1.5f);
    // One negative speed among positive ones checks that the sign survives both forms.
    rotation->SetSpeedY(-2.0f);
    rotation->SetSpeedZ(7.0f);
    auto* tree = static_cast<Entities::TreeController*>(Entities::TreeController::Inst());
    tree->SetStrength(0.75f);
    auto* connector = static_cast<Entities::ConnectorController*>(Entities::ConnectorController::Inst());
    // The rig holds just entity 1, so neither this 7 nor the 9 given to the follow controller
    // names an existing entity. The ids travel as plain numbers, and Control must cope with them.
    connector->SetFromEntity(7);
    connector->SetFromProperty("Name");
    connector->SetToProperty("Controllers[0].Active");
    auto* keypad = static_cast<Entities::GenericEntityController*>(Entities::GenericEntityController::Inst());
    keypad->SetInertia(1);
    auto* follow = static_cast<Entities::FollowController*>(Entities::FollowController::Inst());
    follow->SetToFollow(9);
    follow->SetFollowInRotation(0);
    follow->SetBlendingFactor(0.5f);
    // Pairs each controller with the properties to compare, so one loop serves all classes. A
    // property added to a class is not compared until it is named here.
    const struct
    {
        Entities::IController* controller;
        std::vector<const char*> properties;
    } cases[] = {{life, {"LifeTime"}},
                 {oscillation, {"Speed", "Amplitude"}},
                 {rotation, {"SpeedX", "SpeedY", "SpeedZ"}},
                 {tree, {"Strength"}},
                 {connector, {"FromEntity", "FromProperty", "ToProperty"}},
                 {keypad, {"Inertia"}},
                 {follow, {"ToFollow", "FollowInRotation", "BlendingFactor"}}};
    for (const auto& entry : cases)
    {
        Entities::IController* controller = entry.controller;
        // Switched off so that the active state found after the read cannot be a copy of the
        // source's.
        controller->SetActive(false);
        controller->Attach(m_Entity, true);
        // Called directly, this runs a controller even while it is switched off: the oscillation's
        // phase is nonzero afterwards, which the clone checks below depend on.
        controller->Control(20.0f);
        for (bool xml : {false, true})
        {
            SCOPED_TRACE(std::string(controller->GetClassDescriptor()->GetName()) +
                         (xml ? " XML" : " binary"));
            CF::IPropContainer* read = FormatRoundTrip(xml).WriteAndRead(*controller);
            // Ends the test on a failed read, since the lines below dereference the result.
            ASSERT_NE(read, nullptr);
            EXPECT_EQ(read->GetClassId(), controller->GetClassId());
            for (const char* name : entry.properties)
            {
                // Both values are fetched by name as text, so the same comparison covers floats,
                // vectors, ids and strings.
                System::TString written, back;
                ASSERT_TRUE(controller->GetProperty(name, &written));
                ASSERT_TRUE(read->GetProperty(name, &back));
                EXPECT_EQ(back, written) << name;
            }
            // "Active" is not written.
            EXPECT_TRUE(static_cast<Entities::IController*>(read)->GetActive());
            // Each pass creates a new object, which belongs to the test.
            read->Destruct(true);
        }
        controller->Detach(m_Entity);
    }

    auto* lifeCopy = static_cast<Entities::LifeController*>(life->Clone());
    EXPECT_EQ(lifeCopy->GetLifeTime(), 2.5f);
    // Clone keeps the switched-off state set in the loop, unlike the round trip, whose result is
    // active.
    EXPECT_FALSE(lifeCopy->GetActive());
    EXPECT_EQ(lifeCopy->GetControlled(), nullptr);
    auto* oscillationCopy = static_cast<Entities::OscillationController*>(oscillation->Clone());
    EXPECT_EQ(oscillationCopy->GetAmplitude(), Math::Vec3(4.0f, 5.0f, 6.0f));
    // Shows that the source has moved, so the clone's zero phase is a fresh start and not a copied
    // zero.
    EXPECT_NE(oscillation->GetPhase().x, 0.0f);
    EXPECT_EQ(oscillationCopy->GetPhase(), Math::Vec3(0.0f, 0.0f, 0.0f));
    auto* rotationCopy = static_cast<Entities::RotationController*>(rotation->Clone());
    EXPECT_EQ(rotationCopy->GetSpeedZ(), 7.0f);
    EXPECT_EQ(rotationCopy->GetAngles(), Math::Vec3(0.0f, 0.0f, 0.0f));
    auto* treeCopy = static_cast<Entities::TreeController*>(tree->Clone());
    EXPECT_EQ(treeCopy->GetStrength(), 0.75f);
    EXPECT_EQ(treeCopy->GetWind(), Math::Vec3(0.0f, 0.0f, 0.0f));
    auto* connectorCopy = static_cast<Entities::ConnectorController*>(connector->Clone());
    EXPECT_EQ(connectorCopy->GetFromEntity(), 7u);
    EXPECT_EQ(connectorCopy->GetToProperty(), "Controllers[0].Active");
    auto* keypadCopy = static_cast<Entities::GenericEntityController*>(keypad->Clone());
    EXPECT_EQ(keypadCopy->GetInertia(), 1);
    auto* followCopy = static_cast<Entities::FollowController*>(follow->Clone());
    EXPECT_EQ(followCopy->GetToFollow(), 9u);
    EXPECT_EQ(followCopy->GetBlendingFactor(), 0.5f);
    // Sources and clones are fourteen separate objects, each destroyed once.
    for (Entities::IController* controller : std::initializer_list<Entities::IController*>{
             life, oscillation, rotation, tree, connector, keypad, follow, lifeCopy, oscillationCopy,
             rotationCopy, treeCopy, connectorCopy, keypadCopy, followCopy})
        controller->Destruct(true);
}

} // namespace
