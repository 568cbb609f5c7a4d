/*
 * Marks its position in the editor with a red star on the gizmo layer and offers a flat pick box
 * around it, while registering its properties as level-wide settings.
 */
#include "Vorn/StartLevelPOI.h"

#include "Entities/EntitiesManager.h"
#include "Math/Color.h"
#include "Utilities/GizmoDrawer.h"
#include "Vorn/LevelProperties.h"

namespace Vorn
{

namespace
{

constexpr float StarSize = 10.0f;
constexpr int StarPoints = 6;
constexpr float PickHalfSize = 10.0f;

} // namespace

CF_IMPLEMENT_CLASS(StartLevelPOI, "StartLevelPOI", 1)

void StartLevelPOI::Describe(CF::ClassBuilder<StartLevelPOI>&)
{
    RegisterContainerChangedMessage(*m_EventTable);
    // Shown by the property editor as a level-wide settings object.
    LevelProperties::AddGlobalsEditMeta(*m_ClassMeta);
}

void StartLevelPOI::CameraUpdate(Entities::Camera& camera, unsigned flags)
{
    Piece::CameraUpdate(camera, flags);
    Utilities::GizmoDrawer::Inst().DrawStar(GetPosition(), StarSize, Math::Color(1.0f, 0.0f, 0.0f, 1.0f),
                                            StarPoints, 0.0f);
}

int StartLevelPOI::GetRenderingLayer() const
{
    static const int layer = Entities::GetRenderingLayerId("Gizmo");
    return layer;
}

// The box is rebuilt from the current position at each call and returned by reference, so the next
// call overwrites it; it spans 20 by 20 units and has no depth.
const Math::AABB& StartLevelPOI::GetPickBBox()
{
    const Math::Vec3 position = GetPosition();
    const Math::Vec3 half(PickHalfSize, PickHalfSize, 0.0f);
    m_PickBox = Math::AABB(position - half, position + half);
    return m_PickBox;
}

} // namespace Vorn
