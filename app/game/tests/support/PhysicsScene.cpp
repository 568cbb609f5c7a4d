/*
 * Builds bodies and static ground into one physics world and steps it, pairing each object with a
 * query shape in the grid. The Add methods make the object and its shape, and Adopt joins the two,
 * enters the shape in the grid and takes ownership of both. An EngineSession must be alive before
 * a scene is made and until it is gone, because the world and its bodies belong to the engine.
 */
#include "PhysicsScene.h"

#include "Flatland/Geometry.h"
#include "System/Deterministic.h"
#include "Vorn/PhysicsSetup.h"
#include "Vorn/WorldParameters.h"
#include "World2D/Circle.h"
#include "World2D/Line.h"
#include "World2D/Quad.h"

#include <ode/ode.h>

namespace GameTest
{

EngineSession::EngineSession()
{
    System::Deterministic::Init();
    // The hooks go in before the engine starts, so they are in place from its first use.
    Vorn::InitPhysics();
    dInitODE2(0);
}

EngineSession::~EngineSession()
{
    dCloseODE();
}

PhysicsScene::PhysicsScene(const Math::Vec2& levelSize, const Math::Vec2& gravity)
    : m_Grid(levelSize), m_Wrapper(&m_Grid)
{
    m_World.SetShapeWorld(&m_Wrapper);
    Vorn::SetLevelStartParameters(m_World, gravity);
}

PhysicsScene::~PhysicsScene()
{
    // Objects go first, while the shapes they point to and the world that holds their bodies still
    // exist. The shapes then leave the grid before they are freed, because the grid was given raw
    // pointers.
    m_Objects.clear();
    for (const std::unique_ptr<World2D::IShape>& shape : m_Shapes)
        m_Grid.RemoveShape(shape.get());
}

TestObject& PhysicsScene::AddBox(const Math::Vec2& position, const Math::Vec2& size,
                                 const Flatland::Surface& surface, float angle)
{
    auto object = std::make_unique<TestObject>(new Flatland::Block(position, size.x, size.y), angle,
                                               m_World.CreateBody());
    // The cast comes before the pointer turns into void*, so that the user data can be cast back
    // to Flatland::Object; a TestObject address need not be the same. Block takes full sizes and
    // Quad half sizes: a 4 by 2 box gives (2, 1) here.
    auto shape = std::make_unique<World2D::Quad>(static_cast<Flatland::Object*>(object.get()), size * 0.5f);
    return Adopt(std::move(object), std::move(shape), surface);
}

TestObject& PhysicsScene::AddCircle(const Math::Vec2& position, float radius,
                                    const Flatland::Surface& surface)
{
    auto object =
        std::make_unique<TestObject>(new Flatland::Circle(position, radius), 0.0f, m_World.CreateBody());
    auto shape = std::make_unique<World2D::Circle>(static_cast<Flatland::Object*>(object.get()), radius);
    return Adopt(std::move(object), std::move(shape), surface);
}

TestObject& PhysicsScene::AddStaticLine(const Math::Vec2& start, const Math::Vec2& end,
                                        const Flatland::Surface& surface)
{
    return AddStaticShape(
        [&](void* userData)
        {
            auto line = std::make_unique<World2D::Line>(userData, start, end);
            // Adopt places a shape only when its object has a body, so the line is positioned
            // here, with (1, 0) as the unturned direction.
            line->SetPosition(start, Math::Vec2(1.0f, 0.0f));
            return line;
        },
        surface);
}

TestObject& PhysicsScene::AddStaticShape(const ShapeMaker& makeShape, const Flatland::Surface& surface)
{
    // With no geometry and no body, Adopt skips density and placement, so makeShape must return a
    // shape that is already in place.
    auto object = std::make_unique<TestObject>(nullptr, 0.0f, nullptr);
    std::unique_ptr<World2D::IShape> shape = makeShape(static_cast<Flatland::Object*>(object.get()));
    return Adopt(std::move(object), std::move(shape), surface);
}

TestObject& PhysicsScene::Adopt(std::unique_ptr<TestObject> object, std::unique_ptr<World2D::IShape> shape,
                                const Flatland::Surface& surface)
{
    // Refers to the object on the heap, not to the pointer moved below, so it stays valid until
    // the scene is destroyed, even when the vector grows.
    TestObject& added = *object;
    added.GetSurface() = surface;
    if (added.HasBody())
    {
        added.SetDensity(surface.density);
        const Flatland::Geometry* geometry = added.GetGeometry();
        // Takes over the geometry's position and angle before the shape is added, so that the grid
        // receives a turned box as it lies.
        shape->SetPosition(geometry->GetPosition(), geometry->GetDirection());
    }
    added.SetShape(shape.get());
    m_Grid.AddShape(shape.get());
    m_Shapes.push_back(std::move(shape));
    m_Objects.push_back(std::move(object));
    return added;
}

// Takes seconds, while a level's step is given in milliseconds: a 20 ms step is 0.02 here.
void PhysicsScene::Step(float seconds)
{
    m_World.PreStep();
    m_World.Step(seconds);
    m_World.PostStep();
}

} // namespace GameTest
