// A camera mode that stays where its properties put it.
#pragma once

#include "Cam/ICameraMode.h"

namespace Cam
{

class FixedCameraMode : public ICameraMode
{
    CF_DECLARE_CLASS(FixedCameraMode, ICameraMode, 0x09118969)
public:
    // The stored pose; `aspect` and `fov` are not read.
    void GetCameraData(CameraData* out, float aspect, float fov) override;
};

} // namespace Cam
