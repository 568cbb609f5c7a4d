/*
 * Keeps creatures inside a rectangle of MaxDistance by MaxHeight that spans from the piece's
 * position to its right or left. While the zone is closed, a touch adds a qualifying creature's id
 * to m_Held, and Update then checks each held creature every step, putting it back when it crosses
 * an edge. Once m_Open is set, no new creature is taken in and one side stops holding, so a
 * creature that passes fully beyond it is dropped from the list. Containment works by velocity and
 * teleport rather than by collision, since held creatures are refused contact with the zone's
 * body.
 */
#include "Vorn/VornZone.h"

#include "CF/ClassFactory.h"
#include "CF/MetaData.h"
#include "Entities/EntitiesManager.h"
#include "Flatland/Geometry.h"
#include "Math/Color.h"
#include "Msg/Message.h"
#include "System/Log.h"
#include "Utilities/GizmoDrawer.h"
#include "Vorn/Character.h"
#include "Vorn/IGame.h"
#include "Vorn/PieceMessaging.h"
#include "Vorn/VornObject.h"
#include "World2D/Quad.h"
#include "World2D/World2DGrid.h"

#include <algorithm>

namespace Vorn
{

CF_IMPLEMENT_CLASS(VornZone, "VornZone", 1)

namespace
{

const System::TString VornZoneEditable("editable");
const Math::Color VornZoneOpenColor(0.5f, 0.5f, 0.5f, 1.0f);
const Math::Color VornZoneClosedColor(0.0f, 1.0f, 0.0f, 1.0f);
// The outline's depth on each side of the level plane.
constexpr float VornZoneOutlineHalfDepth = 5.0f;

Math::Vec2 VornZoneFlat(const Math::Vec3& v)
{
    return Math::Vec2(v.x, v.y);
}

} // namespace

void VornZone::Describe(CF::ClassBuilder<VornZone>& c)
{
    using Z = VornZone;
    c.Property<CF::PRT_Float>("MaxDistance", &Z::GetMaxDistance, &Z::SetMaxDistance, 10.0f)
        .AddMeta<CF::MetaMinMaxFloat>(2.0f, 100.0f)
        .AddMeta<CF::MetaEditable>(VornZoneEditable, System::TString("#props:MAXDISTANCENAME"));
    c.Property<CF::PRT_Float>("MaxHeight", &Z::GetMaxHeight, &Z::SetMaxHeight, 10.0f)
        .AddMeta<CF::MetaMinMaxFloat>(10.0f, 50.0f)
        .AddMeta<CF::MetaEditable>(VornZoneEditable, System::TString("#props:MAXHEIGHTNAME"));
    c.Property<CF::PRT_Bool>("OffsetZoneToLeft", &Z::GetOffsetZoneToLeft, &Z::SetOffsetZoneToLeft, false);
    c.Property<CF::PRT_String>("RightTag", &Z::GetRightTag, &Z::SetRightTag);
    // Binds the touch event to HandleTouch, the only place here that adds to m_Held.
    c.Response(TouchEvent, &Z::HandleTouch, "OnTouch");
    RegisterEvents(*m_EventTable);
}

Character* VornZone::FindCharacter(System::EntityId id)
{
    // The result is null both for an id that finds no entity and for an entity that is not a
    // Character; Update treats either as destroyed.
    return dynamic_cast<Character*>(Entities::EntitiesManager::Inst().QueryEntity(id));
}

// Gives a frame whose local x runs from 0 to MaxDistance into the zone on either side. With the
// piece at x = 20, unrotated, and a distance of 10, a left zone maps local 0..10 to world 20..10,
// so the containment code needs no second set of limits.
Math::Mat4 VornZone::GetZoneFrame() const
{
    Math::Mat4 frame = GetConcatTransform();
    if (m_OffsetZoneToLeft)
    {
        frame(0, 0) = -frame(0, 0);
        frame(0, 1) = -frame(0, 1);
    }
    return frame;
}

// Centres the box on the frame's position. A caller whose frame sits on the zone's corner must
// move Center afterwards, as CameraUpdate does.
Math::Box VornZone::MakeZoneBox(const Math::Mat4& frame, float halfDepth) const
{
    Math::Box box;
    for (int axis = 0; axis < 3; ++axis)
        box.Axis[axis] = frame.GetVector(axis);
    box.HalfExtents = Math::Vec3(m_MaxDistance / 2.0f, m_MaxHeight / 2.0f, halfDepth);
    box.Center = frame.GetPosition();
    return box;
}

// ---- level start

void VornZone::OnGameStart(IPhysicsWorld* world)
{
    // The zone's body is one box, whatever the shape properties say.
    SetShapeType(ST_Rect);
    Animated::OnGameStart(world);
    for (VornObject* object : GetObjects())
        object->SetResponseCallback(&PieceCollisionFilter, object);
}

World2D::IShape* VornZone::CreateShapes(VornObject* object)
{
    if (World2D::IShape* previous = object->GetShape())
    {
        // The world must let go of the shape before it is deleted, or it would keep a dangling
        // pointer. A call on an object that already has a shape only tears it down.
        GetPhysicsWorld()->GetWorld2D().RemoveShape(previous);
        object->SetShape(nullptr);
        delete previous;
        return nullptr;
    }
    const Math::Vec2 half(m_MaxDistance / 2.0f, m_MaxHeight / 2.0f);
    // The cast is unchecked and relies on the rectangle type set in OnGameStart.
    auto* box = static_cast<Flatland::Quad*>(object->GetGeometry());
    box->SetHalfExtent(0, half.x);
    box->SetHalfExtent(1, half.y);
    box->UpdateBounds();

    // For a 10 by 10 zone this is (5, 5), or (-5, 5) when it lies to the left. The body moves by
    // this amount and the model offset takes it back.
    const Math::Vec3 centre(m_OffsetZoneToLeft ? -half.x : half.x, half.y, 0.0f);
    // The stored body offset and the centre offset both turn with the piece, from its own position.
    const Math::Mat4& transform = GetConcatTransform();
    const Math::Vec2 target = VornZoneFlat(transform.TransformPoint(GetModelOffset() + centre));
    Teleport(&target, nullptr);
    // The body sits on the box centre while the piece keeps showing its corner.
    SetModelOffset(centre * -1.0f);
    Math::Mat4 offset = Math::Mat4::Identity;
    offset.SetPosition(centre * -1.0f);
    SetModelOffsetMatrix(offset);

    VornObject* main = GetMainObject();
    main->SetFixed(false);
    if (GetFixed())
        main->SetFixed(true);

    auto* shape = new World2D::Quad(static_cast<Flatland::Object*>(object), half);
    object->SetShape(shape);
    return shape;
}

void VornZone::OnLevelLoaded()
{
    Animated::OnLevelLoaded();
    // Reset before the early return, so -1 also stands when there is no game.
    m_MiniLevelId = -1;
    IGame* game = GetGame();
    if (!game)
        return;
    // The piece still stands on its body's centre here, so the box centred on it is the zone's rectangle.
    const Math::Box box = MakeZoneBox(GetZoneFrame(), 0.0f);
    // With zero depth the eight corners fall into four flat pairs, so each point is looked up
    // twice. Corners outside any mini-level are skipped, and if several are found the last one is
    // kept.
    for (int corner = 0; corner < 8; ++corner)
    {
        const int found = game->GetMiniLevelZoneAt(VornZoneFlat(box.GetCorner(corner)));
        if (found == -1)
            continue;
        if (m_MiniLevelId != -1 && m_MiniLevelId != found)
            Tprintf("ERROR> a VornZone is contained in more than one mini-level\n");
        m_MiniLevelId = found;
    }
    if (m_MiniLevelId == -1)
        Tprintf("ERROR> a VornZone is not contained in any mini-level\n");
}

// ---- creatures

bool VornZone::AcceptsContactWith(RigidBody* other)
{
    // A held creature stands inside the zone's body, so contact would work against the containment
    // in IsReleased.
    if (std::find(m_Held.begin(), m_Held.end(), other->GetId()) != m_Held.end())
        return false;
    if (!other->IsGoodCreature())
        return true;
    // While closed, a free creature gets no contact and can walk in to be held; while open, the
    // zone is solid to it.
    return m_Open;
}

void VornZone::HandleTouch(System::EntityId /*sender*/, const Msg::Message& message)
{
    if (m_Open)
        return;
    // The datum is a piece; only its class tells whether it is a rigid body.
    auto* object = static_cast<CF::IPropContainer*>(message.GetVoidData());
    // The class check has to come before the static_cast to RigidBody, which verifies nothing
    // itself.
    if (!object || !CF::ClassFactory::Inst().InheritsFrom(object->GetClassId(), RigidBody::StaticClassId))
        return;
    auto* toucher = static_cast<RigidBody*>(object);
    // Keeps each id in the list once, however often the touch repeats.
    if (std::find(m_Held.begin(), m_Held.end(), toucher->GetId()) != m_Held.end())
        return;
    if (!toucher->IsGoodCreature())
        return;
    auto* creature = dynamic_cast<Character*>(toucher);
    if (!creature || creature->IsAnimationScripted())
        return;
    // The id is stored instead of a pointer, so Update can notice that the creature has gone.
    m_Held.push_back(creature->GetId());
    OnCharacterEntered(*creature);
}

void VornZone::Update(float dt)
{
    Animated::Update(dt);
    if (m_Held.empty())
        return;
    const Math::Mat4 frame = GetZoneFrame();
    const Math::Mat4 inverse = frame.Inversed();
    std::size_t i = 0;
    // Erasing moves the next id into slot i, so i advances only when nothing was removed.
    while (i < m_Held.size())
    {
        Character* creature = FindCharacter(m_Held[i]);
        if (!creature)
        {
            Tprintf("WARNING> A character that was contained in a VornZone has been destroyed\n");
            m_Held.erase(m_Held.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (IsReleased(*creature, frame, inverse))
        {
            // The creature is still in m_Held during this call, and i is used again after it, so
            // the handler must not change the list.
            OnCharacterLeft(*creature);
            m_Held.erase(m_Held.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        ++i;
    }
}

// Returns true only when the creature has left through the open side; otherwise it corrects the
// position if needed and returns false. All tests are in zone coordinates, with p the position and
// q the corrected one.
bool VornZone::IsReleased(Character& creature, const Math::Mat4& frame, const Math::Mat4& inverse)
{
    const Math::AABB& bounds = creature.GetStaticBBox();
    // Half the larger side of the bounds plus a margin. If r is 1.5 and the distance 10, local x
    // may range from 1.5 to 8.5.
    const float r = std::max(bounds.max.x - bounds.min.x, bounds.max.y - bounds.min.y) / 2.0f + EdgeMargin;
    const Math::Vec2 p = VornZoneFlat(inverse.TransformPoint(creature.GetWorldPosition()));
    const Math::Vec2 velocity = creature.GetLinearVelocity();
    const Math::Vec2 v = VornZoneFlat(inverse.TransformVector(Math::Vec3(velocity.x, velocity.y, 0.0f)));
    Math::Vec2 q = p;
    Math::Vec2 push(0.0f, 0.0f);

    if (p.x < r)
    {
        // In the mirrored frame local 0 is the piece's own edge, so this exit and the one at
        // MaxDistance below are both on the piece's right.
        if (m_Open && m_OffsetZoneToLeft)
        {
            if (p.x < -r)
                return true;
        }
        else if (v.x <= 0.0f)
        {
            // Only a creature that is still or moving outward is corrected; one already heading
            // inward is left to walk in by itself.
            q.x = r;
            push.x = 1.0f;
        }
    }
    if (p.x > m_MaxDistance - r)
    {
        if (m_Open && !m_OffsetZoneToLeft)
        {
            // The exit lies r beyond the edge, at 11.5 in the example above, so the creature is
            // wholly outside before it is let go.
            if (p.x > m_MaxDistance + r)
                return true;
        }
        else if (v.x >= 0.0f)
        {
            q.x = m_MaxDistance - r;
            push.x = -1.0f;
        }
    }
    if (p.y > m_MaxHeight - r && v.y >= 0.0f)
    {
        q.y = m_MaxHeight - r;
        push.y = -1.0f;
    }
    if (p.y < BottomLimit && v.y <= 0.0f)
    {
        q.y = BottomLimit;
        push.y = 1.0f;
    }
    // Exact comparison works because q is a copy of p unless an edge was applied.
    if (q.x == p.x && q.y == p.y)
        return false;

    const Math::Vec2 w = VornZoneFlat(frame.TransformPoint(Math::Vec3(q.x, q.y, 0.0f)));
    if (creature.GetGroundState() == Character::Resting)
    {
        // A resting creature is stopped on the limit without a push, so it stays at rest.
        creature.SetLinearVelocity(Math::Vec2(0.0f, 0.0f), PR_None);
        creature.Teleport(&w, nullptr);
        return false;
    }
    const Math::Vec2 dw = VornZoneFlat(frame.TransformVector(Math::Vec3(push.x, push.y, 0.0f)));
    // The push replaces the whole velocity and points inward, so the direction tests pass over
    // this edge on the next step while it lasts.
    creature.SetLinearVelocity(dw, PR_None);
    const Math::Vec2 inside = w + dw * PushInset;
    creature.Teleport(&inside, nullptr);
    return false;
}

void VornZone::CameraUpdate(Entities::Camera& camera, unsigned flags)
{
    Animated::CameraUpdate(camera, flags);
    const Math::Mat4 frame = GetZoneFrame();
    // The box spans from the piece's corner, so its centre lies half the zone along each axis.
    Math::Box outline = MakeZoneBox(frame, VornZoneOutlineHalfDepth);
    outline.Center = frame.TransformPoint(Math::Vec3(m_MaxDistance / 2.0f, m_MaxHeight / 2.0f, 0.0f));
    Utilities::GizmoDrawer::Inst().DrawBox(outline, m_Open ? VornZoneOpenColor : VornZoneClosedColor, 0.0f);
}

} // namespace Vorn
