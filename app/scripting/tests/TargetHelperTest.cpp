// Target helpers: registration with the launchers they are linked to, and the choice of the helper a throw
// is bent towards.
#include "Math/Ballistic.h"
#include "TestSupport/LogCapture.h"
#include "Vorn/PieceRoles.h"
#include "Vorn/ScriptRelGroup.h"
#include "Vorn/TargetHelper.h"
#include "support/ScriptKit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace TargetHelperTests
{

using ScriptTest::ScriptScene;
using ScriptTest::TestLauncher;
using Vorn::TargetHelper;

// Checks how target helpers announce themselves to launchers and how the best helper for a throw
// is picked. Registration runs in two stages: links are filtered when they are made, and
// OnLevelLoaded then resolves them, groups included, and adds the helper to each launcher it
// finds. The choice is tested through the static FindBestTarget, which needs no launcher, only a
// list of helpers, and its result is compared with what Math::Ballistic computes for the same
// throw.
constexpr System::EntityId Helper = 0x5C400001;
constexpr System::EntityId Launcher = 0x5C400010;
constexpr System::EntityId Crate = 0x5C400011;
constexpr System::EntityId Group = 0x5C400020;
// A positive magnitude that pulls towards negative y, as the path point in the second test shows
// by subtracting it.
constexpr float Gravity = 9.81f;

class TargetHelperTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_Scene.Ok()); }

    TargetHelper& AddHelper(System::EntityId id, const Math::Vec2& position, float tolerance)
    {
        return m_Scene.Add<TargetHelper>(id, position,
                                         [tolerance](TargetHelper& h) { h.SetSnapTolerance(tolerance); });
    }

    ScriptScene m_Scene;
    TestSupport::LogCapture m_Log;
};

TEST_F(TargetHelperTest, AHelperRegistersWithItsLaunchersOncePerLink)
{
    TestLauncher& launcher = m_Scene.Add<TestLauncher>(Launcher);
    Vorn::DynamicBody& crate = m_Scene.AddCrate(Crate, Math::Vec2(5.0f, 0.0f));
    auto& group = m_Scene.Add<Vorn::ScriptRelGroup>(Group);
    group.Link(&launcher);
    group.Link(&crate);
    TargetHelper& helper = AddHelper(Helper, Math::Vec2(10.0f, 0.0f), 0.5f);

    // A refused link is reported and not stored, which is why only two relationships are counted
    // below.
    helper.Link(&crate);
    EXPECT_TRUE(
        m_Log.Contains("as a relationship of a script piece of class \"TargetHelper\" is not allowed"))
        << "a plain body is no launcher";
    helper.Link(&launcher);
    // The group is accepted as a whole even though it holds a plain crate. Its members are
    // examined only in OnLevelLoaded, which reports the crate and carries on with the launcher.
    helper.Link(&group);
    ASSERT_EQ(helper.GetRelationshipIds().size(), 2u);

    // Leaves only what OnLevelLoaded logs for the check below.
    m_Log.Clear();
    helper.OnLevelLoaded();
    // Duplicates are kept: a launcher reached by two routes lists the same helper twice.
    ASSERT_EQ(launcher.Targets.size(), 2u) << "directly and through the group";
    EXPECT_EQ(launcher.Targets[0], &helper);
    EXPECT_EQ(launcher.Targets[1], &helper);
    EXPECT_TRUE(m_Log.Contains("ERROR> A script piece of class \"TargetHelper\" has a relationship of class"))
        << "the group's plain body is left out: " << m_Log.Text();
    EXPECT_EQ(Vorn::AsTargetLauncher(&crate), nullptr);
    EXPECT_EQ(Vorn::AsTargetLauncher(&launcher), &launcher);
}

