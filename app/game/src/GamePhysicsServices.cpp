// The physics services pieces reach through the game: pooled joint feedback, joints that break under
// strain, the level gravity, ray casts with the filters pieces need, blasts and fans.
#include "Entities/EntitiesManager.h"
#include "Flatland/Geometry.h"
#include "Flatland/World.h"
#include "Vorn/Game.h"
#include "Vorn/OrientedRect.h"
#include "Vorn/RigidBody.h"
#include "Vorn/VornObject.h"
#include "World2D/ContactInfo.h"
#include "World2D/IShape.h"
#include "World2D/World2DGrid.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace Vorn
{

namespace
{

// Strain (ms) at which a breakable joint breaks, and how it relaxes per ms under its limit.
constexpr float BreakingStrain = 249.9f;
constexpr float StrainRelaxation = 0.05f;
// Hinge anchors pulled further apart than this strain the joint half as much again.
constexpr float MaxHingeStretch = 1.0f;
constexpr float MinForceFactor = 0.0001f;

// The index of the breakable-joint walk in progress, kept on its record while records before it are
// erased; null outside a walk. One game plays at a time, on the main thread.
std::ptrdiff_t* s_WalkIndex = nullptr;

RigidBody* PieceOfShape(World2D::IShape* shape)
{
    auto* object = static_cast<Flatland::Object*>(shape->GetUserData());
    return object ? static_cast<VornObject*>(object)->GetOwner() : nullptr;
}

// With a source piece (the data, may be null): the source's shapes never block, shapes of no piece block,
// other pieces' shapes block when they stop force fields.
bool ForceFilter(World2D::IShape* shape, World2D::IWorld2D* /*grid*/, void* source)
{
    RigidBody* piece = PieceOfShape(shape);
    if (!piece)
        return source != nullptr;
    if (static_cast<Entities::SceneEntity*>(piece) == source)
        return false;
    return piece->GetStopForceField();
}

World2D::IShape* MainShapeOf(RigidBody* body)
{
    VornObject* main = body ? body->GetMainObject() : nullptr;
    return main ? main->GetShape() : nullptr;
}

// The rigid bodies a force field acts on: not its source, with physics, not carried by another entity.
bool TakesForces(RigidBody* body, System::EntityId source)
{
    return body->GetId() != source && !body->IsPhysicsDisabled() && body->GetParent() == 0;
}

float Length3(const dReal* v)
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// How far the two bodies pulled a hinge apart; other joints have no stretch.
float HingeStretch(dJointID joint)
{
    if (dJointGetType(joint) != dJointTypeHinge)
        return 0.0f;
    dVector3 first, second;
    dJointGetHingeAnchor(joint, first);
    dJointGetHingeAnchor2(joint, second);
    const dReal d[3] = {first[0] - second[0], first[1] - second[1], first[2] - second[2]};
    return Length3(d);
}

// How much of an object lies across a fan's band: the extent [low, high] across it, the object's size
// along the measure, and its slenderness (1 round or square, toward 0 long and thin).
struct BandCoverage
{
    float Low;
    float High;
    float Size;
    float Ratio;
};

} // namespace

// ---- joint feedback

dJointFeedback* Game::AllocateJointFeedback(dJointID joint)
{
    for (std::size_t i = static_cast<std::size_t>(m_FirstFreeFeedback); i < m_JointFeedbackPool.size(); ++i)
    {
        dJointFeedback& record = m_JointFeedbackPool[i];
        if (record.f1[0] != FreeFeedbackMark)
            continue;
        record.f1[0] = 0.0f;
        m_FirstFreeFeedback = static_cast<std::int32_t>(i + 1);
        dJointSetFeedback(joint, &record);
        return &record;
    }
    dJointSetFeedback(joint, nullptr);
    return nullptr;
}

void Game::ReleaseJointFeedback(dJointID joint)
{
    dJointFeedback* record = dJointGetFeedback(joint);
    if (!record)
        return;
    dJointSetFeedback(joint, nullptr);
    if (m_JointFeedbackPool.empty() || record < &m_JointFeedbackPool.front() ||
        record > &m_JointFeedbackPool.back())
        return;
    record->f1[0] = FreeFeedbackMark;
    m_FirstFreeFeedback =
        std::min(m_FirstFreeFeedback, static_cast<std::int32_t>(record - &m_JointFeedbackPool.front()));
}

// ---- breakable joints

void Game::AddBreakableJoint(dJointID joint, dJointID second, float limit, JointBrokenCallback callback,
                             void* data)
{
    BreakableJoint record;
    record.Joint = joint;
    record.Second = second;
    record.Feedback = AllocateJointFeedback(joint);
    record.Limit = limit;
    record.Callback = callback;
    record.Data = data;
    m_BreakableJoints.push_back(record);
}

bool Game::RemoveBreakableJoint(dJointID joint)
{
    const auto found = std::find_if(m_BreakableJoints.begin(), m_BreakableJoints.end(),
                                    [joint](const BreakableJoint& record)
                                    { return record.Joint == joint || record.Second == joint; });
    if (found == m_BreakableJoints.end())
        return false;
    // Out of the list before it breaks: its callback may add or remove records, or ask for this one again.
    BreakableJoint record = *found;
    const std::ptrdiff_t index = found - m_BreakableJoints.begin();
    m_BreakableJoints.erase(found);
    if (s_WalkIndex && index <= *s_WalkIndex)
        --*s_WalkIndex;
    BreakJoint(record);
    return true;
}

void Game::BreakJoint(BreakableJoint& record)
{
    if (record.Callback)
        record.Callback(record.Joint, record.Data);
    for (int i = 0; i < 2; ++i)
    {
        dBodyID body = dJointGetBody(record.Joint, i);
        auto* object = body ? static_cast<VornObject*>(Flatland::GetLinkedObject(body)) : nullptr;
        if (RigidBody* piece = object ? object->GetOwner() : nullptr)
            piece->OnJointBroken();
    }
    ReleaseJointFeedback(record.Joint);
    dJointDestroy(record.Joint);
    if (record.Second)
        dJointDestroy(record.Second);
    record.Active = false;
}

void Game::UpdateBreakableJoints(float dt)
{
    std::ptrdiff_t index = 0;
    std::ptrdiff_t* outerWalk = s_WalkIndex;
    s_WalkIndex = &index;
    // The size is read again every turn: a broken joint's callback may add records or remove others.
    for (; index < static_cast<std::ptrdiff_t>(m_BreakableJoints.size()); ++index)
    {
        BreakableJoint& record = m_BreakableJoints[index];
        if (!record.Active || !dJointGetBody(record.Joint, 0))
            continue;
        // A joint the pool had no record for reads no forces; only its stretch can break it.
        const float force1 = record.Feedback ? Length3(record.Feedback->f1) : 0.0f;
        const float force2 = record.Feedback ? Length3(record.Feedback->f2) : 0.0f;
        const float stretch = HingeStretch(record.Joint);
        if (record.Limit < force1 || record.Limit < force2 || stretch > MaxHingeStretch)
        {
            record.Strain += dt;
            if (stretch > MaxHingeStretch)
                record.Strain += 0.5f * dt;
        }
        else
            record.Strain = record.Strain / (1.0f + StrainRelaxation * dt);
        if (record.Strain >= BreakingStrain)
            RemoveBreakableJoint(record.Joint);
    }
    s_WalkIndex = outerWalk;
}

// ---- gravity

void Game::SetGravity(const Math::Vec2& gravity)
{
    m_Gravity = Math::Vec2(gravity.x + 0.0001f, gravity.y);
    m_PhysicsWorld->SetGravity(gravity);
}

// ---- ray casts

bool Game::RayCastClosest(const Math::Vec2& from, const Math::Vec2& to, World2D::ContactInfo* hit,
                          RigidBody* ignore, float /*unused*/)
{
    return m_Grid->RayCastClosest(from, to, hit, MainShapeOf(ignore), &StaticRayFilter, nullptr);
}

bool Game::RayCastClosestForForces(const Math::Vec2& from, const Math::Vec2& to, World2D::ContactInfo* hit,
                                   RigidBody* ignore, float /*unused*/)
{
    return m_Grid->RayCastClosest(from, to, hit, MainShapeOf(ignore), &ForceFilter, nullptr);
}

bool StaticRayFilter(World2D::IShape* shape, World2D::IWorld2D* /*grid*/, void* /*data*/)
{
    RigidBody* piece = PieceOfShape(shape);
    return !piece || piece->GetIsStaticForRaycast();
}

// ---- force fields

void Game::ApplyRadialImpulse(int notification, const Math::Vec2& centre, const Math::Vec2& rayOrigin,
                              float radius, float strength, System::EntityId source,
                              const Math::Vec2& direction, bool occlusion, const Math::Vec2& offset,
                              const Math::Vec2& scale, RadialImpulseCallback callback, void* data)
{
    // A blast of no size would divide by zero.
    if (!(radius > 0.0f))
        return;
    const float radiusSq = radius * radius;
    const Math::Vec2 impulse = direction * strength;
    Entities::SceneEntity* sourcePiece =
        occlusion ? Entities::EntitiesManager::Inst().QueryEntity(source) : nullptr;
    // By index: a body told of its new velocity may change the list.
    for (std::size_t b = 0; b < m_RigidBodies.size(); ++b)
    {
        RigidBody* body = m_RigidBodies[b];
        if (!TakesForces(body, source))
            continue;
        bool changed = false;
        for (VornObject* object : body->GetObjects())
        {
            if (!object || !object->HasBody())
                continue;
            const Math::Vec2 p = object->GetPosition();
            const float dSq = (p - centre).LengthSq();
            if (dSq > radiusSq)
                continue;
            World2D::ContactInfo hit;
            if (occlusion &&
                m_Grid->RayCastClosest(rayOrigin, p, &hit, MainShapeOf(body), &ForceFilter, sourcePiece))
                continue;
            const float f = std::clamp(1.0f - dSq / radiusSq, 0.0f, 1.0f);
            if (f < MinForceFactor)
                continue;
            const Math::Vec2 push =
                impulse == Math::Vec2(0.0f, 0.0f) ? (p - centre).Normalized() * strength : impulse;
            Math::Vec2 velocity = object->GetLinearVelocity() + ((push + offset) * scale) * f;
            if (callback)
                callback(object, &velocity, data);
            object->SetLinearVelocity(velocity);
            changed = true;
        }
        if (changed)
            body->OnVelocitySet(notification);
    }
}

void Game::ApplyAreaForce(int /*unused*/, const Math::Vec2& origin, const Math::Vec2& rayOrigin, float length,
                          float width, float strength, System::EntityId source, const Math::Vec2& direction,
                          bool occlusion, const Math::Vec2& offset, const Math::Vec2& scale)
{
    // A band of no length or width would divide by zero.
    if (!(length > 0.0f) || !(width > 0.0f))
        return;
    const Math::Vec2 across = direction.RotatedPI2();
    const Math::Vec2 bandCentre = origin + direction * (length / 2.0f);
    const Math::Vec2 bandSize(length, width);
    const float lengthSq = length * length;
    const float halfWidth = width / 2.0f;
    const Math::Vec2 force = (direction * strength + offset) * scale;
    Entities::SceneEntity* sourcePiece =
        occlusion ? Entities::EntitiesManager::Inst().QueryEntity(source) : nullptr;

    auto coverage = [&](VornObject& object, BandCoverage& out)
    {
        const Flatland::Geometry* geometry = object.GetGeometry();
        const Math::Vec2 p = object.GetPosition();
        if (!geometry)
            return false;
        if (geometry->GetType() == Flatland::GeometryBox)
        {
            const auto* box = static_cast<const Flatland::Quad*>(geometry);
            const Math::Vec2 u = geometry->GetDirection();
            const Math::Vec2 v = u.RotatedPI2();
            const float w = 2.0f * box->GetHalfExtent(0);
            const float h = 2.0f * box->GetHalfExtent(1);
            if (!(w > 0.0f) || !(h > 0.0f))
                return false;
            if (!OrientedRectsOverlap(bandCentre, direction, across, bandSize, p, u, v, Math::Vec2(w, h)))
                return false;
            out.Low = out.High = (p + u * (w / 2.0f) + v * (h / 2.0f) - origin).Dot(across);
            for (float su : {-0.5f, 0.5f})
                for (float sv : {-0.5f, 0.5f})
                {
                    const float c = (p + u * (w * su) + v * (h * sv) - origin).Dot(across);
                    out.Low = std::min(out.Low, c);
                    out.High = std::max(out.High, c);
                }
            out.Size = std::sqrt(w * w + h * h);
            out.Ratio = std::min(w, h) / std::max(w, h);
            return true;
        }
        if (geometry->GetType() == Flatland::GeometryCircle)
        {
            const float r = geometry->GetRadius();
            if (!(r > 0.0f) || !PointNearOrientedRect(bandCentre, direction, across, bandSize, p, r))
                return false;
            const float c = (p - origin).Dot(across);
            out = {c - r, c + r, 2.0f * r, 1.0f};
            return true;
        }
        return false;
    };

    for (std::size_t b = 0; b < m_RigidBodies.size(); ++b)
    {
        RigidBody* body = m_RigidBodies[b];
        if (!TakesForces(body, source))
            continue;
        for (VornObject* object : body->GetObjects())
        {
            if (!object || !object->HasBody())
                continue;
            const Math::Vec2 p = object->GetPosition();
            const float dSq = (p - origin).LengthSq();
            BandCoverage cover;
            if (dSq > lengthSq || !coverage(*object, cover))
                continue;
            const float low = std::clamp(cover.Low, -halfWidth, halfWidth);
            const float high = std::clamp(cover.High, -halfWidth, halfWidth);
            const float middle = (low + high) / 2.0f;
            const Math::Vec2 covered = origin + direction * (p - origin).Dot(direction) + across * middle;
            World2D::ContactInfo hit;
            if (occlusion && m_Grid->RayCastClosest(rayOrigin, covered, &hit, object->GetShape(),
                                                    &ForceFilter, sourcePiece))
                continue;
            const float f = std::clamp(1.0f - dSq / lengthSq, 0.0f, 1.0f);
            if (f < MinForceFactor)
                continue;
            const float g = std::min(1.0f, std::fabs(middle) / width);
            // Long thin objects are pushed near the covered part and turn; round ones near their centre.
            const float k = 0.9f * cover.Ratio;
            const Math::Vec2 at = p * k + covered * (1.0f - k);
            object->AddForceAtPos(at,
                                  force * (object->GetMass() * ((high - low) / cover.Size) * (1.0f - g) * f));
        }
    }
}

} // namespace Vorn
