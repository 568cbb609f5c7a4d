// The vs.1.1 programs that skin, light and project a vertex with up to four bones, for devices whose
// vertex blending falls short. Constants: c0 (-1, 1, 0, 4), c1-c4 view x projection (transposed),
// c5-c16 three directional lights (direction, ambient, diffuse, specular), c17 global ambient, c18
// material diffuse, c19 material ambient, c20 material specular, c21.x specular power, c22-c37 four
// projective texture matrices, c38-c40 the environment texture matrix, c42 the view origin, c43
// material emissive, c44 + 4 s the transposed matrix of blend slot s (s up to 12).
#pragma once

#include "d3d8/d3d8.h"

#include <string>

namespace New3D
{

// The text of one variant: bones 1 to 4 weights per vertex (the fourth weight is 1 minus the other
// three; fewer weights are used as stored), environment mapping from the camera-space normal into
// oT0, projection of the position through the four texture matrices into oT1 to oT4.
std::string SkinningShaderSource(unsigned bones, bool environment, bool projection);

// The declaration every variant is made with: stream 0 of 48-byte vertices (v0 position, v1 three
// weights, v2 four blend indices, v3 normal, v7 texture coordinates), loading c0.
const DWORD* SkinningShaderDeclaration();
constexpr unsigned SkinningShaderVertexSize = 48;

} // namespace New3D
