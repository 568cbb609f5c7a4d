/*
 * Places decoration meshes along a spline and manages their instances in the mesh manager.
 * BuildSplineDecorations stores a local matrix from PlaceSplineDecoration for each record,
 * GetSplineDecorationWorld later combines it with the matrix of the piece, and
 * ReleaseSplineDecorations gives the instances back.
 */
#include "Vorn/SplinePieceDecorations.h"

#include "Math/Mat3.h"
#include "Math/Quat.h"
#include "New3D/MeshManager.h"
#include "Vorn/LevelProperties.h"
#include "Vorn/Spline.h"

namespace Vorn
{

namespace
{

Math::Mat4 Rotation(const Math::Vec3& axis, float angle)
{
    return Math::Mat4(Math::Mat3::FromQuat(Math::Quat::FromAxisAngle(axis, angle)), Math::Vec3::Zero);
}

} // namespace

Math::Mat4 PlaceSplineDecoration(const Spline& spline, const SplineDecorationInstance& record)
{
    const Math::HermiteCurve3& curve = spline.Curve;
    const float t = curve.GetT(curve.GetLength() * record.ArcPosition, 20, 0.001f);
    Math::Vec3 tangent;
    curve.GetTangent(t, tangent);
    tangent.Normalize();

    const Math::Mat4 torsion = Rotation(tangent, spline.GetTorsionAt(t));
    Math::Mat4 m;
    if (record.KeepOrientation)
    {
        m = Rotation(Math::Vec3(0.0f, 1.0f, 0.0f), record.Rotation);
    }
    else
    {
        m.SetVector(0, tangent);
        m.SetVector(1, Math::Vec3(-tangent.y, tangent.x, 0.0f));
        m = m * torsion;
        // Turns about the second axis as torsion has left it, so the record's rotation stays
        // relative to the twisted spline.
        m = m * Rotation(m.GetVector(1), record.Rotation);
    }
    // Scaling the axes after the rotations stretches the decoration along its own directions.
    m.SetVector(0, m.GetVector(0) * record.Scale.x);
    m.SetVector(1, m.GetVector(1) * record.Scale.y);
    m.SetVector(2, m.GetVector(2) * record.Scale.z);

    Math::Vec3 position;
    curve.GetPosition(t, position);
    const float depth = spline.GetScaleAt(t) * record.DepthOffset * spline.Depth * 0.5f;
    // Taking position.z off first makes the depth replace the curve's own z: without torsion, a z
    // of 3 and a depth of 5 give an offset of 2 and end at 5. Torsion turns that offset around the
    // tangent.
    m.SetPosition(position + torsion.TransformVector(Math::Vec3(0.0f, 0.0f, depth - position.z)));
    return m;
}

// Adds one entry for each record, in the same order, even when there is no mesh manager to create
// an instance. Without level properties the mesh name is empty.
void BuildSplineDecorations(const Spline& spline, const LevelProperties* level, SplineDecorationMeshes& out)
{
    New3D::MeshManager* meshes = New3D::MeshManager::Inst();
    out.reserve(out.size() + spline.Decorations.size());
    const System::TString noName;
    for (const SplineDecorationInstance& record : spline.Decorations)
    {
        SplineDecorationMesh decoration;
        const System::TString& name = level ? level->GetMeshName(record.MeshId) : noName;
        if (meshes)
            decoration.Instance =
                meshes->LoadAndInstanciateBlocking(name, 0, New3D::MeshManager::MeshInstanceClassId);
        decoration.Upright = record.KeepOrientation;
        decoration.Local = PlaceSplineDecoration(spline, record);
        out.push_back(decoration);
    }
}

void ReleaseSplineDecorations(SplineDecorationMeshes& decorations)
{
    if (New3D::MeshManager* meshes = New3D::MeshManager::Inst())
    {
        for (const SplineDecorationMesh& decoration : decorations)
            meshes->RemoveInstance(decoration.Instance);
    }
    // Clearing the list keeps a second call from removing the same instances again.
    decorations.clear();
}

Math::Mat4 GetSplineDecorationWorld(const SplineDecorationMesh& decoration, const Math::Mat4& world)
{
    if (!decoration.Upright)
        return decoration.Local * world;
    // An upright decoration follows the piece in position alone; the piece's rotation and scale do
    // not reach its axes.
    Math::Mat4 placed = decoration.Local;
    placed.SetPosition(world.TransformPoint(decoration.Local.GetPosition()));
    return placed;
}

} // namespace Vorn
