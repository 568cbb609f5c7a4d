/*
 * Moves the controlled entity after another one, found by id on each step. Control passes to
 * Follow once a previous step length is known; Follow takes the offset between the two entities
 * once and then either applies it rigidly or lets Place put the follower behind the followed
 * entity at a limited speed. Place remembers both positions, from which the next call works out
 * speed and step.
 */
#include "Entities/FollowController.h"

#include "CF/ClassFactory.h"
#include "CF/MetaData.h"
#include "Entities/Camera.h"
#include "Entities/EntitiesManager.h"
#include "Entities/SceneEntity.h"

#include <algorithm>
#include <cstring>

namespace Entities
{

namespace
{

// The follower's speed limit per unit of the followed entity's speed (units per second), and its floor.
constexpr float SpeedToStep = 0.018866666f;
constexpr float MinStep = 0.04f;
// How far ahead of the followed entity a following camera looks.
constexpr float LookAhead = 10.0f;

} // namespace

CF_IMPLEMENT_CLASS(FollowController, "FollowController", 1)

void FollowController::Describe(CF::ClassBuilder<FollowController>& c)
{
    using F = FollowController;
    c.Property<CF::PRT_EntityId>("ToFollow", &F::GetToFollow, &F::SetToFollow, 0u);
    c.Property<CF::PRT_Int>("FollowInRotation", &F::GetFollowInRotation, &F::SetFollowInRotation, 1)
        .AddMeta<CF::MetaMinMaxInt>(0, 1);
    c.Property<CF::PRT_Float>("BlendingFactor", &F::GetBlendingFactor, &F::SetBlendingFactor, 0.1f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 1.0f);
}

void FollowController::OnAttached(SceneEntity*)
{
    m_PreviousStep = 0.0f;
}

void FollowController::Control(float dt)
{
    SceneEntity* entity = GetControlled();
    if (!entity)
        return;
    // Place divides by the previous step length, so the first call after attaching, or one after a
    // zero step, only records its dt.
    if (m_PreviousStep != 0.0f)
        Follow(*entity);
    m_PreviousStep = dt;
}

void FollowController::Follow(SceneEntity& entity)
{
    if (m_ToFollow == 0)
        return;
    EntitiesManager& manager = EntitiesManager::Inst();
    if (!m_OffsetReady)
    {
        const SceneEntity* followed = manager.QueryEntity(m_ToFollow);
        if (!followed)
            return;
        // The follower's transform as seen from the followed entity, so multiplying it by the
        // followed transform later gives the follower's place back. It is kept for as long as
        // m_OffsetReady stays set.
        m_Offset = followed->GetConcatTransform().InversedRotTrans() * entity.GetConcatTransform();
        m_OffsetReady = true;
    }
    const SceneEntity* followed = manager.QueryEntity(m_ToFollow);
    if (!followed)
        return;
    if (m_FollowInRotation == 0)
        entity.SetTransform(followed->GetConcatTransform() * m_Offset);
    else
        Place(entity, *followed);
}

void FollowController::Place(SceneEntity& entity, const SceneEntity& followed)
{
    Math::Mat4 world = entity.GetConcatTransform();
    Math::Vec3 facing = followed.GetConcatTransform().GetVector(2);
    facing.y = 0.0f;
    // Facing straight up or down: no horizontal direction to stand behind.
    if (facing.Length() == 0.0f)
        return;
    facing = facing.Normalized();
    const Math::Vec3 followedPosition = followed.GetTransform().GetPosition();
    if (CF::ClassFactory::Inst().InheritsFrom(entity.GetClassId(), Camera::StaticClassId))
        static_cast<Camera&>(entity).SetLookat(followedPosition + facing * LookAhead);

    const Math::Vec3 offset = m_Offset.GetPosition();
    // Behind by the offset's horizontal length and above by its height: with an offset of (3, 2,
    // 4), a facing of (0, 0, 1) and the followed entity at the origin, this is (0, 2, -5).
    Math::Vec3 place = followedPosition - facing * offset.LengthXZ() + Math::Vec3(0.0f, offset.y, 0.0f);
    // Vec3::Min, compared byte for byte, marks that there is no last position; the follower is
    // then put in place without a speed limit.
    if (std::memcmp(&m_LastPosition, &Math::Vec3::Min, sizeof(Math::Vec3)) != 0)
    {
        // Units per second, as the step is in milliseconds. Only the length is used, so the
        // reversed direction does not matter.
        const Math::Vec3 velocity = (m_LastFollowedPosition - followedPosition) * 1000.0f / m_PreviousStep;
        // A limit for one call: a speed of 6 allows about 0.113 units, while a speed of 2 gives
        // 0.038 and is raised to 0.04.
        const float maxStep = std::max(velocity.Length() * SpeedToStep, MinStep);
        const Math::Vec3 towards = place - m_LastPosition;
        const float distance = towards.Length();
        // A zero vector has no direction to normalize. Otherwise the smaller of distance and limit
        // keeps the follower from overshooting.
        if (distance == 0.0f)
            place = m_LastPosition;
        else
            place = m_LastPosition + towards.Normalized() * std::min(distance, maxStep);
    }
    world.SetPosition(place);
    m_LastPosition = place;
    m_LastFollowedPosition = followedPosition;
    // A world transform set as the local one: relative to the parent for an entity that has one.
    entity.SetTransform(world);
}

} // namespace Entities
