/*
 * Pulls the nearest matching piece within a radius towards the magnet, one piece per magnet and
 * update. Update finds the target, stamps it with the current update count so that other magnets
 * pass it over, and works out the velocity it should have. It then applies the force that would
 * give that velocity, after allowing for gravity and a cap. Nothing happens until OnGameStart has
 * supplied the world.
 */
#include "Vorn/Magnet.h"

#include "CF/MetaData.h"
#include "Entities/EntitiesManager.h"
#include "Math/AABB2.h"
#include "Utilities/GizmoDrawer.h"
#include "Vorn/IPhysicsWorld.h"
#include "Vorn/LevelContext.h"
#include "Vorn/LevelProperties.h"
#include "Vorn/RigidBody.h"
#include "Vorn/VornObject.h"
#include "World2D/IShape.h"
#include "World2D/World2DGrid.h"

#include <cmath>
#include <cstring>

namespace Vorn
{

namespace
{

const char TargetPrefix[] = "Pinball";
// Leaves out the terminating zero, so 7 characters are compared.
constexpr std::size_t TargetPrefixLength = sizeof(TargetPrefix) - 1;
// Closer than this on both axes, the target sits on the magnet.
constexpr float OnMagnet = 0.0001f;

} // namespace

CF_IMPLEMENT_CLASS(Magnet, "Magnet", 1)

void Magnet::Describe(CF::ClassBuilder<Magnet>& c)
{
    using M = Magnet;
    const System::TString editable("editable");
    c.Property<CF::PRT_Enum>("TargetClass", &M::GetTargetClass, &M::SetTargetClass, MTC_Pinball)
        .AddMeta<CF::MetaEnumId>(MagnetTargetClassEnumId)
        .AddMeta<CF::MetaEditable>(editable, System::TString("#props:MagnetTargetClass"));
    c.Property<CF::PRT_Float>("ActionRadius", &M::GetActionRadius, &M::SetActionRadius, 2.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.1f, 20.0f)
        .AddMeta<CF::MetaEditable>(editable, System::TString("#props:MagnetActionRadius"));
    // Multiplied by the target's mass in Update, so it limits acceleration: light and heavy pieces
    // are pulled equally hard.
    c.Property<CF::PRT_Float>("MaxForce", &M::GetMaxForce, &M::SetMaxForce, 10.0f)
        .AddMeta<CF::MetaMinMaxFloat>(1.0f, 100.0f)
        .AddMeta<CF::MetaEditable>(editable, System::TString("#props:MagnetMaxForce"));
    c.Property<CF::PRT_Float>("MaxVelocity", &M::GetMaxVelocity, &M::SetMaxVelocity, 2.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.1f, 30.0f)
        .AddMeta<CF::MetaEditable>(editable, System::TString("#props:MagnetMaxVel"));
    RegisterContainerChangedMessage(*m_EventTable);
}

// Rejects a piece already stamped during this update, then matches the start of its template name.
// "PinballBig" passes, while "Pin" fails on length before memcmp could read past its end.
bool Magnet::IsTarget(RigidBody* piece) const
{
    if (piece->GetMagnetStamp() == Entities::EntitiesManager::Inst().GetUpdateCount())
        return false;
    if (m_TargetClass != MTC_Pinball)
        return false;
    const System::TString& name = piece->GetTemplate();
    return name.size() >= TargetPrefixLength &&
           std::memcmp(name.data(), TargetPrefix, TargetPrefixLength) == 0;
}

RigidBody* Magnet::FindTarget() const
{
    const Math::Vec3 position = GetPosition();
    const float r = m_ActionRadius;
    World2D::ShapeList shapes;
    // The square query is only a first pass. With a radius of 2, a piece at (1.5, 1.5) lies in the
    // square, but its squared distance of 4.5 exceeds 4 and it is dropped below.
    m_World->GetWorld2D().GetCloseShapes(
        Math::AABB2(Math::Vec2(position.x - r, position.y - r), Math::Vec2(position.x + r, position.y + r)),
        shapes);
    RigidBody* best = nullptr;
    // Squared distances avoid a root. Starting from the radius makes this both the range limit and
    // the best so far; a piece exactly on the rim still counts.
    float bestD = r * r;
    for (World2D::IShape* shape : shapes)
    {
        auto* object = static_cast<VornObject*>(shape->GetUserData());
        if (!object || object->IsStatic() || !object->GetOwner())
            continue;
        RigidBody* piece = object->GetOwner();
        const Math::Vec3 origin = piece->GetBodyOrigin();
        const float dx = origin.x - position.x;
        const float dy = origin.y - position.y;
        const float d = dx * dx + dy * dy;
        // The distance is compared first, so the name check runs only for pieces that could win.
        // On a tie the later shape wins.
        if (d <= bestD && IsTarget(piece))
        {
            best = piece;
            bestD = d;
        }
    }
    return best;
}

// The current level's gravity comes first; the physics world's is used when there is no context or
// level.
Math::Vec2 Magnet::GetGravity() const
{
    if (LevelContext* context = GetContext(); context && context->CurrentLevel)
        return context->CurrentLevel->GetGravity();
    return m_World->GetGravity();
}

void Magnet::Update(float dt)
{
    if (!m_World)
        return;
    RigidBody* best = FindTarget();
    if (!best)
        return;
    // Stamped before the early returns below, so a piece resting on the magnet stays claimed for
    // this update.
    best->SetMagnetStamp(Entities::EntitiesManager::Inst().GetUpdateCount());
    const Math::Vec3 position = GetPosition();
    const Math::Vec3 origin = best->GetBodyOrigin();
    const Math::Vec2 d(origin.x - position.x, origin.y - position.y);
    // Also keeps the division by length below away from zero.
    if (std::fabs(d.x) <= OnMagnet && std::fabs(d.y) <= OnMagnet)
        return;
    const float t = dt / 1000.0f;
    // Written this way round so that NaN is refused along with zero and negative steps; t is a
    // divisor below.
    if (!(t > 0.0f))
        return;
    const float vmax = m_MaxVelocity;
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    // Full speed straight towards the magnet, split by axis.
    float pull[2] = {-d.x / length * vmax, -d.y / length * vmax};
    const float offset[2] = {d.x, d.y};
    for (int axis = 0; axis < 2; ++axis)
    {
        const bool startsAbove = offset[axis] > 0.0f;
        const bool endsAbove = offset[axis] + pull[axis] * t > 0.0f;
        // A change of sign means that full speed would carry the piece past the magnet on this
        // axis within the step.
        if (startsAbove != endsAbove)
        {
            // The speed that would land exactly on the magnet. It is no greater than vmax here, so
            // squaring the ratio gives a slower, braking approach. With an offset of 0.01, t of
            // 0.01 and vmax of 2, q is -1 and the pull becomes -0.5, covering half the distance.
            const float q = -offset[axis] / t;
            const float s = q > 0.0f ? 1.0f : -1.0f;
            pull[axis] = s * vmax * (q / vmax) * (q / vmax);
        }
    }
    const float m = best->GetMass();
    const Math::Vec2 v = best->GetLinearVelocity();
    const Math::Vec2 g = GetGravity();
    // The force that turns v into the wanted velocity within t, less what gravity already adds.
    Math::Vec2 force((pull[0] - v.x) * m / t - m * g.x, (pull[1] - v.y) * m / t - m * g.y);
    const float bound = m_MaxForce * m;
    const float size = std::sqrt(force.x * force.x + force.y * force.y);
    // Scales both axes alike, so the cap weakens the force without turning it. With a mass of 2
    // and MaxForce of 10, a force of 400 becomes 20.
    if (size > bound)
        force = Math::Vec2(force.x * bound / size, force.y * bound / size);
    best->AddForce(force, 0);
}

int Magnet::GetRenderingLayer() const
{
    // Looked up once and reused by all magnets.
    static const int layer = Entities::GetRenderingLayerId("Gameplay");
    return layer;
}

void Magnet::OnGameStart(IPhysicsWorld* world)
{
    Piece::OnGameStart(world);
    m_World = world;
}

void Magnet::DrawHelpers(Entities::Camera& /*camera*/, unsigned /*cameraUpdateFlags*/, bool /*fromEditor*/)
{
    Utilities::GizmoDrawer::Inst().DrawCircle(GetWorldPosition(), m_ActionRadius,
                                              Math::Color(1.0f, 0.0f, 0.0f, 1.0f),
                                              Math::Vec3(0.0f, 0.0f, 1.0f), 24, 0.0f);
}

} // namespace Vorn
