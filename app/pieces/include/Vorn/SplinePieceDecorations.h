// The decorations of spline ground: one mesh instance per decoration record of the spline, placed on the
// curve at its share of the arc length, following the tangent and the node torsion or kept upright, and
// scaled. The meshes are named through the level's mesh-name table.
#pragma once

#include "Math/Mat4.h"
#include "System/EntityId.h"
#include "System/TVector.h"

namespace Vorn
{

class LevelProperties;
class Spline;
struct SplineDecorationInstance;

struct SplineDecorationMesh
{
    System::EntityId Instance = 0; // a mesh manager instance, removed by ReleaseSplineDecorations
    Math::Mat4 Local;              // relative to the piece
    bool Upright = false;
};
using SplineDecorationMeshes = System::TVector<SplineDecorationMesh>;

// The record's matrix in the spline's local space (curve built, with a length).
Math::Mat4 PlaceSplineDecoration(const Spline& spline, const SplineDecorationInstance& record);
// Appends one instance per record; without level properties every record takes the empty name, as an
// id missing from the table does.
void BuildSplineDecorations(const Spline& spline, const LevelProperties* level, SplineDecorationMeshes& out);
// Removes the instances and empties the list.
void ReleaseSplineDecorations(SplineDecorationMeshes& decorations);
// Where the decoration is drawn for the piece's world matrix: an upright one only moved, so it keeps
// standing whatever the piece's turn.
Math::Mat4 GetSplineDecorationWorld(const SplineDecorationMesh& decoration, const Math::Mat4& world);

} // namespace Vorn
