/*
 * Adds and removes nodes of the editor's current spline at the pointer, which is kept in that
 * spline's own frame. A press of button 0 puts a node into the curve when the pointer is near it,
 * and otherwise extends the nearer end; button 1 removes the closest node. Both work on the node
 * list first and rebuild the curve last, so until then the curve still describes the old shape.
 * Adding also rescales the decorations' arc positions to the new length. Without a current spline
 * nothing happens.
 */
#include "Vorn/AddRemoveNodeTool.h"

#include "Math/Color.h"
#include "System/TVector.h"
#include "Utilities/GizmoDrawer.h"
#include "Vorn/Spline.h"
#include "Vorn/SplineEditor.h"

#include <cmath>

namespace Vorn
{

namespace
{

// The distance that stands for "no segment under the pointer".
constexpr float AddNoSegment = 100000.0f;
// Measured in the spline's own frame. It must stay below AddNoSegment, or a pointer without a
// usable segment would pass as near the curve.
constexpr float AddBetweenReach = 5.0f;

// A new node's scales and torsion: those of `from`, or between `from` and `to` at u.
void AddTakeNodeValues(SplineNode& node, const SplineNode& from, const SplineNode& to, float u)
{
    // Linear and not clamped: scales 1 and 2 at u 0.25 give 1.25. Passing the same node twice
    // copies its values.
    node.DepthScale = from.DepthScale + (to.DepthScale - from.DepthScale) * u;
    node.ThicknessScale = from.ThicknessScale + (to.ThicknessScale - from.ThicknessScale) * u;
    node.Torsion = from.Torsion + (to.Torsion - from.Torsion) * u;
}

} // namespace

void AddRemoveNodeTool::SetPointer(const Math::Vec2& worldPosition)
{
    if (const Spline* spline = m_Editor.GetCurrentSpline())
        m_Pointer = spline->WorldToLocal2D(worldPosition);
}

void AddRemoveNodeTool::OnButtonDown(int button)
{
    Spline* spline = m_Editor.GetCurrentSpline();
    if (!spline)
        return;
    if (button == 0)
        AddNode(*spline);
    else if (button == 1)
        RemoveNode(*spline);
}

void AddRemoveNodeTool::AddNode(Spline& spline)
{
    // Snapping happens after the change to local coordinates, so the grid lies along the spline's
    // frame. The false lets Space switch it off.
    const Math::Vec3 point = m_Editor.SnapToGrid(Math::Vec3(m_Pointer.x, m_Pointer.y, 0.0f), false);
    const int count = spline.GetNodeCount();
    float distance = AddNoSegment;
    float t = 0.0f;
    float oldLength = 0.0f;
    if (count >= 2 && !spline.IsEmpty())
    {
        Math::Vec3 closest;
        distance = spline.Curve.ClosestPoint(point, closest, t, 0.5f, 0.0f);
        // The closing segment has no node after it to insert before.
        if (spline.Closed && t >= 1.0f - 1.0f / static_cast<float>(count))
        {
            // With 4 nodes this covers t from 0.75 on; the node then joins whichever end is
            // nearer.
            t = 0.0f;
            distance = AddNoSegment;
        }
        // Must be read before the rebuild. It stays 0 without a curve, which skips the decoration
        // step.
        oldLength = spline.Curve.GetLength();
    }

    bool prepended = false;
    // At t near 0 or 1 the closest point is an end of the curve, so the pointer extends the spline
    // there.
    if (distance < AddBetweenReach && t > 0.0001f && t < 0.9999f)
    {
        const int segments = spline.Curve.GetSegmentCount();
        // With 3 segments, t 0.5 gives 1.5, so i is 1 and the new node takes index 2. The cap
        // keeps node i + 1 in range.
        const int i = std::min(static_cast<int>(std::floor(t * static_cast<float>(segments))), count - 2);
        const float handleLength =
            (spline.Nodes[i].OutHandle.Length() + spline.Nodes[i].InHandle.Length() +
             spline.Nodes[i + 1].OutHandle.Length() + spline.Nodes[i + 1].InHandle.Length()) /
            4.0f;
        // Taken from the old curve, so the new node's handles follow the shape it had there.
        Math::Vec3 tangent;
        spline.Curve.GetTangent(t, tangent);
        SplineNode& node = *spline.InsertNode(i + 1);
        node.TangentMode = STM_Aligned;
        node.Position = point;
        const SplineNode& before = spline.Nodes[i];
        const SplineNode& after = spline.Nodes[i + 2];
        if (before.TangentMode != STM_Auto && after.TangentMode != STM_Auto)
        {
            node.OutHandle = tangent.Normalized() * handleLength;
            node.InHandle = -node.OutHandle;
        }
        else
        {
            node.TangentMode = STM_Auto;
            for (int k = i; k <= i + 2; ++k)
                spline.ComputeNodeTangents(k);
        }
        const float from = spline.GetNodeParam(i);
        const float span = spline.GetNodeParam(i + 2) - from;
        // Without a positive span u is 0, which copies the node before and avoids a division by
        // zero.
        AddTakeNodeValues(spline.Nodes[i + 1], before, after, span > 0.0f ? (t - from) / span : 0.0f);
    }
    else if (count > 1 && (spline.Nodes.front().Position - point).LengthSq() <
                              (spline.Nodes.back().Position - point).LengthSq())
    {
        // Strictly nearer to the front; a tie appends.
        prepended = true;
        SplineNode& node = *spline.InsertNode(0);
        node.TangentMode = STM_Aligned;
        node.Position = point;
        const SplineNode& next = spline.Nodes[1];
        if (next.TangentMode != STM_Auto)
        {
            node.OutHandle = (next.Position - point) / 2.0f;
        }
        else
        {
            node.TangentMode = STM_Auto;
            spline.ComputeNodeTangents(0);
            spline.ComputeNodeTangents(1);
        }
        AddTakeNodeValues(node, next, next, 0.0f);
        // Set after both branches, so it also replaces the InHandle of an automatic node.
        node.InHandle = -node.OutHandle;
    }
    else
    {
        SplineNode& node = *spline.AppendNode();
        node.TangentMode = STM_Aligned;
        node.Position = point;
        const int last = spline.GetNodeCount() - 1;
        if (last == 0)
        {
            // A first node has no neighbour to take a direction or scales from, so it gets a unit
            // handle along x.
            node.OutHandle = Math::Vec3(1.0f, 0.0f, 0.0f);
            node.TangentMode = STM_Auto;
        }
        else
        {
            const SplineNode& previous = spline.Nodes[last - 1];
            if (previous.TangentMode != STM_Auto)
            {
                node.OutHandle = (point - previous.Position) / 2.0f;
            }
            else
            {
                node.TangentMode = STM_Auto;
                spline.ComputeNodeTangents(last - 1);
                spline.ComputeNodeTangents(last);
            }
            AddTakeNodeValues(node, previous, previous, 0.0f);
        }
        node.InHandle = -node.OutHandle;
    }

    spline.RebuildCurve();
    const float newLength = spline.Curve.GetLength();
    if (oldLength > 0.0f && newLength > 0.0f && spline.GetNodeCount() >= 2)
    {
        // Decorations keep their distance from the start, or from the end when the start moved.
        const float shift = prepended ? newLength - oldLength : 0.0f;
        // From length 10 to 12, position 0.5 becomes 5/12 after an append and 7/12 after a
        // prepend.
        for (SplineDecorationInstance& decoration : spline.Decorations)
            decoration.ArcPosition = (decoration.ArcPosition * oldLength + shift) / newLength;
    }
}

void AddRemoveNodeTool::RemoveNode(Spline& spline)
{
    const int node = spline.FindClosestNode(Math::Vec3(m_Pointer.x, m_Pointer.y, 0.0f));
    if (node < 0)
        return;
    // The following node moves into the freed index, so node - 1 and node are now the neighbours
    // to recompute; at either end only one exists.
    spline.Nodes.erase(spline.Nodes.begin() + node);
    if (node > 0)
        spline.ComputeNodeTangents(node - 1);
    if (node < spline.GetNodeCount())
        spline.ComputeNodeTangents(node);
    spline.RebuildCurve();
}

void AddRemoveNodeTool::Draw()
{
    const Spline* spline = m_Editor.GetCurrentSpline();
    if (!spline || spline->IsEmpty())
        return;
    const Math::Color yellow(1.0f, 1.0f, 0.0f, 1.0f), blue(0.0f, 0.0f, 1.0f, 1.0f),
        red(1.0f, 0.0f, 0.0f, 1.0f);
    // The same search as RemoveNode, so the marked node is the one button 1 would remove.
    const System::TVector<std::int32_t> nearest = {
        spline->FindClosestNode(Math::Vec3(m_Pointer.x, m_Pointer.y, 0.0f))};
    Utilities::GizmoDrawer::Inst().DrawCurve(spline->Curve, spline->Transform, yellow, 5, 0.0f, blue, 2.0f,
                                             blue, true, red, -1, red, &nearest, 0.0f, spline->Closed);
}

} // namespace Vorn
