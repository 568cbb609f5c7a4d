/*
 * Copies a pose between an ODE body and a Math::Mat4, in either direction. Both functions
 * transpose the 3 x 3 rotation the same way, so a matrix written by one comes back from the other,
 * and both orthonormalize the axes so that scale in the matrix does not reach the caller or the
 * body.
 */
#include "Flatland/BodyTransform.h"

namespace Flatland
{

Math::Mat4& GetBodyTransform(Math::Mat4& out, dBodyID body)
{
    out = Math::Mat4::Identity;
    const dReal* rotation = dBodyGetRotation(body);
    // The engine's 3 x 4 rows turn column vectors; Math::Mat4 rows are the axes of row vectors.
    for (int row = 0; row < 3; ++row)
    {
        for (int column = 0; column < 3; ++column)
            out.m[column][row] = rotation[row * 4 + column];
    }
    out.SetRotationMat(out.GetRotationMat().Orthonormalized());
    const dReal* position = dBodyGetPosition(body);
    out.SetPosition(Math::Vec3(position[0], position[1], position[2]));
    return out;
}

void SetBodyTransform(dBodyID body, const Math::Mat4& m)
{
    Math::Mat4 copy = m;
    copy.SetRotationMat(copy.GetRotationMat().Orthonormalized());
    const Math::Vec3 position = copy.GetPosition();
    dBodySetPosition(body, position.x, position.y, position.z);
    dMatrix3 rotation;
    for (int row = 0; row < 3; ++row)
    {
        for (int column = 0; column < 3; ++column)
            rotation[row * 4 + column] = copy.m[column][row];
        // dMatrix3 rows are four values wide; the fourth is padding.
        rotation[row * 4 + 3] = 0.0f;
    }
    dBodySetRotation(body, rotation);
}

} // namespace Flatland
