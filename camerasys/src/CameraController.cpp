/*
 * Registers the id of an entity to look at as a property, 0 by default; its setter stores the id
 * before calling OnEntityToLookatChanged, which can therefore read the new value.
 */
#include "Cam/CameraController.h"

namespace Cam
{

CF_IMPLEMENT_CLASS(CameraController, "CameraController", 1)

void CameraController::Describe(CF::ClassBuilder<CameraController>& c)
{
    c.Property<CF::PRT_EntityId>("EntityToLookatID", &CameraController::GetEntityToLookatID,
                                 &CameraController::SetEntityToLookatID, System::EntityId(0));
}

void CameraController::SetEntityToLookatID(const System::EntityId& id)
{
    m_EntityToLookatID = id;
    OnEntityToLookatChanged();
}

} // namespace Cam
