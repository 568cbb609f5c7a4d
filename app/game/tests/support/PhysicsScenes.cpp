#include "PhysicsScenes.h"

#include "World2D/Composite.h"
#include "World2D/Line.h"
#include "World2D/Polygon.h"

#include <ode/ode.h>

namespace GameTest
{

namespace
{

Flatland::Surface MakeSurface(const SceneSettings& settings, std::uint32_t group)
{
    Flatland::Surface surface;
    surface.collisionFilter = settings.category | group;
    surface.friction = settings.friction;
    surface.bounce = settings.bounce;
    surface.bounceVelocity = settings.bounceVelocity;
    surface.density = settings.density;
    return surface;
}

} // namespace

SceneSettings ComparisonSettings()
{
    SceneSettings settings;
    settings.gravity = Math::Vec2(0.0f, -9.81f);
    settings.density = 1.0f;
    settings.boxGap = 0.0f;
    return settings;
}

std::unique_ptr<PhysicsScene> BuildPyramid(const SceneSettings& settings)
{
    auto scene = std::make_unique<PhysicsScene>(settings.pyramidLevelArea, settings.gravity);
    const float halfWidth = settings.pyramidLevelArea.x * 0.5f;
    const Flatland::Surface ground = MakeSurface(settings, settings.groundGroup);
    scene->AddStaticLine({-halfWidth, settings.pyramidGroundY}, {halfWidth, settings.pyramidGroundY}, ground);

    const float pitch = settings.boxSize + settings.boxGap;
    std::uint32_t group = settings.firstBodyGroup;
    for (int row = 0; row < settings.pyramidBase; ++row)
    {
        const int count = settings.pyramidBase - row;
        const float y = settings.pyramidGroundY + settings.boxSize * (row + 0.5f);
        for (int i = 0; i < count; ++i)
        {
            const float x = (i - (count - 1) * 0.5f) * pitch;
            scene->AddBox({x, y}, {settings.boxSize, settings.boxSize}, MakeSurface(settings, group++));
        }
    }
    return scene;
}

std::unique_ptr<PhysicsScene> BuildCircleBin(const SceneSettings& settings)
{
    auto scene = std::make_unique<PhysicsScene>(settings.binLevelArea, settings.gravity);
    const Flatland::Surface ground = MakeSurface(settings, settings.groundGroup);
    const float left = -settings.binWidth * 0.5f;
    const float right = settings.binWidth * 0.5f;
    const float floor = settings.binFloorY;
    const float top = floor + settings.binHeight;
    // Each line's solid side is on the left of start -> end: all three face into the bin.
    scene->AddStaticLine({left, floor}, {right, floor}, ground);
    scene->AddStaticLine({left, top}, {left, floor}, ground);
    scene->AddStaticLine({right, floor}, {right, top}, ground);

    std::uint32_t group = settings.firstBodyGroup;
    const float firstX = -(settings.circleColumns - 1) * 0.5f * settings.circleSpacing;
    for (int i = 0; i < settings.circleCount; ++i)
    {
        const int column = i % settings.circleColumns;
        const int row = i / settings.circleColumns;
        const Math::Vec2 position(firstX + column * settings.circleSpacing,
                                  floor + 1.0f + row * settings.circleSpacing);
        scene->AddCircle(position, settings.circleRadius, MakeSurface(settings, group++));
    }
    return scene;
}

std::unique_ptr<PhysicsScene> BuildMixedScene(const SceneSettings& settings)
{
    auto scene = std::make_unique<PhysicsScene>(Math::Vec2(40.0f, 24.0f), settings.gravity);
    const Flatland::Surface ground = MakeSurface(settings, settings.groundGroup);

    // Bumpy ground: a clockwise polygon whose top is 16 lines of alternating slope.
    scene->AddStaticShape(
        [](void* userData)
        {
            System::TVector<Math::Vec2> points;
            for (int i = 0; i <= 16; ++i)
                points.push_back(Math::Vec2(-16.0f + 2.0f * i, i % 2 == 0 ? -8.0f : -7.6f));
            points.push_back(Math::Vec2(16.0f, -10.0f));
            points.push_back(Math::Vec2(-16.0f, -10.0f));
            return std::make_unique<World2D::Polygon>(userData, points);
        },
        ground);
    // A ramp of two lines down onto the ground, facing up.
    scene->AddStaticShape(
        [](void* userData)
        {
            World2D::ShapeList lines;
            lines.push_back(
                new World2D::Line(userData, Math::Vec2(-16.0f, -2.0f), Math::Vec2(-10.0f, -6.0f)));
            lines.push_back(new World2D::Line(userData, Math::Vec2(-10.0f, -6.0f), Math::Vec2(-7.0f, -7.0f)));
            return std::make_unique<World2D::Composite>(userData, lines);
        },
        ground);
    // Walls facing in.
    scene->AddStaticLine({-16.0f, 10.0f}, {-16.0f, -8.0f}, ground);
    scene->AddStaticLine({16.0f, -8.0f}, {16.0f, 10.0f}, ground);

    std::uint32_t group = settings.firstBodyGroup;
    // A stack of boxes on the ground, and a turned box dropped onto it.
    for (int row = 0; row < 3; ++row)
    {
        for (int i = 0; i < 4 - row; ++i)
        {
            const float x = 2.0f + (i - (3 - row) * 0.5f) * 1.05f;
            scene->AddBox({x, -7.0f + row * 1.0f}, {1.0f, 1.0f}, MakeSurface(settings, group++));
        }
    }
    scene->AddBox({2.3f, 0.0f}, {1.6f, 0.6f}, MakeSurface(settings, group++), 0.5f);
    // Circles onto the ramp, onto the stack and onto each other.
    for (int i = 0; i < 6; ++i)
        scene->AddCircle({-15.0f + i * 0.7f, 1.0f + i * 0.3f}, 0.3f, MakeSurface(settings, group++));
    for (int i = 0; i < 6; ++i)
        scene->AddCircle({0.5f + i * 0.65f, 3.0f}, 0.3f, MakeSurface(settings, group++));
    scene->AddCircle({-4.0f, -6.5f}, 0.5f, MakeSurface(settings, group++));
    scene->AddCircle({-4.1f, -4.0f}, 0.4f, MakeSurface(settings, group++));
    // Thrown at the right wall fast enough to be swept back.
    TestObject& fast = scene->AddCircle({6.0f, -5.0f}, 0.2f, MakeSurface(settings, group++));
    dBodySetLinearVel(fast.GetBody(), 120.0f, 10.0f, 0.0f);

    // Asleep from the start, until the circle above lands on it.
    TestObject& sleeper = scene->AddBox({-6.0f, -2.0f}, {1.2f, 0.8f}, MakeSurface(settings, group++));
    dBodyDisable(sleeper.GetBody());
    scene->AddCircle({-6.0f, 1.0f}, 0.3f, MakeSurface(settings, group++));
    // Collision off: falls through everything.
    scene->AddBox({-1.0f, 5.0f}, {0.8f, 0.8f}, MakeSurface(settings, group++)).SetCollisionEnabled(false);
    // One group: these two pass through each other and land on the ground.
    const Flatland::Surface sameGroup = MakeSurface(settings, group++);
    scene->AddBox({9.0f, -6.5f}, {1.0f, 1.0f}, sameGroup);
    scene->AddBox({9.2f, -4.5f}, {1.0f, 1.0f}, sameGroup);
    // A category of its own: only the shelf of that category holds the circle; others fall through.
    Flatland::Surface ownCategory = MakeSurface(settings, group++);
    ownCategory.collisionFilter = 0x00020000u | (ownCategory.collisionFilter & 0xFFFFu);
    Flatland::Surface shelf = ownCategory;
    shelf.collisionFilter = 0x00020000u | settings.groundGroup;
    scene->AddStaticLine({11.0f, -4.0f}, {15.0f, -4.0f}, shelf);
    scene->AddCircle({13.0f, -2.0f}, 0.35f, ownCategory);
    scene->AddCircle({12.0f, -1.0f}, 0.35f, MakeSurface(settings, group++));
    // Refuses every pair; falls through.
    scene->AddBox({3.0f, 6.0f}, {0.7f, 0.7f}, MakeSurface(settings, group++)).SetCollides(false);
    // Touches without response: contacts are counted, no joints made; it sinks through the stack.
    scene->AddCircle({2.0f, 8.0f}, 0.4f, MakeSurface(settings, group++)).SetResponds(false);
    return scene;
}

} // namespace GameTest
