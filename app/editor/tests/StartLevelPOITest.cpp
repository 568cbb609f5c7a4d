// The level start point: its red star, its flat pick box, its layer and its place in the property editor.
#include "CF/ClassDescriptor.h"
#include "CF/Meta.h"
#include "CF/MetaData.h"
#include "Math/Mat4.h"
#include "Utilities/GizmoDrawer.h"
#include "Vorn/LevelProperties.h"
#include "Vorn/StartLevelPOI.h"
#include "support/LevelRig.h"

#include <gtest/gtest.h>

namespace
{

using Utilities::GizmoDrawer;

// Gives each test its own level rig, through whose manager the start point is registered before
// its drawing, pick box and layer are examined.
class StartLevelPOITest : public testing::Test
{
protected:
    // Sets the id and transform before registering, so the entity enters the manager already in
    // place. The flush comes before the return so that callers get a start point whose
    // registration has been processed.
    Vorn::StartLevelPOI* AddStart(const Math::Vec3& position)
    {
        auto* start = static_cast<Vorn::StartLevelPOI*>(Vorn::StartLevelPOI::Inst());
        start->SetId(m_Rig.Manager().GenerateUniqueEntityId(1));
        Math::Mat4 transform;
        transform.SetPosition(position);
        start->SetTransform(transform);
        m_Rig.Manager().Register(start, true, CF::LoadingSessionHolder(), true, 0);
        m_Rig.Manager().Flush();
        return start;
    }

    EditorTest::LevelRig m_Rig;
};

TEST_F(StartLevelPOITest, DrawsARedSixPointStarOfSizeTenAtItsPosition)
{
    Vorn::StartLevelPOI* start = AddStart(Math::Vec3(4, -6, 1));
    Entities::Camera* camera = m_Rig.AddCamera(100.0f);
    // Clearing after the entities are added and just before the update leaves only the star's own
    // lines to be counted.
    GizmoDrawer::Inst().Clear();
    start->CameraUpdate(*camera, 0);

    const auto& shapes = GizmoDrawer::Inst().GetShapes();
    ASSERT_EQ(shapes.size(), 6u);
    for (const GizmoDrawer::Shape& spoke : shapes)
    {
        EXPECT_EQ(spoke.Kind, GizmoDrawer::ShapeKind::Line);
        EXPECT_EQ(spoke.From, Math::Vec3(4, -6, 1));
        // Every spoke starts at the centre, so 10 is the star's radius, and a spoke's length is
        // compared with a tolerance because it comes from a square root.
        EXPECT_NEAR((spoke.To - spoke.From).Length(), 10.0f, 1e-4f);
        EXPECT_EQ(spoke.Colors[0], Math::Color(1, 0, 0, 1));
    }
    GizmoDrawer::Inst().Clear();
}

TEST_F(StartLevelPOITest, ItsPickBoxIsFlatAroundItsPosition)
{
    const Math::Vec3 positions[] = {{0, 0, 0}, {12.5f, -3, 0}, {-100, 40, 5}};
    for (const Math::Vec3& position : positions)
    {
        Vorn::StartLevelPOI* start = AddStart(position);
        const Math::AABB& box = start->GetPickBBox();
        // The box reaches 10 each way in x and y and has no depth. For the position (12.5, -3, 0)
        // it runs from (2.5, -13, 0) to (22.5, 7, 0).
        EXPECT_EQ(box.min, Math::Vec3(position.x - 10, position.y - 10, position.z));
        EXPECT_EQ(box.max, Math::Vec3(position.x + 10, position.y + 10, position.z));
    }
}

TEST_F(StartLevelPOITest, LivesOnTheGizmoLayerAndIsEditedWithTheLevelSettings)
{
    const int gizmo = m_Rig.Manager().GetRenderingLayerId("Gizmo", true);
    // A second layer is requested as well, so that the comparison below has another layer it could
    // fail on.
    m_Rig.Manager().GetRenderingLayerId("Static", true);
    EXPECT_EQ(AddStart(Math::Vec3(0, 0, 0))->GetRenderingLayer(), gizmo);

    const auto* meta = static_cast<const CF::MetaEditable*>(
        Vorn::StartLevelPOI::GetClassDescriptorStatic()->GetMeta()->FindFirstMeta(
            CF::MetaEditable::StaticClassId, true));
    const auto* levelMeta = static_cast<const CF::MetaEditable*>(
        Vorn::LevelProperties::GetClassDescriptorStatic()->GetMeta()->FindFirstMeta(
            CF::MetaEditable::StaticClassId, true));
    ASSERT_NE(meta, nullptr);
    ASSERT_NE(levelMeta, nullptr);
    // Both sides are read from the class metadata instead of being compared with literals, so the
    // test holds the two classes to the same value and label whatever these are.
    EXPECT_EQ(meta->GetEditableValue(), levelMeta->GetEditableValue());
    EXPECT_EQ(meta->GetEditableLabel(), levelMeta->GetEditableLabel());
}

} // namespace
