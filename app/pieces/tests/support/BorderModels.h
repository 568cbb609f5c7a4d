// Border models for the spline piece's tests and benchmarks: strips along x written as mesh files into
// a mesh rig's game data.
#pragma once

#include "support/MeshRig.h"

#include <string>

namespace PieceTest
{

// A strip from x = 0 to `length` (y 0 to 1, z 0) of `columns` quads, every vertex's normal (0, 1, 0),
// one sub-mesh with an untextured material, its box (0, 0, -1) to (length, 1, 1). A length of 0 gives a strip
// without X extent.
void WriteBorderModel(const RenderTest::MeshRig& rig, const std::string& name, float length, int columns = 4);

// The border models "border_0" (4 long, the end piece), "border_1" (3) and "border_2" (5), and the spline
// template file "templates/jungle.tpl" over them (segment length 1, thickness 2, depth 4, friction 50).
void WriteJungleGround(RenderTest::MeshRig& rig);

} // namespace PieceTest
