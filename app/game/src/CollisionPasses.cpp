// The pre-step pair pass and the post-step sweep pass of the physics world.
#include "PairColliders.h"

#include "Flatland/Collide.h"
#include "Flatland/IWorld2DWrapper.h"
#include "Flatland/Object.h"
#include "Flatland/World.h"
#include "World2D/ContactInfo.h"

#include <cmath>

namespace Flatland
{

namespace
{

// Past this speed a body that had to be swept back is slowed down.
constexpr float MaxSweptSpeed = 100.0f;

// Either object can refuse the pair, so both are asked.
inline bool CollideBothWays(Object* a, Object* b)
{
    return a->CanCollideWith(b) && b->CanCollideWith(a);
}

inline bool RespondBothWays(Object* a, Object* b)
{
    return a->RespondsTo(b) && b->RespondsTo(a);
}

// Keeps the direction and scales the speed to the limit: (300, 400) has speed 500 and becomes (60,
// 80). Any velocity along z is dropped when this happens.
void CapSpeed(dBodyID body)
{
    const dReal* velocity = dBodyGetLinearVel(body);
    const float vx = velocity[0];
    const float vy = velocity[1];
    const float speed = std::sqrt(vx * vx + vy * vy);
    if (speed > MaxSweptSpeed)
        dBodySetLinearVel(body, vx / speed * MaxSweptSpeed, vy / speed * MaxSweptSpeed, 0.0f);
}

} // namespace

// Rebuilds the contacts for the coming step. The new stamp makes last pass's marks stale without a
// loop to clear them, and the old contact joints are emptied before new ones are made. Each awake
// or bodiless shape that is not static then looks for partners, and the stamp keeps a pair from
// being handled from both sides.
void World::PreStep()
{
    ++m_PassStamp;
    dJointGroupEmpty(m_ContactGroup);
    m_ContactCount = 0;

    Array<World2D::IShape*> shapes;
    m_ShapeWorld->GetShapes(&shapes);
    Array<World2D::IShape*> closeShapes;
    for (std::uint32_t i = 0; i < shapes.GetCount(); ++i)
    {
        World2D::IShape* shape = shapes[i];
        // Static ground never starts a pair.
        if (m_ShapeWorld->IsStatic(shape))
            continue;
        Object* a = m_ShapeWorld->GetObject(shape);
        if (dBodyID body = a->GetBody(); body && !dBodyIsEnabled(body))
            continue;
        // Set after the sleep check, so a sleeping body stays unstamped and awake neighbours still
        // pair with it. Two awake bodies meet only once, from whichever comes first in the list.
        a->SetPassStamp(m_PassStamp);
        if (!a->IsCollisionEnabled())
            continue;

        m_ShapeWorld->GetCloseShapes(shape, &closeShapes);
        for (std::uint32_t j = 0; j < closeShapes.GetCount(); ++j)
        {
            World2D::IShape* close = closeShapes[j];
            Object* b = m_ShapeWorld->GetObject(close);
            // b is a itself, or b already started its own pairs in this pass.
            if (b->GetPassStamp() == m_PassStamp)
                continue;
            const bool isStatic = m_ShapeWorld->IsStatic(close);
            // Static ground gets its lines the first time something comes close to it.
            if (isStatic && b->GetCachedLines().IsEmpty())
                b->BuildCachedLines(*m_ShapeWorld, close);
            if (!PassesCollisionFilter(*a, *b))
                continue;
            if (isStatic)
                CollideCachedLines(a, b);
            else
                CollidePair(a, b);
        }
    }

    // PostStep sweeps from these positions, so they are taken before the step moves anything.
    // Sleeping bodies are included, as the step may wake them.
    for (std::uint32_t i = 0; i < shapes.GetCount(); ++i)
    {
        Object* object = m_ShapeWorld->GetObject(shapes[i]);
        if (object->IsCollisionEnabled() && object->HasBody())
            object->SetStartPosition(object->GetPosition());
    }
}

// Collides a with each line of static ground b. CollidePair receives only the two objects, so the
// line to use is selected on b before each call.
void World::CollideCachedLines(Object* a, Object* b)
{
    const Array<Line>& lines = b->GetCachedLines();
    const std::uint32_t lineCount = lines.GetCount();
    if (lineCount == 0)
        return;
    // A line whose box misses a's gives no contact; most lines of a long ground are far from a.
    for (std::uint32_t k = 0; k < lineCount; ++k)
    {
        if (!BoundsOverlapStrictly(*a->GetGeometry(), lines[k]))
            continue;
        b->UseCachedLine(k);
        CollidePair(a, b);
    }
    // Puts b back on its first line, so its state afterwards does not depend on which lines were
    // near a.
    b->UseCachedLine(0);
}

// Runs one pair from the cheap rejections to the contacts. Both objects need collision enabled,
// and at least one needs a body, as a joint between two bodiless objects would have nothing to
// move.
void World::CollidePair(Object* a, Object* b)
{
    if (!a->IsCollisionEnabled() || !b->IsCollisionEnabled())
        return;
    if (!a->HasBody() && !b->HasBody())
        return;
    const Geometry* ga = a->GetGeometry();
    const Geometry* gb = b->GetGeometry();
    // Boxes apart give no contact (Collide's own test): nothing else need be asked, and the collider
    // need not test again.
    if (!BoundsOverlapStrictly(*ga, *gb))
        return;
    if (!CollideBothWays(a, b))
        return;
    PairTest test;
    if (!TestPair(*ga, *gb, test))
        return;
    const bool respond = RespondBothWays(a, b);
    // The list is shared by all pairs, so it must be reset to this pair before the collider fills
    // it.
    m_Contacts.Reset(a, b);
    CollideTested(*ga, *gb, test, m_Contacts);
    // A pair that does not respond still resolves its contacts and counts them below; it just gets
    // no joints.
    m_Contacts.Resolve(respond);
    if (respond)
        m_Contacts.CreateJoints(m_World, m_ContactGroup);
    m_ContactCount += m_Contacts.GetCount();
}

// Catches bodies that moved through something during the step and brings the query shapes up to
// date. Each enabled body is swept as a sphere from its PreStep position to where it is now, and
// pulled back if the sweep hits.
void World::PostStep()
{
    for (dBodyID body = dWorldGetFirstBody(m_World); body; body = dBodyGetNextInWorld(body))
    {
        Object* object = GetLinkedObject(body);
        if (!object || !object->IsCollisionEnabled() || !object->HasBody())
            continue;
        const Math::Vec2 position = object->GetPosition();
        const Math::Vec2 start = object->GetStartPosition();
        const float sweepRadius = object->GetGeometry()->GetRadius() * 0.5f;
        const Math::Vec2 moved = position - start;
        // The sphere has half the object's radius and short moves are not swept: for radius 2 the
        // sphere is 1 and the move must exceed 0.1.
        if (moved.Length() > sweepRadius * 0.1f)
        {
            World2D::ContactInfo hit;
            if (m_ShapeWorld->SphereCastClosest(start, position, sweepRadius, &hit, object->GetShape(),
                                                CastFilter, object))
            {
                // The hit distance is used as a fraction of the path: a move of (4, 0) with 0.25
                // ends 1 unit from the start.
                object->SetPosition(start + moved * hit.distance);
                object->SetStartPosition(start);
                CapSpeed(object->GetBody());
            }
        }
        // Every body object is expected to have its query shape by now; one without has nothing to move.
        if (World2D::IShape* shape = object->GetShape())
        {
            const Geometry* geometry = object->GetGeometry();
            // Done after any pull back, so that the query world holds the corrected position when
            // the next PreStep asks for close shapes.
            m_ShapeWorld->MoveShape(shape, &geometry->GetPosition(), &geometry->GetDirection());
        }
    }
}

// Decides which shapes stop PostStep's sweep; userData is the object being swept. True means a
// solid hit. A pair that may collide but does not respond is reported to both touch callbacks here
// and then let through, so the sweep carries on past it.
bool CastFilter(World2D::IShape* shape, IWorld2DWrapper* wrapper, void* userData)
{
    Object* moving = static_cast<Object*>(userData);
    Object* other = wrapper->GetObject(shape);
    if (!moving->IsCollisionEnabled() || !other->IsCollisionEnabled())
        return false;
    if (!PassesCollisionFilter(*moving, *other) || !CollideBothWays(moving, other))
        return false;
    if (RespondBothWays(moving, other))
        return true;
    if (TouchCallback touch = moving->GetSurface().touchCallback)
        touch(moving, other);
    if (TouchCallback touch = other->GetSurface().touchCallback)
        touch(other, moving);
    return false;
}

} // namespace Flatland
