/*
 * Holds a body between elastic bands, each running from a point on the body to an anchor fixed in
 * the world when play starts. Every update in play pulls the body towards its anchors and drags
 * along the pieces lying on it, which the contact handler has noted by entity id. While the body
 * is grabbed, a point of interest is kept for the camera. The bands are drawn as lit tubes, and
 * their anchors are added to the bounding box during play.
 */
#include "Vorn/DoubleSpring.h"

#include "CF/MetaData.h"
#include "Entities/EntitiesManager.h"
#include "Flatland/ContactList.h"
#include "Math/Mat3.h"
#include "Math/Mat4.h"
#include "System/Log.h"
#include "Vorn/DrawHelpers.h"
#include "Vorn/LevelContext.h"
#include "Vorn/PointOfInterestManager.h"
#include "Vorn/VornObject.h"

#include <algorithm>
#include <cmath>

namespace Vorn
{

namespace
{

// Multiplied by Ks, so stiffer bands also damp more: the default 5000 gives a damping of 200 per
// unit of velocity.
constexpr float DampingFactor = 0.04f;
constexpr float CarryFactor = 10.0f;
constexpr float CarrySpinKept = 0.95f;
// Used both as the property's upper limit and as the clamp when drawing.
constexpr std::int32_t MaxSidesPerSegment = 128;

} // namespace

CF_IMPLEMENT_CLASS(DoubleSpring, "DoubleSpring", 1)

void DoubleSpring::Describe(CF::ClassBuilder<DoubleSpring>& c)
{
    using D = DoubleSpring;
    c.Property<CF::PRT_Float>("Ks", &D::GetKs, &D::SetKs, 5000.0f)
        .AddMeta<CF::MetaMinMaxFloat>(1000.0f, 12000.0f)
        .AddMeta<CF::MetaEditable>(System::TString("editable"), System::TString("#props:RIGIDITYNAME"))
        .AddMeta<CF::MetaEditable>(System::TString("simpleproperty"), System::TString("false"));
    // The array class is registered ahead of the two properties whose defaults are built from it.
    CF::ArrayOfVec2s::RegClass();
    c.Property<CF::PRT_PropContainer>("AttachPoints", &D::GetAttachPoints, &D::SetAttachPoints,
                                      CF::ArrayOfVec2s(Math::Vec2(0.0f, 0.0f)));
    c.Property<CF::PRT_PropContainer>("AttachOffsets", &D::GetAttachOffsets, &D::SetAttachOffsets,
                                      CF::ArrayOfVec2s(Math::Vec2(0.0f, 0.0f)));
    c.Property<CF::PRT_ManagedPtr>("Material", &D::GetMaterial, &D::SetMaterial)
        .AddMeta<CF::MetaSubType>(New3D::DX8Material::ResourceClassId);
    c.Property<CF::PRT_Int>("NumPointsPerSeg", &D::GetNumPointsPerSeg, &D::SetNumPointsPerSeg, 3)
        .AddMeta<CF::MetaMinMaxInt>(1, MaxSidesPerSegment);
    c.Property<CF::PRT_Vec2>("UVTile", &D::GetUVTile, &D::SetUVTile, Math::Vec2(1.0f, 1.0f))
        .AddMeta<CF::MetaMinMaxVec2>(Math::Vec2(0.0f, 0.0f), Math::Vec2::Max);
    c.Property<CF::PRT_Float>("VisualGurth", &D::GetVisualGurth, &D::SetVisualGurth, 1.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 100.0f);
    c.Property<CF::PRT_Int>("PoiAnchorLockedPriority", &D::GetPoiAnchorLockedPriority,
                            &D::SetPoiAnchorLockedPriority, 4)
        .AddMeta<CF::MetaMinMaxInt>(1, 100);
    c.Property<CF::PRT_Vec2>("PoiAnchorLockedInitialSize", &D::GetPoiAnchorLockedInitialSize,
                             &D::SetPoiAnchorLockedInitialSize, Math::Vec2(75.0f, 75.0f))
        .AddMeta<CF::MetaMinMaxVec2>(Math::Vec2(0.0f, 0.0f), Math::Vec2::Max);
}

unsigned DoubleSpring::GetBandCount() const
{
    // A band needs both a point and an offset, so surplus entries of the longer list are ignored.
    return std::min(m_AttachPoints.GetSize(), m_AttachOffsets.GetSize());
}

Math::Vec3 DoubleSpring::ToWorld(const Math::Vec2& point) const
{
    const Math::Mat4& world = GetConcatTransform();
    return world.TransformPoint(Math::Vec3(point.x, point.y, world.GetPosition().z));
}

// The vector d runs from grip to anchor. A released body is pulled in proportion to the stretch. A
// held one is pulled with Ks times the square of length / HeldLawStretch, softer below that
// stretch and stiffer above: at half of it the pull is Ks / 4, at twice of it 4 Ks.
Math::Vec2 DoubleSpring::ComputeBandForce(const Math::Vec2& d, const Math::Vec2& v, bool released) const
{
    const Math::Vec2 damping = v * (DampingFactor * m_Ks);
    if (released)
        return d * m_Ks - damping;
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    // With no stretch there is no direction and the division below would be by zero, so only
    // damping remains.
    if (length == 0.0f)
        return Math::Vec2(0.0f, 0.0f) - damping;
    const float ratio = length / HeldLawStretch;
    return d * (m_Ks * ratio * ratio / length) - damping;
}

void DoubleSpring::OnGameStart(IPhysicsWorld* world)
{
    DynamicBody::OnGameStart(world);
    if (m_AttachOffsets.GetSize() < m_AttachPoints.GetSize())
        Tprintf("WARNING> Double spring %u has %d attach points but %d attach offsets\n",
                static_cast<unsigned>(GetId()), static_cast<int>(m_AttachPoints.GetSize()),
                static_cast<int>(m_AttachOffsets.GetSize()));
    const unsigned count = GetBandCount();
    m_Bands.resize(count);
    for (unsigned i = 0; i < count; ++i)
    {
        // The anchor is computed once and stays in the world while the body moves away from it.
        const Math::Vec3 anchor = ToWorld(m_AttachOffsets.GetElements()[i]);
        m_Bands[i].Anchor = Math::Vec2(anchor.x, anchor.y);
    }
}

void DoubleSpring::ApplyBandForces()
{
    const bool released = IsReleased();
    // The property lists can change after the start while m_Bands keeps its size, so the smaller
    // count bounds both.
    const unsigned count = std::min(GetBandCount(), static_cast<unsigned>(m_Bands.size()));
    const float z = GetConcatTransform().GetPosition().z;
    for (VornObject* object : GetObjects())
    {
        if (!object || !object->HasBody())
            continue;
        // The grip is read from the body as this step's physics left it: the piece's own matrix follows
        // the body only after the updates, and a step's lag lets the bands pump the body's spin up.
        const Math::Mat4 body = object->GetTransform(z);
        for (unsigned i = 0; i < count; ++i)
        {
            const Math::Vec2& point = m_AttachPoints.GetElements()[i];
            const Math::Vec3 grip = body.TransformPoint(Math::Vec3(point.x, point.y, 0.0f));
            const Math::Vec2 d = m_Bands[i].Anchor - Math::Vec2(grip.x, grip.y);
            // Applying the force at the grip lets an off-centre band turn the body as well.
            // Damping is part of each band's force, so two bands damp twice as much as one.
            object->AddForceAtRelPos(point, ComputeBandForce(d, object->GetLinearVelocity(), released));
        }
    }
}

void DoubleSpring::CarryTouchingPieces()
{
    const Math::Vec3 spring = GetBodyOrigin();
    const float halfWidth = 0.5f * GetSize().x;
    const Math::Vec2 springVelocity = GetLinearVelocity();
    Entities::EntitiesManager& entities = Entities::EntitiesManager::Inst();
    for (const auto& entry : m_Touching.GetEntries())
    {
        // Touches are kept as ids, so a piece that has gone since the contact is simply not found
        // and skipped.
        auto* piece = dynamic_cast<RigidBody*>(entities.QueryEntity(entry.first));
        if (!piece)
            continue;
        const Math::Vec3 origin = piece->GetBodyOrigin();
        // Only pieces whose origin is above the spring's and within half its width are carried.
        // The negated comparisons also reject a NaN, as from a zero width with equal x.
        if (!(spring.y < origin.y) || !(std::fabs(origin.x - spring.x) / halfWidth < 1.0f))
            continue;
        // The factor applies per update, not per unit of time: spin falls to about half after 14
        // updates.
        piece->SetAngularVelocity(piece->GetAngularVelocity() * CarrySpinKept);
        // Mass cancels out, so heavy and light pieces gain speed alike. A mass of 2 moving at 1 on
        // a spring moving at 3 gets a force of 40, an acceleration of 20.
        const float push = CarryFactor * piece->GetMass() * (springVelocity.x - piece->GetLinearVelocity().x);
        piece->AddForce(Math::Vec2(push, 0.0f), 0);
    }
}

void DoubleSpring::FollowWithCamera(float dt)
{
    const bool held = IsGrabbed();
    const bool empty = m_PointOfInterest.GetHandle() == nullptr;
    // The point is taken once per grab and given back on release. If there is no manager yet, the
    // handle stays null and the next update tries again.
    if (empty && held && PointOfInterestManager::Inst())
        m_PointOfInterest.Init(static_cast<std::uint32_t>(m_PoiAnchorLockedPriority), GetId(),
                               m_PoiAnchorLockedInitialSize);
    else if (!empty && !held)
        m_PointOfInterest.Release();
    m_PointOfInterest.Update(dt);
}

void DoubleSpring::Update(float dt)
{
    DynamicBody::Update(dt);
    if (IsInGame())
    {
        m_Touching.Update(dt, nullptr, nullptr);
        ApplyBandForces();
        CarryTouchingPieces();
    }
    FollowWithCamera(dt);
}

void DoubleSpring::ProcessContacts(Flatland::ContactList& contacts, bool responded, std::int32_t side)
{
    DynamicBody::ProcessContacts(contacts, responded, side);
    auto* other = static_cast<VornObject*>(contacts.GetSecond());
    // Static objects are not carried, and an object without an owner has no id to store.
    if (other && !other->IsStatic() && other->GetOwner())
        m_Touching.Add(other->GetOwner()->GetId(), TouchTime);
}

void DoubleSpring::EvaluateDynamicBBox() const
{
    DynamicBody::EvaluateDynamicBBox();
    if (!IsInGame())
        return;
    // The bands reach beyond the body, so the box has to take in their far ends. Before play the
    // anchors have not been computed.
    for (const SpringInfo& band : m_Bands)
        ExtendDynamicBBox(Math::Vec3(band.Anchor.x, band.Anchor.y, 0.0f));
}

void DoubleSpring::CameraUpdate(Entities::Camera& camera, unsigned flags)
{
    DynamicBody::CameraUpdate(camera, flags);
    LevelContext* context = GetContext();
    if (!context || !context->LitBatch)
        return;
    const float z = GetConcatTransform().GetPosition().z;
    const bool inPlay = IsInGame();
    // In play the stored anchors are used. Otherwise the offsets are transformed afresh, so the
    // bands follow the piece when it is moved.
    const unsigned count =
        inPlay ? std::min(GetBandCount(), static_cast<unsigned>(m_Bands.size())) : GetBandCount();
    const unsigned sides = static_cast<unsigned>(std::clamp(m_NumPointsPerSeg, 1, MaxSidesPerSegment));
    for (unsigned i = 0; i < count; ++i)
    {
        const Math::Vec3 p = ToWorld(m_AttachPoints.GetElements()[i]);
        const Math::Vec3 q = inPlay ? Math::Vec3(m_Bands[i].Anchor.x, m_Bands[i].Anchor.y, z)
                                    : ToWorld(m_AttachOffsets.GetElements()[i]);
        const Math::Vec3 along = q - p;
        const float length = along.Length();
        // A band of no length has no direction, and normalizing it would divide by zero.
        if (!(length > 0.0f))
            continue;
        Math::Mat3 rotation;
        const Math::Vec3 second = along * (1.0f / length);
        rotation.SetVector(0, second.Cross(Math::Vec3::Forward));
        rotation.SetVector(1, second);
        rotation.SetVector(2, Math::Vec3::Forward);
        const Math::Mat4 frames[2] = {Math::Mat4(rotation, p), Math::Mat4(rotation, q)};
        const Math::Mat3 rotations[2] = {rotation, rotation};
        // Both ends share one rotation, so the tube is straight. The second tile factor grows with
        // the length, so a stretched band repeats its texture more: a tile of 1 over a length of 4
        // gives 4.
        AddLitTube(frames, rotations, 2, m_VisualGurth, sides, *context->LitBatch, m_Material.GetId(),
                   m_UVTile.x, m_UVTile.y * length);
    }
}

} // namespace Vorn
