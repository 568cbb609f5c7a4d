// The scroll camera of the play page, which can also place its base pose over a box of the level.
#pragma once

#include "Math/AABB.h"
#include "Vorn/ScrollCameraMode.h"

namespace Vorn
{

class GameCameraMode : public ScrollCameraMode
{
    CF_DECLARE_CLASS(GameCameraMode, ScrollCameraMode, 0x0B4FA929)
public:
    // Puts the base look-at point on the box's centre and the base position above it so that the box
    // fills the screen inside the safe frame, and resets the zoom; the scroll position is the caller's.
    void FrameBox(const Math::AABB& box);
};

} // namespace Vorn
