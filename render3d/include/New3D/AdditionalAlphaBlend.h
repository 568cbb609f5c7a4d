// The display manager's additional alpha blend: the blend factor of every sub-mesh queued without an
// alpha of its own and of every draw-batch run, with which the game fades the 3D scene.
#pragma once

namespace New3D
{

// The display manager's value; 1.0, the value it starts from, while there is none.
float GetAdditionalAlphaBlend();

} // namespace New3D
