// A tool of the spline editor: it acts on the editor's current spline while it is the current tool. The
// editor hands it the pointer, the buttons, the step and the draw pass; every operation does nothing
// unless a tool gives it something to do.
#pragma once

#include "Math/Vec2.h"

namespace Vorn
{

class SplineEditor;

class ISplineEditorTool
{
public:
    explicit ISplineEditorTool(SplineEditor& editor) : m_Editor(editor) {}
    ISplineEditorTool(const ISplineEditorTool&) = delete;
    ISplineEditorTool& operator=(const ISplineEditorTool&) = delete;
    virtual ~ISplineEditorTool() = default;

    // The tool becomes current, or stops being current (after both buttons were let go).
    virtual void Activate() {}
    virtual void Deactivate() {}
    // The pointer in the level plane, in world units.
    virtual void SetPointer(const Math::Vec2& /*worldPosition*/) {}
    // Button 0 is the left one, 1 the right one.
    virtual void OnButtonDown(int /*button*/) {}
    virtual void OnButtonUp(int /*button*/) {}
    virtual void Update(float /*stepMs*/) {}
    virtual void Draw() {}

protected:
    SplineEditor& m_Editor;
};

} // namespace Vorn
