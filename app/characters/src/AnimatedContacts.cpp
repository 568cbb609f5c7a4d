// The animated piece meeting the world: contacts as side timers, ground reports and "Touch" events, the
// touch reaction, hits, launches and parenting.
#include "Entities/EntitiesManager.h"
#include "Flatland/ContactList.h"
#include "Msg/Message.h"
#include "Vorn/AABBPointOfInterest.h"
#include "Vorn/Animated.h"
#include "Vorn/PointOfInterestManager.h"
#include "Vorn/VornObject.h"

#include <cmath>
#include <cstring>

namespace Vorn
{

namespace
{

// The message's label from the class's event table.
Msg::Message MakeEvent(unsigned type, const char* label)
{
    Msg::Message message(type);
    message.SetScriptLabel(label);
    message.SetEvent(true);
    return message;
}

} // namespace

// Turns a contact list into side timers, a ground normal and one Touch event per contact. The
// normals are turned round when this piece is on the list's other side, so n is seen from this
// piece either way.
void Animated::ProcessContacts(Flatland::ContactList& contacts, bool responded, std::int32_t side)
{
    DynamicBody::ProcessContacts(contacts, responded, side);
    // The base has handled the contacts by now; an attached or parented piece adds no timers,
    // events or grab of its own.
    if (!m_NeedOnContact || m_AttachedTo != 0 || GetParent() != 0)
        return;
    const bool primary = responded;
    const bool flipped = side != 0;
    auto* second = static_cast<VornObject*>(contacts.GetSecond());
    RigidBody* secondOwner = second ? second->GetOwner() : nullptr;
    // Null for a static object as well as for none. secondOwner is kept apart because the event
    // still names the static piece by its id.
    RigidBody* other = second && !second->IsStatic() ? secondOwner : nullptr;
    // Contacts with a parented piece are passed over; the pass still reports its ground.
    const bool skipContacts = other && other->GetParent() != 0;

    // Starting from straight up keeps the sum from being zero when it is normalised and draws the
    // result upwards: one ground normal of (0.6, 0.8) gives (0.6, 1.8), which normalises to about
    // (0.32, 0.95).
    Math::Vec2 groundSum(0.0f, 1.0f);
    bool ground = false;
    for (std::int32_t i = 0; i < contacts.GetCount() && !skipContacts; ++i)
    {
        Math::Vec2 n = contacts.GetNormal(i);
        if (flipped)
            n = -n;
        // Ground and sides count only for the responding side of a piece that isn't fixed, against
        // static objects or pieces that can be carried. The Touch event below goes out regardless.
        if (primary && !GetFixed() && (!other || other->CanBeCarried()))
        {
            // A normal at least half upwards is ground, never a side. Of the rest, one of (0.6,
            // -0.8) still counts as a side, on the left since it points right.
            if (n.y >= 0.5f)
            {
                ground = true;
                groundSum += n;
            }
            else if (std::fabs(n.x) > 0.5f)
            {
                if (n.x > 0.0f)
                    m_LeftContactTimer = SideContactTime;
                else
                    m_RightContactTimer = SideContactTime;
            }
        }
        const Math::Vec2 position = contacts.GetPosition(i);
        // Row 0 carries the position and row 1 the normal; depth, the other piece and the
        // responding side travel in the plain fields.
        Msg::Message touch = MakeEvent(TouchEvent, "Touch");
        Math::Mat4 rows;
        rows.SetVector(0, Math::Vec3(position.x, position.y, 0.0f));
        rows.SetVector(1, Math::Vec3(n.x, n.y, 0.0f));
        touch.SetTransformData(rows);
        touch.SetFloatData(contacts.GetDepth(i));
        touch.SetVoidData(other);
        // The running value for this pass, so a wall listed before the first ground contact
        // reports false and one listed after it reports true.
        touch.SetBoolData(ground);
        touch.SetIntData(primary ? 1 : 0);
        if (!other)
        {
            // The static piece travels as its entity id, bit for bit in the float.
            const std::uint32_t id = secondOwner ? static_cast<std::uint32_t>(secondOwner->GetId()) : 0u;
            float bits = 0.0f;
            std::memcpy(&bits, &id, sizeof bits);
            touch.SetVectorData(Math::Vec3(bits, 0.0f, 0.0f));
        }
        EmitEvent(touch, true);
        // A handler of the event may have attached or parented this piece. The remaining contacts
        // and the grab then no longer apply.
        if (m_AttachedTo != 0 || GetParent() != 0)
            return;
    }
    if (primary)
    {
        groundSum.Normalize();
        TryGrab(ground, groundSum);
    }
}

void Animated::OnTouch(System::EntityId /*sender*/, const Msg::Message& message)
{
    auto* other = static_cast<RigidBody*>(message.GetVoidData());
    // Static contacts arrive with a null piece and end here.
    if (!other)
        return;
    if (GetIsAnchored() && IsGrabbed() && !other->IsPhysicsDisabled())
    {
        if (PointOfInterestManager* pois = PointOfInterestManager::Inst())
        {
            AABBPointOfInterest* poi =
                pois->GetAABBPointOfInterest(static_cast<std::uint32_t>(other->GetId()));
            // A free point of interest is set up for the touched piece; one already in use keeps
            // its priority and size, and only its remaining time is renewed below.
            if (poi && poi->IsFree())
                poi->Init(static_cast<std::uint32_t>(m_PoiTouchPriority), other->GetId(),
                          m_PoiTouchInitialSize);
            if (poi)
                poi->SetRemainingTime(m_PoiTouchElapseTime);
        }
        if (GetInteractionType() == 2)
            AvoidCollisionWith(other);
    }
    // Independent of the branch above: a piece that is neither anchored nor grabbed is touched as
    // well.
    if (other->IsAvailable() && !other->IsAttached() && other->GetUsesObjects() && CanBeTouchedBy(other))
        OnTouchedBy(other, message);
}

void Animated::AvoidCollisionWith(Piece* piece)
{
    if (piece)
        m_AvoidedCollisions.Add(piece->GetId(), -1.0f);
}

void Animated::Damage(const Math::Vec2& direction, const Math::Vec2& position,
                      const System::TString& fromAbove, const HitTable& upper, const HitTable& lower)
{
    // Sent before an animation is chosen, so listeners hear of every hit, including those that
    // return below without a reaction.
    Msg::Message damage = MakeEvent(DamageEvent, "Damage");
    Math::Mat4 rows;
    rows.SetVector(0, Math::Vec3(position.x, position.y, GetTransform().GetPosition().z));
    rows.SetVector(1, Math::Vec3(direction.x, direction.y, 0.0f));
    damage.SetTransformData(rows);
    EmitEvent(damage, true);

    const Math::AABB& box = GetDynamicBBox();
    // The ratio splits the box's height: for a box from 0 to 100 and 0.5, a hit at 50 or higher is
    // an upper one.
    const bool upperHit = position.y >= box.min.y + (box.max.y - box.min.y) * m_UpPosRatio;
    // Hits coming mostly downwards share one animation, whichever way the piece faces.
    if (direction.y <= -0.7f)
    {
        PlayAnimThenState(fromAbove, false, true, System::TString(), false);
        return;
    }
    // A hit with almost no horizontal part has no heading to compare, so nothing is played.
    if (std::fabs(direction.x) <= 0.0001f)
        return;
    const float h1 = HeadingAngle(GetTransform().GetVector(2));
    const float h2 = HeadingAngle(Math::Vec3(direction.x, direction.y, 0.0f));
    const float w = WrapAngle(h1 - h2);
    // Turns the angle between facing and hit into a table index. An angle of 0 gives 5.75 and
    // index 1, a quarter turn gives 6.75 and index 2, minus a quarter turn 4.75 and index 0, and a
    // half turn 7.75 or 3.75, both index 3. The added 3.75 also keeps the value positive before
    // the cast.
    const int index = static_cast<int>((w / 3.14159265358979f + 1.0f) * 2.0f + 3.75f) % 4;
    const HitAnimation& hit = (upperHit ? upper : lower)[static_cast<std::size_t>(index)];
    PlayAnimThenState(hit.Name, hit.RootOffset, true, System::TString(), false);
}

// A parent of 0 detaches. Either way the scripted action ends and the piece loses its speed; an
// attached piece also has its physics objects switched off until it is detached.
void Animated::AttachToParent(System::EntityId parent, bool switchState)
{
    m_AttachedTo = parent;
    SetScriptedAction(nullptr, false);
    SetLinearVelocity(Math::Vec2(0.0f, 0.0f), PR_None);
    SetAngularVelocity(0.0f);
    Entities::EntitiesManager& entities = Entities::EntitiesManager::Inst();
    if (parent != 0)
    {
        entities.SetParent(GetId(), parent, 0);
        for (VornObject* object : GetObjects())
            object->SetActive(false);
        if (switchState)
            ChangeMoveState("parented", true);
        return;
    }
    for (VornObject* object : GetObjects())
        object->SetActive(true);
    // Read while the piece is still parented, since the body is put back at this place once the
    // parent is gone.
    const Math::Vec3 position = GetWorldPosition();
    entities.SetParent(GetId(), 0, 0);
    if (switchState && HasMoveState("falling"))
        ChangeMoveState("falling", true);
    if (VornObject* body = GetMainObject())
    {
        // The body keeps its own rotation and takes only x and y from the place the piece had
        // under its parent.
        Math::Mat4 place = body->GetTransform(position.z);
        place.SetPosition(Math::Vec3(position.x, position.y, place.GetPosition().z));
        body->SetTransform(place);
    }
}

void Animated::CameraUpdate(Entities::Camera& camera, unsigned flags)
{
    // True only for a piece whose Update ran in the current update count; the zero time refreshes
    // the animation without moving it on.
    if (m_UpdateStamp == Entities::EntitiesManager::Inst().GetUpdateCount())
        UpdateAnim(0.0f);
    DynamicBody::CameraUpdate(camera, flags);
}

} // namespace Vorn
