/*
 * Gives a scene entity a model and carries other entities along on that model's tags. An
 * attachment is a record holding two tags and a blend state, and the carried entity also becomes a
 * child of this actor through the entities manager. Two passes share the record: the update
 * advances the blend factor by the step time, and the matrix pass turns that factor and the tag's
 * placement into the carried entity's local transform. A new record starts at factor 0, which the
 * matrix pass skips, so an update has to run before the first placement. Entities the manager
 * can't find yet are kept in m_AwaitingRegistration until a matrix pass finds them.
 */
#include "Entities/Actor.h"

#include "CF/MetaData.h"
#include "Entities/EntitiesManager.h"
#include "Math/AABB.h"
#include "Math/Mat3.h"
#include "Math/Quat.h"
#include "New3D/LodContainer.h"
#include "New3D/MaterialManager.h"
#include "New3D/Mesh.h"
#include "New3D/MeshFormat.h"
#include "System/Log.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Entities
{

// Constant-initialised: named before any code of the library runs.
System::FourCC Actor::RootTag = System::FourCC("ROOT");
float Actor::s_GlobalLodBias = 0.0f;

// Its own copy constructor takes the animation callback; Serialize and CopyFrom are the generated ones.
CF_IMPLEMENT_CLASS_CUSTOM(Actor, "Actor", 1)
CF_GENERATE_SERIALIZE(Actor)
CF_GENERATE_COPY_FROM(Actor)

void Actor::Describe(CF::ClassBuilder<Actor>& c)
{
    using A = Actor;
    // SetModel is overloaded for a handle and for a name, so typed member pointers pick the handle
    // version; a bare &A::SetModel would be ambiguous in the Property call.
    const ModelHandle& (A::*getModel)() const = &A::GetModel;
    void (A::*setModel)(const ModelHandle&) = &A::SetModel;
    const ModelHandle& (A::*getShadowModel)() const = &A::GetShadowModel;
    c.Property<CF::PRT_ManagedPtr>("Model", getModel, setModel)
        .AddMeta<CF::MetaSubType>(New3D::MeshInstance::ResourceClassId);
    c.Property<CF::PRT_ManagedPtr>("ShadowModel", getShadowModel, &A::SetShadowModel)
        .AddMeta<CF::MetaSubType>(New3D::MeshInstance::ResourceClassId);
    c.Property<CF::PRT_Bool>("ShadowReceive", &A::GetShadowReceive, &A::SetShadowReceive, false);
    c.Property<CF::PRT_Bool>("ShadowCast", &A::GetShadowCast, &A::SetShadowCast, false);
    c.Property<CF::PRT_Bool>("Background", &A::GetBackground, &A::SetBackground, true);
    c.Property<CF::PRT_Mat4>("ShadowOffset", &A::GetShadowOffset, &A::SetShadowOffset, Math::Mat4::Identity);
    c.Property<CF::PRT_Float>("ShadowModelScale", &A::GetShadowModelScale, &A::SetShadowModelScale, 1.06f)
        .AddMeta<CF::MetaMinMaxFloat>(1.0f, 2.0f);
    c.Property<CF::PRT_Int>("RenderFlags", &A::GetRenderFlags, &A::SetRenderFlags, 0)
        .AddMeta<CF::MetaMinMaxInt>(0, 0);
    c.Property<CF::PRT_Vec3>("ModelRenderAdditionalScale", &A::GetModelRenderAdditionalScale,
                             &A::SetModelRenderAdditionalScale, Math::Vec3::One)
        .AddMeta<CF::MetaMinMaxVec3>(Math::Vec3::Zero, Math::Vec3::Max);
    c.Event(OnContainerChangedEvent, "OnContainerChanged");
    c.ClassMeta<CF::MetaHelp>(System::TString("<HTML> This is the base of all actors. An empty actor can be "
                                              "used simply to display a mesh. </HTML>"));
}

Actor::Actor() : SceneEntity()
{
    CF::ClassLevel<Actor>::ConstructDefaults(*this);
}

// The animation callback and its user data are not among the properties declared in Describe, so
// they are copied by hand. The attachment records are not named in the list and start
// default-constructed.
Actor::Actor(const Actor& source)
    : SceneEntity(source), m_AnimationCallback(source.m_AnimationCallback),
      m_AnimationCallbackUserData(source.m_AnimationCallbackUserData)
{
    CF::ClassLevel<Actor>::ConstructCopy(*this, source);
}

// The members go in reverse order: the records, the shadow model's instance, then the model's.
Actor::~Actor() = default;

// ---- model

void Actor::SetModel(const ModelHandle& model)
{
    // The handle is stored first because everything below reads the new instance through it. A
    // null model leaves the static box and the skinned flag as they were, yet OnModelChanged still
    // runs.
    m_Model = model;
    if (New3D::MeshInstance* instance = m_Model.Get())
    {
        New3D::LodContainer* container = instance->GetLodContainer();
        // Only the most detailed level, index 0, decides the box and the skinned flag. A missing
        // container or an empty one gives null here, which keeps the old box and clears the flag.
        const New3D::Mesh* level0 =
            container && container->GetLodCount() > 0 ? container->GetLod(0) : nullptr;
        if (level0 && level0->HasBoundingInfo())
        {
            const New3D::BoundingInfo& bounds = level0->GetBoundingInfo();
            SetStaticBBox(Math::AABB(Math::Vec3(bounds.Min.x, bounds.Min.y, bounds.Min.z),
                                     Math::Vec3(bounds.Max.x, bounds.Max.y, bounds.Max.z)));
        }
        // The flags word also holds the base class's dirty, moved and scene root bits, so one bit
        // is set or cleared and the rest kept; storing a fresh value would lose them.
        if (level0 && level0->GetSkeleton())
            SetFlags(GetFlags() | FlagSkinned);
        else
            SetFlags(GetFlags() & ~FlagSkinned);
        SetBind();
    }
    OnModelChanged();
}

void Actor::SetModel(const System::TString& name)
{
    // The name goes through the property registered in Describe, so the string has to match the
    // one used there.
    SetProperty("Model", name);
}

// Notifies on each call, even when the value stays the same, unlike the base class's SetActive and
// SetVisible.
void Actor::SetBackground(const bool& background)
{
    m_Background = background;
    OnBackgroundChanged();
}

// A null instance means the actor's own model; with neither, the call does nothing. The last
// argument is ignored.
void Actor::SetAnimation(Anim::AnimationBuffer* buffer, New3D::MeshInstance* instance, bool)
{
    if (!instance)
        instance = m_Model.Get();
    if (instance)
        instance->SetAnimation(buffer);
}

// ---- tags

const Math::Mat4& Actor::GetStaticTagMatrix(System::FourCC tag)
{
    // Without a model the tag counts as identity, so an actor attached by such a tag is placed by
    // its origin.
    const New3D::MeshInstance* instance = m_Model.Get();
    return instance ? instance->GetStaticTagMatrix(tag) : Math::Mat4::Identity;
}

Math::Mat4 Actor::GetBindPoseTagMatrix(System::FourCC tag)
{
    const New3D::MeshInstance* instance = m_Model.Get();
    return instance ? instance->GetBindPoseTagMatrix(tag) : Math::Mat4::Identity;
}

void Actor::EvaluateTagAfterPrepare(System::FourCC tag, Math::Mat4* out)
{
    if (const New3D::MeshInstance* instance = m_Model.Get())
        instance->EvaluateTagAfterPrepare(tag, out);
    else
        *out = Math::Mat4::Identity;
}

// ---- update

void Actor::Update(float dt)
{
    SceneEntity::Update(dt);
    UpdateAnim(dt);
    // Only the blend factors move on here; the carried entities are placed by
    // UpdateAttachedEntitiesMatrices.
    UpdateAttachedEntities(dt);
}

// ---- attachments

void Actor::AddAttachEntity(System::EntityId entity, System::FourCC tag, System::FourCC entityTag,
                            float blendSpeed)
{
    if (entity == 0)
        return;
    EntitiesManager& manager = EntitiesManager::Inst();
    manager.SetParent(entity, GetId(), 0);
    const auto awaiting = std::find(m_AwaitingRegistration.begin(), m_AwaitingRegistration.end(), entity);
    // Inheriting is switched off because the matrix pass places the entity itself. If the entity
    // can't be found yet, its id is noted once and UpdateAttachedEntityMatrix switches it off
    // later.
    if (SceneEntity* attached = manager.QueryEntity(entity))
    {
        attached->SetInheritTransform(false);
        if (awaiting != m_AwaitingRegistration.end())
            m_AwaitingRegistration.erase(awaiting);
    }
    else if (awaiting == m_AwaitingRegistration.end())
        m_AwaitingRegistration.push_back(entity);
    // Attaching the same entity again reuses its record: the tags are replaced and the blend
    // starts over from 0.
    AttachedEntityData& data = m_AttachedEntities[entity];
    data.m_Tag = tag;
    data.m_AttachedTag = entityTag;
    data.m_Blend = 0.0f;
    data.m_BlendSpeed = blendSpeed;
    data.m_AppliedBlend = 0.0f;
}

void Actor::RemoveAttachEntity(System::EntityId entity)
{
    const auto found = m_AttachedEntities.find(entity);
    // An id without a record returns before the SetParent request, so an entity that became a
    // child in some other way keeps its parent.
    if (found == m_AttachedEntities.end())
        return;
    EntitiesManager::Inst().SetParent(entity, 0, 0);
    m_AttachedEntities.erase(found);
    m_AwaitingRegistration.erase(
        std::remove(m_AwaitingRegistration.begin(), m_AwaitingRegistration.end(), entity),
        m_AwaitingRegistration.end());
}

// Null when the entity is not attached. The pointer leads into the map and is stale once the
// record is erased, by RemoveAttachEntity or by the matrix pass.
const AttachedEntityData* Actor::GetAttachEntityData(System::EntityId entity) const
{
    const auto found = m_AttachedEntities.find(entity);
    return found == m_AttachedEntities.end() ? nullptr : &found->second;
}

AttachedEntityData* Actor::QueryAttachEntityData(System::EntityId entity)
{
    const auto found = m_AttachedEntities.find(entity);
    return found == m_AttachedEntities.end() ? nullptr : &found->second;
}

// Several entities may share a tag; the first in the map's order is returned, and 0 when there is
// none.
System::EntityId Actor::GetAttachedEntity(System::FourCC tag) const
{
    for (const auto& entry : m_AttachedEntities)
    {
        if (entry.second.m_Tag == tag)
            return entry.first;
    }
    return 0;
}

// The speed is in blend units per second and dt in milliseconds: speed 2 with a 16 ms step adds 2
// * 16 / 1000 = 0.032, so the blend takes half a second. A speed of 0 or less attaches fully on
// the first update.
void Actor::UpdateAttachedEntities(float dt)
{
    for (auto& entry : m_AttachedEntities)
    {
        AttachedEntityData& data = entry.second;
        // Written so that a NaN speed snaps too.
        if (!(data.m_BlendSpeed > 0.0f) || data.m_Blend >= 1.0f)
        {
            data.m_Blend = 1.0f;
            data.m_BlendSpeed = 0.0f;
        }
        else
            data.m_Blend = std::min(data.m_Blend + data.m_BlendSpeed * dt / 1000.0f, 1.0f);
    }
}

void Actor::UpdateAttachedEntitiesMatrices(bool evaluate)
{
    const EntitiesManager& manager = EntitiesManager::Inst();
    for (auto entry = m_AttachedEntities.begin(); entry != m_AttachedEntities.end();)
    {
        // Placing needs the entity: a released one is forgotten.
        if (!manager.Exists(entry->first))
        {
            // Erasing invalidates the current iterator, so the loop goes on from the one erase
            // returns.
            entry = m_AttachedEntities.erase(entry);
            continue;
        }
        UpdateAttachedEntityMatrix(entry->first, &entry->second, evaluate);
        ++entry;
    }
}

void Actor::UpdateAttachedEntityMatrix(System::EntityId entity, AttachedEntityData* data, bool evaluate)
{
    SceneEntity* attached = EntitiesManager::Inst().QueryEntity(entity);
    if (!attached)
        return;
    // This comes before the blend test so that a late entity stops inheriting even while its
    // factor is still 0.
    const auto awaiting = std::find(m_AwaitingRegistration.begin(), m_AwaitingRegistration.end(), entity);
    if (awaiting != m_AwaitingRegistration.end())
    {
        attached->SetInheritTransform(false);
        m_AwaitingRegistration.erase(awaiting);
    }
    if (data->m_Blend == 0.0f)
        return;
    Math::Mat4 target;
    // The root tag stands for the actor's own world transform and needs no model.
    if (data->m_Tag == RootTag)
        target = GetConcatTransform();
    else if (evaluate)
        EvaluateTagAfterPrepare(data->m_Tag, &target);
    if (data->m_AttachedTag != RootTag)
    {
        // Only an actor has model tags; any other entity brings its origin.
        if (Actor* actor = dynamic_cast<Actor*>(attached))
            target = actor->GetStaticTagMatrix(data->m_AttachedTag).InversedRotTrans() * target;
    }
    Math::Mat4 world = target;
    if (data->m_Blend < 1.0f)
    {
        // The square root makes the pull quick at first and gentle at the end. As the entity has
        // already covered m_AppliedBlend of the way, w is the share of the remaining gap. Factor
        // 0.25 gives t = 0.5 and w = 0.5; a later 0.64 gives t = 0.8 and w = (0.8 - 0.5) / (1 -
        // 0.5) = 0.6, which leaves 0.5 * 0.4 = 0.2 of the gap to a resting target, that is 1 - t.
        const float t = std::sqrt(data->m_Blend);
        const float w = (t - data->m_AppliedBlend) / (1.0f - data->m_AppliedBlend);
        data->m_AppliedBlend = t;
        const Math::Mat4& current = attached->GetConcatTransform();
        const Math::Vec3 from = current.GetPosition();
        const Math::Quat rotation = Math::Quat::Slerp(Math::Quat::FromMat3(current.GetRotationMat()),
                                                      Math::Quat::FromMat3(target.GetRotationMat()), w);
        world = Math::Mat4::Identity;
        world.SetRotationMat(Math::Mat3::FromQuat(rotation));
        world.SetPosition(from + (target.GetPosition() - from) * w);
    }
    Math::Mat4 local;
    // SetTransform takes a transform relative to the parent, so the world placement is converted
    // first.
    attached->GetLocalTransform(world, &local);
    attached->SetTransform(local);
}

// ---- script functions

void Actor::luahelper_AddAttachEntity(SceneEntity* entity, const char* tag, const char* entityTag,
                                      float blendSpeed)
{
    if (!entity)
        return;
    // A null or empty entity tag means the root tag, which places the entity by its origin.
    const System::FourCC attachedTag = entityTag && entityTag[0] ? System::FourCC(entityTag) : RootTag;
    AddAttachEntity(entity->GetId(), System::FourCC(tag), attachedTag, blendSpeed);
}

void Actor::luahelper_SetMaterialOverride(const char* materialName, void* material)
{
    New3D::MeshInstance* instance = m_Model.Get();
    if (!instance)
        return;
    // The pointer argument carries a material id, not an address, and is never dereferenced. The
    // id has to be known to the material manager before it reaches the instance.
    const System::EntityId id = static_cast<System::EntityId>(reinterpret_cast<std::uintptr_t>(material));
    const New3D::MaterialManager* materials = New3D::MaterialManager::Inst();
    if (!materials || !materials->QueryInlined(id))
    {
        Tprintf("WARNING> SetMaterialOverride: %u names no material\n", static_cast<unsigned>(id));
        return;
    }
    instance->SetMaterialOverride(System::FourCC(materialName), id);
}

void Actor::luahelper_RemoveMaterialOverride(const char* materialName)
{
    if (New3D::MeshInstance* instance = m_Model.Get())
        instance->RemoveMaterialOverride(System::FourCC(materialName));
}

} // namespace Entities
