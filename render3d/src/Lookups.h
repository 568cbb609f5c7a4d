// The renderer's singletons as its objects reach them. Each may be missing (before it is made,
// after it is gone); there is then nothing to find.
#pragma once

#include "System/EntityId.h"
#include "d3d8/d3d8.h"

namespace New3D
{

class DX8Texture;

// The render manager's device, or null.
IDirect3DDevice8* CurrentDevice();
// The texture of an instance id, or null (also for 0).
const DX8Texture* FindTexture(System::EntityId instance);

} // namespace New3D
