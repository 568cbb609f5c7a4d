#include "Entities/GenericEntityController.h"
#include "support/AnimTestKit.h"
#include "support/CameraRig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using Entities::GenericEntityController;

Math::Mat4 Translation(const Math::Vec3& offset)
{
    Math::Mat4 matrix;
    matrix.SetPosition(offset);
    return matrix;
}

// The attach-time placement: twice the size, turned, at (1, 2, 3).
Math::Mat4 StartPlacement()
{
    Math::Mat4 base = Math::Mat4::MakeRotation(Math::Vec3(0.0f, 0.3f, 0.0f));
    base.Scale(2.0f);
    base.SetPosition(Math::Vec3(1.0f, 2.0f, 3.0f));
    return base;
}

// A scene entity driven by the keypad controller, one 20 ms step per recorded frame.
class GenericEntityControllerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        GenericEntityController::RegClass();
        m_Entity = m_Rig.Add(1, "A");
        m_Rig.Manager().Flush();
        m_Entity->SetTransform(StartPlacement());
        m_Controller = static_cast<GenericEntityController*>(GenericEntityController::Inst());
        m_Entity->AddController(m_Controller, true);
    }

    // Each element is one frame's events; every frame is followed by one step.
    void Drive(const std::vector<std::string>& frames)
    {
        std::string text = "size 800 600\n";
        for (std::size_t i = 0; i < frames.size(); ++i)
            text += "frame " + std::to_string(i) + " 20\n" + frames[i];
        ASSERT_TRUE(m_Rig.PlayInput(text));
        while (m_Rig.NextInputFrame())
            m_Rig.Step(20.0f);
    }

    CameraTest::CameraRig m_Rig{true, false};
    Entities::SceneEntity* m_Entity = nullptr;
    GenericEntityController* m_Controller = nullptr;
};

TEST_F(GenericEntityControllerTest, EachKeyMovesOrTurnsTheEntityInItsHeadingWithItsScale)
{
    const float held = 128.0f * 0.001f * 0.3f; // 0x80 held
    const struct
    {
        const char* name;
        const char* events;
        Math::Vec3 velocity;
        float yaw;
    } cases[] = {
        {"none", "", {0.0f, 0.0f, 0.0f}, 0.0f},
        {"8 forward", "key 72 down\n", {0.0f, 0.0f, held}, 0.0f},
        {"2 back", "key 80 down\n", {0.0f, 0.0f, -held}, 0.0f},
        {"6 right", "key 77 down\n", {held, 0.0f, 0.0f}, 0.0f},
        {"4 left", "key 75 down\n", {-held, 0.0f, 0.0f}, 0.0f},
        {"3 up", "key 81 down\n", {0.0f, held, 0.0f}, 0.0f},
        {"1 down", "key 79 down\n", {0.0f, -held, 0.0f}, 0.0f},
        {"7 turns", "key 71 down\n", {0.0f, 0.0f, 0.0f}, -128.0f * 0.0005f},
        {"9 turns", "key 73 down\n", {0.0f, 0.0f, 0.0f}, 128.0f * 0.0005f},
        {"8 and 2 cancel", "key 72 down\nkey 80 down\n", {0.0f, 0.0f, 0.0f}, 0.0f},
        {"8 and 6 and 9", "key 72 down\nkey 77 down\nkey 73 down\n", {held, 0.0f, held}, 128.0f * 0.0005f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Entity->SetTransform(StartPlacement());
        m_Controller->Attach(m_Entity, true);
        Drive({c.events});
        EXPECT_TRUE(AnimTest::Near(m_Controller->GetVelocity(), c.velocity, 1e-6f));
        EXPECT_FLOAT_EQ(m_Controller->GetYaw(), c.yaw);
        // The base's rotation is dropped, its scale kept.
        const Math::Mat4 expected = Math::Mat4::GetScaleMat(Math::Vec3(2.0f, 2.0f, 2.0f)) *
                                    Translation(c.velocity) *
                                    Math::Mat4::MakeRotation(Math::Vec3(0.0f, c.yaw, 0.0f)) *
                                    Translation(Math::Vec3(1.0f, 2.0f, 3.0f));
        EXPECT_TRUE(AnimTest::Near(m_Entity->GetTransform(), expected));
        Drive({"key 72 up\nkey 80 up\nkey 77 up\nkey 75 up\nkey 81 up\nkey 79 up\nkey 71 up\nkey 73 up\n"});
    }
}

TEST_F(GenericEntityControllerTest, TheHeadingTurnsByTheSameAmountWhateverTheStep)
{
    ASSERT_TRUE(m_Rig.PlayInput("size 800 600\nframe 0 20\nkey 71 down\n"));
    ASSERT_TRUE(m_Rig.NextInputFrame());
    m_Controller->Control(5.0f);
    m_Controller->Control(80.0f);
    EXPECT_FLOAT_EQ(m_Controller->GetYaw(), -2.0f * 128.0f * 0.0005f);
}

TEST_F(GenericEntityControllerTest, InertiaBuildsUpToTheLimitAndDecaysOnTheReleasedAxis)
{
    m_Controller->SetInertia(1);
    const float held = 128.0f * 0.001f * 0.3f;
    Drive({"key 72 down\n", "", ""});
    EXPECT_NEAR(m_Controller->GetVelocity().z, 3.0f * held, 1e-6f);
    Drive({"", "", "", "", ""});
    // 9 units per second at 20 ms steps.
    EXPECT_NEAR(m_Controller->GetVelocity().z, 0.18f, 1e-6f);
    const Math::Vec3 before = m_Entity->GetTransform().GetPosition();
    Drive({"key 72 up\n"});
    EXPECT_NEAR(m_Controller->GetVelocity().z, 0.18f * 0.98f, 1e-6f);
    EXPECT_NEAR(m_Entity->GetTransform().GetPosition().z - before.z, 0.18f * 0.98f, 1e-5f);
    Drive({""});
    EXPECT_NEAR(m_Controller->GetVelocity().z, 0.18f * 0.98f * 0.98f, 1e-6f);
}

TEST_F(GenericEntityControllerTest, Keypad5RestoresThePlacementAndKeepsTheVelocity)
{
    m_Controller->SetInertia(1);
    Drive({"key 72 down\nkey 71 down\n", ""});
    const Math::Vec3 velocity = m_Controller->GetVelocity();
    Drive({"key 72 up\nkey 71 up\nkey 76 down\n"});
    EXPECT_TRUE(AnimTest::Near(m_Entity->GetTransform(), StartPlacement(), 0.0f));
    EXPECT_EQ(m_Controller->GetYaw(), 0.0f);
    EXPECT_EQ(m_Controller->GetVelocity(), velocity);
    // From there it drifts on.
    Drive({"key 76 up\n"});
    EXPECT_NEAR(m_Entity->GetTransform().GetPosition().z, 3.0f + velocity.z * 0.98f, 1e-5f);
}

TEST(GenericEntityControllerNoKeyboard, TheEntityIsLeftAlone)
{
    GenericEntityController::RegClass();
    CameraTest::CameraRig rig(false, false);
    Entities::SceneEntity* entity = rig.Add(1, "A");
    rig.Manager().Flush();
    entity->SetTransform(StartPlacement());
    auto* controller = static_cast<GenericEntityController*>(GenericEntityController::Inst());
    entity->AddController(controller, true);
    rig.Step(20.0f);
    EXPECT_TRUE(AnimTest::Near(entity->GetTransform(), StartPlacement(), 0.0f));
}

} // namespace
