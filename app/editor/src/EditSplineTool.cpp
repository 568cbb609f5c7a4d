/*
 * Edits the current spline with the mouse: nodes and tangent handles are dragged, and nodes are
 * deleted or switched between tangent modes. A press chooses the selection and may start a drag,
 * Update ages the press and applies the motion, and the release decides whether it was a click.
 * m_PressTimer links the three: negative without a press, below EditClickMs while a click is still
 * possible, at or above it afterwards. Activate and Deactivate must come in pairs, since they
 * convert the decorations' ArcPosition to a curve parameter and back.
 */
#include "Vorn/EditSplineTool.h"

#include "Math/Color.h"
#include "Utilities/GizmoDrawer.h"
#include "Vorn/SplineEditor.h"

#include <algorithm>
#include <functional>

namespace Vorn
{

namespace
{

constexpr float EditClickMs = 200.0f;
constexpr float EditClickDistance = 1.0f;
constexpr float EditNodeReach = 3.0f;
constexpr float EditHandleReach = 2.0f;
constexpr int EditModeCount = 3;

} // namespace

void EditSplineTool::Activate()
{
    m_Selection.clear();
    m_Dragging = false;
    m_PressTimer = -1.0f;
    m_PressedNearSelection = false;
    // Taking the key's present state keeps a key already down at activation from counting as a
    // fresh press in Update.
    m_PreviousCycleKey = m_Editor.IsKeyDown(SEK_CycleTangent);
    Spline* spline = m_Editor.GetCurrentSpline();
    if (!spline)
        return;
    const float length = spline->Curve.GetLength();
    // On a curve without length the fractions have no parameters to become.
    if (!(length > 0.0f))
        return;
    // From a fraction of the length to a curve parameter: 0.25 on a curve 80 long asks for the
    // parameter at arc length 20.
    for (SplineDecorationInstance& decoration : spline->Decorations)
        decoration.ArcPosition = spline->Curve.GetT(length * decoration.ArcPosition, 20, 0.001f);
}

void EditSplineTool::Deactivate()
{
    Spline* spline = m_Editor.GetCurrentSpline();
    if (!spline)
        return;
    const float length = spline->Curve.GetLength();
    if (!(length > 0.0f))
        return;
    for (SplineDecorationInstance& decoration : spline->Decorations)
        decoration.ArcPosition = spline->Curve.ArcLength(decoration.ArcPosition, 0.001f) / length;
}

void EditSplineTool::SetPointer(const Math::Vec2& worldPosition)
{
    if (const Spline* spline = m_Editor.GetCurrentSpline())
        m_Pointer = spline->WorldToLocal2D(worldPosition);
}

bool EditSplineTool::IsSelected(int node) const
{
    return std::find(m_Selection.begin(), m_Selection.end(), node) != m_Selection.end();
}

// Scans the nodes for the one closest to the point within limit and returns its index, or -1. With
// any set, the selected filter is ignored.
int EditSplineTool::NearestNode(const Math::Vec3& point, float limit, bool selected, bool any) const
{
    const Spline* spline = m_Editor.GetCurrentSpline();
    int nearest = -1;
    float best = limit;
    for (int i = 0; spline && i < spline->GetNodeCount(); ++i)
    {
        if (!any && IsSelected(i) != selected)
            continue;
        const float distance = Math::Vec3::Dist(spline->Nodes[i].Position, point);
        // The first hit may lie exactly at the limit, later ones must be strictly nearer, so of
        // two equally near nodes the lower index wins.
        if (distance < best || (nearest < 0 && distance <= best))
        {
            nearest = i;
            best = distance;
        }
    }
    return nearest;
}

// A negative onlyNode searches the whole spline. The two out parameters are written only on a hit,
// so a caller's -1 survives a miss.
bool EditSplineTool::NearestHandle(const Math::Vec3& point, float limit, int onlyNode, int& outNode,
                                   SplineNodeObjectType& outPart) const
{
    static const SplineNodeObjectType handles[2] = {SNOT_OutHandle, SNOT_InHandle};
    const Spline* spline = m_Editor.GetCurrentSpline();
    bool found = false;
    float best = limit;
    const int first = onlyNode >= 0 ? onlyNode : 0;
    const int end = onlyNode >= 0 ? onlyNode + 1 : (spline ? spline->GetNodeCount() : 0);
    for (int i = first; spline && i < end; ++i)
    {
        float distance = 0.0f;
        const SplineNodeObjectType part = spline->PickNodePart(i, point, handles, 2, &distance);
        if (part == SNOT_None)
            continue;
        if (distance < best || (!found && distance <= best))
        {
            found = true;
            best = distance;
            outNode = i;
            outPart = part;
        }
    }
    return found;
}

void EditSplineTool::OnButtonDown(int button)
{
    if (button != 0)
        return;
    m_PressTimer = 0.0f;
    m_PressPosition = m_Pointer;
    m_PressedNearSelection = false;
    const Math::Vec3 point = PointerPoint();
    if (m_Editor.IsKeyDown(SEK_Shift))
    {
        // Only unselected nodes are looked at, so an index never enters m_Selection twice.
        const int node = NearestNode(point, EditNodeReach, false, false);
        if (node >= 0)
            m_Selection.push_back(node);
        // An expired timer keeps the release from being taken as a click, which would throw away
        // the selection just extended.
        m_PressTimer = EditClickMs;
        return;
    }
    if (m_Editor.IsKeyDown(SEK_Control))
    {
        const int node = NearestNode(point, EditNodeReach, true, false);
        // find cannot miss here, because NearestNode was asked for selected nodes only.
        if (node >= 0)
            m_Selection.erase(std::find(m_Selection.begin(), m_Selection.end(), node));
        m_PressTimer = EditClickMs;
        return;
    }
    int node = -1;
    SplineNodeObjectType part = SNOT_None;
    // With a single node selected its handles go first, so a handle close to a node can still be
    // grabbed.
    if (m_Selection.size() == 1 && NearestHandle(point, EditHandleReach, m_Selection[0], node, part))
    {
        StartDrag(node, part);
        return;
    }
    const Spline* spline = m_Editor.GetCurrentSpline();
    for (const std::int32_t selected : m_Selection)
    {
        if (spline && selected < spline->GetNodeCount() &&
            Math::Vec3::Dist(spline->Nodes[selected].Position, point) < EditNodeReach)
        {
            // No drag yet: a quick release narrows the selection to one node, while holding on or
            // moving away makes Update drag the whole group.
            m_PressedNearSelection = true;
            return;
        }
    }
    m_Selection.clear();
    node = NearestNode(point, EditNodeReach, false, true);
    if (node >= 0)
    {
        m_Selection.push_back(node);
        StartDrag(node, SNOT_Position);
    }
    else if (NearestHandle(point, EditHandleReach, -1, node, part))
    {
        m_Selection.push_back(node);
        StartDrag(node, part);
    }
}

void EditSplineTool::OnButtonUp(int button)
{
    if (button != 0)
        return;
    // Both limits must hold. StartDrag and the Shift and Control presses set the timer to 200, so
    // they fail the first one.
    const bool click = m_PressTimer >= 0.0f && m_PressTimer < EditClickMs &&
                       (m_Pointer - m_PressPosition).Length() < EditClickDistance;
    if (click)
    {
        m_Selection.clear();
        int node =
            NearestNode(Math::Vec3(m_PressPosition.x, m_PressPosition.y, 0.0f), EditNodeReach, false, true);
        SplineNodeObjectType part = SNOT_None;
        if (node >= 0 || NearestHandle(PointerPoint(), EditHandleReach, -1, node, part))
            m_Selection.push_back(node);
    }
    m_Dragging = false;
    m_PressTimer = -1.0f;
}

// A node of -1 drags the whole selection, measured from its first node.
void EditSplineTool::StartDrag(int node, SplineNodeObjectType part)
{
    m_PressTimer = EditClickMs;
    m_Dragging = true;
    m_DraggedNode = node;
    m_DraggedPart = part;
    const Spline* spline = m_Editor.GetCurrentSpline();
    const int grabbed = node >= 0 ? node : (m_Selection.empty() ? -1 : m_Selection[0]);
    if (!spline || grabbed < 0)
        return;
    const Math::Vec3 at = spline->GetNodePartPosition(grabbed, part);
    // Keeps the part from jumping to the pointer: a node at x 10 pressed at x 9 gives offset 1, so
    // a pointer at 14 wants 15.
    m_GrabOffset = Math::Vec2(at.x, at.y) - m_PressPosition;
}

void EditSplineTool::Update(float stepMs)
{
    Spline* spline = m_Editor.GetCurrentSpline();
    if (!spline)
        return;
    if (m_PressTimer >= 0.0f)
    {
        m_PressTimer += stepMs;
        const bool stillAClick =
            m_PressTimer < EditClickMs && (m_Pointer - m_PressPosition).Length() < EditClickDistance;
        if (!stillAClick)
        {
            if (!m_Dragging && m_PressedNearSelection)
                StartDrag(-1, SNOT_Position);
            if (m_Dragging)
                Drag(*spline);
        }
    }
    else if (m_Editor.IsKeyDown(SEK_DeleteNodes) && !m_Selection.empty())
    {
        // Nodes are deleted only while no press is under way, so the index a drag works with stays
        // valid.
        DeleteSelection(*spline);
    }
    const bool cycleKey = m_Editor.IsKeyDown(SEK_CycleTangent);
    // Acts once per key press, on the step where the key goes down.
    if (cycleKey && !m_PreviousCycleKey)
        CycleTangentMode(*spline);
    m_PreviousCycleKey = cycleKey;
}

void EditSplineTool::Drag(Spline& spline)
{
    const Math::Vec2 wanted = m_Pointer + m_GrabOffset;
    if (m_DraggedNode >= 0)
    {
        const float depth = spline.GetNodePartPosition(m_DraggedNode, m_DraggedPart).z;
        spline.MoveNodePart(m_DraggedNode, m_DraggedPart,
                            m_Editor.SnapToGrid(Math::Vec3(wanted.x, wanted.y, depth), false));
    }
    else if (!m_Selection.empty())
    {
        const Math::Vec3 reference = spline.GetNodePartPosition(m_Selection[0], m_DraggedPart);
        const Math::Vec3 target = m_Editor.SnapToGrid(Math::Vec3(wanted.x, wanted.y, reference.z), false);
        // Snapping is applied to the first node alone and its motion given to the rest, so their
        // spacing holds: from 10 to 12.5, a neighbour at 13 goes to 15.5.
        const Math::Vec3 motion = target - reference;
        for (const std::int32_t node : m_Selection)
            spline.MoveNodePart(node, m_DraggedPart,
                                spline.GetNodePartPosition(node, m_DraggedPart) + motion);
    }
    spline.RebuildCurve();
}

void EditSplineTool::DeleteSelection(Spline& spline)
{
    // From the highest index down, so each erase leaves the indices still to go in place.
    std::sort(m_Selection.begin(), m_Selection.end(), std::greater<std::int32_t>());
    for (const std::int32_t node : m_Selection)
    {
        if (node < spline.GetNodeCount())
            spline.Nodes.erase(spline.Nodes.begin() + node);
    }
    spline.RebuildCurve();
    m_Selection.clear();
}

void EditSplineTool::CycleTangentMode(Spline& spline)
{
    int counts[EditModeCount] = {};
    int leader = STM_Aligned;
    for (const std::int32_t node : m_Selection)
    {
        const int mode = node < spline.GetNodeCount() ? spline.Nodes[node].TangentMode : -1;
        if (mode < 0 || mode >= EditModeCount)
            continue;
        // Strictly more is needed to take the lead. Two nodes in mode 2 and one in mode 0 make 2
        // the leader, and (2 + 1) % 3 moves all three to mode 0.
        if (++counts[mode] > counts[leader])
            leader = mode;
    }
    const int next = (leader + 1) % EditModeCount;
    for (const std::int32_t node : m_Selection)
    {
        if (node >= spline.GetNodeCount())
            continue;
        spline.Nodes[node].TangentMode = next;
        spline.ComputeNodeTangents(node);
    }
    spline.RebuildCurve();
}

void EditSplineTool::Draw()
{
    const Spline* spline = m_Editor.GetCurrentSpline();
    if (!spline || spline->IsEmpty())
        return;
    const Math::Color yellow(1.0f, 1.0f, 0.0f, 1.0f), blue(0.0f, 0.0f, 1.0f, 1.0f),
        grey(0.5f, 0.5f, 0.5f, 1.0f), red(1.0f, 0.0f, 0.0f, 1.0f);
    const int single = m_Selection.size() == 1 ? m_Selection[0] : -1;
    Utilities::GizmoDrawer::Inst().DrawCurve(spline->Curve, spline->Transform, yellow, 10, 0.0f, blue, 2.0f,
                                             grey, true, red, single, red, &m_Selection, 5.0f,
                                             spline->Closed);
}

} // namespace Vorn
