/*
 * Builds two physics scenes, a pyramid of boxes on a ground line and an open-topped bin of
 * circles, wholly from the numbers in SceneSettings. Each builder creates the scene, adds its
 * static lines, then its bodies, and hands ownership to the caller. MakeSurface gives lines and
 * bodies the same material, so surfaces within a scene differ only in group: the lines share
 * groundGroup, while bodies count up from firstBodyGroup.
 */
#include "PhysicsScenes.h"

namespace GameBench
{

namespace
{

Flatland::Surface MakeSurface(const SceneSettings& settings, std::uint32_t group)
{
    Flatland::Surface surface;
    // The group is ORed into the category, so group numbers must stay clear of the category's bits
    // or two bodies could end up with the same filter.
    surface.collisionFilter = settings.category | group;
    surface.friction = settings.friction;
    surface.bounce = settings.bounce;
    surface.bounceVelocity = settings.bounceVelocity;
    surface.density = settings.density;
    return surface;
}

} // namespace

std::unique_ptr<GameTest::PhysicsScene> BuildPyramid(const SceneSettings& settings)
{
    auto scene = std::make_unique<GameTest::PhysicsScene>(settings.pyramidLevelArea, settings.gravity);
    const float halfWidth = settings.pyramidLevelArea.x * 0.5f;
    const Flatland::Surface ground = MakeSurface(settings, settings.groundGroup);
    scene->AddStaticLine({-halfWidth, settings.pyramidGroundY}, {halfWidth, settings.pyramidGroundY}, ground);

    const float pitch = settings.boxSize + settings.boxGap;
    std::uint32_t group = settings.firstBodyGroup;
    for (int row = 0; row < settings.pyramidBase; ++row)
    {
        const int count = settings.pyramidBase - row;
        // Rows stack with no vertical gap; boxGap only spreads boxes sideways.
        const float y = settings.pyramidGroundY + settings.boxSize * (row + 0.5f);
        for (int i = 0; i < count; ++i)
        {
            // Centres the row on x = 0: four boxes sit at -1.5, -0.5, 0.5 and 1.5 pitches.
            const float x = (i - (count - 1) * 0.5f) * pitch;
            scene->AddBox({x, y}, {settings.boxSize, settings.boxSize}, MakeSurface(settings, group++));
        }
    }
    return scene;
}

std::unique_ptr<GameTest::PhysicsScene> BuildCircleBin(const SceneSettings& settings)
{
    auto scene = std::make_unique<GameTest::PhysicsScene>(settings.binLevelArea, settings.gravity);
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
        // Fills row by row from the bottom: with 10 columns, circle 23 lands in column 3 of row 2.
        const int column = i % settings.circleColumns;
        const int row = i / settings.circleColumns;
        const Math::Vec2 position(firstX + column * settings.circleSpacing,
                                  floor + 1.0f + row * settings.circleSpacing);
        scene->AddCircle(position, settings.circleRadius, MakeSurface(settings, group++));
    }
    return scene;
}

} // namespace GameBench
