/*
 * Tests the placing of decorations along a spline. A record's arc position, scale, rotation and
 * depth offset become a matrix whose axes either follow the curve or stay upright, and a second
 * function combines that matrix with the piece's world. The last test goes on to mesh instances:
 * ids from the level's table choose the resource, and releasing removes the instances again.
 */
#include "Vorn/LevelProperties.h"
#include "Vorn/Spline.h"
#include "Vorn/SplinePieceDecorations.h"
#include "support/BorderModels.h"
#include "support/PieceRig.h"
#include "support/SplineShapes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Vorn
{
namespace
{

// Rows 0 to 2 are the decoration's scaled axes along, across and into depth; row 3 is its
// position.
void ExpectRow(const Math::Mat4& m, int row, const Math::Vec3& expected, const char* what)
{
    const Math::Vec3 actual = m.GetVector(row);
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what << " row " << row;
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what << " row " << row;
    EXPECT_NEAR(actual.z, expected.z, 1e-3f) << what << " row " << row;
}

// The three scale factors differ, so a row's length tells which axis it came from.
SplineDecorationInstance Record(float at, bool upright, float rotation = 0.0f)
{
    SplineDecorationInstance record;
    record.ArcPosition = at;
    record.KeepOrientation = upright;
    record.Scale = Math::Vec3(2.0f, 3.0f, 4.0f);
    record.DepthOffset = 1.0f;
    record.Rotation = rotation;
    return record;
}

// A straight spline from (0, 0) to (20, 20), depth 4: the tangent is (1, 1, 0) / sqrt 2.
TEST(SplinePieceDecorationsTest, DecorationsFollowTheTangentOrStandUpright)
{
    Spline spline;
    PieceTest::ShapeSpline(spline, {{0, 0, 0}, {20, 20, 0}}, false, 2.0f, 4.0f);
    const float r = std::sqrt(0.5f);

    // A quarter of the way to (20, 20) is (5, 5). The unit tangent (r, r, 0) times 2 gives row 0,
    // and its left normal (-r, r, 0) times 3 gives row 1.
    const Math::Mat4 along = PlaceSplineDecoration(spline, Record(0.25f, false));
    ExpectRow(along, 0, Math::Vec3(2 * r, 2 * r, 0), "along");
    ExpectRow(along, 1, Math::Vec3(-3 * r, 3 * r, 0), "along");
    ExpectRow(along, 2, Math::Vec3(0, 0, 4), "along");
    // A depth offset of 1 is half the depth in front.
    ExpectRow(along, 3, Math::Vec3(5, 5, 2), "along");

    // A quarter turn about the across axis takes the tangent into depth.
    const Math::Mat4 turned = PlaceSplineDecoration(spline, Record(0.25f, false, 1.5707964f));
    ExpectRow(turned, 0, Math::Vec3(0, 0, 2), "turned");
    // The across axis is the axis of the turn, so it stays as it was.
    ExpectRow(turned, 1, Math::Vec3(-3 * r, 3 * r, 0), "turned");

    const Math::Mat4 upright = PlaceSplineDecoration(spline, Record(0.5f, true));
    ExpectRow(upright, 0, Math::Vec3(2, 0, 0), "upright");
    ExpectRow(upright, 1, Math::Vec3(0, 3, 0), "upright");
    ExpectRow(upright, 2, Math::Vec3(0, 0, 4), "upright");
    ExpectRow(upright, 3, Math::Vec3(10, 10, 2), "upright");

    // The piece turned a quarter about z and moved: an upright decoration is only moved.
    Math::Mat4 world(0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 100, 0, 0, 1);
    SplineDecorationMesh standing{0, upright, true};
    const Math::Mat4 drawn = GetSplineDecorationWorld(standing, world);
    ExpectRow(drawn, 0, Math::Vec3(2, 0, 0), "drawn upright");
    // The position still goes through the whole world matrix: (10, 10) turns to (-10, 10), and
    // moving by 100 in x gives (90, 10). Only the axes skip the turn.
    ExpectRow(drawn, 3, Math::Vec3(90, 10, 2), "drawn upright");
    SplineDecorationMesh following{0, upright, false};
    ExpectRow(GetSplineDecorationWorld(following, world), 0, Math::Vec3(0, 2, 0), "drawn along");
}

TEST(SplinePieceDecorationsTest, TorsionTurnsADecorationAboutTheTangent)
{
    Spline spline;
    PieceTest::ShapeSpline(spline, {{0, 0, 0}, {20, 0, 0}}, false, 2.0f, 4.0f);
    // Both nodes get the same quarter turn, so the torsion halfway between them is a quarter turn
    // too.
    for (SplineNode& node : spline.Nodes)
        node.Torsion = 1.5707964f;
    const Math::Mat4 twisted = PlaceSplineDecoration(spline, Record(0.5f, false));
    ExpectRow(twisted, 0, Math::Vec3(2, 0, 0), "twisted");
    // The across axis turned into depth, one way or the other.
    EXPECT_NEAR(std::fabs(twisted.GetVector(1).z), 3.0f, 1e-3f);
    EXPECT_NEAR(twisted.GetVector(1).y, 0.0f, 1e-3f);
}

TEST(SplinePieceDecorationsTest, MeshesAreNamedByTheLevelsTableOrTakeTheEmptyName)
{
    // The mesh rig ends every manager when it goes, so it goes last.
    RenderTest::MeshRig meshes;
    PieceTest::PieceRig pieces;
    ASSERT_TRUE(meshes.Ok());
    LevelProperties::RegClass();
    PieceTest::WriteBorderModel(meshes, "rock", 2.0f);
    auto* level = static_cast<LevelProperties*>(LevelProperties::Inst());
    // The records store this id and not the name, so it has to be obtained before they are filled.
    const std::uint32_t rock = level->GetMeshId("rock", true);

    Spline spline;
    PieceTest::ShapeSpline(spline, {{0, 0, 0}, {20, 0, 0}}, false);
    spline.Decorations.push_back(Record(0.2f, false));
    spline.Decorations.back().MeshId = rock;
    spline.Decorations.push_back(Record(0.7f, true));
    spline.Decorations.back().MeshId = rock;

    SplineDecorationMeshes placed;
    BuildSplineDecorations(spline, level, placed);
    ASSERT_EQ(placed.size(), 2u);
    const System::EntityId rockResource = meshes.Meshes().GetResourceIdFromName("rock");
    EXPECT_NE(rockResource, 0u);
    EXPECT_EQ(meshes.Meshes().GetResource(placed[0].Instance), rockResource);
    EXPECT_EQ(meshes.Meshes().GetResource(placed[1].Instance), rockResource);
    EXPECT_FALSE(placed[0].Upright);
    EXPECT_TRUE(placed[1].Upright);

    SplineDecorationMeshes unnamed;
    // Without a level there is no table to look the ids up in, yet both decorations still get an
    // instance, of a resource other than the rock.
    BuildSplineDecorations(spline, nullptr, unnamed);
    ASSERT_EQ(unnamed.size(), 2u);
    EXPECT_NE(meshes.Meshes().GetResource(unnamed[0].Instance), rockResource);

    // Copied first because releasing empties the list.
    const System::EntityId first = placed[0].Instance;
    ReleaseSplineDecorations(placed);
    ReleaseSplineDecorations(unnamed);
    EXPECT_TRUE(placed.empty());
    EXPECT_EQ(meshes.Meshes().QueryInlined(first), nullptr) << "the instance is removed";
    // The level is ended by hand while both rigs are still alive.
    level->Destruct(true);
}

} // namespace
} // namespace Vorn
