// A playing level's physics without the game: the physics world with the level-start parameters, a
// shape grid over the level area and the wrapper between them, and the objects and query shapes that the
// scene builds and owns. Objects are made after the parameters are set, as the game does, so that
// auto-disable applies to their bodies. Start the engine first (EngineSession).
#pragma once

#include "TestObject.h"

#include "Flatland/World.h"
#include "Vorn/World2DWrapper.h"
#include "Vorn/WorldParameters.h"
#include "World2D/World2DGrid.h"

#include <functional>
#include <memory>
#include <vector>

namespace GameTest
{

// Starts the engine for the life of the session: the deterministic generator, the physics hooks, the
// engine itself. One per process.
class EngineSession
{
public:
    EngineSession();
    ~EngineSession();
    EngineSession(const EngineSession&) = delete;
    EngineSession& operator=(const EngineSession&) = delete;
};

class PhysicsScene
{
public:
    explicit PhysicsScene(const Math::Vec2& levelSize, const Math::Vec2& gravity = Vorn::DefaultGravity);
    ~PhysicsScene();
    PhysicsScene(const PhysicsScene&) = delete;
    PhysicsScene& operator=(const PhysicsScene&) = delete;

    // Bodies with a box or circle geometry and a matching query shape; the surface is copied in and its
    // density gives the mass.
    TestObject& AddBox(const Math::Vec2& position, const Math::Vec2& size, const Flatland::Surface& surface,
                       float angle = 0.0f);
    TestObject& AddCircle(const Math::Vec2& position, float radius, const Flatland::Surface& surface);
    // Static ground: an object without body or geometry under a line shape (normal on the left of
    // start -> end), or under the static shape that makeShape builds with the given user data.
    TestObject& AddStaticLine(const Math::Vec2& start, const Math::Vec2& end,
                              const Flatland::Surface& surface);
    using ShapeMaker = std::function<std::unique_ptr<World2D::IShape>(void* userData)>;
    TestObject& AddStaticShape(const ShapeMaker& makeShape, const Flatland::Surface& surface);

    // One fixed step as the game runs it: pre-step, quick step, post-step.
    void Step(float seconds);

    Flatland::World& GetWorld() { return m_World; }
    World2D::World2DGrid& GetGrid() { return m_Grid; }
    Vorn::World2DWrapper& GetWrapper() { return m_Wrapper; }

private:
    TestObject& Adopt(std::unique_ptr<TestObject> object, std::unique_ptr<World2D::IShape> shape,
                      const Flatland::Surface& surface);

    Flatland::World m_World;
    World2D::World2DGrid m_Grid;
    Vorn::World2DWrapper m_Wrapper;
    std::vector<std::unique_ptr<World2D::IShape>> m_Shapes;
    std::vector<std::unique_ptr<TestObject>> m_Objects;
};

} // namespace GameTest