TEST_F(TargetHelperTest, TheLeastBentReachableHelperWithinItsToleranceIsChosen)
{
    const Math::Vec2 origin(0.0f, 0.0f);
    const Math::Vec2 velocity(10.0f, 10.0f);
    // Where the unbent throw is after 1 s, and points a little and far off it.
    const Math::Vec2 onPath(10.0f, 10.0f - 0.5f * Gravity);
    // After 1 s the throw is at (10, 5.095), so this point lies at (11, 5.095) and needs only a
    // slight bend, while farPath at (4, 8.095) needs a larger one.
    const Math::Vec2 nearPath(onPath.x + 1.0f, onPath.y);
    const Math::Vec2 farPath(onPath.x - 6.0f, onPath.y + 3.0f);
    // At this speed the longest level throw is v² / g = 200 / 9.81, about 20.4, so no direction
    // reaches 200.
    const Math::Vec2 outOfReach(200.0f, 0.0f);
    // Cannot be mistaken for a real result, since its length is about 1.41 while a chosen velocity
    // keeps the throw's speed of about 14.14.
    const Math::Vec2 untouched(-1.0f, -1.0f);

    struct Placed
    {
        Math::Vec2 Position;
        float Tolerance;
    };
    const struct Case
    {
        const char* Name;
        std::vector<Placed> Helpers;
        // An index into Helpers. The cases swap the order to show that the bend decides and not
        // the position in the list, which matters only in a tie. Each helper is held to its own
        // tolerance, and the limit is inclusive, so a factor of 0 passes a tolerance of 0.
        int Chosen; // -1: none
    } cases[] = {
        {"none", {}, -1},
        {"out of reach", {{outOfReach, 1.0f}}, -1},
        {"on the path", {{farPath, 1.0f}, {nearPath, 1.0f}}, 1},
        {"the nearer one, listed first", {{nearPath, 1.0f}, {farPath, 1.0f}}, 0},
        {"beyond its own tolerance", {{nearPath, 0.0f}, {farPath, 1.0f}}, 1},
        {"a tie keeps the first", {{nearPath, 0.5f}, {nearPath, 0.5f}}, 0},
        {"tolerance 0 takes a factor of 0", {{origin, 0.0f}}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        TargetHelper::HelperList helpers;
        // Filled in the order of the case, so that Chosen indexes this list as well.
        for (std::size_t i = 0; i < c.Helpers.size(); ++i)
            helpers.push_back(&AddHelper(Helper + static_cast<System::EntityId>(i), c.Helpers[i].Position,
                                         c.Helpers[i].Tolerance));
        Math::Vec2 result = untouched;
        TargetHelper* chosen = TargetHelper::FindBestTarget(origin, velocity, Gravity, helpers, &result);
        // The result pointer may be null, and leaving it out must not change the choice.
        EXPECT_EQ(TargetHelper::FindBestTarget(origin, velocity, Gravity, helpers, nullptr), chosen);
        if (c.Chosen < 0)
        {
            EXPECT_EQ(chosen, nullptr);
            EXPECT_EQ(result, untouched) << "the result is written only on a choice";
        }
        else
        {
            ASSERT_EQ(chosen, helpers[static_cast<std::size_t>(c.Chosen)]);
            // The result reaches the chosen helper at the throw's speed.
            const Math::Vec2 offset = c.Helpers[static_cast<std::size_t>(c.Chosen)].Position - origin;
            Math::Vec2 first;
            Math::Vec2 second;
            // Two directions can reach the same point at one speed, a flatter and a steeper arc,
            // so either is accepted.
            ASSERT_TRUE(Math::Ballistic::AdjustDirection(velocity, Gravity, offset, first, second));
            EXPECT_TRUE(result == first || result == second);
            EXPECT_NEAR(result.Length(), velocity.Length(), 1e-3f);
        }
        // The scene lasts for the whole test, and the next case uses the same ids again from
        // Helper upwards.
        for (std::size_t i = 0; i < c.Helpers.size(); ++i)
            m_Scene.Release(Helper + static_cast<System::EntityId>(i));
    }
}

} // namespace TargetHelperTests
