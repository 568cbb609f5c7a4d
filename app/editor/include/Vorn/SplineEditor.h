// The level editor's hold on the level's splines: one handle to every spline of the level, in creation
// order, beside the handle each spline piece keeps, so a spline lives until both have let it go; the
// spline the tools act on, the three tools (edit, add/remove, scale) and the grid their points snap to.
// The level editor drives the current tool through SetPointer, the buttons, Update and Draw while it
// edits a spline; the spline-level operations (nearest spline, split, join) serve it in any mode.
#pragma once

#include "Math/Color.h"
#include "Math/Vec2.h"
#include "Math/Vec3.h"
#include "Vorn/AddRemoveNodeTool.h"
#include "Vorn/EditSplineTool.h"
#include "Vorn/ScaleYZTool.h"
#include "Vorn/SplineHandle.h"

#include <cstdint>
#include <deque>

namespace Vorn
{

class ISplineEditorTool;
class Spline;

// The keys the spline editor and its tools read.
enum SplineEditorKey : std::int32_t
{
    SEK_Shift = 0,         // either Shift
    SEK_Control = 1,       // either Ctrl
    SEK_DeleteNodes = 2,   // the key of character code 17 (Q)
    SEK_CycleTangent = 3,  // "t"
    SEK_AddRemoveTool = 4, // "x"
    SEK_ScaleTool = 5,     // "s"
    SEK_NoSnap = 6,        // Space
    SEK_GridUp = 7,        // numeric-pad plus
    SEK_GridDown = 8,      // numeric-pad minus
};

class SplineEditor
{
public:
    // The tools by index; 0 is none.
    static constexpr int ToolNone = 0;
    static constexpr int ToolEdit = 1;
    static constexpr int ToolAddRemove = 2;
    static constexpr int ToolScale = 3;
    static constexpr int MaxGridMultiplier = 16;

    SplineEditor();
    SplineEditor(const SplineEditor&) = delete;
    SplineEditor& operator=(const SplineEditor&) = delete;
    // Releases every handle.
    ~SplineEditor();

    Spline* GetCurrentSpline() const { return m_CurrentSpline; }
    void SetCurrentSpline(Spline* spline) { m_CurrentSpline = spline; }
    const Math::Vec2& GetGridStep() const { return m_GridStep; }
    void SetGridStep(const Math::Vec2& step) { m_GridStep = step; }
    int GetGridMultiplier() const { return m_GridMultiplier; }

    // The old tool lets go of both buttons and is deactivated, the new one activated; tool 0 also forgets
    // the current spline. The current index or one outside 0 to 3 changes nothing.
    void SetTool(int index);
    int GetCurrentTool() const { return m_CurrentTool; }
    EditSplineTool& GetEditTool() { return m_EditTool; }
    const EditSplineTool& GetEditTool() const { return m_EditTool; }

    // Handed to the current tool; nothing without one. The position is in the level plane.
    void SetPointer(const Math::Vec2& worldPosition);
    void OnButtonDown(int button);
    void OnButtonUp(int button);
    // The grid multiplier doubles on a press of numeric-pad plus and halves on one of minus (1 to 16),
    // then the current tool's step.
    void Update(float stepMs);
    // The current tool's help text and the grid multiplier when it is not 1, then the tool's drawing.
    void Draw();

    // Held on an available keyboard; any other value reads as up.
    bool IsKeyDown(SplineEditorKey key) const;
    // x and y to the nearest multiple of the grid cell (step times multiplier), z kept; unless force is
    // clear and Space is held, when the point comes back as it is.
    Math::Vec3 SnapToGrid(const Math::Vec3& point, bool force) const;
    bool IsOnGrid(const Math::Vec3& point) const;

    // A spline that is not being edited, its curve in `color`.
    void DrawSpline(const Spline& spline, const Math::Color& color) const;

    // A new empty spline whose handle joins the list.
    Spline* CreateSpline();
    // A new spline of the list with the nodes, flags and decorations of `source`, its curve rebuilt.
    Spline* CopySpline(const Spline& source);
    // Releases the list's handle of that spline; a spline not in the list changes nothing. The current
    // spline is forgotten when it was that one.
    void RemoveSpline(const Spline* spline);
    // The list's handle of that spline, or null.
    const SplineHandle* FindHandle(const Spline* spline) const;
    const std::deque<SplineHandle>& GetSplines() const { return m_Splines; }

    // The spline of the list whose curve passes nearest to the world point (the first on a tie), its
    // distance to outDistance when given; null when no spline has a curve.
    Spline* FindClosestSpline(const Math::Vec3& worldPoint, float* outDistance = nullptr) const;
    // The edit tool is current on this spline with one inner node selected.
    bool CanSplitAtSelection(const Spline& spline) const;
    // Cuts the spline at the selected inner node, which ends both parts: a new spline of the list takes
    // that node and those after it. Null, changing nothing, when CanSplitAtSelection is false.
    Spline* SplitSpline(Spline& spline);
    // Extends target at its end nearest to one of source's ends with source's nodes, taken into target's
    // frame; ends closer than 3.0 are welded into one node. Source is left as it is; nothing happens when
    // either spline has no nodes.
    void JoinSplines(const Spline& source, Spline& target);

private:
    ISplineEditorTool* CurrentTool() const { return m_Tools[m_CurrentTool]; }

    std::deque<SplineHandle> m_Splines;
    Spline* m_CurrentSpline = nullptr;
    int m_CurrentTool = ToolNone;
    EditSplineTool m_EditTool;
    AddRemoveNodeTool m_AddRemoveTool;
    ScaleYZTool m_ScaleTool;
    ISplineEditorTool* m_Tools[4];
    Math::Vec2 m_GridStep = Math::Vec2(1.0f, 1.0f);
    int m_GridMultiplier = 1;
    bool m_PreviousGridUp = false;
    bool m_PreviousGridDown = false;
};

} // namespace Vorn
