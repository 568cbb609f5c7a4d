// An engine body's pose as a Math::Mat4 (row vectors, translation in row 3) and back.
#pragma once

#include "Math/Mat4.h"

#include <ode/ode.h>

namespace Flatland
{

// The body's rotation, transposed into rows and orthonormalised, with the body position as translation.
// Returns out.
Math::Mat4& GetBodyTransform(Math::Mat4& out, dBodyID body);
// Orthonormalises a copy of m and gives the body its translation and rotation; both setters notify the
// body's collision object.
void SetBodyTransform(dBodyID body, const Math::Mat4& m);

} // namespace Flatland
