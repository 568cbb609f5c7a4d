/*
 * Returns the stored pose unchanged, ignoring the aspect ratio and field of view passed in.
 */
#include "Cam/FixedCameraMode.h"

namespace Cam
{

CF_IMPLEMENT_CLASS(FixedCameraMode, "FixedCameraMode", 1)

void FixedCameraMode::Describe(CF::ClassBuilder<FixedCameraMode>&) {}

void FixedCameraMode::GetCameraData(CameraData* out, float /*aspect*/, float /*fov*/)
{
    CopyPose(out);
}

} // namespace Cam
