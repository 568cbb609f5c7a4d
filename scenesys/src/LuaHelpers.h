// The rows of the scenes' Lua packages whose wrapper cannot hand its arguments straight on. Each is called
// as a method of its class, the object first, under the Lua name that its errors show.
#pragma once

#include "System/TString.h"

namespace Cam
{
class AttachedCameraMode;
}

namespace Entities
{
class AnimatedActor;
}

namespace Scenes
{
namespace LuaHelpers
{

// Scripts hand the actor as a const object, which the mode changes all the same (it turns the actor's
// culling off). A null actor does nothing.
void AttachTo(Cam::AttachedCameraMode* mode, const Entities::AnimatedActor* actor,
              const System::TString& tag);

} // namespace LuaHelpers
} // namespace Scenes
