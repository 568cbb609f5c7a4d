/*
 * Checks the controller that copies a property of one entity to a property of another. The
 * connector sits on the target and names the source by id; when the target is updated, it reads
 * the source's property and writes it to its own entity. The fixture connects two timers, and each
 * test changes an end of the connection or the source and then steps the scene.
 */
#include "CF/LoadingSession.h"
#include "Entities/ConnectorController.h"
#include "Entities/TimerActor.h"
#include "TestSupport/LogCapture.h"
#include "support/SceneRig.h"

#include <gtest/gtest.h>

namespace
{

using Entities::ConnectorController;
using Entities::TimerActor;

// Two timers: the source's "Frequency" is connected to the target's "FirstActivationDelay".
class ConnectorControllerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Both classes are registered before Inst creates objects of them.
        ConnectorController::RegClass();
        TimerActor::RegClass();
        m_Source = Add(1);
        m_Target = Add(2);
        m_Connector = static_cast<ConnectorController*>(ConnectorController::Inst());
        m_Connector->SetFromEntity(1);
        m_Connector->SetFromProperty("Frequency");
        m_Connector->SetToProperty("FirstActivationDelay");
        // As the target's first controller, the connector can be reached as Controllers[0], which
        // the last test uses.
        m_Target->AddController(m_Connector, true);
        // Messages from the setup must not count in the tests that inspect the log.
        m_Log.Clear();
    }

    TimerActor* Add(System::EntityId id)
    {
        auto* timer = static_cast<TimerActor*>(TimerActor::Inst());
        timer->SetId(id);
        m_Rig.Manager().Register(timer, true, CF::LoadingSessionHolder(), true, 0);
        // The flush completes the queued registration before the timer is handed out.
        m_Rig.Manager().Flush();
        return timer;
    }

    EntityTest::SceneRig m_Rig;
    TestSupport::LogCapture m_Log;
    TimerActor* m_Source = nullptr;
    TimerActor* m_Target = nullptr;
    ConnectorController* m_Connector = nullptr;
};

TEST_F(ConnectorControllerTest, TheSourceValueArrivesAtEachUpdateOfTheTarget)
{
    m_Source->SetFrequency(2.5f);
    m_Rig.Step(20.0f);
    // 2.5 and 0.125 are exact in binary, so plain equality is enough.
    EXPECT_EQ(m_Target->GetFirstActivationDelay(), 2.5f);
    m_Source->SetFrequency(0.125f);
    m_Rig.Step(20.0f);
    EXPECT_EQ(m_Target->GetFirstActivationDelay(), 0.125f);
    EXPECT_EQ(m_Log.Text(), "");
}

TEST_F(ConnectorControllerTest, AReleasedSourceLeavesTheLastValue)
{
    m_Source->SetFrequency(2.5f);
    m_Rig.Step(20.0f);
    m_Rig.Manager().Release(1, true);
    m_Rig.Manager().Flush();
    m_Rig.Step(20.0f);
    EXPECT_EQ(m_Target->GetFirstActivationDelay(), 2.5f);
}

TEST_F(ConnectorControllerTest, AMisspelledSourcePropertyWritesTheValueOfEmptyText)
{
    // A value other than 0 shows that the zero below was really written.
    m_Target->SetFirstActivationDelay(4.0f);
    m_Connector->SetFromProperty("Frequncy");
    m_Rig.Step(20.0f);
    EXPECT_EQ(m_Target->GetFirstActivationDelay(), 0.0f);
}

TEST_F(ConnectorControllerTest, SourceAndTargetMayBeOneEntity)
{
    m_Connector->SetFromEntity(2);
    m_Connector->SetFromProperty("NumberOfActivations");
    m_Connector->SetToProperty("Frequency");
    m_Target->SetNumberOfActivations(7);
    m_Rig.Step(20.0f);
    // The whole number 7 arrives in a property of type float.
    EXPECT_EQ(m_Target->GetFrequency(), 7.0f);
}

TEST_F(ConnectorControllerTest, TargetsThatWouldBreakTheEntityAreRefusedWithOneWarning)
{
    const struct
    {
        const char* path;
        bool refused;
    } cases[] = {{"Id", true},
                 {"iD", true},
                 {"FLAGS", true},
                 {"controllers", true},
                 {"Controllers[0]", true},
                 {"CONTROLLERS[12]", true},
                 {"Controllers[0].Active", false},
                 {"Controllers[]", false},
                 {"Controllers[x]", false},
                 {"Identity", false},
                 {"FirstActivationDelay", false}};
    // Names are compared in full and regardless of case, so Identity passes while iD is refused.
    // An element counts only with digits in its brackets, and a path that goes on into the
    // controller is allowed.
    for (const auto& c : cases)
        EXPECT_EQ(ConnectorController::IsProtectedTarget(c.path), c.refused) << c.path;

    m_Connector->SetFromProperty("Frequency");
    m_Connector->SetToProperty("Id");
    m_Source->SetFrequency(9.0f);
    m_Rig.Step(20.0f);
    // The second step shows that the warning is not repeated with each update.
    m_Rig.Step(20.0f);
    EXPECT_EQ(m_Target->GetId(), 2u);
    EXPECT_EQ(m_Log.Count("WARNING> "), 1);
    EXPECT_TRUE(m_Log.Contains("\"Id\""));
    // A path inside a controller is written: the source's "Active" switches the connector itself off.
    m_Source->SetActive(false);
    m_Connector->SetFromProperty("Active");
    m_Connector->SetToProperty("Controllers[0].Active");
    m_Rig.Step(20.0f);
    EXPECT_FALSE(m_Connector->GetActive());
}

} // namespace
