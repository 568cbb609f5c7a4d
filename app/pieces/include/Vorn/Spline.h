// The shape behind spline ground: a Hermite curve in the local x-y plane of its piece (z is depth),
// built from nodes that carry two tangent handles, two scales, a torsion and a tangent mode, with the
// piece's frame, the template's thickness and depth, the reversed and closed flags and the decorations
// painted along it. A spline is made and shared through Vorn::SplineHandle: the piece and the editor
// each hold one, and it lives until both have let go. After any change of nodes or flags, RebuildCurve
// runs before the curve is read again. Node operations ignore an index out of range.
#pragma once

#include "Math/HermiteCurve3.h"
#include "Math/Mat4.h"
#include "Math/Vec2.h"
#include "Math/Vec3.h"
#include "System/TVector.h"

#include <cstdint>
#include <deque>

namespace Vorn
{

// The rule ComputeNodeTangents applies to a node.
enum SplineTangentMode : std::int32_t
{
    STM_Aligned = 0, // the handles collinear and opposite, each keeping its length
    STM_Free = 1,    // the handles as they are
    STM_Auto = 2,    // the handles point at the neighbouring nodes, at full distance
};

// The part of a node that a tool picks or moves.
enum SplineNodeObjectType : std::int32_t
{
    SNOT_Position = 0,
    SNOT_OutHandle = 1, // the point Position + OutHandle
    SNOT_InHandle = 2,  // the point Position + InHandle
    SNOT_None = 3,
};

struct SplineNode
{
    Math::Vec3 Position;
    Math::Vec3 OutHandle; // towards the next node, relative to Position
    Math::Vec3 InHandle;  // towards the previous node, relative to Position
    float DepthScale = 1.0f;
    float ThicknessScale = 1.0f;
    float Torsion = 0.0f; // radians about the tangent
    std::int32_t TangentMode = STM_Aligned;
};

// One mesh placed along the spline.
struct SplineDecorationInstance
{
    std::uint32_t MeshId = 0; // key of the level's mesh-name table
    float ArcPosition = 0.0f; // fraction of the arc length (a curve parameter while nodes are edited)
    bool KeepOrientation = false;
    Math::Vec3 Scale = Math::Vec3(1.0f, 1.0f, 1.0f);
    float DepthOffset = 0.0f;
    float Rotation = 0.0f; // radians
};

class Spline
{
public:
    Spline() = default;
    Spline(const Spline&) = delete;
    // Copies nodes, both matrices, thickness, depth, the reversed flag and the decorations, and clears
    // the curve. Closed stays: it is the owner's.
    Spline& operator=(const Spline& other);

    // A default node (scales 1, torsion 0); the caller sets its tangent mode. InsertNode puts it before
    // index (0 to the node count); null when index is out of range. The pointer lasts until the next
    // insertion or removal.
    SplineNode* AppendNode();
    SplineNode* InsertNode(int index);
    int GetNodeCount() const { return static_cast<int>(Nodes.size()); }
    // N - 1 when open, N when closed (the closing segment runs from the last node back to node 0).
    int GetSegmentCount() const;
    // Node index / segment count: node i sits at this curve parameter; 0 without segments.
    float GetNodeParam(int index) const;
    // The node nearest to the local point (the first on a tie); -1 without nodes.
    int FindClosestNode(const Math::Vec3& localPoint) const;
    Math::Vec3 GetNodePartPosition(int index, SplineNodeObjectType part) const;
    // Among the parts listed (all three when parts is null) the one nearest to the local point, the
    // handles of an STM_Auto node left out; SNOT_None when nothing was tested. The distance goes to
    // outDistance (when given) when a part was found.
    SplineNodeObjectType PickNodePart(int index, const Math::Vec3& localPoint,
                                      const SplineNodeObjectType* parts, int partCount,
                                      float* outDistance = nullptr) const;
    // Moves the node's position (recomputing the tangents of its neighbours and its own) or one handle
    // (at least 1.0 long; the other handle follows on an STM_Aligned node). The caller rebuilds.
    void MoveNodePart(int index, SplineNodeObjectType part, const Math::Vec3& localPoint);
    void ComputeNodeTangents(int index);

    // Stores the local-to-world matrix and its inverse.
    void SetTransform(const Math::Mat4& transform);
    Math::Vec3 ToWorld(const Math::Vec3& local) const { return Transform.TransformPoint(local); }
    Math::Vec3 ToLocal(const Math::Vec3& world) const { return InverseTransform.TransformPoint(world); }
    // The point (x, y, 0) transformed, x and y kept.
    Math::Vec2 WorldToLocal2D(const Math::Vec2& world) const;
    Math::Vec2 LocalToWorld2D(const Math::Vec2& local) const;

    // Builds the curve from the nodes (and node 0 again when closed); clears it without nodes.
    void RebuildCurve();
    bool IsEmpty() const { return Curve.GetSegmentCount() <= 0; }
    // Distance from the world point, taken to the local plane, to the curve; -1 for an empty curve, with
    // nothing written. outWorldPoint receives the closest point's world (x, y, 0), outT its parameter.
    float ClosestPoint(const Math::Vec3& worldPoint, Math::Vec3* outWorldPoint, float* outT) const;

    // Node values interpolated linearly along the segment holding curve parameter t.
    float GetScaleAt(float t) const { return Interpolate(t, &SplineNode::DepthScale); }
    float GetThicknessScaleAt(float t) const { return Interpolate(t, &SplineNode::ThicknessScale); }
    float GetTorsionAt(float t) const { return Interpolate(t, &SplineNode::Torsion); }

    Math::HermiteCurve3 Curve;
    std::deque<SplineNode> Nodes;
    Math::Mat4 Transform;        // local to world: the owning piece's world matrix
    Math::Mat4 InverseTransform; // world to local
    float Thickness = 1.0f;
    float Depth = 1.0f;
    bool Reversed = false; // bent meshes lie on the other side of the curve
    bool Closed = false;   // the last node joins the first
    System::TVector<SplineDecorationInstance> Decorations;

private:
    bool IsValidIndex(int index) const { return index >= 0 && index < GetNodeCount(); }
    float Interpolate(float t, float SplineNode::*value) const;
};

} // namespace Vorn
