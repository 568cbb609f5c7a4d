// The scenes the project's physics is measured and checked on: a pyramid of boxes on a ground line and a
// field of circles falling into a bin (compared against other 2D engines; every setting of both is here),
// and a small mixed scene with every pair kind the colliders handle.
#pragma once

#include "PhysicsScene.h"

#include <cstdint>
#include <memory>

namespace GameTest
{

struct SceneSettings
{
    // Fixed steps, as the game runs them.
    int steps = 500;
    float stepSeconds = 0.02f;
    Math::Vec2 gravity = Vorn::DefaultGravity;

    // Objects collide only across groups that share a category: all share one category, the ground is
    // group 1 and every body gets a group of its own from 2 on.
    std::uint32_t category = 0x00010000u;
    std::uint32_t groundGroup = 1;
    std::uint32_t firstBodyGroup = 2;
    float friction = 0.6f;
    float bounce = 0.1f;
    float bounceVelocity = 0.0f;
    float density = 5.0f;

    // Pyramid: rows of boxes from `pyramidBase` down to 1 (210 boxes for 20), each row on the one below,
    // boxes `boxGap` apart, on a ground line at y = pyramidGroundY.
    int pyramidBase = 20;
    float boxSize = 1.0f;
    float boxGap = 0.05f;
    float pyramidGroundY = -12.0f;
    Math::Vec2 pyramidLevelArea{64.0f, 32.0f};

    // Circle field: `circleColumns` by circleCount / circleColumns circles `circleSpacing` apart, falling
    // into a bin of the given width and height whose floor is at y = binFloorY.
    int circleCount = 1000;
    int circleColumns = 40;
    float circleRadius = 0.25f;
    float circleSpacing = 0.6f;
    float binWidth = 30.0f;
    float binHeight = 34.0f;
    float binFloorY = -16.0f;
    Math::Vec2 binLevelArea{48.0f, 40.0f};
};

// The scenes as the other engines' benchmark builds them, for a like-for-like comparison: earth's gravity,
// unit density, the pyramid's boxes touching side by side. Our contact rules stay the game's (the
// surfaces' friction and bounce above, the level's ERP, CFM and ten quick-step iterations); the other
// engine runs with its own solver and no continuous collision.
SceneSettings ComparisonSettings();

std::unique_ptr<PhysicsScene> BuildPyramid(const SceneSettings& settings);
std::unique_ptr<PhysicsScene> BuildCircleBin(const SceneSettings& settings);
// Boxes, circles and turned boxes over bumpy polygon ground, a composite ramp and line walls; one body
// asleep from the start, one whose collision is off, a pair in one group, a circle in a category of its
// own, a body that never collides and one that collides without response. The surfaces and step are
// those of the settings.
std::unique_ptr<PhysicsScene> BuildMixedScene(const SceneSettings& settings);

} // namespace GameTest
