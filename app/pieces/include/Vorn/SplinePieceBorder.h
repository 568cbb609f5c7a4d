// The border of spline ground: copies of a template's border models, chosen by draws from the outside
// random generator 0, laid end to end along the whole spline and bent onto it. An open spline starts and
// ends with model 0, the end piece, facing opposite ways. The caller seeds generator 0 (with the piece's
// seed) so that a piece always gets the same border: one draw per pass of the choice, then one per
// chosen model for its mirroring, nothing else in between.
#pragma once

#include "Math/AABB.h"
#include "Math/Mat4.h"
#include "System/TVector.h"

#include <memory>

namespace New3D
{
class DX8SubMesh;
class Mesh;
} // namespace New3D

namespace Vorn
{

class Spline;
class SplinePieceTemplate;

// One bent border sub-mesh: a deformed copy of a model's sub-mesh, owned, with its box in world space
// (empty until a vertex grows it).
struct SplineBorderSubMesh
{
    SplineBorderSubMesh();
    SplineBorderSubMesh(SplineBorderSubMesh&&) noexcept;
    SplineBorderSubMesh& operator=(SplineBorderSubMesh&&) noexcept;
    ~SplineBorderSubMesh();

    std::unique_ptr<New3D::DX8SubMesh> SubMesh;
    Math::AABB Box;
};
using SplineBorderSubMeshes = System::TVector<SplineBorderSubMesh>;

// What the piece adds to the template and the spline.
struct SplineBorderOptions
{
    bool SnapToBreakPoints = false;
    bool ReverseOrientation = false;
    Math::Mat4 World = Math::Mat4::Identity; // the piece's world matrix, for the boxes
    unsigned PieceId = 0;                    // named in log lines
};

// One border model while the border is built.
struct SplineBorderModel
{
    float Length = 0.0f; // the X extent of its mesh
    int Segments = 1;    // Length / SegmentLength to the nearest integer, at least 1
};

// Appends the border of the spline (curve built, CanBuildAlongSpline true) to out. The template's
// models are loaded and instanced through the mesh manager for the time of the build. No border, with
// a log line, from a refused name pattern, fewer than two models, an empty pattern, a model without X
// extent or a SegmentLength of 0 or less; false then.
bool BuildSplineBorder(const Spline& spline, const SplinePieceTemplate& borderTemplate,
                       const SplineBorderOptions& options, SplineBorderSubMeshes& out);

// The models along a curve of that length, by index; models must hold at least two, each longer than 0.
// Returns the summed length of the chosen models.
float ChooseSplineBorderModels(const System::TVector<SplineBorderModel>& models, float curveLength,
                               bool closed, System::TVector<int>& chosen);

// The first sharp node (its handles not close to opposite) whose arc-length fraction lies in (from, to];
// -1 when none or when snapping is off.
int FindSplineBreakPoint(const Spline& spline, float from, float to, bool snap);

// The segments + 1 bounds (arc-length fractions) of one model's template segments from start to end:
// spread evenly, except that a sharp node before snapLimit ends a template segment exactly there.
void ComputeSplineBorderBounds(const Spline& spline, bool snap, float start, float end, float snapLimit,
                               int segments, System::TVector<float>& bounds);

// Appends a bent copy of every sub-mesh of the model's mesh, its template segments between consecutive
// bounds, mirrored along the curve when asked.
void DeformSplineBorderModel(const Spline& spline, const System::TVector<float>& bounds,
                             const New3D::Mesh& mesh, bool mirrored, const SplineBorderOptions& options,
                             SplineBorderSubMeshes& out);

} // namespace Vorn
