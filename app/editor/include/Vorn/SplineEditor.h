// The level editor's hold on the level's splines: one handle to every spline of the level, in creation
// order, beside the handle each spline piece keeps, so a spline lives until both have let it go; the
// spline the tools act on, and the grid their points snap to.
#pragma once

#include "Math/Vec2.h"
#include "Vorn/SplineHandle.h"

#include <deque>

namespace Vorn
{

class Spline;

class SplineEditor
{
public:
    SplineEditor() = default;
    SplineEditor(const SplineEditor&) = delete;
    SplineEditor& operator=(const SplineEditor&) = delete;
    // Releases every handle.
    ~SplineEditor();

    Spline* GetCurrentSpline() const { return m_CurrentSpline; }
    void SetCurrentSpline(Spline* spline) { m_CurrentSpline = spline; }
    const Math::Vec2& GetGridStep() const { return m_GridStep; }
    void SetGridStep(const Math::Vec2& step) { m_GridStep = step; }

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

private:
    std::deque<SplineHandle> m_Splines;
    Spline* m_CurrentSpline = nullptr;
    Math::Vec2 m_GridStep = Math::Vec2(1.0f, 1.0f);
};

} // namespace Vorn
