/*
 * Lets a pointer drag change the cross-section of the current spline at the node nearest the
 * pointer, and draws the deformed box outline as feedback. SetPointer stores an anchor and the
 * latest motion, the buttons choose between scaling and twisting, and Update adds the motion to
 * the node. Update uses the stored motion as it stands, so it expects one SetPointer before each
 * call.
 */
#include "Vorn/ScaleYZTool.h"

#include "Math/Color.h"
#include "Math/Vec3.h"
#include "Utilities/GizmoDrawer.h"
#include "Vorn/Spline.h"
#include "Vorn/SplineDeformer.h"
#include "Vorn/SplineEditor.h"

#include <algorithm>

namespace Vorn
{

namespace
{

constexpr float ScaleRate = 0.05f;

} // namespace

void ScaleYZTool::Activate()
{
    m_Scaling = false;
    m_Twisting = false;
}

void ScaleYZTool::SetPointer(const Math::Vec2& worldPosition)
{
    const Spline* spline = m_Editor.GetCurrentSpline();
    // The anchor freezes while a button is dragging, so the drag keeps to the node it started on.
    if (spline && !m_Scaling && !m_Twisting)
        m_Anchor = spline->WorldToLocal2D(worldPosition);
    m_Motion = worldPosition - m_LastPointer;
    m_LastPointer = worldPosition;
}

void ScaleYZTool::OnButtonDown(int button)
{
    // Whichever button goes down first keeps the mode; the other is ignored until it is pressed
    // again after the release.
    if (button == 0 && !m_Twisting)
        m_Scaling = true;
    else if (button == 1 && !m_Scaling)
        m_Twisting = true;
}

void ScaleYZTool::OnButtonUp(int button)
{
    if (button == 0)
        m_Scaling = false;
    else if (button == 1)
        m_Twisting = false;
}

void ScaleYZTool::Update(float /*stepMs*/)
{
    Spline* spline = m_Editor.GetCurrentSpline();
    const int node = spline ? spline->FindClosestNode(Math::Vec3(m_Anchor.x, m_Anchor.y, 0.0f)) : -1;
    if (node < 0)
        return;
    SplineNode& edited = spline->Nodes[node];
    if (m_Scaling)
    {
        // Motion accumulates: 10 units along x raise DepthScale by 0.05 * 10 = 0.5, and moving
        // back undoes it.
        edited.DepthScale += ScaleRate * m_Motion.x;
        edited.ThicknessScale += ScaleRate * m_Motion.y;
    }
    if (m_Twisting)
        edited.Torsion += ScaleRate * m_Motion.y;
}

void ScaleYZTool::Draw()
{
    const Spline* spline = m_Editor.GetCurrentSpline();
    if (!spline || spline->GetNodeCount() < 2 || spline->IsEmpty())
        return;
    Utilities::GizmoDrawer& drawer = Utilities::GizmoDrawer::Inst();
    const Math::Color green(0.0f, 1.0f, 0.0f, 1.0f), blue(0.0f, 0.0f, 1.0f, 1.0f),
        red(1.0f, 0.0f, 0.0f, 1.0f), white(1.0f, 1.0f, 1.0f, 1.0f);
    SplineDeformer deformer;
    deformer.SetSpline(spline);
    const int samples = 4 * spline->Curve.GetSegmentCount();
    const float step = 1.0f / static_cast<float>(samples);
    // The cross-section's corners: on the curve and one thickness beside it, at the front and the back.
    static const float corners[4][2] = {{0.0f, -1.0f}, {0.0f, 1.0f}, {-1.0f, 1.0f}, {-1.0f, -1.0f}};
    Math::Vec3 previous[4];
    for (int k = 0; k <= samples; ++k)
    {
        // The last sample is pinned to exactly 1, since k * step can miss it by rounding and stop
        // short of the curve's end.
        const float t = k == samples ? 1.0f : std::min(static_cast<float>(k) * step, 1.0f);
        Math::Vec3 current[4];
        for (int c = 0; c < 4; ++c)
            deformer.DeformPointToWorld(corners[c][0], corners[c][1], t, step * 0.5f, current[c]);
        for (int c = 0; c < 4; ++c)
        {
            if (k > 0)
                drawer.DrawLine(previous[c], current[c], green, green, 0.0f);
            drawer.DrawLine(current[c], current[(c + 1) % 4], blue, blue, 0.0f);
        }
        std::copy(current, current + 4, previous);
    }
    // The same query as in Update, so the red sphere marks the node a drag would change.
    const int nearest = spline->FindClosestNode(Math::Vec3(m_Anchor.x, m_Anchor.y, 0.0f));
    for (int i = 0; i < spline->GetNodeCount(); ++i)
        drawer.DrawSphere(spline->ToWorld(spline->Nodes[i].Position), 2.0f, i == nearest ? red : white, 4,
                          0.0f);
}

} // namespace Vorn
