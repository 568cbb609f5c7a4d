// Turns an occluder into the volume it hides as seen from the camera.
#pragma once

#include "Math/Vec3.h"
#include "World/OcclusionVolume.h"

namespace World
{

struct Occluder;

class OcclusionSystem
{
public:
    // Fills the volume behind the occluder's box seen from `eye`: one plane through the eye and each
    // edge of the box's outline, and the plane of each face turned to the eye, so that what lies in the
    // volume is wholly behind the box. An eye inside or on the box, or on the line of an outline edge,
    // gets a volume without planes, which hides nothing; so does a box with a negative half extent.
    // Returns whether the volume has planes.
    static bool GetOcclusionVolume(const Math::Vec3& eye, const Occluder& occluder, OcclusionVolume* volume);
};

} // namespace World
