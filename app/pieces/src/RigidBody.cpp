/*
 * Carries the physical side of a piece: a list of objects with bodies, or a static collision,
 * together with the World2D shapes that mirror them. Teleports, velocities and forces are applied
 * object by object, while the first object answers when one angle or velocity is asked for.
 * OnGameStart sets m_Game and creates the shapes, so it has to run before anything that removes
 * shapes or joints. Destroying an object only empties its slot in m_Objects; CompactObjects closes
 * the gaps afterwards.
 */
#include "Vorn/RigidBody.h"

#include "Anim/AnimLeafKeyFramedAnimation.h"
#include "Anim/AnimationManager.h"
#include "CF/MetaData.h"
#include "Flatland/Geometry.h"
#include "System/Log.h"
#include "Vorn/ICreature.h"
#include "Vorn/IGame.h"
#include "Vorn/LevelProperties.h"
#include "Vorn/PieceRoles.h"
#include "Vorn/VornObject.h"
#include "World2D/Circle.h"
#include "World2D/Composite.h"
#include "World2D/Quad.h"
#include "World2D/World2DGrid.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>

namespace Vorn
{

CF_IMPLEMENT_ABSTRACT_CLASS_CUSTOM(RigidBody, "RigidBody", 1)
CF_GENERATE_SERIALIZE(RigidBody)
CF_GENERATE_COPY_FROM(RigidBody)

std::uint16_t RigidBody::s_NextGroup = RigidBody::FirstFreeGroup;

void RigidBody::Describe(CF::ClassBuilder<RigidBody>& c)
{
    using R = RigidBody;
    RegisterContainerChangedMessage(*m_EventTable);
    c.Property<CF::PRT_Bool>("GravityApplies", &R::GetGravityApplies, &R::SetGravityApplies, true);
    c.Property<CF::PRT_Bool>("Fixed", &R::GetFixed, &R::SetFixed, false);
    c.Property<CF::PRT_Bool>("Disabled", &R::GetDisabled, &R::SetDisabled, false);
    c.Property<CF::PRT_Bool>("ColResponseEnabled", &R::GetColResponseEnabled, &R::SetColResponseEnabled,
                             true);
    c.Property<CF::PRT_Bool>("StopForceField", &R::GetStopForceField, &R::SetStopForceField, true);
    c.Property<CF::PRT_Bool>("IsStaticForRaycast", &R::GetIsStaticForRaycast, &R::SetIsStaticForRaycast,
                             false);
    c.Property<CF::PRT_Float>("DamageScale", &R::GetDamageScale, &R::SetDamageScale, 1.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 1000.0f);
    c.Property<CF::PRT_Float>("Density", &R::GetDensity, &R::SetDensity, 0.1f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 1000.0f);
    c.Property<CF::PRT_Float>("Depth", &R::GetDepth, &R::SetDepth, 1.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 1000.0f);
    c.Property<CF::PRT_Float>("Bounciness", &R::GetBounciness, &R::SetBounciness, 0.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 10.0f);
    c.Property<CF::PRT_Float>("Friction", &R::GetFriction, &R::SetFriction, 200.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, FLT_MAX);
    c.Property<CF::PRT_Float>("AngularDrag", &R::GetAngularDrag, &R::SetAngularDrag, 1.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, FLT_MAX);
    c.Property<CF::PRT_Float>("LinearDrag", &R::GetLinearDrag, &R::SetLinearDrag, 1.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, FLT_MAX);
    c.Property<CF::PRT_Float>("MaxForce", &R::GetMaxForce, &R::SetMaxForce, -1.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, FLT_MAX);
    // The default of 0 has no category bit, so a colliding piece left with it is reported by
    // OnLevelLoaded, unless it only marks out a region.
    c.Property<CF::PRT_Int>("CollisionMask", &R::GetCollisionMask, &R::SetCollisionMask, 0);
    c.Property<CF::PRT_Bool>("IsUsedForMiniLevelTransition", &R::GetIsUsedForMiniLevelTransition,
                             &R::SetIsUsedForMiniLevelTransition, false)
        .AddMeta<CF::MetaEditable>(System::TString("editable"), System::TString("#props:USEDFORTRANSITION"));
    c.Property<CF::PRT_Bool>("Kills", &R::GetKills, &R::SetKills, false);
    c.Property<CF::PRT_Bool>("UseKillForAchievements", &R::GetUseKillForAchievements,
                             &R::SetUseKillForAchievements, false);
    c.Property<CF::PRT_Bool>("IsAnchored", &R::GetIsAnchored, &R::SetIsAnchored, false);
    c.Property<CF::PRT_Bool>("MoveWithAccelerometers", &R::GetMoveWithAccelerometers,
                             &R::SetMoveWithAccelerometers, false);
    c.Property<CF::PRT_Vec3>("AnchorOffset", &R::GetAnchorOffset, &R::SetAnchorOffset, Math::Vec3(0, 0, 0));
    c.Property<CF::PRT_ManagedPtr>("AnchorModel", &R::GetAnchorModel, &R::SetAnchorModel)
        .AddMeta<CF::MetaSubType>(New3D::MeshInstance::ResourceClassId);
    c.Property<CF::PRT_String>("AnchorAnimName", &R::GetAnchorAnimName, &R::SetAnchorAnimName);
    c.Property<CF::PRT_Float>("AnchorConstraintRotationRatio", &R::GetAnchorConstraintRotationRatio,
                              &R::SetAnchorConstraintRotationRatio, 0.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 59.8802376f);
    c.Property<CF::PRT_Bool>("RotateAnchor", &R::GetRotateAnchor, &R::SetRotateAnchor, false);
    c.Property<CF::PRT_Float>("AnchorSpringCoeff", &R::GetAnchorSpringCoeff, &R::SetAnchorSpringCoeff, 1.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 10.0f);
    c.Property<CF::PRT_Float>("AnchorForceCoeff", &R::GetAnchorForceCoeff, &R::SetAnchorForceCoeff, 1.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 100.0f);
    c.Property<CF::PRT_Bool>("CanPassThroughOpenDoor", &R::GetCanPassThroughOpenDoor,
                             &R::SetCanPassThroughOpenDoor, true);
    c.Property<CF::PRT_Bool>("CanMakeCharactersFly", &R::GetCanMakeCharactersFly, &R::SetCanMakeCharactersFly,
                             true);
    c.Property<CF::PRT_Float>("EjectedCharacterVelocityAttenuationCoeff",
                              &R::GetEjectedCharacterVelocityAttenuationCoeff,
                              &R::SetEjectedCharacterVelocityAttenuationCoeff, -1.0f)
        .AddMeta<CF::MetaMinMaxFloat>(-1.0f, 200.0f);
    c.Property<CF::PRT_Float>("EjectedCharacterVelocityInfluenceCoeff",
                              &R::GetEjectedCharacterVelocityInfluenceCoeff,
                              &R::SetEjectedCharacterVelocityInfluenceCoeff, 0.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 200.0f);
    c.Property<CF::PRT_Bool>("HasAltCollision", &R::GetHasAltCollision, &R::SetHasAltCollision, false);
    c.Property<CF::PRT_Bool>("CanTrigger", &R::GetCanTrigger, &R::SetCanTrigger, false);
    c.Property<CF::PRT_Float>("AutoScrollMaxVelocity", &R::GetAutoScrollMaxVelocity,
                              &R::SetAutoScrollMaxVelocity, -1.0f)
        .AddMeta<CF::MetaMinMaxFloat>(-1.0f, 3.0f);
}

RigidBody::RigidBody() : Piece()
{
    CF::ClassLevel<RigidBody>::ConstructDefaults(*this);
}

// Run-time state is never copied: a copy starts in the editor.
RigidBody::RigidBody(const RigidBody& source) : Piece(source)
{
    CF::ClassLevel<RigidBody>::ConstructCopy(*this, source);
}

RigidBody::~RigidBody()
{
    if (m_StaticCollision)
        DestroyStaticCollision();
    else
    {
        // Backwards, so that the main object goes last. DestroyObject only nulls the slot, which
        // keeps the remaining indices good until CompactObjects.
        for (unsigned i = m_Objects.size(); i-- > 0;)
            DestroyObject(i);
        CompactObjects();
    }
}

void RigidBody::DestroyStaticCollision()
{
    World2D::World2DGrid& grid = m_Game->GetWorld2D();
    auto release = [&grid](World2D::IShape* line)
    {
        // The grid lets go of the line before its object is deleted, so that it never holds a
        // shape whose user data is gone.
        grid.RemoveShape(line);
        delete static_cast<VornObject*>(static_cast<Flatland::Object*>(line->GetUserData()));
    };
    if (m_StaticCollision->GetType() == World2D::ShapeComposite)
    {
        for (World2D::IShape* line : static_cast<World2D::Composite*>(m_StaticCollision)->GetChildren())
            release(line);
    }
    else
        release(m_StaticCollision);
    delete m_StaticCollision;
    m_StaticCollision = nullptr;
    delete m_StaticObject;
    m_StaticObject = nullptr;
}

void RigidBody::SetAnchorAnimName(const System::TString& name)
{
    if (&name != &m_AnchorAnimName)
        m_AnchorAnimName = name;
}

const bool& RigidBody::GetUsesObjects() const
{
    // The getter returns a reference, so the value needs static storage; a local would be gone on
    // return.
    static const bool usesNoObjects = false;
    return usesNoObjects;
}

// ---- objects

void RigidBody::SetCollisionEnabled(bool enabled)
{
    for (VornObject* object : m_Objects)
    {
        if (object->IsCollisionEnabled() == enabled)
            continue;
        // An object that changes state starts afresh from where it is now; one already in the
        // wanted state was skipped above and keeps its start position.
        object->SetStartPosition(object->GetPosition());
        object->SetCollisionEnabled(enabled);
    }
}

// Gives the object the shape that matches its geometry. Anything but a box or a circle gets null,
// which is also stored in the object, so the caller has to check the result before adding it to
// the grid.
World2D::IShape* RigidBody::CreateShapes(VornObject* object)
{
    World2D::IShape* shape = nullptr;
    Flatland::Geometry* geometry = object->GetGeometry();
    // The shape is given the address of the Flatland::Object base, which may differ from that of
    // the VornObject. Readers of the user data must cast back through the same base, as
    // DestroyStaticCollision does.
    auto* userData = static_cast<Flatland::Object*>(object);
    if (geometry->GetType() == Flatland::GeometryBox)
    {
        const auto* box = static_cast<const Flatland::Quad*>(geometry);
        shape = new World2D::Quad(userData, Math::Vec2(box->GetHalfExtent(0), box->GetHalfExtent(1)));
    }
    else if (geometry->GetType() == Flatland::GeometryCircle)
        shape = new World2D::Circle(userData, geometry->GetRadius());
    object->SetShape(shape);
    return shape;
}

// Moves the piece and carries its bodies along rigidly. The position is required; a null angle
// keeps the present rotation. The piece's z is kept.
void RigidBody::Teleport(const Math::Vec2* position, const float* angle)
{
    const Math::Mat4 old = GetConcatTransform();
    Math::Mat4 m = old;
    const float z = old.GetPosition().z;
    if (angle)
    {
        const float c = std::cos(*angle);
        const float s = std::sin(*angle);
        // The angle is absolute: the old rotation is replaced, not added to.
        m = Math::Mat4::Identity;
        m.SetVector(0, Math::Vec3(c, s, 0.0f));
        m.SetVector(1, Math::Vec3(-s, c, 0.0f));
    }
    m.SetPosition(Math::Vec3(position->x, position->y, z));
    // Vectors are rows, so this undoes the old transform and then applies the new one, and all
    // bodies share the result. A piece moved from (10, 0) to (15, 0) without turning takes a body
    // at (12, 0) to (17, 0).
    const Math::Mat4 delta = old.Inversed() * m;
    SetConcatTransform(m);
    for (VornObject* object : m_Objects)
    {
        if (!object || !object->HasBody())
            continue;
        // Without an angle only the translation in row 3 is written back, so the body's own
        // rotation is left untouched.
        const Math::Mat4 t = object->GetBodyTransform() * delta;
        if (angle)
            object->SetTransform(t);
        else
            object->SetPosition(Math::Vec2(t(3, 0), t(3, 1)));
        object->SetStartPosition(object->GetPosition());
    }
}

// Places the body origin, not the model, at the position; it is the counterpart of GetBodyOrigin.
void RigidBody::TeleportTo(const Math::Vec2& position, const float* angle)
{
    Math::Mat3 rotation = GetConcatTransform().GetRotationMat();
    if (angle)
        rotation = Math::Mat4::MakeRotation(Math::Vec3(0.0f, 0.0f, *angle)).GetRotationMat();
    // The offset turns with the piece, so the new rotation has to be chosen first. With an offset
    // of (2, 0), no turn and a position of (10, 10), the model goes to (12, 10).
    const Math::Vec3 offset = GetModelOffset() * rotation;
    const Math::Vec2 target(position.x + offset.x, position.y + offset.y);
    Teleport(&target, angle);
}

void RigidBody::SetLinearVelocity(const Math::Vec2& velocity, std::int32_t cause)
{
    // Practically zero counts as a stop: forces already gathered are cleared too, or they would
    // set the object moving again.
    const bool still = velocity.Length() <= 0.0001f;
    for (VornObject* object : m_Objects)
    {
        if (!object->HasBody())
            continue;
        object->SetLinearVelocity(velocity);
        if (still)
            object->ClearForce();
    }
    // Told once for the whole piece, even when no object has a body.
    OnVelocitySet(cause);
}

// Needs at least one object, as do GetMoveDirection, GetAngularVelocity and GetAngle:
// GetMainObject gives null for an empty list.
Math::Vec2 RigidBody::GetLinearVelocity()
{
    return GetMainObject()->GetLinearVelocity();
}

Math::Vec2 RigidBody::GetMoveDirection()
{
    return GetMainObject()->GetAverageVelocity();
}

void RigidBody::AddForce(const Math::Vec2& force, std::int32_t /*unused*/)
{
    // Each body gets the full force, not a share of it: 10 on a piece of three bodies adds up to
    // 30.
    for (VornObject* object : m_Objects)
        if (object->HasBody())
            object->AddForce(force);
}

float RigidBody::GetMass()
{
    float mass = 0.0f;
    for (VornObject* object : m_Objects)
        if (object->HasBody())
            mass += object->GetMass();
    return mass;
}

void RigidBody::SetAngularVelocity(float w)
{
    for (VornObject* object : m_Objects)
        if (object->HasBody())
            object->SetAngularVelocity(w);
}

float RigidBody::GetAngularVelocity()
{
    return GetMainObject()->GetAngularVelocity();
}

// Shifts start by offset and then, pass by pass, objects joined to those already shifted. A null
// velocity moves them without changing how they travel. If start is not one of this piece's
// objects, nothing happens.
void RigidBody::MoveConnectedObjects(VornObject* start, const Math::Vec2& offset, const Math::Vec2* velocity)
{
    System::TVector<bool> visited(m_Objects.size(), false);
    unsigned startIndex = 0;
    while (startIndex < m_Objects.size() && m_Objects[startIndex] != start)
        ++startIndex;
    if (startIndex == m_Objects.size())
        return;
    auto move = [&](VornObject* object, const Math::Vec2* newVelocity)
    {
        // The qualified call goes to the base's SetPosition even if VornObject has one of its own.
        object->Flatland::Object::SetPosition(object->GetPosition() + offset);
        if (newVelocity)
        {
            object->SetLinearVelocity(*newVelocity);
            object->ClearForce();
        }
    };
    move(start, velocity);
    // The offset is added to the present position, so an object handled twice would move twice as
    // far; this mark prevents that.
    visited[startIndex] = true;
    // The share of the new velocity that a joined object takes: 0.2 in the first pass, then 0.1,
    // 0.05 and so on. For an object at rest and a velocity of 10 that is 2, then 1, then 0.5. The
    // loop ends with the first pass that moves nothing.
    float blend = 0.2f;
    for (bool changed = true; changed; blend *= 0.5f)
    {
        changed = false;
        for (unsigned i = 0; i < m_Objects.size(); ++i)
        {
            if (visited[i])
                continue;
            for (unsigned j = i + 1; j < m_Objects.size(); ++j)
            {
                if (!visited[j] || !dAreConnected(m_Objects[i]->GetBody(), m_Objects[j]->GetBody()))
                    continue;
                if (velocity)
                {
                    const Math::Vec2 own = m_Objects[i]->GetLinearVelocity();
                    const Math::Vec2 blended = own + (*velocity - own) * blend;
                    move(m_Objects[i], &blended);
                }
                else
                    move(m_Objects[i], nullptr);
                visited[i] = true;
                changed = true;
                break;
            }
        }
    }
}

// The first object stands for the piece. Null for an empty list, and also when the first slot was
// emptied by DestroyObject and not yet compacted.
VornObject* RigidBody::GetMainObject()
{
    return m_Objects.empty() ? nullptr : m_Objects[0];
}

void RigidBody::DestroyObjectJoints(unsigned index)
{
    dBodyID body = m_Objects[index]->GetBody();
    int i = 0;
    while (i < dBodyGetNumJoints(body))
    {
        // Removing a joint changes the body's joint list, so the search starts again at 0. A joint
        // that the game does not remove is stepped over, which lets the loop end.
        if (m_Game->RemoveBreakableJoint(dBodyGetJoint(body, i)))
            i = 0;
        else
            ++i;
    }
}

void RigidBody::DestroyObject(unsigned index)
{
    VornObject* object = m_Objects[index];
    if (!object)
        return;
    // The grabbed object is compared while it still exists; without it the piece can no longer be
    // anchored.
    if (m_IsAnchored && object == GetGrabObject())
        m_IsAnchored = false;
    if (World2D::IShape* shape = object->GetShape())
    {
        // A shape exists only once the piece is in a game.
        m_Game->GetWorld2D().RemoveShape(shape);
        object->SetShape(nullptr);
        delete shape;
    }
    delete object;
    // The empty slot keeps the other indices valid for a caller that is destroying several. Loops
    // such as those in SetLinearVelocity and AddForce do not expect null, so CompactObjects has to
    // run before them.
    m_Objects[index] = nullptr;
}

void RigidBody::CompactObjects()
{
    // The order of the survivors is kept, so the first of them becomes the main object.
    m_Objects.erase(std::remove(m_Objects.begin(), m_Objects.end(), nullptr), m_Objects.end());
}

bool RigidBody::IsPhysicsDisabled()
{
    VornObject* main = GetMainObject();
    // A piece without a main object counts as disabled, so callers need not check for one.
    return !main || main->IsDisabled();
}

bool RigidBody::IsGoodCreature()
{
    if (!IsCharacter())
        return false;
    const ICreature* creature = AsCreature(this);
    if (!creature)
        return false;
    const CharacterGroup group = creature->GetGroup();
    return group == CG_Male || group == CG_Female || group == CG_Baby;
}

VornObject* RigidBody::FindObject(std::int32_t id)
{
    for (VornObject* object : m_Objects)
        if (object && object->GetId() == id)
            return object;
    return nullptr;
}

void RigidBody::PlaySound(const System::TString& cue, int group)
{
    // Full volume before the screen position and the global setting are applied; both still scale
    // it.
    Piece::PlaySoundAtVolume(cue, 1.0f, group);
}

// ---- piece operations

void RigidBody::OnInitialized()
{
    Piece::OnInitialized();
    Anim::AnimGroup* group = Anim::AnimationManager::Inst().QueryGroup("UI", false);
    if (m_AnchorAnimName.empty())
        return;
    m_AnchorAnimation = new (std::nothrow) Anim::AnimLeafKeyFramedAnimation(group, m_AnchorAnimName, false);
    if (!m_AnchorAnimation)
        Tprintf("WARNING> can't load anchor animation\n");
}

void RigidBody::OnDestructed()
{
    delete m_AnchorAnimation;
    m_AnchorAnimation = nullptr;
    Piece::OnDestructed();
}

void RigidBody::OnGameStart(IPhysicsWorld* world)
{
    Piece::OnGameStart(world);
    m_PhysicsWorld = world;
    // Null when the world is not a game. OnLevelLoaded then does nothing, and the shapes below are
    // added through world instead.
    m_Game = dynamic_cast<IGame*>(world);
    m_InGame = true;
    m_Broken = false;
    if (!m_Objects.empty())
    {
        // The first object decides for all: if it is a line, no object gets a shape here, though
        // the body settings are still applied.
        const bool mainIsLine =
            m_Objects[0]->GetGeometry() && m_Objects[0]->GetGeometry()->GetType() == Flatland::GeometryLine;
        for (VornObject* object : m_Objects)
        {
            // From here on AvoidCollisionFilter is asked about this object's contacts, which is
            // how m_AvoidEntity takes effect.
            object->SetCollideCallback(&AvoidCollisionFilter, nullptr);
            // A fixed piece has its bodies disabled, and AvoidCollisionFilter rejects a pair in
            // which both are.
            object->SetDisabled(m_Fixed);
            object->SetLinearDamping(m_LinearDrag);
            object->SetAngularDamping(m_AngularDrag);
            object->SetImpactScale(m_DamageScale);
            if (mainIsLine)
                continue;
            if (World2D::IShape* shape = CreateShapes(object))
                world->GetWorld2D().AddShape(shape);
        }
    }
    // Being fixed overrides the property: a fixed piece is static for raycasts whatever was set.
    if (m_Fixed)
        m_IsStaticForRaycast = true;
}

void RigidBody::OnLevelLoaded()
{
    if (!m_Game)
        return;
    const Math::Vec3 position = GetWorldPosition();
    m_MiniLevelId = m_Game->GetMiniLevelZoneAt(Math::Vec2(position.x, position.y));
    // The collision rule is the designer's to know, for a piece that was given something to collide with.
    const bool hasCollision = m_StaticCollision || std::any_of(m_Objects.begin(), m_Objects.end(),
                                                               [](const VornObject* object)
                                                               { return object && object->GetShape(); });
    if (hasCollision && MaskMeetsNothing())
        Tprintf(
            "LEVEL DESIGN WARNING> Piece %u '%s' has the collision mask 0x%08X: without a category bit (the "
            "high 16 bits) it meets nothing\n",
            GetId(), GetName().c_str(), static_cast<std::uint32_t>(m_CollisionMask));
}

bool RigidBody::MaskMeetsNothing() const
{
    // The cast to unsigned comes before the shift so that a negative mask brings in no sign bits.
    // 0x0000FFFF leaves 0 and meets nothing; 0x00010000 leaves 1 and can meet something.
    return !MarksOutARegionOnly() && (static_cast<std::uint32_t>(m_CollisionMask) >> 16) == 0;
}

float RigidBody::GetAngle()
{
    return GetMainObject()->GetAngle();
}

void RigidBody::SetParentPtr(Entities::SceneEntity* parent)
{
    Entities::SceneEntity::SetParentPtr(parent);
    // An attached piece does not collide; clearing the parent turns collision on again, with start
    // positions taken from where the objects are by then.
    SetCollisionEnabled(parent == nullptr);
}

// ---- shared operations

Math::Vec3 RigidBody::GetBodyOrigin() const
{
    // The model offset leads from the body origin to the model, so it is followed backwards in the
    // piece's own space. An unturned piece at (12, 10) with an offset of (2, 0) has its origin at
    // (10, 10).
    return GetConcatTransform().TransformPoint(GetModelOffset() * -1.0f);
}

Math::Vec2 RigidBody::GetBodyOrigin2D() const
{
    const Math::Vec3 origin = GetBodyOrigin();
    return {origin.x, origin.y};
}

// Low 16 bits of 0xFFFF ask for a group of their own; any other mask is returned as it is. Each
// call with such a mask uses up a new group, so objects that are to share one must share a single
// result.
std::uint32_t RigidBody::GetCollisionFilter()
{
    const auto mask = static_cast<std::uint32_t>(m_CollisionMask);
    if ((mask & 0xFFFFu) < 0xFFFFu)
        return mask;
    // The counter wraps to 0 after 0xFFFF, and this lifts it back over the reserved groups; from
    // then on numbers are used again. With group 0x0120 next, 0x0003FFFF becomes 0x00030120.
    std::uint16_t group = s_NextGroup < FirstFreeGroup ? FirstFreeGroup : s_NextGroup;
    s_NextGroup = static_cast<std::uint16_t>(group + 1);
    return (mask & 0xFFFF0000u) | group;
}

void RigidBody::SetObjectsEnabled(bool enabled)
{
    for (VornObject* object : m_Objects)
        object->SetEnabled(enabled);
}

bool RigidBody::IsAnyObjectEnabled() const
{
    // False for a piece without objects.
    for (VornObject* object : m_Objects)
        if (object->IsEnabled())
            return true;
    return false;
}

// Returns whether the pair may collide. Two disabled objects never do; otherwise only the piece
// named by self's owner in m_AvoidEntity is passed through.
bool RigidBody::AvoidCollisionFilter(VornObject* self, Flatland::Object* other, void* /*context*/)
{
    // The cast is unchecked, so whatever reaches this callback has to be a VornObject.
    auto* otherObject = static_cast<VornObject*>(other);
    if (self->IsDisabled() && otherObject->IsDisabled())
        return false;
    // A static object's owner is not looked up, so avoidance does not apply to static collision.
    RigidBody* selfOwner = self->IsStatic() ? nullptr : self->GetOwner();
    RigidBody* otherOwner = otherObject->IsStatic() ? nullptr : otherObject->GetOwner();
    if (!selfOwner || !otherOwner)
        return true;
    return selfOwner->m_AvoidEntity != otherOwner->GetId();
}

// Finds the turn in the plane and, when residual is given, the rotation left once that turn is
// taken out. Only the rotation of residual is written.
float RigidBody::ExtractPlanarAngle(const Math::Mat4& transform, Math::Mat4* residual)
{
    const Math::Mat3 rotation = transform.GetRotationMat();
    Math::Vec3 euler;
    Math::Mat3::ToEuler(euler, rotation, 0);
    float angle = euler.z;
    // A turn about x or y shows the plane from behind and reverses the sense of z, and both
    // together cancel out: with z at 0.5, x alone at half a turn gives -0.5, x and y both give
    // 0.5.
    if (std::fabs(euler.x) > 0.0001f)
        angle = -angle;
    if (std::fabs(euler.y) > 0.0001f)
        angle = -angle;
    if (residual)
    {
        const Math::Mat3 turn = Math::Mat4::FromEuler(Math::Vec3(0.0f, 0.0f, angle), 0).GetRotationMat();
        // The transpose of a rotation is its inverse, so residual times turn gives the original
        // rotation back, in that order.
        residual->SetRotationMat(rotation * turn.Transposed());
    }
    return angle;
}

Math::Vec2 RigidBody::GetLevelGravity() const
{
    // The current level's own gravity comes before that of the physics world, which is known only
    // once OnGameStart has run.
    if (LevelContext* context = GetContext(); context && context->CurrentLevel)
        return context->CurrentLevel->GetGravity();
    return m_PhysicsWorld ? m_PhysicsWorld->GetGravity() : Math::Vec2();
}

} // namespace Vorn
