// The collision object of the 2D collision layer: surface and filter settings, a geometry in the plane
// z = 0, an optional engine body and the query shape under which it sits in the shape world. The
// implementation (the game's physics object) owns the geometry and the body; when it has a body, the
// body's geometry link names this object (LinkBody), so that every move of the body reaches OnBodyMoved.
//
// Static shapes (lines, polygons, composites) are collided as line geometries that the pre-step builds
// and caches here; this object owns them. While cached lines are in use the object's geometry is one of
// them, so an implementation must not free a geometry for which IsCachedLine answers true.
#pragma once

#include "Flatland/Array.h"
#include "Flatland/Geometry.h"
#include "Math/Vec2.h"

#include <ode/ode.h>

#include <cstdint>

namespace World2D
{
class IShape;
}

namespace Flatland
{

class ContactList;
class IWorld2DWrapper;
class Object;

// Told about every collided pair with at least one contact; side 0 when the list's first object is the
// one called, 1 when it is the other.
using ContactCallback = void (*)(ContactList* contacts, bool responded, std::int32_t side);
// Told when the post-step sweep passes through an object that collides without response.
using TouchCallback = void (*)(Object* self, Object* other);

struct Surface
{
    float density = 5.0f;
    float friction = 0.0f; // +infinity for infinite friction
    float bounce = 0.35f;
    float bounceVelocity = 0.0f; // minimum incoming velocity for a bounce
    // Low 16 bits a group (objects of one group never collide), high 16 bits category bits (objects
    // collide only when they share one).
    std::uint32_t collisionFilter = 0xFFFFFFFFu;
    // Two objects have friction only when their masks share a bit.
    std::uint32_t frictionMask = 0xFFFFFFFFu;
    ContactCallback contactCallback = nullptr;
    TouchCallback touchCallback = nullptr;
};

class Object
{
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    virtual const Geometry* GetGeometry() const = 0;
    virtual Geometry* GetGeometry() = 0;
    virtual bool HasBody() const = 0;
    // Null without a body.
    virtual dBodyID GetBody() const = 0;
    // Gives the body the geometry's mass at this density.
    virtual void SetDensity(float density) = 0;
    // May this object collide with the other at all.
    virtual bool CanCollideWith(Object* other) = 0;
    // Does a collision with the other push the bodies apart.
    virtual bool RespondsTo(Object* other) = 0;
    // Replaces the geometry; the previous one is not freed.
    virtual void SetGeometry(Geometry* geometry) = 0;

    // Start position and geometry position = p; the body, when there is one, goes to p plus the body
    // offset turned by the geometry direction. Without a body the bounds are not refreshed.
    void SetPosition(const Math::Vec2& position);
    const Math::Vec2& GetPosition() const { return GetGeometry()->GetPosition(); }
    // Without a body the direction becomes (0, 1) turned clockwise, (sin a, cos a); with a body the body
    // turns counter-clockwise about z and the direction follows it, (cos a, sin a).
    void SetAngle(float degrees);
    // Stores the shape (its user data is this object) and drops the cached lines.
    void SetShape(World2D::IShape* shape);
    World2D::IShape* GetShape() const { return m_Shape; }
    // The geometry follows the body: direction from the body rotation, position minus the turned body
    // offset, bounds refreshed. Cached lines are dropped with a warning.
    void OnBodyMoved();

    Surface& GetSurface() { return m_Surface; }
    const Surface& GetSurface() const { return m_Surface; }
    const Math::Vec2& GetStartPosition() const { return m_StartPosition; }
    void SetStartPosition(const Math::Vec2& position) { m_StartPosition = position; }
    // The body's position relative to the object position, in the geometry's frame.
    const Math::Vec2& GetBodyOffset() const { return m_BodyOffset; }
    void SetBodyOffset(const Math::Vec2& offset) { m_BodyOffset = offset; }
    // Objects not enabled take part in no pass.
    bool IsCollisionEnabled() const { return m_CollisionEnabled; }
    void SetCollisionEnabled(bool enabled) { m_CollisionEnabled = enabled; }
    std::int32_t GetPassStamp() const { return m_PassStamp; }
    void SetPassStamp(std::int32_t stamp) { m_PassStamp = stamp; }

    const Array<Line>& GetCachedLines() const { return m_CachedLines; }
    // Builds the lines of the shape into the cache and makes the first one the geometry; a shape without
    // lines leaves the geometry as it was.
    void BuildCachedLines(IWorld2DWrapper& shapeWorld, World2D::IShape* shape);
    // Makes cached line i the geometry.
    void UseCachedLine(std::uint32_t i);
    // True when the geometry lies in storage that this object owns and frees.
    bool IsCachedLine(const Geometry* geometry) const;

protected:
    Object();
    // Not virtual: implementations are deleted as themselves.
    ~Object() = default;

private:
    void DropCachedLines();

    Surface m_Surface;
    Math::Vec2 m_StartPosition;
    Math::Vec2 m_BodyOffset;
    bool m_CollisionEnabled = true;
    World2D::IShape* m_Shape = nullptr;
    Array<Line> m_CachedLines;
    // Dropped lines stay alive while the geometry may still point at one, until new lines replace them.
    Array<Line> m_DroppedLines;
    std::int32_t m_PassStamp = 0;
};

// The collision filter rule of both passes: different groups and a shared category bit. Inline: both
// passes ask it of every candidate.
inline bool PassesCollisionFilter(const Object& a, const Object& b)
{
    const std::uint32_t filterA = a.GetSurface().collisionFilter;
    const std::uint32_t filterB = b.GetSurface().collisionFilter;
    return ((filterA ^ filterB) & 0xFFFFu) != 0 && (filterA & filterB & 0xFFFF0000u) != 0;
}

// Stores the object in the body's geometry link, so the engine's hooks reach it.
void LinkBody(dBodyID body, Object* object);
// The object in the body's geometry link, or null.
Object* GetLinkedObject(dBodyID body);

} // namespace Flatland
