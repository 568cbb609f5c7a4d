#include "Vorn/SplineEditor.h"

#include "Vorn/Spline.h"

#include <algorithm>

namespace Vorn
{

SplineEditor::~SplineEditor()
{
    for (SplineHandle& handle : m_Splines)
        handle.Release();
}

Spline* SplineEditor::CreateSpline()
{
    SplineHandle made = SplineHandle::Create();
    m_Splines.push_back(made);
    // The list's copy holds the one reference the spline keeps for the editor.
    made.Release();
    return m_Splines.back().Get();
}

Spline* SplineEditor::CopySpline(const Spline& source)
{
    Spline* copy = CreateSpline();
    *copy = source;
    copy->RebuildCurve();
    return copy;
}

void SplineEditor::RemoveSpline(const Spline* spline)
{
    const auto found = std::find_if(m_Splines.begin(), m_Splines.end(),
                                    [spline](const SplineHandle& handle) { return handle.Get() == spline; });
    if (!spline || found == m_Splines.end())
        return;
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

} // namespace Vorn
