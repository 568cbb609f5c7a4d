#include "Vorn/Rope.h"

#include "CF/MetaData.h"
#include "Entities/Camera.h"
#include "Entities/EntitiesManager.h"
#include "Flatland/ContactList.h"
#include "Flatland/Geometry.h"
#include "Flatland/Joints.h"
#include "Flatland/World.h"
#include "Math/Ballistic.h"
#include "Math/Color.h"
#include "New3D/DX8DisplayList.h"
#include "New3D/DX8DisplayManager.h"
#include "New3D/DX8ShadowDisplayList.h"
#include "New3D/Mesh.h"
#include "New3D/MeshFormat.h"
#include "System/Log.h"
#include "Utilities/GizmoDrawer.h"
#include "Vorn/DrawHelpers.h"
#include "Vorn/Enumerations.h"
#include "Vorn/IGame.h"
#include "Vorn/IPhysicsWorld.h"
#include "Vorn/LevelContext.h"
#include "Vorn/PieceCreation.h"
#include "Vorn/SoundPlayer.h"
#include "Vorn/TargetHelper.h"
#include "Vorn/VornObject.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace Vorn
{

// Named apart: the game's sources are compiled in batches.
namespace RopeTuning
{

constexpr float HingeErp = 0.17f;
constexpr float HingeFriction = 300.0f;
constexpr float OutOfPlayDamping = 0.95f;
constexpr float ShakeAmount = 0.5f;
constexpr float ShakeDuration = 0.5f;
constexpr float ThrowStep = 0.1f;

// The segment count of a rope of that length, in double so that a huge rope cannot wrap.
double RawSegmentCount(float length, float density, float scale)
{
    return std::ceil(static_cast<double>(length) * static_cast<double>(density) * static_cast<double>(scale));
}

} // namespace RopeTuning

using namespace RopeTuning;

CF_IMPLEMENT_CLASS(Rope, "Rope", 1)

void Rope::Describe(CF::ClassBuilder<Rope>& c)
{
    using R = Rope;
    static CF::ArrayTemplateRegistry<ArrayOfMeshes> meshArray("ArrayOfMeshes");
    c.Property<CF::PRT_Float>("Gurth", &R::GetGurth, &R::SetGurth, 1.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 100.0f);
    c.Property<CF::PRT_Vec2>("Vector", &R::GetVector, &R::SetVector, Math::Vec2(0.0f, 0.0f));
    c.Property<CF::PRT_Float>("SegmentDensity", &R::GetSegmentDensity, &R::SetSegmentDensity, 0.25f)
        .AddMeta<CF::MetaMinMaxFloat>(1.0f, 100.0f);
    c.Property<CF::PRT_Float>("ScaleLength", &R::GetScaleLength, &R::SetScaleLength, 1.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.25f, 2.0f)
        .AddMeta<CF::MetaEditable>(System::TString("editable"), System::TString("#props:ScaleLength"));
    c.Property<CF::PRT_Float>("BreakForce", &R::GetBreakForce, &R::SetBreakForce, 0.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 10000.0f);
    c.Property<CF::PRT_Float>("AdaptativeBreakForce", &R::GetAdaptativeBreakForce,
                              &R::SetAdaptativeBreakForce, 0.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 1.0f);
    c.Property<CF::PRT_Bool>("StartFixed", &R::GetStartFixed, &R::SetStartFixed, false);
    c.Property<CF::PRT_Bool>("EndFixed", &R::GetEndFixed, &R::SetEndFixed, false);
    c.Property<CF::PRT_Bool>("CanBeGrabbed", &R::GetCanBeGrabbed, &R::SetCanBeGrabbed, false);
    c.Property<CF::PRT_Float>("GrabRatio", &R::GetGrabRatio, &R::SetGrabRatio, 0.5f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 1.0f);
    c.Property<CF::PRT_Bool>("SegmentsCanCollide", &R::GetSegmentsCanCollide, &R::SetSegmentsCanCollide,
                             false);
    c.Property<CF::PRT_Float>("ZModelsScaleFactor", &R::GetZModelsScaleFactor, &R::SetZModelsScaleFactor,
                              1.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 10.0f);
    c.Property<CF::PRT_Float>("GravityDepth", &R::GetGravityDepth, &R::SetGravityDepth, 0.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 10.0f);
    c.Property<CF::PRT_Vec3>("SegModelOffset", &R::GetSegModelOffset, &R::SetSegModelOffset,
                             Math::Vec3(0.0f, 0.0f, 0.0f));
    c.Property<CF::PRT_PropContainer>("Models", &R::GetModels, &R::SetModels, ArrayOfMeshes());
    c.Property<CF::PRT_String>("JointBreakEffect", &R::GetJointBreakEffect, &R::SetJointBreakEffect,
                               System::TString());
    c.Property<CF::PRT_ManagedPtr>("Material", &R::GetMaterial, &R::SetMaterial)
        .AddMeta<CF::MetaSubType>(New3D::DX8Material::ResourceClassId);
    c.Property<CF::PRT_Int>("NumPointsPerSeg", &R::GetNumPointsPerSeg, &R::SetNumPointsPerSeg, 3)
        .AddMeta<CF::MetaMinMaxInt>(1, MaxSidesPerSegment);
    c.Property<CF::PRT_Vec2>("UVTile", &R::GetUVTile, &R::SetUVTile, Math::Vec2(1.0f, 1.0f))
        .AddMeta<CF::MetaMinMaxVec2>(Math::Vec2(0.0f, 0.0f), Math::Vec2::Max);
    c.Property<CF::PRT_Float>("VisualGurth", &R::GetVisualGurth, &R::SetVisualGurth, 1.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 100.0f);
    c.Property<CF::PRT_Float>("FarVisualGurth", &R::GetFarVisualGurth, &R::SetFarVisualGurth, -1.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 100.0f);
    c.Property<CF::PRT_Bool>("CollisionWithCharacterIfBroken", &R::GetCollisionWithCharacterIfBroken,
                             &R::SetCollisionWithCharacterIfBroken, true);
    c.Property<CF::PRT_Float>("BreakOnImpactVelocity", &R::GetBreakOnImpactVelocity,
                              &R::SetBreakOnImpactVelocity, -1.0f)
        .AddMeta<CF::MetaMinMaxFloat>(-1.0f, 200.0f)
        .AddMeta<CF::MetaEditable>(System::TString("editable"),
                                   System::TString("#props:BreakOnImpactVelocity"));
    c.Property<CF::PRT_Bool>("DontFadeExtremities", &R::GetDontFadeExtremities, &R::SetDontFadeExtremities,
                             true)
        .AddMeta<CF::MetaEditable>(System::TString("editable"),
                                   System::TString("#props:DontFadeExtremities"));
}

void Rope::SetScaleLength(const float& value)
{
    m_ScaleLength = value;
    TransformUpdated();
}

// ---- rest geometry

void Rope::TransformUpdated()
{
    RigidBody::TransformUpdated();
    // Once the segments exist the rest geometry is what they were built from.
    if (IsInGame())
        return;
    const Math::Vec3 turned = GetConcatTransform().TransformVector(
        Math::Vec3(m_ScaleLength * m_Vector.x, m_ScaleLength * m_Vector.y, 0.0f));
    m_WorldVector = Math::Vec2(turned.x, turned.y);
    const double raw = RawSegmentCount(m_Vector.Length(), m_SegmentDensity, m_ScaleLength);
    int n = !(raw > MinSegments) ? MinSegments : raw >= MaxSegments ? MaxSegments : static_cast<int>(raw);
    // Both ends held and anchored: an odd count puts a segment in the middle for the pointer.
    if (m_StartFixed && m_EndFixed && GetIsAnchored() && n % 2 == 0)
        n = n < MaxSegments ? n + 1 : n - 1;
    m_NumSegments = n;
    m_SegmentStep = m_WorldVector / static_cast<float>(n);
}

bool Rope::HasLength() const
{
    const float length = m_WorldVector.Length();
    return std::isfinite(length) && length >= MinLength;
}

Math::Vec2 Rope::GetStartPoint() const
{
    const Math::Vec3 position = GetWorldPosition();
    return Math::Vec2(position.x, position.y) - m_WorldVector / m_ScaleLength * 0.5f;
}

Math::Vec2 Rope::GetEndPoint() const
{
    return GetStartPoint() + m_WorldVector;
}

Math::Vec2 Rope::GetSagNormal() const
{
    const float length = m_WorldVector.Length();
    return Math::Vec2(m_WorldVector.y, -m_WorldVector.x) / length;
}

float Rope::GetSag(int j) const
{
    const float length = m_WorldVector.Length();
    const float k = 4.0f * m_GravityDepth / (length * length);
    const float u = (static_cast<float>(j) / static_cast<float>(m_NumSegments) - 0.5f) * length;
    return m_GravityDepth - k * u * u;
}

Math::Vec2 Rope::GetRestPoint(int j) const
{
    const Math::Vec2 straight = GetStartPoint() + m_SegmentStep * static_cast<float>(j);
    // A rope of no length has no sag direction.
    if (!HasLength() || m_NumSegments <= 0)
        return straight;
    return straight + GetSagNormal() * GetSag(j);
}

bool Rope::GetSegmentRestPose(unsigned index, Math::Vec2& centre, Math::Vec2& direction, Math::Vec2& normal,
                              Math::Vec2& size) const
{
    if (m_NumSegments <= 0 || index >= static_cast<unsigned>(m_NumSegments))
        return false;
    const Math::Vec2 a = GetRestPoint(static_cast<int>(index));
    const Math::Vec2 b = GetRestPoint(static_cast<int>(index) + 1);
    centre = (a + b) * 0.5f;
    direction = (b - a).Normalized();
    normal = direction.RotatedPI2();
    size = Math::Vec2((b - a).Length(), m_Gurth);
    return true;
}

float Rope::GetSegmentAlpha(unsigned index) const
{
    if (m_DontFadeExtremities && index < m_Objects.size() && m_Objects[index])
    {
        const std::int32_t number = m_Objects[index]->GetId();
        if ((number == 1 && m_StartFixed) || (number == m_NumSegments && m_EndFixed))
            return 1.0f;
    }
    return GetAlpha();
}

float Rope::GetBreakLimit(int hinge) const
{
    const float a = m_AdaptativeBreakForce;
    const float x = 2.0f * (static_cast<float>(hinge) / static_cast<float>(m_NumSegments - 1) - 0.2f);
    return m_BreakForce * (1.0f - a + a * x * x);
}

// ---- initialisation and level start

void Rope::OnInitialized()
{
    RigidBody::OnInitialized();
    if (m_FarVisualGurth < 0.0f)
        m_FarVisualGurth = m_VisualGurth;
    UpdateBounds();
    m_ModelTransforms.resize(32);
    if (!m_Models.GetElements().empty())
    {
        MakeModelScales();
        m_ModelOffsetMatrix = Math::Mat4::Identity;
        m_ModelOffsetMatrix.SetPosition(m_SegModelOffset);
    }
    UpdateBounds();
}

void Rope::MakeModelScales()
{
    m_ModelScales.clear();
    const float step = m_SegmentStep.Length();
    for (const auto& handle : m_Models.GetElements())
    {
        float f = 1.0f;
        const New3D::MeshInstance* model = handle.Get();
        const New3D::Mesh* mesh = model ? model->GetCurrentLod() : nullptr;
        // A model without a box or without x extent keeps its own size.
        if (mesh && mesh->HasBoundingInfo())
        {
            const New3D::BoundingInfo& box = mesh->GetBoundingInfo();
            if (box.Max.x > box.Min.x)
                f = step / (box.Max.x - box.Min.x);
        }
        Math::Mat3 scale;
        scale.SetVector(0, Math::Vec3(f, 0.0f, 0.0f));
        scale.SetVector(1, Math::Vec3(0.0f, f, 0.0f));
        scale.SetVector(2, Math::Vec3(0.0f, 0.0f, f * m_ZModelsScaleFactor));
        m_ModelScales.push_back(scale);
    }
}

void Rope::OnGameStart(IPhysicsWorld* world)
{
    TransformUpdated();
    SetPhysicsWorld(world);
    const double raw = RawSegmentCount(m_Vector.Length(), m_SegmentDensity, m_ScaleLength);
    if (raw > MaxSegments)
        Tprintf("LEVEL DESIGN ERROR> Rope %u would have %.0f segments: it gets %d\n",
                static_cast<unsigned>(GetId()), raw, MaxSegments);
    if (HasLength())
    {
        BuildSegments();
    }
    else
    {
        Tprintf("LEVEL DESIGN ERROR> Rope %u has no length: it builds no segments\n",
                static_cast<unsigned>(GetId()));
        m_NumSegments = 0;
    }
    RigidBody::OnGameStart(world);
    const bool filter = m_SegmentsCanCollide || !m_CollisionWithCharacterIfBroken;
    for (VornObject* segment : m_Objects)
    {
        if (filter)
            segment->SetCollideCallback(&CanSegmentCollide, this);
        if (m_BreakOnImpactVelocity > 0.0f)
            segment->GetSurface().contactCallback = &OnSegmentContact;
    }
    if (m_ModelTransforms.size() < static_cast<std::size_t>(m_NumSegments))
        m_ModelTransforms.resize(static_cast<std::size_t>(m_NumSegments));
}

void Rope::BuildSegments()
{
    IPhysicsWorld* world = GetPhysicsWorld();
    const int n = m_NumSegments;
    m_StartPoint = GetStartPoint();
    const std::uint32_t sharedGroup = m_SegmentsCanCollide ? 0u : GetCollisionFilter();
    Math::Vec2 previousPoint = m_StartPoint;
    VornObject* previous = nullptr;
    for (int i = 0; i < n; ++i)
    {
        const Math::Vec2 next = GetRestPoint(i + 1);
        const float d = (next - previousPoint).Length();
        const bool outer = i == 0 || i == n - 1;
        // Inner neighbours overlap by half a unit at each joint.
        auto* shape = new Flatland::Block((previousPoint + next) * 0.5f, outer ? d : d + 1.0f,
                                          std::max(std::fabs(m_Gurth), 1.0f));
        const Math::Vec2 direction = (next - previousPoint).Normalized();
        auto* segment = new VornObject(shape, std::atan2(direction.y, direction.x),
                                       world->GetPhysicsWorld().CreateBody(), world, this, false);
        segment->SetId(i + 1);
        Flatland::Surface& surface = segment->GetSurface();
        surface.collisionFilter = m_SegmentsCanCollide ? GetCollisionFilter() : sharedGroup;
        surface.friction = GetFriction();
        surface.bounce = GetBounciness();
        segment->SetDensity(GetDensity());
        segment->SetGravityMode(GetGravityApplies());
        segment->SetActive(!GetDisabled());
        segment->SetFixed(GetFixed());
        segment->SetRespondsToContacts(GetColResponseEnabled());
        m_Objects.push_back(segment);

        if (i == 0)
        {
            if (m_StartFixed)
                MakeHinge(nullptr, segment, m_StartPoint, false, 0.0f);
        }
        else
        {
            // An anchored rope free at its end keeps its last hinge: the pointer pulls on it.
            const bool breakable = m_BreakForce > 0.0f && !(GetIsAnchored() && !m_EndFixed && i == n - 1);
            MakeHinge(previous, segment, previousPoint, breakable, GetBreakLimit(i));
        }
        previous = segment;
        previousPoint = next;
    }
    if (m_EndFixed)
        MakeHinge(nullptr, previous, GetEndPoint(), false, 0.0f);

    if (m_StartFixed && !m_EndFixed)
        m_GrabObject = m_Objects[static_cast<unsigned>(n - 1)];
    else if (!m_StartFixed && !m_EndFixed)
        m_GrabObject = m_Objects[0];
    else
        m_GrabObject = m_Objects[static_cast<unsigned>(n / 2)];
}

void Rope::MakeHinge(VornObject* previous, VornObject* segment, const Math::Vec2& anchor, bool breakable,
                     float limit)
{
    IPhysicsWorld* world = GetPhysicsWorld();
    Flatland::World& physics = world->GetPhysicsWorld();
    dJointID motor = nullptr;
    dJointID hinge = previous
                         ? physics.CreateHinge(previous, segment, anchor, HingeFriction, HingeErp, &motor)
                         : physics.CreateWorldHinge(segment, anchor, HingeFriction, HingeErp, &motor);
    Flatland::SetJointData(hinge, this);
    if (breakable)
        world->AddBreakableJoint(hinge, motor, limit, &OnSegmentJointBroken, this);
}

// ---- collisions, impacts and breaking

bool Rope::CanSegmentCollide(VornObject* self, Flatland::Object* other, void* context)
{
    auto* rope = static_cast<Rope*>(context);
    auto* object = static_cast<VornObject*>(other);
    RigidBody* owner = object->GetOwner();
    if (!owner)
    {
        if (self->GetId() == 1)
            return false;
        return !(rope->m_EndFixed && self->GetId() == rope->m_NumSegments);
    }
    if (!rope->m_CollisionWithCharacterIfBroken && rope->IsBroken())
        return false;
    if (rope->m_SegmentsCanCollide && owner == rope)
        return rope->IsBroken() && !Flatland::AreJoinedExcludingContacts(self->GetBody(), object->GetBody());
    return true;
}

void Rope::OnSegmentContact(Flatland::ContactList* contacts, bool /*responded*/, std::int32_t side)
{
    auto* first = static_cast<VornObject*>(contacts->GetFirst());
    auto* second = static_cast<VornObject*>(contacts->GetSecond());
    VornObject* segment = side == 0 ? first : second;
    VornObject* other = side == 0 ? second : first;
    auto* rope = static_cast<Rope*>(segment->GetOwner());
    RigidBody* piece = other ? other->GetOwner() : nullptr;
    if (!piece || piece == rope)
        return;
    // A piece that keeps touching is tested once, then again only after a while without contact.
    if (!rope->m_RecentContacts.Add(piece->GetId(), ContactMemoryMs) || rope->IsBroken())
        return;
    const float limit = rope->m_BreakOnImpactVelocity;
    if (piece->GetMoveDirection().LengthSq() > limit * limit && rope->m_BreakDelay < 0.0f)
        rope->m_BreakDelay = ImpactBreakDelayMs;
}

void Rope::OnSegmentJointBroken(dJointID joint, void* context)
{
    auto* rope = static_cast<Rope*>(context);
    rope->PlaySound(System::TString("breaks"), SG_ObjectBreaks);
    if (rope->m_JointBreakEffect.empty())
        return;
    const Math::Vec2 anchor = Flatland::GetHingeAnchor(joint);
    Math::Mat4 at = Math::Mat4::Identity;
    at.SetPosition(Math::Vec3(anchor.x, anchor.y, 0.0f));
    CreateEffect(rope->m_JointBreakEffect, at, 0, rope->GetBackground());
}

void Rope::OnJointBroken()
{
    if (!IsBroken())
        ShakeCamera(ShakeAmount, ShakeDuration);
    RigidBody::OnJointBroken();
    SetIsAnchored(false);
}

void Rope::DestroyObject(unsigned index)
{
    const bool wasGrabObject =
        index < m_Objects.size() && m_Objects[index] && m_Objects[index] == m_GrabObject;
    RigidBody::DestroyObject(index);
    if (!wasGrabObject)
        return;
    m_GrabObject = index != 0 && !m_Objects.empty() ? m_Objects[0] : nullptr;
}

// ---- per update

void Rope::Update(float dt)
{
    RigidBody::Update(dt);
    m_RecentContacts.Update(dt, nullptr, nullptr);
    if (m_BreakDelay > 0.0f)
    {
        m_BreakDelay -= dt;
        if (m_BreakDelay <= 0.0f)
            OnJointBroken();
    }
    if (!IsInGame())
        return;
    DampOutOfPlay();
    if (IsBroken())
    {
        SetAlpha(std::max(0.0f, GetAlpha() - dt / 1000.0f * FadePerSecond));
        ReleaseFixedEnds();
    }
    ThrowDetached();
}

void Rope::DampOutOfPlay()
{
    IGame* game = GetGame();
    VornObject* main = GetMainObject();
    if (!game || !main || !main->IsEnabled() || GetMiniLevelId() == game->GetCurrentMiniLevelId())
        return;
    for (VornObject* segment : m_Objects)
    {
        const Math::Vec2 v = segment->GetLinearVelocity();
        const float threshold = segment->GetAutoDisableLinearThreshold();
        if (v.LengthSq() > threshold)
            segment->SetLinearVelocity(v * OutOfPlayDamping, nullptr);
    }
}

void Rope::ReleaseFixedEnds()
{
    if (m_Objects.empty())
        return;
    // Only registered hinges go: the hinges to the world stay.
    if (m_StartFixed)
        DestroyObjectJoints(0);
    if (m_EndFixed && m_Objects.back() && m_Objects.back()->GetId() == m_NumSegments)
        DestroyObjectJoints(static_cast<unsigned>(m_Objects.size() - 1));
}

void Rope::ResetSegmentPositions()
{
    if (!IsInGame() || m_EndFixed)
        return;
    Math::Vec2 b = m_StartPoint;
    for (VornObject* segment : m_Objects)
    {
        const Math::Vec2 h = segment->GetGeometry()->GetDirection() * (0.5f / m_SegmentDensity);
        segment->SetPosition(b + h);
        b = b + h * 2.0f;
    }
}

// ---- grabbing

bool Rope::IsSegmentHeldByOther(VornObject* segment) const
{
    const auto heldByOther = [](dBodyID other, void* rope)
    {
        auto* object = static_cast<VornObject*>(Flatland::GetLinkedObject(other));
        return object && object->GetOwner() != static_cast<const Rope*>(rope);
    };
    return Flatland::IsJoinedToBody(segment->GetBody(), heldByOther, const_cast<Rope*>(this));
}

bool Rope::FindGrabPoint(const Math::Vec2& point, Math::Vec2& grabPoint, VornObject*& grabbedObject)
{
    const unsigned count = static_cast<unsigned>(m_Objects.size());
    if (count == 0)
        return false;
    unsigned first = static_cast<unsigned>(std::floor(static_cast<float>(count) * m_GrabRatio));
    first = std::min(first, count - 1);
    VornObject* best = nullptr;
    float bestDistance = FLT_MAX;
    for (unsigned i = first; i < count; ++i)
    {
        VornObject* segment = m_Objects[i];
        if (!segment || IsSegmentHeldByOther(segment))
            continue;
        const float d = (segment->GetPosition() - point).LengthSq();
        if (d < bestDistance)
        {
            bestDistance = d;
            best = segment;
        }
    }
    if (!best)
        return false;
    grabbedObject = best;
    grabPoint = best->GetPosition();
    return true;
}

Math::Vec3 Rope::GetGrabOffset()
{
    if (IsInGame())
    {
        if (!m_GrabObject)
            return GetWorldPosition();
        const Math::Vec2& p = m_GrabObject->GetPosition();
        return Math::Vec3(p.x, p.y, 0.0f);
    }
    if (!HasLength())
        return GetWorldPosition();
    Math::Vec2 offset;
    if (m_StartFixed && m_EndFixed)
        offset = (GetStartPoint() + GetEndPoint()) * 0.5f + GetSagNormal() * m_GravityDepth;
    else if (m_StartFixed)
        offset = GetEndPoint() - m_SegmentStep * 0.5f;
    else
        offset = GetStartPoint() + m_SegmentStep * 0.5f;
    return Math::Vec3(offset.x, offset.y, 0.0f);
}

void Rope::OnDetached(System::EntityId piece)
{
    m_PendingDetached.push_back(piece);
}

void Rope::ThrowDetached()
{
    Entities::EntitiesManager& entities = Entities::EntitiesManager::Inst();
    System::TVector<RigidBody*> thrown;
    Math::Vec2 avg(0.0f, 0.0f);
    for (System::EntityId id : m_CurrentDetached)
        if (auto* creature = dynamic_cast<RigidBody*>(entities.QueryEntity(id)))
        {
            avg = avg + creature->GetLinearVelocity();
            thrown.push_back(creature);
        }
    m_CurrentDetached.clear();
    if (thrown.empty())
        return;
    avg = avg / static_cast<float>(thrown.size());
    const float g = -GetLevelGravity().y;
    for (RigidBody* creature : thrown)
    {
        Math::Vec2 chosen = avg;
        bool aimed = false;
        const Math::Vec3 from = creature->GetWorldPosition();
        for (TargetHelper* helper : m_Targets)
        {
            const Math::Vec3 to = helper->GetWorldPosition();
            const Math::Vec2 d(to.x - from.x, to.y - from.y);
            Math::Vec2 v;
            float flight = 0.0f;
            if (!Math::Ballistic::AdjustLength(avg, g, d, v, flight) || v.Dot(avg) < 0.0f)
            {
                Tprintf("DEBUG> Can't adjust velocity length to reach rope target, trying with direction\n");
                v = avg * 1.5f;
                flight = 1.0f;
            }
            Math::Vec2 s1;
            Math::Vec2 s2;
            bool found = false;
            for (int step = 0; step < 6 && !found; ++step)
            {
                const float f = 0.3f + 0.15f * static_cast<float>(step);
                found = Math::Ballistic::AdjustDirection(v * f + avg * (1.0f - f), g, d, s1, s2);
            }
            if (!found)
            {
                Tprintf("DEBUG> No solution to reach rope target (can't adjust direction)\n");
                continue;
            }
            v = (s1 - v).LengthSq() < (s2 - v).LengthSq() ? s1 : s2;
            const bool accepted = Math::Ballistic::GetVelocityDistFactor(creature->GetLinearVelocity(), v) <=
                                  helper->GetSnapTolerance();
            if (flight >= ThrowStep)
            {
                const Math::Color colour =
                    accepted ? Math::Color(0.0f, 1.0f, 0.0f, 1.0f) : Math::Color(1.0f, 0.0f, 0.0f, 1.0f);
                Math::Vec3 p = from;
                Math::Vec2 u = v;
                float t = ThrowStep;
                do
                {
                    const Math::Vec3 last = p;
                    p.x += ThrowStep * u.x;
                    u.y -= ThrowStep * g;
                    p.y += ThrowStep * u.y;
                    Utilities::GizmoDrawer::Inst().DrawLine(last, p, colour, 5.0f);
                    t += ThrowStep;
                } while (t <= flight);
            }
            if (accepted && !aimed)
            {
                chosen = v;
                aimed = true;
            }
        }
        creature->SetLinearVelocity(chosen, PR_None);
    }
}

// ---- transform feed and drawing

void Rope::FeedTransform()
{
    Entities::Actor::FeedTransform();
    UpdateBounds();
    std::swap(m_CurrentDetached, m_PendingDetached);
    m_PendingDetached.clear();
}

void Rope::UpdateBounds()
{
    if (!IsInGame())
    {
        const Math::Vec3 g(m_FarVisualGurth, m_FarVisualGurth, m_FarVisualGurth + 0.0001f);
        const Math::Vec3 h(m_Vector.x / 2.0f, m_Vector.y / 2.0f, 0.0f);
        Math::AABB box;
        box.Extend(Math::Vec3(0.0f, 0.0f, 0.0f) - h - g - Math::Vec3(0.0f, m_GravityDepth, 0.0f));
        box.Extend(h * (2.0f * m_ScaleLength - 1.0f) + g);
        SetStaticBBox(box);
        return;
    }
    if (m_Objects.empty())
        return;
    const float z = GetTransform().GetPosition().z;
    Math::AABB box;
    for (VornObject* segment : m_Objects)
    {
        const Flatland::Geometry* shape = segment->GetGeometry();
        box.Extend(
            Math::Vec3(shape->GetBoundsMin().x, shape->GetBoundsMin().y, z - 0.0001f - m_FarVisualGurth));
        box.Extend(
            Math::Vec3(shape->GetBoundsMax().x, shape->GetBoundsMax().y, z + 0.0001f + m_FarVisualGurth));
    }
    const Math::Vec3 c = box.GetCenter();
    box.min = box.min - c;
    box.max = box.max - c;
    Math::Mat4 at = Math::Mat4::Identity;
    at.SetPosition(c);
    SetTransform(at);
    SetStaticBBox(box);
}

int Rope::GetRenderingLayer() const
{
    static const int layer = Entities::GetRenderingLayerId("Dynamic");
    return layer;
}

float Rope::GetTubeRadius(float cameraZ) const
{
    const float f = std::clamp(cameraZ / 100.0f, 0.0f, 1.0f);
    return (1.0f - f) * m_VisualGurth + f * m_FarVisualGurth;
}

void Rope::CameraUpdate(Entities::Camera& camera, unsigned flags)
{
    RigidBody::CameraUpdate(camera, flags);
    const bool models = !m_Models.GetElements().empty();
    if (models)
    {
        DrawModels(camera, flags);
        return;
    }
    const float radius = GetTubeRadius(camera.GetWorldPosition().z);
    if (IsInGame())
        DrawPlayTube(radius);
    else
        DrawEditorTube(radius);
}

void Rope::DrawEditorTube(float radius)
{
    LevelContext* context = GetContext();
    if (!context || !context->SecondLitBatch || m_NumSegments <= 0 || !HasLength())
        return;
    const unsigned points = static_cast<unsigned>(m_NumSegments) + 1;
    m_RingFrames.resize(std::max<std::size_t>(m_RingFrames.size(), points));
    m_RingRotations.resize(std::max<std::size_t>(m_RingRotations.size(), points));
    const float z = GetWorldPosition().z;
    for (unsigned j = 0; j < points; ++j)
    {
        const Math::Vec2 p = GetRestPoint(static_cast<int>(j));
        const Math::Vec2 q = GetRestPoint(static_cast<int>(j) + 1);
        m_RingFrames[j] =
            Math::Mat4::MakeLookat(Math::Vec3(q.x, q.y, z), Math::Vec3(p.x, p.y, z), Math::V3_Y);
        m_RingRotations[j] = m_RingFrames[j].GetRotationMat();
    }
    const unsigned sides = static_cast<unsigned>(std::clamp(m_NumPointsPerSeg, 1, MaxSidesPerSegment));
    AddLitTube(m_RingFrames.data(), m_RingRotations.data(), points, radius, sides, *context->SecondLitBatch,
               m_Material.GetId(), m_UVTile.x, m_UVTile.y * m_WorldVector.Length());
}

void Rope::DrawPlayTube(float radius)
{
    New3D::DX8DisplayManager* displays = New3D::DX8DisplayManager::Inst();
    if (!displays || m_Objects.empty())
        return;
    static const int disabledLayer = Entities::GetRenderingLayerId("Disabled");
    const bool ghosted = Entities::EntitiesManager::Inst().IsVisible(disabledLayer) && !IsAnyObjectEnabled();
    const float endAlpha = ghosted ? 0.5f : 1.0f;
    const float saved = displays->GetAdditionalAlphaBlend();
    if (m_StartFixed && m_DontFadeExtremities)
        displays->SetAdditionalAlphaBlend(endAlpha);
    const unsigned count = static_cast<unsigned>(m_Objects.size());
    unsigned first = 0;
    for (unsigned i = 0; i + 1 < count; ++i)
    {
        if (Flatland::AreJoinedExcludingContacts(m_Objects[i]->GetBody(), m_Objects[i + 1]->GetBody()))
            continue;
        DrawSection(first, i, radius);
        displays->SetAdditionalAlphaBlend(saved);
        first = i + 1;
    }
    if (m_EndFixed && m_DontFadeExtremities)
        displays->SetAdditionalAlphaBlend(endAlpha);
    DrawSection(first, count - 1, radius);
    displays->SetAdditionalAlphaBlend(saved);
}

void Rope::DrawSection(unsigned first, unsigned last, float radius)
{
    LevelContext* context = GetContext();
    const New3D::DX8DisplayManager* displays = New3D::DX8DisplayManager::Inst();
    if (!context || !displays)
        return;
    LitDrawBatch* batch =
        displays->GetAdditionalAlphaBlend() >= 1.0f ? context->SecondLitBatch : context->LitBatch;
    if (!batch)
        return;
    const unsigned points = last - first + 2;
    m_RingFrames.resize(std::max<std::size_t>(m_RingFrames.size(), points));
    m_RingRotations.resize(std::max<std::size_t>(m_RingRotations.size(), points));
    System::TVector<Math::Vec2>& along = m_SectionPoints;
    along.resize(std::max<std::size_t>(along.size(), points));
    for (unsigned i = first; i <= last; ++i)
    {
        const Flatland::Geometry* shape = m_Objects[i]->GetGeometry();
        const float w = shape->GetBoundsMax().x - shape->GetBoundsMin().x;
        along[i - first] = shape->GetPosition() - shape->GetDirection() * (w / 2.0f);
        if (i == last)
            along[points - 1] = shape->GetPosition() + shape->GetDirection() * (w / 2.0f);
    }
    const float z = GetWorldPosition().z;
    float length = 0.0f;
    for (unsigned j = 0; j < points; ++j)
    {
        Math::Vec2 t;
        if (j == 0)
            t = (along[1] - along[0]).Normalized();
        else if (j == points - 1)
            t = (along[j] - along[j - 1]).Normalized();
        else
            t = ((along[j] - along[j - 1]).Normalized() + (along[j + 1] - along[j]).Normalized())
                    .Normalized();
        if (j > 0)
            length += (along[j] - along[j - 1]).Length();
        const Math::Vec3 tangent(t.x, t.y, 0.0f);
        Math::Mat3 rotation;
        rotation.SetVector(0, tangent.Cross(Math::Vec3::Forward));
        rotation.SetVector(1, tangent);
        rotation.SetVector(2, Math::Vec3::Forward);
        m_RingRotations[j] = rotation;
        m_RingFrames[j] = Math::Mat4(rotation, Math::Vec3(along[j].x, along[j].y, z));
    }
    const unsigned sides = static_cast<unsigned>(std::clamp(m_NumPointsPerSeg, 1, MaxSidesPerSegment));
    AddLitTube(m_RingFrames.data(), m_RingRotations.data(), points, radius, sides, *batch, m_Material.GetId(),
               m_UVTile.x, m_UVTile.y * length);
}

void Rope::DrawModels(Entities::Camera& camera, unsigned flags)
{
    New3D::DX8DisplayManager* displays = New3D::DX8DisplayManager::Inst();
    New3D::DX8DisplayList* list = displays ? displays->GetDisplayList(camera.GetDisplayList()) : nullptr;
    const auto& models = m_Models.GetElements();
    if (!list || models.empty() || m_ModelScales.size() != models.size())
        return;
    const bool inPlay = IsInGame();
    const unsigned count =
        inPlay ? static_cast<unsigned>(m_Objects.size()) : static_cast<unsigned>(std::max(m_NumSegments, 0));
    if (m_ModelTransforms.size() < count)
        m_ModelTransforms.resize(count);
    static const int disabledLayer = Entities::GetRenderingLayerId("Disabled");
    const bool disabledShown = Entities::EntitiesManager::Inst().IsVisible(disabledLayer);
    const float saved = displays->GetAdditionalAlphaBlend();
    const float z = GetWorldPosition().z;
    const New3D::ShadowID shadow =
        New3D::DX8DisplayManager::GenerateShadowID(GetShadowCast(), GetShadowReceive());
    const New3D::DX8DisplayList::e_Layer layer =
        GetBackground() ? New3D::DX8DisplayList::Layer0 : New3D::DX8DisplayList::Layer2;
    for (unsigned i = 0; i < count; ++i)
    {
        const unsigned k = i % static_cast<unsigned>(models.size());
        New3D::MeshInstance* model = models[k].Get();
        if (!model)
            continue;
        Math::Vec2 centre;
        Math::Vec2 direction;
        if (inPlay)
        {
            VornObject* segment = m_Objects[i];
            const bool opaqueEnd =
                m_DontFadeExtremities && ((segment->GetId() == 1 && m_StartFixed) ||
                                          (segment->GetId() == m_NumSegments && m_EndFixed));
            float alpha = opaqueEnd ? 1.0f : GetAlpha();
            if (!segment->IsEnabled() && disabledShown)
                alpha *= 0.5f;
            displays->SetAdditionalAlphaBlend(alpha);
            centre = segment->GetPosition();
            direction = segment->GetGeometry()->GetDirection();
        }
        else
        {
            Math::Vec2 normal;
            Math::Vec2 size;
            GetSegmentRestPose(i, centre, direction, normal, size);
        }
        const Math::Vec2 side = direction.RotatedPI2();
        Math::Mat3 axes;
        axes.SetVector(0, Math::Vec3(direction.x, direction.y, 0.0f));
        axes.SetVector(1, Math::Vec3(side.x, side.y, 0.0f));
        axes.SetVector(2, Math::Vec3::Forward);
        m_ModelTransforms[i] =
            m_ModelOffsetMatrix * Math::Mat4(m_ModelScales[k] * axes, Math::Vec3(centre.x, centre.y, z));
        if (flags & 0x4000u)
            continue;
        model->SetTransform(m_ModelTransforms[i], 0);
        list->AddToLayer(layer, *model, 0.0f, nullptr, m_ModelTransforms[i], 0, shadow, nullptr,
                         Math::Vec3::One);
        if (shadow > 0)
            if (New3D::DX8ShadowDisplayList* shadows = displays->GetShadowDisplayList())
                shadows->AddToLayer(layer, *model, 0.0f, nullptr, m_ModelTransforms[i], 0, shadow, nullptr,
                                    Math::Vec3::One);
    }
    if (inPlay)
        displays->SetAdditionalAlphaBlend(saved);
}

} // namespace Vorn
