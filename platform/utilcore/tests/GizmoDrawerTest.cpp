#include "System/ManagersManager.h"
#include "Utilities/GizmoDrawer.h"

#include <gtest/gtest.h>

namespace
{

using Utilities::GizmoDrawer;

class GizmoDrawerTest : public ::testing::Test
{
protected:
    void TearDown() override { System::ManagersManager::Inst().Finalize(); }
};

TEST_F(GizmoDrawerTest, IsOneManagerOwnedByTheRegistry)
{
    GizmoDrawer& drawer = GizmoDrawer::CreateInst();
    EXPECT_EQ(&GizmoDrawer::Inst(), &drawer);
    EXPECT_EQ(&GizmoDrawer::CreateInst(), &drawer);
    EXPECT_EQ(System::ManagersManager::Inst().GetManager(GizmoDrawer::ManagerId), &drawer);
    System::ManagersManager::Inst().Finalize();
    EXPECT_FALSE(GizmoDrawer::IsAlive());
    // Debug drawing after the registry's end makes a drawer again rather than finding none.
    GizmoDrawer& again = GizmoDrawer::Inst();
    EXPECT_EQ(System::ManagersManager::Inst().GetManager(GizmoDrawer::ManagerId), &again);
}

TEST_F(GizmoDrawerTest, QueuesShapesInCallOrderUntilCleared)
{
    GizmoDrawer& drawer = GizmoDrawer::Inst();
    const Math::Color red(1, 0, 0, 1), green(0, 1, 0, 1), blue(0, 0, 1, 1), white(1, 1, 1, 1);
    Math::Mat4 frame;
    frame.SetPosition({1, 2, 3});
    drawer.DrawTripod(frame, red, green, blue, white, 0.25f, 0.0f);
    drawer.DrawSphere({0, 0, 1}, 1.0f, green, 8, 0.0f);
    drawer.DrawLine({0, 0, 0}, {0, 0, 1}, red, green, 0.0f);
    drawer.DrawBox(Math::AABB({-1, -1, -1}, {1, 1, 1}), blue, 0.0f);
    drawer.Draw3DText({1, 2, 3}, "%s / %d", "SceneEntity", 42);
    drawer.DrawTextA({300, 0}, "Current frame: %5.4f", 1.5);

    const auto& shapes = drawer.GetShapes();
    ASSERT_EQ(shapes.size(), 6u);
    EXPECT_EQ(shapes[0].Kind, GizmoDrawer::ShapeKind::Tripod);
    EXPECT_EQ(shapes[0].Transform.GetPosition(), Math::Vec3(1, 2, 3));
    EXPECT_EQ(shapes[0].Colors[3], white);
    EXPECT_FLOAT_EQ(shapes[0].Size, 0.25f);
    EXPECT_EQ(shapes[1].Kind, GizmoDrawer::ShapeKind::Sphere);
    EXPECT_EQ(shapes[1].Segments, 8);
    EXPECT_FLOAT_EQ(shapes[1].Size, 1.0f);
    EXPECT_EQ(shapes[2].Kind, GizmoDrawer::ShapeKind::Line);
    EXPECT_EQ(shapes[2].Colors[1], green);
    EXPECT_EQ(shapes[3].Kind, GizmoDrawer::ShapeKind::Box);
    EXPECT_EQ(shapes[3].To, Math::Vec3(1, 1, 1));
    EXPECT_EQ(shapes[4].Text, "SceneEntity / 42");
    EXPECT_EQ(shapes[4].From, Math::Vec3(1, 2, 3));
    EXPECT_EQ(shapes[5].Kind, GizmoDrawer::ShapeKind::Text2D);
    EXPECT_EQ(shapes[5].Text, "Current frame: 1.5000");

    drawer.Clear();
    EXPECT_TRUE(drawer.GetShapes().empty());
}

} // namespace
