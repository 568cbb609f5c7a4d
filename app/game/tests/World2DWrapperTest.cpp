/*
 * Checks the wrapper that lets physics code query a grid of 2D shapes: closest casts,
 * static-by-type answers, neighbourhood lists, moves, and the conversion of shapes to collision
 * lines. The fixture owns the circles and lends raw pointers to the grid, so a test places shapes,
 * asks the wrapper and compares pointers, counts and distances. The line-building tests work on
 * shapes that are never put in the grid.
 */
#include "Flatland/Geometry.h"
#include "Vorn/World2DWrapper.h"
#include "World2D/Circle.h"
#include "World2D/Composite.h"
#include "World2D/ContactInfo.h"
#include "World2D/Line.h"
#include "World2D/Polygon.h"
#include "World2D/Quad.h"
#include "World2D/World2DGrid.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace GameTest
{
namespace
{

class World2DWrapperTest : public ::testing::Test
{
protected:
    World2DWrapperTest() : grid(Math::Vec2(100, 100)), wrapper(&grid) {}
    ~World2DWrapperTest() override
    {
        // The grid was given raw pointers, so the shapes leave it here, before any member goes.
        // Members die in reverse order, which would free shapes first while the grid still listed
        // them.
        for (const std::unique_ptr<World2D::IShape>& shape : shapes)
            grid.RemoveShape(shape.get());
    }

    World2D::IShape* AddCircle(const Math::Vec2& position, float radius, void* userData = nullptr)
    {
        auto circle = std::make_unique<World2D::Circle>(userData, radius);
        circle->SetPosition(position, Math::Vec2(1, 0));
        return Add(std::move(circle));
    }

    World2D::IShape* Add(std::unique_ptr<World2D::IShape> shape)
    {
        // The grid gets the raw pointer before ownership moves into the vector. Moving a
        // unique_ptr does not move the shape, so the grid's pointer stays good even when the
        // vector grows.
        grid.AddShape(shape.get());
        shapes.push_back(std::move(shape));
        return shapes.back().get();
    }

    // Must stay declared before wrapper, which is constructed from its address.
    World2D::World2DGrid grid;
    Vorn::World2DWrapper wrapper;
    std::vector<std::unique_ptr<World2D::IShape>> shapes;
};

struct FilterRecord
{
    // In the order the filter was called; a shape asked about twice would appear twice.
    std::vector<World2D::IShape*> asked;
    Flatland::IWorld2DWrapper* wrapper = nullptr;
    // The one shape the filter turns down. Left null, it turns down no real shape.
    World2D::IShape* refuse = nullptr;
};

bool RecordingFilter(World2D::IShape* shape, Flatland::IWorld2DWrapper* wrapper, void* userData)
{
    FilterRecord* record = static_cast<FilterRecord*>(userData);
    record->asked.push_back(shape);
    record->wrapper = wrapper;
    return shape != record->refuse;
}

TEST_F(World2DWrapperTest, CastWithoutFilterHitsAnythingButTheIgnoredShape)
{
    World2D::IShape* near = AddCircle({5, 0}, 1);
    World2D::IShape* far = AddCircle({10, 0}, 1);
    World2D::ContactInfo hit;
    // The ray is 20 long and meets the circle's near side at x = 5 - 1 = 4, so the distance is the
    // fraction 4 / 20 = 0.2 and not a length.
    ASSERT_TRUE(wrapper.RayCastClosest({0, 0}, {20, 0}, &hit, nullptr, nullptr, nullptr));
    EXPECT_EQ(hit.shape, near);
    EXPECT_NEAR(hit.distance, 4.0f / 20.0f, 1e-5f);
    // The same ray with the first circle ignored must go on to the one behind it.
    ASSERT_TRUE(wrapper.RayCastClosest({0, 0}, {20, 0}, &hit, near, nullptr, nullptr));
    EXPECT_EQ(hit.shape, far);
}

TEST_F(World2DWrapperTest, CastFilterSeesTheWrapperAndItsData)
{
    World2D::IShape* near = AddCircle({5, 0}, 1);
    World2D::IShape* far = AddCircle({10, 0}, 1);
    FilterRecord record;
    record.refuse = near;
    World2D::ContactInfo hit;
    // The nearer circle is refused, so the farther one wins. A size of 2 afterwards also shows
    // that each circle was put to the filter just once.
    ASSERT_TRUE(wrapper.SphereCastClosest({0, 0}, {20, 0}, 0.5f, &hit, nullptr, RecordingFilter, &record));
    EXPECT_EQ(hit.shape, far);
    EXPECT_EQ(record.wrapper, &wrapper);
    EXPECT_EQ(record.asked.size(), 2u);
}

TEST_F(World2DWrapperTest, CastThatHitsNothingLeavesTheResultAlone)
{
    // The circle reaches down to y = 4 while the swept sphere reaches up only to y = 0.5, so they
    // cannot meet.
    AddCircle({5, 5}, 1);
    World2D::ContactInfo hit;
    // Marker values: a cast that wrote to the result before failing would overwrite them.
    hit.distance = 0.75f;
    hit.point = Math::Vec2(3, 4);
    EXPECT_FALSE(wrapper.SphereCastClosest({0, 0}, {20, 0}, 0.5f, &hit, nullptr, nullptr, nullptr));
    EXPECT_EQ(hit.distance, 0.75f);
    EXPECT_EQ(hit.point, Math::Vec2(3, 4));
}

TEST_F(World2DWrapperTest, ShapesAreStaticByType)
{
    // None of these shapes enters the grid, so the answer can depend on the shape's type alone.
    auto line = std::make_unique<World2D::Line>(nullptr, Math::Vec2(0, 0), Math::Vec2(1, 0));
    auto polygon =
        std::make_unique<World2D::Polygon>(nullptr, System::TVector<Math::Vec2>{{0, 0}, {1, 0}, {0, 1}});
    auto composite = std::make_unique<World2D::Composite>(nullptr, World2D::ShapeList{});
    World2D::Circle circle(nullptr, 1);
    World2D::Quad quad(nullptr, Math::Vec2(1, 1));
    EXPECT_TRUE(wrapper.IsStatic(line.get()));
    EXPECT_TRUE(wrapper.IsStatic(polygon.get()));
    EXPECT_TRUE(wrapper.IsStatic(composite.get()));
    EXPECT_FALSE(wrapper.IsStatic(&circle));
    EXPECT_FALSE(wrapper.IsStatic(&quad));
}

TEST_F(World2DWrapperTest, QueriesAreViewsOfTheGridsLists)
{
    // Serves only as a distinct address for the user data. The cast below compares that address
    // and never reads through it.
    int object = 0;
    World2D::IShape* first = AddCircle({0, 0}, 1, &object);
    AddCircle({1, 0}, 1);
    // Far from the first two circles, so a query around either group must leave the other out.
    AddCircle({40, 40}, 1);

    Flatland::Array<World2D::IShape*> all;
    wrapper.GetShapes(&all);
    EXPECT_FALSE(all.IsOwned());
    ASSERT_EQ(all.GetCount(), 3u);
    EXPECT_EQ(all[0], first);
    EXPECT_EQ(wrapper.GetObject(first), reinterpret_cast<Flatland::Object*>(&object));

    Flatland::Array<World2D::IShape*> close;
    wrapper.GetCloseShapes(first, &close);
    // The queried shape counts as its own neighbour: the first circle and the one beside it make
    // 2, and the lone circle below gives 1.
    EXPECT_EQ(close.GetCount(), 2u);
    // The next neighbourhood query refills the same scratch list under the first view.
    Flatland::Array<World2D::IShape*> again;
    wrapper.GetCloseShapes(shapes[2].get(), &again);
    EXPECT_EQ(again.GetCount(), 1u);
    // Both views point at the same storage, so the older one now shows the later query's shape. A
    // caller has to finish with one result before asking for the next.
    EXPECT_EQ(close.GetElements(), again.GetElements());
    EXPECT_EQ(close[0], shapes[2].get());
}

TEST_F(World2DWrapperTest, MovedShapeIsFoundAtItsNewPlace)
{
    World2D::IShape* mover = AddCircle({0, 0}, 1);
    World2D::IShape* still = AddCircle({30, 0}, 1);
    // The mover starts 30 units away and ends 0.5 away, so a count of 2 needs the lookup to use
    // the new position.
    const Math::Vec2 position(29.5f, 0);
    const Math::Vec2 direction(0, 1);
    wrapper.MoveShape(mover, &position, &direction);
    Flatland::Array<World2D::IShape*> close;
    wrapper.GetCloseShapes(still, &close);
    EXPECT_EQ(close.GetCount(), 2u);
}

void ExpectLine(const Flatland::Line& line, const Math::Vec2& start, const Math::Vec2& end,
                const Math::Vec2& normal)
{
    EXPECT_NEAR(line.GetStart().x, start.x, 1e-5f);
    EXPECT_NEAR(line.GetStart().y, start.y, 1e-5f);
    EXPECT_NEAR(line.GetEnd().x, end.x, 1e-5f);
    EXPECT_NEAR(line.GetEnd().y, end.y, 1e-5f);
    EXPECT_NEAR(line.GetNormal().x, normal.x, 1e-5f);
    EXPECT_NEAR(line.GetNormal().y, normal.y, 1e-5f);
}

TEST_F(World2DWrapperTest, PolygonGivesOneLinePerEdgeClosingItself)
{
    World2D::Polygon square(nullptr, System::TVector<Math::Vec2>{{0, 0}, {2, 0}, {2, 2}, {0, 2}});
    Flatland::Array<Flatland::Line> lines;
    wrapper.BuildLines(&square, &lines);
    ASSERT_EQ(lines.GetCount(), 4u);
    EXPECT_TRUE(lines.IsOwned());
    // Edge i runs from point i to the next point, and the last edge returns to point 0, so edge 3
    // goes from (0, 2) to (0, 0).
    ExpectLine(lines[0], {0, 0}, {2, 0}, square.GetLineNormals()[0]);
    ExpectLine(lines[3], {0, 2}, {0, 0}, square.GetLineNormals()[3]);
    // The end normals are the polygon's point normals.
    EXPECT_NEAR(lines[0].GetStartNormal().x, square.GetPointNormals()[0].x, 1e-5f);
    // Edge 0 ends at point 1, so its end normal is point normal 1.
    EXPECT_NEAR(lines[0].GetEndNormal().y, square.GetPointNormals()[1].y, 1e-5f);
}

TEST_F(World2DWrapperTest, CompositeGivesItsChildrensLinesInOrder)
{
    World2D::Line* a = new World2D::Line(nullptr, Math::Vec2(0, 0), Math::Vec2(1, 0));
    World2D::Polygon* b = new World2D::Polygon(nullptr, System::TVector<Math::Vec2>{{5, 5}, {6, 5}, {6, 6}});
    World2D::Line* c = new World2D::Line(nullptr, Math::Vec2(3, 0), Math::Vec2(3, 4));
    World2D::Composite composite(nullptr, World2D::ShapeList{a, b, c});
    Flatland::Array<Flatland::Line> lines;
    wrapper.BuildLines(&composite, &lines);
    // One line, three polygon edges and one line make 5: a is at index 0, b at 1 to 3 and c at 4.
    ASSERT_EQ(lines.GetCount(), 5u);
    ExpectLine(lines[0], {0, 0}, {1, 0}, a->GetLineNormal());
    ExpectLine(lines[1], {5, 5}, {6, 5}, b->GetLineNormals()[0]);
    ExpectLine(lines[3], {6, 6}, {5, 5}, b->GetLineNormals()[2]);
    ExpectLine(lines[4], {3, 0}, {3, 4}, c->GetLineNormal());

    World2D::Composite empty(nullptr, World2D::ShapeList{});
    // The array still holds the five lines from above, so a count of 0 shows that building
    // replaces the old contents and does not append to them.
    wrapper.BuildLines(&empty, &lines);
    EXPECT_EQ(lines.GetCount(), 0u);
    EXPECT_EQ(lines.GetElements(), nullptr);
}

} // namespace
} // namespace GameTest
