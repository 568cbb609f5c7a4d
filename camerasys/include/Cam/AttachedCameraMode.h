// A camera mode that sits on a tag of an actor's model: the eye at the tag, looking 100 units down the
// tag's -z axis, and by default taking its up direction from the tag. Each query rewrites the stored pose
// from the tag, so a saved or inspected mode shows the last pose it computed.
//
// The mode keeps the actor's entity id and looks it up at each query: an actor that is gone or not yet
// registered, or an id now held by an entity that is not an actor, leaves the stored pose as it is.
#pragma once

#include "Cam/ICameraMode.h"
#include "System/EntityId.h"
#include "System/FourCC.h"
#include "System/TString.h"

namespace Entities
{
class Actor;
}

namespace Cam
{

class AttachedCameraMode : public ICameraMode
{
    CF_DECLARE_CLASS(AttachedCameraMode, ICameraMode, 0x3E0F672B)
public:
    // True: Up stays (0, 1, 0); false: Up follows the tag.
    const bool& GetKeepDefaultUpVector() const { return m_KeepDefaultUpVector; }
    void SetKeepDefaultUpVector(const bool& keep) { m_KeepDefaultUpVector = keep; }

    // Follows the tag (its first four characters) of the actor and turns the actor's culling off; a
    // previous actor's culling stays off.
    void AttachTo(Entities::Actor& actor, const System::TString& tag);
    System::EntityId GetAttachedActor() const { return m_Actor; }
    System::FourCC GetTag() const { return m_Tag; }

    // The pose refreshed from the actor's tag, then the stored pose; `aspect` and `fov` are not read.
    void GetCameraData(CameraData* out, float aspect, float fov) override;

private:
    void RefreshPose();

    // Entity id 0: no actor (also in every copy).
    System::EntityId m_Actor = 0;
    System::FourCC m_Tag;
    bool m_KeepDefaultUpVector = false;
};

} // namespace Cam
