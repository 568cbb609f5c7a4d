/*
 * Forwards an attach call from Lua to the camera mode; a null actor leaves any earlier attachment
 * as it stands.
 */
#include "LuaHelpers.h"

#include "Cam/AttachedCameraMode.h"
#include "Entities/AnimatedActor.h"

namespace Scenes
{
namespace LuaHelpers
{

void AttachTo(Cam::AttachedCameraMode* mode, const Entities::AnimatedActor* actor, const System::TString& tag)
{
    if (actor)
        mode->AttachTo(const_cast<Entities::AnimatedActor&>(*actor), tag);
}

} // namespace LuaHelpers
} // namespace Scenes
