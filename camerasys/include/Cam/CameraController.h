// The base of the controllers of a scene camera: an entity controller with a target to look at.
#pragma once

#include "Entities/IController.h"
#include "System/EntityId.h"

namespace Cam
{

class CameraController : public Entities::IController
{
    CF_DECLARE_CLASS(CameraController, Entities::IController, 0x001ABAB5)
public:
    // The entity the camera keeps looking at; 0 for none.
    const System::EntityId& GetEntityToLookatID() const { return m_EntityToLookatID; }
    // Stores the id, then OnEntityToLookatChanged (also when the property is reset to its default).
    void SetEntityToLookatID(const System::EntityId& id);

    // The target changed.
    virtual void OnEntityToLookatChanged() {}

private:
    System::EntityId m_EntityToLookatID = 0;
};

} // namespace Cam
