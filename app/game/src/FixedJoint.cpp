/*
 * Wraps the ODE calls that read and write a fixed joint's offset as a Math::Vec3, and destroys
 * joints, ignoring null handles.
 */
#include "Flatland/FixedJoint.h"

namespace Flatland
{

Math::Vec3 GetFixedJointOffset(dJointID joint)
{
    dVector3 offset;
    dJointGetFixedOffset(joint, offset);
    return Math::Vec3(offset[0], offset[1], offset[2]);
}

void SetFixedJointOffset(dJointID joint, const Math::Vec3& offset)
{
    dJointSetFixedOffset(joint, offset.x, offset.y, offset.z);
}

void DestroyJoint(dJointID joint)
{
    if (joint)
        dJointDestroy(joint);
}

} // namespace Flatland
