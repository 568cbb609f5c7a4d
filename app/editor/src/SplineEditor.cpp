/*
 * Holds the editor's splines and one active tool, and passes pointer, button, update and draw
 * calls on to that tool. m_CurrentTool picks the tool, while m_CurrentSpline is the spline being
 * edited; RemoveSpline and a switch to ToolNone clear it. Node positions and handles are kept in
 * each spline's local space and its curve is derived from them, so code that changes nodes calls
 * RebuildCurve afterwards. Splitting takes its node from the edit tool's selection, and joining
 * changes only the target, leaving the source as it was.
 */
#include "Vorn/SplineEditor.h"

#include "Input/IKeyboard.h"
#include "Input/InputManager.h"
#include "Utilities/GizmoDrawer.h"
#include "Vorn/Spline.h"

#include <algorithm>
#include <cmath>

namespace Vorn
{

namespace
{

// The character code whose key deletes the selected nodes.
constexpr char SplineDeleteNodesCharacter = 17;

constexpr float SplineWeldDistance = 3.0f;

const char* const SplineToolHelp[4] = {
    nullptr,
    "Spline editing mode (hold 'x' to add/remove points, hold 's' to scale nodes)",
    "Clic to add a node ; right clic to remove a node",
    "Clic on a node and move the cursor to edit its scale, right clic to edit torsion",
};

float SplineSnapAxis(float value, float cell)
{
    return std::floor(value / cell + 0.5f) * cell;
}

// An end of a spline: its node index, and whether it is the last node.
struct SplineEnd
{
    int Node;
    bool Last;
};

} // namespace

SplineEditor::SplineEditor()
    : m_EditTool(*this), m_AddRemoveTool(*this),
      m_ScaleTool(*this), m_Tools{nullptr, &m_EditTool, &m_AddRemoveTool, &m_ScaleTool}
{
}

SplineEditor::~SplineEditor()
{
    for (SplineHandle& handle : m_Splines)
        handle.Release();
}

// Ignores the current index and one out of range, so selecting the same tool again neither
// restarts it nor drops the spline.
void SplineEditor::SetTool(int index)
{
    if (index == m_CurrentTool || index < ToolNone || index > ToolScale)
        return;
    if (ISplineEditorTool* old = CurrentTool())
    {
        // Both buttons are let go first, so a drag in progress ends in the old tool while
        // m_CurrentTool and m_CurrentSpline still have their old values.
        old->OnButtonUp(0);
        old->OnButtonUp(1);
        old->Deactivate();
    }
    m_CurrentTool = index;
    if (index == ToolNone)
        m_CurrentSpline = nullptr;
    if (ISplineEditorTool* tool = CurrentTool())
        tool->Activate();
}

void SplineEditor::SetPointer(const Math::Vec2& worldPosition)
{
    if (ISplineEditorTool* tool = CurrentTool())
        tool->SetPointer(worldPosition);
}

void SplineEditor::OnButtonDown(int button)
{
    if (ISplineEditorTool* tool = CurrentTool())
        tool->OnButtonDown(button);
}

void SplineEditor::OnButtonUp(int button)
{
    if (ISplineEditorTool* tool = CurrentTool())
        tool->OnButtonUp(button);
}

// The grid keys act on the press, not while held: the previous states let a long press double or
// halve the multiplier once.
void SplineEditor::Update(float stepMs)
{
    const bool gridUp = IsKeyDown(SEK_GridUp);
    const bool gridDown = IsKeyDown(SEK_GridDown);
    if (gridUp && !m_PreviousGridUp)
        m_GridMultiplier *= 2;
    if (gridDown && !m_PreviousGridDown)
        m_GridMultiplier /= 2;
    // Halving 1 in integers gives 0, which the clamp turns back to 1; a zero multiplier would make
    // SnapToGrid divide by a zero cell.
    m_GridMultiplier = std::clamp(m_GridMultiplier, 1, MaxGridMultiplier);
    m_PreviousGridUp = gridUp;
    m_PreviousGridDown = gridDown;
    if (ISplineEditorTool* tool = CurrentTool())
        tool->Update(stepMs);
}

void SplineEditor::Draw()
{
    ISplineEditorTool* tool = CurrentTool();
    if (!tool)
        return;
    Utilities::GizmoDrawer& drawer = Utilities::GizmoDrawer::Inst();
    const Math::Color white(1.0f, 1.0f, 1.0f, 1.0f);
    drawer.DrawTextA(0.0f, Math::Vec2(0.3f, 0.3f), Math::Vec2(10.0f, 160.0f), white,
                     System::TString(SplineToolHelp[m_CurrentTool]));
    if (m_GridMultiplier != 1)
        drawer.DrawTextA(0.0f, Math::Vec2(0.5f, 0.5f), Math::Vec2(300.0f, 120.0f), white,
                         System::TString::Format("Grid x%d", m_GridMultiplier));
    tool->Draw();
}

bool SplineEditor::IsKeyDown(SplineEditorKey key) const
{
    const Input::IKeyboard& keyboard = Input::InputManager::Inst().GetKeyboard();
    switch (key)
    {
    case SEK_Shift:
        return keyboard.IsShiftHeld();
    case SEK_Control:
        return keyboard.IsControlHeld();
    case SEK_DeleteNodes:
        return keyboard.IsHeld(Input::IKeyboard::GetKeyCode(SplineDeleteNodesCharacter));
    case SEK_CycleTangent:
        return keyboard.IsHeld(Input::IKeyboard::GetKeyCode('t'));
    case SEK_AddRemoveTool:
        return keyboard.IsHeld(Input::IKeyboard::GetKeyCode('x'));
    case SEK_ScaleTool:
        return keyboard.IsHeld(Input::IKeyboard::GetKeyCode('s'));
    case SEK_NoSnap:
        return keyboard.IsHeld(Input::Key::Space);
    case SEK_GridUp:
        return keyboard.IsHeld(Input::Key::NumPadPlus);
    case SEK_GridDown:
        return keyboard.IsHeld(Input::Key::NumPadMinus);
    }
    return false;
}

// The cell on each axis is the grid step times the multiplier: step 5 and multiplier 2 move x = 12
// to 10. z is kept. force ignores the key that turns snapping off.
Math::Vec3 SplineEditor::SnapToGrid(const Math::Vec3& point, bool force) const
{
    if (!force && IsKeyDown(SEK_NoSnap))
        return point;
    const float multiplier = static_cast<float>(m_GridMultiplier);
    return Math::Vec3(SplineSnapAxis(point.x, m_GridStep.x * multiplier),
                      SplineSnapAxis(point.y, m_GridStep.y * multiplier), point.z);
}

// Forces the snap, since with the no-snap key held each point would come back unchanged and count
// as on the grid.
bool SplineEditor::IsOnGrid(const Math::Vec3& point) const
{
    const Math::Vec3 snapped = SnapToGrid(point, true);
    return std::fabs(point.x - snapped.x) < 0.0001f && std::fabs(point.y - snapped.y) < 0.0001f;
}

void SplineEditor::DrawSpline(const Spline& spline, const Math::Color& color) const
{
    if (spline.IsEmpty())
        return;
    const Math::Color blue(0.0f, 0.0f, 1.0f, 1.0f), grey(0.5f, 0.5f, 0.5f, 1.0f), red(1.0f, 0.0f, 0.0f, 1.0f);
    Utilities::GizmoDrawer::Inst().DrawCurve(spline.Curve, spline.Transform, color, 5, 0.0f, blue, 2.0f, grey,
                                             true, red, -1, red, nullptr, 0.0f, spline.Closed);
}

Spline* SplineEditor::CreateSpline()
{
    // The list's handle holds the one reference the spline keeps for the editor.
    m_Splines.push_back(SplineHandle::Create());
    return m_Splines.back().Get();
}

Spline* SplineEditor::CopySpline(const Spline& source)
{
    Spline* copy = CreateSpline();
    *copy = source;
    copy->RebuildCurve();
    return copy;
}

// Does nothing for null or for a spline that is not in the list.
void SplineEditor::RemoveSpline(const Spline* spline)
{
    const auto found = std::find_if(m_Splines.begin(), m_Splines.end(),
                                    [spline](const SplineHandle& handle) { return handle.Get() == spline; });
    if (!spline || found == m_Splines.end())
        return;
    // Cleared before the release, which may end the spline's life and leave the tools a dangling
    // pointer.
    if (m_CurrentSpline == spline)
        m_CurrentSpline = nullptr;
    found->Release();
    m_Splines.erase(found);
}

const SplineHandle* SplineEditor::FindHandle(const Spline* spline) const
{
    for (const SplineHandle& handle : m_Splines)
        if (spline && handle.Get() == spline)
            return &handle;
    return nullptr;
}

// Empty splines are passed over, and the first in the list wins a tie. With no candidate the
// result is null and outDistance is left untouched.
Spline* SplineEditor::FindClosestSpline(const Math::Vec3& worldPoint, float* outDistance) const
{
    Spline* closest = nullptr;
    float best = 0.0f;
    for (const SplineHandle& handle : m_Splines)
    {
        Spline* spline = handle.Get();
        if (!spline || spline->IsEmpty())
            continue;
        const float distance = spline->ClosestPoint(worldPoint, nullptr, nullptr);
        if (!closest || distance < best)
        {
            closest = spline;
            best = distance;
        }
    }
    if (closest && outDistance)
        *outDistance = best;
    return closest;
}

// An end node would leave one part with a single node and no segment, so with 5 nodes only indices
// 1 to 3 pass.
bool SplineEditor::CanSplitAtSelection(const Spline& spline) const
{
    const System::TVector<std::int32_t>& selection = m_EditTool.GetSelection();
    return m_CurrentTool == ToolEdit && &spline == m_CurrentSpline && selection.size() == 1 &&
           selection[0] > 0 && selection[0] < spline.GetNodeCount() - 1;
}

// The node at the cut goes to both parts: cutting 5 nodes at 2 leaves 0 to 2 here and puts 2 to 4
// in the new spline. The tail must be copied before it is erased.
Spline* SplineEditor::SplitSpline(Spline& spline)
{
    if (!CanSplitAtSelection(spline))
        return nullptr;
    const int at = m_EditTool.GetSelection()[0];
    Spline* split = CreateSpline();
    split->Nodes.assign(spline.Nodes.begin() + at, spline.Nodes.end());
    split->RebuildCurve();
    const float segmentsBefore = static_cast<float>(spline.GetSegmentCount());
    spline.Nodes.erase(spline.Nodes.begin() + at + 1, spline.Nodes.end());
    spline.RebuildCurve();
    // The edit tool holds the decorations as parameters of the whole curve: on the part that stays they
    // keep their place, and those of the part cut off wait at its end.
    const float segmentsAfter = static_cast<float>(spline.GetSegmentCount());
    if (segmentsAfter > 0.0f)
    {
        // With 4 segments cut to 2, a position of 0.25 becomes 0.5, while 0.75 would become 1.5
        // and is held at 1.
        for (SplineDecorationInstance& decoration : spline.Decorations)
            decoration.ArcPosition = std::min(1.0f, decoration.ArcPosition * segmentsBefore / segmentsAfter);
    }
    return split;
}

void SplineEditor::JoinSplines(const Spline& source, Spline& target)
{
    const int sourceCount = source.GetNodeCount();
    const int targetCount = target.GetNodeCount();
    if (sourceCount == 0 || targetCount == 0)
        return;

    // The end pairs in their rank on equal distances: (source end, target end).
    const SplineEnd sourceLast{sourceCount - 1, true}, sourceFirst{0, false};
    const SplineEnd targetLast{targetCount - 1, true}, targetFirst{0, false};
    const SplineEnd pairs[4][2] = {{sourceLast, targetFirst},
                                   {sourceLast, targetLast},
                                   {sourceFirst, targetFirst},
                                   {sourceFirst, targetLast}};
    int chosen = 0;
    float best = 0.0f;
    // Ends are compared in world space because the two splines may have different transforms; the
    // strict comparison lets the earlier pair win a tie.
    for (int p = 0; p < 4; ++p)
    {
        const float distance = Math::Vec3::Dist(source.ToWorld(source.Nodes[pairs[p][0].Node].Position),
                                                target.ToWorld(target.Nodes[pairs[p][1].Node].Position));
        if (p == 0 || distance < best)
        {
            chosen = p;
            best = distance;
        }
    }
    const SplineEnd sourceEnd = pairs[chosen][0];
    const SplineEnd targetEnd = pairs[chosen][1];
    // Source walked against target's direction: its handles turn round.
    const bool reversed = sourceEnd.Last == targetEnd.Last;
    const auto toTarget = [&source, &target](const Math::Vec3& point)
    { return target.ToLocal(source.ToWorld(point)); };
    const auto handleToTarget = [&source, &target](const Math::Vec3& handle)
    { return target.InverseTransform.TransformVector(source.Transform.TransformVector(handle)); };

    const bool weld = best < SplineWeldDistance;
    if (weld)
    {
        // A reference into target.Nodes, so the changes to the joint must be finished before the
        // loop below adds nodes.
        SplineNode& joint = target.Nodes[targetEnd.Node];
        const SplineNode& welded = source.Nodes[sourceEnd.Node];
        joint.Position = (joint.Position + toTarget(welded.Position)) * 0.5f;
        joint.DepthScale = (joint.DepthScale + welded.DepthScale) * 0.5f;
        joint.ThicknessScale = (joint.ThicknessScale + welded.ThicknessScale) * 0.5f;
        joint.Torsion = (joint.Torsion + welded.Torsion) * 0.5f;
        // The joint's handle into the target and the one out of it; the welded node's handle into the source.
        Math::Vec3& jointInward = targetEnd.Last ? joint.InHandle : joint.OutHandle;
        Math::Vec3& jointOutward = targetEnd.Last ? joint.OutHandle : joint.InHandle;
        const Math::Vec3 weldedInward = handleToTarget(sourceEnd.Last ? welded.InHandle : welded.OutHandle);
        // Auto outranks Free, and Free outranks Aligned. An Auto joint gets no handles here, as
        // ComputeNodeTangents runs on it at the end.
        if (joint.TangentMode == STM_Auto || welded.TangentMode == STM_Auto)
        {
            joint.TangentMode = STM_Auto;
        }
        else if (joint.TangentMode == STM_Free || welded.TangentMode == STM_Free)
        {
            joint.TangentMode = STM_Free;
            jointOutward = weldedInward;
        }
        else
        {
            joint.TangentMode = STM_Aligned;
            // The two inward handles point away from each other on a smooth joint, so their unit
            // vectors are subtracted to get a mean line: (-4, 0) and (0, 6) give (-0.71, -0.71)
            // for the target side, its length still 4, and the opposite direction with length 6
            // for the source side. Handles pointing the same way cancel out and need the fallback.
            Math::Vec3 direction = jointInward.Normalized() - weldedInward.Normalized();
            if (direction.Length() < 0.0001f)
                direction = Math::Vec3(1.0f, 0.0f, 0.0f);
            direction.Normalize();
            jointInward = direction * jointInward.Length();
            jointOutward = -direction * weldedInward.Length();
        }
    }

    // Source's nodes walked away from the joint, the welded one left out.
    const int step = sourceEnd.Last ? -1 : 1;
    // Welding starts one node further in: a source of 4 nodes joined by its last gives nodes 2, 1
    // and 0, and a welded source of one node gives none.
    for (int i = sourceEnd.Node + (weld ? step : 0); i >= 0 && i < sourceCount; i += step)
    {
        SplineNode copy = source.Nodes[i];
        copy.Position = toTarget(copy.Position);
        copy.OutHandle = handleToTarget(copy.OutHandle);
        copy.InHandle = handleToTarget(copy.InHandle);
        if (reversed)
        {
            copy.OutHandle = -copy.OutHandle;
            copy.InHandle = -copy.InHandle;
        }
        if (targetEnd.Last)
            target.Nodes.push_back(copy);
        else
            target.Nodes.push_front(copy);
    }

    // From the joined end inward, over the source's node count and one more, as far as there are nodes.
    const int total = target.GetNodeCount();
    // Covers the added nodes and the old ones whose neighbours changed: a source of 3 welded to
    // the last node of a target of 4 makes 6 nodes, and the last 4 are the 2 added, the joint and
    // the node before it.
    const int recomputed = std::min(sourceCount + 1, total);
    for (int k = 0; k < recomputed; ++k)
        target.ComputeNodeTangents(targetEnd.Last ? total - 1 - k : k);
    target.RebuildCurve();
}

} // namespace Vorn
