// Makes its entity follow another entity, named by id. Rigid mode ("FollowInRotation" 0): the entity
// keeps the placement relative to the followed entity that it had when following began, so it moves and
// turns with it. Placement mode (the default): the entity is put behind the followed entity along its
// horizontal facing, at the horizontal distance and height it had when following began, closing in no
// faster than the followed entity moves; a camera also looks 10 units ahead of the followed entity.
//
// Rule of use: the followed entity is looked up by id at every step, so it may come and go; the offset is
// taken once, at the first step it exists, and kept even when "ToFollow" changes.
#pragma once

#include "Entities/IController.h"
#include "Math/Mat4.h"
#include "Math/Vec3.h"
#include "System/EntityId.h"

namespace Entities
{

class FollowController : public IController
{
    CF_DECLARE_CLASS(FollowController, IController, 0xB87CCC7C)
public:
    const System::EntityId& GetToFollow() const { return m_ToFollow; }
    void SetToFollow(const System::EntityId& id) { m_ToFollow = id; }
    const int& GetFollowInRotation() const { return m_FollowInRotation; }
    void SetFollowInRotation(const int& placement) { m_FollowInRotation = placement; }
    // Kept for files and the editor only.
    const float& GetBlendingFactor() const { return m_BlendingFactor; }
    void SetBlendingFactor(const float& factor) { m_BlendingFactor = factor; }

    // The first step after it only records the step's length.
    void OnAttached(SceneEntity* entity) override;
    void Control(float dt) override;

private:
    void Follow(SceneEntity& entity);
    void Place(SceneEntity& entity, const SceneEntity& followed);

    System::EntityId m_ToFollow = 0;
    int m_FollowInRotation = 1;
    float m_BlendingFactor = 0.1f;

    Math::Mat4 m_Offset;
    bool m_OffsetReady = false;
    // Math::Vec3::Min until the first placement.
    Math::Vec3 m_LastPosition = Math::Vec3::Min;
    Math::Vec3 m_LastFollowedPosition = Math::Vec3::Min;
    float m_PreviousStep = 0.0f;
};

} // namespace Entities
